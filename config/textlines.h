// Line input shared by the command list and menu file readers. Both read
// their files as DOS text: CR LF (or a bare LF) ends a line, a line holds
// at most a fixed number of characters and the rest of a longer line comes
// back as the next line, the line is cut at its first CR or LF (a NUL ends
// it as the C string it is), and trailing blanks go (tabs stay).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct TextLines {
  // Either the whole text (from memory) or a window onto an open file.
  std::string buffer;
  size_t pos = 0;
  bool fromFile = false;
  uint16_t handle = 0;
  bool ended = false;
};

TextLines textLinesOf(std::string_view text);
// Reads through an open DOS handle; the caller closes it.
TextLines textLinesOfHandle(uint16_t handle);

// The next prepared line; false at the end of the text.
bool nextTextLine(TextLines& lines, size_t limit, std::string& line);

// Helpers of both readers and writers; letters are ASCII only, as DOS
// compares them.
char upperAscii(char c);
std::string upperCase(std::string_view text);
bool equalsNoCase(std::string_view a, std::string_view b);
bool startsWithNoCase(std::string_view text, std::string_view prefix);
// Removes trailing characters of the set (blanks by default).
std::string_view trimRight(std::string_view text, std::string_view set = " ");
std::string cutTo(std::string_view text, size_t size);
// cutTo, then blanks up to size: text as a fixed-width field holds it.
std::string padTo(std::string_view text, size_t size);
// text in at most size characters: a longer one shows "..." and its end,
// where a path names its file.
std::string tailTo(std::string_view text, size_t size);

// Writes text as the whole new contents of path, replacing the file in one
// step so that a failure leaves the old file as it was; 0 or the DOS error.
uint16_t writeTextFile(const std::string& path, std::string_view text);
// What the form programs say when writeTextFile failed with error.
std::string notSavedMessage(uint16_t error);
