// File data moved from one open handle to another inside the host kernel,
// so that a large copy never passes through the program's memory.
#pragma once

#include <cstdint>

#include "platform/dos.h"

// Copies up to count bytes from handle in to handle out, each from its
// current position, and advances both; it stops early only at the end of
// in. done: the bytes stored in out. The kernel copies when the host
// allows it; where the file systems refuse, buffer (bufferSize bytes, not
// 0) carries the data in reads and writes of up to bufferSize bytes.
// Failures come as dosRead and dosWrite give them: errDiskFull (a short
// write included), errWriteFault and errWriteProtect when out could not
// store the data; errTerminating when a termination signal came (the copy
// stops within a piece); any other code when in could not be read or a
// handle is not open for its part.
uint16_t dosCopyData(uint16_t in, uint16_t out, uint32_t count, void* buffer, uint32_t bufferSize,
                     uint32_t& done);

// True for the codes dosCopyData gives when out could not take the data.
inline bool dosCopyWriteFailed(uint16_t error) {
  return error == errDiskFull || error == errWriteFault || error == errWriteProtect;
}
