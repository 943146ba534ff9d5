/*
 * Reads DOS text line by line, either from a string held whole or from an open handle read in
 * 4096-byte chunks, and supplies ASCII case, trimming and fixed-width helpers plus the wording for
 * a failed save. A TextLines value carries all of the reading state. textLinesOf or
 * textLinesOfHandle makes it, then nextTextLine is called again and again on the same value,
 * refilling the buffer through fill whenever pos reaches its end. Once a file read returns nothing
 * or fails, ended stays set and every later call returns false.
 */
#include "config/textlines.h"

#include <algorithm>

#include "platform/dos.h"

namespace {

constexpr uint16_t fileChunk = 4096;

// Makes at least one character available; false at the end of the text.
bool fill(TextLines& lines) {
  if (lines.pos < lines.buffer.size()) return true;
  // Text from memory has nothing more once its buffer is used up; a file stops after its first
  // empty or failed read.
  if (!lines.fromFile || lines.ended) return false;
  lines.buffer.resize(fileChunk);
  uint16_t done = 0;
  // A failed read counts as zero bytes, so it ends the text just as the end of the file does.
  if (dosRead(lines.handle, lines.buffer.data(), fileChunk, done) != dosOk) done = 0;
  lines.buffer.resize(done);
  lines.pos = 0;
  if (done == 0) lines.ended = true;
  return done > 0;
}

}  // namespace

TextLines textLinesOf(std::string_view text) {
  TextLines lines;
  lines.buffer.assign(text);
  return lines;
}

TextLines textLinesOfHandle(uint16_t handle) {
  TextLines lines;
  lines.fromFile = true;
  lines.handle = handle;
  return lines;
}

bool nextTextLine(TextLines& lines, size_t limit, std::string& line) {
  line.clear();
  if (!fill(lines)) return false;
  while (line.size() < limit && fill(lines)) {
    char c = lines.buffer[lines.pos++];
    // Text mode: CR LF reads as LF.
    if (c == '\r' && fill(lines) && lines.buffer[lines.pos] == '\n') c = lines.buffer[lines.pos++];
    if (c == '\n') break;
    line.push_back(c);
  }
  // The three-character view includes the NUL, so a NUL also ends the line; a lone CR that the
  // loop kept is cut here too.
  size_t cut = line.find_first_of(std::string_view("\r\n\0", 3));
  if (cut != std::string::npos) line.resize(cut);
  line.resize(trimRight(line).size());
  return true;
}

char upperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string upperCase(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), upperAscii);
  return out;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
  // With equal sizes, the prefix comparison covers the whole of both strings.
  return a.size() == b.size() && startsWithNoCase(a, b);
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (upperAscii(text[i]) != upperAscii(prefix[i])) return false;
  return true;
}

std::string_view trimRight(std::string_view text, std::string_view set) {
  size_t end = text.find_last_not_of(set);
  // A text made only of set characters gives an empty view.
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

std::string cutTo(std::string_view text, size_t size) { return std::string(text.substr(0, size)); }

std::string padTo(std::string_view text, size_t size) {
  std::string out = cutTo(text, size);
  // For example, "AB" at 4 gives "AB  ", and "ABCDE" at 4 gives "ABCD".
  out.resize(size, ' ');
  return out;
}

std::string tailTo(std::string_view text, size_t size) {
  constexpr std::string_view dots = "...";
  if (text.size() <= size) return std::string(text);
  // For example, "C:\DIR\FILE.TXT" at 10 gives "...ILE.TXT"; at a size of 3 or less only the last
  // characters remain, so size 2 gives "XT".
  if (size <= dots.size()) return std::string(text.substr(text.size() - size));
  return std::string(dots) + std::string(text.substr(text.size() - (size - dots.size())));
}

uint16_t writeTextFile(const std::string& path, std::string_view text) { return dosReplaceFile(path, text); }

std::string notSavedMessage(uint16_t error) {
  std::string reason;
  switch (error) {
    case errDiskFull: reason = "the disk is full"; break;
    case errAccessDenied: reason = "access denied"; break;
    case errWriteProtect: reason = "the disk is write-protected"; break;
    case errPathNotFound: reason = "path not found"; break;
    case errNotReady: reason = "the drive is not ready"; break;
    // Error codes not listed here show as their number.
    default: reason = "DOS error " + std::to_string(error); break;
  }
  return "Not saved: " + reason + ".  The file is unchanged; F9 tries again.";
}
