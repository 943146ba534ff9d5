// Copy, move and back up end to end: VELTRANO in a pseudo-terminal with
// drive C: on the left and D: on the right, the questions and the progress
// line as the user sees them, the super directory, and a disk that fills
// up until the user "inserts a new disk".
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "support/veltranoe2e.h"

namespace fs = std::filesystem;

namespace {

class Transfers : public TwoDriveE2e {
 protected:
  // C on BIG.DAT of the left window, to the destination offered.
  static void copyBigToTheOffer(Pty& pty) {
    const int big = rowOf(pty, " BIG      DAT", 1);
    ASSERT_GT(big, 0) << pty.screenText();
    barTo(pty, big);
    pty.type("c");
    ASSERT_TRUE(pty.waitForText("Copy BIG.DAT to")) << pty.screenText();
    pty.type(keys::enter);
  }
};

TEST_F(Transfers, TaggedCopyAsksShowsItsProgressAndFillsTheOtherWindow) {
  write("c/a.txt", "new a");
  write("c/b.txt", "new b");
  write("d/a.txt", "old");
  Pty pty = start();
  const int a = rowOf(pty, " A        TXT", 1);
  ASSERT_GT(a, 0) << pty.screenText();
  pty.type("t");
  pty.settle(200);
  barTo(pty, a);

  pty.type("c");
  ASSERT_TRUE(pty.waitForText("Copy 2 tagged files or Current file?")) << pty.screenText();
  EXPECT_TRUE(pty.contains("Tagged"));
  EXPECT_TRUE(pty.contains("Current"));
  pty.type("t");
  ASSERT_TRUE(pty.waitForText("Copy 2 files to")) << pty.screenText();
  EXPECT_TRUE(pty.contains("D:\\ "));
  pty.type(keys::enter);

  // D:\A.TXT exists: the question, over the progress line.
  ASSERT_TRUE(pty.waitForText("already exists. Overwrite file?")) << pty.screenText();
  EXPECT_TRUE(pty.contains("D:\\A.TXT"));
  EXPECT_EQ(cells(pty, 1, 0, 23), " Copying file C:\\A.TXT ");
  EXPECT_EQ(pty.cellAt(1, 14).attr(), 0x0E);
  pty.type("y");
  ASSERT_TRUE(pty.waitUntil([&] { return rowOf(pty, " B        TXT", 41) > 0; })) << pty.screenText();
  EXPECT_EQ(read("d/a.txt"), "new a");
  EXPECT_EQ(read("d/b.txt"), "new b");
  EXPECT_FALSE(pty.contains("Overwrite"));
}

TEST_F(Transfers, EscKeepsAnExistingFileAndAMoveReplacesIt) {
  write("c/a.txt", "new");
  write("d/a.txt", "old");
  Pty pty = start();
  const int a = rowOf(pty, " A        TXT", 1);
  ASSERT_GT(a, 0) << pty.screenText();
  barTo(pty, a);
  pty.type("c");
  ASSERT_TRUE(pty.waitForText("Copy A.TXT to")) << pty.screenText();
  EXPECT_TRUE(pty.contains("D:\\A.TXT "));
  pty.type(keys::enter);
  ASSERT_TRUE(pty.waitForText("already exists. Overwrite file?")) << pty.screenText();
  pty.type(keys::esc);
  ASSERT_TRUE(pty.waitForNoText("Overwrite")) << pty.screenText();
  EXPECT_EQ(read("d/a.txt"), "old");

  // A move to another drive asks too: Esc keeps both files, "Yes"
  // replaces, and the source goes once the copy is complete.
  for (const std::string_view answer : {std::string_view(keys::esc), std::string_view("y")}) {
    barTo(pty, rowOf(pty, " A        TXT", 1));  // a move reads the window again
    pty.type("m");
    ASSERT_TRUE(pty.waitForText("Move A.TXT to")) << pty.screenText();
    pty.type(keys::enter);
    ASSERT_TRUE(pty.waitForText("already exists. Overwrite file?")) << pty.screenText();
    pty.type(answer);
    ASSERT_TRUE(pty.waitForNoText("Overwrite")) << pty.screenText();
    if (answer == keys::esc) {  // nothing moved
      pty.settle(200);
      EXPECT_EQ(read("c/a.txt"), "new");
      EXPECT_EQ(read("d/a.txt"), "old");
    }
  }
  ASSERT_TRUE(pty.waitUntil([&] { return rowOf(pty, " A        TXT", 1) < 0; })) << pty.screenText();
  EXPECT_FALSE(fs::exists(root / "c/a.txt"));
  EXPECT_EQ(read("d/a.txt"), "new");
}

// SIGTERM in the middle of a long copy over an existing file: the copy
// stops within a piece, the program ends with the terminal restored, and
// the old file is there as it was, with nothing beside it. The program is
// stopped the moment the new contents' file appears, so the signal lands
// mid-copy however fast the disk is.
TEST_F(Transfers, TerminationDuringALongCopyKeepsTheOldFile) {
  write("d/big.dat", "old contents");
  {
    std::ofstream big(root / "c/big.dat", std::ios::binary);
    const std::string block(1 << 20, 'x');
    for (int i = 0; i < 256; ++i) big << block;
  }
  Pty pty = start();
  ASSERT_NO_FATAL_FAILURE(copyBigToTheOffer(pty));
  ASSERT_TRUE(pty.waitForText("already exists. Overwrite file?")) << pty.screenText();
  const int watch = inotify_init1(IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, (root / "d").c_str(), IN_CREATE), 0);
  pty.type("y");
  pollfd created{watch, POLLIN, 0};
  const int ready = poll(&created, 1, 10000);
  pty.kill(SIGSTOP);
  close(watch);
  ASSERT_EQ(ready, 1) << "no file was made for the new contents";
  const auto beside = [&] {
    size_t count = 0;
    for (const auto& entry : fs::directory_iterator(root / "d")) count += entry.path().filename() != "big.dat";
    return count;
  };
  if (beside() == 0) {
    pty.kill(SIGCONT);
    GTEST_SKIP() << "the whole copy was over before the program could be stopped";
  }
  EXPECT_EQ(read("d/big.dat"), "old contents") << "replaced before the copy was complete";
  pty.kill(SIGTERM);
  pty.kill(SIGCONT);
  EXPECT_TRUE(pty.waitForExit(3000));
  expectRestored(pty);
  EXPECT_EQ(read("d/big.dat"), "old contents");
  EXPECT_EQ(beside(), 0u);
}

