// Message line, boxes and the line editor.
#include "ui/dialogs.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/dos.h"
#include "screen/screen.h"
#include "ui/colors.h"
#include "ui/editbuffer.h"
#include "ui/glyphs.h"
#include "ui/keys.h"

// Empty until a program sets it; each hook runs only when set, and resetDialogState empties it
// again.
DialogHooks dialogHooks;

namespace {

// A count of zero or less writes nothing, which centring relies on for texts of 80 characters or
// more.
void putBlanks(uint8_t attribute, int count) {
  if (count > 0) putString(attribute, std::string(static_cast<size_t>(count), ' ').c_str());
}

// Nothing is pending: block until something is. A headless script that has
// run dry turns into Esc here, which every dialog takes as an answer.
void waitForInput() { consoleWaitInput(-1); }

// The input box's button: a three-line double frame of ten columns.
void drawButton(int left, int top, const char* word) {
  // Eight horizontals between two corners make the ten columns; the middle row (bar, blank, word,
  // blank, bar) fits a six-letter word such as Cancel or Accept.
  const uint8_t attr = color(colorSelectionBoxes);
  gotoXY(left, top);
  putChar(attr, doubleTopLeft);
  for (int i = 0; i < 8; ++i) putChar(attr, doubleHorizontal);
  putChar(attr, doubleTopRight);
  gotoXY(left, top + 1);
  putChar(attr, doubleVertical);
  putChar(attr, ' ');
  putString(attr, word);
  putChar(attr, ' ');
  putChar(attr, doubleVertical);
  gotoXY(left, top + 2);
  putChar(attr, doubleBottomLeft);
  for (int i = 0; i < 8; ++i) putChar(attr, doubleHorizontal);
  putChar(attr, doubleBottomRight);
}

// One line-editor call: the text and its cursor, and where the field stands.
struct Field {
  EditBuffer edit;
  int column;
  int row;
  uint8_t attribute;

  // Shows the field's characters from text index `from` to its right end.
  // A field whose colours hide the text (a password) shows blanks: they
  // look the same, and the secret never reaches the terminal, where a
  // selection or a screen dump would reveal it.
  void show(int from) const {
    // Hidden when the foreground and background nibbles match, as in 0x77; 0x4F shows its text.
    const bool hidden = (attribute & 0x0F) == (attribute >> 4 & 0x0F);
    // Stops at the view's right edge or the text's end, whichever comes first; index i lands at
    // column + i - offset.
    for (int i = from; i < edit.offset + edit.width && i < edit.length; ++i) {
      gotoXY(column + i - edit.offset, row);
      putChar(attribute, hidden ? ' ' : static_cast<uint8_t>(edit.text[i]));
    }
  }
  // A moved view redraws every visible cell; otherwise drawing starts at the first changed index
  // but never left of the view, and editShown then clears the marks for the next key.
  void showChanges() {
    if (edit.viewMoved)
      show(edit.offset);
    else if (edit.dirtyFrom != editNothingDirty)
      show(std::max(edit.dirtyFrom, edit.offset));
    editShown(edit);
  }
  void placeCursor() const { gotoXY(column + edit.cursor - edit.offset, row); }
};

// Enter and Esc finish; every unlisted key, Tab and function keys included, becomes type, and the
// line map's filter lets only 32 to 126 be typed.
EditOp lineEditOp(KeyCode key) {
  switch (key) {
    case keyEnter:
    case keyEsc: return EditOp::finish;
    case keyHome: return EditOp::home;
    case keyEnd: return EditOp::end;
    case keyLeft: return EditOp::left;
    case keyBackspace: return EditOp::backspace;
    case keyDel: return EditOp::del;
    case keyIns: return EditOp::insert;
    case keyRight: return EditOp::right;
    default: return EditOp::type;
  }
}

// The Cancel and Accept frames sit two to four rows below the field.
KeyCode clickAnswer(const Field& f) {
  // 0 means no answer, and the read loop keeps waiting.
  if (!mouse.leftDown) return 0;
  const int r = mouse.mouseRow, c = mouse.mouseCol;
  // With inputBox's field at column 12 of row 9, rows 11 to 13 and columns 15 to 24 or 28 to 37
  // are exactly the Cancel and Accept buttons drawn there.
  if (r < f.row + 2 || r > f.row + 4) return 0;
  if (c >= f.column + 3 && c <= f.column + 12) return keyEsc;
  if (c >= f.column + 16 && c <= f.column + 25) return keyEnter;
  return 0;
}

void boxClosed(int row) {
  if (dialogHooks.boxClosed) dialogHooks.boxClosed(row);
}

}  // namespace

