/*
 * Keeps the two windows' file records in one of four stores: an XMS block, EMS pages, two arena
 * blocks or two disk files. allocateStore tries the preferred kind, then the others, printing each
 * outcome through storeHooks and halting through fatal when none works. getRecord and putRecord
 * then move one 28-byte record by window and index through the kind in force, which is valid only
 * until releaseStore gives the store back and resets the state.
 */
#include "store/store.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/arena.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/ems.h"
#include "platform/xms.h"
#include "screen/screen.h"

namespace {

constexpr uint32_t recordBytes = sizeof(FileRecord);
// As many whole records as a 16 KB page holds: 585 of 28 bytes, the last
// 4 bytes of each page holding none.
constexpr uint16_t recordsPerPage = emsPageBytes / recordBytes;
constexpr const char* diskNames[2] = {"c:\\mtmp1@0", "c:\\mtmp1@1"};

void printStdout(const char* text) {
  std::fputs(text, stdout);
  std::fflush(stdout);
}

void exitProgram(int code) { std::exit(code); }

// The hooks used unless replaced: print to stdout, clear the screen window, exit the process;
// resetStoreState puts these back.
constexpr StoreHooks defaultHooks = {printStdout, clearWindow, exitProgram};

// The store in use; valid between allocateStore and releaseStore.
struct StoreState {
  bool allocated = false;
  StoreKind kind = StoreKind::EXTENDED;
  int16_t maxfiles = mainDefaultMaxfiles;
  uint16_t xmsHandle = 0;
  // Set up once by tryExtended with the XMS handle and a length of 28, which is even as the
  // driver's move requires; each access changes only the offset and the caller's pointer.
  XmsMove readMove;
  XmsMove writeMove;
  uint16_t emsHandle = 0;
  // EMS pages given to each window; window 1's pages follow window 0's under the one handle.
  uint16_t pagesPerWindow = 0;
  uint8_t* blocks[2] = {};
  uint16_t files[2] = {};
};
StoreState store;

// The terminal goes back to the user before the message, so that it is
// written on the normal screen and not lost with the program's own.
void fatal(const char* message, int code) {
  consoleClose();
  storeHooks.print(message);
  storeHooks.exit(code);
}

// One record more than maxfiles per window, the same stride xmsOffset uses.
uint32_t blockBytes() { return (static_cast<uint32_t>(store.maxfiles) + 1) * recordBytes; }

bool tryExtended() {
  if (!xmsPresent()) {
    storeHooks.print("\n\t\tEXTENDED memory manager not present");
    return false;
  }
  // Both windows in one block, rounded up by a whole kilobyte: maxfiles 1000 gives 1001 * 2 * 28 =
  // 56056 bytes, 54 + 1 = 55 KB.
  uint32_t kilobytes = ((static_cast<uint32_t>(store.maxfiles) + 1) * 2 * recordBytes) / 1024 + 1;
  uint16_t handle = 0;
  uint8_t error = 0;
  // A handle of 0 would name conventional memory, so it counts as failure too.
  if (xmsAllocate(static_cast<uint16_t>(kilobytes), handle, error) != 1 || handle == 0) {
    storeHooks.print("\n\t\tInsufficient EXTENDED memory");
    return false;
  }
  store.xmsHandle = handle;
  store.readMove = XmsMove{};
  store.readMove.length = recordBytes;
  store.readMove.sourceHandle = handle;
  store.writeMove = XmsMove{};
  store.writeMove.length = recordBytes;
  store.writeMove.destHandle = handle;
  storeHooks.print("\n\t\tUsing EXTENDED memory for file information");
  return true;
}

bool tryExpanded() {
  if (!emsPresent()) {
    storeHooks.print("\n\t\tEXPANDED memory manager not present");
    return false;
  }
  // Rounds up: maxfiles 1000 gives 999 / 585 + 1 = 2 pages per window, 4 in all.
  store.pagesPerWindow = static_cast<uint16_t>((store.maxfiles - 1) / recordsPerPage + 1);
  uint16_t pages = static_cast<uint16_t>(2 * store.pagesPerWindow);
  uint16_t unallocated = 0, total = 0;
  if (emsGetPageCounts(unallocated, total) != emsOk || unallocated < pages) {
    storeHooks.print("\n\t\tInsufficient EXPANDED memory");
    return false;
  }
  uint16_t frame = 0;
  if (emsGetPageFrame(frame) != emsOk || frame == 0) {
    storeHooks.print("\n\t\tUnable to get EXPANDED memory page frame address");
    return false;
  }
  uint16_t handle = 0;
  // The free count is read again just before allocating, so the allocation is asked for only while
  // enough pages remain.
  bool stillFree = emsGetPageCounts(unallocated, total) == emsOk && unallocated >= pages;
  if (!stillFree || emsAllocatePages(pages, handle) != emsOk || handle == 0) {
    storeHooks.print("\n\t\tUnable to get EXPANDED memory handle.");
    return false;
  }
  store.emsHandle = handle;
  storeHooks.print("\n\t\tUsing EXPANDED memory for file information");
  return true;
}

bool tryDos() {
  void* blocks[2] = {};
  uint32_t largest = 0;
  // The second block is asked for only if the first was granted; when it is not, the first is
  // freed below.
  bool ok = arenaAllocate(blockBytes(), blocks[0], largest) == dosOk &&
            arenaAllocate(blockBytes(), blocks[1], largest) == dosOk;
  if (!ok) {
    if (blocks[0]) arenaFree(blocks[0]);
    storeHooks.print("\n\t\tInsufficient DOS memory");
    return false;
  }
  store.blocks[0] = static_cast<uint8_t*>(blocks[0]);
  store.blocks[1] = static_cast<uint8_t*>(blocks[1]);
  storeHooks.print("\n\t\tUsing conventional memory for file information");
  return true;
}

void releaseDisk() {
  for (int w = 0; w < 2; ++w) {
    dosClose(store.files[w]);
    dosDelete(diskNames[w]);
  }
}

bool tryDisk() {
  char line[64];
  if (dosCreate(diskNames[0], 0, store.files[0]) != dosOk) {
    std::snprintf(line, sizeof line, "\n\t\tUnable to create file %s", diskNames[0]);
    storeHooks.print(line);
    return false;
  }
  if (dosCreate(diskNames[1], 0, store.files[1]) != dosOk) {
    dosClose(store.files[0]);
    dosDelete(diskNames[0]);
    std::snprintf(line, sizeof line, "\n\t\tUnable to create file %s", diskNames[1]);
    storeHooks.print(line);
    return false;
  }
  storeHooks.print("\n\t\tReserving disk space for file information");
  // Writing both files to full size proves the disk has room for them.
  const FileRecord zero{};
  bool reserved = true;
  // Alternates between the two files one record at a time and stops at the first failed or short
  // write.
  for (int i = 0; i < store.maxfiles && reserved; ++i) {
    for (int w = 0; w < 2 && reserved; ++w) {
      uint16_t done = 0;
      reserved = dosWrite(store.files[w], &zero, recordBytes, done) == dosOk && done == recordBytes;
    }
  }
  dosClose(store.files[0]);
  dosClose(store.files[1]);
  // With room proven, both files are created again and stay open, their handles in store.files for
  // the accesses.
  if (reserved && dosCreate(diskNames[0], 0, store.files[0]) == dosOk) {
    if (dosCreate(diskNames[1], 0, store.files[1]) == dosOk) return true;
    dosClose(store.files[0]);
  }
  // Both deletions also cover a file that could not be created again.
  dosDelete(diskNames[0]);
  dosDelete(diskNames[1]);
  // Clears the screen window after the failed reservation.
  storeHooks.clear();
  return false;
}

bool tryKind(StoreKind kind) {
  switch (kind) {
    case StoreKind::EXTENDED: return tryExtended();
    case StoreKind::EXPANDED: return tryExpanded();
    case StoreKind::DOS: return tryDos();
    case StoreKind::DISK: return tryDisk();
  }
  return false;
}

// The expanded side of record `index` of `window`.
void emsPlace(int window, int index, uint16_t& page, uint16_t& offset) {
  // Window 1, index 600 with 2 pages per window: page 2 + 600 / 585 = 3, offset 15 * 28 = 420.
  page = static_cast<uint16_t>(window * store.pagesPerWindow + index / recordsPerPage);
  offset = static_cast<uint16_t>((index % recordsPerPage) * recordBytes);
}

uint32_t xmsOffset(int window, int index) {
  // Window 1, index 5 with maxfiles 1000: (1001 + 5) * 28 = 28168 bytes into the block.
  return ((static_cast<uint32_t>(store.maxfiles) + 1) * static_cast<uint32_t>(window) + static_cast<uint32_t>(index)) *
         recordBytes;
}

}  // namespace

