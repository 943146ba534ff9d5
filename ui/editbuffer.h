// The text of one edit field and its cursor, apart from any screen: the
// model behind the input box's line editor and the form programs' field
// editor. The text has a fixed length (blank-padded); a window of width
// columns shows part of it and follows the cursor. Typing overwrites, or
// inserts with Ins (the last character is lost); Right types the character
// under the cursor over itself, so it moves on; Del pulls the rest left
// and a blank comes in at the end.
//
//   EditBuffer b = editBufferOf("ED", 63, 24, editPlain);
//   if (editKey(b, lineEditKeys, key) == EditOp::finish) ...   // the caller's key
//   // draw the view again from b.dirtyFrom, or whole when b.viewMoved
//
// Each caller maps its keys to edit operations through its own EditKeyMap.
#pragma once

#include <cstdint>
#include <string>

#include "ui/keys.h"

// What a key does to the text.
enum class EditOp : uint8_t {
  ignore,     // nothing
  finish,     // editing ends; the caller acts on the key
  left,       // one place left
  right,      // retype the character under the cursor
  backspace,  // one place left, then delete there
  del,        // delete the character under the cursor
  insert,     // switch insert mode over
  home,       // to the start of the text and of the view
  end,        // after the last non-blank character
  type,       // a character, if the map takes it
};

struct EditKeyMap {
  EditOp (*opOf)(KeyCode key);
  // The characters taken as text; for the others a type op does nothing.
  bool (*takes)(KeyCode key);
};

// Mode flags, combined with |.
enum EditMode : uint8_t {
  editPlain = 0,
  // Digits only; a blank types 0, a period moves past the text's first
  // period, Backspace and Del do nothing, and the cursor steps over periods.
  editNumeric = 1,
  // Lower-case letters a to z are stored as capitals.
  editCapitals = 2,
};

constexpr int editNothingDirty = -1;

struct EditBuffer {
  std::string text;  // exactly length characters
  int length = 1;
  int width = 1;   // columns of the view
  uint8_t mode = editPlain;
  int cursor = 0;  // index in text, 0 to length - 1
  int offset = 0;  // the text index shown in the view's first column
  bool insert = false;
  bool typed = true;  // off while Right retypes the character under the cursor
  // What to show again after a key: the text from dirtyFrom to the view's
  // end, or the whole view when it moved.
  int dirtyFrom = editNothingDirty;
  bool viewMoved = false;
};

// text blank-padded or cut to length, the cursor and the view at the start.
EditBuffer editBufferOf(std::string text, int length, int width, uint8_t mode);

// Applies one key as map says and returns the operation it was; the
// cursor is then inside the view again. A finish changes nothing.
EditOp editKey(EditBuffer& buffer, const EditKeyMap& map, KeyCode key);

// Puts the cursor at index (0 to length - 1) and the view around it.
void editMoveTo(EditBuffer& buffer, int index);

// Marks the view as shown.
void editShown(EditBuffer& buffer);
