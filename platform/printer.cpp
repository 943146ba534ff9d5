#include "platform/printer.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/dos.h"

extern char** environ;

namespace {

struct PrinterState {
  int fd = -1;
  pid_t pid = -1;
  // Set when the job's printer failed: the rest of the job fails quietly
  // instead of raising the critical error again for every character.
  bool failed = false;
};
PrinterState printer;

uint16_t fail() {
  if (!printer.failed) {
    printer.failed = true;
    dosCriticalError(-1, errNotReady);
  }
  return errNotReady;
}

bool startCommand(const std::string& command) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
  // The terminal belongs to the program: the printer's chatter goes nowhere.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::string script = "exec " + command;
  char* argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"), script.data(), nullptr};
  pid_t pid = -1;
  int rc = posix_spawn(&pid, "/bin/sh", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[0]);
  if (rc != 0) {
    close(fds[1]);
    return false;
  }
  printer.fd = fds[1];
  printer.pid = pid;
  return true;
}

bool startPrinter() {
  const char* setting = std::getenv("VELTRANO_PRINTER");
  std::string target = setting && *setting ? setting : "lpr";
  if (target[0] == '>') {
    size_t start = target.find_first_not_of(' ', 1);
    if (start == std::string::npos) return false;
    printer.fd = open(target.c_str() + start, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    return printer.fd >= 0;
  }
  return startCommand(target);
}

// A write to a printer command that has gone away must fail, not kill the
// program with SIGPIPE.
ssize_t writeNoSigpipe(const void* data, size_t count) {
  sigset_t pipeOnly, old;
  sigemptyset(&pipeOnly);
  sigaddset(&pipeOnly, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeOnly, &old);
  ssize_t n;
  do {
    n = write(printer.fd, data, count);
  } while (n < 0 && errno == EINTR);
  // A partial write to a reader that has just gone raises SIGPIPE too.
  sigset_t pending;
  sigpending(&pending);
  if (sigismember(&pending, SIGPIPE)) {
    timespec none{};
    sigtimedwait(&pipeOnly, nullptr, &none);
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  return n;
}

}  // namespace

uint16_t printerWrite(const void* data, uint32_t count) {
  if (printer.failed) return errNotReady;
  if (printer.fd < 0 && !startPrinter()) return fail();
  const auto* p = static_cast<const uint8_t*>(data);
  while (count > 0) {
    ssize_t n = writeNoSigpipe(p, count);
    if (n <= 0) return fail();
    p += n;
    count -= static_cast<uint32_t>(n);
  }
  return dosOk;
}

uint16_t printerClose() {
  bool ok = !printer.failed;
  if (printer.fd >= 0) close(printer.fd);
  if (printer.pid > 0) {
    int status = 0;
    while (waitpid(printer.pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ok = false;
  }
  bool raise = !ok && !printer.failed;
  printer = PrinterState{};
  if (raise) dosCriticalError(-1, errNotReady);
  return ok ? dosOk : errNotReady;
}
