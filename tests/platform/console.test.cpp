#include "platform/console.h"

#include <gtest/gtest.h>

TEST(HeadlessConsole, GridFollowsRowsAndStartsBlank) {
  consoleOpenHeadless(25);
  EXPECT_TRUE(consoleIsHeadless());
  EXPECT_EQ(consoleTerminalRows(), 25);
  consoleSetRows(50);
  CellGrid& grid = consoleGrid();
  ASSERT_EQ(grid.rows, 50);
  ASSERT_EQ(grid.cols, 80);
  EXPECT_EQ(grid.at(49, 79), (Cell{' ', 0x07}));
  grid.set(49, 0, Cell{0xC9, 0x1F});
  EXPECT_EQ(gridRowText(grid, 49).substr(0, 3), "\xE2\x95\x94");
  EXPECT_EQ(gridRowBytes(grid, 49)[0], '\xC9');
}

TEST(HeadlessConsole, ScriptKeepsKeysAndMouseInOrder) {
  consoleOpenHeadless(25);
  consoleScriptKeys({'a'});
  consoleScriptMouse({.row = 3, .col = 7, .buttons = mouseLeft});
  consoleScriptMouse({.row = 3, .col = 8, .buttons = 0});
  consoleScriptKeys({0x4400});

  ASSERT_TRUE(consoleKeyAvailable());
  EXPECT_EQ(consoleReadKey(), 'a');
  // The click came before F10: no key until the mouse has been read.
  EXPECT_FALSE(consoleKeyAvailable());
  MouseEvent press = consoleMouseRead();
  EXPECT_EQ(press.buttons, mouseLeft);
  EXPECT_EQ(press.col, 7);
  // A press and its release are two polls.
  MouseEvent release = consoleMouseRead();
  EXPECT_EQ(release.buttons, 0);
  EXPECT_EQ(release.col, 8);
  // With nothing pending the driver state stays.
  EXPECT_EQ(consoleMouseRead().col, 8);
  ASSERT_TRUE(consoleKeyAvailable());
  EXPECT_EQ(consoleReadKey(), 0x4400);
  EXPECT_EQ(consoleStarvedReads(), 0);
}

TEST(HeadlessConsole, EmptyScriptGivesEscAndCountsIt) {
  consoleOpenHeadless(25);
  EXPECT_FALSE(consoleKeyAvailable());
  EXPECT_EQ(consoleReadKey(), 27);
  EXPECT_TRUE(consoleWaitInput(-1));
  EXPECT_EQ(consoleReadKey(), 27);
  EXPECT_EQ(consoleStarvedReads(), 2);
  EXPECT_FALSE(consoleWaitInput(0));
}

TEST(HeadlessConsole, TicksRunAtBiosRate) {
  consoleOpenHeadless(25);
  uint64_t startMs = consoleMillis();
  uint32_t startTicks = consoleTicks();
  consoleSleepMs(120);
  EXPECT_GE(consoleMillis() - startMs, 120u);
  // 120 ms are two ticks of 55 ms, give or take the boundary.
  EXPECT_GE(consoleTicks() - startTicks, 1u);
}

// A paste is typed only into a field that takes it; anywhere else it is
// dropped unread, and what is left of it when the field closes goes too.
TEST(HeadlessConsole, PastesAreTypedOnlyWhereAccepted) {
  consoleOpenHeadless(25);
  consoleScriptPaste("TDy");
  consoleScriptKeys({'x'});
  ASSERT_TRUE(consoleKeyAvailable());
  EXPECT_EQ(consoleReadKey(), 'x');

  EXPECT_FALSE(consoleAcceptPastes(true));
  consoleScriptPaste("ab");
  consoleScriptPaste("cd");
  consoleScriptKeys({13});
  std::string typed;
  for (KeyCode key = 0; key != 13;) {
    ASSERT_TRUE(consoleKeyAvailable());
    key = consoleReadKey();
    if (key != 13) typed += static_cast<char>(key);
  }
  EXPECT_EQ(typed, "abcd");

  consoleScriptPaste("TDy");
  EXPECT_EQ(consoleReadKey(), 'T');
  EXPECT_TRUE(consoleAcceptPastes(false));
  consoleScriptKeys({'z'});
  EXPECT_EQ(consoleReadKey(), 'z');
  consoleScriptPaste("q");
  EXPECT_FALSE(consoleWaitInput(0));
  EXPECT_EQ(consoleStarvedReads(), 0);
}
