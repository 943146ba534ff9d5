/*
 * Counts milliseconds from the monotonic clock, starting at a reading taken during static
 * initialisation, and turns them into BIOS ticks.
 */
#include "platform/clock.h"

#include <ctime>

namespace {

uint64_t monotonicMillis() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000;
}

const uint64_t startMillis = monotonicMillis();

}  // namespace

uint64_t clockMillis() { return monotonicMillis() - startMillis; }

// 182/10000 ticks per millisecond is 18.2 per second, so 1000 ms gives 182000/10000 = 18 ticks.
uint32_t ticksFromMillis(uint64_t ms) { return static_cast<uint32_t>(ms * 182 / 10000); }