StoreHooks storeHooks = defaultHooks;

void allocateStore(StoreKind preferred, int16_t maxfiles) {
  store.maxfiles = maxfiles;
  bool tried[4] = {};
  StoreKind candidate = preferred;
  for (;;) {
    if (tryKind(candidate)) {
      store.kind = candidate;
      store.allocated = true;
      return;
    }
    // The next candidate is the untried kind with the lowest number, whatever the preferred one
    // was; after all four fail the loop ends.
    tried[static_cast<int>(candidate)] = true;
    int next = 0;
    while (next < 4 && tried[next]) ++next;
    if (next == 4) break;
    candidate = static_cast<StoreKind>(next);
  }
  // Reached only when every kind failed; the exit hook ends the program.
  fatal("\nNo memory or disk space for file information. Program halted.\n", exitNoStore);
}

void getRecord(int window, int index, FileRecord& record) {
  switch (store.kind) {
    case StoreKind::EXTENDED: {
      uint8_t error = 0;
      // Only the source offset and the destination pointer change; handle and length stay as
      // tryExtended set them.
      store.readMove.sourceOffset = xmsOffset(window, index);
      store.readMove.destPointer = &record;
      xmsMove(store.readMove, error);
      return;
    }
    case StoreKind::EXPANDED: {
      EmsMoveRegion region;
      region.length = recordBytes;
      region.sourceType = emsExpanded;
      region.sourceHandle = store.emsHandle;
      emsPlace(window, index, region.sourcePage, region.sourceOffset);
      region.destType = emsConventional;
      region.destPointer = &record;
      if (emsMoveRegion(region) != emsOk) fatal("Error reading from EXPANDED memory.\n", exitEmsReadFailed);
      return;
    }
    case StoreKind::DOS:
      // Records lie at a stride of 28 bytes in the window's arena block.
      std::memcpy(&record, store.blocks[window] + static_cast<uint32_t>(index) * recordBytes, recordBytes);
      return;
    case StoreKind::DISK: {
      uint32_t position = 0;
      uint16_t done = 0;
      // The record's place in the window's file is index * 28 bytes from the start.
      dosSeek(store.files[window], static_cast<int32_t>(index * recordBytes), seekSet, position);
      dosRead(store.files[window], &record, recordBytes, done);
      return;
    }
  }
}

