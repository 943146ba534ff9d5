// Moving the bar, tagging, going to a name, and the mouse over the windows.
#include "main/mainloop.h"
#include "windowfixture.h"
#include "windows/state.h"

namespace {

// Local key values, compared with what windowKeyReader returns for pointer actions.
constexpr KeyCode keyUp = 0x4800, keyDown = 0x5000, keyPgUp = 0x4900, keyPgDn = 0x5100;
constexpr KeyCode keyF3 = 0x3D00, keyF4 = 0x3E00, keyF10 = 0x4400;

class Movement : public WindowTest {
 protected:
  // Names F10000 upward, all six characters wide, so substr(1, 6) of a list row reads one whole
  // name.
  static std::vector<std::string> numbered(int count) {
    std::vector<std::string> files;
    for (int i = 0; i < count; ++i) files.push_back("F" + std::to_string(10000 + i));
    return files;
  }

  // Puts the files into window 0 and redraws both sides so the rows and attributes can be checked.
  static void showFiles(const std::vector<std::string>& files, int32_t size = 100) {
    putFiles(0, files, size);
    refreshScreen(0, refreshDrawLeft | refreshDrawRight);
  }

  static void mouseAt(int row, int col, uint8_t buttons) { consoleScriptMouse(MouseEvent{row, col, buttons}); }
  // A press and a release at one cell, queued as two pointer events.
  static void click(int row, int col, uint8_t button = mouseLeft) {
    mouseAt(row, col, button);
    mouseAt(row, col, 0);
  }
};

TEST_F(Movement, DownOnTheLastAndUpOnTheFirstEntryStay) {
  // The list starts at screen row 4, so index 2 is drawn on row 6. Down there moves nothing and
  // does not scroll.
  showFiles({"A", "B", "C"});
  goEnd();
  EXPECT_EQ(currentIndex(), 2);
  moveDown();
  EXPECT_EQ(currentIndex(), 2);
  EXPECT_EQ(windows[0].top, 0);
  EXPECT_EQ(cell(6, 2).attr, color(colorSelectedFile));
  goHome();
  moveUp();
  EXPECT_EQ(currentIndex(), 0);
  EXPECT_EQ(cell(4, 2).attr, color(colorSelectedFile));
  EXPECT_EQ(cell(6, 2).attr, color(colorNormalFile));
}

// The window shows 20 rows, screen rows 4 to 23. Twenty Downs from Home reach index 20, so top
// becomes 1 with the bar on row 19. Nineteen Ups bring the bar to row 0 at index 1, and only the
// twentieth Up scrolls top back to 0.
TEST_F(Movement, DownScrollsAtTheBottomRow) {
  showFiles(numbered(30));
  gotoIndex(19, 1);
  ASSERT_EQ(activeRow(), 10);
  goHome();
  for (int i = 0; i < 20; ++i) moveDown();
  EXPECT_EQ(windows[0].top, 1);
  EXPECT_EQ(activeRow(), 19);
  EXPECT_EQ(listRow(0, 19).substr(1, 6), "F10020");
  EXPECT_EQ(cell(23, 2).attr, color(colorSelectedFile));
  EXPECT_EQ(listRow(0, 18).substr(1, 6), "F10019");
  EXPECT_EQ(cell(22, 2).attr, color(colorNormalFile));
  for (int i = 0; i < 19; ++i) moveUp();
  moveUp();
  EXPECT_EQ(windows[0].top, 0);
  EXPECT_EQ(activeRow(), 0);
  EXPECT_EQ(listRow(0, 0).substr(1, 6), "F10000");
}

// With 30 entries and 20 rows, the largest top is 10. The first PgDn from row 2 scrolls by 10. The
// second cannot scroll further and leaves the bar on index 12. PgUp behaves the same way in
// reverse.
TEST_F(Movement, PagesKeepTheBarRow) {
  showFiles(numbered(30));
  goHome();
  moveDown();
  moveDown();
  pageDown();
  EXPECT_EQ(windows[0].top, 10);
  EXPECT_EQ(activeRow(), 2);
  pageDown();
  EXPECT_EQ(windows[0].top, 10);
  EXPECT_EQ(currentIndex(), 12);
  pageUp();
  EXPECT_EQ(windows[0].top, 0);
  EXPECT_EQ(activeRow(), 2);
  pageUp();
  EXPECT_EQ(currentIndex(), 2);
}

// Five entries never scroll: End puts the bar on row 4, screen row 8. With 45 entries End makes
// top 25, which is 45 less 20, and puts the bar on row 19.
TEST_F(Movement, EndOnAShortListDoesNotScroll) {
  showFiles(numbered(5));
  goEnd();
  EXPECT_EQ(windows[0].top, 0);
  EXPECT_EQ(activeRow(), 4);
  EXPECT_EQ(cell(8, 2).attr, color(colorSelectedFile));
  showFiles(numbered(45));
  goEnd();
  EXPECT_EQ(windows[0].top, 25);
  EXPECT_EQ(activeRow(), 19);
}

// gotoIndex puts the entry on row 10 when it can, so index 50 gives top 40. Near the start top
// stops at 0, and near the end at 80, which is 100 less 20, so index 95 lands on row 15. Index 500
// ends on the last entry at row 19. With 0 as the second argument, the bar is drawn in the normal
// colour.
TEST_F(Movement, GotoIndexCentresWherePossible) {
  showFiles(numbered(100));
  const struct {
    int index, top, row;
  } cases[] = {{50, 40, 10}, {3, 0, 3}, {95, 80, 15}, {500, 80, 19}, {0, 0, 0}};
  for (const auto& c : cases) {
    gotoIndex(c.index, 1);
    EXPECT_EQ(windows[0].top, c.top) << c.index;
    EXPECT_EQ(activeRow(), c.row) << c.index;
    EXPECT_EQ(windows[0].cursorRow, c.row) << c.index;
    EXPECT_EQ(cell(4 + c.row, 2).attr, color(colorSelectedFile)) << c.index;
  }
  gotoIndex(60, 0);
  EXPECT_EQ(cell(4 + activeRow(), 2).attr, color(colorNormalFile));
}

// In name order the first two entries are the drive line and SUB, so toggleTag returns 0 for them
// and the total stays the same. Tagging A.TXT and B.TXT makes 4096 + 2048 = 6144, shown as 6 in
// the footer. Untagging A.TXT leaves 2048, shown as 2. The bar stays on row 0 throughout.
TEST_F(Movement, ToggleTagSkipsDirectoriesAndKeepsTheTotal) {
  makeDir("SUB");
  makeFile("A.TXT", 4096);
  makeFile("B.TXT", 2048);
  sortState.key = sortByName;
  show("C:\\");
  int before = windows[0].taggedBytes;
  EXPECT_EQ(toggleTag(0), 0);
  EXPECT_EQ(toggleTag(1), 0);
  EXPECT_EQ(windows[0].taggedBytes, before);
  EXPECT_EQ(record(0, 1).tagged, 0);

  EXPECT_EQ(toggleTag(2), 1);
  EXPECT_EQ(toggleTag(3), 1);
  EXPECT_EQ(windows[0].taggedBytes, 6144);
  EXPECT_EQ(text(24, 18, 5), "    6");
  EXPECT_EQ(cell(6, 2).attr, color(colorMarkedFile));
  EXPECT_EQ(activeRow(), 0);
  EXPECT_EQ(toggleTag(2), 1);
  EXPECT_EQ(windows[0].taggedBytes, 2048);
  EXPECT_EQ(text(24, 18, 5), "    2");
  EXPECT_EQ(cell(6, 2).attr, color(colorNormalFile));
}

// tagAll skips the two directory lines. 1000 + 3000 = 4000 bytes appear as 3K, since 4000 / 1024
// is cut down to 3. A second tagAll neither untags nor counts again.
TEST_F(Movement, TagAllTagsFilesOnlyAndUntagAllClears) {
  makeDir("SUB");
  makeFile("A.TXT", 1000);
  makeFile("B.TXT", 3000);
  sortState.key = sortByName;
  show("C:\\");
  tagAll();
  EXPECT_EQ(windows[0].taggedBytes, 4000);
  EXPECT_EQ(record(0, 0).tagged + record(0, 1).tagged, 0);
  EXPECT_EQ(record(0, 2).tagged + record(0, 3).tagged, 2);
  EXPECT_EQ(text(24, 1, 23), " dir:    3K  tag:    3K");
  EXPECT_EQ(cell(6, 2).attr, color(colorMarkedFile));
  EXPECT_EQ(cell(4, 2).attr, color(colorSelectedFile));
  tagAll();
  EXPECT_EQ(windows[0].taggedBytes, 4000);
  untagAll();
  EXPECT_EQ(windows[0].taggedBytes, 0);
  EXPECT_EQ(record(0, 2).tagged + record(0, 3).tagged, 0);
  EXPECT_EQ(text(24, 18, 5), "    0");
  EXPECT_EQ(cell(6, 2).attr, color(colorNormalFile));
  EXPECT_EQ(cell(4, 2).attr, color(colorSelectedFile));
}

// The drive list holds no files, so neither tagAll nor toggleTag tags anything.
TEST_F(Movement, TagAllInTheDriveListTagsNothing) {
  show("C:\\");
  buildDriveList(0);
  activateWindow(0);
  tagAll();
  EXPECT_EQ(windows[0].taggedBytes, 0);
  for (int i = 0; i <= windows[0].lastIndex; ++i) EXPECT_EQ(record(0, i).tagged, 0);
  EXPECT_EQ(toggleTag(0), 0);
}

// A miss returns the third argument, 9. With 1 as the second argument, the whole name must match,
// ignoring case: README finds index 3 and README.TXT finds index 2, while RE finds nothing. With
// 0, RED finds RED.BAT.
TEST_F(Movement, FindByName) {
  putFiles(0, {"<PARENT>", "DOCS", "readme.txt", "README", "RED.BAT"});
  for (int index : {0, 1}) {
    FileRecord dir = record(0, index);
    dir.attrib = attrDirectory;
    putRecord(0, index, dir);
  }
  EXPECT_EQ(findByName("docs", 1, 9), 1);
  EXPECT_EQ(findByName("<PARENT>", 1, 9), 0);
  EXPECT_EQ(findByName("README", 1, 9), 3);
  EXPECT_EQ(findByName("README.TXT", 1, 9), 2);
  EXPECT_EQ(findByName("RE", 1, 9), 9);
  EXPECT_EQ(findByName("D", 0, 9), 9);
  EXPECT_EQ(findByName("RED", 0, 9), 4);
  EXPECT_EQ(findByName("", 0, 9), 2);
}

// Each key narrows the search and the bar follows it. 'x' after "red" matches nothing and leaves
// the bar on RED.BAT, and backspace (8) goes back to README.TXT. 'Z' matches nothing and the bar
// stays on DIR. Enter (13) ends each script.
TEST_F(Movement, GoToNameFollowsEachKey) {
  const struct {
    std::vector<KeyCode> keys;
    const char* expected;
  } cases[] = {
      {{'r'}, "README.TXT"},       {{'R', 'E'}, "README.TXT"}, {{'R', 'E', 'D'}, "RED.BAT"},
      {{'r', 'e', 'd', 'x'}, "RED.BAT"}, {{'R', 'E', 'D', 8}, "README.TXT"}, {{'Z'}, "DIR"},
      {{0x4800, 'A'}, "ALPHA"},
  };
  for (const auto& c : cases) {
    putFiles(0, {"DIR", "README.TXT", "RED.BAT", "ALPHA"});
    FileRecord dir = record(0, 0);
    dir.attrib = attrDirectory;
    putRecord(0, 0, dir);
    refreshScreen(0, refreshDrawLeft | refreshDrawRight);
    std::vector<KeyCode> keys = c.keys;
    keys.push_back(13);
    consoleScriptKeys(keys);
    goToName();
    EXPECT_EQ(nameOf(0, currentIndex()), c.expected) << c.keys.size();
    EXPECT_EQ(cell(4 + activeRow(), 2).attr, color(colorSelectedFile));
  }
}

// Ending the search must restore the description line, hide the cursor and put the screen window
// back on the left list.
TEST_F(Movement, GoToNameEndsWithTheCommandDescription) {
  putFiles(0, {"README.TXT"});
  refreshScreen(0, refreshDrawLeft | refreshDrawRight | refreshCommandBar);
  std::string description = text(1, 0, 80);
  consoleScriptKeys({'r', 'x', 13});
  goToName();
  EXPECT_EQ(consoleStarvedReads(), 0);
  EXPECT_FALSE(consoleGrid().cursorVisible);
  EXPECT_EQ(text(1, 0, 80), description);
  EXPECT_EQ(screen.winLeft, 1);
  EXPECT_EQ(activeRow(), 0);
}

// On the bar row, a directory gives F4 at column 25 and F3 at column 5, and a plain file gives 'X'
// at either column. The marked ZIP gives F4 at 30 and F3 at 19. A right click gives F10.
TEST_F(Movement, MouseClickOnTheBarRow) {
  mouseInit();
  putFiles(0, {"DOCS", "PROGRAM.ZIP", "NOTES.TXT"});
  FileRecord dir = record(0, 0);
  dir.attrib = attrDirectory;
  putRecord(0, 0, dir);
  FileRecord archive = record(0, 1);
  archive.attrib |= attrArchiveMark;  // as a directory listing marks it
  putRecord(0, 1, archive);
  refreshScreen(0, refreshDrawLeft | refreshDrawRight);
  const struct {
    int index, col;
    uint8_t button;
    KeyCode expected;
  } cases[] = {
      {0, 25, mouseLeft, keyF4}, {0, 5, mouseLeft, keyF3},   {2, 25, mouseLeft, 'X'},   {2, 5, mouseLeft, 'X'},
      {1, 30, mouseLeft, keyF4}, {1, 19, mouseLeft, keyF3},  {2, 10, mouseRight, keyF10}, {0, 10, mouseRight, keyF10},
  };
  for (const auto& c : cases) {
    gotoIndex(c.index, 1);
    click(4 + c.index, c.col, c.button);
    EXPECT_EQ(windowKeyReader(), c.expected) << c.index << " " << c.col;
  }
  // A member of an archive listing carries no mark, whatever its name.
  windows[0].archiveType = 2;
  archive.attrib = 0;
  putRecord(0, 1, archive);
  gotoIndex(1, 1);
  click(5, 30);
  EXPECT_EQ(windowKeyReader(), 'X');
  // The scroll-bar column beside the bar is not the entry.
  click(5, 39);
  consoleScriptKeys({'Z'});
  EXPECT_EQ(windowKeyReader(), 'Z');
  EXPECT_EQ(currentIndex(), 1);
}

// After the right click gives F10, the pointer is moved one row down, from row 4 to row 5, in the
// same column.
TEST_F(Movement, RightClickOnAFileMovesThePointerDown) {
  mouseInit();
  showFiles({"A.TXT", "B.TXT"});
  click(4, 10, mouseRight);
  EXPECT_EQ(windowKeyReader(), keyF10);
  mousePoll();
  EXPECT_EQ(mouse.mouseRow, 5);
  EXPECT_EQ(mouse.mouseCol, 10);
}

// A click on another row produces no key: the bar moves and reading goes on to the scripted 'Z'. A
// right click in the right window at column 60 activates window 1 on row 1. Window 0 keeps
// cursorRow 2 but is redrawn without the bar.
TEST_F(Movement, ClickOnAnotherRowMovesTheBarAndReadsOn) {
  mouseInit();
  showFiles({"A", "B", "C"});
  putFiles(1, {"D", "E"});
  refreshScreen(0, refreshDrawLeft | refreshDrawRight);
  click(6, 10);
  consoleScriptKeys({'Z'});
  EXPECT_EQ(windowKeyReader(), 'Z');
  EXPECT_EQ(activeWindow, 0);
  EXPECT_EQ(activeRow(), 2);
  EXPECT_EQ(cell(6, 2).attr, color(colorSelectedFile));
  EXPECT_EQ(cell(4, 2).attr, color(colorNormalFile));

  click(5, 60, mouseRight);
  consoleScriptKeys({'Z'});
  EXPECT_EQ(windowKeyReader(), 'Z');
  EXPECT_EQ(activeWindow, 1);
  EXPECT_EQ(activeRow(), 1);
  EXPECT_EQ(windows[0].cursorRow, 2);
  EXPECT_EQ(cell(5, 42).attr, color(colorSelectedFile));
  EXPECT_EQ(cell(6, 2).attr, color(colorNormalFile));

  // Below the last entry nothing happens.
  click(15, 60);
  consoleScriptKeys({'Z'});
  EXPECT_EQ(windowKeyReader(), 'Z');
  EXPECT_EQ(activeRow(), 1);
}

// A click on the right window's title row gives Up and activates window 1, and a click on the left
// footer gives Down and activates window 0. After gotoIndex(50) the thumb lies below row 5, so row
// 5 is above it and gives PgUp, and row 23 is below it and gives PgDn.
TEST_F(Movement, TitleFooterAndScrollBarGiveKeys) {
  mouseInit();
  showFiles(numbered(100));
  putFiles(1, {"D", "E"});
  refreshScreen(0, refreshDrawLeft | refreshDrawRight);
  click(3, 50);
  EXPECT_EQ(windowKeyReader(), keyUp);
  EXPECT_EQ(activeWindow, 1);
  click(24, 10);
  EXPECT_EQ(windowKeyReader(), keyDown);
  EXPECT_EQ(activeWindow, 0);
  gotoIndex(50, 1);
  ASSERT_GT(windows[0].thumbFirst, 5);
  click(5, 39);
  EXPECT_EQ(windowKeyReader(), keyPgUp);
  click(23, 39);
  EXPECT_EQ(windowKeyReader(), keyPgDn);
  // The right button there does nothing.
  click(3, 10, mouseRight);
  consoleScriptKeys({'Z'});
  EXPECT_EQ(windowKeyReader(), 'Z');
}

// A notch over a window makes it active and gives Up or Down three times;
// one outside the windows gives nothing.
TEST_F(Movement, WheelGivesThreeLinesInTheWindowUnderThePointer) {
  mouseInit();
  showFiles(numbered(100));
  putFiles(1, {"D", "E"});
  refreshScreen(0, refreshDrawLeft | refreshDrawRight);
  // The first two notches fall in the right and left windows. The third, on row 0, is outside both
  // and adds nothing.
  consoleScriptMouse(MouseEvent{.row = 10, .col = 50, .wheel = 1});
  consoleScriptMouse(MouseEvent{.row = 10, .col = 20, .wheel = -1});
  consoleScriptMouse(MouseEvent{.row = 0, .col = 20, .wheel = 1});
  consoleScriptKeys({'Z'});
  for (int i = 0; i < 3; ++i) EXPECT_EQ(windowKeyReader(), keyDown) << i;
  EXPECT_EQ(activeWindow, 1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(windowKeyReader(), keyUp) << i;
  EXPECT_EQ(activeWindow, 0);
  EXPECT_EQ(windowKeyReader(), 'Z');
  EXPECT_EQ(consoleStarvedReads(), 0);
}

TEST_F(Movement, EnterGivesTheHighlightedCommand) {
  showFiles({"A"});
  // Enter gives the key of the highlighted command, UnTagAll's 'U'. The 'q' comes back unchanged,
  // not raised.
  consoleScriptKeys({13, 'q'});
  EXPECT_EQ(windowKeyReader(), 'U');
  EXPECT_EQ(windowKeyReader(), 'q');
}

// With 1000 entries the thumb starts on row 4 and the largest top is 980. Dragging it 2 rows gives
// top 104, 4 rows gives 208 and 10 rows gives 520, which is 52 entries a row. At 19 rows that
// would be 988, and top stops at 980. Each drag leaves the bar on the first visible row and
// releases the hold.
TEST_F(Movement, ThumbDragMovesTopInWholeSteps) {
  mouseInit();
  const struct {
    int row, top;
  } cases[] = {{6, 104}, {8, 208}, {14, 520}, {23, 980}};
  for (const auto& c : cases) {
    showFiles(numbered(1000));
    goHome();
    ASSERT_EQ(windows[0].thumbFirst, 4);
    mouseAt(4, 39, mouseLeft);
    for (int row = 5; row <= c.row; ++row) mouseAt(row, 39, mouseLeft);
    mouseAt(c.row, 39, 0);
    consoleScriptKeys({'Z'});
    EXPECT_EQ(windowKeyReader(), 'Z');
    EXPECT_EQ(windows[0].top, c.top) << c.row;
    EXPECT_EQ(listRow(0, 0).substr(1, 6), "F" + std::to_string(10000 + c.top));
    EXPECT_EQ(cell(4, 2).attr, color(colorSelectedFile));
    EXPECT_EQ(mouse.mouseHoldMode, 0);
  }
}

// Dragging the thumb above the list, up to row 2, still gives top 0, not a negative top.
TEST_F(Movement, ThumbDraggedBackToTheTopShowsTheFirstEntry) {
  mouseInit();
  showFiles(numbered(1000));
  gotoIndex(500, 1);
  int thumb = windows[0].thumbFirst;
  mouseAt(thumb, 39, mouseLeft);
  for (int row = thumb - 1; row >= 2; --row) mouseAt(row, 39, mouseLeft);
  mouseAt(2, 39, 0);
  consoleScriptKeys({'Z'});
  EXPECT_EQ(windowKeyReader(), 'Z');
  EXPECT_EQ(windows[0].top, 0);
}

}  // namespace
