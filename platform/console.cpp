#include "platform/console.h"

#include <poll.h>

#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/clock.h"
#include "platform/keydecoder.h"
#include "platform/renderer.h"
#include "platform/tty.h"

namespace {

// Everything the console knows, one instance; consoleOpenHeadless starts it
// afresh for each test.
struct ConsoleState {
  bool open = false;
  bool headless = true;
  int terminalRows = 25;
  CellGrid grid;
  // Keys and mouse events in the order they happened.
  InputQueue input;
  // The mouse driver's state: position and buttons as of the last event
  // applied by consoleMouseRead.
  MouseEvent mouse;
  int starvedReads = 0;
  // The real terminal.
  Renderer renderer;
  KeyDecoder decoder;
  bool mouseEnabled = false;  // the program has asked for the mouse
  bool acceptPastes = false;  // an input field is being edited
  size_t pasteTaken = 0;      // characters of the paste at the head already read
  bool suspended = false;     // a child program has the terminal
  uint64_t lastFlushMs = 0;
  uint64_t nextLookMs = 0;  // when a poll that must not wait looks at the terminal again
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

// The first event that is not a mouse event, after throwing away the
// pastes before it that nobody can take: a paste is text for the field
// being edited, and nothing anywhere else.
std::deque<InputEvent>::iterator firstKeyEvent() {
  auto& events = console.input.events;
  for (auto it = events.begin(); it != events.end();) {
    if (it->isMouse) {
      ++it;
    } else if (it->isPaste && (!console.acceptPastes || console.pasteTaken >= it->paste.size())) {
      it = events.erase(it);
      console.pasteTaken = 0;
    } else {
      return it;
    }
  }
  return events.end();
}

// A paste comes out a character at a time, as if typed.
bool takeFirstKey(KeyCode& key) {
  const auto it = firstKeyEvent();
  if (it == console.input.events.end()) return false;
  if (it->isPaste) {
    key = static_cast<uint8_t>(it->paste[console.pasteTaken++]);
    return true;
  }
  key = it->key;
  console.input.events.erase(it);
  return true;
}

bool takeFirstMouse(MouseEvent& event) {
  for (auto it = console.input.events.begin(); it != console.input.events.end(); ++it) {
    if (it->isMouse) {
      event = it->mouse;
      console.input.events.erase(it);
      return true;
    }
  }
  return false;
}


bool hasKey() { return firstKeyEvent() != console.input.events.end(); }

// Whether anything is waiting that a reader can take.
bool hasInput() {
  firstKeyEvent();
  return !console.input.events.empty();
}

// Adds decoded input; mouse events only when the program uses the mouse.
void enqueue(const std::vector<InputEvent>& events) {
  for (const InputEvent& event : events) {
    if (!event.isMouse || console.mouseEnabled) queueInput(console.input, event);
  }
}

void terminalResized() {
  int rows = 25, cols = 80;
  if (ttySize(rows, cols)) {
    console.renderer.termRows = rows;
    console.renderer.termCols = cols;
  }
  console.renderer.repaintAll = true;
}

void flushTerminal() {
  if (console.headless || !console.open || console.suspended) return;
  console.lastFlushMs = clockMillis();
  std::string frame = renderFrame(console.renderer, console.grid);
  if (!frame.empty()) ttyWrite(frame);
}

// After a stop or a child program: the terminal may show anything, in any
// size; repaint it whole.
void repaintTerminal() {
  terminalResized();
  console.renderer.cursorShown = -1;
  flushTerminal();
}

// A program that polls for keys or the mouse during long work (copying,
// searching) shows its progress a tick at a time; a quick command still
// reaches the terminal as one frame at its wait.
constexpr uint64_t pollFlushMs = 55;

void flushIfStale() {
  if (clockMillis() - console.lastFlushMs >= pollFlushMs) flushTerminal();
}

// Long work polls the keyboard and the mouse for every file, and each look
// at the terminal is a system call: a look every few milliseconds still
// sees a key, a click or a termination signal sooner than anyone can tell.
// Whatever waits for input blocks in poll() and so takes what came at once.
constexpr uint64_t lookIntervalMs = 4;

// The terminal went away or a termination signal came: the program ends
// here, through exit, so its own clean-up runs too.
[[noreturn]] void terminate(int sig) {
  consoleClose();
  std::exit(128 + sig);
}

enum class Until { key, input, deadline };

// Reads and decodes terminal input, blocking in poll() until what `until`
// asks for is there or timeoutMs pass (negative: no limit). The poll also
// wakes for the Esc deadline of the decoder, so a lone Esc turns up.
bool pumpInput(int timeoutMs, Until until) {
  uint64_t deadline = timeoutMs < 0 ? UINT64_MAX : clockMillis() + static_cast<uint64_t>(timeoutMs);
  bool looked = false;  // a zero timeout still reads what is there
  std::vector<InputEvent> events;
  for (;;) {
    bool ready = until == Until::key ? hasKey() : until == Until::input && hasInput();
    if (ready) return true;
    uint64_t now = clockMillis();
    events.clear();
    decoderExpire(console.decoder, now, events);
    enqueue(events);
    if (!events.empty()) continue;
    if (looked && now >= deadline) return false;
    int wait = deadline == UINT64_MAX ? -1 : static_cast<int>(deadline > now ? deadline - now : 0);
    int escWait = decoderTimeoutMs(console.decoder, now);
    if (escWait >= 0 && (wait < 0 || escWait < wait)) wait = escWait;
    TtyEvents got = ttyWait(wait);
    looked = true;
    if (got.terminate) terminate(got.terminate);
    if (got.resized) {
      terminalResized();
      flushTerminal();
    }
    if (got.stop) consoleStop();
    // Continued after a stop that was not ours (SIGSTOP): take the terminal
    // back, as the shell may have changed its modes. While a child has it,
    // it stays the child's.
    if (got.continued && !console.suspended) {
      ttyEnter();
      repaintTerminal();
    }
    if (got.input) {
      char buffer[4096];
      long n = ttyRead(buffer, sizeof buffer);
      if (n == 0) terminate(SIGHUP);
      if (n > 0) {
        events.clear();
        decoderFeed(console.decoder, std::string_view(buffer, static_cast<size_t>(n)), clockMillis(), events);
        enqueue(events);
      }
    }
  }
}

// A poll of the keyboard or the mouse: the grid at most once a tick, and
// what the terminal holds at most once a look interval.
void pollTerminal() {
  flushIfStale();
  const uint64_t now = clockMillis();
  if (now < console.nextLookMs) return;
  console.nextLookMs = now + lookIntervalMs;
  pumpInput(0, Until::input);
}

bool localeIsUtf8() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) {
      std::string text(value);
      for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      return text.find("utf-8") != std::string::npos || text.find("utf8") != std::string::npos;
    }
  }
  return false;
}

