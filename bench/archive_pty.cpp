// VELTRANO entering an archive in an 80 x 25 pseudo-terminal: start, the
// first screen, F5 with the archive's path, and the archive's listing on
// the screen; timed over several runs, with the peak memory reached. Used
// by bench/archive_bench.sh beside `unzip -l` and `lhasa l`.
//
//   benchpty_archive RUNS PATH MARKER DIR -- PROGRAM ARGS...
//
// PATH is typed into the new-path box; the listing counts as shown when
// MARKER (a member's line) shows.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "ptybench.h"
#include "support/pty.h"

int main(int argc, char** argv) {
  if (argc < 7 || std::string(argv[5]) != "--") {
    std::fprintf(stderr, "usage: %s RUNS PATH MARKER DIR -- PROGRAM ARGS...\n", argv[0]);
    return 2;
  }
  const int runs = std::stoi(argv[1]);
  const std::string path = argv[2];
  const std::string marker = argv[3];
  const std::string dir = argv[4];
  const std::vector<std::string> command(argv + 6, argv + argc);
  using Clock = std::chrono::steady_clock;
  auto ms = [](Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); };

  std::vector<double> startToListing;
  std::vector<double> entering;
  long peak = 0;
  // Run 0 warms the caches and is not counted.
  for (int run = 0; run <= runs; ++run) {
    const auto start = Clock::now();
    Pty pty = Pty::spawn(command, {.rows = 25, .cols = 80, .cwd = dir});
    if (!pty.waitForText("left:", 30000)) {
      std::fprintf(stderr, "no first screen\n%s\n", pty.screenText().c_str());
      return 1;
    }
    pty.type(keys::f(5));
    if (!pty.waitForText("Enter new path", 10000)) {
      std::fprintf(stderr, "no path box\n%s\n", pty.screenText().c_str());
      return 1;
    }
    const auto typed = Clock::now();
    pty.type(path + "\r");
    if (!pty.waitForText(marker, 30000)) {
      std::fprintf(stderr, "marker %s never showed\n%s\n", marker.c_str(), pty.screenText().c_str());
      return 1;
    }
    const auto shown = Clock::now();
    peak = std::max(peak, peakKb(pty.pid()));
    pty.type("qy");
    if (!pty.waitForExit(10000)) {
      std::fprintf(stderr, "did not quit\n%s\n", pty.screenText().c_str());
      return 1;
    }
    if (run == 0) continue;
    startToListing.push_back(ms(start, shown));
    entering.push_back(ms(typed, shown));
  }
  std::printf("veltrano   start to listing %8.1f ms   entering %8.1f ms   peak %7ld KB\n", median(startToListing),
              median(entering), peak);
  return 0;
}