// Any code not listed reads as a general failure.
const char* dosErrorText(uint16_t error) {
  switch (error) {
    case errFileNotFound: return "File not found";
    case errPathNotFound: return "Path not found";
    case errAccessDenied: return "Access denied";
    case errWriteProtect: return "Write protect error";
    case errNotReady: return "Drive not ready";
    case errWriteFault: return "Write fault";
    case errReadFault: return "Read fault";
    case errDiskFull: return "Insufficient disk space";
    case errFileExists: return "File exists";
    case errCannotMake: return "Cannot make directory entry";
    default: return "General failure";
  }
}

// "Hi" (2 characters) gets 39 blanks on each side, putting H at column 39; length 3 gets 38 before
// and 39 after, and a text of 80 or more is written bare. Returns 0 when not waiting.
KeyCode messageLine(const char* text, bool wait) {
  const int savedRow = screen.curY;
  fullScreenWindow();
  gotoXY(0, messageRow);
  const int length = static_cast<int>(std::strlen(text));
  const int before = length < 80 ? (80 - length) / 2 : 0;
  const int after = length < 80 ? 80 - length - before : 0;
  putBlanks(color(colorNormalMessage), before);
  putString(color(colorHighlightedText), text);
  putBlanks(color(colorNormalMessage), after);
  KeyCode key = 0;
  if (wait) {
    key = waitKeyOrClick();
    // Runs only after an answer, so a message that does not wait never calls it.
    if (dialogHooks.messageAnswered) dialogHooks.messageAnswered();
  }
  // Only the row is restored: the cursor ends at column 0, and the window stays full-screen.
  gotoXY(0, savedRow);
  return key;
}

// Clears the interior in attribute by swapping it into textAttr for the clear alone, draws the
// frame over the full screen, then leaves the window on the box so callers place text relative to
// it.
void drawBox(uint8_t attribute, int left, int top, int right, int bottom) {
  setWindow(left, top, right, bottom);
  const uint8_t savedAttr = screen.textAttr;
  screen.textAttr = attribute;
  clearWindow();
  screen.textAttr = savedAttr;

  fullScreenWindow();
  gotoXY(left, top);
  putChar(attribute, doubleTopLeft);
  while (screen.curX < right) putChar(attribute, doubleHorizontal);
  putChar(attribute, doubleTopRight);
  for (int row = top + 1; row < bottom; ++row) {
    gotoXY(left, row);
    putChar(attribute, doubleVertical);
    gotoXY(right, row);
    putChar(attribute, doubleVertical);
  }
  gotoXY(left, bottom);
  putChar(attribute, doubleBottomLeft);
  while (screen.curX < right) putChar(attribute, doubleHorizontal);
  putChar(attribute, doubleBottomRight);
  setWindow(left, top, right, bottom);
}

