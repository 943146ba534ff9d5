/*
 * Moves the active window's selection bar, pages and scrolls its list, tags entries, searches by
 * name, and turns mouse clicks over the two windows into key codes. The bar's row is the screen
 * cursor row (activeRow), so after any drawing the cursor must be set back on the bar row. A
 * window's cursorRow holds its bar row only while it is inactive, so each switch of window first
 * saves activeRow into it. Most moves redraw the old bar line in the normal colour, move the row,
 * draw the new line in the selected colour and refresh the scroll bar.
 */
#include "windows/movement.h"

#include <cctype>
#include <cstring>

#include "platform/dos.h"
#include "screen/screen.h"
#include "store/store.h"
#include "ui/dialogs.h"
#include "ui/keys.h"
#include "windows/commandbar.h"
#include "windows/context.h"
#include "windows/directory.h"
#include "windows/display.h"
#include "windows/state.h"

namespace {

// Scrolls only the active window's interior by one row: up for moveDown at the bottom row, down
// for moveUp at the top row.
void scrollInterior(bool up) {
  const WindowState& state = activeState();
  const PointerHidden hidden;
  if (up)
    scrollUp(state.left, state.topRow, state.right, state.bottomRow, screen.textAttr);
  else
    scrollDown(state.left, state.topRow, state.right, state.bottomRow, screen.textAttr);
}

// Shows the page from the active window's top with the bar on the wanted
// row, or on the last entry when that comes first.
void finishPage(int wantedRow) {
  WindowState& state = activeState();
  int row = wantedRow;
  // The bar never goes past the last entry: lastIndex 30, top 25 and wanted row 10 give row 5.
  if (state.lastIndex - state.top < row) row = state.lastIndex - state.top;
  state.cursorRow = static_cast<int16_t>(row);
  drawList(activeWindow);
  setActiveRow(row);
  activateWindow(activeWindow);
  drawScrollBar(activeWindow, 0);
}

// Case-blind compare of length bytes; the cast to uint8_t keeps tolower defined for bytes above
// 127.
bool equalFolded(const char* a, const char* b, size_t length) {
  for (size_t i = 0; i < length; ++i)
    if (std::tolower(static_cast<uint8_t>(a[i])) != std::tolower(static_cast<uint8_t>(b[i]))) return false;
  return true;
}

int windowUnderPointer() {
  int row = mouse.mouseRow;
  int col = mouse.mouseCol;
  for (int w = 0; w < 2; ++w) {
    const WindowState& state = windows[w];
    // The left window takes columns 0 to 39 and the right 40 to 79. Rows reach one past the
    // interior on each side, which windowMouse turns into Up and Down. A window with no listing
    // takes no clicks.
    bool columns = w == 0 ? col <= 39 : col >= 40 && col <= 79;
    if (columns && row > state.topRow - 2 && row < state.bottomRow + 2 && state.lastIndex >= 0) return w;
  }
  return -1;
}

void makeActive(int window) {
  if (window != activeWindow) activateWindow(window);
}

// Blocks until the mouse may have moved; false when nothing more can come
// (a headless script has run dry). A waiting key would wake the wait at
// once, so then a tick is slept instead.
bool waitForMouse() {
  if (keyAvailable()) {
    if (consoleIsHeadless()) return false;
    consoleSleepMs(mouseRepeatMs);
    return true;
  }
  // A wait that ends while the count of starved reads grows counts as nothing more to come.
  int starved = consoleStarvedReads();
  return consoleWaitInput(-1) && consoleStarvedReads() == starved;
}

// Follows the pointer while the left button holds the thumb of window w.
void dragThumb(int w) {
  WindowState& state = windows[w];
  makeActive(w);
  mouse.mouseHoldMode = 1;
  hidePointer();
  int seen = mouse.mouseRow;
  for (;;) {
    int row = mouse.mouseRow;
    if (row < state.topRow) row = state.topRow;
    if (row > state.bottomRow) row = state.bottomRow;
    if (row != seen) {
      seen = row;
      // Each row below topRow stands for (lastIndex + 1) / (rows - 1) entries. With 101 entries
      // and 21 rows that is 5, so the fourth row down gives top 20. The clamp keeps the last page
      // full: its top is at most 100 - 21 + 1 = 80.
      int top = (row - state.topRow) * ((state.lastIndex + 1) / (state.rows - 1));
      if (top > state.lastIndex - state.rows + 1) top = state.lastIndex - state.rows + 1;
      if (top < 0) top = 0;
      state.top = static_cast<int16_t>(top);
      drawList(activeWindow);
      drawScrollBar(w, color(colorMouse) & 0x0F);
    }
    // The position before the poll tells whether the pointer moved. When it has not moved, the
    // loop waits for input rather than spinning, and it ends when the button is released or no
    // input can come.
    int pointerRow = mouse.mouseRow;
    int pointerCol = mouse.mouseCol;
    mousePoll();
    if (!mouse.leftDown) break;
    if (mouse.mouseRow == pointerRow && mouse.mouseCol == pointerCol && !waitForMouse()) break;
  }
  mouse.mouseHoldMode = 0;
  showPointer();
  drawScrollBar(w, 0);
  // A thumb left at the first row shows the list from entry 0.
  if (state.thumbFirst == state.topRow) activeState().top = 0;
  drawList(activeWindow);
  setActiveRow(state.cursorRow);
  activateWindow(w);
}

// The key a button on the bar's row gives, or 0 to go on.
KeyCode clickOnBar(const WindowState& state) {
  FileRecord record;
  getRecord(activeWindow, currentIndex(), record);
  // A left click on the bar opens a directory, drive or archive, with F3 for the left half of the
  // window and F4 for the right. Any other entry gives 'X'. Another button gives F10, and for a
  // non-directory above the bottom row the pointer first moves down one row.
  if (mouse.leftDown) {
    bool opens = isDirectoryOrDrive(record) || opensAsArchive(record);
    if (!opens) return 'X';
    return mouse.mouseCol < state.left + state.width / 2 ? keyF3 : keyF4;
  }
  if (mouse.mouseRow < state.bottomRow && !isDirectoryOrDrive(record))
    movePointer(mouse.mouseCol, mouse.mouseRow + 1);
  return keyF10;
}

}  // namespace

