// The installer's form, help pages and colour screen on the headless
// screen, cell for cell: characters and attributes where the layout puts
// them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "installer/colours.h"
#include "installer/form.h"
#include "installer/help.h"
#include "platform/names.h"
#include "screen/screen.h"
#include "support/formscreen.h"
#include "ui/keys.h"

namespace {

// The raw bytes of a row, CP437 codes rather than UTF-8, so a row compares with byte strings such
// as \xC9.
std::string rowBytes(int row) { return gridRowBytes(consoleGrid(), row); }
uint8_t attrAt(int row, int col) { return consoleGrid().at(row, col).attr; }

// Every test starts from an open headless screen and a default qzinst, so settings from one test
// never reach the next.
class InstallerScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    openFormScreen();
    qzinst = Installer{};
  }
};

// Row, first column and width of a field whose cells the form highlights.
struct Field {
  int row, column, width;
};
// The value fields of items 1 to 18 and the three switch columns.
const Field optionFields[18] = {
    {2, 13, 24}, {3, 13, 3},  {4, 13, 24}, {5, 13, 24}, {6, 13, 12}, {7, 13, 24}, {8, 13, 24}, {9, 13, 4},  {10, 13, 8},
    {2, 54, 3},  {3, 54, 3},  {4, 54, 24}, {5, 54, 24}, {6, 54, 6},  {7, 54, 24}, {8, 54, 24}, {9, 54, 3}, {10, 54, 24},
};

// Places switch k, from 1 to 29, in three columns of the switch block. k = 1 gives row 12 at
// column 20, k = 11 gives row 12 at column 47, k = 21 gives row 12 at column 75, and k = 29 gives
// row 20.
Field switchField(int k) {
  if (k <= 10) return {k + 11, 20, 3};
  if (k <= 20) return {k + 1, 47, 3};
  return {k - 9, 75, 3};
}

TEST_F(InstallerScreens, TheFormCellForCell) {
  Settings& s = qzinst.settings;
  s.apps = "MENU.TXT";
  s.arcext = "PAK";
  s.editcmd = "vi";
  s.extcmd = {"list ^.doc", "qc ^.c /h"};
  s.filemask = "*.C";
  s.leftdir = "C:\\SRC";
  s.maxfiles = 300;
  s.memory = StoreKind::DISK;
  s.menu_on = true;
  s.sortorder = SortOrder::BYDATE;
  s.tempdir = "D:\\T\\";
  s.video = VideoChoice::EGA;
  // Bit k - 1 turns switch k off, so bits 0, 11 and 28 show Copy, New path for left and Clear
  // system bit as [OFF]. Row 22 shows the sum, 1 + 2048 + 268435456 = 268437505.
  s.off = 1u | 1u << 11 | 1u << 28;
  drawForm();

  // The rows as the form must draw them; empty and short lines are padded with blanks to 80
  // columns before the comparison.
  const std::vector<std::string> expected = {
      "                    VELTRANO configuration file: COMLIST.TXT                    ",
      "",
      "apps      = [MENU.TXT                ]   menu_on   = [ON ]                      ",
      "arcext    = [PAK]                        minimize =  [OFF]                      ",
      "editcmd   = [vi                      ]   packcmd   = [PACK                    ] ",
      "extcmd( 1)= [list ^.doc              ]   rightdir  = [                        ] ",
      "filemask  = [*.C         ]               sortorder = [BYDATE]                   ",
      "leftdir   = [C:\\SRC                  ]   tempdir   = [D:\\T\\                   ] ",
      "listcmd   = [                        ]   unpackcmd = [UNPACK                  ] ",
      "maxfiles  = [ 300]                       video     = [EGA]                      ",
      "memory    = [DISK    ]                   zipcoment = [                        ] ",
      "",
      "Copy               [OFF]   Show dir. on right [ON ]   Backup files        [ON ]",
      "Move               [ON ]   New path for left  [OFF]   Shell to DOS        [ON ]",
      "Delete             [ON ]   New path for right [ON ]   Rename file or dir .[ON ]",
      "Xecute             [ON ]   Set archive bit    [ON ]   Quit: Current dir.  [ON ]",
      "Pick               [ON ]   Clear archive bit  [ON ]   Set file mask       [ON ]",
      "List               [ON ]   Hide files         [ON ]   Print directory     [ON ]",
      "Edit               [ON ]   Unhide files       [ON ]   Superdirectory      [ON ]",
      "Make new dir.      [ON ]   Protect files      [ON ]   Set system bit      [ON ]",
      "Remove directory   [ON ]   Un-Protect files   [ON ]   Clear system bit    [OFF]",
      "Show dir. on left  [ON ]   Convert archives   [ON ]",
      "                               off = 268437505",
      "",
      "[\x18\x19\x1A\x1B] to move  [F1] Help  [F3] Install Colors  [F5] Quit: No changes  [F9] Done",
  };
  // Attributes start at 0x07 everywhere. The 40 columns of the title go to 0x0F, every value field
  // and switch to 0x0E, and the key line to 0x20.
  std::vector<std::vector<uint8_t>> attrs(25, std::vector<uint8_t>(80, 0x07));
  for (int c = 20; c < 60; ++c) attrs[0][c] = 0x0F;
  for (const Field& f : optionFields)
    for (int c = f.column; c < f.column + f.width; ++c) attrs[f.row][c] = 0x0E;
  attrs[5][7] = attrs[5][8] = 0x0E;  // the extcmd entry number
  // All 29 switch values, three cells each.
  for (int k = 1; k <= 29; ++k) {
    const Field f = switchField(k);
    for (int c = f.column; c < f.column + 3; ++c) attrs[f.row][c] = 0x0E;
  }
  for (int c = 0; c < 80; ++c) attrs[24][c] = 0x20;

  for (int r = 0; r < 25; ++r) {
    std::string line = expected[r];
    line.resize(80, ' ');
    EXPECT_EQ(rowBytes(r), line) << "row " << r;
    for (int c = 0; c < 80; ++c) EXPECT_EQ(attrAt(r, c), attrs[r][c]) << "row " << r << " column " << c;
  }
}

