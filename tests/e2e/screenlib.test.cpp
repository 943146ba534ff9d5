// The screen library on a real terminal: the probe program in a
// pseudo-terminal, read back through libvterm.
#include <gtest/gtest.h>

#include "support/pty.h"

namespace {

const std::string probe = VELTRANO_BUILD_DIR "/tests/screenprobe";

Pty startProbe(int rows) {
  Pty pty = Pty::spawn({probe}, {.rows = rows});
  EXPECT_TRUE(pty.waitForText("SCREENPROBE")) << pty.screenText();
  EXPECT_TRUE(pty.waitForText("BOTTOM")) << pty.screenText();  // the whole first frame
  return pty;
}

bool quit(Pty& pty) {
  pty.type("q");
  return pty.waitForExit() && pty.exitStatus() == 0;
}

}  // namespace

// The terminal's height plays the adapter: VGA from 50 rows, EGA from 43,
// CGA below; a tall terminal starts in tall mode, and the toggle goes to 25
// rows and back to the adapter's tall count.
TEST(ScreenLibrary, LineModeFollowsTheTerminal) {
  struct Case {
    int rows;
    const char* start;
    const char* toggled;
    const char* back;
  };
  const Case cases[] = {
      {25, "ROWS 25 TALL 0", "ROWS 25 TALL 0", "ROWS 25 TALL 0"},
      {45, "ROWS 43 TALL 1", "ROWS 25 TALL 0", "ROWS 43 TALL 1"},
      {50, "ROWS 50 TALL 1", "ROWS 25 TALL 0", "ROWS 50 TALL 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows);
    Pty pty = startProbe(c.rows);
    EXPECT_TRUE(pty.waitForText(c.start)) << pty.screenText();
    const int bottom = c.rows == 25 ? 24 : c.rows == 45 ? 42 : 49;
    EXPECT_TRUE(pty.waitUntil([&] { return pty.row(bottom).substr(0, 6) == "BOTTOM"; })) << pty.screenText();
    pty.type("t");
    EXPECT_TRUE(pty.waitForText(c.toggled)) << pty.screenText();
    pty.type("t");
    EXPECT_TRUE(pty.waitForText(c.back)) << pty.screenText();
    EXPECT_TRUE(quit(pty));
  }
}

TEST(ScreenLibrary, OutputWindowText) {
  Pty pty = startProbe(25);
  EXPECT_EQ(pty.row(3).substr(10, 20), "Window line one     ");
  EXPECT_EQ(pty.row(4).substr(8, 12), "  line two  ");
  EXPECT_EQ(pty.cellAt(3, 10).attr(), 0x1F);
  EXPECT_EQ(pty.cellAt(4, 9).attr(), 0x1E);
  EXPECT_TRUE(quit(pty));
}

// A click is reported once, after the release, where the button came up;
// keys arrive as BIOS codes.
TEST(ScreenLibrary, KeysAndClicksThroughWaitKeyOrClick) {
  Pty pty = startProbe(25);
  pty.type(keys::mousePress(12, 7));
  pty.type(keys::mouseDrag(13, 8));
  pty.settle(100);
  EXPECT_FALSE(pty.contains("CLICK")) << pty.screenText();
  pty.type(keys::mouseRelease(13, 8));
  EXPECT_TRUE(pty.waitForText("#1 CLICK 1 AT 13,8")) << pty.screenText();

  // The right button held while the left one clicks: both are reported.
  pty.type(keys::mousePress(5, 5, 2));
  pty.type(keys::mousePress(5, 5, 0));
  pty.type(keys::mouseRelease(5, 5, 0));
  pty.type(keys::mouseRelease(5, 5, 2));
  EXPECT_TRUE(pty.waitForText("#2 CLICK 3 AT 5,5")) << pty.screenText();

  pty.type(keys::f(10));
  EXPECT_TRUE(pty.waitForText("#3 KEY 4400")) << pty.screenText();
  EXPECT_TRUE(quit(pty));
}

TEST(ScreenLibrary, PointerFollowsTheMouseAndRestoresTheCellItLeft) {
  Pty pty = startProbe(25);
  pty.type(keys::mouseMove(3, 11));
  EXPECT_TRUE(pty.waitUntil([&] { return pty.cellAt(3, 11).attr() == 0x2E; })) << pty.screenText();
  EXPECT_EQ(pty.cellAt(3, 11).text, "i");
  pty.type(keys::mouseMove(8, 40));
  EXPECT_TRUE(pty.waitUntil([&] { return pty.cellAt(8, 40).attr() == 0x2E; }));
  EXPECT_EQ(pty.cellAt(3, 11).attr(), 0x1F);
  EXPECT_EQ(pty.cellAt(3, 11).text, "i");
  EXPECT_TRUE(quit(pty));
}
