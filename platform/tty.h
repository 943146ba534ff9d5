// The terminal device: raw mode on /dev/tty, our terminal modes on and off,
// signals turned into bytes on a self-pipe, and the one blocking wait of the
// program: poll() on the terminal and the pipe.
#pragma once

#include <cstddef>
#include <string_view>

// Opens the controlling terminal (else standard input when it is one),
// keeps its termios to put back, and installs the signal handlers. False
// when there is no terminal.
bool ttyOpen();
bool ttyIsOpen();
// Raw mode and our terminal modes (alternate screen, keyboard protocols;
// mouse reporting once ttyEnableMouse has asked for it).
void ttyEnter();
// Our modes off, termios as found. Async-signal-safe; does nothing when
// already left.
void ttyLeave();
// Raw mode and mouse reporting on the user's screen (no alternate screen,
// no keyboard protocols), for a question asked under a child's output.
// ttyEnter or ttyLeave ends it.
void ttyListen();
// Mouse reporting on, now and on every later ttyEnter.
void ttyEnableMouse();
// While a child program has the terminal, SIGINT and SIGQUIT are caught and
// dropped: they are the child's; the child itself gets them as usual. A
// stop (Ctrl-Z in the child) stops this program with it, so that the shell
// sees the whole job stopped.
void ttyHoldInterrupts(bool hold);
// Stops the program as a shell job is stopped: the terminal handed back as
// on leaving, the process group stopped (a script that started the
// program stops with it), and, once the shell continues it, the terminal
// taken back. Returns at once where there is no job control.
void ttyStop();

// Writes all of bytes (retrying short writes). False when the terminal is
// gone.
bool ttyWrite(std::string_view bytes);
// Reads what the terminal has; 0 when it has hung up, -1 when nothing is
// there after all.
long ttyRead(char* buffer, size_t size);
bool ttySize(int& rows, int& cols);

struct TtyEvents {
  bool input = false;    // the terminal has bytes (or hung up)
  bool resized = false;  // SIGWINCH
  bool stop = false;     // SIGTSTP sent from outside: stop as Ctrl-Z does
  bool continued = false;  // SIGCONT: the terminal may be in any state
  int terminate = 0;     // SIGTERM, SIGHUP or SIGINT received
};
// Blocks until the terminal has input, a signal arrives, or timeoutMs pass
// (negative: no limit).
TtyEvents ttyWait(int timeoutMs);
