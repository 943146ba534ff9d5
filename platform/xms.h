// The emulated XMS driver: extended memory as handle blocks reached only
// through the driver's move function, backed by process memory.
//
// VELTRANO_XMS_KB is the extended memory the driver manages (default 4096,
// room for both windows at the largest maxfiles); 0 means no driver.
#pragma once

#include <cstdint>

// Driver error codes (BL) that callers may see.
enum : uint8_t {
  xmsErrOutOfMemory = 0xA0,
  xmsErrInvalidHandle = 0xA2,
  xmsErrInvalidSourceHandle = 0xA3,
  xmsErrInvalidSourceOffset = 0xA4,
  xmsErrInvalidDestHandle = 0xA5,
  xmsErrInvalidDestOffset = 0xA6,
  xmsErrInvalidLength = 0xA7,
};

// The driver's move structure (function 0Bh). Handle 0 names conventional
// memory; on this platform a conventional address is a pointer of the
// process, carried beside the published fields in sourcePointer or
// destPointer, and the 32-bit offset of that side is not used.
struct XmsMove {
  uint32_t length = 0;
  uint16_t sourceHandle = 0;
  uint32_t sourceOffset = 0;
  uint16_t destHandle = 0;
  uint32_t destOffset = 0;
  const void* sourcePointer = nullptr;
  void* destPointer = nullptr;
};

// Installation check (INT 2Fh AX=4300h answering AL=80h).
bool xmsPresent();
// Functions 09h, 0Ah, 0Bh. Each returns AX: 1 on success, 0 on failure
// with the error code in `error`.
uint16_t xmsAllocate(uint16_t kilobytes, uint16_t& handle, uint8_t& error);
uint16_t xmsFree(uint16_t handle, uint8_t& error);
uint16_t xmsMove(const XmsMove& move, uint8_t& error);
// Kilobytes not allocated.
uint32_t xmsFreeKb();
// Frees every block and re-reads VELTRANO_XMS_KB (tests).
void xmsReset();
