// The output window, cursor, cell output, clearing, scrolling, region save
// and the adapter emulation, on the headless console.
#include <gtest/gtest.h>

#include <string>

#include "screen/screen.h"

namespace {

std::string row(int r) { return gridRowBytes(consoleGrid(), r); }
Cell cell(int r, int c) { return consoleGrid().at(r, c); }

// Fills the whole grid with a pattern that differs in every cell.
void fillPattern() {
  CellGrid& grid = consoleGrid();
  for (int r = 0; r < grid.rows; ++r)
    for (int c = 0; c < grid.cols; ++c)
      grid.set(r, c, Cell{static_cast<uint8_t>('A' + (r + c) % 26), static_cast<uint8_t>(r * 3 + c)});
}

class VideoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    consoleOpenHeadless(25);
    resetScreenState();
    initScreen();
  }
};

TEST_F(VideoTest, TextPastTheRightEdgePilesIntoTheLastColumn) {
  setWindow(41, 4, 78, 22);  // 38 columns wide
  gotoXY(30, 0);
  const std::string text = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvw!";
  ASSERT_EQ(text.size(), 50u);
  putString(0x1E, text.c_str());

  EXPECT_EQ(row(4).substr(70, 10), std::string(" ABCDEFG! "));
  EXPECT_EQ(cell(4, 71).attr, 0x1E);
  EXPECT_EQ(cell(4, 78).attr, 0x1E);
  EXPECT_EQ(cell(4, 79).attr, 0x07);
  EXPECT_EQ(screen.curX, 37);
  EXPECT_EQ(consoleGrid().cursorCol, 78);
  EXPECT_EQ(consoleGrid().cursorRow, 4);
  EXPECT_EQ(row(5), std::string(80, ' '));  // nothing wrapped
}

TEST_F(VideoTest, NewlineOnTheLastLineScrollsTheWindowWithTextAttr) {
  fillPattern();
  const CellGrid before = consoleGrid();
  setWindow(1, 4, 38, 8);
  screen.textAttr = 0x1F;
  gotoXY(6, 4);
  putChar(0x07, '\n');

  for (int r = 4; r <= 7; ++r)
    for (int c = 1; c <= 38; ++c) EXPECT_EQ(cell(r, c), before.at(r + 1, c)) << r << "," << c;
  for (int c = 1; c <= 38; ++c) EXPECT_EQ(cell(8, c), (Cell{' ', 0x1F})) << c;
  for (int r = 0; r < 25; ++r) {  // nothing outside the window moved
    EXPECT_EQ(cell(r, 0), before.at(r, 0));
    EXPECT_EQ(cell(r, 39), before.at(r, 39));
  }
  EXPECT_EQ(row(3), gridRowBytes(before, 3));
  EXPECT_EQ(row(9), gridRowBytes(before, 9));
  EXPECT_EQ(screen.curX, 0);
  EXPECT_EQ(screen.curY, 4);
  EXPECT_EQ(consoleGrid().cursorRow, 8);
  EXPECT_EQ(consoleGrid().cursorCol, 1);
}

TEST_F(VideoTest, GotoXYClampsIn8BitArithmetic) {
  struct Case {
    int x, y, curX, curY;
  };
  const Case cases[] = {
      {10, 5, 10, 5},
      {200, 0, 37, 0},   // past the right edge
      {220, 0, 0, 0},    // 41 + 220 wraps to 5: the left edge
      {0, 200, 0, 18},   // below the bottom
      {0, 255, 0, 0},    // 4 + 255 wraps to 3: the top edge
      {-1, -1, 0, 0},    // before the window
      {37, 18, 37, 18},  // the bottom-right corner itself
  };
  setWindow(41, 4, 78, 22);
  for (const Case& c : cases) {
    gotoXY(c.x, c.y);
    EXPECT_EQ(screen.curX, c.curX) << c.x << "," << c.y;
    EXPECT_EQ(screen.curY, c.curY) << c.x << "," << c.y;
    EXPECT_EQ(consoleGrid().cursorCol, 41 + c.curX);
    EXPECT_EQ(consoleGrid().cursorRow, 4 + c.curY);
  }
}

