// Reading directories and the drive list into a window, and the two name
// tests the readers use.
#include "windowfixture.h"
#include "windows/state.h"

namespace {

struct MaskCase {
  const char* mask;
  const char* name;
  int expected;
};

TEST(MatchMask, FollowsTheTwoPhaseRules) {
  const MaskCase cases[] = {
      {"*.*", "README.TXT", 1}, {"*.*", "README", 1},   {"*", "README", 1},     {"*", "A.B", 0},
      {"???.*", "AB.TXT", 0},   {"???.*", "ABC.TXT", 1}, {"A*.*", "A.TXT", 1},  {"A*.*", "B.TXT", 0},
      {"*.??", "A.B", 0},       {"*.??", "A.BC", 1},    {"*.COM", "X.COM", 1}, {"*.COM", "X.EXE", 0},
      {"*.COM", "COM", 0},      {"", "A.B", 0},         {"", "README", 0},     {"A?C.*", "ABC", 1},
      {"*.T*", "A.TXT", 1},     {"*.T*", "A.DOC", 0},   {"readme.*", "README", 0},
  };
  for (const MaskCase& c : cases) EXPECT_EQ(matchMask(c.mask, c.name), c.expected) << c.mask << " " << c.name;
}

// Only checks that an empty name gives 0 or 1, not which one.
TEST(MatchMask, EmptyNameIsSafe) {
  for (const char* mask : {"*.*", "?", "*", "?.?", "A"}) EXPECT_LE(matchMask(mask, ""), 1);
}

TEST(ArchiveKindOf, EndingDecides) {
  // Clears settings first, so an arcext left over from another test cannot add a kind of its own
  // to the first table.
  resetProgramState();
  // The last name's ending decides, in any case ("X.zip" is 2). A name that only equals an ending,
  // or whose ending has another dot before it ("A.ZIP.ZIP", "X.ZIP.BAK"), is 0. A path's earlier
  // components do not count.
  const std::pair<const char*, int> cases[] = {
      {"PROGRAM.ZIP", 2}, {"ZIP.DOC", 0}, {"X.ARC", 1}, {"X.LZH", 3},     {"X.ZIP.BAK", 0},
      {"X.zip", 2},       {"ARC", 0},     {"X.ARCH", 0}, {"A.ZIP.ZIP", 0}, {"LZH", 0},
      {"C:\\OLD.ZIP\\A.TXT", 0},  {"C:\\OLD.ZIP\\B.LZH", 3}, {"C:\\X.Y\\ZIP", 0},
  };
  for (const auto& [name, kind] : cases) EXPECT_EQ(archiveKindOf(name), kind) << name;
  // The arcext type: its own extension only, whatever its length.
  const struct {
    const char* arcext;
    const char* name;
    int kind;
  } arcext[] = {
      {"PAK", "X.PAK", 1}, {"PAK", "X.ARC", 0}, {"PA", "X.PA", 1},     {"PA", "X.PAK", 0},
      {"PACKS", "X.PAC", 0}, {"", "FOO.TXT", 0}, {"", "FOO", 0},     {"ZIP", "X.ZIP", 1},
  };
  // With arcext set, only that exact ending gives kind 1: "PA" refuses "X.PAK", and "PAK" makes
  // "X.ARC" 0. "ZIP" turns X.ZIP from 2 into 1, so the arcext test wins over the built-in endings.
  for (const auto& c : arcext) {
    settings.arcext = c.arcext;
    EXPECT_EQ(archiveKindOf(c.name), c.kind) << c.arcext << " " << c.name;
  }
  // The loop leaves settings.arcext set to "ZIP", so the state is cleared again for the tests that
  // follow.
  resetProgramState();
}

// Sorted by name, so that listings come out in a known order.
class Directory : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    sortState.key = sortByName;
  }
};

