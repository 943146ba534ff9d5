// Message line, boxes and the line editor of the main program.
#include "main/dialogs.h"

#include <cstring>
#include <string>

#include "main/commandbar.h"
#include "main/keys.h"
#include "main/program.h"
#include "screen/screen.h"
#include "store/record.h"
#include "windows/display.h"

namespace {

// Box-drawing characters of code page 437.
enum : uint8_t {
  dblTopLeft = 0xC9,
  dblTopRight = 0xBB,
  dblBottomLeft = 0xC8,
  dblBottomRight = 0xBC,
  dblHorizontal = 0xCD,
  dblVertical = 0xBA,
  sglTopLeft = 0xDA,
  sglTopRight = 0xBF,
  sglBottomLeft = 0xC0,
  sglBottomRight = 0xD9,
  sglHorizontal = 0xC4,
  sglVertical = 0xB3,
};

void putBlanks(uint8_t attribute, int count) {
  if (count > 0) putString(attribute, std::string(static_cast<size_t>(count), ' ').c_str());
}

// Nothing is pending: block until something is. A headless script that has
// run dry turns into Esc here, which every dialog takes as an answer.
void waitForInput() { consoleWaitInput(-1); }

// The input box's button: a three-line double frame of ten columns.
void drawButton(int left, int top, const char* word) {
  const uint8_t attr = colors[12];
  gotoXY(left, top);
  putChar(attr, dblTopLeft);
  // Eight horizontals and two corners make ten columns, which fits a six-letter word with a blank
  // on each side, as in "Cancel" and "Accept".
  for (int i = 0; i < 8; ++i) putChar(attr, dblHorizontal);
  putChar(attr, dblTopRight);
  gotoXY(left, top + 1);
  putChar(attr, dblVertical);
  putChar(attr, ' ');
  putString(attr, word);
  putChar(attr, ' ');
  putChar(attr, dblVertical);
  gotoXY(left, top + 2);
  putChar(attr, dblBottomLeft);
  for (int i = 0; i < 8; ++i) putChar(attr, dblHorizontal);
  putChar(attr, dblBottomRight);
}

// One line-editor call: the field on screen and where its cursor stands.
struct Field {
  char* buffer;
  int maxLength;
  int width;
  int column;
  int row;
  uint8_t attribute;
  // pos is the buffer index of the cursor, and offset is the buffer index shown in the field's
  // first column; the cursor stands at column + pos - offset.
  int pos = 0;
  int offset = 0;

  // Shows the field's characters from buffer index `from` to its right end.
  void show(int from) const {
    for (int i = from; i < offset + width && i < maxLength; ++i) {
      gotoXY(column + i - offset, row);
      putChar(attribute, static_cast<uint8_t>(buffer[i]));
    }
  }
  void placeCursor() const { gotoXY(column + pos - offset, row); }
};

// Enters one character at the cursor (step 12 of the editor).
void enterChar(Field& f, char ch, bool insert, bool& typed) {
  // In insert mode after typing, the characters from pos onward move one place right and the last
  // one is lost. Otherwise the character overwrites the one at the cursor and typing counts as
  // started.
  if (insert && typed) {
    for (int i = f.maxLength - 1; i > f.pos; --i) f.buffer[i] = f.buffer[i - 1];
    f.buffer[f.pos] = ch;
    f.show(f.pos);
  } else {
    f.buffer[f.pos] = ch;
    f.show(f.pos);
    typed = true;
  }
  // At the final slot the cursor stays put, so further characters keep overwriting that slot.
  if (f.pos < f.maxLength - 1) ++f.pos;
}

void deleteAtCursor(Field& f) {
  // The characters after the cursor move one place left, and the freed last slot becomes a blank,
  // so the field keeps its length.
  for (int i = f.pos; i < f.maxLength - 1; ++i) f.buffer[i] = f.buffer[i + 1];
  f.buffer[f.maxLength - 1] = ' ';
  f.show(f.pos);
}

// The Cancel and Accept frames sit two to four rows below the field.
KeyCode clickAnswer(const Field& f) {
  if (!mouse.leftDown) return 0;
  const int r = mouse.mouseRow, c = mouse.mouseCol;
  // inputBox puts the field at column 12, row 9 and the buttons at columns 15 and 28, rows 11 to
  // 13. Cancel therefore spans column+3 to column+12, and Accept spans column+16 to column+25.
  if (r < f.row + 2 || r > f.row + 4) return 0;
  if (c >= f.column + 3 && c <= f.column + 12) return keyEsc;
  if (c >= f.column + 16 && c <= f.column + 25) return keyEnter;
  return 0;
}

}  // namespace