TEST_F(VideoTest, CarriageReturnNewlineAndControlBytes) {
  setWindow(10, 2, 30, 10);
  gotoXY(3, 1);
  putString(0x07, "abc\rX\x07\ncd");
  EXPECT_EQ(row(3).substr(10, 6), std::string("X\x07" " abc"));  // CR goes to column 0; bell is a glyph
  EXPECT_EQ(row(4).substr(10, 4), std::string("cd  "));       // newline is CR + LF
  EXPECT_EQ(screen.curX, 2);
  EXPECT_EQ(screen.curY, 2);
  EXPECT_EQ(consoleGrid().cursorCol, 12);  // after the last character

  putChar(0x07, '\r');
  EXPECT_EQ(screen.curX, 0);
  EXPECT_EQ(row(4).substr(10, 4), std::string("cd  "));
}

TEST_F(VideoTest, ClearWindowFillsOnlyTheWindowInTextAttr) {
  fillPattern();
  const CellGrid before = consoleGrid();
  setWindow(10, 5, 20, 7);
  screen.textAttr = 0x30;
  gotoXY(4, 2);
  clearWindow();
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c) {
      const bool inside = r >= 5 && r <= 7 && c >= 10 && c <= 20;
      EXPECT_EQ(cell(r, c), (inside ? Cell{' ', 0x30} : before.at(r, c))) << r << "," << c;
    }
  EXPECT_EQ(screen.curX, 0);
  EXPECT_EQ(screen.curY, 0);
  EXPECT_EQ(consoleGrid().cursorRow, 5);
  EXPECT_EQ(consoleGrid().cursorCol, 10);
}

TEST_F(VideoTest, ScrollMovesOnlyTheRectangleAndFillsTheFreedLine) {
  fillPattern();
  const CellGrid before = consoleGrid();
  setWindow(0, 0, 79, 24);
  gotoXY(7, 7);
  scrollUp(2, 1, 5, 3, 0x4F);
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c) {
      Cell want = before.at(r, c);
      if (c >= 2 && c <= 5 && r >= 1 && r <= 2) want = before.at(r + 1, c);
      if (c >= 2 && c <= 5 && r == 3) want = Cell{' ', 0x4F};
      EXPECT_EQ(cell(r, c), want) << "up " << r << "," << c;
    }

  fillPattern();
  scrollDown(2, 1, 5, 3, 0x4F);
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c) {
      Cell want = before.at(r, c);
      if (c >= 2 && c <= 5 && r >= 2 && r <= 3) want = before.at(r - 1, c);
      if (c >= 2 && c <= 5 && r == 1) want = Cell{' ', 0x4F};
      EXPECT_EQ(cell(r, c), want) << "down " << r << "," << c;
    }
  EXPECT_EQ(consoleGrid().cursorRow, 7);  // scrolling leaves the cursor alone
  EXPECT_EQ(consoleGrid().cursorCol, 7);
}

TEST_F(VideoTest, RestoredRegionGivesBackEveryCellWithAttributes) {
  fillPattern();
  const CellGrid before = consoleGrid();
  saveRegion(regionBuffer, 12, 6, 67, 17);  // the choice box: 56 x 12
  EXPECT_EQ(regionBuffer[0], before.at(6, 12));
  EXPECT_EQ(regionBuffer[55], before.at(6, 67));
  EXPECT_EQ(regionBuffer[56], before.at(7, 12));  // rows follow on
  EXPECT_EQ(regionBuffer[671], before.at(17, 67));

  setWindow(10, 5, 70, 20);
  screen.textAttr = 0x70;
  clearWindow();
  putString(0x4E, "a dialog over the windows");
  setWindow(0, 0, 79, 24);
  restoreRegion(regionBuffer, 12, 6, 67, 17);

  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c) {
      const bool restored = r >= 6 && r <= 17 && c >= 12 && c <= 67;
      const bool cleared = r >= 5 && r <= 20 && c >= 10 && c <= 70;
      if (restored || !cleared) {
        EXPECT_EQ(cell(r, c), before.at(r, c)) << r << "," << c;
      }
    }
}

