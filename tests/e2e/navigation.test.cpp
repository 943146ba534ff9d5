// The pull-down menus, the help screen and typed paths end to end: VELTRANO
// in a pseudo-terminal over a temporary drive C:, driven by typed keys and
// by SGR mouse reports.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/veltranoe2e.h"

namespace fs = std::filesystem;

namespace {

const std::string menuBar =
    "      Sort         Files        \xE2\x94\x82" "Directory\xE2\x94\x82        Screen         DOS/Misc      ";

class Navigation : public VeltranoE2e {
 protected:
  void SetUp() override {
    VeltranoE2e::SetUp();
    makeDir("DOCS");
    write("COMLIST.TXT", "sortorder=byname\r\n");
    write("A.TXT", "a");
  }

  Pty start(int rows = 25) { return startVeltrano("A        TXT", {}, {}, rows); }

  // The sort name in the left window's header row.
  static std::string sortShown(const Pty& pty) { return cells(pty, 2, 33, 4); }

  static bool highlighted(const Pty& pty, int row, int col) { return pty.cellAt(row, col).attr() == 0x1F; }
};

TEST_F(Navigation, MenusWithTypedKeys) {
  Pty pty = start();
  // The pointer away from the menu bar, so that only the keys steer.
  pty.type(keys::mouseMove(20, 60));
  pty.type("O");
  ASSERT_TRUE(pty.waitForText("Make New Directory")) << pty.screenText();
  EXPECT_EQ(pty.row(0), menuBar);
  EXPECT_EQ(cells(pty, 9, 29, 27), "\xE2\x94\x94\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80 <ESC> to exit "
                                   "\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80\xE2\x94\x98");
  EXPECT_FALSE(highlighted(pty, 2, 31)) << "the menus open with nothing highlighted";
  pty.type(keys::down);
  EXPECT_TRUE(pty.waitUntil([&] { return highlighted(pty, 2, 31); })) << pty.screenText();
  pty.type(keys::esc);
  ASSERT_TRUE(pty.waitForNoText("Make New Directory")) << pty.screenText();
  EXPECT_NE(pty.row(0).find(" UnTagAll "), std::string::npos);

  // Typed ahead in one go. With the pointer off the bar, Left and Right
  // pull a menu down with nothing highlighted: the pointer's position
  // stands at every poll.
  ASSERT_EQ(sortShown(pty), "name");
  pty.type(std::string("o") + keys::left + keys::left + keys::down + keys::down + keys::enter);
  EXPECT_TRUE(pty.waitUntil([&] { return sortShown(pty) == "ext "; })) << pty.screenText();

  // G is not taken while the menus are open; H is chosen by moving to it.
  pty.type("OG");
  ASSERT_TRUE(pty.waitForText("Make New Directory"));
  pty.settle(200);
  EXPECT_TRUE(pty.contains("Make New Directory"));
  pty.type(std::string(keys::right) + keys::right + keys::down + keys::down + keys::down + keys::enter);
  EXPECT_TRUE(pty.waitForText("Press any key to continue")) << pty.screenText();
  pty.type("x");
  EXPECT_TRUE(pty.waitForNoText("Press any key to continue"));
  quit(pty);
}

TEST_F(Navigation, MenusWithTheMouse) {
  Pty pty = start();
  pty.type(keys::mouseMove(20, 60));
  pty.type("O");
  ASSERT_TRUE(pty.waitForText("Make New Directory")) << pty.screenText();
  // Resting on a title pulls its menu down; the highlight follows the
  // pointer over the items without a button.
  pty.type(keys::mouseMove(0, 20));
  ASSERT_TRUE(pty.waitForText("Backup Files")) << pty.screenText();
  EXPECT_FALSE(pty.contains("Make New Directory"));
  // (The cell under the pointer shows the pointer's colour.)
  pty.type(keys::mouseMove(4, 20));
  EXPECT_TRUE(pty.waitUntil([&] { return highlighted(pty, 4, 30); })) << pty.screenText();
  pty.type(keys::mouseMove(6, 20));
  EXPECT_TRUE(pty.waitUntil([&] { return highlighted(pty, 6, 30) && !highlighted(pty, 4, 30); }));
  // A right click cancels.
  pty.type(keys::click(6, 20, 2));
  ASSERT_TRUE(pty.waitForNoText("Backup Files")) << pty.screenText();
  EXPECT_NE(pty.row(0).find(" UnTagAll "), std::string::npos);

  // A left click on an item chooses it: Command Summary of DOS/Misc.
  pty.settle(500);
  pty.type("O");
  ASSERT_TRUE(pty.waitForText("Make New Directory"));
  pty.type(keys::mouseMove(0, 70));
  ASSERT_TRUE(pty.waitForText("Command Summary")) << pty.screenText();
  pty.type(keys::mouseMove(4, 60));
  pty.type(keys::click(4, 60));
  EXPECT_TRUE(pty.waitForText("VELTRANO Commands")) << pty.screenText();
  pty.type("x");
  EXPECT_TRUE(pty.waitForNoText("VELTRANO Commands"));

  // A left click off the items closes the menus without a command.
  pty.settle(500);
  pty.type("O");
  ASSERT_TRUE(pty.waitForText("Make New Directory"));
  pty.type(keys::click(20, 70));
  EXPECT_TRUE(pty.waitForNoText("Make New Directory")) << pty.screenText();
  EXPECT_TRUE(pty.contains("A        TXT"));
}

TEST_F(Navigation, ClockRunsUntilAKey) {
  Pty pty = start();
  pty.type(keys::shiftF(9));
  ASSERT_TRUE(pty.waitForText("Hit any key to continue.")) << pty.screenText();
  EXPECT_EQ(pty.row(1).substr(45, 24), "Hit any key to continue.");
  const std::string first = pty.row(1).substr(10, 24);
  EXPECT_EQ(first[3], ' ');
  EXPECT_EQ(first.substr(13, 1) + first.substr(16, 1), "::");
  // The seconds move on by themselves.
  EXPECT_TRUE(pty.waitUntil([&] { return pty.row(1).substr(10, 24) != first; }, 3000)) << pty.screenText();
  pty.type("x");
  EXPECT_TRUE(pty.waitForText("Clear all tagged files.")) << pty.screenText();
  EXPECT_FALSE(pty.contains("Hit any key"));
}

TEST_F(Navigation, OtherOnTheCommandBarPullsTheMenusDown) {
  Pty pty = start();
  pty.type(keys::mouseMove(20, 60));
  pty.type(std::string(5, '\t') + keys::enter);
  ASSERT_TRUE(pty.waitForText("Make New Directory")) << pty.screenText();
  pty.type(keys::esc);
  ASSERT_TRUE(pty.waitForNoText("Make New Directory"));
  EXPECT_TRUE(pty.waitForText("Other menu options")) << "the bar stays on Other";
  pty.settle(500);
  pty.type(keys::mouseMove(0, 40));
  pty.type(keys::click(0, 40));
  EXPECT_TRUE(pty.waitForText("Make New Directory")) << pty.screenText();
}

class HelpScreen : public Navigation, public ::testing::WithParamInterface<int> {};

TEST_P(HelpScreen, ShowsItsRowsAndGivesTheWindowsBack) {
  const int rows = GetParam();
  Pty pty = start(rows);
  pty.type("h");
  ASSERT_TRUE(pty.waitForText("Press any key to continue")) << pty.screenText();
  // A frame of 50 rows may reach the terminal in several reads: the rows
  // below the help text are looked at once it has all come.
  pty.waitUntil([&] {
    for (int r = 25; r < rows; ++r)
      if (pty.row(r) != std::string(80, ' ')) return false;
    return true;
  });
  EXPECT_EQ(cells(pty, 1, 19, 40), "\xE2\x94\x82           VELTRANO Commands          \xE2\x94\x82");
  EXPECT_EQ(pty.row(24).substr(27, 25), "Press any key to continue");
  EXPECT_NE(pty.row(3).find("Ins - Make new subdirectory"), std::string::npos);
  EXPECT_NE(pty.row(22).find("Ctrl F1- Turn system attribute on"), std::string::npos);
  for (int r = 25; r < rows; ++r) EXPECT_EQ(pty.row(r), std::string(80, ' ')) << r;
  pty.type(" ");
  ASSERT_TRUE(pty.waitForNoText("Press any key to continue")) << pty.screenText();
  EXPECT_TRUE(pty.waitForText("A        TXT"));
  // The windows' footers stand on the screen's last row again.
  EXPECT_TRUE(pty.waitUntil([&] { return pty.row(rows - 1).find("dir:") != std::string::npos; }))
      << pty.screenText();
}

INSTANTIATE_TEST_SUITE_P(Lines, HelpScreen, ::testing::Values(25, 50));

TEST_F(Navigation, TypedPathAndEnteredDirectory) {
  Pty pty = start();
  pty.type(keys::f(5));
  ASSERT_TRUE(pty.waitForText("Enter new path for left")) << pty.screenText();
  pty.type(std::string("\\docs") + keys::enter);
  ASSERT_TRUE(pty.waitForText("C:\\DOCS")) << pty.screenText();
  EXPECT_TRUE(pty.contains("<PARENT>"));
  // The parent line, entered with F3, goes back up.
  pty.type(keys::f(3));
  EXPECT_TRUE(pty.waitForText("A        TXT")) << pty.screenText();
  EXPECT_FALSE(pty.contains("C:\\DOCS"));
}

}  // namespace
