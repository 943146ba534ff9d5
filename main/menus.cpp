// The pull-down menus. Keyboard and mouse share one logic: keys move the
// position that the hit tests use as if the pointer had moved there.
#include "main/menus.h"

#include <array>
#include <string_view>

#include "main/program.h"
#include "screen/screen.h"
#include "store/record.h"
#include "ui/glyphs.h"
#include "ui/keys.h"
#include "windows/commandbar.h"
#include "windows/state.h"

namespace {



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
                              static_cast<uint8_t>(title[static_cast<size_t>(i)]) == singleVertical;
      line.text[i] = i == 0               ? singleTopLeft
                     : i == menuWidth - 1 ? singleTopRight
                     : underFrame         ? singleUpTee
                                          : singleHorizontal;
    }
  } else if (source.key == 0) {
    for (size_t i = 0; i < source.text.size(); ++i) line.text[i] = static_cast<uint8_t>(source.text[i]);
  } else {
    line.text[0] = singleVertical;
    for (size_t i = 0; i < source.text.size(); ++i) line.text[i + 1] = static_cast<uint8_t>(source.text[i]);
    line.text[menuWidth - 1] = singleVertical;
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

bool insideItems(const PullDownMenu& menu, int row, int column) {
  return row > menu.top + 1 && row < menu.bottom && column > menu.left && column < menu.right;
}

KeyCode typedKeyResult(KeyCode key) {
  if (key < 128 && key >= 'a' && key <= 'z') key = static_cast<KeyCode>(key - 'a' + 'A');
  for (int line = 0; line < menuTypedKeyLines; ++line)
    if (menuLines[line].key != 0 && menuLines[line].key == key) return key;
  return 0;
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
    singleBottomLeft, singleHorizontal, singleHorizontal, singleHorizontal, singleHorizontal, singleHorizontal,
    ' ', '<', 'E', 'S', 'C', '>', ' ', 't', 'o', ' ', 'e', 'x', 'i', 't', ' ',
    singleHorizontal, singleHorizontal, singleHorizontal, singleHorizontal, singleHorizontal, singleBottomRight, 0};

void drawPullDown(int m) {
  const PullDownMenu& menu = pullDowns[m];
  int row = menu.top;
  for (int line = menu.firstLine; line <= menu.lastLine; ++line, ++row) {
    gotoXY(menu.left, row);
    putString(color(colorMenuLine), textOf(menuLines[line].text));
  }
  gotoXY(menu.left, row);
  putString(color(colorMenuLine), textOf(menuBottomBorder));
}

void highlightMenuRow(int m, int from, int to) {
  const PullDownMenu& menu = pullDowns[m];
  gotoXY(menu.left, from);
  putString(color(colorMenuLine), textOf(menuLines[menu.firstLine + from - menu.top].text));
  gotoXY(menu.left + 1, to);
  putString(color(colorMenuSelect), textOf(menuLines[menu.firstLine + to - menu.top].text + 1));
  gotoXY(menu.right, to);
  putChar(color(colorMenuLine), singleVertical);
}

namespace {

// The state of one run of the menus.
struct MenuRun {
  int shown = 0;   // the menu pulled down, 0 for none yet
  int wanted = 3;  // the menu to pull down: they always open on Directory
  int hl = 1;      // highlighted screen row; the top border's means none
};

// Highlights the row under the position when it is an item of the open
// menu, then ends the menus when done says so (1 choose, 2 cancel): with
// the typed key if there is one, else the highlighted item's key for a
// choice. Returns false while the menus stay open.
bool settle(MenuRun& run, int done, KeyCode typed, KeyCode& result) {
  const PullDownMenu& menu = pullDowns[run.shown];
  const int row = mouse.mouseRow;
  const bool finished = done == mouseLeft || done == mouseRight;
  if (insideItems(menu, row, mouse.mouseCol)) {
    if (row != run.hl) {
      highlightMenuRow(run.shown, run.hl, row);
      run.hl = row;
    }
    if (!finished) return false;
    result = typed != 0           ? typed
             : done == mouseLeft ? menuLines[static_cast<size_t>(menu.firstLine + row - menu.top)].key
                                 : 0;
    return true;
  }
  if (!finished) return false;
  result = typed;
  return true;
}

// A key moves the position as the pointer would, or chooses, or cancels.
// Returns the button state it stands for (1 choose, 2 cancel, else 0).
int takeKey(MenuRun& run, KeyCode key, KeyCode& typed) {
  const PullDownMenu& menu = pullDowns[run.shown];
  switch (key) {
    case keyEnter:
      mouse.mouseCol = static_cast<int16_t>(menu.left + 1);
      mouse.mouseRow = static_cast<int16_t>(run.hl);
      return mouseLeft;
    case keyEsc:
      return mouseRight;
    case keyUp:
      if (run.hl > menu.top + 2) {
        mouse.mouseRow = static_cast<int16_t>(run.hl - 1);
        mouse.mouseCol = static_cast<int16_t>(menu.left + 1);
      }
      return 0;
    case keyDown:
      if (run.hl < menu.bottom - 1) {
        mouse.mouseRow = static_cast<int16_t>(run.hl + 1);
        mouse.mouseCol = static_cast<int16_t>(menu.left + 1);
      }
      return 0;
    case keyLeft:
    case keyRight: {
      if (key == keyLeft) run.wanted = run.shown == 1 ? menuCount : run.shown - 1;
      else run.wanted = run.shown == menuCount ? 1 : run.shown + 1;
      const PullDownMenu& next = pullDowns[run.wanted];
      // A pointer left on the old title would pull the old menu down again
      // at the next poll.
      if (mouse.mouseRow == 0) {
        const PointerHidden hidden;
        movePointer(next.left + 12, 0);
      }
      mouse.mouseRow = static_cast<int16_t>(next.top + 2);
      mouse.mouseCol = static_cast<int16_t>(next.left + 12);
      return 0;
    }
    default:
      typed = typedKeyResult(key);
      return typed != 0 ? mouseLeft : 0;
  }
}

}  // namespace

KeyCode pullDownMenus() {
  fullScreenWindow();
  gotoXY(0, 0);
  putString(color(colorMenuLine), menuBarText);
  mouse.mouseHoldMode = 1;
  // Without a mouse the position is the keyboard's alone: it starts off the
  // items, so the menus open with nothing highlighted.
  if (!mouse.mousePresent) mouse.mouseRow = mouse.mouseCol = 0;

  MenuRun run;
  KeyCode result = 0;
  for (;;) {
    const int buttons = mousePoll();
    if (mouse.mouseRow == 0) {
      const int pointed = menuAtColumn(mouse.mouseCol);
      if (pointed != 0) run.wanted = pointed;
    }
    if (run.wanted != run.shown) {
      if (run.shown != 0) restoreMenu(run.shown);
      saveMenu(run.wanted);
      drawPullDown(run.wanted);
      run.shown = run.wanted;
      run.hl = pullDowns[run.shown].top + 1;
      continue;
    }
    // The position is settled before the next key is taken, so that keys
    // typed ahead act as they would one at a time: a menu pulled down by
    // Left or Right has its first item highlighted before Down moves on.
    if (settle(run, buttons, 0, result)) break;
    if (keyAvailable()) {
      KeyCode typed = 0;
      const int done = takeKey(run, readKey(), typed);
      if (run.wanted != run.shown) continue;
      if (settle(run, done, typed, result)) break;
    }
    consoleWaitInput(-1);
  }

  if (run.shown != 0) restoreMenu(run.shown);
  gotoXY(0, windows[activeWindow].cursorRow);
  drawCommandBar();
  mouse.mouseHoldMode = 0;
  // The click that closed the menus must not reach the windows as well.
  delayMs(400);
  return result;
}