KeyCode windowMouse() {
  int w = windowUnderPointer();
  if (w < 0) return 0;
  // The wheel moves the bar of the window under the pointer, as Up and Down.
  if (KeyCode key = wheelKey()) {
    makeActive(w);
    return key;
  }
  WindowState& state = windows[w];
  int row = mouse.mouseRow;
  int col = mouse.mouseCol;
  bool left = mouse.leftDown != 0;
  // The row just above the interior acts as Up and the row just below as Down, but only for the
  // left button.
  if (row == state.topRow - 1) {
    if (!left) return 0;
    makeActive(w);
    return keyUp;
  }
  if (row == state.bottomRow + 1) {
    if (!left) return 0;
    makeActive(w);
    return keyDown;
  }
  // The scroll-bar column is no list row: a button held on a thumb that
  // fills it would otherwise run the entry under the bar again and again.
  if (col == state.right + 1) {
    if (!left) return 0;
    // A click above the thumb gives PgUp and one below it gives PgDn. On the thumb, a drag starts
    // only when the list is longer than the window.
    if (row < state.thumbFirst) {
      makeActive(w);
      return keyPgUp;
    }
    if (row > state.thumbLast) {
      makeActive(w);
      return keyPgDn;
    }
    if (state.lastIndex >= state.rows) dragThumb(w);
    return 0;
  }
  int listRow = row - state.topRow;
  bool button = left || mouse.rightDown;
  if (!button) return 0;
  // Here listRow is within 0 to rows - 1, because the rows outside the interior were handled
  // above. A click on rows past the last entry shown does nothing.
  if (w == activeWindow && listRow == activeRow()) return clickOnBar(state);
  if (listRow <= state.lastRow) moveBarTo(w, listRow);
  return 0;
}

void moveDown() {
  WindowState& state = activeState();
  int index = currentIndex();
  // On the last entry the bar stays where it is.
  if (index >= state.lastIndex) {
    drawScrollBar(activeWindow, 0);
    return;
  }
  if (activeRow() < state.rows - 1) {
    drawLine(color(colorNormalFile), activeWindow, index);
    setActiveRow(activeRow() + 1);
  } else {
    // At the bottom row the list scrolls up and top grows by one, so the same row now shows entry
    // index + 1.
    setActiveRow(state.rows - 1);
    drawLine(color(colorNormalFile), activeWindow, index);
    scrollInterior(true);
    ++state.top;
  }
  drawLine(color(colorSelectedFile), activeWindow, currentIndex());
  drawScrollBar(activeWindow, 0);
}