// A root listing starts with "<DRIVES>" and a subdirectory with "<PARENT>", then directories, then
// files. With only the parent line, lastIndex is 0, so it is the index of the last record, not a
// count.
TEST_F(Directory, RootListsDrivesLineOtherDirectoriesTheParent) {
  makeDir("SUB");
  makeFile("A.TXT", 10);
  loadWindow("C:\\", 0, 0);
  EXPECT_STREQ(windows[0].path, "C:\\");
  EXPECT_EQ(names(0), (std::vector<std::string>{"<DRIVES>", "SUB", "A.TXT"}));
  loadWindow("C:\\SUB", 0, 0);
  EXPECT_STREQ(windows[0].path, "C:\\SUB");
  EXPECT_EQ(names(0), (std::vector<std::string>{"<PARENT>"}));
  EXPECT_EQ(record(0, 0).attrib, attrDirectory);
  EXPECT_EQ(windows[0].lastIndex, 0);
}

// The mask filters files only, so TOOLS stays listed. dirBytes adds just the listed files: 1000 +
// 500 = 1500, without C.EXE's 7000.
TEST_F(Directory, MaskAppliesToFilesOnlyAndDirBytesCountsListedFiles) {
  makeDir("TOOLS");
  makeFile("A.COM", 1000);
  makeFile("B.COM", 500);
  makeFile("C.EXE", 7000);
  fileMask = "*.COM";
  loadWindow("C:\\", 0, 0);
  EXPECT_EQ(names(0), (std::vector<std::string>{"<DRIVES>", "TOOLS", "A.COM", "B.COM"}));
  EXPECT_EQ(windows[0].dirBytes, 1500);
}

TEST_F(Directory, MaskEdgeCases) {
  makeFile("AB.TXT", 1);
  makeFile("A.TXT", 1);
  fileMask = "???.*";
  loadWindow("C:\\", 0, 0);
  EXPECT_EQ(indexOf(0, "AB.TXT"), -1);
  fileMask = "A*.*";
  loadWindow("C:\\", 0, 0);
  EXPECT_NE(indexOf(0, "A.TXT"), -1);
  // An empty mask leaves only directories: ONLY appears and neither .TXT file does.
  fileMask = "";
  makeDir("ONLY");
  loadWindow("C:\\", 0, 0);
  EXPECT_EQ(names(0), (std::vector<std::string>{"<DRIVES>", "ONLY"}));
}

TEST_F(Directory, ArchiveNamesAreMarked) {
  makeFile("PROGRAM.ZIP", 5);
  makeFile("ZIP.DOC", 5);
  makeDir("OLD.LZH");
  loadWindow("C:\\", 0, 0);
  // Only the archive ending adds attrArchiveMark; ZIP.DOC keeps its plain attrArchive.
  EXPECT_EQ(record(0, indexOf(0, "PROGRAM.ZIP")).attrib, attrArchive | attrArchiveMark);
  EXPECT_EQ(record(0, indexOf(0, "ZIP.DOC")).attrib, attrArchive);
  // A directory is never an archive, whatever its name.
  EXPECT_EQ(record(0, indexOf(0, "OLD.LZH")).attrib, attrDirectory);
}

TEST_F(Directory, RecordFieldsAndTotals) {
  makeDir("DOCS");
  makeFile("REPORT.TXT", 3000, {1991, 3, 5, 14, 7});
  loadWindow("C:\\", 0, 0);
  FileRecord file = record(0, indexOf(0, "REPORT.TXT"));
  // The unary plus passes each field to EXPECT_EQ as a plain value. The date packs (1991-1980)<<9
  // | 3<<5 | 5 = 5733. Shifting the time right by 5 drops its low five bits and leaves hour<<6 |
  // minute.
  EXPECT_EQ(+file.size, 3000);
  EXPECT_EQ(+file.date, ((1991 - 1980) << 9) | (3 << 5) | 5);
  EXPECT_EQ(+file.time >> 5, (14 << 6) | 7);
  EXPECT_EQ(file.tagged, 0);
  // Names are kept padded to eight characters, with the extension in its own field.
  EXPECT_STREQ(file.name, "REPORT  ");
  EXPECT_STREQ(file.ext, "TXT");
  FileRecord dir = record(0, indexOf(0, "DOCS"));
  EXPECT_EQ(+dir.size, 0);
  EXPECT_EQ(+dir.date, 0);
  EXPECT_EQ(+dir.time, 0);
  EXPECT_GT(windows[0].freeBytes, 0);
  EXPECT_EQ(windows[0].top, 0);
  EXPECT_EQ(windows[0].cursorRow, 0);
  EXPECT_EQ(windows[0].archiveType, 0);
}