void putRecord(int window, int index, const FileRecord& record) {
  switch (store.kind) {
    case StoreKind::EXTENDED: {
      uint8_t error = 0;
      store.writeMove.destOffset = xmsOffset(window, index);
      store.writeMove.sourcePointer = &record;
      xmsMove(store.writeMove, error);
      return;
    }
    case StoreKind::EXPANDED: {
      EmsMoveRegion region;
      region.length = recordBytes;
      region.sourceType = emsConventional;
      region.sourcePointer = &record;
      region.destType = emsExpanded;
      region.destHandle = store.emsHandle;
      emsPlace(window, index, region.destPage, region.destOffset);
      if (emsMoveRegion(region) != emsOk) fatal("Error writing to EXPANDED memory.\n", exitEmsWriteFailed);
      return;
    }
    case StoreKind::DOS:
      std::memcpy(store.blocks[window] + static_cast<uint32_t>(index) * recordBytes, &record, recordBytes);
      return;
    case StoreKind::DISK: {
      uint32_t position = 0;
      uint16_t done = 0;
      dosSeek(store.files[window], static_cast<int32_t>(index * recordBytes), seekSet, position);
      dosWrite(store.files[window], &record, recordBytes, done);
      return;
    }
  }
}

void releaseStore() {
  // A second call, or one before allocation, does nothing.
  if (!store.allocated) return;
  store.allocated = false;
  switch (store.kind) {
    case StoreKind::EXTENDED: {
      uint8_t error = 0;
      xmsFree(store.xmsHandle, error);
      break;
    }
    case StoreKind::EXPANDED: {
      bool released = false;
      // The deallocation is asked for up to five times before the program halts.
      for (int attempt = 0; attempt < 5 && !released; ++attempt) released = emsDeallocatePages(store.emsHandle) == emsOk;
      if (!released) fatal("Deallocation of EXPANDED memory failed.\n", exitEmsReleaseFailed);
      break;
    }
    case StoreKind::DOS:
      arenaFree(store.blocks[0]);
      arenaFree(store.blocks[1]);
      break;
    case StoreKind::DISK:
      releaseDisk();
      break;
  }
  // Back to the start values, so storeMaxfiles and storeKindInUse report the defaults until the
  // next allocateStore.
  store = StoreState{};
}

int16_t storeMaxfiles() { return store.maxfiles; }
StoreKind storeKindInUse() { return store.kind; }

void resetStoreState() {
  storeHooks = defaultHooks;
  store = StoreState{};
}
