#include "platform/console.h"

#include <poll.h>

#include <cstdio>
#include <cstdlib>
#include <deque>

#include "platform/clock.h"
#include "platform/keydecoder.h"

namespace {

// Everything the console knows, one instance; consoleOpenHeadless starts it
// afresh for each test.
struct ConsoleState {
  bool open = false;
  bool headless = true;
  int terminalRows = 25;
  CellGrid grid;
  // Keys and mouse events in the order they happened.
  std::deque<InputEvent> queue;
  // The mouse driver's state: position and buttons as of the last event
  // applied by consoleMouseRead.
  MouseEvent mouse;
  int starvedReads = 0;
};

ConsoleState console;

// A test whose script has run out keeps getting Esc; one that never stops
// asking is stuck, and ends here instead of hanging the test run.
constexpr int starvedReadLimit = 10000;

void starve() {
  if (++console.starvedReads > starvedReadLimit) {
    std::fprintf(stderr, "console: the key script ran out %d times; giving up\n", starvedReadLimit);
    std::abort();
  }
}

bool takeFirstKey(KeyCode& key) {
  for (auto it = console.queue.begin(); it != console.queue.end(); ++it) {
    if (!it->isMouse) {
      key = it->key;
      console.queue.erase(it);
      return true;
    }
  }
  return false;
}

bool takeFirstMouse(MouseEvent& event) {
  for (auto it = console.queue.begin(); it != console.queue.end(); ++it) {
    if (it->isMouse) {
      event = it->mouse;
      console.queue.erase(it);
      return true;
    }
  }
  return false;
}

}  // namespace

bool consoleOpenTerminal() { return false; }

void consoleOpenHeadless(int rows) {
  console = ConsoleState{};
  console.open = true;
  console.headless = true;
  console.terminalRows = rows;
  resizeGrid(console.grid, rows, 80);
}

void consoleClose() { console.open = false; }

bool consoleIsHeadless() { return console.headless; }

CellGrid& consoleGrid() { return console.grid; }

int consoleTerminalRows() { return console.terminalRows; }

void consoleSetRows(int rows) {
  if (rows != console.grid.rows) resizeGrid(console.grid, rows, 80);
}

void consoleFlush() {}

// A key is available only when no mouse event happened before it, so a
// program that asks for keys first and polls the mouse otherwise sees the
// two in the order they came.
bool consoleKeyAvailable() { return !console.queue.empty() && !console.queue.front().isMouse; }

KeyCode consoleReadKey() {
  consoleFlush();
  KeyCode key = 0;
  if (takeFirstKey(key)) return key;
  starve();
  return 27;
}

bool consoleMousePresent() { return true; }

MouseEvent consoleMouseRead() {
  MouseEvent event;
  if (takeFirstMouse(event)) console.mouse = event;
  return console.mouse;
}

void consoleMouseSet(int row, int col) {
  console.mouse.row = row;
  console.mouse.col = col;
}

bool consoleWaitInput(int timeoutMs) {
  consoleFlush();
  if (!console.queue.empty()) return true;
  if (timeoutMs < 0) {
    // Waiting for ever on an empty script: the test's input is over.
    starve();
    console.queue.push_back(InputEvent{.key = 27});
    return true;
  }
  poll(nullptr, 0, timeoutMs);
  return false;
}

void consoleSuspend() { consoleFlush(); }

void consoleResume() { console.grid.dirtyRows.assign(console.grid.dirtyRows.size(), 1); }

uint32_t consoleTicks() { return ticksFromMillis(clockMillis()); }

uint64_t consoleMillis() { return clockMillis(); }

void consoleSleepMs(int ms) {
  consoleFlush();
  if (ms > 0) poll(nullptr, 0, ms);
}

void consoleScriptKeys(const std::vector<KeyCode>& keys) {
  for (KeyCode key : keys) console.queue.push_back(InputEvent{.key = key});
}

void consoleScriptMouse(const MouseEvent& event) {
  console.queue.push_back(InputEvent{.isMouse = true, .mouse = event});
}

int consoleStarvedReads() { return console.starvedReads; }
