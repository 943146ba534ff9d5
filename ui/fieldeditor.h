// The field editor of the two form programs (the installer and the menu
// editor): edits one fixed-length text field in place on one screen row,
// in a window of the row that may be narrower than the field and scrolls
// sideways with the cursor. Typing overwrites (Ins switches to inserting);
// the editor returns on a key that leaves the field and hands that key to
// the form.
//
//   std::string text = "ED";
//   KeyCode key = editField(text, 63, 24, 13, 4, fieldCapitals, 0x4F, FieldKeys::installer);
//   if (key != keyEsc) value = std::string(trimRight(text));   // Esc: keep the old value
//
// Keys that end editing and are returned:
//   installer:   Tab, Shift-Tab, Enter, Esc, Home, End, Up, Down, PgUp, PgDn,
//                F1, F3, F5, F9
//   menu editor: Tab, Shift-Tab, Enter, Esc, Home, End, Up, Down, PgUp, PgDn,
//                F1, F5, F9, Ctrl-N, Ctrl-U
// Characters taken as text:
//   installer:   32 to 126
//   menu editor: 1 to 255 except 8, 9, 10, 13, 14, 21 and 27; control
//                characters show as their code page 437 glyphs
// Left, Right, Backspace, Del and Ins edit; every other key is ignored.
#pragma once

#include <cstdint>
#include <string>

#include "ui/editbuffer.h"
#include "ui/keys.h"

enum class FieldKeys : uint8_t { installer, menuEditor };

// Mode flags, combined with |: the edit buffer's modes.
enum FieldMode : uint8_t {
  fieldText = editPlain,
  // Digits only; a blank types 0, a period jumps past the field's first
  // period, Backspace and Del do nothing, and the cursor steps over periods.
  fieldNumeric = editNumeric,
  // Lower-case letters a to z are stored as capitals.
  fieldCapitals = editCapitals,
};

// The keys of each program as the editor maps them.
const EditKeyMap& fieldEditKeys(FieldKeys keys);

// Edits buffer, which the editor first makes exactly maxLength characters
// (blank-padded or cut). width columns of it show at screen column column
// of row row, in attribute, with the cursor visible while editing; the
// cursor starts on the first character (the second when the text starts
// with a period). Returns the key that ended editing; the buffer keeps what
// was typed even on Esc, and the caller decides whether to take it.
// A field that does not fit (maxLength or width below 1, column below 0,
// column + width beyond 80) returns Esc at once without showing anything;
// a width above maxLength shows maxLength columns.
KeyCode editField(std::string& buffer, int maxLength, int width, int column, int row, uint8_t mode,
                  uint8_t attribute, FieldKeys keys);
