// Keys, the polled mouse with the program's own pointer, and short delays.
// Every wait blocks in the console until input or a deadline.
#include <algorithm>

#include "screen/screen.h"

MouseState mouse;
MouseHoldZones holdZones;

namespace {

bool onGrid(int row, int col) {
  const CellGrid& grid = consoleGrid();
  return row >= 0 && row < grid.rows && col >= 0 && col < grid.cols;
}

// The driver's range, set up for the screen at mouseInit, keeps the
// position on the screen even when the terminal is larger than the grid.
void takePosition(const MouseEvent& event) {
  mouse.mouseRow = static_cast<int16_t>(std::clamp(event.row, 0, static_cast<int>(screen.maxRow)));
  mouse.mouseCol = static_cast<int16_t>(std::clamp(event.col, 0, static_cast<int>(screen.maxCol)));
}

void addButtons(uint8_t buttons) {
  if (buttons & mouseLeft) mouse.leftDown = mouseLeft;
  if (buttons & mouseRight) mouse.rightDown = mouseRight;
  if (buttons & mouseMiddle) mouse.middleDown = mouseMiddle;
}

// The places where holding a button repeats an action or drags: the rows
// just above and below the directory windows, a scroll-bar thumb, and
// anywhere while hold mode is on.
bool holdRepeats() {
  if (mouse.mouseHoldMode) return true;
  if (mouse.mouseRow == holdZones.rowAbove || mouse.mouseRow == holdZones.rowBelow) return true;
  for (int w = 0; w < 2; ++w) {
    if (mouse.mouseCol == holdZones.barColumn[w] && mouse.mouseRow >= holdZones.thumbFirst[w] &&
        mouse.mouseRow <= holdZones.thumbLast[w])
      return true;
  }
  return false;
}

// Recolours the cell under the mouse, keeping what it held.
void drawPointer() {
  mouse.drawnRow = mouse.mouseRow;
  mouse.drawnCol = mouse.mouseCol;
  if (onGrid(mouse.drawnRow, mouse.drawnCol)) {
    CellGrid& grid = consoleGrid();
    mouse.savedCell = grid.at(mouse.drawnRow, mouse.drawnCol);
    grid.set(mouse.drawnRow, mouse.drawnCol, Cell{mouse.savedCell.ch, mouse.pointerAttr});
  }
  gotoXY(screen.curX, screen.curY);
}

void eraseDrawnPointer() {
  if (onGrid(mouse.drawnRow, mouse.drawnCol))
    consoleGrid().set(mouse.drawnRow, mouse.drawnCol, mouse.savedCell);
}

// Blocks until the mouse may have something new; false when nothing more
// can come (a headless script has run dry), so that no caller waits for a
// release for ever.
bool waitForMouse() {
  if (consoleKeyAvailable()) {
    // A waiting key wakes the console at once without moving the mouse: on
    // a terminal sleep a tick instead; a script brings nothing by waiting.
    if (consoleIsHeadless()) return false;
    consoleSleepMs(55);
    return true;
  }
  const int starved = consoleStarvedReads();
  return consoleWaitInput(-1) && consoleStarvedReads() == starved;
}

}  // namespace

KeyCode wheelKey() {
  if (mouse.wheel == 0) return 0;
  return mouse.wheel < 0 ? keyUp : keyDown;
}

void repeatWheelKey(WheelRepeat& repeat, KeyCode key) {
  repeat.key = key;
  repeat.left = wheelLines - 1;
}

KeyCode startWheelKey(WheelRepeat& repeat) {
  const KeyCode key = wheelKey();
  if (key != 0) repeatWheelKey(repeat, key);
  return key;
}

KeyCode takeWheelKey(WheelRepeat& repeat) {
  if (repeat.left <= 0) return 0;
  --repeat.left;
  return repeat.key;
}

bool keyAvailable() { return consoleKeyAvailable(); }

KeyCode readKey() { return consoleReadKey(); }

bool acceptPastes(bool accept) { return consoleAcceptPastes(accept); }

KeyCode waitKeyOrClick() {
  if (!mouse.mousePresent) return readKey();
  for (;;) {
    if (keyAvailable()) return readKey();
    if (mousePoll() != 0) return 0;
    consoleWaitInput(-1);
  }
}

bool checkAbort() {
  if (keyAvailable()) return readKey() == 27;
  return (mousePoll() & mouseRight) != 0;
}

void mouseInit() {
  const bool found = mouse.mousePresent == 0;
  mouse.mousePresent = consoleMousePresent() ? 1 : 0;
  if (!mouse.mousePresent) return;
  // The driver's reset puts the pointer in the middle of the screen, away
  // from the command bar, which follows the pointer. The terminal reports
  // where the pointer really is from its first move on, so later resets
  // (a new line mode, back from a program) keep the position and only
  // bring it into the new range.
  if (found) {
    mouse.mouseRow = static_cast<int16_t>(screen.maxRow / 2);
    mouse.mouseCol = static_cast<int16_t>(screen.maxCol / 2);
    consoleMouseSet(mouse.mouseRow, mouse.mouseCol);
  }
  takePosition(MouseEvent{mouse.mouseRow, mouse.mouseCol, 0});
}

int mousePoll() {
  if (!mouse.mousePresent) return 0;
  mouse.leftDown = mouse.rightDown = mouse.middleDown = 0;
  MouseEvent event = consoleMouseRead();
  takePosition(event);
  addButtons(event.buttons);
  mouse.wheel = event.wheel;
  if (event.buttons != 0 && !holdRepeats()) {
    // A click anywhere else is reported once, after its release, with every
    // button pressed during it and the position where it ended.
    while (event.buttons != 0) {
      const MouseEvent before = event;
      event = consoleMouseRead();
      addButtons(event.buttons);
      if (event == before && !waitForMouse()) break;
    }
    takePosition(event);
  }
  if (mouse.pointerShown && (mouse.mouseRow != mouse.drawnRow || mouse.mouseCol != mouse.drawnCol)) {
    eraseDrawnPointer();
    drawPointer();
  }
  return mouse.leftDown | mouse.rightDown | mouse.middleDown;
}

void showPointer() {
  if (!mouse.mousePresent || mouse.pointerShown || screen.formVariant) return;
  mouse.pointerShown = 1;
  drawPointer();
}

void hidePointer() {
  if (!mouse.pointerShown) return;
  mouse.pointerShown = 0;
  eraseDrawnPointer();
  gotoXY(screen.curX, screen.curY);
}

void movePointer(int column, int row) {
  if (mouse.mousePresent) consoleMouseSet(row, column);
}

int delayTicks(int ms) {
  const auto product = static_cast<int16_t>(ms * 18);
  return static_cast<int16_t>(product / 1000);
}

void delayMs(int ms) {
  const int ticks = delayTicks(ms);
  if (ticks <= 0) return;
  const uint32_t target = consoleTicks() + static_cast<uint32_t>(ticks);
  // A tick count that jumps back (the BIOS count at midnight) must not
  // stretch the wait: the monotonic clock caps it one tick past the ask.
  const uint64_t limit = consoleMillis() + static_cast<uint64_t>(ticks + 1) * 10000 / 182;
  for (;;) {
    const auto ahead = static_cast<int32_t>(target - consoleTicks());
    const uint64_t now = consoleMillis();
    if (ahead <= 0 || now >= limit) return;
    const uint64_t byTicks = static_cast<uint64_t>(ahead) * 10000 / 182;
    consoleSleepMs(static_cast<int>(std::max<uint64_t>(1, std::min(byTicks, limit - now))));
  }
}
