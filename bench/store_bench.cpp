// One record access per back end, against a plain record-sized copy: drawing a
// window fetches one record per row and sorting several per comparison,
// so each access must stay a single cheap call.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/dos.h"
#include "store/store.h"
#include "windows/state.h"

namespace {

void quiet(const char*) {}
void noClear() {}
void noExit(int) {}

// Drive C: in a temporary directory so the DISK kind's files go there.
struct DiskDrive {
  std::filesystem::path dir;
  DiskDrive() {
    dir = std::filesystem::temp_directory_path() / ("h4bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    setenv("VELTRANO_DRIVES", ("C=" + dir.string()).c_str(), 1);
    dosInitDrives();
  }
  ~DiskDrive() { std::filesystem::remove_all(dir); }
};

// The store of the kind the benchmark's argument names, every record
// written; released at the end.
struct OpenStore {
  DiskDrive drive;
  explicit OpenStore(benchmark::State& state) {
    const auto kind = static_cast<StoreKind>(state.range(0));
    resetStoreState();
    resetWindowStates();
    storeHooks = {quiet, noClear, noExit};
    allocateStore(kind, mainDefaultMaxfiles);
    FileRecord r;
    for (int i = 0; i < storeMaxfiles(); ++i) {
      r.size = i;
      putRecord(i % 2, i, r);
    }
    if (storeKindInUse() != kind) state.SkipWithError("kind not available");
  }
  ~OpenStore() { releaseStore(); }
};

void BM_GetRecord(benchmark::State& state) {
  OpenStore store(state);
  FileRecord r;
  int index = 0;
  for (auto _ : state) {
    getRecord(index & 1, index, r);
    benchmark::DoNotOptimize(r);
    index = (index + 1) % storeMaxfiles();
  }
}
BENCHMARK(BM_GetRecord)->DenseRange(0, 3)->ArgName("kind");

void BM_PutRecord(benchmark::State& state) {
  OpenStore store(state);
  FileRecord r;
  int index = 0;
  for (auto _ : state) {
    r.size = index;
    putRecord(index & 1, index, r);
    index = (index + 1) % storeMaxfiles();
  }
}
BENCHMARK(BM_PutRecord)->DenseRange(0, 3)->ArgName("kind");

// The reference: a record-sized copy out of an array in the program's own memory.
void BM_ReferenceCopy(benchmark::State& state) {
  static FileRecord array[2][mainDefaultMaxfiles + 1];
  FileRecord r;
  int index = 0;
  for (auto _ : state) {
    std::memcpy(&r, &array[index & 1][index], sizeof r);
    benchmark::DoNotOptimize(r);
    index = (index + 1) % mainDefaultMaxfiles;
  }
}
BENCHMARK(BM_ReferenceCopy);

}  // namespace
