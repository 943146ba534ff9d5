// Painting the windows: file lines, header, title, footer, scroll bar, the
// title picture, and the selection bar moving between the windows.
#include "windowfixture.h"
#include "windows/state.h"
#include "windows/titlepicture.h"

namespace {

class Display : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    sortState.key = sortByName;
  }

  // Year offset from 1980 in bits 9 and up, month in bits 5 to 8, day in bits 0 to 4. For example,
  // 2020-01-02 gives 40<<9 | 1<<5 | 2 = 20514.
  static uint16_t dosDate(int year, int month, int day) {
    return static_cast<uint16_t>(((year - 1980) << 9) | (month << 5) | day);
  }

  // The formatted line of a record put at index 0 of window 1.
  static std::string lineOf(const FileRecord& r) {
    // Overwrites index 0 of window 1 and formats that line into a local buffer of lineBufferSize.
    putRecord(1, 0, r);
    char text[lineBufferSize];
    formatLine(1, 0, text);
    return text;
  }
};

TEST_F(Display, FileLineCellForCell) {
  makeFile("NAME.EXT", 1234567, {1991, 3, 5, 14, 7});
  ASSERT_EQ(dosSetAttr("C:\\NAME.EXT", attrArchive | attrReadOnly), dosOk);
  show("C:\\");
  ASSERT_EQ(nameOf(0, 1), "NAME.EXT");
  // The list starts at screen row 4 with index 0 ("<DRIVES>"), so index 1 is row 5. The date reads
  // month, day, year (03 05 91), the time is 24-hour, and "aR" are the attribute letters from
  // column 34.
  EXPECT_EQ(listRow(0, 1), " NAME     EXT 1234567 030591 14:07aR  ");
  EXPECT_EQ(cell(5, 1).attr, color(colorNormalFile));
  EXPECT_EQ(listRow(0, 0), " <DRIVES>       <DIR>                 ");
  EXPECT_EQ(cell(4, 1).attr, color(colorSelectedFile));
}

TEST_F(Display, YearsShowTwoDigitsAndLaterYearsShow80) {
  struct Case {
    int year, month;
    const char* shown;
  } cases[] = {
      {1991, 3, "030591"}, {1999, 12, "120599"}, {2000, 1, "010500"}, {2001, 7, "070501"},
      {2026, 2, "020526"}, {2027, 2, "020580"}, {2107, 2, "020580"}, {2020, 13, "010520"},
  };
  for (const Case& c : cases) {
    FileRecord r;
    packName(r, "F.TXT");
    r.date = dosDate(c.year, c.month, 5);
    std::string line = lineOf(r);
    EXPECT_EQ(line.size(), 38u) << c.year;
    EXPECT_EQ(line.substr(22, 6), c.shown) << c.year << "-" << c.month;
  }
}

TEST_F(Display, AttributeLettersInOrder) {
  // The letters come in the fixed order a, R, H, S, each in its own column. attrArchiveMark adds
  // no letter.
  const std::pair<uint8_t, const char*> cases[] = {
      {0, "    "}, {attrArchive, "a   "}, {attrReadOnly | attrHidden | attrSystem, "RHS "},
      {attrArchive | attrReadOnly | attrHidden | attrSystem, "aRHS"}, {attrHidden | attrArchiveMark, "H   "},
  };
  for (const auto& [attrib, letters] : cases) {
    FileRecord r;
    packName(r, "F.TXT");
    r.attrib = attrib;
    EXPECT_EQ(lineOf(r).substr(34), letters);
  }
}

TEST_F(Display, DirectoryAndDriveColumns) {
  FileRecord dir;
  packName(dir, "DOS");
  dir.attrib = attrDirectory;
  // "<DIR>" starts at column 16, while the wider "<DRIVE>" starts one column earlier, at 15.
  EXPECT_EQ(lineOf(dir), " DOS            <DIR>                 ");
  EXPECT_EQ(lineOf(dir).substr(16, 5), "<DIR>");
  FileRecord drive;
  packName(drive, "[C]");
  drive.attrib = attrDriveMark;
  EXPECT_EQ(lineOf(drive), " [C]           <DRIVE>                ");
  EXPECT_EQ(lineOf(drive).substr(15, 7), "<DRIVE>");
}