// Returns the chosen button's index, 0 being the Esc button that always comes first; count is
// capped at 9 so the ten slots hold Esc and the labels.
int choiceBox(const char* firstLine, const char* secondLine, int indent, int count,
              const char* const labels[]) {
  constexpr int boxLeft = 12, boxTop = 6, boxRight = 67, boxBottom = 17;
  constexpr int maxButtons = 10;
  const int savedRow = screen.curY;
  if (count > maxButtons - 1) count = maxButtons - 1;
  saveRegion(regionBuffer, boxLeft, boxTop, boxRight, boxBottom);
  drawBox(color(colorNormalMessage), boxLeft, boxTop, boxRight, boxBottom);
  gotoXY(indent + 1, 2);
  putString(color(colorNormalMessage), firstLine);
  gotoXY(indent + 1, 4);
  putString(color(colorNormalMessage), secondLine);

  int leftEdge[maxButtons], rightEdge[maxButtons];
  KeyCode hotKey[maxButtons];
  gotoXY(1, 7);
  for (int i = 0; i <= count; ++i) {
    const char* label = i == 0 ? "Esc" : labels[i - 1];
    putBlanks(color(colorNormalMessage), 2);
    // Window-relative columns, used for the frames above and below and, with boxLeft added, for
    // the mouse hit test.
    leftEdge[i] = screen.curX;
    putChar(color(colorSelectionBoxes), singleVertical);
    putString(color(colorSelectionBoxes), label);
    rightEdge[i] = screen.curX;
    putChar(color(colorSelectionBoxes), singleVertical);
    const char* first = label;
    while (*first == ' ') ++first;
    // A label's hot key is its first non-blank character, a blank if it has none; keys are folded
    // to upper case before matching, so 'y' picks "Yes".
    hotKey[i] = i == 0 ? KeyCode{keyEsc} : static_cast<KeyCode>(*first ? static_cast<uint8_t>(*first) : ' ');
  }
  for (int i = 0; i <= count; ++i) {
    gotoXY(leftEdge[i], 6);
    putChar(color(colorSelectionBoxes), singleTopLeft);
    while (screen.curX < rightEdge[i]) putChar(color(colorSelectionBoxes), singleHorizontal);
    putChar(color(colorSelectionBoxes), singleTopRight);
    gotoXY(leftEdge[i], 8);
    putChar(color(colorSelectionBoxes), singleBottomLeft);
    while (screen.curX < rightEdge[i]) putChar(color(colorSelectionBoxes), singleHorizontal);
    putChar(color(colorSelectionBoxes), singleBottomRight);
  }

  int chosen = -1;
  while (chosen < 0) {
    const int buttons = mousePoll();
    // Screen rows 12 to 14 are box rows 6 to 8, where the buttons stand; either mouse button
    // picks.
    if ((buttons & (mouseLeft | mouseRight)) && mouse.mouseRow >= 12 && mouse.mouseRow <= 14 &&
        mouse.mouseCol >= 12 && mouse.mouseCol <= 66) {
      for (int i = 0; i <= count && chosen < 0; ++i)
        if (mouse.mouseCol >= leftEdge[i] + boxLeft && mouse.mouseCol <= rightEdge[i] + boxLeft) chosen = i;
    } else if (keyAvailable()) {
      KeyCode key = readKey();
      key = foldKey(key);
      for (int i = 0; i <= count && chosen < 0; ++i)
        if (hotKey[i] == key) chosen = i;
    } else {
      // A button held where holding repeats is reported on every poll:
      // wait for the next event rather than poll again at once.
      waitForInput();
    }
  }
  restoreRegion(regionBuffer, boxLeft, boxTop, boxRight, boxBottom);
  // Reports savedRow, taken before the box moved the cursor.
  boxClosed(savedRow);
  return chosen;
}

// Places the field at column 12 of row 9 in full-screen coordinates, with the buttons at rows 11
// to 13, matching the offsets clickAnswer checks; returns the key or click that ended editing.
KeyCode inputBox(const char* prompt, char* buffer, int maxLength, int width, uint8_t attribute) {
  constexpr int boxLeft = 10, boxTop = 6, boxRight = 69, boxBottom = 15;
  const int savedRow = screen.curY;
  saveRegion(regionBuffer, boxLeft, boxTop, boxRight, boxBottom);
  drawBox(color(colorNormalMessage), boxLeft, boxTop, boxRight, boxBottom);
  gotoXY(2, 1);
  putString(color(colorNormalMessage), prompt);
  fullScreenWindow();
  drawButton(15, 11, "Cancel");
  drawButton(28, 11, "Accept");
  setCursorVisible(true);
  const KeyCode result = lineEdit(buffer, maxLength, width, 12, 9, attribute, true);
  setCursorVisible(false);
  restoreRegion(regionBuffer, boxLeft, boxTop, boxRight, boxBottom);
  boxClosed(savedRow);
  return result;
}

