// A probe for the terminal layer: draws sample cells, then shows each key
// code and mouse event it receives, one per line. Keys with a job:
// q quits (code 0), x exits with code 3 from inside, a aborts, k raises
// SIGSEGV, s hands the terminal to a "child" for a moment, t switches to 50
// rows, p runs a long job that shows its progress and, halfway, polls for a
// key without ever waiting for one. With the
// argument "mouse" it asks for the mouse.
#include <unistd.h>

#include <csignal>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/console.h"

namespace {

int logLine = 0;

void put(int row, int col, const char* text, uint8_t attr) {
  CellGrid& grid = consoleGrid();
  for (int i = 0; text[i] && col + i < grid.cols; ++i) {
    grid.set(row, col + i, Cell{static_cast<uint8_t>(text[i]), attr});
  }
}

void drawSamples() {
  char title[40];
  std::snprintf(title, sizeof title, "VTERMPROBE ROWS %d", consoleTerminalRows());
  put(0, 0, title, 0x07);
  // Box drawing, the picture of 10h, a full block and a smiling face, in
  // yellow on blue, bright white on red and blinking grey.
  const uint8_t glyphs[] = {0xC9, 0xCD, 0xBB, 0x10, 0xDB, 0x01};
  for (int i = 0; i < 6; ++i) consoleGrid().set(1, i, Cell{glyphs[i], 0x1E});
  put(1, 10, "RED", 0x4F);
  put(1, 20, "BLINK", 0x87);
  CellGrid& grid = consoleGrid();
  put(grid.rows - 1, 0, "BOTTOM", 0x70);
}

void logText(const char* text) {
  CellGrid& grid = consoleGrid();
  int row = 3 + logLine % (grid.rows - 5);
  for (int col = 0; col < 40; ++col) grid.set(row, col, Cell{' ', 0x07});
  put(row, 0, text, 0x07);
  ++logLine;
}

}  // namespace

int main(int argc, char** argv) {
  if (!consoleOpenTerminal()) {
    std::fprintf(stderr, "vtermprobe: no terminal\n");
    return 2;
  }
  bool mouse = argc > 1 && std::strcmp(argv[1], "mouse") == 0;
  if (mouse) consoleMousePresent();
  drawSamples();
  for (;;) {
    consoleWaitInput(-1);
    char line[48];
    if (!consoleKeyAvailable()) {
      MouseEvent event = consoleMouseRead();
      std::snprintf(line, sizeof line, "MOUSE %d %d %d", event.row, event.col, event.buttons);
      logText(line);
      continue;
    }
    KeyCode key = consoleReadKey();
    std::snprintf(line, sizeof line, "KEY %04X", key);
    logText(line);
    switch (key) {
      case 'q':
        consoleClose();
        return 0;
      case 'x':
        std::exit(3);
      case 'a':
        std::abort();
      case 'k':
        raise(SIGSEGV);
        break;
      case 's':
        consoleSuspend();
        if (write(STDOUT_FILENO, "CHILD RUNS\r\n", 12) < 0) return 1;
        consoleSleepMs(200);
        consoleResume();
        logText("RESUMED");
        break;
      case 'p':
        for (int step = 1; step <= 8; ++step) {
          std::snprintf(line, sizeof line, "STEP %d", step);
          logText(line);
          usleep(20000);  // the job's own work
          while (step == 5 && !consoleKeyAvailable()) usleep(10000);
        }
        consoleReadKey();
        logText("DONE");
        break;
      case 't':
        consoleSetRows(50);
        drawSamples();
        break;
      default:
        break;
    }
  }
}
