/*
 * Shows the date and time on the message row until a key or a click comes. formatClockText builds
 * the fixed 24-character text. showClock blanks the row, draws the first text and the hint, then
 * loops, and updateClockText rewrites only the characters that changed since the last pass.
 * Between passes the loop sleeps until the next second or until input arrives. At the end the key
 * that stopped the clock is read from input, and the command description is put back on the row.
 */
#include "main/clock.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "main/program.h"
#include "screen/screen.h"
#include "store/record.h"
#include "ui/dialogs.h"
#include "windows/commandbar.h"
#include "windows/display.h"
#include "windows/state.h"

namespace {

constexpr const char* weekdays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* months[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

void formatClockText(const LocalTime& time, char* text) {
  // The year is kept to four digits so the text never outgrows its place.
  auto field = [](int value, unsigned limit) { return static_cast<unsigned>(value) % limit; };
  // Each field is reduced modulo its width, so out-of-range values cannot overflow the 24
  // characters or index past the name tables: a year of 12026 prints as 2026, and day 5 prints as
  // "  5" in its three columns.
  std::snprintf(text, clockTextLength + 1, "%.3s %.3s%3u %02u:%02u:%02u %04u", weekdays[field(time.dayOfWeek, 7)],
                months[field(time.month - 1, 12)], field(time.day, 100), field(time.hour, 100),
                field(time.minute, 100), field(time.second, 100), field(time.year, 10000));
}

void updateClockText(char* shown, const char* now) {
  for (int i = 0; i < clockTextLength; ++i) {
    // Only differing characters are redrawn, so in most seconds just the last digits of the time
    // are written.
    if (shown[i] == now[i]) continue;
    shown[i] = now[i];
    gotoXY(clockColumn + i, messageRow);
    putChar(color(colorHighlightedText), static_cast<uint8_t>(now[i]));
  }
}

void showClock() {
  const OutputWindowKept kept;
  fullScreenWindow();
  gotoXY(0, messageRow);
  putString(color(colorNormalMessage), std::string(80, ' ').c_str());

  char shown[clockTextLength + 1];
  formatClockText(localTimeNow(), shown);
  gotoXY(clockColumn, messageRow);
  putString(color(colorHighlightedText), shown);
  gotoXY(45, messageRow);
  putString(color(colorNormalMessage), "Hit any key to continue.");

  while (!keyAvailable() && mousePoll() == 0) {
    const LocalTime now = localTimeNow();
    char text[clockTextLength + 1];
    formatClockText(now, text);
    updateClockText(shown, text);
    // Sleep until the next second is due, or until input comes.
    consoleWaitInput(1000 - now.millisecond);
  }
  // A click has already been taken by mousePoll; only a key is still pending and has to be read.
  if (keyAvailable()) readKey();

  fullScreenWindow();
  showCommandDescription();
}
