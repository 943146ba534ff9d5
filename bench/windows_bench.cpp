// The directory windows' hot paths against references in the same run:
// reading a directory of 2000 files into a window (search, records, sort)
// against listing it with its sizes and dates as ls -l does; sorting 2499
// records in the store by name against std::sort in memory; and painting a
// full 45-row list from the store.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "main/program.h"
#include "main/startup.h"
#include "platform/dos.h"
#include "screen/screen.h"
#include "store/store.h"
#include "windows/directory.h"
#include "windows/display.h"
#include "windows/sorting.h"
#include "windows/state.h"

namespace fs = std::filesystem;

namespace {

// Each run creates this many files, and the benchmarks that read the directory count them as their
// items.
constexpr int fileCount = 2000;

// Built once through fixture(), so every benchmark shares one generated directory, one store and
// one screen. Any global state a benchmark changes, such as sortState.key, carries into the next
// benchmark.
struct Fixture {
  fs::path drive;
  Fixture() {
    // The process id in the name keeps two runs at the same time from sharing a directory.
    drive = fs::temp_directory_path() / ("h7bench-" + std::to_string(getpid()));
    fs::create_directories(drive);
    char name[16];
    for (int i = 0; i < fileCount; ++i) {
      // 7919 shares no factor with 100000, so i * 7919 % 100000 is different for each i below
      // 100000; this gives 2000 distinct names in a scrambled order. For example, i = 13 gives
      // 102947 % 100000 = 2947, so the name is "f2947.txt". The longest name, "f99999.txt", fits
      // in the 16-byte buffer.
      std::snprintf(name, sizeof name, "f%d.txt", i * 7919 % 100000);
      std::ofstream(drive / name) << std::string(static_cast<size_t>(i % 50), 'x');
    }
    // Drive C is given as the temporary directory through the environment before dosInitDrives
    // runs.
    setenv("VELTRANO_DRIVES", ("C=" + drive.string()).c_str(), 1);
    dosInitDrives();
    resetProgramState();
    resetWindowStates();
    resetSortState();
    resetStoreState();
    storeHooks.print = [](const char*) {};
    // The store holds mainDefaultMaxfiles (2499) records, the same count shuffledRecords builds.
    allocateStore(StoreKind::EXTENDED, mainDefaultMaxfiles);
    consoleOpenHeadless(50);
    resetScreenState();
    initScreen();
    layoutWindows();
  }
  // The error_code overload of remove_all keeps a failed cleanup from throwing out of a destructor
  // at exit.
  ~Fixture() {
    releaseStore();
    std::error_code ignored;
    fs::remove_all(drive, ignored);
  }
};

Fixture& fixture() {
  static Fixture instance;
  return instance;
}

void BM_ReadDirectoryIntoWindow(benchmark::State& state) {
  fixture();
  // The argument picks the sort key, so the reading is timed both with and without sorting.
  sortState.key = static_cast<int16_t>(state.range(0));
  for (auto _ : state) {
    loadWindow("C:\\", 0, 0);
    benchmark::DoNotOptimize(windows[0].lastIndex);
  }
  state.SetItemsProcessed(state.iterations() * fileCount);
}
BENCHMARK(BM_ReadDirectoryIntoWindow)->Arg(sortNone)->Arg(sortByName)->Unit(benchmark::kMillisecond);

// Lists the directory, calls stat on each entry and sorts the (name, size) pairs. The names are
// unique, so the name alone decides the order.
void BM_ReferenceListWithStat(benchmark::State& state) {
  const fs::path& drive = fixture().drive;
  for (auto _ : state) {
    std::vector<std::pair<std::string, off_t>> entries;
    for (const auto& entry : fs::directory_iterator(drive)) {
      struct stat info;
      stat(entry.path().c_str(), &info);
      entries.emplace_back(entry.path().filename().string(), info.st_size);
    }
    std::sort(entries.begin(), entries.end());
    benchmark::DoNotOptimize(entries.data());
  }
  state.SetItemsProcessed(state.iterations() * fileCount);
}
BENCHMARK(BM_ReferenceListWithStat)->Unit(benchmark::kMillisecond);

// Builds 2499 records named "N<k>.TXT", where k follows the same scrambled distinct sequence as
// the files; i = 1 gives "N7919.TXT". Each record's size is its index.
std::vector<FileRecord> shuffledRecords() {
  std::vector<FileRecord> records;
  for (int i = 0; i < mainDefaultMaxfiles; ++i) {
    FileRecord r;
    char name[16];
    std::snprintf(name, sizeof name, "N%d.TXT", i * 7919 % 100000);
    packName(r, name);
    r.size = i;
    records.push_back(r);
  }
  return records;
}

void BM_SortWindowByName(benchmark::State& state) {
  fixture();
  std::vector<FileRecord> records = shuffledRecords();
  sortState.key = sortByName;
  for (auto _ : state) {
    // The store is refilled outside the timing, so each timed sort starts from the same shuffled
    // order instead of from the order the last sort left.
    state.PauseTiming();
    for (size_t i = 0; i < records.size(); ++i) putRecord(0, static_cast<int>(i), records[i]);
    // The last filled index is 2498.
    windows[0].lastIndex = static_cast<int16_t>(records.size() - 1);
    state.ResumeTiming();
    sortWindow(0);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(records.size()));
}
BENCHMARK(BM_SortWindowByName)->Unit(benchmark::kMillisecond);

// Sorting again by the key the window is already sorted by (F7 twice), and
// a listing whose files all have one size sorted by size.
void BM_SortWindowInOrder(benchmark::State& state) {
  fixture();
  std::vector<FileRecord> records = shuffledRecords();
  // With every size 0, each comparison by size is a tie.
  if (state.range(0) == sortBySize)
    for (FileRecord& r : records) r.size = 0;
  for (size_t i = 0; i < records.size(); ++i) putRecord(0, static_cast<int>(i), records[i]);
  windows[0].lastIndex = static_cast<int16_t>(records.size() - 1);
  sortState.key = static_cast<int16_t>(state.range(0));
  // One untimed sort first, so the loop below only times sorting data that is already in order.
  sortWindow(0);
  for (auto _ : state) sortWindow(0);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(records.size()));
}
BENCHMARK(BM_SortWindowInOrder)->Arg(sortByName)->Arg(sortBySize)->Unit(benchmark::kMillisecond);

void BM_ReferenceStdSortByName(benchmark::State& state) {
  std::vector<FileRecord> records = shuffledRecords();
  for (auto _ : state) {
    std::vector<FileRecord> copy = records;
    // Compares the first 8 characters of the name, ignoring case, and the first 3 of the extension
    // only when the names tie.
    std::sort(copy.begin(), copy.end(), [](const FileRecord& a, const FileRecord& b) {
      int byName = strncasecmp(a.name, b.name, 8);
      return byName != 0 ? byName < 0 : strncasecmp(a.ext, b.ext, 3) < 0;
    });
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(records.size()));
}
BENCHMARK(BM_ReferenceStdSortByName)->Unit(benchmark::kMillisecond);

void BM_DrawFullList(benchmark::State& state) {
  fixture();
  // The window is loaded once, with whatever sort key the previous benchmark left in sortState.
  loadWindow("C:\\", 0, 0);
  for (auto _ : state) {
    drawList(0);
    benchmark::ClobberMemory();
  }
  // Counts one item per row of the window for each drawing.
  state.SetItemsProcessed(state.iterations() * windows[0].rows);
}
BENCHMARK(BM_DrawFullList);

}  // namespace
