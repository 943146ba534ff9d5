/*
 * Tests the clock on the message row: the fixed-width text formatClockText builds from a
 * LocalTime, updateClockText rewriting only the cells that differ, and showClock ending on one key
 * or click. After showClock ends, the row shows the command bar's description again.
 */
#include "main/clock.h"

#include <string>

#include "mainfixture.h"
#include "ui/keys.h"
#include "windows/state.h"

namespace {

class ClockTest : public MainTest {
 protected:
  // Cuts length characters from screen row r, starting at column c.
  static std::string at(int r, int c, int length) {
    return row(r).substr(static_cast<size_t>(c), static_cast<size_t>(length));
  }
};

TEST_F(ClockTest, TimeTextLayout) {
  struct Case {
    LocalTime time;
    const char* text;
  };
  // The fourth field picks the weekday name (0 gives Sun, 6 Sat), and a single-digit day is padded
  // with a blank; the last field never shows in the text.
  const Case cases[] = {
      {{2026, 12, 12, 6, 15, 19, 4, 0}, "Sat Dec 12 15:19:04 2026"},
      {{2025, 1, 5, 0, 9, 5, 3, 999}, "Sun Jan  5 09:05:03 2025"},
      {{1999, 7, 31, 4, 23, 59, 59, 0}, "Thu Jul 31 23:59:59 1999"},
  };
  for (const Case& c : cases) {
    char text[clockTextLength + 1];
    formatClockText(c.time, text);
    EXPECT_EQ(std::string(text), c.text);
  }
}

TEST_F(ClockTest, OnlyTheCharactersThatChangeAreRewritten) {
  fullScreenWindow();
  char shown[clockTextLength + 1] = "Mon Mar  2 12:59:59 2026";
  gotoXY(clockColumn, messageRow);
  // Attribute 0x99 marks the old text, so any cell that was rewritten shows the highlight colour
  // instead.
  putString(0x99, shown);
  updateClockText(shown, "Mon Mar  2 13:00:00 2026");
  EXPECT_EQ(std::string(shown), "Mon Mar  2 13:00:00 2026");
  EXPECT_EQ(at(messageRow, clockColumn, clockTextLength), "Mon Mar  2 13:00:00 2026");
  // Positions 12 and 14, 15 and 17, 18 changed: hour digit, minutes, seconds.
  for (int i = 0; i < clockTextLength; ++i) {
    const bool changed = i == 12 || i == 14 || i == 15 || i == 17 || i == 18;
    EXPECT_EQ(cell(messageRow, clockColumn + i).attr, changed ? color(colorHighlightedText) : 0x99) << i;
  }
}

TEST_F(ClockTest, AKeyEndsTheClockAndTheDescriptionComesBack) {
  drawCommandBar();
  backToActiveWindow(7);
  keys({'q'});
  showClock();
  EXPECT_FALSE(keyAvailable()) << "the key is consumed";
  EXPECT_EQ(consoleStarvedReads(), 0);
  const std::string description = "Clear all tagged files.";
  // The description is centred on 80 columns, so its 23 characters start at (80 - 23) / 2 = 28.
  EXPECT_EQ(at(messageRow, (80 - static_cast<int>(description.size())) / 2, static_cast<int>(description.size())),
            description);
  EXPECT_EQ(row(messageRow).find("Hit any key"), std::string::npos);
  EXPECT_EQ(activeRow(), 7);
  EXPECT_EQ(screen.winLeft, windows[0].left);
}

TEST_F(ClockTest, AClickEndsTheClockLikeAKey) {
  drawCommandBar();
  click(12, 40);
  showClock();
  EXPECT_EQ(consoleStarvedReads(), 0);
  EXPECT_EQ(row(messageRow).find("Hit any key"), std::string::npos);
}

}  // namespace