KeyCode messageLine(const char* text, bool wait) {
  const int savedRow = activeRow();
  fullScreenWindow();
  gotoXY(0, messageRow);
  const int length = static_cast<int>(std::strlen(text));
  // A 31-character text gets 24 blanks before it and 25 after it, which fills 80 columns. A text
  // of 80 characters or more gets no padding.
  const int before = length < 80 ? (80 - length) / 2 : 0;
  const int after = length < 80 ? 80 - length - before : 0;
  putBlanks(colors[3], before);
  putString(colors[4], text);
  putBlanks(colors[3], after);
  KeyCode key = 0;
  if (wait) {
    key = waitKeyOrClick();
    selectCommand(currentCommand);
  }
  // The cursor goes back to the row it was on before the message was shown.
  gotoXY(0, savedRow);
  return key;
}

void drawBox(uint8_t attribute, int left, int top, int right, int bottom) {
  setWindow(left, top, right, bottom);
  // clearWindow fills the window with textAttr, so the attribute is swapped in only for the fill.
  const uint8_t savedAttr = screen.textAttr;
  screen.textAttr = attribute;
  clearWindow();
  screen.textAttr = savedAttr;

  fullScreenWindow();
  gotoXY(left, top);
  putChar(attribute, dblTopLeft);
  while (screen.curX < right) putChar(attribute, dblHorizontal);
  putChar(attribute, dblTopRight);
  for (int row = top + 1; row < bottom; ++row) {
    gotoXY(left, row);
    putChar(attribute, dblVertical);
    gotoXY(right, row);
    putChar(attribute, dblVertical);
  }
  gotoXY(left, bottom);
  putChar(attribute, dblBottomLeft);
  while (screen.curX < right) putChar(attribute, dblHorizontal);
  putChar(attribute, dblBottomRight);
  // The window is left on the box, so the caller's gotoXY calls, such as choiceBox's text at
  // (indent + 1, 2), are relative to the box.
  setWindow(left, top, right, bottom);
}

int choiceBox(const char* firstLine, const char* secondLine, int indent, int count,
              const char* const labels[]) {
  constexpr int boxLeft = 12, boxTop = 6, boxRight = 67, boxBottom = 17;
  constexpr int maxButtons = 10;
  const int savedRow = activeRow();
  // Button 0 is always Esc, so at most nine labels fit the ten-slot arrays.
  if (count > maxButtons - 1) count = maxButtons - 1;
  saveRegion(regionBuffer, boxLeft, boxTop, boxRight, boxBottom);
  drawBox(colors[3], boxLeft, boxTop, boxRight, boxBottom);
  gotoXY(indent + 1, 2);
  putString(colors[3], firstLine);
  gotoXY(indent + 1, 4);
  putString(colors[3], secondLine);

  int leftEdge[maxButtons], rightEdge[maxButtons];
  KeyCode hotKey[maxButtons];
  // The buttons' text goes on box row 7, with their frames on rows 6 and 8. That is screen rows 12
  // to 14, the range the mouse test checks.
  gotoXY(1, 7);
  for (int i = 0; i <= count; ++i) {
    const char* label = i == 0 ? "Esc" : labels[i - 1];
    putBlanks(colors[3], 2);
    leftEdge[i] = screen.curX;
    putChar(colors[12], sglVertical);
    putString(colors[12], label);
    rightEdge[i] = screen.curX;
    putChar(colors[12], sglVertical);
    const char* first = label;
    while (*first == ' ') ++first;
    // Each hotkey is the first non-blank character of its label, or a blank if the label is empty.
    // Typed letters are upper-cased before they are compared.
    hotKey[i] = i == 0 ? KeyCode{keyEsc} : static_cast<KeyCode>(*first ? static_cast<uint8_t>(*first) : ' ');
  }
  for (int i = 0; i <= count; ++i) {
    gotoXY(leftEdge[i], 6);
    putChar(colors[12], sglTopLeft);
    while (screen.curX < rightEdge[i]) putChar(colors[12], sglHorizontal);
    putChar(colors[12], sglTopRight);
    gotoXY(leftEdge[i], 8);
    putChar(colors[12], sglBottomLeft);
    while (screen.curX < rightEdge[i]) putChar(colors[12], sglHorizontal);
    putChar(colors[12], sglBottomRight);
  }

  int chosen = -1;
  while (chosen < 0) {
    const int buttons = mousePoll();
    if ((buttons & (mouseLeft | mouseRight)) && mouse.mouseRow >= 12 && mouse.mouseRow <= 14 &&
        mouse.mouseCol >= 12 && mouse.mouseCol <= 66) {
      // The edges are relative to the box, hence + boxLeft. A click between buttons chooses
      // nothing, and the loop keeps waiting.
      for (int i = 0; i <= count && chosen < 0; ++i)
        if (mouse.mouseCol >= leftEdge[i] + boxLeft && mouse.mouseCol <= rightEdge[i] + boxLeft) chosen = i;
    } else if (keyAvailable()) {
      KeyCode key = readKey();
      if (key >= 'a' && key <= 'z') key = static_cast<KeyCode>(key - 'a' + 'A');
      for (int i = 0; i <= count && chosen < 0; ++i)
        if (hotKey[i] == key) chosen = i;
    } else {
      // A button held where holding repeats is reported on every poll:
      // wait for the next event rather than poll again at once.
      waitForInput();
    }
  }
  restoreRegion(regionBuffer, boxLeft, boxTop, boxRight, boxBottom);
  backToActiveWindow(savedRow);
  return chosen;
}

