// Tarballs end to end: src.tar.gz, shown under its alias, entered from the
// directory listing and listed with its members' aliases, sizes and total;
// Delete refused with its message and the archive left as it was; members
// copied out (current, tagged, all) byte for byte as `tar -x` gives them;
// L on a member; Ctrl-K of a .tar.xz to ZIP; hostile member names that act
// only on the chosen member and write nothing outside the destination.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/archivers.h"
#include "support/testdir.h"
#include "support/veltranoe2e.h"

namespace fs = std::filesystem;

namespace {

class Tarballs : public VeltranoE2e {};

TEST_F(Tarballs, EnteredListedAndNotDeletedFrom) {
  write("COMLIST.TXT", "sortorder=byname\r\n");
  write("src/main.c", std::string(40000, 'c'));
  write("src/Read Me.text", "read me\n");
  write("src/docs/guide.txt", std::string(12000, 'g'));
  ASSERT_TRUE(runInDirectory(drive, "tar czf src.tar.gz src && rm -r src"));
  const std::string before = read("src.tar.gz");
  Pty pty = startVeltrano("SRCTAR~1 GZ");

  // The tarball is listed under its alias; the bar goes down to it from the
  // first row.
  const int row = rowOf(pty, " SRCTAR~1 GZ");
  ASSERT_GT(row, 0) << pty.screenText();
  for (int r = 4; r < row; ++r) pty.type(keys::down);
  ASSERT_TRUE(pty.waitUntil([&] { return barOn(pty, row); })) << pty.screenText();
  pty.type(keys::f(4));
  ASSERT_TRUE(pty.waitForText("C:\\SRCTAR~1.GZ")) << pty.screenText();
  // Members inside a folder take aliases, as in a ZIP listing.
  EXPECT_GT(rowOf(pty, " MAIN~1   C", 41), 0) << pty.screenText();
  EXPECT_GT(rowOf(pty, " README~1 TEX", 41), 0) << pty.screenText();
  EXPECT_GT(rowOf(pty, " GUIDE~1  TXT", 41), 0) << pty.screenText();
  EXPECT_LT(rowOf(pty, " SRC", 41), 0) << "folders inside are no separate entries";
  EXPECT_LT(rowOf(pty, " DOCS", 41), 0) << "folders inside are no separate entries";
  EXPECT_NE(cells(pty, rowOf(pty, " MAIN~1   C", 41), 41, 38).find("40000"), std::string::npos) << pty.screenText();
  // The footer's total: 40000 + 12000 + 8 bytes.
  EXPECT_TRUE(pty.contains("dir:   50K")) << pty.screenText();

  pty.type(keys::down);
  pty.type("d");
  ASSERT_TRUE(pty.waitForText("TAR and 7Z archives are read-only.")) << pty.screenText();
  pty.type("x");
  ASSERT_TRUE(pty.waitForNoText("TAR and 7Z archives are read-only.")) << pty.screenText();
  EXPECT_GT(rowOf(pty, " MAIN~1   C", 41), 0) << pty.screenText();
  quit(pty);
  EXPECT_EQ(read("src.tar.gz"), before);
}

// Drive C: on the left, D: on the right, the temporary directory on E:.
class TarballTransfers : public VeltranoE2e {
 protected:
  void SetUp() override {
    VeltranoE2e::SetUp();
    makeDir("qztemp");
    useTwoDriveWindows("tempdir=E:\\QZTEMP\\\r\n");
  }
  Pty start() { return startVeltrano("", {"E:\\COMLIST.TXT"}); }

