// A DOS command line as the host shell must read it. DOS programs get their
// arguments as typed and look for files themselves; a POSIX shell splits,
// expands and interprets them. So every word that stands for a file becomes
// the file's host path in single quotes (no file name can inject shell
// syntax), the program is looked up as DOS would, DOS wildcard words become
// the glob with the same meaning, and everything else stays as typed, so
// shell syntax that the user types still works.
#pragma once

#include <string>

// Words are separated by blanks and tabs, which are kept as they stand.
// Resolved against the DOS current directory (the host working directory
// follows it) and, for the program word, the directories of searchPath
// (colon-separated, as PATH).
std::string hostCommandLine(const std::string& dosLine, const std::string& searchPath);

// text in single quotes for the shell.
std::string shellQuote(const std::string& text);
