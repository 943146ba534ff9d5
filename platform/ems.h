// The emulated EMS 4.0 driver (INT 67h): expanded memory as 16 KB logical
// pages under handles, backed by process memory. Records never pass through
// the page frame; the move-region function copies them.
//
// Settings:
//   VELTRANO_EMS_PAGES         pages the driver manages (default 256, 4 MB);
//                              0 means no driver ("EMMXXXX0" does not exist)
//   VELTRANO_EMS_RELEASE_FAILS the first N deallocate calls fail (default 0)
//   VELTRANO_EMS_MOVE_FAILS_AFTER
//                              moves after the first N fail (default: never)
#pragma once

#include <cstdint>

constexpr uint32_t emsPageBytes = 16384;

// Status codes (AH) that callers may see.
enum : uint8_t {
  emsOk = 0,
  emsErrMalfunction = 0x80,
  emsErrInvalidHandle = 0x83,
  emsErrNoHandles = 0x85,
  emsErrContext = 0x86,
  emsErrTooManyPages = 0x87,
  emsErrNotEnoughPages = 0x88,
  emsErrZeroPages = 0x89,
  emsErrLogicalPage = 0x8A,
  emsErrRegionTooLong = 0x93,
  emsErrBadOffset = 0x95,
  emsErrBadType = 0x98,
};

// Memory types of a move region.
enum : uint8_t { emsConventional = 0, emsExpanded = 1 };

// The move-region structure of function 5700h. For the conventional side
// (type 0) this platform takes a pointer of the process, carried in
// sourcePointer or destPointer, instead of segment and offset; the
// expanded side is handle, logical page and offset within the page.
struct EmsMoveRegion {
  uint32_t length = 0;
  uint8_t sourceType = emsConventional;
  uint16_t sourceHandle = 0;
  uint16_t sourceOffset = 0;
  uint16_t sourcePage = 0;
  uint8_t destType = emsConventional;
  uint16_t destHandle = 0;
  uint16_t destOffset = 0;
  uint16_t destPage = 0;
  const void* sourcePointer = nullptr;
  void* destPointer = nullptr;
};

// The device "EMMXXXX0" can be opened and is a character device.
bool emsPresent();
// Function 42h: unallocated and total pages.
uint8_t emsGetPageCounts(uint16_t& unallocated, uint16_t& total);
// Function 41h: the page frame's segment.
uint8_t emsGetPageFrame(uint16_t& segment);
// Function 43h.
uint8_t emsAllocatePages(uint16_t pages, uint16_t& handle);
// Function 5700h. A region may run on across logical pages of its handle.
uint8_t emsMoveRegion(const EmsMoveRegion& region);
// Function 45h.
uint8_t emsDeallocatePages(uint16_t handle);
// Frees every handle and re-reads the settings (tests).
void emsReset();