void moveUp() {
  WindowState& state = activeState();
  if (activeRow() > 0) {
    drawLine(color(colorNormalFile), activeWindow, currentIndex());
    setActiveRow(activeRow() - 1);
  } else if (state.top > 0) {
    drawLine(color(colorNormalFile), activeWindow, currentIndex());
    scrollInterior(false);
    --state.top;
  } else {
    drawScrollBar(activeWindow, 0);
    return;
  }
  drawLine(color(colorSelectedFile), activeWindow, currentIndex());
  drawScrollBar(activeWindow, 0);
}

void pageUp() {
  WindowState& state = activeState();
  if (state.top == 0) return;
  // The bar keeps its row: with rows 20, top 15 becomes 0.
  int top = state.top - state.rows;
  state.top = static_cast<int16_t>(top < 0 ? 0 : top);
  finishPage(activeRow());
}

void pageDown() {
  WindowState& state = activeState();
  // last is the top of the final full page: lastIndex 99 and rows 20 give 80, so top 70 moves to
  // 80. A list shorter than the window gives last 0 or less, and nothing moves.
  int last = state.lastIndex - state.rows + 1;
  if (state.top >= last) return;
  int top = state.top + state.rows;
  state.top = static_cast<int16_t>(top > last ? last : top);
  finishPage(activeRow());
}

void goHome() {
  activeState().top = 0;
  drawList(activeWindow);
  setActiveRow(0);
  activateWindow(activeWindow);
  drawScrollBar(activeWindow, 0);
}

void goEnd() {
  WindowState& state = activeState();
  // top puts the last entry on the last row; finishPage pulls the bar up when the list is shorter.
  int top = state.lastIndex - state.rows + 1;
  state.top = static_cast<int16_t>(top < 0 ? 0 : top);
  finishPage(state.rows - 1);
}

void gotoIndex(int index, int withBar) {
  WindowState& state = activeState();
  setOutputToWindow(activeWindow);
  int target = index > state.lastIndex ? state.lastIndex : index;
  if (target < 0) target = 0;
  // Centres the target where it can: rows 20, target 50 and lastIndex 55 give top 40, then 36
  // because 59 is past 55, and bar row 14. withBar 0 draws the list without activating the window.
  int top = target - state.rows / 2;
  if (top + state.rows - 1 > state.lastIndex) top = state.lastIndex - state.rows + 1;
  if (top < 0) top = 0;
  state.top = static_cast<int16_t>(top);
  drawList(activeWindow);
  state.cursorRow = static_cast<int16_t>(target - top);
  setActiveRow(state.cursorRow);
  if (withBar) activateWindow(activeWindow);
  drawScrollBar(activeWindow, 0);
}

void moveBarTo(int window, int row) {
  // The old bar is repainted unless the click lands on it. cursorRow saves the old window's bar
  // row before activeWindow changes, because activeRow reads the cursor of the output window.
  if (window != activeWindow || row != activeRow()) drawLine(color(colorNormalFile), activeWindow, currentIndex());
  if (window != activeWindow) {
    activeState().cursorRow = static_cast<int16_t>(activeRow());
    activeWindow = static_cast<int16_t>(window);
    setOutputToWindow(window);
  }
  WindowState& state = activeState();
  state.cursorRow = static_cast<int16_t>(row);
  setActiveRow(row);
  drawLine(color(colorSelectedFile), window, state.top + row);
}

int findByName(const char* name, int exact, int fallback) {
  const WindowState& state = activeState();
  size_t length = std::strlen(name);
  FileRecord record;
  char fileName[13];
  for (int index = 0; index <= state.lastIndex; ++index) {
    getRecord(activeWindow, index, record);
    // A prefix search skips directories and drives; an exact search includes them. An empty name
    // matches the first file.
    if (!exact && isDirectoryOrDrive(record)) continue;
    unpackName(record, fileName);
    if (exact ? std::strlen(fileName) == length && equalFolded(fileName, name, length)
              : std::strlen(fileName) >= length && equalFolded(fileName, name, length))
      return index;
  }
  return fallback;
}