TEST_F(InstallerScreens, HelpPagesHaveTheirLengthsAndFixedLines) {
  // Lines of each page in the form's item order, then off's.
  const int lengths[19] = {8, 10, 7, 20, 7, 7, 8, 7, 12, 10, 10, 9, 7, 17, 9, 9, 12, 7, 10};
  // Page names in the form's item order, with off as item 19.
  const char* const keys[19] = {"APPS",    "ARCEXT",    "EDITCMD", "EXTCMD",  "FILEMASK", "LEFTDIR",  "LISTCMD",
                                "MAXFILES", "MEMORY",   "MENU_ON", "MINIMIZE", "PACKCMD", "RIGHTDIR", "SORTORDER",
                                "TEMPDIR", "UNPACKCMD", "VIDEO",   "ZIPCOMENT", "OFF"};
  for (int item = 1; item <= 19; ++item) {
    const std::vector<std::string> lines = optionHelpLines(item);
    ASSERT_EQ(static_cast<int>(lines.size()), lengths[item - 1]) << keys[item - 1];
    EXPECT_EQ(lines[0].substr(0, 18 + std::string(keys[item - 1]).size()),
              std::string(" OPTION         : ") + keys[item - 1]);
    EXPECT_EQ(lines[1].substr(0, 18), " DEFAULT VALUE  : ");
    EXPECT_EQ(lines[2].substr(0, 18), " PURPOSE        : ");
    EXPECT_EQ(lines[3].substr(0, 18), " DISCUSSION     : ");
    for (size_t i = 0; i < lines.size(); ++i) {
      // Every line is 78 characters, the inside of the 80-column box. From the fifth line on the
      // margin is blank, so longer text continues under the line before it.
      EXPECT_EQ(lines[i].size(), 78u) << keys[item - 1] << " line " << i + 1;
      if (i >= 4) {
        EXPECT_EQ(lines[i].substr(0, 18), std::string(18, ' ')) << keys[item - 1] << " line " << i + 1;
      }
    }
  }
  // Every switch shares the page of off.
  for (int item = firstSwitchItem; item <= lastItem; ++item) EXPECT_EQ(optionHelpLines(item), optionHelpLines(19));

  // Takes the 1-based line of a page, drops the 18-column margin and strips trailing blanks. An
  // all-blank line gives an empty string, because npos + 1 wraps to 0.
  auto text = [](int item, size_t line) {
    std::string t = optionHelpLines(item)[line - 1].substr(18);
    return t.substr(0, t.find_last_not_of(' ') + 1);
  };
  const char* const defaults[19] = {"none", "arc", "ed", "none", "*.*", "current directory when invoking VELTRANO",
                                    "list", "2500", "EXTENDED", "NO", "OFF", "pack", "none", "NOSORT",
                                    "C:\\QZTEMP  (created by VELTRANO if necessary)", "unpack", "CGA", "none", "0"};
  const char* const purposes[19] = {
      "define the file name of the start up application menu",
      "file name extension for ARC format archived files",
      "specify name of program used to EDIT files",
      "define actions to perform when files are executed",
      "specify the file mask in effect when VELTRANO starts",
      "define directory displayed in left window at start up",
      "specify name of program used to LIST files",
      "define the maximum number of files per file window",
      "specify type of memory in which to store file information",
      "Displays APPS menu immediately on startup if set to YES",
      "specifies whether memory usage should be minimized",
      "specify name of program used to pack & create ARC archives",
      "define directory displayed in right window at start up",
      "define the sort order of the files at start up",
      "define directory for placing VELTRANO's temporary files",
      "specify name of program used to unpack ARC, archived files",
      "defines the video mode used by VELTRANO",
      "specifies the file which contains ZIP file comments",
      "designate the VELTRANO features to deactivate",
  };
  for (int item = 1; item <= 19; ++item) {
    EXPECT_EQ(text(item, 2), defaults[item - 1]) << keys[item - 1];
    EXPECT_EQ(text(item, 3), purposes[item - 1]) << keys[item - 1];
  }
  // The sentences the pages quote, where they stand.
  struct Quoted {
    int item;
    size_t line;
    const char* text;
  };
  // Page and 1-based line of sentences that must stand there word for word, double spaces
  // included.
  const Quoted quoted[] = {
      {4, 19, "Use the PgUp and PgDn keys to scroll through the list  when"},
      {4, 20, "editing the EXTCMD lines in QZINST."},
      {9, 11, "You may scroll through these four values  by  pressing  any"},
      {9, 12, "key except HOME, END, TAB, UpArrow or DnArrow."},
      {10, 9, "You may toggle between the YES and NO settings by  pressing"},
      {10, 10, "any key except HOME, END, TAB, UpArrow or DnArrow."},
      {11, 9, "You may toggle between the OFF and ON settings by  pressing"},
      {11, 10, "any key except HOME, END, TAB, UpArrow or DnArrow."},
      {14, 16, "You may scroll through these six  values  by  pressing  any"},
      {14, 17, "key except HOME, END, TAB, UpArrow or DnArrow."},
      {17, 11, "You may scroll through these three values by pressing any"},
      {17, 12, "key except HOME, END, TAB, UpArrow or DnArrow."},
      {19, 9, "You may toggle between the OFF and ON settings by  pressing"},
      {19, 10, "any key except HOME, END, TAB, UpArrow or DnArrow."},
  };
  for (const Quoted& q : quoted) EXPECT_EQ(text(q.item, q.line), q.text) << keys[q.item - 1] << " line " << q.line;
  const std::vector<std::string> extcmd = optionHelpLines(4);
  for (const char* sample : {"EXTCMD=list ^.doc", "EXTCMD=list ^.txt", "EXTCMD=qc ^.c /h"}) {
    bool found = false;
    // Once a match is seen, found stays true; the loop runs on, but the || skips the comparison.
    for (size_t line = 5; line <= extcmd.size(); ++line) found = found || text(4, line) == sample;
    EXPECT_TRUE(found) << sample;
  }
}

