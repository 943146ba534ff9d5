#include "main/help.h"

#include <string>

#include "main/program.h"
#include "screen/screen.h"
#include "store/record.h"
#include "windows/display.h"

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

// Code page 437 frame characters.
constexpr char singleVertical = '\xB3';
constexpr char singleHorizontal = '\xC4';
constexpr char singleTopLeft = '\xDA';
constexpr char singleTopRight = '\xBF';
constexpr char doubleVertical = '\xBA';
constexpr char doubleHorizontal = '\xCD';
constexpr char doubleTopLeft = '\xC9';
constexpr char doubleTopRight = '\xBB';
constexpr char doubleBottomLeft = '\xC8';
constexpr char doubleBottomRight = '\xBC';
constexpr char doubleUpTee = '\xCF';  // where the title box stands on the frame

constexpr int titleColumn = 19;

std::string border(char first, char last) {
  std::string line(helpLineWidth, doubleHorizontal);
  line.front() = first;
  line.back() = last;
  return line;
}

void putLine(int row, int column, const std::string& text) {
  gotoXY(column, row);
  putString(colors[4], text.c_str());
}

}  // namespace

void drawCommandHelp() {
  fullScreenWindow();
  screen.textAttr = 0x07;
  clearWindow();
  screen.textAttr = colors[5];

  std::string titleTop(40, singleHorizontal);
  titleTop.front() = singleTopLeft;
  titleTop.back() = singleTopRight;
  putLine(0, titleColumn, titleTop);
  putLine(1, titleColumn, std::string(1, singleVertical) + "           VELTRANO Commands          " + singleVertical);

  std::string top = border(doubleTopLeft, doubleTopRight);
  top[titleColumn] = doubleUpTee;
  top[titleColumn + 39] = doubleUpTee;
  putLine(2, 0, top);
  for (int i = 0; i < helpContentLines; ++i)
    putLine(3 + i, 0, std::string(1, doubleVertical) + helpContent[i] + doubleVertical);
  putLine(3 + helpContentLines, 0, border(doubleBottomLeft, doubleBottomRight));
  putLine(24, 27, "Press any key to continue");
}

void showCommandHelp() {
  drawCommandHelp();

  hidePointer();
  waitKeyOrClick();
  showPointer();

  setOutputToWindow(activeWindow);
  refreshScreen(activeWindow, refreshDrawLeft | refreshDrawRight | refreshCommandBar);
}
