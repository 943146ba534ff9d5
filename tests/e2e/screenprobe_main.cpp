// A probe for the screen library on a real terminal: shows the line mode it
// found, draws text through the output window, shows the mouse pointer, and
// reports each key or click that waitKeyOrClick returns on row 1, numbered.
// Keys with a job: q quits, t toggles tall mode as the main program does.
#include <cstdio>

#include "screen/screen.h"

namespace {

int reports = 0;

void showLine(int row, const char* text, uint8_t attr) {
  const bool shown = mouse.pointerShown != 0;
  hidePointer();
  fullScreenWindow();
  screen.textAttr = attr;
  setWindow(0, row, screen.maxCol, row);
  clearWindow();
  putString(attr, text);
  if (shown) showPointer();
}

void drawScreen() {
  char line[64];
  std::snprintf(line, sizeof line, "SCREENPROBE ROWS %d TALL %d", screen.screenRows, screen.tallMode);
  fullScreenWindow();
  screen.textAttr = 0x1E;
  clearWindow();
  showLine(0, line, 0x1E);
  setWindow(10, 3, 29, 6);
  gotoXY(0, 0);
  putString(0x1F, "Window line one\nline two");
  showLine(screen.maxRow, "BOTTOM", 0x70);
}

}  // namespace

int main() {
  if (!consoleOpenTerminal()) {
    std::fprintf(stderr, "screenprobe: no terminal\n");
    return 2;
  }
  initScreen();
  mouseInit();
  drawScreen();
  showPointer();
  for (;;) {
    const KeyCode key = waitKeyOrClick();
    if (key == 'q') break;
    if (key == 't') {
      hidePointer();
      toggleTallMode();
      mouseInit();
      drawScreen();
      showPointer();
      continue;
    }
    char line[64];
    if (key == 0) {
      std::snprintf(line, sizeof line, "#%d CLICK %d AT %d,%d", ++reports,
                    mouse.leftDown | mouse.rightDown | mouse.middleDown, mouse.mouseRow, mouse.mouseCol);
    } else {
      std::snprintf(line, sizeof line, "#%d KEY %04X", ++reports, key);
    }
    showLine(1, line, 0x1E);
  }
  consoleClose();
  return 0;
}
