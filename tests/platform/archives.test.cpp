// The archive walk over archives made by the real archivers, over damaged
// copies of them, and the DOS names members are shown under.
#include "platform/archives.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "support/archivers.h"
#include "support/testdir.h"
#include "walkbytes.h"

namespace fs = std::filesystem;

namespace {

struct Made {
  const char* what;
  int type;
  std::string line;  // run in the folder of the sample files; makes archive
  std::vector<std::string> names;
  std::vector<uint64_t> sizes;
};

const std::string fourFiles = "a.txt docs/readme.txt 'Long File Name.text' big.dat";

std::vector<Made> madeByTools() {
  const std::vector<std::string> four = {"a.txt", "docs/readme.txt", "Long File Name.text", "big.dat"};
  const std::vector<uint64_t> fourSizes = {6, 7, 5, 5000};
  return {
      {"zip", archiveZip, "zip -q t.zip " + fourFiles, four, fourSizes},
      // From standard input: ZIP64 sizes (FFFFFFFFh) in the local header.
      {"zip from stdin", archiveZip, "zip -q t.zip - <big.dat && zip -q t.zip a.txt", {"-", "a.txt"}, {5000, 6}},
      // Into a pipe: sizes in data descriptors after the data (flag bit 3).
      {"zip into a pipe", archiveZip, "zip -q - " + fourFiles + " | cat >t.zip", four, fourSizes},
      // arc keeps its members sorted by name.
      {"arc", archiveArc, arcLine("a t.arc a.txt lower.txt big.dat"), {"a.txt", "big.dat", "lower.txt"}, {6, 5000, 4}},
      {"jlha level 0", archiveLzh, jlhaLine(0, "t.lzh " + fourFiles), four, fourSizes},
      {"jlha level 1", archiveLzh, jlhaLine(1, "t.lzh " + fourFiles), four, fourSizes},
      {"jlha level 2", archiveLzh, jlhaLine(2, "t.lzh " + fourFiles), four, fourSizes},
  };
}

class ArchiveWalk : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = freshTestDirectory("archives");
    writeHostFile(dir / "a.txt", "hello\n");
    writeHostFile(dir / "docs/readme.txt", "readme\n");
    writeHostFile(dir / "Long File Name.text", "long\n");
    writeHostFile(dir / "lower.txt", "low\n");
    writeHostFile(dir / "big.dat", std::string(5000, 'x'));
    for (const char* name : {"a.txt", "docs/readme.txt", "Long File Name.text", "lower.txt", "big.dat"})
      setModified(dir / name, 2021, 3, 4, 5, 6);
    std::tm tm{};
    tm.tm_year = 121, tm.tm_mon = 2, tm.tm_mday = 4, tm.tm_hour = 5, tm.tm_min = 6, tm.tm_isdst = -1;
    dosPackTime(std::mktime(&tm), time, date);
  }
  void TearDown() override { fs::remove_all(dir); }

  static std::string archiveName(int type) { return type == archiveZip ? "t.zip" : type == archiveArc ? "t.arc" : "t.lzh"; }

  // The archive a case makes, as bytes.
  std::string make(const Made& made) {
    fs::remove(dir / archiveName(made.type));
    EXPECT_TRUE(runInDirectory(dir, made.line)) << made.what;
    return readHostFile(dir / archiveName(made.type));
  }

  fs::path dir;
  uint16_t time = 0;
  uint16_t date = 0;
};

}  // namespace

TEST_F(ArchiveWalk, ListsWhatTheArchiversWrote) {
  for (const Made& made : madeByTools()) {
    SCOPED_TRACE(made.what);
    std::vector<ArchiveMember> members;
    make(made);
    ASSERT_EQ(walkArchiveFile(made.type, (dir / archiveName(made.type)).string(), members), WalkResult::complete);
    EXPECT_EQ(namesOf(members), made.names);
    for (size_t i = 0; i < members.size() && i < made.sizes.size(); ++i) {
      EXPECT_EQ(members[i].size, made.sizes[i]) << members[i].name;
      if (members[i].name == "-") continue;  // stamped with the time it was read
      EXPECT_EQ(members[i].time, time) << members[i].name;
      EXPECT_EQ(members[i].date, date) << members[i].name;
    }
  }
}

