// Keys, the polled mouse, the program's own pointer and the delay
// arithmetic, on the headless console with scripted input.
#include <gtest/gtest.h>

#include <vector>

#include "screen/screen.h"

namespace {

// Tests compare whole cells, so a wrong attribute fails as surely as a wrong character.
Cell cell(int r, int c) { return consoleGrid().at(r, c); }

// Events are queued in the order given; each mousePoll takes its events from the front of this
// queue.
void script(const std::vector<MouseEvent>& events) {
  for (const MouseEvent& e : events) consoleScriptMouse(e);
}

// Every test starts on a fresh 25-row headless console with the screen state reset, then the
// screen and the mouse set up, so no scripted input or pointer state carries over from another
// test.
class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    consoleOpenHeadless(25);
    resetScreenState();
    initScreen();
    mouseInit();
  }
};

TEST_F(InputTest, CheckAbortTakesOnlyEscOrTheRightButton) {
  struct Case {
    const char* what;
    std::vector<KeyCode> keys;
    std::vector<MouseEvent> mouse;
    bool abort;
  };
  const Case cases[] = {
      {"letter", {'a'}, {}, false},
      {"Esc", {27}, {}, true},
      {"F10", {0x4400}, {}, false},
      {"right click", {}, {{5, 5, mouseRight}, {5, 5, 0}}, true},
      {"left click", {}, {{5, 5, mouseLeft}, {5, 5, 0}}, false},
      {"nothing", {}, {}, false},
  };
  for (const Case& c : cases) {
    // Reopened per case so that keys or mouse events a case leaves unread cannot reach the next
    // case.
    consoleOpenHeadless(25);
    consoleScriptKeys(c.keys);
    script(c.mouse);
    EXPECT_EQ(checkAbort(), c.abort) << c.what;
    // Whether or not it aborts, checkAbort takes what it looked at; a zero starved count shows it
    // never read past the script.
    EXPECT_FALSE(keyAvailable()) << c.what << ": the key is consumed";
    EXPECT_EQ(consoleStarvedReads(), 0) << c.what;
  }
}

TEST_F(InputTest, ClickIsReportedOnceAtTheReleasePosition) {
  // Press at 10,5, held while moving to 11,6, released at 12,7: one report, at the release
  // position, with one left press counted.
  script({{10, 5, mouseLeft}, {11, 6, mouseLeft}, {12, 7, 0}});
  EXPECT_EQ(mousePoll(), mouseLeft);
  EXPECT_EQ(mouse.mouseRow, 12);
  EXPECT_EQ(mouse.mouseCol, 7);
  EXPECT_EQ(mouse.leftDown, 1);
  EXPECT_EQ(mousePoll(), 0);
  EXPECT_EQ(consoleStarvedReads(), 0);
}

// A notch is seen by one poll only, with no button, and becomes the list's
// Up or Down key wheelLines times.
TEST_F(InputTest, WheelNotchGivesThreeLinesOfTheListKey) {
  // A notch up (+1), a plain move, then a notch down (-1); the notch up yields 0x5000 and the
  // notch down 0x4800.
  script({{7, 20, 0, 1}, {7, 21, 0}, {8, 20, 0, -1}});
  WheelRepeat repeat;
  EXPECT_EQ(mousePoll(), 0);
  EXPECT_EQ(mouse.mouseRow, 7);
  // startWheelKey gives the first key and takeWheelKey the other two, three in all; the fourth
  // call finds the repeat used up.
  EXPECT_EQ(startWheelKey(repeat), 0x5000);
  EXPECT_EQ(takeWheelKey(repeat), 0x5000);
  EXPECT_EQ(takeWheelKey(repeat), 0x5000);
  EXPECT_EQ(takeWheelKey(repeat), 0);
  EXPECT_EQ(mousePoll(), 0);
  EXPECT_EQ(startWheelKey(repeat), 0) << "a move after a notch is no notch";
  mousePoll();
  EXPECT_EQ(startWheelKey(repeat), 0x4800);
  EXPECT_EQ(mousePoll(), 0);
  // The notch lives only in what startWheelKey reads after the poll, not in mouse.wheel.
  EXPECT_EQ(mouse.wheel, 0) << "the driver state keeps no notch";
}