// Sizes past seven digits show in kilobytes (rounded up) while those fit
// the seven columns, in megabytes beyond, then gigabytes: every line keeps
// its 38 characters and its attribute letters.
TEST_F(Display, LongSizesShowInKilobytesMegabytesOrGigabytes) {
  // Kilobytes round up: 10000000 / 1024 = 9765.6 shows 9766K, and 1023998976 is exactly 999999K.
  // One byte more no longer fits, so it shows megabytes, which are cut down: 976.56 shows 976M.
  // Gigabytes are also cut down: 1000000M / 1024 = 976.56 shows 976G.
  const std::pair<int64_t, const char*> cases[] = {
      {9999999, "9999999"},   {10000000, "  9766K"},   {12345678, " 12057K"},
      {1023998976, "999999K"}, {1023998977, "   976M"}, {2147483647, "  2047M"},
      {4831838208LL, "  4608M"}, {999999LL << 20, "999999M"}, {1000000LL << 20, "   976G"},
  };
  for (const auto& [size, shown] : cases) {
    FileRecord r;
    packName(r, "VIDEO.MKV");
    r.size = size;
    r.attrib = attrArchive | attrReadOnly;
    r.date = dosDate(2020, 1, 2);
    const std::string line = lineOf(r);
    EXPECT_EQ(line, std::string(" VIDEO    MKV ") + shown + " 010220 00:00aR  ") << size;
  }
}

TEST_F(Display, FooterShowsWholeKilobytes) {
  makeDir("SMALL");
  makeDir("ONEK");
  makeFile("SMALL/A.TXT", 1023);
  makeFile("ONEK/B.TXT", 2047);
  show("C:\\SMALL");
  // The footer cuts to whole kilobytes: 1023 bytes show 0K and 2047 show 1K, unlike the list's
  // rounding up.
  EXPECT_EQ(text(24, 1, 23), " dir:    0K  tag:    0K");
  EXPECT_EQ(text(24, 24, 7), "  left:");
  EXPECT_EQ(cell(24, 1).attr, color(colorWindowBorders));
  show("C:\\ONEK");
  EXPECT_EQ(text(24, 1, 23), " dir:    1K  tag:    0K");
}

TEST_F(Display, FooterOfAnyLengthKeepsToItsRow) {
  makeFile("A.TXT", 2048);
  show("C:\\");
  WindowState& state = windows[0];
  // Totals past 99999K show in megabytes, past 99999M in gigabytes, so
  // the footer keeps its columns and the free space of a large disk reads
  // whole (76 GB: 77824M).
  state.dirBytes = 204800L * 1024;
  state.freeBytes = 76LL << 30;
  drawWindow(0);
  EXPECT_EQ(text(24, 1, 39), " dir:  200M  tag:    0K  left:77824M   ");
  EXPECT_EQ(cell(24, 40).ch, 0xDE);
  // Tagging rewrites the total where this footer shows it, "tag:" intact.
  ASSERT_EQ(nameOf(0, 1), "A.TXT");
  toggleTag(1);
  EXPECT_EQ(text(24, 1, 39), " dir:  200M  tag:    2K  left:77824M   ");
  // A.TXT's 2048 bytes are already tagged. Untagging takes them off the new total and tagging adds
  // them back, so the footer shows exactly 200M.
  state.taggedBytes = 204800L * 1024;
  toggleTag(1);
  toggleTag(1);
  EXPECT_EQ(text(24, 1, 39), " dir:  200M  tag:  200M  left:77824M   ");
  // 200 << 40 bytes is 204800G. That takes six digits, so the trailing spaces shrink to two and
  // the footer stays 39 cells wide.
  state.freeBytes = 200LL << 40;
  untagAll();
  EXPECT_EQ(text(24, 1, 39), " dir:  200M  tag:    0K  left:204800G  ");
  // A shorter footer leaves nothing of the longer one behind.
  state.dirBytes = 0;
  state.freeBytes = 0;
  drawWindow(0);
  EXPECT_EQ(text(24, 1, 39), " dir:    0K  tag:    0K  left:    0K   ");
  EXPECT_EQ(cell(24, 40).ch, 0xDE);
}