KeyCode inputBox(const char* prompt, char* buffer, int maxLength, int width, uint8_t attribute) {
  constexpr int boxLeft = 10, boxTop = 6, boxRight = 69, boxBottom = 15;
  const int savedRow = activeRow();
  saveRegion(regionBuffer, boxLeft, boxTop, boxRight, boxBottom);
  drawBox(colors[3], boxLeft, boxTop, boxRight, boxBottom);
  gotoXY(2, 1);
  putString(colors[3], prompt);
  fullScreenWindow();
  drawButton(15, 11, "Cancel");
  drawButton(28, 11, "Accept");
  setCursorVisible(true);
  // The window is full-screen again here, so column 12, row 9 are screen coordinates and line up
  // with clickAnswer's offsets.
  const KeyCode result = lineEdit(buffer, maxLength, width, 12, 9, attribute, true);
  setCursorVisible(false);
  restoreRegion(regionBuffer, boxLeft, boxTop, boxRight, boxBottom);
  backToActiveWindow(savedRow);
  return result;
}

// The cursor position when the editor last returned, set on Enter or Esc; it stays 0 when the
// editor refuses to start.
int lineEditCursor = 0;

KeyCode lineEdit(char* buffer, int maxLength, int width, int column, int row, uint8_t attribute,
                 bool mouseFlag) {
  lineEditCursor = 0;
  // An empty buffer, a zero length or a field running past column 80 is answered with Esc at once,
  // without drawing anything.
  if (maxLength < 1 || width + column > 80 || buffer[0] == 0) return keyEsc;
  if (maxLength != 1) {
    // A caller that did not pad leaves a NUL inside the field; the editor
    // works on maxLength characters, so the rest becomes blanks.
    const size_t length = std::strlen(buffer);
    if (length < static_cast<size_t>(maxLength)) std::memset(buffer + length, ' ', maxLength - length);
    // This writes buffer[maxLength], so the buffer must hold maxLength + 1 bytes.
    buffer[maxLength] = 0;
  }
  Field f{buffer, maxLength, width, column, row, attribute};
  // typed starts true so that insert mode shifts characters from the first key. Right arrow clears
  // it so that the character it steps over is only rewritten.
  bool insert = false, typed = true;
  f.show(0);
  f.placeCursor();
  for (;;) {
    KeyCode key = 0;
    while (key == 0) {
      // A click outside both buttons yields 0, and the editor goes on waiting.
      if (mouseFlag && mousePoll() != 0) key = clickAnswer(f);
      if (key != 0) break;
      // Without a mouse, readKey is called even when no key is pending.
      if (keyAvailable() || !mouseFlag || !mouse.mousePresent) key = readKey();
      // A button held where holding repeats is reported on every poll:
      // wait for the next event rather than poll again at once.
      else waitForInput();
    }

    switch (key) {
      case keyEnter:
      case keyEsc:
        lineEditCursor = f.pos;
        return key;
      case keyHome:
        f.offset = 0;
        f.show(0);
        // For a field starting with '.', Home puts the cursor just after the dot.
        f.pos = buffer[0] == '.' && maxLength > 1 ? 1 : 0;
        typed = true;
        break;
      case keyEnd: {
        int last = maxLength - 1;
        while (last > 0 && buffer[last] == ' ') --last;
        f.offset = last - width + 1 > 0 ? last - width + 1 : 0;
        f.show(f.offset);
        // For maxLength 10 holding "abc", last is 2 and the cursor goes to 3. For a full field it
        // stays on the last slot.
        f.pos = last == maxLength - 1 ? last : last + 1;
        typed = true;
        break;
      }
      case keyLeft:
      case keyBackspace:
        if (f.pos == 0) break;
        --f.pos;
        if (f.pos < f.offset) {
          f.offset = f.pos;
          f.show(f.offset);
        }
        if (key == keyBackspace) {
          // Backspace steps left, then removes the character there and closes the gap.
          buffer[f.pos] = ' ';
          deleteAtCursor(f);
        }
        break;
      case keyDel: deleteAtCursor(f); break;
      case keyIns: insert = !insert; break;
      case keyRight:
        typed = false;
        enterChar(f, buffer[f.pos], insert, typed);
        break;
      default:
        if (key >= 32 && key <= 126) enterChar(f, static_cast<char>(key), insert, typed);
        break;
    }
    // The field scrolls just enough to keep the cursor visible: with width 40, a cursor at 40
    // gives offset 1.
    if (f.pos > f.offset + width - 1) {
      f.offset = f.pos - width + 1;
      f.show(f.offset);
    }
    f.placeCursor();
  }
}

int trimRight(char* text) {
  const int length = static_cast<int>(std::strlen(text));
  // Trailing blanks become NULs; the length returned is the one before trimming.
  for (int i = length - 1; i >= 0 && text[i] == ' '; --i) text[i] = 0;
  return length;
}
