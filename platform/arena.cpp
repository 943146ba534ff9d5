/*
 * Hands out blocks of one anonymous mapping, sized by VELTRANO_DOS_MEMORY_KB (512 KB by default),
 * first fit in 16-byte paragraphs. The mapping is made by the first call of any public function.
 * The used list holds the allocated spans sorted by start; allocating, freeing and resizing only
 * edit that list, never the bytes. Results come back as DOS status codes, and a failed request
 * reports in largest the biggest room it found.
 */
#include "platform/arena.h"

#include <sys/mman.h>

#include <algorithm>
#include <vector>

#include "platform/dos.h"
#include "platform/envknob.h"

namespace {

constexpr uint32_t paragraph = 16;

struct Span {
  uint32_t start;
  uint32_t size;
};

// The arena is reserved, not committed: untouched pages cost nothing, so a
// large setting is cheap until used.
struct ArenaState {
  uint8_t* base = nullptr;
  uint32_t total = 0;
  bool ready = false;
  std::vector<Span> used;  // allocated blocks by address
};
ArenaState arena;

void arenaOpen() {
  if (arena.ready) return;
  // The upper limit keeps kb * 1024 within 32 bits: at most 2^31 - 1024 bytes. A setting of 0
  // gives an arena in which every allocation fails with largest 0.
  long kb = envKnob("VELTRANO_DOS_MEMORY_KB", 512, 0, 2 * 1024 * 1024 - 1);
  arena.total = static_cast<uint32_t>(kb) * 1024;
  if (arena.total > 0) {
    void* p = mmap(nullptr, arena.total, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) {
      // A failed mapping leaves a zero-size arena rather than failing each later call.
      arena.total = 0;
    } else {
      arena.base = static_cast<uint8_t*>(p);
    }
  }
  arena.ready = true;
}

uint32_t roundUp(uint32_t bytes) {
  uint64_t r = (static_cast<uint64_t>(bytes) + paragraph - 1) / paragraph * paragraph;
  // A request of zero bytes still takes one paragraph; 1 becomes 16, 17 becomes 32, and sizes near
  // UINT32_MAX are clamped.
  return r == 0 ? paragraph : static_cast<uint32_t>(std::min<uint64_t>(r, UINT32_MAX));
}

// End of the free space that follows used block i (or the arena's end).
uint32_t gapEnd(size_t i) {
  return i + 1 < arena.used.size() ? arena.used[i + 1].start : arena.total;
}

// Only a block's exact start address is found; a pointer into the middle of a block gives -1.
int findBlock(void* block) {
  if (!block || !arena.base) return -1;
  auto* p = static_cast<uint8_t*>(block);
  if (p < arena.base || p >= arena.base + arena.total) return -1;
  auto offset = static_cast<uint32_t>(p - arena.base);
  for (size_t i = 0; i < arena.used.size(); ++i) {
    if (arena.used[i].start == offset) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

uint16_t arenaAllocate(uint32_t bytes, void*& block, uint32_t& largest) {
  arenaOpen();
  block = nullptr;
  uint32_t need = roundUp(bytes);
  uint32_t best = 0;
  uint32_t cursor = 0;
  // The last pass, with i equal to used.size(), is the gap from the last block to the arena's end.
  // Inserting at i keeps used sorted. Example: with spans {0,32} and {64,16}, a 32-byte request
  // finds gap 0, then gap 64-32=32, and inserts {32,32} at index 1.
  for (size_t i = 0; i <= arena.used.size(); ++i) {
    uint32_t end = i < arena.used.size() ? arena.used[i].start : arena.total;
    uint32_t gap = end - cursor;
    if (gap >= need) {
      arena.used.insert(arena.used.begin() + static_cast<long>(i), Span{cursor, need});
      block = arena.base + cursor;
      return dosOk;
    }
    best = std::max(best, gap);
    if (i < arena.used.size()) cursor = arena.used[i].start + arena.used[i].size;
  }
  largest = best;
  return errNotEnoughMemory;
}

uint16_t arenaFree(void* block) {
  arenaOpen();
  int i = findBlock(block);
  if (i < 0) return errInvalidBlock;
  arena.used.erase(arena.used.begin() + i);
  return dosOk;
}

uint16_t arenaResize(void* block, uint32_t bytes, uint32_t& largest) {
  arenaOpen();
  int i = findBlock(block);
  if (i < 0) return errInvalidBlock;
  Span& span = arena.used[static_cast<size_t>(i)];
  // A block grows only into the free space right after it and never moves; shrinking always fits,
  // and the contents stay where they are.
  uint32_t room = gapEnd(static_cast<size_t>(i)) - span.start;
  uint32_t need = roundUp(bytes);
  if (need > room) {
    largest = room;
    return errNotEnoughMemory;
  }
  span.size = need;
  return dosOk;
}

uint32_t arenaFreeBytes() {
  arenaOpen();
  uint32_t free = arena.total;
  for (const Span& s : arena.used) free -= s.size;
  return free;
}

uint32_t arenaTotalBytes() {
  arenaOpen();
  return arena.total;
}

void arenaReset() {
  if (arena.base) munmap(arena.base, arena.total);
  // Every span is dropped, so earlier pointers no longer match a block; the arena is mapped again
  // with the setting read afresh.
  arena = ArenaState{};
  arenaOpen();
}
