// The output window over the cell memory: cursor, direct cell output,
// clearing, scrolling, region save, and the line mode of the video adapter
// that the terminal stands in for.
#include <algorithm>

#include "screen/screen.h"

ScreenState screen;
Cell regionBuffer[regionCells];

namespace {

// What the BIOS video services would report. The terminal plays the
// adapter: one of 50 rows or more is a VGA (tall mode 50 rows), one of 43
// to 49 an EGA (tall mode 43), anything shorter a CGA (25 rows only).
enum class Adapter { cga, ega, vga };

struct VideoBios {
  bool started = false;  // initScreen has run once: the start-up mode is known
  Adapter adapter = Adapter::cga;
  // Rows of the text mode in force, as the character-generator information
  // gives them (DL + 1).
  int modeRows = 25;
};
VideoBios bios;

Adapter adapterOf(int terminalRows) {
  if (terminalRows >= 50) return Adapter::vga;
  if (terminalRows >= 43) return Adapter::ega;
  return Adapter::cga;
}

// The mode the user's screen is in when the program starts: a terminal tall
// enough for the adapter's tall mode is taken as already being in it; a VGA
// terminal taller than 50 rows reports its own height, as a VESA text mode
// would.
int startUpModeRows(Adapter adapter, int terminalRows) {
  switch (adapter) {
    case Adapter::vga: return terminalRows;
    case Adapter::ega: return 43;
    case Adapter::cga: break;
  }
  return 25;
}

bool onGrid(int row, int col) {
  const CellGrid& grid = consoleGrid();
  return row >= 0 && row < grid.rows && col >= 0 && col < grid.cols;
}

// setWindow trusts its caller, and the cell memory here is no larger than
// the screen: cells off the grid are dropped (and read as blanks) rather
// than written past its end.
void putCell(int row, int col, Cell cell) {
  if (onGrid(row, col)) consoleGrid().set(row, col, cell);
}

void placeVisibleCursor(int row, int col) {
  CellGrid& grid = consoleGrid();
  grid.cursorRow = std::clamp(row, 0, grid.rows - 1);
  grid.cursorCol = std::clamp(col, 0, grid.cols - 1);
}

void fillRect(int left, int top, int right, int bottom, uint8_t attribute) {
  for (int row = top; row <= bottom; ++row)
    for (int col = left; col <= right; ++col) putCell(row, col, Cell{' ', attribute});
}

// The rectangle cut to the grid; false when nothing of it is on the grid.
bool clipToGrid(int& left, int& top, int& right, int& bottom) {
  const CellGrid& grid = consoleGrid();
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, grid.cols - 1);
  bottom = std::min(bottom, grid.rows - 1);
  return left <= right && top <= bottom;
}

// The grid follows the row count the program addresses. A mode set clears
// the screen; loading the 8x8 font keeps its text when the rows stay.
void setGridRows(int rows, bool clear) {
  CellGrid& grid = consoleGrid();
  if (grid.rows != rows) {
    consoleSetRows(rows);
  } else if (clear) {
    fillRect(0, 0, grid.cols - 1, grid.rows - 1, 0x07);
  }
}

void setTextMode() {
  bios.modeRows = 25;
  setGridRows(screen.screenRows, true);
}

// The ROM 8x8 character set: 43 lines on an EGA, 50 on a VGA; a CGA has no
// such font and stays at 25.
void loadFont8x8() {
  if (bios.adapter == Adapter::ega) bios.modeRows = 43;
  if (bios.adapter == Adapter::vga) bios.modeRows = 50;
  setGridRows(screen.screenRows, false);
}

// One byte at the output position: a line feed moves to column 0 of the
// next row (scrolling at the bottom), a carriage return to column 0, any
// other byte is written as a cell.
void emit(uint8_t attribute, uint8_t ch) {
  if (ch == 10) {
    lineFeed();
    gotoXY(0, screen.curY);
  } else if (ch == 13) {
    gotoXY(0, screen.curY);
  } else {
    putCell(screen.winTop + screen.curY, screen.winLeft + screen.curX, Cell{ch, attribute});
    // No wrap: past the right edge every further byte lands in the last column.
    if (screen.winLeft + screen.curX + 1 <= screen.winRight) ++screen.curX;
  }
}

}  // namespace

