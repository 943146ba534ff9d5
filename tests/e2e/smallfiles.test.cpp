// Runs of many files end to end, on real file systems that change under
// the command or fill up while it runs: VELTRANO in a pseudo-terminal with
// drive C: on the left and D: on the right.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <filesystem>
#include <string>

#include "support/veltranoe2e.h"

namespace fs = std::filesystem;

namespace {

class ManyFiles : public TwoDriveE2e {
 protected:
  void TearDown() override {
    if (mounted) umount2((root / "d").c_str(), MNT_DETACH);
    TwoDriveE2e::TearDown();
  }

  // Tag All, then the command's key and the destination offered; the
  // question between tagged and current files is answered Tagged.
  static void tagAllAndCopy(Pty& pty, int count) {
    pty.type("t");
    pty.settle(150);
    pty.type("c");
    const std::string tagged = "Copy " + std::to_string(count) + " tagged files or Current file?";
    const std::string to = "Copy " + std::to_string(count) + " files to";
    ASSERT_TRUE(pty.waitUntil([&] { return pty.contains(tagged) || pty.contains(to); })) << pty.screenText();
    if (pty.contains(tagged)) pty.type("t");
    ASSERT_TRUE(pty.waitForText(to)) << pty.screenText();
    pty.type(keys::enter);
  }

  // Drive D: on a file system of 64 KB of its own.
  bool smallDiskAsD() {
    mounted = mount("tmpfs", (root / "d").c_str(), "tmpfs", 0, "size=64k") == 0;
    return mounted;
  }

  static std::string contentOf(int n) { return std::string(4096, static_cast<char>('a' + n)); }

  bool mounted = false;
};

// The copy's directories are renamed while the overwrite question waits:
// the file in hand goes on or fails, the files after it fail, and nothing
// reaches the renamed directory under its new name after that.
TEST_F(ManyFiles, ADirectoryRenamedAwayDuringACopyIsNotWrittenUnderItsNewName) {
  struct Case {
    const char* what;
    const char* renamed;  // below the test's root
    const char* expectedInDst;
    const char* expectedB;  // what DST's b.txt holds afterwards
    const char* said;       // the message at the end
  } cases[] = {
      // The source of B.TXT is open already: it is copied whole.
      {"the source", "c/src", "a.txt b.txt", "new b", "1 of 3 files not copied"},
      // B.TXT is not replaced in the directory that went away.
      {"the destination", "d/dst", "a.txt b.txt", "old b", "2 of 3 files not copied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(root / "c");
    fs::remove_all(root / "d");
    write("c/src/a.txt", "a");
    write("c/src/b.txt", "new b");
    write("c/src/c.txt", "c");
    write("d/dst/b.txt", "old b");
    write("COMLIST.TXT", "sortorder=byname\r\nleftdir=C:\\SRC\r\nrightdir=D:\\DST\r\n");
    Pty pty = start();
    ASSERT_NO_FATAL_FAILURE(tagAllAndCopy(pty, 3));
    ASSERT_TRUE(pty.waitForText("already exists. Overwrite file?")) << pty.screenText();
    const fs::path renamed = root / c.renamed;
    const fs::path away = renamed.string() + "-away";
    fs::rename(renamed, away);
    pty.type("y");
    ASSERT_TRUE(pty.waitForText(c.said, 10000)) << pty.screenText();
    pty.type(keys::enter);
    pty.settle(200);

    const fs::path src = c.renamed == std::string("c/src") ? away : root / "c/src";
    const fs::path dst = c.renamed == std::string("d/dst") ? away : root / "d/dst";
    EXPECT_FALSE(fs::exists(renamed)) << "nothing made again under the old name";
    std::string inDst;
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
      if (fs::exists(dst / name)) inDst += std::string(inDst.empty() ? "" : " ") + name;
    EXPECT_EQ(inDst, c.expectedInDst);
    EXPECT_EQ(read(dst / "a.txt"), "a");
    EXPECT_EQ(read(dst / "b.txt"), c.expectedB);
    EXPECT_EQ(read(src / "a.txt"), "a");
    EXPECT_EQ(read(src / "b.txt"), "new b");
    EXPECT_EQ(read(src / "c.txt"), "c");
    size_t entries = 0;
    for (const auto& entry : fs::directory_iterator(dst)) entries += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(entries, 2u) << "no partial copy or replacement left behind";
    quit(pty);
  }
}

// The disk fills in the middle of a run of small files: the files before
// are whole, the one in hand leaves nothing, and once there is room again
// ("Insert new disk") it and the rest are copied.
TEST_F(ManyFiles, AFullDiskInTheMiddleOfARunOfSmallFiles) {
  if (!smallDiskAsD()) GTEST_SKIP() << "cannot mount a scratch file system here (needs root)";
  constexpr int count = 12;
  for (int n = 0; n < count; ++n) write("c/n" + std::to_string(10 + n) + ".txt", contentOf(n));
  // Room for a few of them only.
  write("d/filler", std::string(40 * 1024, 'f'));
  Pty pty = start();
  ASSERT_NO_FATAL_FAILURE(tagAllAndCopy(pty, count));
  ASSERT_TRUE(pty.waitForText("Insufficient disk space.", 10000)) << pty.screenText();
  int whole = 0;
  for (int n = 0; n < count; ++n) {
    const fs::path copy = root / ("d/n" + std::to_string(10 + n) + ".txt");
    if (!fs::exists(copy)) continue;
    EXPECT_EQ(read(copy), contentOf(n)) << copy;
    ++whole;
  }
  EXPECT_GT(whole, 0);
  EXPECT_LT(whole, count);

  fs::remove(root / "d/filler");
  pty.type("y");
  ASSERT_TRUE(pty.waitForNoText("Copying file", 10000)) << pty.screenText();
  for (int n = 0; n < count; ++n) EXPECT_EQ(read("d/n" + std::to_string(10 + n) + ".txt"), contentOf(n)) << n;
  EXPECT_FALSE(pty.contains("Insufficient disk space."));
  quit(pty);
}

}  // namespace