TEST_F(InstallerScreens, TheLongestHelpPageEndsOnTheLastRow) {
  // The form is drawn first, so the test can check that the box leaves rows 0 and 2 as they were.
  drawForm();
  const std::string header = rowBytes(0), firstOption = rowBytes(2);
  // One scripted key closes the page. Zero starved reads then show that the page asked for no more
  // keys than that.
  consoleScriptKeys({'x'});
  showOptionHelp(extcmdItem);
  EXPECT_EQ(consoleStarvedReads(), 0);
  EXPECT_EQ(rowBytes(0), header);
  EXPECT_EQ(rowBytes(2), firstOption);
  // The extcmd page has 20 lines, the most of any page: the top border on row 3, the lines on rows
  // 4 to 23 and the bottom border on row 24, the last row.
  EXPECT_EQ(rowBytes(3), "\xC9" + std::string(78, '\xCD') + "\xBB");
  EXPECT_EQ(rowBytes(4), "\xBA" + optionHelpLines(extcmdItem)[0] + "\xBA");
  EXPECT_EQ(rowBytes(23), "\xBA" + optionHelpLines(extcmdItem)[19] + "\xBA");
  // Between the two corners, 28 border bytes, the 25-character prompt and 25 more border bytes
  // make 78.
  EXPECT_EQ(rowBytes(24),
            "\xC8" + std::string(28, '\xCD') + "Press any key to continue" + std::string(25, '\xCD') + "\xBC");
  // The whole box, borders included, is 0x4F.
  for (int r = 3; r < 25; ++r)
    for (int c = 0; c < 80; ++c) ASSERT_EQ(attrAt(r, c), 0x4F) << r << "," << c;
}