TEST_F(Display, HeaderRowAndCentredTitle) {
  setenv("VELTRANO_LABELS", "C=DISK1", 1);
  mapDrives("C=" + driveC.string());
  makeDir("WORK");
  show("C:\\WORK");
  // Row 2 holds the mask at the left, the volume label near the middle and the sort key at the
  // right, each checked for its own colour. The path on row 3 is centred with the odd space on the
  // right: 15 + 7 + 16.
  EXPECT_EQ(text(2, 1, 38), " *.*" + std::string(10, ' ') + "DISK1" + std::string(13, ' ') + "name  ");
  EXPECT_EQ(cell(2, 2).attr, color(colorNormalMessage));
  EXPECT_EQ(cell(2, 15).attr, color(colorHighlightedText));
  EXPECT_EQ(cell(2, 33).attr, color(colorNormalMessage));
  EXPECT_EQ(text(3, 1, 38), std::string(15, ' ') + "C:\\WORK" + std::string(16, ' '));
  EXPECT_EQ(cell(3, 1).attr, color(colorWindowBorders));
}

TEST_F(Display, FrameColumns) {
  show("C:\\");
  // The frame cell's colour is the border colour's background bits (4 to 6), taken as a foreground
  // on black.
  uint8_t edge = (color(colorWindowBorders) >> 4) & 0x07;
  for (int row = 2; row <= 24; ++row) EXPECT_EQ(cell(row, 0), (Cell{0xDE, edge})) << row;
  for (int row = 2; row <= 24; ++row) EXPECT_EQ(cell(row, 40), (Cell{0xDE, edge})) << row;
  EXPECT_EQ(cell(2, 39), (Cell{' ', color(colorWindowBorders)}));
}

TEST_F(Display, LongPathIsCutToTheWindow) {
  std::string deep = "ABCDEFGH/ABCDEFGH/ABCDEFGH/ABCDEFGH/ABCDEFGH";
  makeDir(deep);
  std::string path = "C:\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH";
  loadWindow("C:\\", 0, 0);
  loadWindow(path.c_str(), 1, 0);
  ASSERT_STREQ(windows[1].path, path.c_str());
  refreshScreen(0, refreshDrawLeft | refreshDrawRight);
  // The 46-character path shows only its first 38 characters, and column 79 stays blank.
  EXPECT_EQ(text(3, 41, 38), path.substr(0, 38));
  EXPECT_EQ(text(3, 79, 1), " ");
}

TEST_F(Display, ShortListThumbFillsTheBar) {
  makeFile("A.TXT", 1);
  show("C:\\");
  // With fewer entries than the 20 list rows, the thumb fills rows 4 to 23.
  for (int row = 4; row <= 23; ++row) EXPECT_EQ(cell(row, 39), (Cell{0xDB, color(colorScrollBar)})) << row;
  EXPECT_EQ(windows[0].thumbFirst, 4);
  EXPECT_EQ(windows[0].thumbLast, 23);
}

