// L in a real terminal: VELTRANO shows the file under the bar in its viewer,
// pages and scrolls it, holds the mouse on an arrow, and Esc brings the
// windows back; a file gone from the disk is reported.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/veltranoe2e.h"

namespace fs = std::filesystem;

namespace {

class ViewerE2e : public VeltranoE2e {
 protected:
  void SetUp() override {
    VeltranoE2e::SetUp();
    write("COMLIST.TXT", "sortorder=byname\r\n");
    std::string text;
    for (int n = 1; n <= 200; ++n) {
      char line[40];
      std::snprintf(line, sizeof line, "line %03d\r\n", n);
      text += line;
    }
    write("A.TXT", text);
  }

  Pty start() {
    Pty pty = startVeltrano("A        TXT");
    // The pointer away from the key bar and the windows; the bar from
    // <DRIVES> and QZTEMP down to A.TXT.
    pty.type(keys::mouseMove(12, 40));
    pty.type(std::string(keys::down) + keys::down);
    return pty;
  }

  // The number of the line a text row shows (0 when it shows none).
  static int lineOn(const Pty& pty, int row) {
    const std::string text = pty.row(row);
    return text.rfind("line ", 0) == 0 ? std::stoi(text.substr(5, 3)) : 0;
  }
};

TEST_F(ViewerE2e, ListShowsTheFileAndEscBringsTheWindowsBack) {
  Pty pty = start();
  pty.type("l");
  ASSERT_TRUE(pty.waitForText("Viewing C:\\A.TXT")) << pty.screenText();
  EXPECT_EQ(pty.row(0).substr(0, 14), " [Esc]  [Home]");
  EXPECT_EQ(lineOn(pty, 1), 1);
  EXPECT_EQ(lineOn(pty, 23), 23);
  EXPECT_NE(pty.row(24).find("11% through"), std::string::npos) << pty.row(24);

  pty.type(keys::pgDn);
  ASSERT_TRUE(pty.waitUntil([&] { return lineOn(pty, 1) == 24; })) << pty.screenText();
  pty.type(keys::down);
  ASSERT_TRUE(pty.waitUntil([&] { return lineOn(pty, 1) == 25 && lineOn(pty, 23) == 47; })) << pty.screenText();
  pty.type(keys::end);
  ASSERT_TRUE(pty.waitUntil([&] { return lineOn(pty, 23) == 200; })) << pty.screenText();
  EXPECT_NE(pty.row(24).find("100% through"), std::string::npos);

  pty.type(keys::esc);
  ASSERT_TRUE(pty.waitForNoText("Viewing")) << pty.screenText();
  ASSERT_TRUE(pty.waitForText("A        TXT")) << pty.screenText();
  EXPECT_FALSE(pty.contains("line 1")) << "the windows are painted over the viewer";
  pty.type("q");
  ASSERT_TRUE(pty.waitForText("Quit")) << pty.screenText();
  pty.type("y");
  ASSERT_TRUE(pty.waitForExit());
}

TEST_F(ViewerE2e, HoldingTheButtonOnTheDownArrowScrolls) {
  Pty pty = start();
  pty.type("l");
  ASSERT_TRUE(pty.waitForText("Viewing C:\\A.TXT")) << pty.screenText();
  pty.type(keys::mousePress(0, 45));
  // A line about every 220 ms while the button is down.
  ASSERT_TRUE(pty.waitUntil([&] { return lineOn(pty, 1) >= 4; }, 3000)) << pty.screenText();
  pty.type(keys::mouseRelease(0, 45));
  pty.settle(300);
  const int stopped = lineOn(pty, 1);
  pty.settle(500);
  EXPECT_EQ(lineOn(pty, 1), stopped) << "the scrolling ends with the release";

  // A click on [Esc] leaves.
  pty.type(keys::click(0, 3));
  ASSERT_TRUE(pty.waitForNoText("Viewing")) << pty.screenText();
}

TEST_F(ViewerE2e, AFileGoneFromTheDiskIsReported) {
  Pty pty = start();
  fs::remove(drive / "A.TXT");
  pty.type("l");
  ASSERT_TRUE(pty.waitForText("File not found. Press any key to continue.")) << pty.screenText();
  pty.type("x");
  ASSERT_TRUE(pty.waitForNoText("File not found")) << pty.screenText();
  EXPECT_FALSE(pty.contains("Viewing"));
}

}  // namespace
