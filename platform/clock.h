// Time from the monotonic clock, which never jumps with the wall clock:
// milliseconds since the program started and the BIOS tick count derived
// from them (18.2 ticks per second).
#pragma once

#include <cstdint>

uint64_t clockMillis();
// Ticks in ms milliseconds: 18.2 per second, rounded down. Counting from
// program start instead of midnight, the count never wraps during a run.
uint32_t ticksFromMillis(uint64_t ms);
