// The super directory end to end: S in VELTRANO in a pseudo-terminal over a
// temporary drive C:, the drive question, the files of every directory in
// one window and the title line that follows the bar.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/veltranoe2e.h"

namespace fs = std::filesystem;

namespace {

class SuperDir : public VeltranoE2e {
 protected:
  void SetUp() override {
    VeltranoE2e::SetUp();
    // Sorted by path: the root's files, then each directory's in walking
    // order.
    write("COMLIST.TXT", "sortorder=bypath\r\nfilemask=*.TXT\r\nrightdir=C:\\UTIL\r\n");
    write("ROOT.TXT", "r");
    write("DOS/README.TXT", "d");
    write("DOS/SKIP.COM", "c");
    write("DOS/SUB/DEEP.TXT", "s");
    write("UTIL/TOOL.TXT", "u");
  }

  Pty start() { return startVeltrano("<DRIVES>"); }

  static std::string centred(const std::string& text) {
    std::string line(static_cast<size_t>((38 - text.size()) / 2), ' ');
    line += text;
    return line + std::string(38 - line.size(), ' ');
  }
};

// Links to "." and ".." are shown in their directory but never walked:
// every file of the disk once, and nothing repeated.
TEST_F(SuperDir, LinksToTheDirectoryAndItsParentAreNotWalked) {
  fs::create_directory_symlink(".", drive / "DOS/SELF");
  fs::create_directory_symlink("..", drive / "DOS/UP");
  Pty pty = start();
  pty.type("s");
  ASSERT_TRUE(pty.waitForText("Display Super directory of which drive?")) << pty.screenText();
  pty.type("c");
  ASSERT_TRUE(pty.waitUntil([&] { return cells(pty, 3, 1, 38) == centred("*C:\\"); })) << pty.screenText();
  const char* const listed[] = {" COMLIST  TXT", " ROOT     TXT", " README   TXT", " DEEP     TXT", " TOOL     TXT"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(cells(pty, 4 + i, 1, 13), listed[i]) << pty.screenText();
  EXPECT_EQ(cells(pty, 9, 1, 38), std::string(38, ' '));
  quit(pty);
}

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

  quit(pty);
  EXPECT_EQ(pty.exitStatus(), 0);
}

}  // namespace
