// Open a file, go to its end and quit, in an 80 x 25 pseudo-terminal, timed
// over several runs, with the peak memory the viewer reached. Used by
// bench/viewer_bench.sh to set the built-in viewer beside less.
//
//   benchpty_viewer RUNS OPENED ENDKEYS ATEND QUITKEYS -- PROGRAM ARGS...
//
// The file counts as open when the text OPENED shows, at its end when ATEND
// shows after ENDKEYS were typed. Escapes in the key strings: \e, \r, \n.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "ptybench.h"
#include "support/pty.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 8 || std::string(argv[6]) != "--") {
    std::fprintf(stderr, "usage: %s RUNS OPENED ENDKEYS ATEND QUITKEYS -- PROGRAM ARGS...\n", argv[0]);
    return 2;
  }
  const int runs = std::stoi(argv[1]);
  const std::string opened = argv[2];
  const std::string endKeys = unescape(argv[3]);
  const std::string atEnd = argv[4];
  const std::string quitKeys = unescape(argv[5]);
  const std::vector<std::string> command(argv + 7, argv + argc);

  std::vector<double> open, end, total;
  long peak = 0;
  for (int run = 0; run < runs; ++run) {
    const auto start = Clock::now();
    Pty pty = Pty::spawn(command, {.rows = 25, .cols = 80, .env = {"LESSHISTFILE=-"}});
    if (!pty.waitForText(opened, 30000)) {
      std::fprintf(stderr, "%s: %s never showed\n%s\n", command[0].c_str(), opened.c_str(), pty.screenText().c_str());
      return 1;
    }
    const auto shown = Clock::now();
    pty.type(endKeys);
    if (!pty.waitForText(atEnd, 60000)) {
      std::fprintf(stderr, "%s: %s never showed\n%s\n", command[0].c_str(), atEnd.c_str(), pty.screenText().c_str());
      return 1;
    }
    const auto ended = Clock::now();
    peak = std::max(peak, peakKb(pty.pid()));
    pty.type(quitKeys);
    if (!pty.waitForExit(10000)) {
      std::fprintf(stderr, "%s did not quit\n%s\n", command[0].c_str(), pty.screenText().c_str());
      return 1;
    }
    const auto quit = Clock::now();
    open.push_back(ms(start, shown));
    end.push_back(ms(shown, ended));
    total.push_back(ms(start, quit));
  }
  std::printf("%-16s open %7.1f ms   end %7.1f ms   open to exit %7.1f ms   peak %7ld KB\n",
              command[0].substr(command[0].rfind('/') + 1).c_str(), median(open), median(end), median(total),
              peak);
  return 0;
}