// The sample of VELTRANO's screen and the topic of each of its cells.
const char* const sampleUtf8[12] = {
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
// One hex digit per cell of sampleUtf8, giving the topic whose colour that cell takes. The f in
// the last column is slot 15, which has no name in topicNames.
const char* const sampleTopics[12] = {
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
// Indexed by topic 0 to 14. Topics 0 to 7 are listed on rows 2 to 9 at column 36, and topics 8 to
// 14 on rows 2 to 8 at column 61.
const char* const topicNames[15] = {"Menu Line",        "Menu Select",       "Action Key",     "Normal Message",
                                    "Highlighted text", "Normal File",       "Selected File",  "Marked File",
                                    "Selected & Marked", "Window Borders",   "Apps/Pick/List text",
                                    "Apps/Pick select", "Selection Boxes",   "Mouse",          "Scroll Bar"};

// Maps '0' to '9' to 0 to 9 and 'a' to 'f' to 10 to 15, so 'e' gives 14.
int topicOf(int sampleRow, int col) {
  const char d = sampleTopics[sampleRow][col];
  return d <= '9' ? d - '0' : d - 'a' + 10;
}

// The colour screen as it must look with these colours and this topic
// current: characters and attributes of all 25 rows.
std::vector<std::vector<Cell>> colourScreen(const Settings& s, int topic) {
  std::vector<std::vector<Cell>> cells(25, std::vector<Cell>(80, Cell{' ', 0x07}));
  // Writes one byte per character, with no bounds check, so callers keep the text inside the 80
  // columns.
  auto put = [&](int row, int col, const std::string& text, uint8_t attr) {
    for (size_t i = 0; i < text.size(); ++i) cells[row][col + i] = Cell{static_cast<uint8_t>(text[i]), attr};
  };
  put(0, 22, "QZINST - VELTRANO Color Installation", 0x0F);
  // The palette: background b on row b + 2 and foreground f as " X" at columns 2f and 2f + 1, so
  // each attribute from 0x00 to 0x7F appears once. Column 32 closes each row with a blank in b*16
  // + 15.
  for (int b = 0; b < 8; ++b) {
    for (int f = 0; f < 16; ++f) put(b + 2, f * 2, " X", static_cast<uint8_t>(b * 16 + f));
    put(b + 2, 32, " ", static_cast<uint8_t>(b * 16 + 15));
  }
  // Only the current topic's name is drawn in 0x0F.
  for (int t = 0; t < 15; ++t) put(t < 8 ? t + 2 : t - 6, t < 8 ? 36 : 61, topicNames[t], t == topic ? 0x0F : 0x07);
  for (int r = 0; r < 12; ++r) {
    std::string cp437;
    // The sample lines hold box-drawing characters of several UTF-8 bytes each. Converted to CP437
    // each cell is one byte, so cp437[c] indexes the columns directly.
    hostToCp437(sampleUtf8[r], cp437);
    // Rows 11 to 22 give each cell the colour of its topic.
    for (int c = 0; c < 80; ++c) cells[11 + r][c] = Cell{static_cast<uint8_t>(cp437[c]), s.colors[topicOf(r, c)]};
  }
  put(24, 0, "  TAB = Select Topic    Arrows = Select Color    F3 = Done    F5 = No Changes  ", 0x07);
  const uint8_t c = s.colors[topic];
  // The marker keeps the colour's background bits and sets the top bit and a 0x0F foreground. The
  // & 7 in the row drops the top bit as well, so a blinking colour is marked on the row of its
  // steady twin.
  const auto marker = static_cast<uint8_t>((c & 0x70) | 0x8F);
  // Brackets at columns 2f and 2f + 2 frame the X at 2f + 1. For 0x4E: row 4 + 2 = 6, the X at
  // column 29 and brackets at 28 and 30, in 0x40 | 0x8F = 0xCF.
  put(((c >> 4) & 7) + 2, (c & 15) * 2, "[", marker);
  put(((c >> 4) & 7) + 2, (c & 15) * 2 + 2, "]", marker);
  return cells;
}

// Checks the character and the attribute of all 25 x 80 cells and reports each mismatch with its
// place.
void expectScreen(const std::vector<std::vector<Cell>>& expected) {
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c) {
      const Cell got = consoleGrid().at(r, c);
      EXPECT_EQ(got.ch, expected[r][c].ch) << "row " << r << " column " << c;
      EXPECT_EQ(got.attr, expected[r][c].attr) << "row " << r << " column " << c;
    }
}

TEST_F(InstallerScreens, TheColourScreenCellForCell) {
  Settings s = defaultSettings(ConfigVariant::installer);
  s.colors[0] = 0x4E;  // Menu Line: the marker around the X at column 29 of row 6
  // A second changed topic shows that every sample cell takes its own topic's colour.
  s.colors[5] = 0x1E;
  // F3 ends installColours at once, which leaves the first screen in the grid.
  consoleScriptKeys({keyF3});
  installColours(s);
  const auto expected = colourScreen(s, 0);
  expectScreen(expected);
  EXPECT_EQ(consoleGrid().at(6, 28).ch, '[');
  EXPECT_EQ(consoleGrid().at(6, 29).ch, 'X');
  EXPECT_EQ(consoleGrid().at(6, 30).ch, ']');
  EXPECT_EQ(consoleGrid().at(6, 28).attr, 0xCF);
}

TEST_F(InstallerScreens, AColourChangeRedrawsOnlyItsTopicAndTheMarker) {
  Settings s = defaultSettings(ConfigVariant::installer);
  // Normal File is topic 5: Tab five times, then one foreground up.
  consoleScriptKeys({keyTab, keyTab, keyTab, keyTab, keyTab, keyRight, keyF3});
  installColours(s);
  // One step right adds one to the foreground, so the 0x17 that topic 5 starts with becomes 0x18.
  EXPECT_EQ(s.colors[5], 0x18);
  auto expected = colourScreen(s, 5);
  // Where the marker stood before each key, blanks in the colour of the
  // time: its right column thus takes the colour of the cell to its left,
  // which shows the same background.
  for (uint8_t old : {0x70, 0x1F, 0x71, 0x07, 0x0E, 0x17}) {
    // Each old colour marks a place the marker stood; for example, 0x0E gives row 0 + 2 = 2 and
    // column 28.
    const int row = (old >> 4) + 2, col = (old & 15) * 2;
    // Only blank cells change. In a fresh palette the left bracket's column already holds a blank
    // in old, while the right one belongs to the next pair, foreground f + 1.
    for (int c : {col, col + 2})
      if (expected[row][c].ch == ' ') expected[row][c].attr = old;
  }
  expectScreen(expected);
  // No cell outside topic 5 may have taken the new 0x18.
  for (int r = 0; r < 12; ++r)
    for (int c = 0; c < 80; ++c)
      if (consoleGrid().at(11 + r, c).attr == 0x18) {
        EXPECT_EQ(topicOf(r, c), 5) << r << "," << c;
      }
  int fileCells = 0;
  // Sample rows 4, 5, 7 and 9 sit on screen rows 15, 16, 18 and 20 and hold 27, 27, 37 and 37
  // Normal File cells, 128 in all.
  for (int r : {15, 16, 18, 20})
    for (int c = 0; c < 80; ++c) fileCells += consoleGrid().at(r, c).attr == 0x18;
  EXPECT_EQ(fileCells, 27 + 27 + 37 + 37);
}

TEST_F(InstallerScreens, ColourKeys) {
  struct Case {
    const char* name;
    uint8_t start;  // of topic 0
    std::vector<KeyCode> keys;
    uint8_t topic0;
  };
  // Up and Down move the background and Left and Right the foreground, each stopping at its end
  // instead of wrapping. From 0x34: Up gives 0x24, Right 0x25, Right 0x26, Down 0x36, Down 0x46
  // and Left 0x45. A blinking 0xC4 loses its top bit when moved, 0x44 + 1 = 0x45, while 0x8F
  // cannot move right and keeps its blink.
  const std::vector<Case> cases = {
      {"Right on foreground 15", 0x1F, {keyRight}, 0x1F},
      {"Left on foreground 0", 0x10, {keyLeft}, 0x10},
      {"Up on background 0", 0x07, {keyUp}, 0x07},
      {"Down on background 7", 0x70, {keyDown}, 0x70},
      {"each arrow once", 0x34, {keyUp, keyRight, keyRight, keyDown, keyDown, keyLeft}, 0x45},
      {"Esc after arrows gives back the colour the topic came with", 0x34, {keyUp, keyRight, keyEsc}, 0x34},
      {"a blinking colour moves as its steady twin", 0xC4, {keyRight}, 0x45},
      {"a blinking colour keeps its blink while nothing moves it", 0x8F, {keyRight, keyTab}, 0x8F},
      {"keys without a job do nothing", 0x34, {'a', keyF1, keyPgDn}, 0x34},
  };
  for (const Case& c : cases) {
    Settings s = defaultSettings(ConfigVariant::installer);
    s.colors[0] = c.start;
    std::vector<KeyCode> keys = c.keys;
    // F3 is appended so every case ends by keeping its colours.
    keys.push_back(keyF3);
    consoleScriptKeys(keys);
    installColours(s);
    EXPECT_EQ(s.colors[0], c.topic0) << c.name;
  }
}

TEST_F(InstallerScreens, TopicsWrapAndF5GivesEveryColourBack) {
  Settings s = defaultSettings(ConfigVariant::installer);
  const auto before = s.colors;
  // Shift-Tab from 0 reaches 14; Tab from 14 comes back to 0.
  consoleScriptKeys({keyShiftTab, keyLeft, keyTab, keyUp, keyRight, keyEnd, keyDown, keyHome, keyLeft, keyF3});
  // Trace: Shift-Tab goes to topic 14 and Left takes 1; Tab goes to 0, Up takes 16 and Right adds
  // 1; End goes to 14 and Down adds 16; Home goes to 0 and Left takes 1. Topic 14 ends at -1 + 16
  // and topic 0 at -16 + 1 - 1.
  installColours(s);
  EXPECT_EQ(s.colors[14], before[14] - 1 + 16);
  EXPECT_EQ(s.colors[0], before[0] - 16);
  // Esc goes back to the colour a topic had when it became current: the
  // second visit to topic 3 keeps the first visit's change.
  Settings t = defaultSettings(ConfigVariant::installer);
  // Topic 3 gets a Down (+16); Tab and Shift-Tab make it current again, and Esc then undoes only
  // the second Down.
  consoleScriptKeys({keyTab, keyTab, keyTab, keyDown, keyTab, keyShiftTab, keyDown, keyEsc, keyF3});
  installColours(t);
  EXPECT_EQ(t.colors[3], before[3] + 16);

  // F5 after changes on several topics: all back, slot 15 included.
  Settings u = defaultSettings(ConfigVariant::installer);
  // Up on topic 0, Left on topic 1 and Down on topic 14, then F5.
  consoleScriptKeys({keyUp, keyTab, keyLeft, keyEnd, keyDown, keyF5});
  installColours(u);
  // F5 restores the whole array, slot 15 as well.
  EXPECT_EQ(u.colors, before);
  EXPECT_EQ(consoleStarvedReads(), 0);
}

}  // namespace

