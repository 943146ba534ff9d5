// Shows that a program waiting for a key uses no CPU: starts a program in
// a pseudo-terminal (by default a copy of itself that opens the console and
// waits in consoleReadKey), lets it settle, then reads its user and system
// time from /proc over five seconds. Usage: benchprog_idle [program args...]
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/console.h"

namespace {

// utime + stime of a process, in clock ticks (/proc/PID/stat fields 14, 15).
long cpuTicks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stol(field);
    if (i == 15) stime = std::stol(field);
  }
  return utime + stime;
}

int waitForKey() {
  if (!consoleOpenTerminal()) return 2;
  CellGrid& grid = consoleGrid();
  const char* text = "Waiting for a key";
  for (int i = 0; text[i]; ++i) grid.set(0, i, Cell{static_cast<uint8_t>(text[i]), 0x07});
  consoleMousePresent();
  consoleReadKey();
  consoleClose();
  return 0;
}

// Reads and drops the program's output for ms milliseconds.
void drain(int master, int ms) {
  char buffer[4096];
  for (int waited = 0; waited < ms; waited += 100) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(master, &set);
    timeval tv{0, 100000};
    if (select(master + 1, &set, nullptr, nullptr, &tv) > 0 && read(master, buffer, sizeof buffer) <= 0) return;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--wait-for-key") == 0) return waitForKey();
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid == 0) {
    if (argc > 1) {
      execvp(argv[1], argv + 1);
    } else {
      execl("/proc/self/exe", argv[0], "--wait-for-key", static_cast<char*>(nullptr));
    }
    _exit(127);
  }
  if (pid < 0) return 2;
  drain(master, 1000);
  long before = cpuTicks(pid);
  drain(master, 5000);
  long after = cpuTicks(pid);
  long ms = (after - before) * 1000 / sysconf(_SC_CLK_TCK);
  std::printf("idle: %ld ms of CPU in 5000 ms waiting for a key (%s)\n", ms, argc > 1 ? argv[1] : "console probe");
  if (write(master, "\x1b", 1) < 0) return 2;
  drain(master, 300);
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  return ms <= 10 ? 0 : 1;
}