void initScreen() {
  const bool startUp = !bios.started;
  const int terminalRows = consoleTerminalRows();
  bios.adapter = adapterOf(terminalRows);
  if (startUp) bios.modeRows = startUpModeRows(bios.adapter, terminalRows);
  bios.started = true;
  screen.page = 0;

  // The cell memory is always 80 columns wide; a narrower start-up mode
  // would still be addressed as 80.
  const int columns = consoleGrid().cols;
  screen.screenCols = static_cast<int16_t>(std::max(columns, 80));

  if (bios.adapter == Adapter::cga) {
    screen.screenRows = 25;
    screen.tallMode = 0;
  } else {
    screen.screenRows = static_cast<int16_t>(bios.modeRows);
    if (screen.screenRows > 25) screen.tallMode = 1;
  }
  // The user's screen as found at start-up is what leaving restores; a later
  // call (switching tall mode on) must not replace it.
  if (startUp) {
    screen.originalCols = static_cast<int16_t>(columns);
    screen.originalRows = screen.screenRows;
  }
  if (screen.tallMode == 1 && screen.screenRows < 26) {
    screen.screenRows = 43;
    setLineMode();
    screen.screenRows = static_cast<int16_t>(bios.modeRows);
  }
  setLineMode();
  fullScreenWindow();
}

void toggleTallMode() {
  screen.tallMode = !screen.tallMode;
  if (screen.tallMode) {
    initScreen();
  } else {
    screen.screenRows = 25;
    screen.screenCols = 80;
    setLineMode();
  }
}

void setLineMode() {
  if (screen.formVariant) {
    // The form programs' mode setting: the 8x8 font for 43 rows, else the
    // text mode of the column count (all of them 80 columns here).
    if (screen.screenRows == 43) {
      loadFont8x8();
    } else {
      setTextMode();
    }
  } else if (screen.screenRows > 25) {
    if (screen.screenRows > 50) screen.screenRows = 43;
    loadFont8x8();
  } else {
    setTextMode();
  }
  screen.maxCol = static_cast<int16_t>(screen.screenCols - 1);
  screen.maxRow = static_cast<int16_t>(screen.screenRows - 1);
  setCursorVisible(false);
}

void setWindow(int left, int top, int right, int bottom) {
  screen.winLeft = static_cast<uint8_t>(left);
  screen.winTop = static_cast<uint8_t>(top);
  screen.winRight = static_cast<uint8_t>(right);
  screen.winBottom = static_cast<uint8_t>(bottom);
}

void fullScreenWindow() { setWindow(0, 0, screen.maxCol, screen.maxRow); }

void gotoXY(int x, int y) {
  // Absolute positions are 8-bit: one that wraps past 255 comes out small
  // and is clamped to the left (top) edge.
  int col = static_cast<uint8_t>(x + screen.winLeft);
  int row = static_cast<uint8_t>(y + screen.winTop);
  if (col > screen.winRight) col = screen.winRight;
  if (col < screen.winLeft) col = screen.winLeft;
  if (row > screen.winBottom) row = screen.winBottom;
  if (row < screen.winTop) row = screen.winTop;
  screen.curX = static_cast<uint8_t>(col - screen.winLeft);
  screen.curY = static_cast<uint8_t>(row - screen.winTop);
  placeVisibleCursor(row, col);
}

void putChar(uint8_t attribute, uint8_t ch) {
  const PointerHidden hidden;
  gotoXY(screen.curX, screen.curY);
  emit(attribute, ch);
}

