// The memory drivers' settings come from the environment: any text there
// must give a working driver, a smaller one or none, never a crash. Input:
// up to five lines, the values of the five settings in the order below.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/arena.h"
#include "platform/ems.h"
#include "platform/xms.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char* const names[] = {"VELTRANO_XMS_KB", "VELTRANO_EMS_PAGES", "VELTRANO_DOS_MEMORY_KB",
                                      "VELTRANO_EMS_RELEASE_FAILS", "VELTRANO_EMS_MOVE_FAILS_AFTER"};
  std::string text(reinterpret_cast<const char*>(data), size);
  size_t start = 0;
  for (const char* name : names) {
    size_t end = text.find('\n', start);
    std::string value = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (value.find('\0') != std::string::npos) value.erase(value.find('\0'));
    setenv(name, value.c_str(), 1);
    start = end == std::string::npos ? text.size() : end + 1;
  }
  arenaReset();
  xmsReset();
  emsReset();

  char record[24] = "fuzzed settings record";
  void* block = nullptr;
  uint32_t largest = 0;
  if (arenaAllocate(120000, block, largest) == 0) arenaFree(block);

  uint16_t handle = 0;
  uint8_t error = 0;
  if (xmsPresent() && xmsAllocate(118, handle, error) == 1) {
    XmsMove move;
    move.length = 24;
    move.sourcePointer = record;
    move.destHandle = handle;
    move.destOffset = 118 * 1024 - 24;
    xmsMove(move, error);
    xmsFree(handle, error);
  }
  uint16_t unallocated = 0, total = 0;
  if (emsPresent() && emsGetPageCounts(unallocated, total) == emsOk && unallocated >= 8 &&
      emsAllocatePages(8, handle) == emsOk) {
    EmsMoveRegion move;
    move.length = 24;
    move.sourcePointer = record;
    move.destType = emsExpanded;
    move.destHandle = handle;
    move.destPage = 7;
    emsMoveRegion(move);
    for (int attempt = 0; attempt < 5 && emsDeallocatePages(handle) != emsOk; ++attempt) {
    }
  }
  for (const char* name : names) unsetenv(name);
  arenaReset();
  xmsReset();
  emsReset();
  return 0;
}
