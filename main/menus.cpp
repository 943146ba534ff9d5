// The pull-down menus. Keyboard and mouse share one logic: keys move the
// position that the hit tests use as if the pointer had moved there.
#include "main/menus.h"

#include <array>
#include <string_view>

#include "main/commandbar.h"
#include "main/program.h"
#include "screen/screen.h"
#include "store/record.h"

namespace {

enum : uint8_t {
  boxVertical = 0xB3,
  boxHorizontal = 0xC4,
  boxTopLeft = 0xDA,
  boxTopRight = 0xBF,
  boxBottomLeft = 0xC0,
  boxBottomRight = 0xD9,
  boxUpTee = 0xC1,
};

enum : KeyCode {
  keyCtrlB = 2,
  keyCtrlD = 4,
  keyCtrlK = 11,
  keyEnter = 13,
  keyCtrlN = 14,
  keyCtrlQ = 17,
  keyCtrlR = 18,
  keyCtrlT = 20,
  keyCtrlX = 24,
  keyEsc = 27,
  keyAltR = 0x1300,
  keyAltP = 0x1900,
  keyAltS = 0x1F00,
  keyF3 = 0x3D00,
  keyF4 = 0x3E00,
  keyF5 = 0x3F00,
  keyF6 = 0x4000,
  keyF7 = 0x4100,
  keyF8 = 0x4200,
  keyUp = 0x4800,
  keyLeft = 0x4B00,
  keyRight = 0x4D00,
  keyDown = 0x5000,
  keyIns = 0x5200,
  keyDel = 0x5300,
  keyShiftF1 = 0x5400,
  keyShiftF2 = 0x5500,
  keyShiftF3 = 0x5600,
  keyShiftF4 = 0x5700,
  keyShiftF5 = 0x5800,
  keyShiftF6 = 0x5900,
  keyShiftF7 = 0x5A00,
  keyShiftF8 = 0x5B00,
  keyShiftF9 = 0x5C00,
  keyShiftF10 = 0x5D00,
  keyCtrlF1 = 0x5E00,
  keyCtrlF2 = 0x5F00,
};

// The source of the line table: a title line as it stands over the menu
// bar (\xB3 framing the title), the word "border" for the top border made
// from the title line above it, or an item's text between its frames.
struct LineSource {
  std::string_view text;
  KeyCode key;
};

constexpr std::string_view borderLine = "border";

constexpr LineSource lineSources[menuLineCount] = {
    {"   \xB3Sort\xB3", 0},
    {borderLine, 0},
    {" Filename .........   F7 ", keyF7},
    {" Extension ........   F8 ", keyF8},
    {" Size ............. ShF7 ", keyShiftF7},
    {" Date ............. ShF8 ", keyShiftF8},
    {" Path .............    B ", 'B'},
    {" UnSorted ......... AltS ", keyAltS},
    {" Invert Sort ......    I ", 'I'},
    {"   \xB3" "Files\xB3", 0},
    {borderLine, 0},
    {" Backup Files ....   ^B  ", keyCtrlB},
    {" Convert Archives.   ^K  ", keyCtrlK},
    {" Rename File .....   ^N  ", keyCtrlN},
    {" Enter File Mask . ShF10 ", keyShiftF10},
    {" Set Archive Bit . ShF1  ", keyShiftF1},
    {" Clear Archive Bit ShF2  ", keyShiftF2},
    {" Hide ............ ShF3  ", keyShiftF3},
    {" UnHide .......... ShF4  ", keyShiftF4},
    {" Protect ......... ShF5  ", keyShiftF5},
    {" UnProtect ....... ShF6  ", keyShiftF6},
    {" Set System Bit... Ctl F1", keyCtrlF1},
    {" Clear System Bit. Ctl F2", keyCtrlF2},
    {"   \xB3" "Directory\xB3", 0},
    {borderLine, 0},
    {" Make New Directory .Ins ", keyIns},
    {" Remove Directory ...Del ", keyDel},
    {" Display Dir: Left .. F3 ", keyF3},
    {" Display Dir: Right . F4 ", keyF4},
    {" New Dir: Left ...... F5 ", keyF5},
    {" New Dir: Right ..... F6 ", keyF6},
    {" Super Directory.....  S ", 'S'},
    {"y        \xB3Screen\xB3", 0},
    {borderLine, 0},
    {" Toggle CGA-EGA/VGA . ^T ", keyCtrlT},
    {" Refresh Side ....... ^R ", keyCtrlR},
    {" Refresh Screen ... AltR ", keyAltR},
    {"Screen        \xB3" "DOS/Misc\xB3", 0},
    {borderLine, 0},
    {" Print Current Dir. AltP ", keyAltP},
    {" GoTo Name/Ext........ G ", 'G'},
    {" Command Summary...... H ", 'H'},
    {" Quit: Current Dir... ^Q ", keyCtrlQ},
    {" Alternate Execute... ^X ", keyCtrlX},
    {" Show Time/Date.... ShF9 ", keyShiftF9},
    {" Shell to DOS........ ^D ", keyCtrlD},
};

constexpr bool itemTextsFit() {
  for (const LineSource& source : lineSources)
    if (source.key != 0 && source.text.size() != menuWidth - 2) return false;
  return true;
}
static_assert(itemTextsFit(), "an item's text fills the 25 columns between its frames");

constexpr MenuLine makeLine(int index) {
  MenuLine line{};
  const LineSource& source = lineSources[index];
  line.key = source.key;
  if (source.text == borderLine) {
    // The top border joins the frame of the title above it with a tee.
    const std::string_view title = lineSources[index - 1].text;
    for (int i = 0; i < menuWidth; ++i) {
      const bool underFrame = static_cast<size_t>(i) < title.size() &&
                              static_cast<uint8_t>(title[static_cast<size_t>(i)]) == boxVertical;
      line.text[i] = i == 0               ? boxTopLeft
                     : i == menuWidth - 1 ? boxTopRight
                     : underFrame         ? boxUpTee
                                          : boxHorizontal;
    }
  } else if (source.key == 0) {
    for (size_t i = 0; i < source.text.size(); ++i) line.text[i] = static_cast<uint8_t>(source.text[i]);
  } else {
    line.text[0] = boxVertical;
    for (size_t i = 0; i < source.text.size(); ++i) line.text[i + 1] = static_cast<uint8_t>(source.text[i]);
    line.text[menuWidth - 1] = boxVertical;
  }
  return line;
}

constexpr std::array<MenuLine, menuLineCount> makeLines() {
  std::array<MenuLine, menuLineCount> lines{};
  for (int i = 0; i < menuLineCount; ++i) lines[static_cast<size_t>(i)] = makeLine(i);
  return lines;
}

constexpr std::array<MenuLine, menuLineCount> builtLines = makeLines();

const char* textOf(const uint8_t* text) { return reinterpret_cast<const char*>(text); }

int menuAtColumn(int column) {
  for (int m = 1; m <= menuCount; ++m)
    if (column >= pullDowns[m].titleLeft && column <= pullDowns[m].titleRight) return m;
  return 0;
}

void saveMenu(int m) {
  const PullDownMenu& menu = pullDowns[m];
  saveRegion(regionBuffer, menu.left, menu.top, menu.right, menu.bottom);
}

void restoreMenu(int m) {
  const PullDownMenu& menu = pullDowns[m];
  restoreRegion(regionBuffer, menu.left, menu.top, menu.right, menu.bottom);
}

void drawMenu(int m) {
  const PullDownMenu& menu = pullDowns[m];
  int row = menu.top;
  for (int line = menu.firstLine; line <= menu.lastLine; ++line, ++row) {
    gotoXY(menu.left, row);
    putString(colors[0], textOf(menuLines[line].text));
  }
  gotoXY(menu.left, row);
  putString(colors[0], textOf(menuBottomBorder));
}

// Puts line `from` back in the menu's colours and highlights `to` between
// its frames.
void moveHighlight(int m, int from, int to) {
  const PullDownMenu& menu = pullDowns[m];
  gotoXY(menu.left, from);
  putString(colors[0], textOf(menuLines[menu.firstLine + from - menu.top].text));
  gotoXY(menu.left + 1, to);
  putString(colors[1], textOf(menuLines[menu.firstLine + to - menu.top].text + 1));
  gotoXY(menu.right, to);
  putChar(colors[0], boxVertical);
}

bool insideItems(const PullDownMenu& menu, int row, int column) {
  return row > menu.top + 1 && row < menu.bottom && column > menu.left && column < menu.right;
}

KeyCode typedKeyResult(KeyCode key) {
  if (key < 128 && key >= 'a' && key <= 'z') key = static_cast<KeyCode>(key - 'a' + 'A');
  for (int line = 0; line < menuTypedKeyLines; ++line)
    if (menuLines[line].key != 0 && menuLines[line].key == key) return key;
  return 0;
}

KeyCode closeMenus(int shown, KeyCode result) {
  if (shown != 0) restoreMenu(shown);
  gotoXY(0, windows[activeWindow].cursorRow);
  drawCommandBar();
  mouse.mouseHoldMode = 0;
  // The click that closed the menus must not reach the windows as well.
  delayMs(400);
  return result;
}

}  // namespace

const char menuBarText[81] = "      Sort         Files         Directory         Screen         DOS/Misc      ";

const PullDownMenu pullDowns[menuCount + 1] = {
    {"", 0, 0, 0, 0, 0, 0, -1, -1},
    {"Sort", 2, 0, 28, 9, 0, 8, 6, 9},
    {"Files", 15, 0, 41, 14, 9, 22, 19, 23},
    {"Directory", 29, 0, 55, 9, 23, 31, 33, 41},
    {"Screen", 41, 0, 67, 5, 32, 36, 51, 56},
    {"DOS/Misc", 51, 0, 77, 9, 37, 45, 66, 73},
};

const std::array<MenuLine, menuLineCount> menuLines = builtLines;

const uint8_t menuBottomBorder[menuWidth + 1] = {
    boxBottomLeft, boxHorizontal, boxHorizontal, boxHorizontal, boxHorizontal, boxHorizontal,
    ' ', '<', 'E', 'S', 'C', '>', ' ', 't', 'o', ' ', 'e', 'x', 'i', 't', ' ',
    boxHorizontal, boxHorizontal, boxHorizontal, boxHorizontal, boxHorizontal, boxBottomRight, 0};
