// The console: keyboard, mouse, screen and clock as the BIOS and the mouse
// driver present them to the programs. Two back ends sit behind it: the real
// terminal (raw tty, renderer, input decoder) and a headless one that tests
// script. Everything above the platform waits for input only through
// consoleWaitInput, which blocks in poll(): nothing spins.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/cellgrid.h"
#include "platform/keycodes.h"

// Mouse buttons as the driver reports them.
enum : uint8_t { mouseLeft = 1, mouseRight = 2, mouseMiddle = 4 };

struct MouseEvent {
  int row = 0;
  int col = 0;
  uint8_t buttons = 0;  // buttons held after this event
  // A wheel notch: -1 up (away from the user), +1 down, 0 none. The PC
  // mouse has no wheel; the programs read it only where a list scrolls.
  int8_t wheel = 0;
  bool operator==(const MouseEvent&) const = default;
};

// Opens the real terminal: raw mode, alternate screen, the signal self-pipe,
// and the restore-on-exit hooks (mouse reporting starts when the program
// first asks consoleMousePresent). Returns false when there
// is no terminal (standard input and /dev/tty unusable).
bool consoleOpenTerminal();
// Opens the headless console of rows x 80 cells; keys and mouse events come
// from consoleScript*.
void consoleOpenHeadless(int rows);
// Restores the terminal as it was found (no-op when headless or closed).
// Safe to call more than once; also runs from exit and fatal-signal paths.
void consoleClose();
bool consoleIsHeadless();

// The cell memory. Its size follows consoleSetRows.
CellGrid& consoleGrid();
// Rows the terminal has (headless: as opened). The adapter emulation picks
// VGA/EGA/CGA from this.
int consoleTerminalRows();
// Resizes the cell memory to rows x 80 (25, 43 or 50).
void consoleSetRows(int rows);
// Sends what changed in the grid to the terminal as one write.
void consoleFlush();

// Keyboard. consoleKeyAvailable never blocks; it is true only when no mouse
// event came before the key, so keys and clicks keep their order for a
// program that asks for keys first and polls the mouse otherwise.
// consoleReadKey flushes the grid and blocks until a key is decoded (it
// takes the first key, leaving earlier mouse events pending). Polling
// either device sends the grid at most once a tick, so long work shows.
bool consoleKeyAvailable();
KeyCode consoleReadKey();

// Pastes are text for the input field being edited and nothing anywhere
// else: while a field accepts them (consoleAcceptPastes(true)), a
// bracketed paste is read as typed characters, its line ends and other
// control characters already dropped; at any other time it is thrown away
// unread. Returns the setting before, for the field to put back.
bool consoleAcceptPastes(bool accept);

// Mouse, as a driver that is polled: each call to consoleMouseRead applies at
// most one pending mouse event to the driver state and returns that state
// (with the event's wheel notch, which the state does not keep), so
// a press and its release are seen by two successive polls even when both
// arrived in one read. Never blocks. The first consoleMousePresent turns
// the terminal's mouse reporting on; until then clicks are the terminal's.
bool consoleMousePresent();
MouseEvent consoleMouseRead();
// Moves the driver's pointer position (cell coordinates).
void consoleMouseSet(int row, int col);

// Blocks until a key or a mouse event is pending, or until timeoutMs passes
// (negative: no limit). Flushes the grid first. Returns true when input is
// pending.
bool consoleWaitInput(int timeoutMs);
// Leaves the terminal to a child program and takes it back afterwards
// (normal screen, modes off and termios as found; then raw again and a full
// repaint).
void consoleSuspend();
void consoleResume();
// While a child has the terminal: clears the terminal's own screen, so that
// nothing written there earlier (the start-up lines, another program's
// output) stands beside what the child shows of its work.
void consoleClearTerminal();
// Ctrl-Z: the program stops as a shell job, the terminal handed back as on
// quitting; when the shell continues it, the terminal is taken back and the
// screen repainted. Nothing while headless or while a child has the
// terminal.
void consoleStop();
// While a child's output stays on the user's screen: keys and clicks are
// read again (raw mode, mouse reporting) for a question printed below it;
// consoleResume then shows the program's screen. Nothing while not
// suspended.
void consoleListen();

// Clock: BIOS ticks (18.2 per second) from a monotonic clock, and a sleep
// that flushes first.
uint32_t consoleTicks();
uint64_t consoleMillis();
void consoleSleepMs(int ms);

// Headless scripting for tests: keys and mouse events join one queue in the
// order they are scripted. A blocking read with an empty script
// returns Esc (27) and counts it in consoleStarvedReads, so a test that runs
// out of input ends instead of hanging.
void consoleScriptKeys(const std::vector<KeyCode>& keys);
void consoleScriptMouse(const MouseEvent& event);
// A bracketed paste of text as the decoder gives it.
void consoleScriptPaste(const std::string& text);
int consoleStarvedReads();
