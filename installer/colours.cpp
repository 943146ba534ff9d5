/*
 * Runs an interactive colour picker over the settings' colour slots. The screen holds a palette of
 * 8 background rows by 16 foreground columns, a list of topic names, and a sample screen in which
 * each cell is drawn in the colour of the slot named by its topic digit. drawScreen paints all of
 * this once. installColours then reads keys and changes settings.colors in place. After each
 * handled key it moves the bracket marker from the old colour to the new one and redraws only the
 * current topic's sample cells.
 */
#include "installer/colours.h"

#include <array>
#include <string>

#include "platform/names.h"
#include "screen/screen.h"
#include "ui/keys.h"

namespace {

constexpr uint8_t plainAttr = 0x07;
constexpr uint8_t currentNameAttr = 0x0F;
constexpr int topicCount = colorSlots;  // slots 0 to 14
constexpr int paletteTop = 2;
// The sample occupies rows 11 to 22, above the help line on row 24.
constexpr int sampleTop = 11;
constexpr int sampleRows = 12;
constexpr int helpRow = 24;

// Indexed by slot number, so the order must match the slots in settings.colors and the digits in
// sampleTopics.
const char* const topicNames[topicCount] = {
    "Menu Line",      "Menu Select",         "Action Key",       "Normal Message",    "Highlighted text",
    "Normal File",    "Selected File",       "Marked File",      "Selected & Marked", "Window Borders",
    "Apps/Pick/List text", "Apps/Pick select", "Selection Boxes", "Mouse",            "Scroll Bar",
};

// A picture of VELTRANO's screen: the menu bar with a pulled-down menu and
// the message line, both windows with a current, a selected, a marked and
// a selected-and-marked file, the scroll bar, an application menu and the
// status lines.
const char* const sampleText[sampleRows] = {
    " UntagAll  Copy  Move  Delet   │Directory│        Screen         DOS/Misc       ",
    "              Copy current o┌──┴─────────┴────────────┐ [Current] or [Tagged]   ",
    "  *.*          DISK1_VOL2   │ Make New Directory . F1 │                 name    ",
    "               D:\\SCREEN    │ Remove Directory ... F2 │                         ",
    "  <PARENT>       <DIR>      │ Display Dir: Left .. F3 │plications               ",
    "  NEWAPPS        <DIR>      └───── <ESC> to exit ─────┘═════════════════════╗   ",
    "  CGA40    FON    6544 111587            ║ Create/Edit Application Menu     ║   ",
    "  CGA80    FON    4512 111587         █  ║ Customize VELTRANO               ║   ",
    "  COLORS   ANS    1098 040989         █  ║ Determine Available Memory       ║   ",
    "  DEMO     TXT    9233 033089         █  ║ Perform CHKDSK                   ║   ",
    "  DISK     ANS    2255 030589            ╚══════════════════════════════════╝   ",
    "  dir: 2682K  tag:    0K  left: 3704K    dir: 2682K  tag:    0K  left: 3704K    ",
};

// Each cell's topic, one hexadecimal digit per column; f is slot 15.
const char* const sampleTopics[sampleRows] = {
    "0200000000111111020000020000000000000000000000000000000000000000000000000000000f",
    "33333333333333333333333333330000000000000000000000000003ccccccccc3333cccccccc33f",
    "9333333333333334444444444333000000000000000000000000000333333333333333333333339f",
    "9999999999999999999999999999000000000000000000000000000999999999999999999999999f",
    "955555555555555555555555555501111111111111111111d111110aaaaaaaaaaaaaaaaaaaaaaa9f",
    "9555555555555555555555555555000000000000000000000000000aaaaaaaaaaaaaaaaaaaaaaa9f",
    "9777777777777777777777777777777777777799aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa9f",
    "95555555555555555555555555555555555555e9bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb9f",
    "96666666666666666666666666666666666666e9aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa9f",
    "95555555555555555555555555555555555555e9aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa9f",
    "9888888888888888888888888888888888888899aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa9f",
    "9999999999999999999999999999999999999999999999999999999999999999999999999999999f",
};

// The sample rows as code page 437 cells.
const std::array<std::string, sampleRows>& sampleRowsCp437() {
  // Built on the first call and kept afterwards. showSample reads the first 80 bytes of each row,
  // so every converted row must hold at least 80 cells.
  static const std::array<std::string, sampleRows> rows = [] {
    std::array<std::string, sampleRows> out;
    for (int r = 0; r < sampleRows; ++r) hostToCp437(sampleText[r], out[r]);
    return out;
  }();
  return rows;
}

int topicAt(int row, int column) {
  const char digit = sampleTopics[row][column];
  // Digits 0 to 9 give slots 0 to 9, and lowercase a to f give 10 to 15; for example 'c' gives 'c'
  // - 'a' + 10 = 12, the Selection Boxes slot.
  return digit <= '9' ? digit - '0' : digit - 'a' + 10;
}

void putAt(int column, int row, uint8_t attribute, const char* text) {
  gotoXY(column, row);
  putString(attribute, text);
}

void putCharAt(int column, int row, uint8_t attribute, char ch) {
  gotoXY(column, row);
  putChar(attribute, static_cast<uint8_t>(ch));
}

void showTopicName(int topic, uint8_t attribute) {
  // Topics 0 to 7 are listed at column 36 and topics 8 to 14 at column 61, both starting on the
  // palette's first row; topic 9 lands at column 61, row 2 + 1 = 3.
  putAt(topic < 8 ? 36 : 61, paletteTop + topic % 8, attribute, topicNames[topic]);
}

// The palette cell of a colour; a blinking one is marked at its steady twin.
int paletteColumn(uint8_t colour) { return (colour & 0x0F) * 2; }
// Each colour's X sits at column foreground*2+1, so its brackets go at foreground*2 and
// foreground*2+2. For example, 0x9E (blink bit, background 1, foreground 14) is marked at columns
// 28 and 30 of row 3.
int paletteRow(uint8_t colour) { return paletteTop + ((colour >> 4) & 0x07); }

void showMarker(uint8_t colour) {
  // Keeps the colour's background bits and sets the top bit and all four foreground bits, so the
  // brackets stand out on the row's own background.
  const auto attribute = static_cast<uint8_t>((colour & 0x70) | 0x8F);
  putCharAt(paletteColumn(colour), paletteRow(colour), attribute, '[');
  putCharAt(paletteColumn(colour) + 2, paletteRow(colour), attribute, ']');
}

void eraseMarker(uint8_t colour) {
  // A blank shows only its background, and every cell of a palette row shares the same background
  // bits, so writing blanks in the old colour restores the row's look.
  putCharAt(paletteColumn(colour), paletteRow(colour), colour, ' ');
  putCharAt(paletteColumn(colour) + 2, paletteRow(colour), colour, ' ');
}

// A negative onlyTopic draws every cell. Otherwise only the cells whose digit names that slot are
// drawn, which are the only cells a change to one topic's colour can alter.
void showSample(const Settings& settings, int onlyTopic) {
  const auto& rows = sampleRowsCp437();
  for (int r = 0; r < sampleRows; ++r)
    for (int c = 0; c < 80; ++c) {
      const int topic = topicAt(r, c);
      if (onlyTopic < 0 || topic == onlyTopic) putCharAt(c, sampleTop + r, settings.colors[topic], rows[r][c]);
    }
}

void drawScreen(const Settings& settings) {
  fullScreenWindow();
  screen.textAttr = plainAttr;
  clearWindow();
  putAt(22, 0, currentNameAttr, "QZINST - VELTRANO Color Installation");
  for (int background = 0; background < 8; ++background) {
    gotoXY(0, paletteTop + background);
    for (int foreground = 0; foreground < 16; ++foreground)
      putString(static_cast<uint8_t>(background * 16 + foreground), " X");
    // Column 32 receives the ']' of a marker around foreground 15, so it also gets a blank in the
    // row's background.
    putChar(static_cast<uint8_t>(background * 16 + 15), ' ');
  }
  for (int topic = 0; topic < topicCount; ++topic) showTopicName(topic, plainAttr);
  showSample(settings, -1);
  putAt(0, helpRow, plainAttr, "  TAB = Select Topic    Arrows = Select Color    F3 = Done    F5 = No Changes  ");
}

// The colour an arrow key makes of it, within the palette.
uint8_t moved(uint8_t colour, KeyCode key) {
  // Arrows act on the colour without its blink bit, so any move yields a palette colour. At an
  // edge the colour comes back unchanged, blink bit included.
  const int steady = colour & 0x7F;
  const int foreground = steady & 0x0F;
  const int background = steady >> 4;
  switch (key) {
    // Up and Down step one background row (16 apart), Left and Right one foreground column; for
    // example 0x1E with Up becomes 0x0E, while 0x0E with Up stays 0x0E.
    case keyUp: return background > 0 ? static_cast<uint8_t>(steady - 16) : colour;
    case keyDown: return background < 7 ? static_cast<uint8_t>(steady + 16) : colour;
    case keyLeft: return foreground > 0 ? static_cast<uint8_t>(steady - 1) : colour;
    case keyRight: return foreground < 15 ? static_cast<uint8_t>(steady + 1) : colour;
    default: return colour;
  }
}

}  // namespace

