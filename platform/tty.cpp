/*
 * Owns the terminal for the whole program: ttyOpen finds it, saves its termios, makes a
 * nonblocking self-pipe and installs the handlers, and ttyEnter, ttyListen and ttyLeave switch raw
 * mode and our terminal modes on and off. Resize, job-control and termination handlers only write
 * the signal's number to the pipe, and ttyWait polls terminal and pipe together. Fatal signals and
 * a second termination call ttyLeave from inside a handler, so the state it touches is plain
 * globals.
 */
#include "platform/tty.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/renderer.h"
#include "platform/termination.h"

namespace {

// Read by the signal handlers, so plain values only.
struct TtyState {
  int fd = -1;
  bool ownFd = false;
  termios saved{};
  // Cleared by ttyLeave before it writes, so a leave from a handler during another leave writes
  // nothing twice.
  volatile sig_atomic_t entered = 0;
  bool mouse = false;
  int pipeRead = -1;
  int pipeWrite = -1;
};

TtyState tty;

constexpr int fatalSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE};
constexpr int terminationSignals[] = {SIGTERM, SIGHUP, SIGINT};
struct sigaction previousFatal[4];

void writeAll(int fd, const char* bytes, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes += n;
    size -= static_cast<size_t>(n);
  }
}

// The byte is the signal's number, which ttyWait compares; errno is saved because the interrupted
// code may be reading it.
void notify(int sig) {
  int savedErrno = errno;
  char byte = static_cast<char>(sig);
  if (write(tty.pipeWrite, &byte, 1) < 0) {
    // A full pipe already holds a wake-up.
  }
  errno = savedErrno;
}

void onResize(int sig) { notify(sig); }

// The program ends at its next wait, through exit, so its own clean-up
// runs. Should a second signal come first, the program is stuck: put the
// terminal back and die of the signal at once.
void onTerminate(int sig) {
  if (terminationPending()) {
    ttyLeave();
    signal(sig, SIG_DFL);
    raise(sig);
    return;
  }
  noteTermination(sig);
  notify(sig);
}

// Caught rather than ignored: a caught signal returns to its default action across exec, where
// SIG_IGN would be inherited by the child.
void onInterruptHeld(int) {}

void onJobControl(int sig) { notify(sig); }

// Puts the terminal back, then lets the signal do what it did before we
// came: a fault returns and happens again under the old handler; a signal
// that was sent is raised again.
void onFatal(int sig, siginfo_t* info, void*) {
  ttyLeave();
  for (size_t i = 0; i < std::size(fatalSignals); ++i) {
    if (fatalSignals[i] == sig) sigaction(sig, &previousFatal[i], nullptr);
  }
  // A si_code at or below zero marks a signal sent with kill or raise, which returning would not
  // repeat; abort's SIGABRT is raised again for the same reason.
  if (info == nullptr || info->si_code <= 0 || sig == SIGABRT) raise(sig);
}

void setHandler(int sig, void (*handler)(int)) {
  struct sigaction action{};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(sig, &action, nullptr);
}

void installHandlers() {
  setHandler(SIGWINCH, onResize);
  setHandler(SIGTSTP, onJobControl);
  setHandler(SIGCONT, onJobControl);
  for (int sig : terminationSignals) setHandler(sig, onTerminate);
  for (size_t i = 0; i < std::size(fatalSignals); ++i) {
    struct sigaction action{};
    action.sa_sigaction = onFatal;
    sigemptyset(&action.sa_mask);
    // SA_RESETHAND puts the default back after one delivery, so a fault inside onFatal ends the
    // process; SA_NODEFER lets raise deliver the signal from inside the handler.
    action.sa_flags = SA_SIGINFO | SA_RESETHAND | SA_NODEFER;
    sigaction(fatalSignals[i], &action, &previousFatal[i]);
  }
}

void setRawMode() {
  termios raw = tty.saved;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  // With ISIG off, Ctrl-C and Ctrl-Z arrive as bytes, not signals.
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  // Keys typed ahead stay for us, as in the PC's keyboard buffer.
  tcsetattr(tty.fd, TCSADRAIN, &raw);
}

}  // namespace