TEST_F(InputTest, LeftPressAndReleaseWhileRightIsHeldReportsBoth) {
  script({{5, 5, mouseRight}, {5, 5, mouseRight | mouseLeft}, {5, 5, mouseRight}, {5, 5, 0}});
  // Both buttons come in one report, the value 3; leftDown and rightDown end as 1 and 2.
  EXPECT_EQ(mousePoll(), 3);
  EXPECT_EQ(mouse.leftDown, 1);
  EXPECT_EQ(mouse.rightDown, 2);
  EXPECT_EQ(mouse.middleDown, 0);
}

// Holding a button where it repeats or drags is reported on every poll,
// without waiting for the release.
TEST_F(InputTest, HoldZonesReportOnEveryPoll) {
  struct Case {
    const char* what;
    MouseHoldZones zones;
    int16_t holdMode;
    MouseEvent press;
  };
  // Rows 3 and 23 lie above and below the windows, columns 39 and 79 hold the two scroll bars, and
  // rows 6 to 9 are the thumb on each.
  MouseHoldZones windows;
  windows.rowAbove = 3;
  windows.rowBelow = 23;
  windows.barColumn[0] = 39;
  windows.barColumn[1] = 79;
  windows.thumbFirst[0] = windows.thumbFirst[1] = 6;
  windows.thumbLast[0] = windows.thumbLast[1] = 9;
  const Case cases[] = {
      {"row below the windows", windows, 0, {23, 12, mouseLeft}},
      {"row above the windows", windows, 0, {3, 50, mouseLeft}},
      {"left thumb", windows, 0, {6, 39, mouseLeft}},
      {"right thumb", windows, 0, {9, 79, mouseRight}},
      {"hold mode", MouseHoldZones{}, 1, {12, 40, mouseLeft}},
  };
  for (const Case& c : cases) {
    consoleOpenHeadless(25);
    // holdZones and mouseHoldMode are globals that mousePoll reads, so each case sets both again.
    holdZones = c.zones;
    mouse.mouseHoldMode = c.holdMode;
    script({c.press});
    // The script holds only the press, so all three reports come without a release, and the zero
    // starved count shows they did not wait for one.
    for (int poll = 0; poll < 3; ++poll) EXPECT_EQ(mousePoll(), c.press.buttons) << c.what;
    EXPECT_EQ(consoleStarvedReads(), 0) << c.what;
  }
}

TEST_F(InputTest, OutsideTheZonesAHeldButtonWaitsForTheRelease) {
  // Only the right bar and the row below are set; row 12 on column 79 is off the 6 to 9 thumb, so
  // the press waits for its release.
  holdZones.rowBelow = 23;
  holdZones.barColumn[1] = 79;
  holdZones.thumbFirst[1] = 6;
  holdZones.thumbLast[1] = 9;
  // On the scroll bar but off the thumb, then dragged onto it: still a click.
  script({{12, 79, mouseLeft}, {8, 79, mouseLeft}, {8, 79, 0}});
  EXPECT_EQ(mousePoll(), mouseLeft);
  EXPECT_EQ(mouse.mouseRow, 8);
  EXPECT_EQ(mousePoll(), 0);
  EXPECT_EQ(consoleStarvedReads(), 0);
}

TEST_F(InputTest, AHoldThatNeverEndsDoesNotHangWhenTheScriptRunsDry) {
  // The button is never released; the poll still returns once the script is used up.
  script({{10, 5, mouseLeft}});
  EXPECT_EQ(mousePoll(), mouseLeft);
}

