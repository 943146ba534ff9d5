// The text screen library shared by the three programs: the output window,
// its cursor, direct cell output, clearing, scrolling, region save, the
// adapter and line mode, keys, the mouse and its pointer, and short delays.
// The cell memory is the console's grid (platform/console.h).
#pragma once

#include <cstdint>

#include "platform/console.h"

// Screen state, one per program.
struct ScreenState {
  int16_t screenRows = 25;
  int16_t screenCols = 80;
  int16_t maxRow = 24;
  int16_t maxCol = 79;
  int16_t originalRows = 25;
  int16_t originalCols = 80;
  int16_t tallMode = 0;
  uint8_t page = 0;
  uint8_t winLeft = 0, winTop = 0, winRight = 79, winBottom = 24;
  uint8_t curX = 0, curY = 0;
  uint8_t textAttr = 0x07;
  // Which copy of the library this is: the main program writes into the
  // cell memory and draws its own mouse pointer; the installer and the menu
  // editor write through the BIOS service and have no pointer.
  bool formVariant = false;
};
extern ScreenState screen;

// The region save buffer shared by dialogs and menus: 704 cells.
constexpr int regionCells = 704;
extern Cell regionBuffer[regionCells];

void initScreen();
void setLineMode();
// Flips tallMode: on, initScreen finds the tall row count; off, back to 25
// rows of 80 columns. originalRows and originalCols keep their values.
void toggleTallMode();
void setWindow(int left, int top, int right, int bottom);
void gotoXY(int x, int y);
void putChar(uint8_t attribute, uint8_t ch);
void putString(uint8_t attribute, const char* text);
void lineFeed();
void clearWindow();
void scrollUp(int left, int top, int right, int bottom, uint8_t attribute);
void scrollDown(int left, int top, int right, int bottom, uint8_t attribute);
void setCursorVisible(bool visible);
void saveRegion(Cell* buffer, int left, int top, int right, int bottom);
void restoreRegion(const Cell* buffer, int left, int top, int right, int bottom);
// The installer's and menu editor's two extra operations.
void whereXY(int& x, int& y);
void carriageReturnLineFeed();
// Opens the full-screen window: setWindow(0, 0, maxCol, maxRow).
void fullScreenWindow();

// Mouse state, one instance.
struct MouseState {
  int16_t mousePresent = 0;
  int16_t pointerShown = 0;
  int16_t mouseRow = 0, mouseCol = 0;
  int16_t leftDown = 0, rightDown = 0, middleDown = 0;
  int16_t mouseHoldMode = 0;
  // The wheel notch the last poll found: -1 up, +1 down, 0 none.
  int16_t wheel = 0;
  Cell savedCell;
  int16_t drawnRow = 0, drawnCol = 0;
  // The pointer's colour: the main program sets its colour slot colors13
  // at start-up.
  uint8_t pointerAttr = 0x2E;
};
extern MouseState mouse;

// Where holding a button repeats or drags, so that mousePoll reports it on
// every poll, not only when it changes: the rows just above and below the
// directory windows' interiors and each window's scroll-bar thumb. The main program keeps these up to date from its
// WindowStates; the other programs leave them at -1.
struct MouseHoldZones {
  int16_t rowAbove = -1;
  int16_t rowBelow = -1;
  int16_t barColumn[2] = {-1, -1};
  int16_t thumbFirst[2] = {-1, -1};
  int16_t thumbLast[2] = {-1, -1};
};
extern MouseHoldZones holdZones;

// A wheel notch scrolls a list by wheelLines lines: the list's Up or Down
// key, once at the notch and wheelLines - 1 times more from takeWheelKey,
// so that each line moves as the key would move it.
constexpr int wheelLines = 3;
struct WheelRepeat {
  KeyCode key = 0;
  int left = 0;
};
// Up or Down for the notch the last poll found, or 0 when it found none.
KeyCode wheelKey();
// Queues the rest of a notch that gave key.
void repeatWheelKey(WheelRepeat& repeat, KeyCode key);
// wheelKey, with the rest of the notch queued in repeat.
KeyCode startWheelKey(WheelRepeat& repeat);
// The next queued repeat, or 0.
KeyCode takeWheelKey(WheelRepeat& repeat);

bool keyAvailable();
KeyCode readKey();
// While an input field is edited, pastes are typed into it (their control
// characters dropped); otherwise they are ignored. Returns the setting
// before, to be put back.
bool acceptPastes(bool accept);
// Pastes typed into the field or prompt being edited while this lives.
struct PastesTyped {
  bool before = acceptPastes(true);
  PastesTyped() = default;
  PastesTyped(const PastesTyped&) = delete;
  PastesTyped& operator=(const PastesTyped&) = delete;
  ~PastesTyped() { acceptPastes(before); }
};
KeyCode waitKeyOrClick();
bool checkAbort();
void mouseInit();
int mousePoll();
void showPointer();
void hidePointer();
void movePointer(int column, int row);
void delayMs(int ms);
// The ticks delayMs waits: (ms x 18) / 1000 in 16-bit signed arithmetic,
// truncated (400 ms gives 7).
int delayTicks(int ms);

// Hides the pointer while cells are written under it, and shows it again
// when the guard goes out of scope if it was shown.
class PointerHidden {
 public:
  PointerHidden() : wasShown_(mouse.pointerShown != 0) { hidePointer(); }
  ~PointerHidden() {
    if (wasShown_) showPointer();
  }
  PointerHidden(const PointerHidden&) = delete;
  PointerHidden& operator=(const PointerHidden&) = delete;

 private:
  bool wasShown_;
};

// Puts screen, mouse and hold zones back to their start values (tests).
void resetScreenState();
