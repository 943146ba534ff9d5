/*
 * Emulates the EMS driver over one file-scope EmsState: each allocation gets a LazyBlock of whole
 * 16 KB pages under a new handle, moves copy between those blocks and process pointers after range
 * checks, and deallocation gives the pages back to the count. Every entry point calls emsOpen
 * first, which reads the settings only once; emsReset discards all state and reads them again.
 * With a page total of zero, every status-returning call gives emsErrMalfunction.
 */
#include "platform/ems.h"

#include <cstring>
#include <map>
#include <utility>

#include "platform/envknob.h"
#include "platform/lazymem.h"

namespace {

// LIM 4.0 drivers offer 255 handles besides the system handle 0.
constexpr size_t maxHandles = 255;
constexpr uint16_t pageFrameSegment = 0xE000;

struct EmsState {
  bool ready = false;
  uint16_t totalPages = 0;
  uint16_t usedPages = 0;
  long releaseFailsLeft = 0;
  long movesLeft = -1;  // moves that still succeed; -1 for no limit
  // Only grows, skipping 0 and handles in use, so a freed number comes back only after the
  // uint16_t counter wraps past 65535.
  uint16_t nextHandle = 1;
  std::map<uint16_t, LazyBlock> handles;
};
EmsState ems;

void emsOpen() {
  if (ems.ready) return;
  // envKnob clamps, so 40000 becomes 32767, which fits the uint16_t; 32767 pages of 16384 bytes is
  // just under 512 MB.
  ems.totalPages = static_cast<uint16_t>(envKnob("VELTRANO_EMS_PAGES", 256, 0, 32767));
  ems.releaseFailsLeft = envKnob("VELTRANO_EMS_RELEASE_FAILS", 0, 0, 1000000);
  // -1 is both default and floor, meaning no limit; 0 or more counts down in emsMoveRegion.
  ems.movesLeft = envKnob("VELTRANO_EMS_MOVE_FAILS_AFTER", -1, -1, 2147483647);
  ems.ready = true;
}

// One side of a move in process memory, range-checked; status in `status`.
uint8_t* sideAddress(uint8_t type, uint16_t handle, uint16_t page, uint16_t offset, const void* pointer,
                     uint32_t length, uint8_t& status) {
  // The conventional side is the caller's pointer as given; only null is refused, with
  // emsErrMalfunction.
  if (type == emsConventional) {
    if (!pointer) status = emsErrMalfunction;
    return static_cast<uint8_t*>(const_cast<void*>(pointer));
  }
  if (type != emsExpanded) {
    status = emsErrBadType;
    return nullptr;
  }
  auto it = ems.handles.find(handle);
  if (it == ems.handles.end()) {
    status = emsErrInvalidHandle;
    return nullptr;
  }
  if (offset >= emsPageBytes) {
    status = emsErrBadOffset;
    return nullptr;
  }
  // 64-bit, so start + length cannot overflow. Page 2, offset 100 gives 32868; in a 3-page handle
  // of 49152 bytes a length of 16284 ends exactly at the end, 16285 gives emsErrRegionTooLong.
  uint64_t start = static_cast<uint64_t>(page) * emsPageBytes + offset;
  if (start >= it->second.size()) {
    status = emsErrLogicalPage;
    return nullptr;
  }
  if (start + length > it->second.size()) {
    status = emsErrRegionTooLong;
    return nullptr;
  }
  return it->second.data() + start;
}

}  // namespace

bool emsPresent() {
  emsOpen();
  return ems.totalPages > 0;
}

uint8_t emsGetPageCounts(uint16_t& unallocated, uint16_t& total) {
  emsOpen();
  if (!emsPresent()) return emsErrMalfunction;
  total = ems.totalPages;
  unallocated = static_cast<uint16_t>(ems.totalPages - ems.usedPages);
  return emsOk;
}

uint8_t emsGetPageFrame(uint16_t& segment) {
  emsOpen();
  if (!emsPresent()) return emsErrMalfunction;
  segment = pageFrameSegment;
  return emsOk;
}

uint8_t emsAllocatePages(uint16_t pages, uint16_t& handle) {
  emsOpen();
  if (!emsPresent()) return emsErrMalfunction;
  if (pages == 0) return emsErrZeroPages;
  if (pages > ems.totalPages) return emsErrTooManyPages;
  // Order decides the code: with 256 total and 200 used, 300 pages gives emsErrTooManyPages but
  // 100 gives emsErrNotEnoughPages.
  if (pages > ems.totalPages - ems.usedPages) return emsErrNotEnoughPages;
  if (ems.handles.size() >= maxHandles) return emsErrNoHandles;
  LazyBlock block(static_cast<size_t>(pages) * emsPageBytes);
  // A block without storage leaves counts and handles untouched.
  if (!block.data()) return emsErrNotEnoughPages;
  while (ems.nextHandle == 0 || ems.handles.count(ems.nextHandle)) ++ems.nextHandle;
  handle = ems.nextHandle++;
  ems.handles[handle] = std::move(block);
  ems.usedPages = static_cast<uint16_t>(ems.usedPages + pages);
  return emsOk;
}

uint8_t emsMoveRegion(const EmsMoveRegion& region) {
  emsOpen();
  if (!emsPresent()) return emsErrMalfunction;
  // The failure knob stands for a driver fault mid-run.
  if (ems.movesLeft == 0) return emsErrMalfunction;
  uint8_t status = emsOk;
  const uint8_t* from = sideAddress(region.sourceType, region.sourceHandle, region.sourcePage,
                                    region.sourceOffset, region.sourcePointer, region.length, status);
  if (!from) return status;
  uint8_t* to = sideAddress(region.destType, region.destHandle, region.destPage, region.destOffset,
                            region.destPointer, region.length, status);
  if (!to) return status;
  std::memmove(to, from, region.length);
  // Only successful moves count down: a setting of 2 lets two moves through, and the third returns
  // emsErrMalfunction.
  if (ems.movesLeft > 0) --ems.movesLeft;
  return emsOk;
}

uint8_t emsDeallocatePages(uint16_t handle) {
  emsOpen();
  if (!emsPresent()) return emsErrMalfunction;
  auto it = ems.handles.find(handle);
  if (it == ems.handles.end()) return emsErrInvalidHandle;
  // The handle is checked first, so an unknown handle uses up no forced failure; a forced failure
  // keeps both pages and handle.
  if (ems.releaseFailsLeft > 0) {
    --ems.releaseFailsLeft;
    return emsErrContext;
  }
  ems.usedPages = static_cast<uint16_t>(ems.usedPages - it->second.size() / emsPageBytes);
  ems.handles.erase(it);
  return emsOk;
}

void emsReset() {
  ems = EmsState{};
  emsOpen();
}
