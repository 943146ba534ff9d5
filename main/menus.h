// The pull-down menus behind the command bar's Other: a menu bar on row 0
// with five menus that hold the commands the bar has no room for. Choosing
// an item gives the key code its key would give, so the main loop treats it
// like a typed key.
#pragma once

#include <array>
#include <cstdint>

#include "platform/console.h"

constexpr int menuCount = 5;
constexpr int menuLineCount = 46;
constexpr int menuWidth = 27;
// Typed keys are looked up only among the lines before this one; the items
// below it are reached by moving to them.
constexpr int menuTypedKeyLines = 40;

// "      Sort         Files         Directory         Screen         DOS/Misc      "
extern const char menuBarText[81];

// A menu's rectangle (inclusive, screen coordinates) and its lines in
// menuLines. Its title occupies titleLeft..titleRight of row 0.
struct PullDownMenu {
  const char* title;
  int16_t left, top, right, bottom;
  int16_t firstLine, lastLine;
  int16_t titleLeft, titleRight;
};
extern const PullDownMenu pullDowns[menuCount + 1];  // 1 to 5; 0 is unused

// One line of a menu, as drawn from the menu's left column, and the key it
// returns (0 for the title line and the top border).
struct MenuLine {
  uint8_t text[menuWidth + 1];
  KeyCode key;
};
extern const std::array<MenuLine, menuLineCount> menuLines;
// The row under a menu's last line, " <ESC> to exit " in a frame.
extern const uint8_t menuBottomBorder[menuWidth + 1];

// Draws menu m (1 to 5) over the menu bar: its lines from row top on, then
// the bottom border.
void drawPullDown(int m);
// Puts row `from` of menu m back in the menu's colours and highlights row
// `to` between its frames.
void highlightMenuRow(int m, int from, int to);

// Runs the menus from the keyboard and the mouse; returns the chosen key
// code, or 0 when they were left without a choice. Ends with the command
// bar drawn again and the bar back on the active window.
KeyCode pullDownMenus();
