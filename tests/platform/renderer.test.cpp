#include "platform/renderer.h"

#include <gtest/gtest.h>

#include "platform/cp437.h"

namespace {

// A renderer and grid whose first frame has been sent.
struct Painted {
  Renderer renderer;
  CellGrid grid;
  Painted() { renderFrame(renderer, grid); }
  std::string frame() { return renderFrame(renderer, grid); }
  void write(int row, int col, const char* text, uint8_t attr = 0x07) {
    for (int i = 0; text[i]; ++i) grid.set(row, col + i, Cell{static_cast<uint8_t>(text[i]), attr});
  }
};

}  // namespace

TEST(Renderer, SendsOnlyChangedCellsWithShortestMoves) {
  Painted p;
  p.write(2, 5, "X");
  EXPECT_EQ(p.frame(), "\x1b[3;6HX");
  EXPECT_EQ(p.frame(), "");
  // One unchanged blank between: sending it again beats a cursor move.
  p.write(2, 7, "Y");
  EXPECT_EQ(p.frame(), " Y");
  // Back three columns, new colours: yellow on blue, the PC's red and
  // blue bits swapped into ANSI order.
  p.write(2, 5, "X", 0x1E);
  EXPECT_EQ(p.frame(), "\b\b\b\x1b[93;44mX");
  p.write(2, 6, "Z", 0x1F);
  EXPECT_EQ(p.frame(), "\x1b[97mZ");
  p.write(20, 0, "W", 0x1F);
  EXPECT_EQ(p.frame(), "\x1b[21HW");
}

TEST(Renderer, ScrolledRegionResendsItsRows) {
  Painted p;
  p.write(1, 0, "AAA");
  p.write(2, 0, "BBB");
  p.write(3, 0, "CCC");
  p.frame();
  // The region scrolls up one line.
  p.write(1, 0, "BBB");
  p.write(2, 0, "CCC");
  p.write(3, 0, "   ");
  EXPECT_EQ(p.frame(), "\x1b[2HBBB\n\rCCC\n\r   ");
}

TEST(Renderer, AttributeToSgr) {
  struct Case {
    int from;
    uint8_t to;
    bool truecolor;
    const char* sgr;
  } cases[] = {
      {attrUnknown, 0x07, false, "\x1b[0;37;40m"},
      {attrReset, 0x4F, false, "\x1b[97;41m"},
      {0x07, 0x0C, false, "\x1b[91m"},   // light red
      {0x07, 0x01, false, "\x1b[34m"},   // blue
      {0x07, 0x70, false, "\x1b[30;47m"},
      {0x07, 0x87, false, "\x1b[5m"},    // blink bit
      {0x87, 0x07, false, "\x1b[25m"},
      {0x17, 0x17, false, ""},
      {attrReset, 0x1E, true, "\x1b[38;2;255;255;85;48;2;0;0;170m"},
      {0x07, 0x06, true, "\x1b[38;2;170;85;0m"},  // brown, not dark yellow
  };
  for (const Case& c : cases) {
    EXPECT_EQ(attributeSgr(c.from, c.to, c.truecolor), c.sgr) << c.from << " to " << int(c.to);
  }
}

TEST(Renderer, GlyphsOfCodePage437) {
  struct Case {
    uint8_t code;
    const char* utf8;
    char ascii;
  } cases[] = {
      {0x01, "\u263a", '@'}, {0x10, "\u25ba", '>'}, {0x1F, "\u25bc", 'v'}, {0x7F, "\u2302", '^'},
      {0xB3, "\u2502", '|'}, {0xBA, "\u2551", '|'}, {0xC4, "\u2500", '-'}, {0xCD, "\u2550", '='},
      {0xC9, "\u2554", '+'}, {0xDA, "\u250c", '+'}, {0xDB, "\u2588", '#'}, {0xB0, "\u2591", ':'},
      {0x82, "\u00e9", 'e'}, {0xE1, "\u00df", 'B'}, {0x00, " ", ' '},      {'A', "A", 'A'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cp437Utf8(c.code), c.utf8) << int(c.code);
    EXPECT_EQ(cp437Ascii(c.code), c.ascii) << int(c.code);
  }
  for (int code = 0x80; code < 0x100; ++code) {
    EXPECT_EQ(unicodeToCp437(cp437ToUnicode(static_cast<uint8_t>(code))), code);
  }
}

TEST(Renderer, AsciiLocaleSendsLookAlikes) {
  Renderer renderer;
  renderer.utf8 = false;
  CellGrid grid;
  renderFrame(renderer, grid);
  grid.set(0, 0, Cell{0xC9, 0x07});
  grid.set(0, 1, Cell{0xCD, 0x07});
  EXPECT_EQ(renderFrame(renderer, grid), "\x1b[H+=");
}

TEST(Renderer, SmallTerminalShowsTheSizeNeededUntilItGrows) {
  Renderer renderer;
  renderer.termRows = 20;
  renderer.termCols = 60;
  CellGrid grid;
  grid.set(0, 0, Cell{'K', 0x07});
  grid.cursorVisible = true;
  // One centred line, the cursor hidden, nothing of the grid.
  EXPECT_EQ(renderFrame(renderer, grid),
            "\x1b[0m\x1b[2J\x1b[?25l\x1b[10;8HTerminal too small: needs 80 x 25, has 60 x 20");
  // The program goes on drawing underneath; the line stays as it is.
  grid.set(12, 70, Cell{'Q', 0x07});
  EXPECT_EQ(renderFrame(renderer, grid), "");
  // Narrower than the line: the line is cut to the width.
  renderer.termCols = 30;
  renderer.repaintAll = true;
  EXPECT_EQ(renderFrame(renderer, grid), "\x1b[0m\x1b[2J\x1b[?25l\x1b[10;1HTerminal too small: needs 80 x");
  // The terminal grows: everything is sent again, what was drawn meanwhile
  // too, and the cursor is back.
  renderer.termRows = 25;
  renderer.termCols = 80;
  renderer.repaintAll = true;
  std::string grown = renderFrame(renderer, grid);
  EXPECT_EQ(grown.substr(0, 8), "\x1b[0m\x1b[2J");
  EXPECT_NE(grown.find('K'), std::string::npos);
  EXPECT_NE(grown.find('Q'), std::string::npos);
  EXPECT_NE(grown.find("\x1b[?25h"), std::string::npos);
  EXPECT_EQ(grown.find("too small"), std::string::npos);
  // A tall grid needs a tall terminal.
  resizeGrid(grid, 50, 80);
  EXPECT_NE(renderFrame(renderer, grid).find("needs 80 x 50, has 80 x 25"), std::string::npos);
}

TEST(Renderer, CursorPlacedShownAndHidden) {
  Painted p;
  p.grid.cursorVisible = true;
  p.grid.cursorRow = 4;
  p.grid.cursorCol = 10;
  EXPECT_EQ(p.frame(), "\x1b[5;11H\x1b[?25h");
  p.write(4, 11, "a");
  // The cell is drawn and the cursor goes back to its place.
  EXPECT_EQ(p.frame(), " a\b\b");
  p.grid.cursorVisible = false;
  EXPECT_EQ(p.frame(), "\x1b[?25l");
}
