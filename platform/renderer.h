// The renderer: turns the cell grid into terminal output. It remembers what
// the terminal shows and sends only the cells that changed, with the
// shortest cursor moves and only the changed parts of the colour, so a
// frame is one short string for one write().
#pragma once

#include <string>

#include "platform/cellgrid.h"

struct Renderer {
  CellGrid shown;           // the grid as the terminal shows it
  bool repaintAll = true;   // next frame clears and sends every cell
  int termRows = 25;        // cells beyond the terminal are not sent
  int termCols = 80;
  bool utf8 = true;         // else ASCII look-alikes
  bool truecolor = false;   // exact VGA colours as 24-bit SGR
  // What our output left the terminal in: cursor position, colours (a PC
  // attribute, attrReset after SGR 0, attrUnknown) and cursor visibility
  // (-1 unknown).
  int row = -1;
  int col = -1;
  int attr = -1;
  int cursorShown = -1;
  // The terminal is smaller than the grid and shows the line that says so
  // instead of a cut screen.
  bool tooSmallShown = false;
};

constexpr int attrUnknown = -1;
constexpr int attrReset = -2;

// The bytes that bring the terminal from what it shows to grid; marks the
// grid's rows clean. A terminal smaller than the grid gets one centred line
// with the size needed and the size it has, and the whole grid once it is
// large enough again.
std::string renderFrame(Renderer& renderer, CellGrid& grid);
// The SGR sequence that changes the terminal's colours from attribute from
// (or attrUnknown, attrReset) to to; empty when nothing changes.
std::string attributeSgr(int from, uint8_t to, bool truecolor);

// Terminal modes, entered on open and resume, left on close and suspend.
// Plain constants, so a signal handler may write them.
inline constexpr char terminalEnter[] =
    "\x1b[?1049h"  // alternate screen
    "\x1b[?7l"     // no autowrap: the last column never scrolls the screen
    "\x1b[>1u"     // kitty keyboard: disambiguate Esc, Ctrl and Alt keys
    "\x1b[>4;1m";  // xterm modifyOtherKeys: report Ctrl-Enter
// Pastes come bracketed, so that they are told from typed keys: text for
// an input field, never commands.
inline constexpr char bracketedPasteOn[] = "\x1b[?2004h";
inline constexpr char mouseReportingOn[] =
    "\x1b[?1000h"  // button presses and releases
    "\x1b[?1002h"  // motion with a button held
    "\x1b[?1003h"  // any motion, so menus follow the pointer
    "\x1b[?1006h"; // SGR coordinates: no limit, releases name the button
inline constexpr char terminalLeave[] =
    "\x1b[0m"
    "\x1b[?2004l"  // pastes unbracketed again
    "\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l"
    "\x1b[<u"      // pop the kitty keyboard mode
    "\x1b[>4;0m"   // modifyOtherKeys off
    "\x1b[?7h"     // autowrap back
    "\x1b[?25h"    // cursor visible
    "\x1b[?1049l"; // normal screen, cursor where it was
