// An archive listed into a window in this process, without a terminal:
// readArchive on each archive RUNS times, with the median and best times,
// and the walk alone (the headers read, no names, records or sort) beside
// it. Used by bench/archive_bench.sh under the whole program's figures, so
// that the listing's own cost shows apart from starting and painting.
// Usage: benchprog_archive RUNS DIR ARCHIVE...   (ARCHIVE: a host name in DIR)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "main/program.h"
#include "platform/archives.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "screen/screen.h"
#include "store/store.h"
#include "windows/archive.h"
#include "windows/directory.h"
#include "windows/display.h"
#include "windows/sorting.h"
#include "windows/state.h"

namespace {

using Clock = std::chrono::steady_clock;

// Median and best of the times of runs calls of f, in milliseconds.
template <typename F>
std::pair<double, double> timed(int runs, F f) {
  std::vector<double> times;
  for (int run = 0; run < runs; ++run) {
    const auto start = Clock::now();
    f();
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return {times[times.size() / 2], times.front()};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s RUNS DIR ARCHIVE...\n", argv[0]);
    return 2;
  }
  const int runs = std::max(1, std::atoi(argv[1]));
  const std::string dir = argv[2];
  setenv("VELTRANO_DRIVES", ("C=" + dir).c_str(), 1);
  dosInitDrives();
  resetProgramState();
  resetWindowStates();
  resetStoreState();
  storeHooks.print = [](const char*) {};
  allocateStore(StoreKind::EXTENDED, 32000);
  consoleOpenHeadless(25);
  initScreen();
  layoutWindows();
  sortState.key = sortByName;
  for (int i = 3; i < argc; ++i) {
    const std::string name = argv[i];
    // A long name ("big.tar.gz") is listed under its DOS name, which its
    // type may depend on.
    std::string path;
    if (dosFromHostPath(dir + "/" + name, path) != dosOk) path = "C:\\" + name;
    const int type = archiveKindOf(path.c_str());
    int listed = 0;
    const auto [median, best] = timed(runs, [&] {
      if (readArchive(path.c_str(), 0, type)) listed = windows[0].lastIndex;
    });
    std::vector<ArchiveMember> members;
    const auto [walkMedian, walkBest] = timed(runs, [&] { walkArchiveFile(type, dir + "/" + name, members); });
    std::printf("%-8s %6d members  readArchive %6.2f ms (best %6.2f)   walk alone %6.2f ms (best %6.2f)\n",
                name.c_str(), listed, median, best, walkMedian, walkBest);
  }
  releaseStore();
  return 0;
}
