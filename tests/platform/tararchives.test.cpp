// Tarballs and 7z archives made by the real tools at test time, listed by
// the walk; damaged and cut copies; compressed files that hold no tarball;
// and the test of a long name that says tarball.
#include "platform/tararchives.h"

#include <gtest/gtest.h>

#include <algorithm>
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
  std::string line;  // run in the folder of the sample files; makes t.arc
  std::vector<std::string> names;  // in archive order
  std::vector<uint64_t> sizes;
};

const std::string fourFiles = "a.txt docs/readme.txt 'Long File Name.text' big.dat";
const std::vector<std::string> four = {"a.txt", "docs/readme.txt", "Long File Name.text", "big.dat"};
const std::vector<uint64_t> fourSizes = {6, 7, 5, 5000};

std::vector<Made> madeByTools() {
  return {
      {"tar", "tar cf t.arc " + fourFiles, four, fourSizes},
      {"tar with gzip", "tar czf t.arc " + fourFiles, four, fourSizes},
      {"tar with xz", "tar cJf t.arc " + fourFiles, four, fourSizes},
      {"tar with bzip2", "tar cjf t.arc " + fourFiles, four, fourSizes},
      {"tar with zstd", "tar --zstd -cf t.arc " + fourFiles, four, fourSizes},
      {"bsdtar with compress (.taz)", "bsdtar -cZf t.arc " + fourFiles, four, fourSizes},
      {"bsdtar, pax with gzip", "bsdtar --format pax -czf t.arc " + fourFiles, four, fourSizes},
      {"bsdtar, ustar with xz", "bsdtar --format ustar -cJf t.arc " + fourFiles, four, fourSizes},
      // A folder of its own: its entry ends in "/", in 7z too.
      {"tar with a folder", "tar czf t.arc docs a.txt", {"docs/", "docs/readme.txt", "a.txt"}, {0, 7, 6}},
      {"7z", "7z a -bd -bso0 t.7z " + fourFiles + " && mv t.7z t.arc", four, fourSizes},
      {"7z with a folder", "7z a -bd -bso0 t.7z docs a.txt && mv t.7z t.arc", {"docs/", "docs/readme.txt", "a.txt"},
       {0, 7, 6}},
      // Compressed files that hold no tarball: one member, the file itself,
      // under the name gzip stored, else "data", its size counted.
      {"gzip of a plain file", "gzip -c big.dat >t.arc", {"big.dat"}, {5000}},
      {"gzip without a name", "gzip -n -c big.dat >t.arc", {"data"}, {5000}},
      {"xz of a plain file", "xz -c big.dat >t.arc", {"data"}, {5000}},
      {"bzip2 of a plain file", "bzip2 -c big.dat >t.arc", {"data"}, {5000}},
      {"zstd of a plain file", "zstd -q -c big.dat >t.arc", {"data"}, {5000}},
  };
}

class TarballWalk : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = freshTestDirectory("tarballs");
    writeHostFile(dir / "a.txt", "hello\n");
    writeHostFile(dir / "docs/readme.txt", "readme\n");
    writeHostFile(dir / "Long File Name.text", "long\n");
    writeHostFile(dir / "big.dat", std::string(5000, 'x'));
    for (const char* name : {"a.txt", "docs/readme.txt", "Long File Name.text", "big.dat"})
      setModified(dir / name, 2021, 3, 4, 5, 6);
    std::tm tm{};
    tm.tm_year = 121, tm.tm_mon = 2, tm.tm_mday = 4, tm.tm_hour = 5, tm.tm_min = 6, tm.tm_isdst = -1;
    dosPackTime(std::mktime(&tm), time, date);
  }
  void TearDown() override { fs::remove_all(dir); }

  // The archive a case makes, as bytes.
  std::string make(const Made& made) {
    fs::remove(dir / "t.arc");
    EXPECT_TRUE(runInDirectory(dir, made.line)) << made.what;
    return readHostFile(dir / "t.arc");
  }

  // The members in archive order, but 7z orders them its own way.
  static std::vector<std::string> ordered(std::vector<std::string> names, const Made& made) {
    if (std::string(made.what).starts_with("7z")) std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir;
  uint16_t time = 0;
  uint16_t date = 0;
};

}  // namespace