TEST_F(ArchiveWalk, LzhDirectoriesAndTheEndByte) {
  fs::create_directories(dir / "empty");
  // Level 2 with a directory of its own; level 0 ends with a zero byte.
  ASSERT_TRUE(runInDirectory(dir, jlhaLine(2, "t.lzh empty docs")));
  std::vector<ArchiveMember> members;
  ASSERT_EQ(walkArchiveFile(archiveLzh, (dir / "t.lzh").string(), members), WalkResult::complete);
  EXPECT_EQ(namesOf(members), (std::vector<std::string>{"empty/", "docs/", "docs/readme.txt"}));

  const std::string level0 = make({"", archiveLzh, jlhaLine(0, "t.lzh a.txt"), {}, {}});
  EXPECT_EQ(level0.back(), '\0');
  Walk walk = walkBytes(archiveLzh, level0);
  EXPECT_EQ(walk.result, WalkResult::complete);
  EXPECT_EQ(namesOf(walk.members), std::vector<std::string>{"a.txt"});
}

// The OS-9/68K port of LHA writes level-2 headers whose total size is two
// bytes short of the extended headers they hold; lhasa reads them, and so
// does the walk.
TEST_F(ArchiveWalk, LzhLevel2TotalTwoShort) {
  std::string bytes = make({"", archiveLzh, jlhaLine(2, "t.lzh " + fourFiles), {}, {}});
  const Walk original = walkBytes(archiveLzh, bytes);
  ASSERT_EQ(original.members.size(), 4u);
  std::vector<uint64_t> offsets;
  for (const ArchiveMember& member : original.members) offsets.push_back(member.offset);
  ASSERT_TRUE(shortenLevel2Headers(bytes, offsets));
  writeHostFile(dir / "short.lzh", bytes);
  ASSERT_TRUE(runInDirectory(dir, "lhasa l short.lzh | grep -q 'Total *4 files'")) << "lhasa reads it";
  const Walk walk = walkBytes(archiveLzh, bytes);
  EXPECT_EQ(walk.result, WalkResult::complete);
  EXPECT_EQ(namesOf(walk.members), namesOf(original.members));
  for (size_t i = 0; i < walk.members.size(); ++i) EXPECT_EQ(walk.members[i].size, original.members[i].size);
  // From any other system the short total is damage, as lhasa takes it.
  for (const ArchiveMember& member : original.members) bytes[member.offset + 23] = 'U';
  EXPECT_NE(walkBytes(archiveLzh, bytes).result, WalkResult::complete);
}

// Cut anywhere, an archive lists a first part of its members and no more,
// and nothing is read past the end of what is left.
TEST_F(ArchiveWalk, TruncatedCopies) {
  for (const Made& made : madeByTools()) {
    SCOPED_TRACE(made.what);
    const std::string whole = make(made);
    for (size_t length = 0; length < whole.size(); ++length) {
      Walk walk = walkBytes(made.type, whole.substr(0, length));
      ASSERT_FALSE(walk.readPastEnd) << length;
      ASSERT_LE(walk.members.size(), made.names.size()) << length;
      for (size_t i = 0; i < walk.members.size(); ++i) ASSERT_EQ(walk.members[i].name, made.names[i]) << length;
    }
  }
}

