/*
 * Checks the command help screen as drawn on 25 and on 50 lines, and that dismissing it restores
 * the program screen. The row checks live in one shared helper so the 25-line and 50-line tests
 * assert exactly the same text, frame and colors. The last test dismisses the screen once with a
 * key and once with a click.
 */
#include "main/help.h"

#include <string>

#include "mainfixture.h"
#include "windows/display.h"
#include "windows/state.h"

namespace {

class HelpTest : public MainTest {
 protected:
  // Takes a slice of a full row, so each check reads only its own columns and ignores the rest of
  // the line.
  static std::string at(int r, int c, int length) {
    return row(r).substr(static_cast<size_t>(c), static_cast<size_t>(length));
  }

  // The help screen's rows as the user sees them, in every line mode.
  static void expectHelpRows() {
    EXPECT_EQ(at(0, 19, 40), "\xDA" + std::string(38, '\xC4') + "\xBF");
    EXPECT_EQ(at(1, 19, 40), "\xB3           VELTRANO Commands          \xB3");
    std::string top = "\xC9" + std::string(76, '\xCD') + "\xBB";
    // The title box spans columns 19 to 58 (19 + 40 - 1), so the big frame's top edge carries a
    // different character at those two columns, where the box's sides meet it.
    top[19] = top[58] = '\xCF';
    EXPECT_EQ(at(2, 0, 78), top);
    EXPECT_EQ(at(3, 0, 78), "\xBA  Ins - Make new subdirectory          sF1 - Set archive bit on files       \xBA");
    EXPECT_EQ(at(13, 0, 78), "\xBA" + std::string(76, ' ') + "\xBA");
    EXPECT_EQ(at(22, 0, 78), "\xBA  Ctrl F1- Turn system attribute on    Ctrl F2- Turn system attribute off   \xBA");
    EXPECT_EQ(at(23, 0, 78), "\xC8" + std::string(76, '\xCD') + "\xBC");
    EXPECT_EQ(row(24), std::string(27, ' ') + "Press any key to continue" + std::string(28, ' '));
    // Each content line is 76 characters, the width inside the frame between its side columns 0
    // and 77.
    for (int i = 0; i < helpContentLines; ++i) EXPECT_EQ(std::string(helpContent[i]).size(), 76u) << i;
    EXPECT_EQ(cell(5, 10).attr, color(colorHighlightedText));
    EXPECT_EQ(cell(24, 27).attr, color(colorHighlightedText));
    // Outside the texts the screen is cleared in attribute 7.
    EXPECT_EQ(cell(0, 0), (Cell{' ', 0x07}));
    EXPECT_EQ(cell(10, 79), (Cell{' ', 0x07}));
  }
};

TEST_F(HelpTest, RowsOfTheHelpScreen) {
  drawCommandHelp();
  expectHelpRows();
}

TEST_F(HelpTest, FiftyLinesShowTheSameRowsAndKeepTheRestBlank) {
  consoleOpenHeadless(50);
  resetScreenState();
  initScreen();
  ASSERT_EQ(screen.screenRows, 50);
  // The windows are given the bottom row and height of a 50-line screen, and backToActiveWindow
  // returns the text window to window 0 before drawing.
  for (WindowState& state : windows) {
    state.bottomRow = 48;
    state.rows = 45;
  }
  backToActiveWindow(0);
  drawCommandHelp();
  expectHelpRows();
  // The help screen keeps to the first 25 rows, so rows 25 to 49 stay blank.
  for (int r = 25; r < 50; ++r) EXPECT_EQ(row(r), std::string(80, ' ')) << r;
}

TEST_F(HelpTest, AKeyOrAClickEndsItAndBothWindowsAreDrawnAgain) {
  consoleOpenHeadless(50);
  resetScreenState();
  initScreen();
  mouseInit();
  for (WindowState& state : windows) {
    state.bottomRow = 48;
    state.rows = 45;
  }
  backToActiveWindow(0);
  keys({'x'});
  showCommandHelp();
  EXPECT_FALSE(keyAvailable()) << "the key is consumed";
  EXPECT_EQ(consoleStarvedReads(), 0);
  // Once the help screen is gone, the top row shows the program's menu bar again.
  EXPECT_EQ(at(0, 0, 10), " UnTagAll ");
  EXPECT_EQ(row(24).find("Press any key"), std::string::npos);
  // The windows' frames reach the last rows of the tall screen.
  EXPECT_NE(cell(48, 0).ch, ' ');
  EXPECT_NE(cell(48, 79).ch, ' ');
  EXPECT_EQ(screen.winLeft, windows[0].left);

  // The second run of the help screen is ended by a mouse click instead of a key.
  click(30, 30);
  showCommandHelp();
  EXPECT_EQ(consoleStarvedReads(), 0);
  EXPECT_EQ(at(0, 0, 10), " UnTagAll ");
}

}  // namespace