TEST_F(VideoTest, CursorVisibilityMirrorsIntoTheGrid) {
  setCursorVisible(true);
  EXPECT_TRUE(consoleGrid().cursorVisible);
  setCursorVisible(false);
  EXPECT_FALSE(consoleGrid().cursorVisible);
  setCursorVisible(true);
  setLineMode();  // a mode change hides it
  EXPECT_FALSE(consoleGrid().cursorVisible);
}

TEST_F(VideoTest, WindowOffTheGridDropsCellsInsteadOfWritingPastIt) {
  fillPattern();
  const CellGrid before = consoleGrid();
  setWindow(70, 20, 95, 40);
  gotoXY(0, 0);
  putString(0x07, "0123456789\n0123456789\n");
  clearWindow();
  for (int i = 0; i < 30; ++i) lineFeed();
  scrollUp(70, 20, 95, 40, 0x07);
  saveRegion(regionBuffer, 70, 20, 95, 40);
  restoreRegion(regionBuffer, 70, 20, 95, 40);
  for (int r = 0; r < 20; ++r) EXPECT_EQ(row(r), gridRowBytes(before, r));
  EXPECT_EQ(cell(20, 69), before.at(20, 69));
  EXPECT_LT(consoleGrid().cursorRow, 25);
}

// A string lands exactly as its bytes put one by one would: at the right
// edge, past the grid's edge, across line ends, one short of the edge.
TEST_F(VideoTest, StringLandsAsItsCharactersOneByOne) {
  struct Case {
    int left, top, right, bottom, x, y;
    const char* text;
  };
  const Case cases[] = {
      {0, 24, 79, 24, 26, 0, "C:\\SRC\\N00001.TXT"},
      {0, 24, 79, 24, 70, 0, "0123456789ABCDEF"},
      {41, 4, 78, 22, 36, 0, "xy"},
      {41, 4, 78, 22, 37, 0, "pile"},
      {70, 3, 95, 10, 5, 0, "0123456789abcdefghijklmnopqrstuvwxyz"},
      {70, 3, 95, 10, 20, 1, "past the grid\r\nback\nand on"},
      {10, 23, 30, 24, 0, 1, "last line\nscrolls"},
      {0, 0, 79, 0, 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto draw = [&](bool whole) {
      fillPattern();
      setWindow(c.left, c.top, c.right, c.bottom);
      gotoXY(c.x, c.y);
      if (whole) {
        putString(0x1F, c.text);
      } else {
        for (const char* p = c.text; *p != 0; ++p) putChar(0x1F, static_cast<uint8_t>(*p));
        gotoXY(screen.curX, screen.curY);
      }
      return std::pair{consoleGrid(), std::pair{screen.curX, screen.curY}};
    };
    const auto [charGrid, charCursor] = draw(false);
    const auto [stringGrid, stringCursor] = draw(true);
    for (int r = 0; r < charGrid.rows; ++r) EXPECT_EQ(gridRowBytes(stringGrid, r), gridRowBytes(charGrid, r)) << r;
    EXPECT_EQ(stringGrid.cells, charGrid.cells);
    EXPECT_EQ(stringCursor, charCursor);
  }
}

// The adapter follows the terminal's height: CGA below 43 rows, EGA (tall
// 43) from 43, VGA (tall 50) from 50; a tall terminal is already in tall mode.
TEST(InitScreenTest, AdapterAndRowsFromTheTerminal) {
  struct Case {
    int terminalRows;
    int16_t tallWanted;  // video=ega before initScreen
    int16_t screenRows, tallMode, originalRows;
  };
  const Case cases[] = {
      {25, 0, 25, 0, 25}, {25, 1, 25, 0, 25},  // CGA: video=ega is ignored
      {42, 1, 25, 0, 25}, {43, 0, 43, 1, 43},  // EGA already tall
      {49, 1, 43, 1, 43}, {50, 0, 50, 1, 50},  // VGA already tall
      {60, 0, 43, 1, 60},                      // above 50 rows: taken as 43
  };
  for (const Case& c : cases) {
    consoleOpenHeadless(c.terminalRows);
    resetScreenState();
    screen.tallMode = c.tallWanted;
    initScreen();
    SCOPED_TRACE(c.terminalRows);
    EXPECT_EQ(screen.screenRows, c.screenRows);
    EXPECT_EQ(screen.tallMode, c.tallMode);
    EXPECT_EQ(screen.originalRows, c.originalRows);
    EXPECT_EQ(screen.screenCols, 80);
    EXPECT_EQ(screen.originalCols, 80);
    EXPECT_EQ(screen.maxRow, c.screenRows - 1);
    EXPECT_EQ(screen.maxCol, 79);
    EXPECT_EQ(consoleGrid().rows, c.screenRows);
    EXPECT_EQ(screen.winBottom, c.screenRows - 1);  // the full-screen window
    EXPECT_EQ(screen.winRight, 79);
    EXPECT_FALSE(consoleGrid().cursorVisible);
  }
}

// Ctrl-T: off sets 25 rows and the line mode; on runs initScreen, which
// finds the adapter's tall count. The start-up rows stay what they were.
TEST(InitScreenTest, TallModeToggleKeepsTheStartUpRows) {
  struct Case {
    int terminalRows;
    int16_t startRows, tallRows;
  };
  const Case cases[] = {{50, 50, 50}, {45, 43, 43}, {60, 43, 50}, {25, 25, 25}};
  for (const Case& c : cases) {
    consoleOpenHeadless(c.terminalRows);
    resetScreenState();
    initScreen();
    SCOPED_TRACE(c.terminalRows);
    EXPECT_EQ(screen.screenRows, c.startRows);
    const int16_t originalRows = screen.originalRows;

    screen.tallMode = 0;
    screen.screenRows = 25;
    screen.screenCols = 80;
    setLineMode();
    EXPECT_EQ(screen.maxRow, 24);
    EXPECT_EQ(consoleGrid().rows, 25);

    screen.tallMode = 1;
    initScreen();
    EXPECT_EQ(screen.screenRows, c.tallRows);
    EXPECT_EQ(screen.tallMode, c.tallRows > 25 ? 1 : 0);
    EXPECT_EQ(consoleGrid().rows, c.tallRows);
    EXPECT_EQ(screen.maxRow, c.tallRows - 1);
    EXPECT_EQ(screen.originalRows, originalRows);
  }
}

TEST(InitScreenTest, TextModeClearsTheScreen) {
  consoleOpenHeadless(25);
  resetScreenState();
  initScreen();
  consoleGrid().set(3, 3, Cell{'x', 0x1F});
  setLineMode();
  EXPECT_EQ(cell(3, 3), (Cell{' ', 0x07}));
}

// The installer and menu editor: mode setting by row count (the 8x8 font
// for 43, else the 80-column text mode), and their two extra operations.
TEST(FormVariantTest, LineModeAndCursorOperations) {
  consoleOpenHeadless(50);
  resetScreenState();
  screen.formVariant = true;
  screen.screenRows = 43;
  setLineMode();
  EXPECT_EQ(consoleGrid().rows, 43);
  EXPECT_EQ(screen.maxRow, 42);
  screen.screenRows = 25;
  setLineMode();
  EXPECT_EQ(consoleGrid().rows, 25);
  EXPECT_EQ(screen.maxRow, 24);

  setWindow(0, 0, 79, 2);
  screen.textAttr = 0x17;
  for (int y = 0; y < 3; ++y) {
    gotoXY(0, y);
    putString(0x07, y == 0 ? "top" : y == 1 ? "mid" : "low");
  }
  gotoXY(5, 2);
  carriageReturnLineFeed();
  int x = -1, y = -1;
  whereXY(x, y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 2);
  EXPECT_EQ(row(0).substr(0, 3), "mid");
  EXPECT_EQ(row(1).substr(0, 3), "low");
  EXPECT_EQ(cell(2, 0), (Cell{' ', 0x17}));
  gotoXY(7, 1);
  putString(0x07, "ab");
  whereXY(x, y);
  EXPECT_EQ(x, 9);
  EXPECT_EQ(y, 1);
}

}  // namespace
