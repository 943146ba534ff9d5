// The two directory windows' state and which of them is active. A window's
// listing lives in the record store (store/store.h) as FileRecords; its
// WindowState stays in ordinary memory.
#pragma once

#include <cstdint>

#include "screen/screen.h"

struct WindowState {
  char path[64] = {};         // directory, archive file, "<DRIVES>" or "" (super directory)
  char volumeLabel[13] = {};  // without its dot; "" when the disk has none
  // Byte totals in 64 bits: one video file passes what 32 bits hold.
  int64_t dirBytes = 0;
  int64_t taggedBytes = 0;
  int64_t freeBytes = 0;
  // Entries the listing left out: more than maxfiles - 1 were found.
  int32_t unlisted = 0;
  int16_t top = 0;         // index shown in the first row
  int16_t cursorRow = 0;   // bar row; the live value is activeRow() while active
  int16_t lastIndex = -1;  // last valid record, -1 for no listing
  int16_t lastRow = 0;     // last row that shows an entry
  int16_t archiveType = 0; // 0 none, 1 ARC, 2 ZIP, 3 LZH, 4 TAR or 7Z
  int16_t showsMenu = 0;
  int16_t left = 0, topRow = 0, right = 0, bottomRow = 0;  // interior, screen coordinates
  int16_t rows = 0;
  int16_t width = 0;
  int16_t thumbFirst = 0, thumbLast = 0;
};

// Window 0 is the left window, 1 the right.
extern WindowState windows[2];
extern int16_t activeWindow;

// The bar's row in the active window is the screen library's cursor row, so
// every cursor movement inside the window moves it.
inline int activeRow() { return screen.curY; }
// Moves the cursor to column 0 of the given row of the output window.
inline void setActiveRow(int row) { gotoXY(0, row); }
inline WindowState& activeState() { return windows[activeWindow]; }
// The current entry: top + activeRow of the active window.
inline int currentIndex() { return activeState().top + activeRow(); }

// Both windows back to their start-up values (no listing, top and bar at 0),
// window 0 active.
void resetWindowStates();
