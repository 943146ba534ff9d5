#include "platform/lazymem.h"

#include <sys/mman.h>

#include <utility>

// A mapping that fails leaves an empty block, which the driver reports as
// memory it does not have.
LazyBlock::LazyBlock(size_t size) {
  if (size == 0) return;
  void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (p == MAP_FAILED) return;
  base = static_cast<uint8_t*>(p);
  bytes = size;
}

LazyBlock::LazyBlock(LazyBlock&& other) noexcept
    : base(std::exchange(other.base, nullptr)), bytes(std::exchange(other.bytes, 0)) {}

LazyBlock& LazyBlock::operator=(LazyBlock&& other) noexcept {
  if (this != &other) {
    if (base) munmap(base, bytes);
    base = std::exchange(other.base, nullptr);
    bytes = std::exchange(other.bytes, 0);
  }
  return *this;
}

LazyBlock::~LazyBlock() {
  if (base) munmap(base, bytes);
}
