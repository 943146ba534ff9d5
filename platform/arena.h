// Conventional memory: the DOS memory-block services (allocate, free,
// resize) over one bounded arena, so that no caller's "as large as memory
// allows" grows without limit. Blocks never move; sizes are rounded up to
// 16-byte paragraphs as DOS does.
//
// VELTRANO_DOS_MEMORY_KB sets the arena's size (default 512).
#pragma once

#include <cstdint>

// DOS error 9: the address is not that of an allocated block.
constexpr uint16_t errInvalidBlock = 9;

// Allocates a block of at least `bytes` bytes. On failure returns
// errNotEnoughMemory (8) and sets `largest` to the largest block that could
// be allocated now, in bytes.
uint16_t arenaAllocate(uint32_t bytes, void*& block, uint32_t& largest);
uint16_t arenaFree(void* block);
// Grows or shrinks a block in place; a growth the following free space
// cannot take fails with errNotEnoughMemory and `largest` set to the most
// the block could have.
uint16_t arenaResize(void* block, uint32_t bytes, uint32_t& largest);
// Bytes not allocated, and the arena's size.
uint32_t arenaFreeBytes();
uint32_t arenaTotalBytes();
// Drops every block and re-reads VELTRANO_DOS_MEMORY_KB (start-up, tests).
void arenaReset();