void goToName() {
  static const char prompt[] = "Enter name of the file to jump to: ";
  constexpr int promptLength = sizeof prompt - 1;
  constexpr int maxTyped = 11;
  activeState().cursorRow = static_cast<int16_t>(activeRow());
  fullScreenWindow();
  gotoXY(0, messageRow);
  putString(color(colorHighlightedText), prompt);
  char blanks[81];
  // Blanks clear the rest of the 80-column message row after the prompt.
  std::memset(blanks, ' ', 80 - promptLength);
  blanks[80 - promptLength] = 0;
  putString(color(colorNormalMessage), blanks);
  setCursorVisible(true);
  // A prefix that matches nothing keeps the bar on the entry found last, starting with the bar's
  // own entry.
  int lastFound = activeState().top + activeState().cursorRow;
  char typed[maxTyped + 1] = {};
  int length = 0;
  gotoXY(promptLength, messageRow);
  const PastesTyped pastesTyped;
  for (;;) {
    KeyCode key = readKey();
    if (key == keyEnter) break;
    // Letters are echoed in upper case; matching folds case anyway.
    if (key >= 'a' && key <= 'z') key = static_cast<KeyCode>(key - 'a' + 'A');
    if (key == keyBackspace) {
      if (length > 0) {
        typed[--length] = 0;
        gotoXY(promptLength + length, messageRow);
        putChar(color(colorHighlightedText), ' ');
      }
    } else if (key >= ' ' && key < 127 && length < maxTyped) {
      typed[length++] = static_cast<char>(key);
      gotoXY(promptLength + length - 1, messageRow);
      putChar(color(colorHighlightedText), static_cast<uint8_t>(key));
    }
    // The search runs again after every key, even one that was ignored. fullScreenWindow then
    // brings output back to the message row.
    int found = findByName(typed, 0, lastFound);
    if (found >= 0 && found <= activeState().lastIndex) {
      gotoIndex(found, 1);
      lastFound = found;
      fullScreenWindow();
    }
    gotoXY(promptLength + length, messageRow);
  }
  setCursorVisible(false);
  // Only Enter ends the search.
  backToActiveWindow(activeState().cursorRow);
  selectCommand(currentCommand);
}

int toggleTag(int row) {
  WindowState& state = activeState();
  int index = state.top + row;
  FileRecord record;
  getRecord(activeWindow, index, record);
  // Directories, the parent and drive-list lines, and drives are never tagged.
  if (isDirectoryOrDrive(record)) return 0;
  record.tagged = record.tagged ? 0 : 1;
  putRecord(activeWindow, index, record);
  // taggedBytes rises or falls by the file's size according to the new tag.
  addBytes(state.taggedBytes, record.tagged ? record.size : -record.size);
  int barRow = activeRow();
  writeTaggedTotal(activeWindow);
  // The line is redrawn on its own row, selected if it is the bar row, and the cursor then goes
  // back to the bar.
  setActiveRow(row);
  drawLine(row == barRow ? color(colorSelectedFile) : color(colorNormalFile), activeWindow, index);
  setActiveRow(barRow);
  return 1;
}

void tagAll() {
  WindowState& state = activeState();
  state.cursorRow = static_cast<int16_t>(activeRow());
  FileRecord record;
  for (int index = 0; index <= state.lastIndex; ++index) {
    getRecord(activeWindow, index, record);
    // Entries already tagged are skipped, so their sizes are not added twice.
    if (isDirectoryOrDrive(record) || record.tagged) continue;
    record.tagged = 1;
    putRecord(activeWindow, index, record);
    addBytes(state.taggedBytes, record.size);
  }
  drawWindow(activeWindow);
  activateWindow(activeWindow);
}

void untagAll() {
  WindowState& state = activeState();
  int barRow = activeRow();
  FileRecord record;
  for (int index = 0; index <= state.lastIndex; ++index) {
    getRecord(activeWindow, index, record);
    if (!record.tagged) continue;
    record.tagged = 0;
    putRecord(activeWindow, index, record);
  }
  // Every tag is cleared, so the total is set to zero rather than reduced file by file.
  state.taggedBytes = 0;
  writeTaggedTotal(activeWindow);
  drawList(activeWindow);
  setActiveRow(barRow);
  activateWindow(activeWindow);
}

void refreshSide(int index) {
  char path[sizeof(WindowState::path)];
  // Reloads from a copy of the path, then puts the bar on index, clamped to the new listing.
  std::memcpy(path, activeState().path, sizeof path);
  loadWindow(path, activeWindow, 1);
  gotoIndex(index, 1);
}