  // A click on the row moves the bar there unless it is there already.
  static void barTo(Pty& pty, int row, int col = 10) {
    ASSERT_GT(row, 0) << pty.screenText();
    if (barOn(pty, row, col < 40 ? 1 : 41)) return;
    pty.type(keys::click(row, col));
    pty.settle(150);
  }
  void enter(Pty& pty, const std::string& shown) {
    barTo(pty, rowOf(pty, shown));
    pty.type("x");
    ASSERT_TRUE(pty.waitUntil([&] { return pty.contains("<PARENT>"); })) << pty.screenText();
  }
  static void tagRow(Pty& pty, const std::string& shown) {
    barTo(pty, rowOf(pty, shown));
    pty.type(keys::f(9));
    pty.settle(100);
  }
  static void waitDone(Pty& pty) {
    pty.settle(300);
    ASSERT_TRUE(pty.waitUntil([&] { return cells(pty, 24, 1, 5) == " dir:" && cells(pty, 24, 41, 5) == " dir:"; },
                              20000))
        << pty.screenText();
  }
  time_t mtime(const std::string& relative) const {
    struct stat st;
    return stat((root / relative).c_str(), &st) == 0 ? st.st_mtime : 0;
  }
  std::string capture(const std::string& line) const {
    const std::string out = (root / "capture.txt").string();
    std::system((line + " <&- >'" + out + "' 2>/dev/null").c_str());
    std::string text = read(out);
    fs::remove(out);
    return text;
  }
};

TEST_F(TarballTransfers, MembersComeOutCurrentTaggedAndAllAsTarExtractsThem) {
  write("src/main.c", std::string(40000, 'c'));
  write("src/Read Me.text", "read me\n");
  write("src/docs/guide.txt", std::string(12000, 'g'));
  write("src/bin/data.bin", std::string("\0\1\2\3\xff binary", 13));
  write("top.txt", "at the top\n");
  setModified(root / "src/main.c", 2003, 4, 5, 6, 7);
  setModified(root / "top.txt", 2002, 4, 5, 6, 7);
  ASSERT_TRUE(runInDirectory(
      root, "tar czf c/src.tar.gz src top.txt && rm -r src top.txt && mkdir ref && tar -xzf c/src.tar.gz -C ref"));
  const std::string before = read("c/src.tar.gz");
  Pty pty = start();
  enter(pty, " SRCTAR~1 GZ");

  // The current member, into the directory offered.
  barTo(pty, rowOf(pty, " TOP      TXT"));
  pty.type("c");
  destination(pty, "Copy TOP.TXT to");
  waitDone(pty);
  EXPECT_EQ(read("d/top.txt"), read("ref/top.txt"));
  EXPECT_EQ(mtime("d/top.txt"), mtime("ref/top.txt"));
  // A member inside a folder lands on its own name, not on its alias.
  barTo(pty, rowOf(pty, " MAIN~1   C"));
  pty.type("c");
  destination(pty, "Copy MAIN~1.C to");
  waitDone(pty);
  EXPECT_TRUE(read("d/main.c") == read("ref/src/main.c"));
  EXPECT_EQ(mtime("d/main.c"), mtime("ref/src/main.c"));
  // Once more: the file there is asked about, and No keeps it.
  write("d/top.txt", "mine");
  barTo(pty, rowOf(pty, " TOP      TXT"));
  pty.type("c");
  destination(pty, "Copy TOP.TXT to");
  ASSERT_TRUE(pty.waitForText("already exists. Overwrite file?")) << pty.screenText();
  pty.type(keys::esc);
  waitDone(pty);
  EXPECT_EQ(read("d/top.txt"), "mine");

  // Two tagged, into a folder.
  makeDir("d/tagged");
  tagRow(pty, " README~1 TEX");
  tagRow(pty, " GUIDE~1  TXT");
  ASSERT_NO_FATAL_FAILURE(copyTagged(pty, 2, "D:\\TAGGED\\"));
  waitDone(pty);
  EXPECT_EQ(read("d/tagged/Read Me.text"), read("ref/src/Read Me.text"));
  EXPECT_TRUE(read("d/tagged/guide.txt") == read("ref/src/docs/guide.txt"));
  EXPECT_FALSE(fs::exists(root / "d/tagged/main.c"));

  // All tagged: the whole archive in one call.
  makeDir("d/all");
  pty.type("t");
  pty.settle(200);
  ASSERT_NO_FATAL_FAILURE(copyTagged(pty, 5, "D:\\ALL\\"));
  waitDone(pty);
  EXPECT_EQ(read("d/all/top.txt"), read("ref/top.txt"));
  for (const char* name : {"main.c", "Read Me.text", "docs/guide.txt", "bin/data.bin"}) {
    const std::string file = fs::path(name).filename().string();
    EXPECT_TRUE(read("d/all/" + file) == read(std::string("ref/src/") + name)) << name;
    EXPECT_EQ(mtime("d/all/" + file), mtime(std::string("ref/src/") + name)) << name;
  }
  quit(pty);
  EXPECT_EQ(read("c/src.tar.gz"), before);
  EXPECT_TRUE(fs::is_empty(root / "qztemp"));
}

TEST_F(TarballTransfers, LShowsAMemberAndItsCopyGoes) {
  write("src/notes/today.txt", "line one of the member\nline two\n");
  ASSERT_TRUE(runInDirectory(root, "tar cjf c/notes.tbz -C src notes && rm -r src"));
  const std::string before = read("c/notes.tbz");
  Pty pty = start();
  enter(pty, " NOTES    TBZ");
  barTo(pty, rowOf(pty, " TODAY~1  TXT"));
  pty.type("l");
  ASSERT_TRUE(pty.waitForText("line one of the member")) << pty.screenText();
  pty.type(keys::esc);
  waitDone(pty);
  quit(pty);
  EXPECT_EQ(read("c/notes.tbz"), before);
  EXPECT_TRUE(fs::is_empty(root / "qztemp"));
}

TEST_F(TarballTransfers, CtrlKMakesAZipOfATarXzAndKeepsIt) {
  write("src/alpha.txt", "alpha\n");
  write("src/Long Name.text", std::string(3000, 'l'));
  write("src/deep/beta.txt", "beta\n");
  ASSERT_TRUE(runInDirectory(root, "tar cJf c/src.tar.xz -C src . && rm -r src"));
  setModified(root / "c/src.tar.xz", 2004, 5, 6, 7, 8);
  const std::string before = read("c/src.tar.xz");
  Pty pty = start();
  barTo(pty, rowOf(pty, " SRCTAR~1 XZ"));
  pty.type(keys::ctrl('k'));
  ASSERT_TRUE(pty.waitForText("Select archive type to convert to:")) << pty.screenText();
  pty.type("z");
  destination(pty, "Convert SRCTAR~1.XZ to");
  waitDone(pty);
  quit(pty);
  EXPECT_EQ(read("c/src.tar.xz"), before);
  fs::path zip;
  for (const auto& e : fs::directory_iterator(root / "d"))
    if (e.path().extension() == ".ZIP" || e.path().extension() == ".zip") zip = e.path();
  ASSERT_FALSE(zip.empty());
  EXPECT_NEAR(static_cast<double>(mtime(fs::relative(zip, root).string())),
              static_cast<double>(mtime("c/src.tar.xz")), 2);
  const std::string listing = capture("unzip -l '" + zip.string() + "'");
  // The member in a folder keeps its folder.
  for (const char* name : {"alpha.txt", "Long Name.text", "deep/beta.txt"})
    EXPECT_NE(listing.find(name), std::string::npos) << listing;
  EXPECT_EQ(capture("unzip -p '" + zip.string() + "' alpha.txt"), "alpha\n");
  EXPECT_EQ(capture("unzip -p '" + zip.string() + "' 'Long Name.text'"), std::string(3000, 'l'));
  EXPECT_EQ(capture("unzip -p '" + zip.string() + "' deep/beta.txt"), "beta\n");
  EXPECT_TRUE(fs::is_empty(root / "qztemp"));
}

// Names that are options, climbing and absolute paths, shell syntax, and a
// link: copied out, each acts only as the member it names, and nothing is
// written outside the destination.
TEST_F(TarballTransfers, HostileMemberNamesActOnlyOnTheChosenMember) {
  const std::string absolute = "/tmp/veltrano-tar-" + std::to_string(getpid()) + "-x";
  const fs::path pwned = root / "pwned";
  write("outside/target", "outside file");
  write("c/hostile.tar", ustarArchive({
                             {"-x", "dash x"},
                             {"../../x", "climbing"},
                             {absolute, "absolute"},
                             {"$(touch " + pwned.string() + ")", "shell"},
                             {"link", "", '2', "../outside/target"},
                         }));
  const std::string before = read("c/hostile.tar");
  Pty pty = start();
  enter(pty, " HOSTILE  TAR");

  // The current "-x": that member alone.
  makeDir("d/one");
  barTo(pty, rowOf(pty, " -X"));
  pty.type("c");
  destination(pty, "Copy -X to", "D:\\ONE\\-X");
  waitDone(pty);
  EXPECT_EQ(read("d/one/-x"), "dash x");
  EXPECT_EQ(std::distance(fs::directory_iterator(root / "d/one"), fs::directory_iterator()), 1);

  // All of them: each lands inside the destination under its last name
  // part; the link is skipped.
  makeDir("d/all");
  pty.type("t");
  pty.settle(200);
  ASSERT_NO_FATAL_FAILURE(copyTagged(pty, 5, "D:\\ALL\\"));
  // The skipped link is said before the repaint; any key goes on.
  ASSERT_TRUE(pty.waitForText("LINK is a link: skipped", 10000)) << pty.screenText();
  pty.type("x");
  waitDone(pty);
  quit(pty);
  EXPECT_EQ(read("d/all/-x"), "dash x");
  EXPECT_EQ(read("d/all/x"), "climbing");
  EXPECT_FALSE(fs::exists(root / "d/all/link"));
  EXPECT_FALSE(fs::is_symlink(root / "d/all/link"));
  EXPECT_FALSE(fs::exists(absolute));
  EXPECT_FALSE(fs::exists(root / "x"));
  EXPECT_FALSE(fs::exists(root / "d/x"));
  EXPECT_FALSE(fs::exists(pwned));
  EXPECT_EQ(read("outside/target"), "outside file");
  EXPECT_EQ(read("c/hostile.tar"), before);
}

}  // namespace