TermFlavour flavourFromEnv() {
  const char* term = std::getenv("TERM");
  std::string name = term ? term : "";
  if (name.rfind("linux", 0) == 0) return TermFlavour::linux;
  if (name.rfind("rxvt", 0) == 0) return TermFlavour::rxvt;
  return TermFlavour::xterm;
}

}  // namespace

bool consoleOpenTerminal() {
  if (console.open && !console.headless) return true;
  if (!ttyOpen()) return false;
  console = ConsoleState{};
  console.open = true;
  console.headless = false;
  console.renderer.utf8 = localeIsUtf8();
  const char* colorterm = std::getenv("COLORTERM");
  std::string depth = colorterm ? colorterm : "";
  console.renderer.truecolor = depth == "truecolor" || depth == "24bit";
  console.decoder.escDelayMs = escDelayFromEnv();
  console.decoder.utf8 = console.renderer.utf8;
  console.decoder.flavour = flavourFromEnv();
  terminalResized();
  static bool hooked = false;
  if (!hooked) {
    hooked = true;
    std::atexit(consoleClose);
  }
  ttyEnter();
  flushTerminal();
  return true;
}

void consoleOpenHeadless(int rows) {
  console = ConsoleState{};
  console.open = true;
  console.headless = true;
  console.terminalRows = rows;
  resizeGrid(console.grid, rows, 80);
}