void putString(uint8_t attribute, const char* text) {
  const PointerHidden hidden;
  gotoXY(screen.curX, screen.curY);
  // A run of plain characters goes straight into the row's cells, as emit
  // would put them one by one: progress lines write a whole row per file.
  CellGrid& grid = consoleGrid();
  const char* p = text;
  while (*p != '\0') {
    const int row = screen.winTop + screen.curY;
    const int col = screen.winLeft + screen.curX;
    const char* run = p;
    while (*run != '\0' && *run != 10 && *run != 13) ++run;
    if (run != p && row < grid.rows && col <= screen.winRight) {
      // Each character takes the next column up to the window's right
      // edge, where the rest land one over the other: the last stays.
      const int count = static_cast<int>(run - p);
      const int beforeEdge = std::min(count, screen.winRight - col);
      const int end = std::min(col + beforeEdge, grid.cols);
      Cell* cells = &grid.at(row, 0);
      if (col < grid.cols) grid.touch(row);
      for (int c = col; c < end; ++c) cells[c] = Cell{static_cast<uint8_t>(p[c - col]), attribute};
      if (count > beforeEdge && screen.winRight < grid.cols)
        cells[screen.winRight] = Cell{static_cast<uint8_t>(run[-1]), attribute};
      screen.curX = static_cast<uint8_t>(col + beforeEdge - screen.winLeft);
      p = run;
    }
    for (; p != run; ++p) emit(attribute, static_cast<uint8_t>(*p));
    if (*p != '\0') emit(attribute, static_cast<uint8_t>(*p++));
  }
  gotoXY(screen.curX, screen.curY);
}

void lineFeed() {
  int y = screen.curY + 1;
  if (screen.winTop + y > screen.winBottom) {
    scrollUp(screen.winLeft, screen.winTop, screen.winRight, screen.winBottom, screen.textAttr);
    --y;
  }
  screen.curY = static_cast<uint8_t>(y);
}

void clearWindow() {
  const PointerHidden hidden;
  fillRect(screen.winLeft, screen.winTop, screen.winRight, screen.winBottom, screen.textAttr);
  gotoXY(0, 0);
}

void scrollUp(int left, int top, int right, int bottom, uint8_t attribute) {
  if (!clipToGrid(left, top, right, bottom)) return;
  CellGrid& grid = consoleGrid();
  for (int row = top; row < bottom; ++row)
    for (int col = left; col <= right; ++col) grid.set(row, col, grid.at(row + 1, col));
  fillRect(left, bottom, right, bottom, attribute);
}

void scrollDown(int left, int top, int right, int bottom, uint8_t attribute) {
  if (!clipToGrid(left, top, right, bottom)) return;
  CellGrid& grid = consoleGrid();
  for (int row = bottom; row > top; --row)
    for (int col = left; col <= right; ++col) grid.set(row, col, grid.at(row - 1, col));
  fillRect(left, top, right, top, attribute);
}

void setCursorVisible(bool visible) { consoleGrid().cursorVisible = visible; }

void saveRegion(Cell* buffer, int left, int top, int right, int bottom) {
  const PointerHidden hidden;
  const CellGrid& grid = consoleGrid();
  int index = 0;
  for (int row = top; row <= bottom; ++row)
    for (int col = left; col <= right; ++col)
      buffer[index++] = onGrid(row, col) ? grid.at(row, col) : Cell{};
}

void restoreRegion(const Cell* buffer, int left, int top, int right, int bottom) {
  const PointerHidden hidden;
  int index = 0;
  for (int row = top; row <= bottom; ++row)
    for (int col = left; col <= right; ++col) putCell(row, col, buffer[index++]);
}

void whereXY(int& x, int& y) {
  x = screen.curX;
  y = screen.curY;
}

void carriageReturnLineFeed() {
  screen.curX = 0;
  lineFeed();
  gotoXY(0, screen.curY);
}

void resetScreenState() {
  screen = ScreenState{};
  std::fill(std::begin(regionBuffer), std::end(regionBuffer), Cell{});
  bios = VideoBios{};
  mouse = MouseState{};
  holdZones = MouseHoldZones{};
}