void installColours(Settings& settings) {
  auto& colors = settings.colors;
  // A copy of every slot as it was on entry, which F5 puts back whole.
  const auto opened = colors;
  int topic = 0;
  // The colour the current topic had when it became current. Esc puts it back, so Esc undoes only
  // the changes made since the topic was last chosen.
  uint8_t saved = colors[topic];
  drawScreen(settings);
  showMarker(colors[topic]);
  showTopicName(topic, currentNameAttr);
  for (;;) {
    const KeyCode key = readKey();
    const int oldTopic = topic;
    const uint8_t oldColour = colors[topic];
    switch (key) {
      case keyTab: topic = (topic + 1) % topicCount; break;
      case keyShiftTab: topic = (topic + topicCount - 1) % topicCount; break;
      case keyHome: topic = 0; break;
      case keyEnd: topic = topicCount - 1; break;
      case keyUp:
      case keyDown:
      case keyLeft:
      case keyRight: colors[topic] = moved(colors[topic], key); break;
      case keyEsc: colors[topic] = saved; break;
      case keyF3: return;
      case keyF5: colors = opened; return;
      default: continue;
    }
    // Taken after the switch so it records the new topic's colour; an arrow or Esc leaves the
    // topic and saved unchanged.
    if (topic != oldTopic) saved = colors[topic];
    // The old marker is erased before the new one is drawn, so when both colours are the same the
    // marker stays visible.
    eraseMarker(oldColour);
    showMarker(colors[topic]);
    showSample(settings, topic);
    if (topic != oldTopic) {
      showTopicName(oldTopic, plainAttr);
      showTopicName(topic, currentNameAttr);
    }
  }
}