TEST_F(InputTest, PointerRecoloursItsCellAndRestoresTheOneItLeft) {
  consoleGrid().set(10, 20, Cell{'A', 0x17});
  consoleGrid().set(11, 21, Cell{'B', 0x1E});
  script({{10, 20, 0}});
  mousePoll();
  showPointer();
  // The character stays and only the attribute changes; the 0x17 it replaced is kept for the
  // restore.
  EXPECT_EQ(cell(10, 20), (Cell{'A', 0x2E}));

  script({{11, 21, 0}});
  EXPECT_EQ(mousePoll(), 0);
  // One poll both puts back the cell the pointer left and recolours the one it reached.
  EXPECT_EQ(cell(10, 20), (Cell{'A', 0x17}));
  EXPECT_EQ(cell(11, 21), (Cell{'B', 0x2E}));

  hidePointer();
  EXPECT_EQ(cell(11, 21), (Cell{'B', 0x1E}));
  hidePointer();  // already hidden: nothing happens
  EXPECT_EQ(cell(11, 21), (Cell{'B', 0x1E}));
}

TEST_F(InputTest, OutputUnderThePointerKeepsItsSavedCellCurrent) {
  mouse.pointerAttr = 0x4F;
  script({{4, 2, 0}});
  mousePoll();
  showPointer();
  gotoXY(0, 4);
  // "Hello" from column 0 puts its 'l' at column 2 under the pointer, which is drawn again on top;
  // the saved cell becomes 'l' in 0x1E.
  putString(0x1E, "Hello");
  EXPECT_EQ(cell(4, 2), (Cell{'l', 0x4F}));  // drawn again over the new text
  EXPECT_EQ(consoleGrid().cursorCol, 5);     // and the cursor put back
  EXPECT_EQ(consoleGrid().cursorRow, 4);
  hidePointer();
  EXPECT_EQ(cell(4, 2), (Cell{'l', 0x1E}));

  // Output with the pointer hidden leaves it hidden.
  putString(0x1E, "!");
  EXPECT_EQ(mouse.pointerShown, 0);
  EXPECT_EQ(cell(4, 2), (Cell{'l', 0x1E}));
}

TEST_F(InputTest, SavedRegionNeverHoldsThePointer) {
  consoleGrid().set(6, 14, Cell{'Q', 0x07});
  script({{6, 14, 0}});
  mousePoll();
  showPointer();
  saveRegion(regionBuffer, 10, 5, 20, 8);
  // The region is 11 columns wide from column 10 and row 5, so cell 6,14 sits at 1 * 11 + 4 and
  // holds 0x07, not the pointer's colour.
  EXPECT_EQ(regionBuffer[1 * 11 + 4], (Cell{'Q', 0x07}));
  setWindow(10, 5, 20, 8);
  screen.textAttr = 0x70;
  clearWindow();
  restoreRegion(regionBuffer, 10, 5, 20, 8);
  // The restore brings back the plain cell, and the pointer shows over it again.
  EXPECT_EQ(cell(6, 14), (Cell{'Q', 0x2E}));
  hidePointer();
  EXPECT_EQ(cell(6, 14), (Cell{'Q', 0x07}));
}

TEST_F(InputTest, PointerStaysOnTheScreenWhenTheTerminalIsLarger) {
  // A position beyond the 25 x 80 screen is clamped to the last row and column.
  script({{40, 100, 0}});
  mousePoll();
  EXPECT_EQ(mouse.mouseRow, 24);
  EXPECT_EQ(mouse.mouseCol, 79);
  showPointer();
  EXPECT_EQ(cell(24, 79).attr, 0x2E);
}

