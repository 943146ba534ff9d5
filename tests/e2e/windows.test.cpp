// The directory windows end to end: VELTRANO in a pseudo-terminal over a
// temporary drive C:, its file lines, tagging totals, go to name and the
// mouse.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/testdir.h"
#include "support/veltranoe2e.h"

namespace fs = std::filesystem;

namespace {

// Each test gets a drive C: holding SUB, DOCS and a COMLIST.TXT that sorts by name and opens
// C:\SUB on the right. That COMLIST.TXT is 18 + 17 = 35 bytes, and it counts in the left window's
// totals.
class Windows : public VeltranoE2e {
 protected:
  void SetUp() override {
    VeltranoE2e::SetUp();
    makeDir("SUB");
    makeDir("DOCS");
    // Sorted by name, so that the lines come in a known order; the right
    // window shows a subdirectory.
    write("COMLIST.TXT", "sortorder=byname\r\nrightdir=C:\\SUB\r\n");
  }

  // Writes size bytes of 'x' and then sets the modification time, so the size and date columns
  // come out known.
  void makeFile(const std::string& name, size_t size, int year, int month, int day, int hour, int minute) {
    write(name, std::string(size, 'x'));
    setModified(drive / name, year, month, day, hour, minute);
  }

  // Waits for <PARENT>, the first line of the right window's subdirectory listing.
  Pty start() { return startVeltrano("<PARENT>"); }
};

TEST_F(Windows, FileLinesAreThirtyEightCharacters) {
  makeFile("NAME.EXT", 1234567, 1991, 3, 5, 14, 7);
  // Removing every write bit is what brings the R letter; OLD2000 and LATER keep their write bits
  // and show no R.
  fs::permissions(drive / "NAME.EXT", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  makeFile("OLD2000.TXT", 5, 2000, 1, 2, 10, 30);
  makeFile("LATER.TXT", 1, 2099, 12, 31, 23, 59);
  makeFile("SUB/INNER.DAT", 2048, 2001, 7, 4, 9, 5);
  Pty pty = start();

  // Lines of the left window span columns 1 to 38. The root opens with <DRIVES> under the bar,
  // then DOCS before COMLIST.TXT, so directories come before files.
  EXPECT_EQ(cells(pty, 4, 1, 38), " <DRIVES>       <DIR>                 ");
  EXPECT_TRUE(barOn(pty, 4));
  EXPECT_EQ(cells(pty, 5, 1, 38), " DOCS           <DIR>                 ");
  int name = rowOf(pty, " NAME");
  ASSERT_GT(name, 0) << pty.screenText();
  // The name is padded to eight characters, then come the extension, a size right-aligned in seven
  // digits, the date as MMDDYY, the time and the attribute letters. For example, 1991-03-05 14:07
  // reads 030591 14:07.
  EXPECT_EQ(cells(pty, name, 1, 38), " NAME     EXT 1234567 030591 14:07aR  ");
  EXPECT_EQ(cells(pty, rowOf(pty, " OLD2000"), 1, 38), " OLD2000  TXT       5 010200 10:30a   ");
  EXPECT_EQ(cells(pty, rowOf(pty, " LATER"), 1, 38), " LATER    TXT       1 123180 23:59a   ");
  // Column 39, just past the 38-character line, is the column the drag test grabs the thumb in.
  EXPECT_EQ(pty.cellAt(name, 39).text, "\u2588");

  // The title centres C:\SUB in the 38 columns: 16 + 6 + 16.
  EXPECT_EQ(cells(pty, 3, 41, 38), std::string(16, ' ') + "C:\\SUB" + std::string(16, ' '));
  EXPECT_EQ(cells(pty, 4, 41, 38), " <PARENT>       <DIR>                 ");
  EXPECT_EQ(cells(pty, 5, 41, 38), " INNER    DAT    2048 070401 09:05a   ");
  // The 2048 bytes of INNER.DAT are the right window's whole total, shown as 2K.
  EXPECT_EQ(cells(pty, 24, 41, 23), " dir:    2K  tag:    0K");
  EXPECT_EQ(cells(pty, 2, 73, 4), "name");
  quit(pty);
}

// A size past seven digits shows in kilobytes: the line keeps its 38
// characters and its attribute letters.
TEST_F(Windows, ALongSizeKeepsTheAttributeLetters) {
  write("VIDEO.MKV", "");
  fs::resize_file(drive / "VIDEO.MKV", 12345678);
  setModified(drive / "VIDEO.MKV", 2020, 1, 2, 3, 4);
  fs::permissions(drive / "VIDEO.MKV", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  Pty pty = start();
  const int row = rowOf(pty, " VIDEO");
  ASSERT_GT(row, 0) << pty.screenText();
  // 12,345,678 bytes / 1024 = 12056.3, which the line shows as 12057K.
  EXPECT_EQ(cells(pty, row, 1, 38), " VIDEO    MKV  12057K 010220 03:04aR  ");
  // The total adds bytes before dividing: 12,345,678 + 35 for COMLIST.TXT = 12,345,713, or
  // 12056.4K, shown as 12056K, one less than the line.
  EXPECT_EQ(cells(pty, 24, 1, 23), " dir:12056K  tag:    0K") << "totals keep bytes";
  quit(pty);
}

TEST_F(Windows, TaggingTotalsAndGoToName) {
  makeFile("README.TXT", 3000, 2020, 1, 1, 0, 0);
  makeFile("RED.BAT", 2048, 2020, 1, 1, 0, 0);
  makeFile("ALPHA", 11264, 2020, 1, 1, 0, 0);
  Pty pty = start();
  // README sorts before RED because A comes before D.
  int readme = rowOf(pty, " README");
  int red = rowOf(pty, " RED ");
  ASSERT_GT(readme, 0) << pty.screenText();
  ASSERT_GT(red, 0);

  pty.type("g");
  ASSERT_TRUE(pty.waitForText("Enter name of the file to jump to: ")) << pty.screenText();
  // Each letter moves the bar to the first name matching what has been typed so far: r and re find
  // README, and red finds RED.
  pty.type("r");
  EXPECT_TRUE(pty.waitUntil([&] { return barOn(pty, readme); })) << pty.screenText();
  pty.type("e");
  pty.type("d");
  EXPECT_TRUE(pty.waitUntil([&] { return barOn(pty, red); })) << pty.screenText();
  // No name starts with REDX, so the letter stays in the prompt and the bar stays on RED.
  pty.type("x");
  EXPECT_TRUE(pty.waitForText("jump to: REDX")) << pty.screenText();
  EXPECT_TRUE(barOn(pty, red));
  pty.type(keys::enter);
  EXPECT_TRUE(pty.waitForText("Clear all tagged files.")) << pty.screenText();

  // F9 tags the file under the bar: RED's 2048 bytes give 2K, and the tagged line under the bar
  // shows 0x4E.
  pty.type(keys::f(9));
  EXPECT_TRUE(pty.waitUntil([&] { return cells(pty, 24, 14, 10) == "tag:    2K"; })) << pty.screenText();
  EXPECT_EQ(pty.cellAt(red, 2).attr(), 0x4E);
  // t tags every file: 3000 + 2048 + 11264 + 35 = 16347 bytes, or 15.96K, shown as 15K. README,
  // tagged but not under the bar, takes 0x1F, while the DOCS directory on row 5 stays at 0x17.
  pty.type("t");
  // COMLIST.TXT is a file too.
  EXPECT_TRUE(pty.waitUntil([&] { return cells(pty, 24, 14, 10) == "tag:   15K"; })) << pty.screenText();
  EXPECT_EQ(pty.cellAt(readme, 2).attr(), 0x1F);
  EXPECT_EQ(pty.cellAt(5, 2).attr(), 0x17);
  // u untags everything: the total drops to 0K and README goes back to 0x17.
  pty.type("u");
  EXPECT_TRUE(pty.waitUntil([&] { return cells(pty, 24, 14, 10) == "tag:    0K"; })) << pty.screenText();
  EXPECT_EQ(pty.cellAt(readme, 2).attr(), 0x17);
  quit(pty);
}

TEST_F(Windows, MouseMovesTheBarAndSwitchesWindows) {
  makeFile("A.TXT", 1, 2020, 1, 1, 0, 0);
  makeFile("B.TXT", 1, 2020, 1, 1, 0, 0);
  makeFile("SUB/C.TXT", 1, 2020, 1, 1, 0, 0);
  Pty pty = start();
  int b = rowOf(pty, " B ");
  ASSERT_GT(b, 0) << pty.screenText();

  pty.type(keys::click(b, 10));
  EXPECT_TRUE(pty.waitUntil([&] { return barOn(pty, b); })) << pty.screenText();
  EXPECT_FALSE(barOn(pty, 4));

  // The title line is Up, the footer Down.
  pty.type(keys::click(3, 10));
  // A click on title row 3 moves the bar up one line, and a click on footer row 24 moves it back
  // down.
  EXPECT_TRUE(pty.waitUntil([&] { return barOn(pty, b - 1); })) << pty.screenText();
  pty.type(keys::click(24, 10));
  EXPECT_TRUE(pty.waitUntil([&] { return barOn(pty, b); })) << pty.screenText();

  // A row of the other window takes the bar there.
  pty.type(keys::click(5, 50));
  // Row 5 at column 50 lies in the right window, whose lines start at column 41.
  EXPECT_TRUE(pty.waitUntil([&] { return barOn(pty, 5, 41); })) << pty.screenText();
  EXPECT_FALSE(barOn(pty, b));
  // Left returns to the left window, where the bar has kept row b.
  pty.type(keys::left);
  EXPECT_TRUE(pty.waitUntil([&] { return barOn(pty, b); })) << pty.screenText();
  quit(pty);
}

TEST_F(Windows, DraggingTheThumbScrollsTheList) {
  for (int i = 100; i < 200; ++i) makeFile("F" + std::to_string(i), 1, 2020, 1, 1, 0, 0);
  Pty pty = start();
  // 106 entries in 20 rows: each row of the bar is 106 / 19 = 5 entries.
  std::string drag = keys::mousePress(4, 39);
  for (int row = 5; row <= 14; ++row) drag += keys::mouseDrag(row, 39);
  pty.type(drag);
  pty.type(keys::mouseRelease(14, 39));
  // The list should then start at F145, with the bar on its top row.
  EXPECT_TRUE(pty.waitUntil([&] { return cells(pty, 4, 1, 5) == " F145"; })) << pty.screenText();
  EXPECT_TRUE(pty.waitUntil([&] { return barOn(pty, 4); })) << pty.screenText();
  EXPECT_EQ(pty.cellAt(16, 39).attr(), 0x0F);
  quit(pty);
}

TEST_F(Windows, DriveListFromTheDrivesLine) {
  Pty pty = start();
  ASSERT_TRUE(barOn(pty, 4));
  pty.type(keys::f(3));
  ASSERT_TRUE(pty.waitForText("<DRIVE>")) << pty.screenText();
  // 15 + 8 + 15 centres <DRIVES> in 38 columns. Only drives A and C are listed, so row 6 stays
  // blank.
  EXPECT_EQ(cells(pty, 3, 1, 38), std::string(15, ' ') + "<DRIVES>" + std::string(15, ' '));
  EXPECT_EQ(cells(pty, 4, 1, 38), " [A]           <DRIVE>                ");
  EXPECT_EQ(cells(pty, 5, 1, 38), " [C]           <DRIVE>                ");
  EXPECT_EQ(cells(pty, 6, 1, 38), std::string(38, ' '));
  quit(pty);
}

TEST_F(Windows, ClickOnTheBarRowOfADirectoryShowsItOnThatSide) {
  makeFile("DOCS/NOTE.TXT", 1, 2020, 1, 1, 0, 0);
  Pty pty = start();
  ASSERT_EQ(cells(pty, 5, 1, 5), " DOCS");
  // The first click only moves the bar to DOCS.
  pty.type(keys::click(5, 10));
  ASSERT_TRUE(pty.waitUntil([&] { return barOn(pty, 5); })) << pty.screenText();
  // The right half of the left window: the directory goes to the right.
  pty.type(keys::click(5, 30));
  // Column 30 lies in the right half of the left window, which spans columns 1 to 38. So a second
  // click on the bar's row opens DOCS in the right window.
  EXPECT_TRUE(pty.waitUntil([&] { return cells(pty, 3, 41, 38).find("C:\\DOCS") != std::string::npos; }))
      << pty.screenText();
  EXPECT_EQ(cells(pty, 5, 41, 38), " NOTE     TXT       1 010120 00:00a   ");
  quit(pty);
}

}  // namespace
