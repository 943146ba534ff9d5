#include "ui/fieldeditor.h"

#include <algorithm>
#include <vector>

#include "screen/screen.h"

namespace {

constexpr int screenColumns = 80;

bool endsEditing(KeyCode key, FieldKeys keys) {
  switch (key) {
    case keyTab:
    case keyShiftTab:
    case keyEnter:
    case keyEsc:
    case keyHome:
    case keyEnd:
    case keyUp:
    case keyDown:
    case keyPgUp:
    case keyPgDn:
    case keyF1:
    case keyF5:
    case keyF9: return true;
    case keyF3: return keys == FieldKeys::installer;
    case keyCtrlN:
    case keyCtrlU: return keys == FieldKeys::menuEditor;
    default: return false;
  }
}

bool isText(KeyCode key, FieldKeys keys) {
  if (keys == FieldKeys::installer) return key >= 32 && key <= 126;
  // The menu editor takes every character code but those that end editing
  // or edit, and the line ends a menu file cannot hold.
  switch (key) {
    case keyBackspace:
    case keyTab:
    case 10:
    case keyEnter:
    case keyCtrlN:
    case keyCtrlU:
    case keyEsc: return false;
    default: return key >= 1 && key <= 255;
  }
}

struct Field {
  std::string& text;
  int length;
  int width;
  int column;
  int row;
  bool numeric;
  bool capitals;
  uint8_t attribute;
  FieldKeys keys;
  int cursor = 0;
  int offset = 0;  // the text position shown in the field's first column
  bool insert = false;
  bool typed = true;  // off while Right re-enters the character under the cursor

  // Shows the text from position from to the window's right edge. The
  // cells are written as they are, so that control characters show as
  // their glyphs instead of moving the cursor.
  void show(int from) const {
    const int to = offset + width;
    if (from >= to) return;
    std::vector<Cell> cells;
    for (int i = from; i < to; ++i) cells.push_back(Cell{static_cast<uint8_t>(text[i]), attribute});
    const int left = column + from - offset;
    restoreRegion(cells.data(), left, row, left + static_cast<int>(cells.size()) - 1, row);
  }

  void placeCursor() const { gotoXY(column + cursor - offset - screen.winLeft, row - screen.winTop); }

  void scrollIntoView() {
    if (cursor < offset) {
      offset = cursor;
      show(offset);
    } else if (cursor > offset + width - 1) {
      offset = cursor - width + 1;
      show(offset);
    }
  }

  void moveLeft() {
    if (cursor == 0) return;
    if (numeric && text[cursor - 1] == '.') {
      if (cursor > 1) cursor -= 2;
    } else {
      --cursor;
    }
    scrollIntoView();
  }

  void deleteAtCursor() {
    text.erase(static_cast<size_t>(cursor), 1);
    text.push_back(' ');
    show(cursor);
  }

  void put(char c) {
    if (insert && !numeric && typed) {
      text.insert(text.begin() + cursor, c);
      text.pop_back();
      show(cursor);
    } else {
      text[cursor] = c;
      show(cursor);
    }
    typed = true;
    if (cursor < length - 1) ++cursor;
    if (numeric && text[cursor] == '.' && cursor < length - 1) ++cursor;
  }

  // A character typed, or re-entered by Right. Returns false when the
  // character is not taken.
  bool enter(KeyCode key) {
    if (numeric) {
      if (key == '.') {
        const size_t period = text.find('.');
        if (period != std::string::npos) cursor = std::min(static_cast<int>(period) + 1, length - 1);
        return true;
      }
      if (key < '0' || key > '9' || text[cursor] == '.') return false;
    } else {
      if (!isText(key, keys)) return false;
      if (capitals) key = foldKey(key);
    }
    put(static_cast<char>(key));
    return true;
  }

  // Right types the character under the cursor over itself, so the cursor
  // moves on. A character that could not be typed (one read from a file)
  // is passed over unchanged rather than holding the cursor in place.
  void right() {
    KeyCode here = static_cast<uint8_t>(text[cursor]);
    if (numeric && here == ' ') here = '0';
    typed = false;
    if (!enter(here)) {
      typed = true;
      if (cursor < length - 1) ++cursor;
    }
  }
};

}  // namespace

KeyCode editField(std::string& buffer, int maxLength, int width, int column, int row, uint8_t mode,
                  uint8_t attribute, FieldKeys keys) {
  if (maxLength < 1 || width < 1 || column < 0 || column + width > screenColumns) return keyEsc;
  buffer.resize(static_cast<size_t>(maxLength), ' ');
  Field field{buffer,
              maxLength,
              std::min(width, maxLength),
              column,
              row,
              (mode & fieldNumeric) != 0,
              (mode & fieldCapitals) != 0,
              attribute,
              keys};
  field.show(0);
  if (buffer[0] == '.' && maxLength > 1) field.cursor = 1;
  field.scrollIntoView();
  setCursorVisible(true);
  const PastesTyped pastesTyped;
  for (;;) {
    field.placeCursor();
    KeyCode key = readKey();
    if (field.numeric && key == ' ') key = '0';
    if (endsEditing(key, keys)) {
      setCursorVisible(false);
      return key;
    }
    switch (key) {
      case keyLeft: field.moveLeft(); break;
      case keyBackspace:
        if (field.numeric || field.cursor == 0) break;
        field.moveLeft();
        field.deleteAtCursor();
        break;
      case keyDel:
        if (!field.numeric) field.deleteAtCursor();
        break;
      case keyIns: field.insert = !field.insert; break;
      case keyRight: field.right(); break;
      default: field.enter(key); break;
    }
    field.scrollIntoView();
  }
}
