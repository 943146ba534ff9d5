// Code page 437, the PC's character set, against Unicode: the glyph of each
// of the 256 cell codes for the terminal, ASCII look-alikes for terminals
// that cannot show them, and the way back for typed characters.
#pragma once

#include <cstdint>
#include <string>

// The Unicode character the PC shows for a cell code (0 shows as a blank).
char32_t cp437ToUnicode(uint8_t code);
// The cell code's glyph as UTF-8.
const std::string& cp437Utf8(uint8_t code);
// A printable ASCII character that looks like the glyph, for terminals whose
// locale is not UTF-8.
char cp437Ascii(uint8_t code);
// The cell code of a typed character, or -1 when code page 437 lacks it.
// Control characters map to themselves; the pictures of 01h-1Fh and 7Fh do
// not map back, so typing a picture never produces a control key.
int unicodeToCp437(char32_t ch);
// Appends ch encoded as UTF-8.
void appendUtf8(std::string& out, char32_t ch);
