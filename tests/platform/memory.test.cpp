// The emulated memory services: the conventional-memory arena, the XMS
// driver and the EMS driver, with the settings that shrink or remove them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/arena.h"
#include "platform/dos.h"
#include "platform/ems.h"
#include "platform/xms.h"

namespace {

// Sets an environment variable for one test and resets the drivers so they
// read it; the destructor puts both back.
struct EnvSetting {
  // Only the pointer is kept, so the string passed in must outlive the object; the tests pass
  // literals.
  const char* name;
  EnvSetting(const char* n, const char* value) : name(n) {
    // Overwrites any existing value so the setting given here is the one the drivers read.
    setenv(name, value, 1);
    // Resets after setting the variable because the drivers read the environment when they are
    // reset.
    resetAll();
  }
  ~EnvSetting() {
    // The variable is removed rather than set to an earlier value, so the next reset falls back to
    // defaults.
    unsetenv(name);
    resetAll();
  }
  // Also called directly by tests that want default sizes and a fresh state left by no earlier
  // test.
  static void resetAll() {
    arenaReset();
    xmsReset();
    emsReset();
  }
};

TEST(Arena, AllocatesFreesAndReportsLargestBlock) {
  EnvSetting size("VELTRANO_DOS_MEMORY_KB", "64");
  // 64 KB is 64 x 1024 = 65536 bytes.
  ASSERT_EQ(arenaTotalBytes(), 65536u);
  void* a = nullptr;
  void* b = nullptr;
  void* c = nullptr;
  uint32_t largest = 0;
  // 20000 is exactly 1250 paragraphs of 16 bytes, so none of the three loses anything to rounding.
  ASSERT_EQ(arenaAllocate(20000, a, largest), dosOk);
  ASSERT_EQ(arenaAllocate(20000, b, largest), dosOk);
  ASSERT_EQ(arenaAllocate(20000, c, largest), dosOk);
  // Rounded to paragraphs: 3 x 20000 leaves 5536 bytes.
  EXPECT_EQ(arenaFreeBytes(), 65536u - 3 * 20000u);
  void* d = nullptr;
  // 6000 exceeds the 5536 bytes left; a failed allocation leaves the pointer null and reports the
  // free block that remains.
  EXPECT_EQ(arenaAllocate(6000, d, largest), errNotEnoughMemory);
  EXPECT_EQ(d, nullptr);
  EXPECT_EQ(largest, 5536u);
  // A hole in the middle is reused; the largest free block counts, not the sum.
  ASSERT_EQ(arenaFree(b), dosOk);
  // Free space is now 20000 + 5536 = 25536 bytes, but the reported largest block is the 20000-byte
  // hole, not that sum.
  EXPECT_EQ(arenaAllocate(30000, d, largest), errNotEnoughMemory);
  EXPECT_EQ(largest, 20000u);
  ASSERT_EQ(arenaAllocate(20000, d, largest), dosOk);
  // The freed hole is chosen ahead of the free space at the end.
  EXPECT_EQ(d, b);
  std::memset(d, 0x5A, 20000);  // the whole block is usable memory
  EXPECT_EQ(arenaFree(d), dosOk);
  EXPECT_EQ(arenaFree(d), errInvalidBlock);
  // A pointer inside a live block that is not its start is refused.
  EXPECT_EQ(arenaFree(static_cast<char*>(a) + 16), errInvalidBlock);
  int local = 0;
  EXPECT_EQ(arenaFree(&local), errInvalidBlock);
}

TEST(Arena, ResizesInPlaceOnlyIntoFollowingFreeSpace) {
  EnvSetting size("VELTRANO_DOS_MEMORY_KB", "64");
  void* a = nullptr;
  void* b = nullptr;
  uint32_t largest = 0;
  ASSERT_EQ(arenaAllocate(1000, a, largest), dosOk);
  ASSERT_EQ(arenaAllocate(1000, b, largest), dosOk);
  // b follows a directly, so a cannot grow in place; on failure, largest is the most a can hold
  // where it is.
  EXPECT_EQ(arenaResize(a, 2000, largest), errNotEnoughMemory);
  EXPECT_EQ(largest, 1008u);  // 1000 rounded up to paragraphs
  // Shrinking a to one paragraph leaves 1008 - 16 = 992 free bytes between a and b.
  ASSERT_EQ(arenaResize(a, 16, largest), dosOk);
  // b starts at 1008 and may take everything up to the end of the arena.
  ASSERT_EQ(arenaResize(b, 65536 - 1008, largest), dosOk);
  EXPECT_EQ(arenaFreeBytes(), 1008u - 16u);
  // On failure, largest is b's current maximum in place: 65536 - 1008 = 64528.
  EXPECT_EQ(arenaResize(b, 65536, largest), errNotEnoughMemory);
  EXPECT_EQ(largest, 65536u - 1008u);
}

TEST(Arena, ZeroSizeMeansNoConventionalMemory) {
  EnvSetting size("VELTRANO_DOS_MEMORY_KB", "0");
  void* a = nullptr;
  // Seeded with a nonzero value to show the failed call overwrites it with 0.
  uint32_t largest = 99;
  EXPECT_EQ(arenaAllocate(1, a, largest), errNotEnoughMemory);
  EXPECT_EQ(largest, 0u);
}

TEST(Arena, DefaultHoldsTwoDefaultRecordBlocks) {
  EnvSetting::resetAll();
  EXPECT_EQ(arenaTotalBytes(), 512u * 1024u);
  // At least 120000 bytes must be free after a reset, enough for two 60000-byte blocks.
  EXPECT_GE(arenaFreeBytes(), 2u * 60000u);
}

TEST(Xms, PresenceFollowsTheSetting) {
  {
    // The inner scope ends before the next check, so the destructor's reset restores the default
    // driver.
    EnvSetting none("VELTRANO_XMS_KB", "0");
    EXPECT_FALSE(xmsPresent());
  }
  EXPECT_TRUE(xmsPresent());
  // Room for both windows of the largest maxfiles: ((32767 + 1) x 48) / 1024 + 1.
  EXPECT_GE(xmsFreeKb(), 1537u);
}

TEST(Xms, AllocatesWithinTheSizeAndFreesAgain) {
  EnvSetting size("VELTRANO_XMS_KB", "100");
  uint16_t h1 = 0, h2 = 0;
  uint8_t error = 0;
  // Returns 1 on success and 0 on failure, with the reason in error; sizes are in kilobytes. 60 of
  // 100 leaves 40, so 41 fails and 40 fits.
  ASSERT_EQ(xmsAllocate(60, h1, error), 1);
  EXPECT_NE(h1, 0);
  EXPECT_EQ(xmsAllocate(41, h2, error), 0);
  EXPECT_EQ(error, xmsErrOutOfMemory);
  // A failed allocation leaves the handle at 0.
  EXPECT_EQ(h2, 0);
  ASSERT_EQ(xmsAllocate(40, h2, error), 1);
  EXPECT_NE(h2, h1);
  EXPECT_EQ(xmsFree(h1, error), 1);
  EXPECT_EQ(xmsFree(h1, error), 0);
  EXPECT_EQ(error, xmsErrInvalidHandle);
  // Once the 60 KB block is freed, only the 40 KB block is in use: 100 - 40 = 60.
  EXPECT_EQ(xmsFreeKb(), 60u);
}

TEST(Xms, MovesBetweenConventionalMemoryAndABlock) {
  EnvSetting::resetAll();
  uint16_t h = 0;
  uint8_t error = 0;
  ASSERT_EQ(xmsAllocate(2, h, error), 1);
  // 23 characters plus the terminator fill all 24 bytes.
  char out[24] = "twenty-three characters";
  XmsMove write;
  write.length = 24;
  write.sourcePointer = out;
  write.destHandle = h;
  // 2 KB is 2048 bytes, so 24 bytes at offset 2024 end exactly at the block's end.
  write.destOffset = 2048 - 24;  // the last record that fits
  ASSERT_EQ(xmsMove(write, error), 1);
  char in[24] = {};
  XmsMove read;
  read.length = 24;
  read.sourceHandle = h;
  read.sourceOffset = 2048 - 24;
  read.destPointer = in;
  ASSERT_EQ(xmsMove(read, error), 1);
  EXPECT_EQ(std::memcmp(in, out, 24), 0);
}

TEST(Xms, RefusesMovesOutsideABlock) {
  EnvSetting::resetAll();
  uint16_t h = 0;
  uint8_t error = 0;
  // A 1 KB block is 1024 bytes. In the cases below, 1001 + 24 = 1025 runs one byte past the end,
  // and 0xFFFFFFF0 + 24 wraps to 8 in 32 bits. A handle of 0 selects the pointer instead of a
  // block, and 23 is refused as an odd length.
  ASSERT_EQ(xmsAllocate(1, h, error), 1);
  char buffer[32] = {};
  struct Case {
    uint32_t length;
    uint16_t sourceHandle;
    uint32_t sourceOffset;
    uint16_t destHandle;
    uint8_t expected;
  };
  const Case cases[] = {
      {24, h, 1024 - 23, 0, xmsErrInvalidSourceOffset},  // runs past the end
      {24, h, 0xFFFFFFF0u, 0, xmsErrInvalidSourceOffset},  // offset wraps
      {24, static_cast<uint16_t>(h + 1), 0, 0, xmsErrInvalidSourceHandle},
      {24, 0, 0, static_cast<uint16_t>(h + 1), xmsErrInvalidDestHandle},
      {23, h, 0, 0, xmsErrInvalidLength},
  };
  for (const Case& c : cases) {
    XmsMove move;
    move.length = c.length;
    move.sourceHandle = c.sourceHandle;
    move.sourceOffset = c.sourceOffset;
    move.sourcePointer = buffer;
    move.destHandle = c.destHandle;
    move.destPointer = buffer;
    // Cleared each time so a code left over from the previous case cannot pass the check.
    error = 0;
    EXPECT_EQ(xmsMove(move, error), 0);
    EXPECT_EQ(error, c.expected);
  }
}

TEST(Ems, AbsentWhenNoPagesAreSet) {
  EnvSetting none("VELTRANO_EMS_PAGES", "0");
  EXPECT_FALSE(emsPresent());
  uint16_t handle = 0;
  EXPECT_NE(emsAllocatePages(1, handle), emsOk);
}

TEST(Ems, CountsFrameAndAllocation) {
  EnvSetting pages("VELTRANO_EMS_PAGES", "8");
  ASSERT_TRUE(emsPresent());
  uint16_t unallocated = 0, total = 0, frame = 0, h1 = 0, h2 = 0;
  ASSERT_EQ(emsGetPageCounts(unallocated, total), emsOk);
  EXPECT_EQ(unallocated, 8);
  EXPECT_EQ(total, 8);
  ASSERT_EQ(emsGetPageFrame(frame), emsOk);
  EXPECT_NE(frame, 0);
  EXPECT_EQ(emsAllocatePages(0, h1), emsErrZeroPages);
  // 9 is more than the 8 pages that exist at all, while the 4 below is refused because only 3 are
  // still free.
  EXPECT_EQ(emsAllocatePages(9, h1), emsErrTooManyPages);
  ASSERT_EQ(emsAllocatePages(5, h1), emsOk);
  EXPECT_NE(h1, 0);
  EXPECT_EQ(emsAllocatePages(4, h2), emsErrNotEnoughPages);
  ASSERT_EQ(emsGetPageCounts(unallocated, total), emsOk);
  EXPECT_EQ(unallocated, 3);
  EXPECT_EQ(emsDeallocatePages(h1), emsOk);
  EXPECT_EQ(emsDeallocatePages(h1), emsErrInvalidHandle);
  ASSERT_EQ(emsGetPageCounts(unallocated, total), emsOk);
  EXPECT_EQ(unallocated, 8);
}

TEST(Ems, MoveRegionRunsAcrossLogicalPagesAndStaysInside) {
  EnvSetting::resetAll();
  uint16_t h = 0;
  ASSERT_EQ(emsAllocatePages(2, h), emsOk);
  std::vector<char> out(100), in(100);
  // Values 1 to 100 mark each byte's position, so a shifted copy cannot compare equal.
  for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<char>(i + 1);
  EmsMoveRegion write;
  write.length = 100;
  write.sourcePointer = out.data();
  write.destType = emsExpanded;
  write.destHandle = h;
  write.destPage = 0;
  write.destOffset = emsPageBytes - 50;  // half on page 0, half on page 1
  ASSERT_EQ(emsMoveRegion(write), emsOk);
  EmsMoveRegion read;
  read.length = 50;
  read.sourceType = emsExpanded;
  read.sourceHandle = h;
  read.sourcePage = 1;
  read.sourceOffset = 0;
  read.destPointer = in.data();
  ASSERT_EQ(emsMoveRegion(read), emsOk);
  // Page 1 at offset 0 holds the second half of the write, that is bytes 50 to 99 of out.
  EXPECT_EQ(std::memcmp(in.data(), out.data() + 50, 50), 0);

  EmsMoveRegion bad = read;
  // A two-page handle has only pages 0 and 1.
  bad.sourcePage = 2;
  EXPECT_EQ(emsMoveRegion(bad), emsErrLogicalPage);
  bad = read;
  // An offset must lie inside a page, so emsPageBytes itself is one too far.
  bad.sourceOffset = emsPageBytes;
  EXPECT_EQ(emsMoveRegion(bad), emsErrBadOffset);
  bad = read;
  bad.sourcePage = 1;
  // Only 10 bytes remain on the handle's last page, and no further page exists for the 50-byte
  // read, unlike the write above that crossed into page 1.
  bad.sourceOffset = emsPageBytes - 10;
  EXPECT_EQ(emsMoveRegion(bad), emsErrRegionTooLong);
  bad = read;
  bad.sourceHandle = static_cast<uint16_t>(h + 1);
  EXPECT_EQ(emsMoveRegion(bad), emsErrInvalidHandle);
  bad = read;
  bad.sourceType = 7;
  EXPECT_EQ(emsMoveRegion(bad), emsErrBadType);
}

TEST(Ems, ReleaseFailsAsOftenAsSet) {
  EnvSetting fails("VELTRANO_EMS_RELEASE_FAILS", "2");
  uint16_t h = 0;
  ASSERT_EQ(emsAllocatePages(1, h), emsOk);
  // A failed release keeps the handle valid, so it succeeds on the third try.
  EXPECT_EQ(emsDeallocatePages(h), emsErrContext);
  EXPECT_EQ(emsDeallocatePages(h), emsErrContext);
  EXPECT_EQ(emsDeallocatePages(h), emsOk);
}

TEST(Ems, MovesFailAfterTheSetCount) {
  EnvSetting after("VELTRANO_EMS_MOVE_FAILS_AFTER", "2");
  uint16_t h = 0;
  ASSERT_EQ(emsAllocatePages(1, h), emsOk);
  char buffer[24] = {};
  EmsMoveRegion move;
  move.length = 24;
  move.sourcePointer = buffer;
  move.destType = emsExpanded;
  move.destHandle = h;
  EXPECT_EQ(emsMoveRegion(move), emsOk);
  EXPECT_EQ(emsMoveRegion(move), emsOk);
  // Failing continues once it starts: both the third and fourth moves fail.
  EXPECT_NE(emsMoveRegion(move), emsOk);
  EXPECT_NE(emsMoveRegion(move), emsOk);
}

}  // namespace
