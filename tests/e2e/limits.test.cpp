// Sizes and counts past the old limits, as the user sees them: a 5 GB
// file's line, the footer totals with the disk's real free space and a
// copy of the same size; a directory of more entries than a window holds
// says that its listing was cut.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/veltranoe2e.h"

namespace fs = std::filesystem;

namespace {

class Limits : public TwoDriveE2e {};

// A footer total back in bytes: "77824M" is 77824 x 2^20.
long long totalBytes(const std::string& shown) {
  long long number = 0;
  char unit = 0;
  if (std::sscanf(shown.c_str(), "%lld%c", &number, &unit) != 2) return -1;
  const int shift = unit == 'K' ? 10 : unit == 'M' ? 20 : unit == 'G' ? 30 : -1;
  return shift < 0 ? -1 : number << shift;
}

TEST_F(Limits, AFiveGigabyteFileItsTotalsAndItsCopy) {
  constexpr long long size = 5LL << 30;
  write("c/huge.img", "");
  fs::resize_file(root / "c/huge.img", size);  // sparse: no disk space taken
  Pty pty = start();
  const int row = rowOf(pty, " HUGE     IMG", 1);
  ASSERT_GT(row, 0) << pty.screenText();
  EXPECT_EQ(cells(pty, row, 15, 7), "  5120M") << pty.row(row);
  EXPECT_EQ(cells(pty, 24, 1, 23), " dir: 5120M  tag:    0K") << pty.row(24);
  // The free space is the disk's own, not a 32-bit figure.
  struct statvfs fs;
  ASSERT_EQ(statvfs((root / "c").c_str(), &fs), 0);
  const double hostFree = static_cast<double>(fs.f_bavail) * static_cast<double>(fs.f_frsize);
  ASSERT_EQ(cells(pty, 24, 24, 7), "  left:") << pty.row(24);
  const long long shownFree = totalBytes(cells(pty, 24, 31, 6).substr(cells(pty, 24, 31, 6).find_first_not_of(' ')));
  EXPECT_NEAR(static_cast<double>(shownFree), hostFree, hostFree / 100 + (1 << 30)) << pty.row(24);

  pty.type(keys::click(row, 10));
  pty.settle(150);
  pty.type(keys::f(9));
  ASSERT_TRUE(pty.waitUntil([&] { return cells(pty, 24, 14, 10) == "tag: 5120M"; })) << pty.row(24);
  pty.type(keys::click(row, 10));
  pty.settle(150);
  pty.type(keys::f(9));  // untagged again
  ASSERT_TRUE(pty.waitUntil([&] { return cells(pty, 24, 14, 10) == "tag:    0K"; })) << pty.row(24);
  pty.type("c");
  ASSERT_TRUE(pty.waitForText("Copy HUGE.IMG to")) << pty.screenText();
  pty.type(keys::enter);
  ASSERT_TRUE(pty.waitUntil([&] { return rowOf(pty, " HUGE     IMG", 41) > 0; }, 60000)) << pty.screenText();
  EXPECT_EQ(cells(pty, rowOf(pty, " HUGE     IMG", 41), 55, 7), "  5120M");
  EXPECT_EQ(fs::file_size(root / "d/huge.img"), static_cast<uintmax_t>(size));
  // Its holes stay holes: the copy takes no more of the disk than its
  // source does.
  struct stat copied;
  ASSERT_EQ(stat((root / "d/huge.img").c_str(), &copied), 0);
  EXPECT_LT(copied.st_blocks * 512, 1 << 20);
  fs::remove(root / "d/huge.img");
}

// The default maxfiles holds 2498 entries below the parent line: of 3,000
// files (and the temporary directory start-up makes), 503 entries are not
// listed, and the footer says so where the free space stood.
TEST_F(Limits, AListingCutAtMaxfilesSaysSo) {
  for (int i = 0; i < 3000; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "c/f%04d", i);
    write(name, "");
  }
  Pty pty = start();
  ASSERT_TRUE(fs::is_directory(root / "c/qztemp"));
  EXPECT_EQ(cells(pty, 24, 1, 39), " dir:    0K  tag:    0K  503 unlisted  ") << pty.row(24);
  // The right window, not cut, shows its free space.
  EXPECT_EQ(cells(pty, 24, 64, 7), "  left:") << pty.row(24);
}

}  // namespace