const EditKeyMap lineEditKeys{lineEditOp, [](KeyCode key) { return key >= 32 && key <= 126; }};

// The cursor index the last lineEdit ended on; 0 after a refused call.
int lineEditCursor = 0;

KeyCode lineEdit(char* buffer, int maxLength, int width, int column, int row, uint8_t attribute,
                 bool mouseFlag) {
  lineEditCursor = 0;
  // Refused with Esc before anything is drawn: a length under 1, a field reaching past column 80,
  // or a first byte of NUL; otherwise buffer needs maxLength + 1 bytes, as the terminator is
  // written at index maxLength.
  if (maxLength < 1 || width + column > 80 || buffer[0] == 0) return keyEsc;
  if (maxLength != 1) {
    // A caller that did not pad leaves a NUL inside the field; the editor
    // works on maxLength characters, so the rest becomes blanks.
    const size_t length = std::strlen(buffer);
    if (length < static_cast<size_t>(maxLength)) std::memset(buffer + length, ' ', maxLength - length);
    buffer[maxLength] = 0;
  }
  // The buffer is read as exactly maxLength characters.
  Field f{editBufferOf(std::string(buffer, static_cast<size_t>(maxLength)), maxLength, width, editPlain), column, row,
          attribute};
  const PastesTyped pastesTyped;
  f.show(0);
  f.placeCursor();
  for (;;) {
    KeyCode key = 0;
    // Clicks are checked first when mouseFlag is set; a click off the buttons yields 0 and the
    // loop goes on. Without the flag or a mouse, readKey is called at once.
    while (key == 0) {
      if (mouseFlag && mousePoll() != 0) key = clickAnswer(f);
      if (key != 0) break;
      if (keyAvailable() || !mouseFlag || !mouse.mousePresent) key = readKey();
      // A button held where holding repeats is reported on every poll:
      // wait for the next event rather than poll again at once.
      else waitForInput();
    }
    // Every finishing key copies the text back, Esc included, so a cancelled edit still leaves its
    // changes in buffer.
    if (editKey(f.edit, lineEditKeys, key) == EditOp::finish) {
      lineEditCursor = f.edit.cursor;
      std::memcpy(buffer, f.edit.text.data(), static_cast<size_t>(maxLength));
      return key;
    }
    f.showChanges();
    f.placeCursor();
  }
}

// Each row is a corner, 78 cells and a corner; lines are cut or padded to 78, and the bottom edge
// is 28 + 25 + 25 = 78 with the 25-character prompt inside, for lines.size() + 2 rows from top.
void drawHelpPage(uint8_t attribute, int top, const std::vector<std::string>& lines) {
  constexpr size_t inside = 78;
  const char edge = glyphChar(doubleHorizontal);
  int row = top;
  const auto putRow = [&](const std::string& text) {
    gotoXY(0, row++);
    putString(attribute, text.c_str());
  };
  putRow(glyphChar(doubleTopLeft) + std::string(inside, edge) + glyphChar(doubleTopRight));
  for (const std::string& line : lines) {
    std::string text = line.substr(0, inside);
    text.resize(inside, ' ');
    putRow(glyphChar(doubleVertical) + text + glyphChar(doubleVertical));
  }
  putRow(glyphChar(doubleBottomLeft) + std::string(28, edge) + "Press any key to continue" + std::string(25, edge) +
         glyphChar(doubleBottomRight));
}

// Each trailing blank becomes NUL; the length before trimming is returned, so "ab  " becomes "ab"
// and gives 4.
int trimRight(char* text) {
  const int length = static_cast<int>(std::strlen(text));
  for (int i = length - 1; i >= 0 && text[i] == ' '; --i) text[i] = 0;
  return length;
}

void resetDialogState() {
  dialogHooks = DialogHooks{};
  lineEditCursor = 0;
}
