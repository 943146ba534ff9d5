// Zero-filled process memory committed only as it is touched: a driver's
// block of memory costs nothing until records are written into it.
#pragma once

#include <cstddef>
#include <cstdint>

struct LazyBlock {
  LazyBlock() = default;
  explicit LazyBlock(size_t bytes);
  LazyBlock(LazyBlock&& other) noexcept;
  LazyBlock& operator=(LazyBlock&& other) noexcept;
  LazyBlock(const LazyBlock&) = delete;
  LazyBlock& operator=(const LazyBlock&) = delete;
  ~LazyBlock();

  uint8_t* data() const { return base; }
  size_t size() const { return bytes; }

 private:
  uint8_t* base = nullptr;
  size_t bytes = 0;
};
