// Start, first full screen and quit of a file manager in an 80 x 25
// pseudo-terminal, timed over several runs, with the peak memory the program
// reached. Used by bench/startup.sh to set VELTRANO beside other twin-panel
// and terminal file managers in the same run.
//
//   benchpty_startup RUNS MARKER QUITKEYS CONFIRMKEYS DIR -- PROGRAM ARGS...
//
// The first screen counts as full when MARKER (a file name of the listing)
// shows. QUITKEYS are typed then; CONFIRMKEYS are typed when the program is
// still running 300 ms later (a quit question). Escapes in the key strings:
// \e, \r, \n.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "ptybench.h"
#include "support/pty.h"

int main(int argc, char** argv) {
  if (argc < 8 || std::string(argv[6]) != "--") {
    std::fprintf(stderr, "usage: %s RUNS MARKER QUITKEYS CONFIRMKEYS DIR -- PROGRAM ARGS...\n", argv[0]);
    return 2;
  }
  int runs = std::stoi(argv[1]);
  std::string marker = argv[2];
  std::string quitKeys = unescape(argv[3]);
  std::string confirmKeys = unescape(argv[4]);
  std::string dir = argv[5];
  std::vector<std::string> command(argv + 7, argv + argc);

  std::vector<double> firstScreen;
  std::vector<double> total;
  long peak = 0;
  // Run 0 warms the caches and is not counted.
  for (int run = 0; run <= runs; ++run) {
    auto start = std::chrono::steady_clock::now();
    Pty pty = Pty::spawn(command, {.rows = 25, .cols = 80, .cwd = dir});
    if (!pty.waitForText(marker, 30000)) {
      std::fprintf(stderr, "%s: marker %s never showed\n%s\n", command[0].c_str(), marker.c_str(),
                   pty.screenText().c_str());
      return 1;
    }
    auto shown = std::chrono::steady_clock::now();
    peak = std::max(peak, peakKb(pty.pid()));
    pty.type(quitKeys);
    if (!pty.waitForExit(300) && !confirmKeys.empty()) pty.type(confirmKeys);
    if (!pty.waitForExit(10000)) {
      std::fprintf(stderr, "%s did not quit\n%s\n", command[0].c_str(), pty.screenText().c_str());
      return 1;
    }
    auto end = std::chrono::steady_clock::now();
    if (run == 0) continue;
    firstScreen.push_back(std::chrono::duration<double, std::milli>(shown - start).count());
    total.push_back(std::chrono::duration<double, std::milli>(end - start).count());
  }
  std::printf("%-10s first screen %8.1f ms   start to exit %8.1f ms   peak %7ld KB\n",
              command[0].substr(command[0].rfind('/') + 1).c_str(), median(firstScreen), median(total),
              peak);
  return 0;
}
