// A DOS command line as the host shell must read it. DOS programs get their
// arguments as typed and look for files themselves; a POSIX shell splits,
// expands and interprets them. So every word that stands for a file becomes
// the file's host path in single quotes (no file name can inject shell
// syntax), the program is looked up as DOS would, DOS wildcard words become
// the glob with the same meaning, and everything else stays as typed, so
// shell syntax that the user types still works.
#pragma once

#include <string>
#include <string_view>

// Words are separated by blanks and tabs, which are kept as they stand.
// Resolved against the DOS current directory (the host working directory
// follows it) and, for the program word, the directories of searchPath
// (colon-separated, as PATH).
std::string hostCommandLine(const std::string& dosLine, const std::string& searchPath);

// Text that VELTRANO puts into a command line for a file (a menu entry's
// placeholders) stands between two fileNameMark bytes. The interpreter gets
// such a span quoted whatever it holds: the host path or name when it names
// one, else the text itself. A span reaches to its closing mark or, without
// one, to the end of its word. DOS names and paths never hold the byte.
constexpr char fileNameMark = '\x1F';
std::string markFileName(const std::string& text);
// The line's length without its marks: the length DOS would see.
size_t visibleLength(std::string_view line);
// The byte offset at which the first `count` visible characters end.
size_t visibleOffset(std::string_view line, size_t count);

// text in single quotes for the shell.
std::string shellQuote(const std::string& text);