TEST_F(Display, LongListThumbAndTrack) {
  std::vector<std::string> files;
  for (int i = 0; i < 100; ++i) files.push_back("F" + std::to_string(100 + i));
  putFiles(0, files);
  refreshScreen(0, refreshDrawLeft | refreshDrawRight);
  // For 100 entries the thumb is 20 × 20 / 100 = 4 rows (4 to 7). After goEnd, top is 100 − 20 =
  // 80 and the thumb moves to rows 20 to 23.
  EXPECT_EQ(windows[0].thumbFirst, 4);
  EXPECT_EQ(windows[0].thumbLast, 7);
  uint8_t track = 0x07;  // colors9 70h with its colours exchanged
  EXPECT_EQ(cell(8, 39), (Cell{0xDB, track}));
  EXPECT_EQ(cell(7, 39), (Cell{0xDB, color(colorScrollBar)}));
  goEnd();
  EXPECT_EQ(windows[0].top, 80);
  EXPECT_EQ(windows[0].thumbFirst, 20);
  EXPECT_EQ(windows[0].thumbLast, 23);
  // holdZones records the rows just above and below the list and each window's bar column and
  // thumb. Window 1 has no thumb, so its entry is −1.
  EXPECT_EQ(holdZones.rowAbove, 3);
  EXPECT_EQ(holdZones.rowBelow, 24);
  EXPECT_EQ(holdZones.barColumn[0], 39);
  EXPECT_EQ(holdZones.thumbFirst[0], 20);
  EXPECT_EQ(holdZones.thumbLast[0], 23);
  EXPECT_EQ(holdZones.thumbFirst[1], -1);
}

TEST_F(Display, InvisibleTagColourShowsAMarker) {
  // Foreground equals background, so tagged text in this colour is invisible. A tagged line off
  // the bar then shows character 16 at column 1 in the normal colour.
  settings.colors[colorMarkedFile] = 0x77;
  makeFile("A.TXT", 10);
  makeFile("B.TXT", 10);
  show("C:\\");
  gotoIndex(1, 1);
  ASSERT_EQ(toggleTag(activeRow()), 1);
  EXPECT_EQ(cell(5, 1), (Cell{' ', color(colorSelectedMarked)}));
  moveDown();
  EXPECT_EQ(cell(5, 1), (Cell{16, color(colorNormalFile)}));
  EXPECT_EQ(cell(5, 2), (Cell{'A', color(colorNormalFile)}));
  drawList(0);
  EXPECT_EQ(cell(5, 1), (Cell{16, color(colorNormalFile)}));
  EXPECT_EQ(cell(5, 2), (Cell{'A', color(colorNormalFile)}));

  // Under the bar the marker blinks when the tagged bar colour hides text too.
  settings.colors[colorSelectedMarked] = 0x44;
  moveUp();
  EXPECT_EQ(cell(5, 1), (Cell{16, static_cast<uint8_t>(color(colorNormalFile) | 0x80)}));
  EXPECT_EQ(cell(5, 2), (Cell{'A', color(colorNormalFile)}));
}

TEST_F(Display, TaggedLinesInTheirColours) {
  makeFile("A.TXT", 10);
  show("C:\\");
  gotoIndex(1, 1);
  toggleTag(activeRow());
  EXPECT_EQ(cell(5, 2).attr, color(colorSelectedMarked));
  moveUp();
  EXPECT_EQ(cell(5, 2).attr, color(colorMarkedFile));
  EXPECT_EQ(cell(5, 1).ch, ' ');
}

// Window 1 was never loaded: it shows the title picture from row 4, column 41, and refuses
// activation, so the bar stays in window 0.
TEST_F(Display, EmptyWindowShowsTheTitlePictureAndRefusesTheBar) {
  show("C:\\");
  for (int row = 0; row < titleRows; ++row)
    for (int col = 0; col < titleCols; ++col)
      ASSERT_EQ(cell(4 + row, 41 + col), titlePicture[row][col]) << row << "," << col;
  EXPECT_EQ(cell(4, 71), (Cell{' ', 0x17}));
  EXPECT_EQ(activateWindow(1), 0);
  EXPECT_EQ(activeWindow, 0);
  EXPECT_EQ(cell(4, 1).attr, color(colorSelectedFile));
}

