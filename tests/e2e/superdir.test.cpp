// The super directory end to end: S in VELTRANO in a pseudo-terminal over a
// temporary drive C:, the drive question, the files of every directory in
// one window and the title line that follows the bar.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/pty.h"
#include "support/testdir.h"

namespace fs = std::filesystem;

namespace {

const std::string program = VELTRANO_BUILD_DIR "/veltrano";

class SuperDir : public ::testing::Test {
 protected:
  fs::path drive;

  void SetUp() override {
    drive = freshTestDirectory("e2e-superdir");
    fs::create_directories(drive / "DOS" / "SUB");
    fs::create_directories(drive / "UTIL");
    // Sorted by path: the root's files, then each directory's in walking
    // order.
    std::ofstream(drive / "COMLIST.TXT") << "sortorder=bypath\r\nfilemask=*.TXT\r\nrightdir=C:\\UTIL\r\n";
    std::ofstream(drive / "ROOT.TXT") << "r";
    std::ofstream(drive / "DOS" / "README.TXT") << "d";
    std::ofstream(drive / "DOS" / "SKIP.COM") << "c";
    std::ofstream(drive / "DOS" / "SUB" / "DEEP.TXT") << "s";
    std::ofstream(drive / "UTIL" / "TOOL.TXT") << "u";
  }

  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(drive, ignored);
  }

  Pty start() {
    Pty pty = Pty::spawn({program}, {.rows = 25,
                                     .cols = 80,
                                     .env = {"VELTRANO_DRIVES=C=" + drive.string(), "HOME=" + drive.string()},
                                     .cwd = drive.string()});
    EXPECT_TRUE(pty.waitUntil([&] { return pty.contains("<DRIVES>") && cells(pty, 24, 1, 5) == " dir:"; }))
        << pty.screenText();
    return pty;
  }

  static std::string cells(const Pty& pty, int row, int col, int length) {
    std::string text;
    for (int c = col; c < col + length; ++c) text += pty.cellAt(row, c).text;
    return text;
  }

  static std::string centred(const std::string& text) {
    std::string line(static_cast<size_t>((38 - text.size()) / 2), ' ');
    line += text;
    return line + std::string(38 - line.size(), ' ');
  }

  static bool barOn(const Pty& pty, int row) { return pty.cellAt(row, 2).attr() == 0x0E; }
};

TEST_F(SuperDir, SListsEveryFileOfTheDiskWithItsDirectoryInTheTitle) {
  Pty pty = start();
  pty.type("s");
  ASSERT_TRUE(pty.waitForText("Display Super directory of which drive?")) << pty.screenText();
  EXPECT_TRUE(pty.contains("\u2502A\u2502"));
  EXPECT_TRUE(pty.contains("\u2502C\u2502"));
  pty.type("c");
  ASSERT_TRUE(pty.waitUntil([&] { return cells(pty, 3, 1, 38) == centred("*C:\\"); })) << pty.screenText();
  EXPECT_FALSE(pty.contains("which drive"));
  // COMLIST.TXT is a .TXT file of the root too.
  EXPECT_EQ(cells(pty, 4, 1, 13), " COMLIST  TXT");
  EXPECT_EQ(cells(pty, 5, 1, 13), " ROOT     TXT");
  EXPECT_EQ(cells(pty, 6, 1, 13), " README   TXT");
  EXPECT_EQ(cells(pty, 7, 1, 13), " DEEP     TXT");
  EXPECT_EQ(cells(pty, 8, 1, 13), " TOOL     TXT");
  EXPECT_EQ(cells(pty, 9, 1, 38), std::string(38, ' '));
  EXPECT_TRUE(barOn(pty, 4));

  pty.type(keys::down);
  pty.type(keys::down);
  EXPECT_TRUE(pty.waitUntil([&] { return cells(pty, 3, 1, 38) == centred("*C:\\DOS"); })) << pty.screenText();
  pty.type(keys::down);
  EXPECT_TRUE(pty.waitUntil([&] { return cells(pty, 3, 1, 38) == centred("*C:\\DOS\\SUB"); })) << pty.screenText();
  EXPECT_TRUE(barOn(pty, 7));
  pty.type(keys::end);
  EXPECT_TRUE(pty.waitUntil([&] { return cells(pty, 3, 1, 38) == centred("*C:\\UTIL"); })) << pty.screenText();

  // The right window cannot be a second super directory: S there does
  // nothing.
  pty.type(keys::right);
  EXPECT_TRUE(pty.waitUntil([&] { return !barOn(pty, 8); })) << pty.screenText();
  pty.type("s");
  pty.settle(300);
  EXPECT_FALSE(pty.contains("which drive")) << pty.screenText();

  pty.type("q");
  ASSERT_TRUE(pty.waitForText("Do you really want to Quit VELTRANO?")) << pty.screenText();
  pty.type("y");
  EXPECT_TRUE(pty.waitForExit());
  EXPECT_EQ(pty.exitStatus(), 0);
}

}  // namespace