TEST_F(Transfers, TaggedFilesOfTheSuperDirectory) {
  write("c/top.txt", "top");
  write("c/sub/deep.txt", "deep");
  write("c/sub/skip.txt", "skip");
  Pty pty = start();
  pty.type("s");
  ASSERT_TRUE(pty.waitForText("Display Super directory of which drive?")) << pty.screenText();
  pty.type("c");
  ASSERT_TRUE(pty.waitUntil([&] { return rowOf(pty, " DEEP     TXT", 1) > 0; })) << pty.screenText();
  for (const char* name : {" DEEP     TXT", " TOP      TXT"}) {
    const int row = rowOf(pty, name, 1);
    ASSERT_GT(row, 0) << pty.screenText();
    barTo(pty, row);
    pty.type(keys::f(9));
    pty.settle(100);
  }
  pty.type("c");
  ASSERT_TRUE(pty.waitForText("Copy 2 tagged files or Current file?")) << pty.screenText();
  pty.type("t");
  ASSERT_TRUE(pty.waitForText("Copy 2 files to")) << pty.screenText();
  pty.type(keys::enter);
  ASSERT_TRUE(pty.waitUntil([&] { return rowOf(pty, " TOP      TXT", 41) > 0; })) << pty.screenText();
  EXPECT_EQ(read("d/deep.txt"), "deep");
  EXPECT_EQ(read("d/top.txt"), "top");
  EXPECT_FALSE(fs::exists(root / "d/skip.txt"));
}

// The file size limit makes the program's writes come back short as on a
// full disk; lifting it is the new disk the user is asked for.
TEST_F(Transfers, AFullDiskAsksForANewDiskAndCopiesAgainFromTheStart) {
  std::string content(300000, 0);
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 13 + i / 509);
  write("c/big.dat", content);
  // The program ignores SIGXFSZ itself, whatever it inherits, so a write
  // past the limit fails instead of ending it.
  const sighandler_t before = signal(SIGXFSZ, SIG_DFL);
  Pty pty = start();
  signal(SIGXFSZ, before);
  const rlimit small{100000, RLIM_INFINITY};
  ASSERT_EQ(prlimit(pty.pid(), RLIMIT_FSIZE, &small, nullptr), 0);

  ASSERT_NO_FATAL_FAILURE(copyBigToTheOffer(pty));
  ASSERT_TRUE(pty.waitForText("Insufficient disk space.")) << pty.screenText();
  EXPECT_TRUE(pty.contains("Insert new disk and continue?"));
  // The progress line under the question names the file.
  EXPECT_EQ(cells(pty, 1, 0, 25), " Copying file C:\\BIG.DAT ");
  EXPECT_FALSE(fs::exists(root / "d/big.dat")) << "no partial copy stays";

  const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
  ASSERT_EQ(prlimit(pty.pid(), RLIMIT_FSIZE, &unlimited, nullptr), 0);
  pty.type("y");
  ASSERT_TRUE(pty.waitUntil([&] { return rowOf(pty, " BIG      DAT", 41) > 0; })) << pty.screenText();
  EXPECT_EQ(read("d/big.dat"), content);
}

}  // namespace