TEST_F(Display, ActivateMovesTheBarAndRefreshKeepsBothRows) {
  putFiles(0, {"A", "B", "C", "D"});
  putFiles(1, {"E", "F", "G"});
  refreshScreen(0, refreshDrawLeft | refreshDrawRight);
  gotoIndex(2, 1);
  ASSERT_EQ(activateWindow(1), 1);
  EXPECT_EQ(activeWindow, 1);
  EXPECT_EQ(windows[0].cursorRow, 2);
  EXPECT_EQ(cell(6, 2).attr, color(colorNormalFile));
  EXPECT_EQ(cell(4, 42).attr, color(colorSelectedFile));
  moveDown();
  // The bar's current row is copied into cursorRow before the refresh, so the refresh keeps that
  // row for window 1.
  windows[1].cursorRow = static_cast<int16_t>(activeRow());
  refreshScreen(1, refreshDrawLeft | refreshDrawRight | refreshCommandBar);
  EXPECT_EQ(windows[0].cursorRow, 2);
  EXPECT_EQ(windows[1].cursorRow, 1);
  EXPECT_EQ(activeRow(), 1);
  EXPECT_EQ(cell(5, 42).attr, color(colorSelectedFile));
  EXPECT_EQ(cell(6, 2).attr, color(colorNormalFile));
  // Coming back to window 0 brings back its saved row 2 and draws the bar there again.
  ASSERT_EQ(activateWindow(0), 1);
  EXPECT_EQ(activeRow(), 2);
  EXPECT_EQ(cell(6, 2).attr, color(colorSelectedFile));
  EXPECT_EQ(text(0, 0, 10), " UnTagAll ");
}

TEST_F(Display, ABarRowFromATallerScreenComesBackWithinTheList) {
  std::vector<std::string> files;
  for (int i = 0; i < 30; ++i) files.push_back("F" + std::to_string(100 + i));
  putFiles(0, {"A"});
  putFiles(1, files);
  refreshScreen(0, refreshDrawLeft | refreshDrawRight);
  // A saved row of 25 lies past the 20 list rows, so activation brings it to 19, the last row
  // (index 19, F119).
  windows[1].cursorRow = 25;
  ASSERT_EQ(activateWindow(1), 1);
  EXPECT_EQ(activeRow(), 19);
  EXPECT_EQ(windows[1].cursorRow, 19);
  EXPECT_EQ(text(23, 42, 4), "F119");
  EXPECT_EQ(cell(23, 42).attr, color(colorSelectedFile));
  EXPECT_EQ(nameOf(1, currentIndex()), "F119");
}

TEST_F(Display, OutputWindowKeptGoesBackOnceToItsWindowAndRow) {
  setOutputToWindow(0);
  setActiveRow(3);
  {
    // Built without a window, the guard restores at the end of its scope the window active by then
    // (1), with the cursor column at 0 and row 3 kept.
    const OutputWindowKept kept;
    fullScreenWindow();
    gotoXY(10, 20);
    activeWindow = 1;
  }
  // The window active by then, at the row the cursor had.
  EXPECT_EQ(screen.winLeft, windows[1].left);
  EXPECT_EQ(screen.winTop, windows[1].topRow);
  EXPECT_EQ(screen.curX, 0);
  EXPECT_EQ(activeRow(), 3);

  {
    OutputWindowKept kept(0);
    fullScreenWindow();
    // After an early restore(), the end of the scope does not restore again, so the later row 5
    // stays.
    kept.restore();
    EXPECT_EQ(screen.winLeft, windows[0].left);
    // Drawn after the early restore: the end of the scope leaves it be.
    setActiveRow(5);
  }
  EXPECT_EQ(screen.winLeft, windows[0].left);
  EXPECT_EQ(activeRow(), 5);
}

TEST_F(Display, RefreshRereadsByModeBits) {
  makeFile("A.TXT", 1);
  show("C:\\");
  makeFile("B.TXT", 1);
  // Drawing alone does not read the directory again; B.TXT appears only once the read bits are
  // given. Window 1 stays empty, with lastIndex −1.
  refreshScreen(0, refreshDrawLeft);
  EXPECT_EQ(indexOf(0, "B.TXT"), -1);
  refreshScreen(0, refreshReadLeft | refreshDrawLeft | refreshReadRight | refreshDrawRight);
  EXPECT_NE(indexOf(0, "B.TXT"), -1);
  EXPECT_EQ(windows[1].lastIndex, -1);
  EXPECT_EQ(listRow(0, 2), " B        TXT       1 061520 12:00a   ");
}

}  // namespace