TEST_F(InputTest, FirstResetCentresThePointerLaterOnesKeepIt) {
  // Until the terminal reports a move, the pointer stands in the middle.
  EXPECT_EQ(mousePoll(), 0);
  EXPECT_EQ(mouse.mouseRow, 12);
  EXPECT_EQ(mouse.mouseCol, 39);
  showPointer();
  EXPECT_EQ(cell(12, 39).attr, 0x2E);
  hidePointer();
  script({{3, 7, 0}});
  mousePoll();
  // Called a second time, mouseInit leaves the position where the last poll put it.
  mouseInit();  // back from a program: the position stays
  EXPECT_EQ(mousePoll(), 0);
  EXPECT_EQ(mouse.mouseRow, 3);
  EXPECT_EQ(mouse.mouseCol, 7);
}

TEST_F(InputTest, LeavingTallModeBringsThePointerOntoTheShorterScreen) {
  consoleOpenHeadless(50);
  resetScreenState();
  initScreen();
  mouseInit();
  script({{45, 10, 0}});
  mousePoll();
  showPointer();
  hidePointer();
  screen.screenRows = 25;
  setLineMode();
  // With the screen back at 25 rows, mouseInit pulls row 45 down to 24 and keeps column 10.
  mouseInit();
  EXPECT_EQ(mouse.mouseRow, 24);
  showPointer();
  EXPECT_EQ(cell(24, 10).attr, 0x2E);
}

TEST_F(InputTest, WaitKeyOrClick) {
  // Motion alone moves the pointer and is not a click; the key is returned.
  script({{3, 3, 0}, {4, 4, 0}});
  consoleScriptKeys({'x'});
  // Both moves are handled before the key is returned, so the pointer ends at row 4.
  EXPECT_EQ(waitKeyOrClick(), 'x');
  EXPECT_EQ(mouse.mouseRow, 4);

  script({{7, 7, mouseLeft}, {7, 7, 0}});
  EXPECT_EQ(waitKeyOrClick(), 0);

  consoleScriptKeys({0x5D00});
  EXPECT_EQ(waitKeyOrClick(), 0x5D00);
  EXPECT_EQ(consoleStarvedReads(), 0);

  // With nothing left in the script the wait gets Esc, and the one read that found nothing is
  // counted.
  EXPECT_EQ(waitKeyOrClick(), 27);  // a script that has run out ends in Esc
  EXPECT_EQ(consoleStarvedReads(), 1);
}

TEST_F(InputTest, WithoutAMouseOnlyKeysCount) {
  // Resetting the state after the fixture's mouseInit leaves no mouse, so clicks are dropped and
  // the pointer never shows.
  resetScreenState();
  script({{5, 5, mouseLeft}, {5, 5, 0}});
  EXPECT_EQ(mousePoll(), 0);
  consoleScriptKeys({'k'});
  EXPECT_EQ(waitKeyOrClick(), 'k');
  showPointer();
  EXPECT_EQ(mouse.pointerShown, 0);
}

TEST_F(InputTest, FormVariantHasNoPointer) {
  screen.formVariant = true;
  showPointer();
  EXPECT_EQ(mouse.pointerShown, 0);
}

TEST_F(InputTest, MovePointerSetsTheDriverPosition) {
  // Column first, then row.
  movePointer(30, 12);
  mousePoll();
  EXPECT_EQ(mouse.mouseRow, 12);
  EXPECT_EQ(mouse.mouseCol, 30);
}

TEST(DelayTest, TicksIn16BitSignedArithmetic) {
  struct Case {
    int ms, ticks;
  };
  // The cases match ms * 18 / 1000 with the product held as a signed 16-bit value: 400 gives 7200,
  // so 7; 2000 gives 36000, which wraps to -29536, so -29.
  const Case cases[] = {
      {400, 7}, {220, 3}, {55, 0}, {56, 1}, {1000, 18}, {1820, 32},
      {2000, -29},  // 36000 overflows 16 bits: no wait at all
  };
  for (const Case& c : cases) EXPECT_EQ(delayTicks(c.ms), c.ticks) << c.ms;
}

}  // namespace