namespace {

// Values read from a file may be longer than their fields hold; walking
// through the form must not change them.
TEST_F(InstallerScreens, PassingThroughAFieldKeepsItsValueWhole) {
  Settings& s = qzinst.settings;
  // 70 characters against a 24-wide field, a five-digit maxfiles against a 4-wide field, and a
  // 128-character extcmd entry.
  s.apps = std::string(70, 'a');
  s.maxfiles = 30000;
  s.extcmd = {std::string(128, 'x'), "two"};
  s.editcmd = "vi";
  const Settings before = s;
  drawForm();
  // One Tab per item walks the whole form.
  std::vector<KeyCode> keys(lastItem, keyTab);
  // After three Tabs the form stands on item 4, extcmd; PgDn and PgUp visit its second entry and
  // come back.
  keys.insert(keys.begin() + 3, {keyPgDn, keyPgUp});  // through both extcmd entries
  keys.push_back(keyF5);
  consoleScriptKeys(keys);
  // F5 quits without changes. runForm must report quit, and it must have read exactly the scripted
  // keys.
  EXPECT_EQ(runForm(), FormEnd::quit);
  EXPECT_EQ(consoleStarvedReads(), 0);
  // Every field, the long values included, must equal the copy taken before the walk.
  EXPECT_EQ(s, before);
}

}  // namespace
