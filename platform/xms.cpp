/*
 * Emulates an XMS driver's handle blocks in process memory. One file-local state, opened on first
 * use by every entry point, holds the capacity read from VELTRANO_XMS_KB, the kilobytes handed out
 * and a map from handle to LazyBlock. xmsAllocate charges a block to the capacity under a fresh
 * non-zero handle, xmsFree gives its kilobytes back, and xmsMove copies bytes once length, handles
 * and ranges pass.
 */
#include "platform/xms.h"

#include <cstring>
#include <utility>
#include <map>

#include "platform/envknob.h"
#include "platform/lazymem.h"

namespace {

struct XmsState {
  bool ready = false;
  uint32_t totalKb = 0;
  uint32_t usedKb = 0;
  uint16_t nextHandle = 1;
  std::map<uint16_t, LazyBlock> blocks;
};
XmsState xms;

void xmsOpen() {
  if (xms.ready) return;
  xms.totalKb = static_cast<uint32_t>(envKnob("VELTRANO_XMS_KB", 4096, 0, 1024 * 1024));
  xms.ready = true;
}

// Resolves one side of a move to process memory, range-checked against
// the block; nullptr when the handle or range is invalid.
uint8_t* sideAddress(uint16_t handle, uint32_t offset, const void* pointer, uint32_t length) {
  // Handle 0 is conventional memory: the caller's pointer is used as it is, with no range check,
  // and offset is ignored.
  if (handle == 0) return static_cast<uint8_t*>(const_cast<void*>(pointer));
  auto it = xms.blocks.find(handle);
  if (it == xms.blocks.end()) return nullptr;
  // Comparing length with the room left after offset, rather than adding them, keeps a large
  // offset plus length from wrapping past the check.
  if (offset > it->second.size() || length > it->second.size() - offset) return nullptr;
  return it->second.data() + offset;
}

}  // namespace

bool xmsPresent() {
  xmsOpen();
  return xms.totalKb > 0;
}

uint16_t xmsAllocate(uint16_t kilobytes, uint16_t& handle, uint8_t& error) {
  xmsOpen();
  handle = 0;
  if (kilobytes > xms.totalKb - xms.usedKb) {
    error = xmsErrOutOfMemory;
    return 0;
  }
  LazyBlock block(static_cast<size_t>(kilobytes) * 1024);
  if (kilobytes > 0 && !block.data()) {
    error = xmsErrOutOfMemory;
    return 0;
  }
  while (xms.nextHandle == 0 || xms.blocks.count(xms.nextHandle)) ++xms.nextHandle;
  handle = xms.nextHandle++;
  xms.blocks[handle] = std::move(block);
  xms.usedKb += kilobytes;
  return 1;
}

uint16_t xmsFree(uint16_t handle, uint8_t& error) {
  xmsOpen();
  auto it = xms.blocks.find(handle);
  if (it == xms.blocks.end()) {
    error = xmsErrInvalidHandle;
    return 0;
  }
  // The block was made kilobytes * 1024 bytes long, so this gives back exactly what xmsAllocate
  // added.
  xms.usedKb -= static_cast<uint32_t>(it->second.size() / 1024);
  xms.blocks.erase(it);
  return 1;
}

uint16_t xmsMove(const XmsMove& move, uint8_t& error) {
  xmsOpen();
  // The driver moves words: an odd length is refused.
  if (move.length % 2 != 0) {
    error = xmsErrInvalidLength;
    return 0;
  }
  if (move.sourceHandle != 0 && !xms.blocks.count(move.sourceHandle)) {
    error = xmsErrInvalidSourceHandle;
    return 0;
  }
  if (move.destHandle != 0 && !xms.blocks.count(move.destHandle)) {
    error = xmsErrInvalidDestHandle;
    return 0;
  }
  const uint8_t* from = sideAddress(move.sourceHandle, move.sourceOffset, move.sourcePointer, move.length);
  if (!from) {
    error = xmsErrInvalidSourceOffset;
    return 0;
  }
  uint8_t* to = sideAddress(move.destHandle, move.destOffset, move.destPointer, move.length);
  if (!to) {
    error = xmsErrInvalidDestOffset;
    return 0;
  }
  std::memmove(to, from, move.length);
  return 1;
}

uint32_t xmsFreeKb() {
  xmsOpen();
  return xms.totalKb - xms.usedKb;
}

void xmsReset() {
  xms = XmsState{};
  xmsOpen();
}