// Tagging adds A.TXT's 4096 bytes, and reading the window again clears both that total and the
// record's tag.
TEST_F(Directory, ReadingAgainResetsTaggedBytes) {
  makeFile("A.TXT", 4096);
  show("C:\\");
  gotoIndex(indexOf(0, "A.TXT"), 1);
  ASSERT_EQ(toggleTag(activeRow()), 1);
  EXPECT_EQ(windows[0].taggedBytes, 4096);
  loadWindow("C:\\", 0, 0);
  EXPECT_EQ(windows[0].taggedBytes, 0);
  EXPECT_EQ(record(0, indexOf(0, "A.TXT")).tagged, 0);
}

// Totals past what 32 bits hold are whole, shown in megabytes where
// kilobytes would not fit the footer's five columns.
TEST_F(Directory, TotalsPastFourGigabytesAreWhole) {
  for (const char* name : {"HUGE1.DAT", "HUGE2.DAT"}) {
    std::ofstream(driveC / name).close();
    fs::resize_file(driveC / name, 3000000000ULL);
  }
  show("C:\\");
  // Two files of 3,000,000,000 bytes give 6,000,000,000, more than 32 bits hold. In the footer
  // that is 6e9 / 1048576 = 5722.04, shown as 5722M.
  EXPECT_EQ(windows[0].dirBytes, 6000000000LL);
  EXPECT_EQ(text(24, 1, 12), " dir: 5722M ");
  tagAll();
  EXPECT_EQ(windows[0].taggedBytes, 6000000000LL);
  // The footer keeps to its 39 cells; the right window's frame stays.
  EXPECT_EQ(text(24, 1, 30), " dir: 5722M  tag: 5722M  left:");
  // Column 40 holds the right window's frame character, as in the FrameColumns test.
  EXPECT_EQ(cell(24, 40).ch, 0xDE);
  untagAll();
  EXPECT_EQ(windows[0].taggedBytes, 0);
}

TEST_F(Directory, MaxfilesCutsTheListingSilently) {
  releaseStore();
  // A store of four records holds the "<DRIVES>" line and three of the six files, so lastIndex is
  // 3 and dirBytes is 3 × 100 = 300.
  openStore(4);
  for (const char* name : {"A1", "A2", "A3", "A4", "A5", "A6"}) makeFile(name, 100);
  loadWindow("C:\\", 0, 0);
  EXPECT_EQ(windows[0].lastIndex, 3);
  EXPECT_EQ(windows[0].dirBytes, 300);
}

TEST_F(Directory, UnenterableDirectoryListsTheCurrentOne) {
  makeDir("SUB");
  makeFile("SUB/IN.TXT", 1);
  loadWindow("C:\\SUB", 0, 0);
  // A path that does not exist leaves the window on the last good path and listing.
  loadWindow("C:\\NOWHERE", 0, 0);
  EXPECT_STREQ(windows[0].path, "C:\\SUB");
  EXPECT_EQ(names(0), (std::vector<std::string>{"<PARENT>", "IN.TXT"}));
  // A directory nobody may search cannot be entered either (root neither):
  // no empty listing of it.
  makeFile("LOCKED/SECRET.TXT", 1);
  // Without the execute bit the directory cannot be searched. Full rights are restored before the
  // checks, so the fixture can still remove it.
  fs::permissions(driveC / "LOCKED", fs::perms::owner_read | fs::perms::owner_write);
  loadWindow("C:\\LOCKED", 0, 0);
  fs::permissions(driveC / "LOCKED", fs::perms::owner_all);
  EXPECT_STREQ(windows[0].path, "C:\\SUB");
  EXPECT_EQ(names(0), (std::vector<std::string>{"<PARENT>", "IN.TXT"}));
}