void consoleClose() {
  if (console.open && !console.headless) {
    if (!console.suspended) flushTerminal();
    ttyLeave();
  }
  console.open = false;
}

bool consoleIsHeadless() { return console.headless; }

CellGrid& consoleGrid() { return console.grid; }

int consoleTerminalRows() {
  if (console.headless) return console.terminalRows;
  int rows = 25, cols = 80;
  return ttySize(rows, cols) ? rows : 25;
}

void consoleSetRows(int rows) {
  if (rows != console.grid.rows) resizeGrid(console.grid, rows, 80);
}

void consoleFlush() { flushTerminal(); }

// A key is available only when no mouse event happened before it, so a
// program that asks for keys first and polls the mouse otherwise sees the
// two in the order they came.
bool consoleKeyAvailable() {
  if (!console.headless) pollTerminal();
  const auto first = firstKeyEvent();
  return first == console.input.events.begin() && first != console.input.events.end();
}

KeyCode consoleReadKey() {
  consoleFlush();
  KeyCode key = 0;
  for (;;) {
    if (takeFirstKey(key)) return key;
    if (console.headless) {
      starve();
      return 27;
    }
    pumpInput(-1, Until::key);
  }
}

bool consoleMousePresent() {
  if (!console.headless && !console.mouseEnabled) ttyEnableMouse();
  console.mouseEnabled = true;
  return true;
}

MouseEvent consoleMouseRead() {
  if (!console.headless) pollTerminal();
  MouseEvent event;
  if (!takeFirstMouse(event)) return console.mouse;
  console.mouse = event;
  console.mouse.wheel = 0;
  return event;
}

void consoleMouseSet(int row, int col) {
  console.mouse.row = row;
  console.mouse.col = col;
}

bool consoleWaitInput(int timeoutMs) {
  consoleFlush();
  if (hasInput()) return true;
  if (!console.headless) return pumpInput(timeoutMs, Until::input);
  if (timeoutMs < 0) {
    // Waiting for ever on an empty script: the test's input is over.
    starve();
    console.input.events.push_back(InputEvent{.key = 27});
    return true;
  }
  poll(nullptr, 0, timeoutMs);
  return false;
}

void consoleSuspend() {
  consoleFlush();
  if (console.headless || !console.open || console.suspended) return;
  console.suspended = true;
  ttyLeave();
  ttyHoldInterrupts(true);
}

void consoleClearTerminal() {
  if (console.headless || !console.open || !console.suspended) return;
  ttyWrite("\x1b[H\x1b[2J");
}

void consoleResume() {
  if (console.headless || !console.open) {
    console.grid.dirtyRows.assign(console.grid.dirtyRows.size(), 1);
    return;
  }
  if (!console.suspended) return;
  console.suspended = false;
  ttyHoldInterrupts(false);
  ttyEnter();
  // The child may have left anything on the screen, and in any colours.
  repaintTerminal();
}

void consoleStop() {
  if (console.headless || !console.open || console.suspended) return;
  flushTerminal();
  ttyStop();
  repaintTerminal();
}

void consoleListen() {
  if (console.headless || !console.open || !console.suspended) return;
  ttyListen();
}

uint32_t consoleTicks() { return ticksFromMillis(clockMillis()); }

uint64_t consoleMillis() { return clockMillis(); }

void consoleSleepMs(int ms) {
  consoleFlush();
  if (ms <= 0) return;
  // While a child has the terminal its input is the child's.
  if (console.headless || console.suspended) {
    poll(nullptr, 0, ms);
  } else {
    pumpInput(ms, Until::deadline);
  }
}

void consoleScriptKeys(const std::vector<KeyCode>& keys) {
  for (KeyCode key : keys) console.input.events.push_back(InputEvent{.key = key});
}

void consoleScriptPaste(const std::string& text) {
  console.input.events.push_back(InputEvent{.isPaste = true, .paste = text});
}

bool consoleAcceptPastes(bool accept) {
  const bool before = console.acceptPastes;
  console.acceptPastes = accept;
  return before;
}

void consoleScriptMouse(const MouseEvent& event) {
  console.input.events.push_back(InputEvent{.isMouse = true, .mouse = event});
}

int consoleStarvedReads() { return console.starvedReads; }
