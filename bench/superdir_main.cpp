// Builds the super directory of a host directory mapped as drive C: (the
// walk from the root, one record per file of every directory, the window's
// totals) and prints one line per record with its directory, as `find -ls`
// prints one per entry. Usage: benchprog_superdir DIRECTORY
#include <cstdio>
#include <cstdlib>
#include <string>

#include "main/program.h"
#include "platform/dos.h"
#include "store/store.h"
#include "windows/sorting.h"
#include "windows/state.h"
#include "windows/superdir.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
    return 2;
  }
  setenv("VELTRANO_DRIVES", (std::string("C=") + argv[1]).c_str(), 1);
  dosInitDrives();
  resetProgramState();
  resetWindowStates();
  resetSortState();
  resetStoreState();
  resetTreeState();
  storeHooks.print = [](const char*) {};
  // Room for every file of the tree.
  allocateStore(StoreKind::EXTENDED, 8000);

  std::snprintf(windows[0].path, sizeof windows[0].path, "C:\\");
  showSuperDirectory(0, 0, 0);

  const WindowState& state = windows[0];
  FileRecord record;
  char name[13];
  for (int i = 0; i <= state.lastIndex; ++i) {
    getRecord(0, i, record);
    unpackName(record, name);
    std::printf("%s\\%-12s %02X %10lld %04d-%02d-%02d %02d:%02d\n", dirTable[record.dirIndex].dirPath, name,
                record.attrib, static_cast<long long>(record.size), 1980 + (record.date >> 9), (record.date >> 5) & 15,
                record.date & 31, record.time >> 11, (record.time >> 5) & 63);
  }
  std::fprintf(stderr, "%d directories, %d files, %ld bytes\n", static_cast<int>(dirCount), state.lastIndex + 1,
               static_cast<long>(state.dirBytes));
  releaseStore();
  return 0;
}
