// A directory too large to read every stored attribute before the first
// screen: the lines shown carry their own attribute letters from the start,
// and Tag All followed by an attribute command and a copy act on the
// complete attributes of every file.
#include <gtest/gtest.h>
#include <sys/xattr.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/testdir.h"
#include "support/veltranoe2e.h"

namespace fs = std::filesystem;

namespace {

constexpr int fileCount = 600;

// Every seventh file carries a stored attribute, cycling through H, S, HS,
// A, nothing, HA and HSA; the others have none (a file is then archived).
const char* storedValue(int i) {
  return i % 7 == 0 ? storedAttribCycle[(i / 7) % 7] : nullptr;
}

int dosBits(int i) {
  const char* value = storedValue(i);
  return value ? static_cast<int>(std::strtol(value, nullptr, 16)) : 0x20;
}

std::string letters(int bits) {
  std::string text;
  if (bits & 0x20) text += 'a';
  if (bits & 0x01) text += 'R';
  if (bits & 0x02) text += 'H';
  if (bits & 0x04) text += 'S';
  return text + std::string(4 - text.size(), ' ');
}

// The stored attribute of a host file, -1 when it has none.
int storedBits(const fs::path& path) {
  char value[64] = {};
  const ssize_t n = getxattr(path.c_str(), "user.DOSATTRIB", value, sizeof value - 1);
  return n > 0 ? static_cast<int>(std::strtol(value, nullptr, 16)) : -1;
}

class LargeDirectory : public VeltranoE2e {
 protected:
  void SetUp() override {
    VeltranoE2e::SetUp();
    useTwoDriveWindows();
  }

  bool makeFiles() {
    for (int i = 0; i < fileCount; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "c/f%03d", i);
      write(name, "data");
      const char* value = storedValue(i);
      if (value && !storeDosAttrib(root / name, value)) return false;
    }
    return true;
  }

  // Every file line of the left window shows its file's letters.
  static void expectLetters(const Pty& pty, int added = 0) {
    int lines = 0;
    for (int row = 4; row < 23; ++row) {
      int number = -1;
      if (std::sscanf(cells(pty, row, 1, 5).c_str(), " F%3d", &number) != 1) continue;
      ++lines;
      EXPECT_EQ(cells(pty, row, 35, 4), letters(dosBits(number) | added)) << pty.row(row);
    }
    EXPECT_GT(lines, 10) << pty.screenText();
  }
};

TEST_F(LargeDirectory, FirstScreenScrollingTagAllAttributesAndCopy) {
  if (!makeFiles()) GTEST_SKIP() << "the file system of the test folder refuses user extended attributes";
  Pty pty = startVeltrano("", {"E:\\COMLIST.TXT"});
  expectLetters(pty);
  pty.type(keys::end);
  ASSERT_TRUE(pty.waitUntil([&] { return rowOf(pty, " F599") > 0; })) << pty.screenText();
  expectLetters(pty);

  pty.type("t");
  pty.type(keys::ctrlF(1));
  ASSERT_TRUE(pty.waitForText("Set system attribute ON for 600 tagged")) << pty.screenText();
  pty.type("t");
  ASSERT_TRUE(pty.waitForText("600 files from")) << pty.screenText();
  pty.type("y");
  ASSERT_TRUE(pty.waitUntil([&] { return storedBits(drive / "f000") == (dosBits(0) | 4); }, 20000));
  pty.settle(300);
  expectLetters(pty, 0x04);

  // The attribute command untagged them: tagged again for the copy.
  pty.type("t");
  pty.type("c");
  ASSERT_TRUE(pty.waitForText("Copy 600 tagged files or Current file?")) << pty.screenText();
  pty.type("t");
  ASSERT_TRUE(pty.waitForText("Copy 600 files to")) << pty.screenText();
  pty.type(keys::enter);
  ASSERT_TRUE(pty.waitUntil([&] { return rowOf(pty, " F000", 41) > 0; }, 60000)) << pty.screenText();

  for (int i = 0; i < fileCount; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "f%03d", i);
    const int expected = dosBits(i) | 0x04;
    EXPECT_EQ(storedBits(drive / name), expected) << name;
    EXPECT_EQ(storedBits(root / "d" / name), expected) << name;
  }
  quit(pty);
}

}  // namespace
