/*
 * Runs the form programs' field editing on screen around an EditBuffer. fieldEditKeys picks one of
 * two key maps that differ only in which keys end editing and which characters count as text.
 * editField builds the buffer from the caller's string and draws the whole view once. Then, for
 * each key, it places the cursor, hands the key to editKey and redraws only what showChanges finds
 * changed. On a finishing key, the text goes back into the caller's string.
 */
#include "ui/fieldeditor.h"

#include <algorithm>
#include <vector>

#include "screen/screen.h"
#include "ui/editbuffer.h"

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
    // F3 ends editing only in the installer, Ctrl-N and Ctrl-U only in the menu editor; in the
    // other program they reach the buffer as type keys, and its takes test decides whether they
    // are text.
    case keyF3: return keys == FieldKeys::installer;
    case keyCtrlN:
    case keyCtrlU: return keys == FieldKeys::menuEditor;
    default: return false;
  }
}

bool takesInstaller(KeyCode key) { return key >= 32 && key <= 126; }

// The menu editor takes every character code but those that end editing
// or edit, and the line ends a menu file cannot hold.
bool takesMenuEditor(KeyCode key) {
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

EditOp fieldOp(KeyCode key, FieldKeys keys) {
  // Finishing keys are checked first, so Home and End leave the field instead of moving in it.
  if (endsEditing(key, keys)) return EditOp::finish;
  switch (key) {
    case keyLeft: return EditOp::left;
    case keyRight: return EditOp::right;
    case keyBackspace: return EditOp::backspace;
    case keyDel: return EditOp::del;
    case keyIns: return EditOp::insert;
    default: return EditOp::type;
  }
}

// Capture-free lambdas convert to the plain function pointers EditKeyMap holds.
const EditKeyMap installerKeys{[](KeyCode key) { return fieldOp(key, FieldKeys::installer); }, takesInstaller};
const EditKeyMap menuEditorKeys{[](KeyCode key) { return fieldOp(key, FieldKeys::menuEditor); }, takesMenuEditor};

}  // namespace

const EditKeyMap& fieldEditKeys(FieldKeys keys) { return keys == FieldKeys::installer ? installerKeys : menuEditorKeys; }

namespace {

// Shows the text from position from to the view's right edge. The cells
// are written as they are, so that control characters show as their
// glyphs instead of moving the cursor.
void show(const EditBuffer& b, int column, int row, uint8_t attribute, int from) {
  // With offset 10, width 24 and from 15, cells 15 to 33 go to screen columns from column + 5 on.
  const int to = b.offset + b.width;
  if (from >= to) return;
  std::vector<Cell> cells;
  for (int i = from; i < to; ++i) cells.push_back(Cell{static_cast<uint8_t>(b.text[i]), attribute});
  const int left = column + from - b.offset;
  restoreRegion(cells.data(), left, row, left + static_cast<int>(cells.size()) - 1, row);
}

void showChanges(EditBuffer& b, int column, int row, uint8_t attribute) {
  if (b.viewMoved)
    show(b, column, row, attribute, b.offset);
  else if (b.dirtyFrom != editNothingDirty)
    show(b, column, row, attribute, std::max(b.dirtyFrom, b.offset));
  editShown(b);
}

}  // namespace

KeyCode editField(std::string& buffer, int maxLength, int width, int column, int row, uint8_t mode,
                  uint8_t attribute, FieldKeys keys) {
  if (maxLength < 1 || width < 1 || column < 0 || column + width > screenColumns) return keyEsc;
  // The view is at most maxLength wide, so show never reads past the text's end.
  EditBuffer b = editBufferOf(std::move(buffer), maxLength, std::min(width, maxLength), mode);
  const EditKeyMap& map = fieldEditKeys(keys);
  show(b, column, row, attribute, 0);
  if (b.text[0] == '.') editMoveTo(b, 1);
  showChanges(b, column, row, attribute);
  setCursorVisible(true);
  const PastesTyped pastesTyped;
  for (;;) {
    // gotoXY counts from the output window, while column and row are screen coordinates.
    gotoXY(column + b.cursor - b.offset - screen.winLeft, row - screen.winTop);
    const KeyCode key = readKey();
    if (editKey(b, map, key) == EditOp::finish) {
      setCursorVisible(false);
      buffer = std::move(b.text);
      return key;
    }
    showChanges(b, column, row, attribute);
  }
}
