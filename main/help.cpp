/*
 * Draws the command help screen and waits for it to be dismissed. A 40-column single-framed title
 * box starts at column 19 and sits on top of a double-framed box that holds the content lines,
 * with a prompt on row 24. showCommandHelp draws the screen and waits for a key or click with the
 * pointer hidden. It then sends output back to the active window and repaints both windows and the
 * command bar.
 */
#include "main/help.h"

#include <string>

#include "main/program.h"
#include "screen/screen.h"
#include "store/record.h"
#include "ui/glyphs.h"
#include "windows/display.h"
#include "windows/state.h"

// framed adds one edge glyph on each side of a line, so each 76-character line fills helpLineWidth
// (78) columns, the same width as border.
const char* const helpContent[helpContentLines] = {
    "  Ins - Make new subdirectory          sF1 - Set archive bit on files       ",
    "  Del - Remove subdirectory            sF2 - Clear archive bit on files     ",
    "  F3  - Show subdirectory on left      sF3 - Hide files                     ",
    "  F4  - Show subdirectory on right     sF4 - Unhide files                   ",
    "  F5  - Enter new path for left        sF5 - Protect files                  ",
    "  F6  - Enter new path for right       sF6 - Un-Protect files               ",
    "  F7  - Sort files by file name        sF7 - Sort files by file size        ",
    "  F8  - Sort files by file extension   sF8 - Sort files by file date        ",
    "  F9  - Tag/Untag file                 sF9 - Display current time and date  ",
    "  F10 - Tag/Untag and advance to next  sF10- Enter file mask                ",
    "                                                                            ",
    "  Ctrl B - Backup files                Alt  P - Print selected directory    ",
    "  Ctrl D - Shell to DOS                Alt  R - Re-display entire screen    ",
    "  Ctrl K - Convert archives            Alt  S - Display files un-sorted     ",
    "  Ctrl N - Rename file or subdirectory B      - Sort files by full path     ",
    "  Ctrl Q - Quit: Current dir. active   G      - Get letter of file to go to ",
    "  Ctrl R - Re-display current dir.     H      - Help screen                 ",
    "  Ctrl T - 25 and 43/50 line toggle    I      - Invert current sort order   ",
    "  Ctrl X - Execute                     S      - SuperDir, all files on disk ",
    "  Ctrl F1- Turn system attribute on    Ctrl F2- Turn system attribute off   ",
};

namespace {

// The title box spans columns 19 to 58 (19 + 40 - 1), and drawCommandHelp puts tees on the top
// border at those two columns.
constexpr int titleColumn = 19;

// A helpLineWidth run of double horizontals with the given corner glyphs at its two ends.
std::string border(uint8_t first, uint8_t last) {
  std::string line(helpLineWidth, glyphChar(doubleHorizontal));
  line.front() = glyphChar(first);
  line.back() = glyphChar(last);
  return line;
}

// The text between two frame characters.
std::string framed(uint8_t edge, const std::string& text) { return glyphChar(edge) + text + glyphChar(edge); }

// gotoXY takes the column first and the row second.
void putLine(int row, int column, const std::string& text) {
  gotoXY(column, row);
  putString(color(colorHighlightedText), text.c_str());
}

}  // namespace

void drawCommandHelp() {
  // The help uses the whole screen, so the active window's output area is replaced here and
  // restored in showCommandHelp.
  fullScreenWindow();
  screen.textAttr = 0x07;
  clearWindow();
  screen.textAttr = color(colorNormalFile);

  std::string titleTop(40, glyphChar(singleHorizontal));
  titleTop.front() = glyphChar(singleTopLeft);
  titleTop.back() = glyphChar(singleTopRight);
  putLine(0, titleColumn, titleTop);
  putLine(1, titleColumn, framed(singleVertical, "           VELTRANO Commands          "));

  std::string top = border(doubleTopLeft, doubleTopRight);
  // The tees join the title box's vertical sides to the double top border.
  top[titleColumn] = glyphChar(doubleUpTeeSingle);
  top[titleColumn + 39] = glyphChar(doubleUpTeeSingle);
  putLine(2, 0, top);
  for (int i = 0; i < helpContentLines; ++i)
    putLine(3 + i, 0, framed(doubleVertical, helpContent[i]));
  // With 20 content lines on rows 3 to 22, the bottom border lands on row 23, just above the
  // prompt on row 24.
  putLine(3 + helpContentLines, 0, border(doubleBottomLeft, doubleBottomRight));
  putLine(24, 27, "Press any key to continue");
}

void showCommandHelp() {
  drawCommandHelp();

  hidePointer();
  waitKeyOrClick();
  showPointer();

  // drawCommandHelp left output on the full screen, so it is pointed back at the active window
  // before the repaint.
  setOutputToWindow(activeWindow);
  refreshScreen(activeWindow, refreshDrawBoth | refreshCommandBar);
}