TEST_F(ArchiveWalk, DamagedHeaders) {
  const std::string pastTheEnd = "\xFF\xFF\xFF\x7F";
  struct Damage {
    const char* what;
    size_t made;        // into madeByTools()
    size_t member;      // whose header is changed
    size_t at;          // offset in that header
    std::string bytes;  // written there
    WalkResult result;
    size_t listed;
  } damages[] = {
      {"zip: wrong first signature", 0, 0, 0, "Q", WalkResult::notArchive, 0},
      {"zip: size past the end", 0, 1, 18, pastTheEnd, WalkResult::damaged, 2},
      {"zip: name length past the end", 0, 1, 26, "\xFF\xFF", WalkResult::damaged, 1},
      {"arc: wrong first marker", 3, 0, 0, "\x1B", WalkResult::notArchive, 0},
      {"arc: size past the end", 3, 0, 15, pastTheEnd, WalkResult::damaged, 1},
      {"lzh: wrong first method", 4, 0, 2, ".lh0", WalkResult::notArchive, 0},
      {"lzh: size past the end", 4, 1, 7, pastTheEnd, WalkResult::damaged, 2},
      {"lzh: name length 255", 4, 1, 21, "\xFF", WalkResult::damaged, 1},
      {"lzh level 2: size past the end", 6, 2, 7, pastTheEnd, WalkResult::damaged, 3},
  };
  const std::vector<Made> made = madeByTools();
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.what);
    const int type = made[damage.made].type;
    std::string bytes = make(made[damage.made]);
    const Walk whole = walkBytes(type, bytes);
    ASSERT_GT(whole.members.size(), damage.member);
    bytes.replace(whole.members[damage.member].offset + damage.at, damage.bytes.size(), damage.bytes);
    const Walk walk = walkBytes(type, bytes);
    EXPECT_FALSE(walk.readPastEnd);
    EXPECT_EQ(walk.result, damage.result);
    EXPECT_EQ(walk.members.size(), damage.listed);
  }
}

TEST(ArchiveNames, AsTheListingShowsThem) {
  const std::vector<std::string> real = {
      "a.txt",
      "README.TXT",
      "readme.txt",           // a case twin of an earlier member
      "docs/readme.txt",      // a path: the alias comes from its last part
      "Long File Name.text",  // long, blanks, a long extension
      "x.tar.gz",             // several dots
      "docs/",                // a directory entry takes no name
      "LONGFI~1.TEX",         // a plain name that an alias already holds
      "a.txt",                // the same member twice shows the same name
  };
  const std::vector<std::string> dos = {
      "A.TXT", "README.TXT", "README~1.TXT", "README~2.TXT", "LONGFI~1.TEX", "XTAR~1.GZ", "", "LONGFI~2.TEX", "A.TXT",
  };
  EXPECT_EQ(memberDosNames(real), dos);
  // Members added at the end rename none of those before them.
  for (size_t k = 0; k <= real.size(); ++k) {
    std::vector<std::string> firstPart(real.begin(), real.begin() + static_cast<long>(k));
    EXPECT_EQ(memberDosNames(firstPart), std::vector<std::string>(dos.begin(), dos.begin() + static_cast<long>(k)));
  }
}

TEST(ArchiveNames, AliasNumbersPassNamesAlreadyHeld) {
  struct Case {
    const char* what;
    std::vector<std::string> real;
    std::vector<std::string> dos;
  } cases[] = {
      {"a plain name holds ~1 and ~4",
       {"myrepo~1.txt", "My Report.txt", "My Repo 2.txt", "myrepo~4.txt", "My Repo 3.txt"},
       {"MYREPO~1.TXT", "MYREPO~2.TXT", "MYREPO~3.TXT", "MYREPO~4.TXT", "MYREPO~5.TXT"}},
      {"an alias holds the name a later plain name wants",
       {"My Report.txt", "myrepo~1.txt", "My Repo 2.txt"},
       {"MYREPO~1.TXT", "MYREPO~2.TXT", "MYREPO~3.TXT"}},
      {"each long name alone on its basis",
       {"one long name", "two long names", "docs/one long name"},
       {"ONELON~1", "TWOLON~1", "ONELON~2"}},
      {"~10 held; bases that differ after six characters share the numbers",
       {"longn~10.tex", "long name 1.text", "long name 2.text", "long name 3.text", "long name 4.text",
        "longnaXY.text", "long name 6.text", "long name 7.text", "long name 8.text", "long name 9.text",
        "long name 10.text"},
       {"LONGN~10.TEX", "LONGNA~1.TEX", "LONGNA~2.TEX", "LONGNA~3.TEX", "LONGNA~4.TEX", "LONGNA~5.TEX",
        "LONGNA~6.TEX", "LONGNA~7.TEX", "LONGNA~8.TEX", "LONGNA~9.TEX", "LONGN~11.TEX"}},
  };
  for (const Case& c : cases) EXPECT_EQ(memberDosNames(c.real), c.dos) << c.what;
}
