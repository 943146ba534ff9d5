// A large directory shown before the stored attributes of all its entries
// are read: the lines on screen carry their complete attribute letters from
// the first paint, and every record has its complete attribute once the
// main loop is about to take a key.
#include <cstdio>

#include "windowfixture.h"

namespace {

class LateAttributes : public WindowTest {
 protected:
  // 600 files F000 to F599 (sorted by name, so F000 is on the first line);
  // every seventh carries a stored attribute, cycling through H, S, HS, A,
  // nothing, HA and HSA.
  bool makeDirectory() {
    for (int i = 0; i < 600; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "f%03d", i);
      makeFile(name, 10);
      if (i % 7 != 0) continue;
      if (!storeDosAttrib(driveC / name, storedAttribCycle[(i / 7) % 7])) return false;
    }
    return true;
  }

  // Attribute letters as a line shows them, for file Fnnn.
  static std::string lettersOf(int i) {
    if (i % 7 != 0) return "a   ";
    static const char* letters[] = {"H   ", "S   ", "HS  ", "a   ", "    ", "aH  ", "aHS "};
    return letters[(i / 7) % 7];
  }

  // The letters of each row on screen, checked against the file it shows.
  void expectShownLetters() {
    const WindowState& state = windows[0];
    for (int row = 0; row < state.rows && state.top + row <= state.lastIndex; ++row) {
      const std::string line = listRow(0, row);
      int number = 0;
      if (std::sscanf(line.c_str(), " F%3d", &number) != 1) continue;
      EXPECT_EQ(line.substr(34, 4), lettersOf(number)) << line;
    }
  }
};

TEST_F(LateAttributes, ShownLinesAreCompleteAndEveryRecordBeforeTheNextKey) {
  if (!makeDirectory()) GTEST_SKIP() << "the file system of /tmp refuses user extended attributes";
  listingState.deferStoredAttrs = true;
  show("C:\\");
  ASSERT_TRUE(listingState.pending[0]) << "a directory this large leaves its stored attributes for later";
  expectShownLetters();

  // Further down, lines are completed as they are drawn.
  gotoIndex(indexOf(0, "F350"), 1);
  expectShownLetters();

  completeListings();
  EXPECT_FALSE(listingState.pending[0]);
  for (int i = 0; i < 600; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%03d", i);
    const FileRecord r = record(0, indexOf(0, name));
    char read[13];
    unpackName(r, read);
    uint8_t attrib = 0;
    ASSERT_EQ(dosGetAttr(std::string("C:\\") + name, attrib), dosOk);
    EXPECT_EQ(r.attrib & 0x3F, attrib) << name;
  }
  gotoIndex(indexOf(0, "F599"), 1);
  expectShownLetters();
}

TEST_F(LateAttributes, ANewListingDropsTheOneStillComing) {
  if (!makeDirectory()) GTEST_SKIP() << "the file system of /tmp refuses user extended attributes";
  makeDir("SUB");
  listingState.deferStoredAttrs = true;
  show("C:\\");
  ASSERT_TRUE(listingState.pending[0]);
  show("C:\\SUB");
  EXPECT_FALSE(listingState.pending[0]);
  completeListings();
  EXPECT_EQ(names(0), std::vector<std::string>{"<PARENT>"});
}

}  // namespace