TEST_F(TarballWalk, ListsWhatTheToolsWrote) {
  for (const Made& made : madeByTools()) {
    SCOPED_TRACE(made.what);
    std::vector<ArchiveMember> members;
    make(made);
    ASSERT_EQ(walkArchiveFile(archiveTar, (dir / "t.arc").string(), members), WalkResult::complete);
    EXPECT_EQ(ordered(namesOf(members), made), ordered(made.names, made));
    for (const ArchiveMember& member : members) {
      const auto at = std::find(made.names.begin(), made.names.end(), member.name);
      ASSERT_NE(at, made.names.end()) << member.name;
      EXPECT_EQ(member.size, made.sizes[static_cast<size_t>(at - made.names.begin())]) << member.name;
      // A compressed file carries the compressor's time, if any.
      if (made.names.size() == 1 || member.name.back() == '/') continue;
      EXPECT_EQ(member.time, time) << member.name;
      EXPECT_EQ(member.date, date) << member.name;
    }
  }
}

TEST_F(TarballWalk, WhatIsNoArchive) {
  // Uncompressed bytes that are no tarball, nothing at all, and a gzip
  // header with nothing after it.
  for (const std::string& bytes : {std::string("just some text\n"), std::string(), std::string("\x1F\x8B\x08", 3)}) {
    const Walk walk = walkBytes(archiveTar, bytes);
    EXPECT_EQ(walk.result, WalkResult::notArchive) << bytes;
    EXPECT_TRUE(walk.members.empty());
    EXPECT_FALSE(walk.readPastEnd);
  }
}

// Cut anywhere, an archive lists a first part of its members and no more,
// and nothing is read past the end of what is left.
TEST_F(TarballWalk, TruncatedCopies) {
  for (const Made& made : madeByTools()) {
    SCOPED_TRACE(made.what);
    const std::string whole = make(made);
    const Walk all = walkBytes(archiveTar, whole);
    const size_t step = std::max<size_t>(1, whole.size() / 150);
    for (size_t length = 0; length < whole.size(); length += step) {
      const Walk walk = walkBytes(archiveTar, whole.substr(0, length));
      ASSERT_FALSE(walk.readPastEnd) << length;
      ASSERT_LE(walk.members.size(), all.members.size()) << length;
      for (size_t i = 0; i < walk.members.size(); ++i) {
        ASSERT_EQ(walk.members[i].name, all.members[i].name) << length;
        // The one member of a compressed file is counted as far as it goes.
        ASSERT_LE(walk.members[i].size, all.members[i].size) << length;
      }
    }
  }
}

TEST_F(TarballWalk, DamageEndsTheListingAfterTheMembersBeforeIt) {
  // A plain tarball whose third header has a wrong checksum.
  std::string plain = make(madeByTools()[0]);
  const Walk whole = walkBytes(archiveTar, plain);
  ASSERT_EQ(whole.members.size(), 4u);
  plain[whole.members[2].offset + 148] ^= 0x01;
  Walk walk = walkBytes(archiveTar, plain);
  EXPECT_EQ(walk.result, WalkResult::damaged);
  EXPECT_EQ(namesOf(walk.members), (std::vector<std::string>{"a.txt", "docs/readme.txt"}));
  // The first header wrong: no listing at all.
  plain[whole.members[0].offset + 148] ^= 0x01;
  EXPECT_EQ(walkBytes(archiveTar, plain).result, WalkResult::notArchive);

  // A gzip stream spoilt after its first members: those are listed.
  ASSERT_TRUE(runInDirectory(dir, "seq 1 100000 >seq.dat && tar czf t.arc a.txt seq.dat big.dat"));
  std::string gz = readHostFile(dir / "t.arc");
  gz.replace(gz.size() / 2, 64, std::string(64, '\xAA'));
  walk = walkBytes(archiveTar, gz);
  EXPECT_EQ(walk.result, WalkResult::damaged);
  EXPECT_EQ(namesOf(walk.members), (std::vector<std::string>{"a.txt", "seq.dat"}));
}

TEST(TarballNames, TheLongNameSaysTarball) {
  struct Case {
    const char* name;
    bool tarball;
  } cases[] = {
      {"src.tar.gz", true},    {"SRC.TAR.XZ", true}, {"a.b.tar.bz2", true}, {"x.Tar.Zst", true},
      {".tar.gz", false},       {"notes.gz", false},  {"tar.gz", false},     {"src.tgz", false},
      {"src.tar.gz.bak", false}, {"src.tar", false}, {"src.tar.lz", false}, {"srctar.gz", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isTarballHostName(c.name), c.tarball) << c.name;
}