TEST_F(Directory, ArchivePathLeavesTheWindowAsItWas) {
  makeFile("PACK.ZIP", 10);
  makeFile("A.TXT", 1);
  loadWindow("C:\\", 0, 0);
  std::vector<std::string> before = names(0);
  // A path into an archive leaves path and listing as they were.
  loadWindow("C:\\PACK.ZIP", 0, 0);
  EXPECT_STREQ(windows[0].path, "C:\\");
  EXPECT_EQ(names(0), before);
}

TEST_F(Directory, VolumeLabelWithoutItsDot) {
  // The label is set through VELTRANO_LABELS, and mapDrives is then called again for C. The stored
  // label keeps all eleven characters with no dot after the eighth.
  setenv("VELTRANO_LABELS", "C=VOLUMELABEL", 1);
  mapDrives("C=" + driveC.string());
  loadWindow("C:\\", 0, 0);
  EXPECT_STREQ(windows[0].volumeLabel, "VOLUMELABEL");
}

TEST_F(Directory, DriveListHoldsTheDrivesUpToTheFirstGap) {
  fs::create_directories(driveC / "e");
  mapDrives("C=" + driveC.string() + ";E=" + (driveC / "e").string());
  fillDriveTable();
  // With C and E mapped, the list is [A], [C]: D is missing, so E is left out. [A] is there
  // although this call did not map it.
  buildDriveList(1);
  EXPECT_STREQ(windows[1].path, "<DRIVES>");
  EXPECT_EQ(names(1), (std::vector<std::string>{"[A]", "[C]"}));
  EXPECT_EQ(record(1, 0).attrib, attrDriveMark);
  EXPECT_STREQ(record(1, 1).name, "[C]     ");

  // B, C and D leave no gap, so the list runs from A to D and lastIndex is 3.
  mapDrives("B=" + driveC.string() + ";C=" + driveC.string() + ";D=" + driveC.string());
  fillDriveTable();
  buildDriveList(1);
  EXPECT_EQ(names(1), (std::vector<std::string>{"[A]", "[B]", "[C]", "[D]"}));
  EXPECT_EQ(windows[1].lastIndex, 3);
}

TEST_F(Directory, RefreshKeepsADriveList) {
  makeFile("A.TXT", 1);
  show("C:\\");
  buildDriveList(1);
  refreshScreen(0, refreshReadLeft | refreshDrawLeft | refreshReadRight | refreshDrawRight);
  EXPECT_STREQ(windows[1].path, "<DRIVES>");
  EXPECT_EQ(names(1), (std::vector<std::string>{"[A]", "[C]"}));
  // Even with the read bits, window 1 stays a drive list: its title centres "<DRIVES>" (15 + 8 +
  // 15 = 38) and a drive line shows "<DRIVE>".
  EXPECT_EQ(text(3, 41, 38), std::string(15, ' ') + "<DRIVES>" + std::string(15, ' '));
  EXPECT_EQ(listRow(1, 1), " [C]           <DRIVE>                ");
}

TEST_F(Directory, LoadWithRedrawShowsAndActivatesTheWindow) {
  makeFile("A.TXT", 1);
  show("C:\\");
  // The second argument picks window 1 and the third draws it and makes it active. Its title
  // centres "C:\" in 17 + 3 + 18 cells, the bar moves to row 4 at column 41, and window 0's row 4
  // turns to the normal colour.
  loadWindow("C:\\", 1, 1);
  EXPECT_EQ(activeWindow, 1);
  EXPECT_EQ(text(3, 41, 38), std::string(17, ' ') + "C:\\" + std::string(18, ' '));
  EXPECT_EQ(cell(4, 41).attr, color(colorSelectedFile));
  EXPECT_EQ(cell(4, 1).attr, color(colorNormalFile));
}

}  // namespace