bool ttyOpen() {
  if (tty.fd >= 0) return true;
  int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  bool own = fd >= 0;
  // Standard input is not ours to close, hence ownFd.
  if (fd < 0 && isatty(STDIN_FILENO)) fd = STDIN_FILENO;
  if (fd < 0) return false;
  termios saved{};
  int fds[2];
  // Nonblocking, so a handler never blocks on a full pipe and ttyWait's drain loop ends when the
  // pipe is empty.
  if (tcgetattr(fd, &saved) != 0 || pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
    if (own) close(fd);
    return false;
  }
  tty.fd = fd;
  tty.ownFd = own;
  tty.saved = saved;
  tty.pipeRead = fds[0];
  tty.pipeWrite = fds[1];
  installHandlers();
  return true;
}

bool ttyIsOpen() { return tty.fd >= 0; }

void ttyEnter() {
  if (tty.fd < 0) return;
  setRawMode();
  writeAll(tty.fd, terminalEnter, sizeof terminalEnter - 1);
  writeAll(tty.fd, bracketedPasteOn, sizeof bracketedPasteOn - 1);
  if (tty.mouse) writeAll(tty.fd, mouseReportingOn, sizeof mouseReportingOn - 1);
  tty.entered = 1;
}

void ttyListen() {
  if (tty.fd < 0) return;
  setRawMode();
  writeAll(tty.fd, bracketedPasteOn, sizeof bracketedPasteOn - 1);
  if (tty.mouse) writeAll(tty.fd, mouseReportingOn, sizeof mouseReportingOn - 1);
  tty.entered = 1;
}

void ttyLeave() {
  if (tty.fd < 0 || !tty.entered) return;
  tty.entered = 0;
  writeAll(tty.fd, terminalLeave, sizeof terminalLeave - 1);
  tcsetattr(tty.fd, TCSADRAIN, &tty.saved);
}

void ttyEnableMouse() {
  if (tty.mouse) return;
  tty.mouse = true;
  if (tty.entered) writeAll(tty.fd, mouseReportingOn, sizeof mouseReportingOn - 1);
}

void ttyHoldInterrupts(bool hold) {
  setHandler(SIGINT, hold ? onInterruptHeld : onTerminate);
  setHandler(SIGQUIT, hold ? onInterruptHeld : SIG_DFL);
  setHandler(SIGTSTP, hold ? SIG_DFL : onJobControl);
}

void ttyStop() {
  if (tty.fd < 0) return;
  const bool entered = tty.entered;
  ttyLeave();
  // The default action, so the SIGTSTP sent next stops us instead of becoming a pipe byte.
  setHandler(SIGTSTP, SIG_DFL);
  // The stop arrives before kill returns, and kill returns once the shell
  // continues the job.
  kill(0, SIGTSTP);
  setHandler(SIGTSTP, onJobControl);
  if (entered) ttyEnter();
}

bool ttyWrite(std::string_view bytes) {
  const char* data = bytes.data();
  size_t size = bytes.size();
  while (size > 0) {
    ssize_t n = write(tty.fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      pollfd out{tty.fd, POLLOUT, 0};
      poll(&out, 1, -1);
      continue;
    }
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

long ttyRead(char* buffer, size_t size) {
  ssize_t n = read(tty.fd, buffer, size);
  // Any other error counts as a hang-up, like end of file.
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return -1;
  return n < 0 ? 0 : static_cast<long>(n);
}

bool ttySize(int& rows, int& cols) {
  winsize size{};
  if (tty.fd < 0 || ioctl(tty.fd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) return false;
  rows = size.ws_row;
  cols = size.ws_col;
  return true;
}

TtyEvents ttyWait(int timeoutMs) {
  TtyEvents events;
  pollfd fds[2] = {{tty.fd, POLLIN, 0}, {tty.pipeRead, POLLIN, 0}};
  // Zero on timeout or -1 when a signal interrupts poll: empty events, and the signal's byte stays
  // in the pipe for the next call.
  int ready = poll(fds, 2, timeoutMs);
  if (ready <= 0) return events;
  // POLLHUP and POLLERR count as input too, so a hang-up reaches ttyRead and its 0.
  events.input = fds[0].revents != 0;
  if (fds[1].revents & POLLIN) {
    char signals[16];
    ssize_t n;
    while ((n = read(tty.pipeRead, signals, sizeof signals)) > 0) {
      for (ssize_t i = 0; i < n; ++i) {
        if (signals[i] == SIGWINCH) events.resized = true;
        else if (signals[i] == SIGTSTP) events.stop = true;
        else if (signals[i] == SIGCONT) events.continued = true;
        else events.terminate = signals[i];
      }
    }
  }
  return events;
}
