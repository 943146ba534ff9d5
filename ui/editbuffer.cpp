/*
 * Applies one key at a time to an EditBuffer's fixed-length text, apart from any screen. editKey
 * asks the caller's EditKeyMap what the key does, runs one helper, then pulls the view back around
 * the cursor. Each helper keeps the text exactly length characters, since an insert drops the last
 * one and a delete brings in a blank. Each also records the lowest changed index in dirtyFrom and
 * any jump of the view in viewMoved, which the caller redraws from and clears with editShown.
 */
#include "ui/editbuffer.h"

#include <algorithm>

namespace {

bool numeric(const EditBuffer& b) { return (b.mode & editNumeric) != 0; }

// Keeps the lowest changed index since the last editShown: dirty from 5, then a change at 3, gives
// 3.
void markDirty(EditBuffer& b, int from) {
  b.dirtyFrom = b.dirtyFrom == editNothingDirty ? from : std::min(b.dirtyFrom, from);
}

// Moves the view by the least that shows the cursor: offset 10, width 24 and cursor 40 give offset
// 17, with the cursor in the last column.
void scrollIntoView(EditBuffer& b) {
  if (b.cursor < b.offset) {
    b.offset = b.cursor;
    b.viewMoved = true;
  } else if (b.cursor > b.offset + b.width - 1) {
    b.offset = b.cursor - b.width + 1;
    b.viewMoved = true;
  }
}

void moveLeft(EditBuffer& b) {
  if (b.cursor == 0) return;
  // Numeric fields step over a period; on index 1 after a period at 0 the cursor stays put, so it
  // never rests on that leading period.
  if (numeric(b) && b.text[b.cursor - 1] == '.') {
    if (b.cursor > 1) b.cursor -= 2;
  } else {
    --b.cursor;
  }
}

void deleteAtCursor(EditBuffer& b) {
  b.text.erase(static_cast<size_t>(b.cursor), 1);
  b.text.push_back(' ');
  markDirty(b, b.cursor);
}

void put(EditBuffer& b, char c) {
  // Only a real keystroke inserts; Right's retype (typed off) overwrites the character with
  // itself, so the cursor moves on without doubling it.
  if (b.insert && !numeric(b) && b.typed) {
    b.text.insert(b.text.begin() + b.cursor, c);
    b.text.pop_back();
  } else {
    b.text[b.cursor] = c;
  }
  markDirty(b, b.cursor);
  b.typed = true;
  if (b.cursor < b.length - 1) ++b.cursor;
  // A period the cursor lands on is passed, unless it is on the last place, where enter then
  // refuses digits.
  if (numeric(b) && b.text[b.cursor] == '.' && b.cursor < b.length - 1) ++b.cursor;
}

// A character typed, or retyped by Right; false when it is not taken.
bool enter(EditBuffer& b, const EditKeyMap& map, KeyCode key) {
  if (numeric(b)) {
    if (key == '.') {
      const size_t period = b.text.find('.');
      if (period != std::string::npos) b.cursor = std::min(static_cast<int>(period) + 1, b.length - 1);
      return true;
    }
    if (key < '0' || key > '9' || b.text[b.cursor] == '.') return false;
  } else {
    if (!map.takes(key)) return false;
    if (b.mode & editCapitals) key = foldKey(key);
  }
  put(b, static_cast<char>(key));
  return true;
}

// A character that cannot be typed (one read from a file) is passed over
// unchanged rather than holding the cursor in place.
void retype(EditBuffer& b, const EditKeyMap& map) {
  KeyCode here = static_cast<uint8_t>(b.text[b.cursor]);
  // A blank in a numeric field is retyped as 0, so Right over blanks fills them with zeros.
  if (numeric(b) && here == ' ') here = '0';
  b.typed = false;
  if (!enter(b, map, here)) {
    b.typed = true;
    if (b.cursor < b.length - 1) ++b.cursor;
  }
}

// After the last non-blank character, or on the last place when the text
// is full; the view ends there.
void toEnd(EditBuffer& b) {
  int last = b.length - 1;
  while (last > 0 && b.text[last] == ' ') --last;
  b.offset = std::max(last - b.width + 1, 0);
  b.viewMoved = true;
  b.cursor = last == b.length - 1 ? last : last + 1;
  b.typed = true;
}

void toHome(EditBuffer& b) {
  b.offset = 0;
  b.viewMoved = true;
  b.cursor = b.text[0] == '.' && b.length > 1 ? 1 : 0;
  b.typed = true;
}

}  // namespace

EditBuffer editBufferOf(std::string text, int length, int width, uint8_t mode) {
  EditBuffer b;
  b.length = std::max(length, 1);
  b.text = std::move(text);
  b.text.resize(static_cast<size_t>(b.length), ' ');
  b.width = std::max(width, 1);
  b.mode = mode;
  return b;
}

EditOp editKey(EditBuffer& b, const EditKeyMap& map, KeyCode key) {
  // Turned into 0 before mapping, so the map sees a 0; ignore and finish return before anything
  // changes or scrolls.
  if (numeric(b) && key == ' ') key = '0';
  const EditOp op = map.opOf(key);
  switch (op) {
    case EditOp::ignore:
    case EditOp::finish: return op;
    case EditOp::left: moveLeft(b); break;
    case EditOp::right: retype(b, map); break;
    case EditOp::backspace:
      if (numeric(b) || b.cursor == 0) break;
      moveLeft(b);
      deleteAtCursor(b);
      break;
    case EditOp::del:
      if (!numeric(b)) deleteAtCursor(b);
      break;
    case EditOp::insert: b.insert = !b.insert; break;
    case EditOp::home: toHome(b); break;
    case EditOp::end: toEnd(b); break;
    case EditOp::type: enter(b, map, key); break;
  }
  scrollIntoView(b);
  return op;
}

void editMoveTo(EditBuffer& b, int index) {
  b.cursor = std::clamp(index, 0, b.length - 1);
  scrollIntoView(b);
}

void editShown(EditBuffer& b) {
  b.dirtyFrom = editNothingDirty;
  b.viewMoved = false;
}
