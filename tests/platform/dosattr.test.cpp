// DOS attributes in user.DOSATTRIB, read-only media and file systems
// without extended attributes, and the packed dates.
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>

#include "dos_fixture.h"
#include "support/testdir.h"

namespace {

std::string stored(const std::string& path) {
  char value[64];
  ssize_t n = getxattr(path.c_str(), "user.DOSATTRIB", value, sizeof value);
  return n < 0 ? "<none>" : std::string(value, static_cast<size_t>(n));
}

uint8_t attrOf(const std::string& dos) {
  uint8_t attrib = 0xFF;
  EXPECT_EQ(dosGetAttr(dos, attrib), dosOk) << dos;
  return attrib;
}

}  // namespace

class DosAttr : public DosDisk {
 protected:
  void SetUp() override {
    DosDisk::SetUp();
    makeFile("c/probe");
    if (!storeDosAttrib(host("c/probe"), "0x20")) GTEST_SKIP() << "/tmp refuses user extended attributes";
  }
};

TEST_F(DosAttr, RoundTripsThroughTheStoredValue) {
  makeFile("c/f.txt");
  makeDir("c/sub");
  EXPECT_EQ(attrOf("C:\\F.TXT"), attrArchive);  // no stored value: archive
  EXPECT_EQ(attrOf("C:\\SUB"), attrDirectory);  // a directory has none
  struct Case {
    uint8_t set;
    const char* stored;
  } cases[] = {
      {attrHidden | attrSystem | attrArchive, "0x26"},
      {attrHidden, "0x2"},
      {0, "0x0"},
      {attrArchive, "<none>"},  // what a file without a value shows anyway
      {attrReadOnly | attrSystem, "0x4"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dosSetAttr("C:\\F.TXT", c.set), dosOk);
    EXPECT_EQ(stored(host("c/f.txt")), c.stored);
    EXPECT_EQ(attrOf("C:\\F.TXT"), c.set);
  }
  EXPECT_EQ(dosSetAttr("C:\\SUB", attrDirectory | attrHidden), dosOk);
  EXPECT_EQ(attrOf("C:\\SUB"), attrDirectory | attrHidden);
  EXPECT_EQ(dosSetAttr("C:\\SUB", 0), dosOk);
  EXPECT_EQ(stored(host("c/sub")), "<none>");
  EXPECT_EQ(dosSetAttr("C:\\F.TXT", attrDirectory), errAccessDenied);
  EXPECT_EQ(dosSetAttr("C:\\F.TXT", attrVolume), errAccessDenied);
  EXPECT_EQ(dosSetAttr("C:\\NONE", 0), errFileNotFound);
}

TEST_F(DosAttr, StoredValuesOtherProgramsWrite) {
  struct Case {
    std::string value;
    uint8_t attrib;
  } cases[] = {
      {"0x22", attrHidden | attrArchive},
      {std::string("0x22\0", 5), attrHidden | attrArchive},   // closed by a NUL
      {std::string("0x4\0\x03\x00\x04\x00", 8), attrSystem},  // text, then binary data
      {"0X24", attrSystem | attrArchive},
      {"0x31", attrArchive},  // read-only and directory bits are the host's
      {std::string("\x03\x00\x00\x00\x22\x00\x00\x00", 8), attrArchive},  // unknown binary: ignored
      // Samba's binary form, version 4: valid flags 11h, attributes 22h.
      {std::string("\0\0\x04\0\x04\0\0\0\x11\0\0\0\x22\0\0\0\x1e\x04\0\0\0\0\0\0", 24),
       attrHidden | attrArchive},
      {std::string("\0\0\x04\0\x04\0\0\0\x10\0\0\0\x22\0\0\0", 16), attrArchive},  // not valid
      {std::string("\0\0\x07\0\x07\0\0\0\x11\0\0\0\x22\0\0\0", 16), attrArchive},  // unknown version
      {"0xZZ", attrArchive},
      {"0x", attrArchive},
  };
  makeFile("c/f.txt");
  for (const Case& c : cases) {
    ASSERT_TRUE(storeDosAttrib(host("c/f.txt"), c.value));
    EXPECT_EQ(attrOf("C:\\F.TXT"), c.attrib) << c.value;
  }
}

TEST_F(DosAttr, WritingAndCreatingSetTheArchiveBit) {
  makeFile("c/f.txt");
  ASSERT_EQ(dosSetAttr("C:\\F.TXT", attrSystem), dosOk);
  uint16_t handle, done;
  ASSERT_EQ(dosOpen("C:\\F.TXT", openRead, handle), dosOk);
  EXPECT_EQ(dosClose(handle), dosOk);
  EXPECT_EQ(attrOf("C:\\F.TXT"), attrSystem);  // reading changes nothing
  ASSERT_EQ(dosOpen("C:\\F.TXT", openReadWrite, handle), dosOk);
  EXPECT_EQ(dosWrite(handle, "x", 1, done), dosOk);
  EXPECT_EQ(dosClose(handle), dosOk);
  EXPECT_EQ(attrOf("C:\\F.TXT"), attrSystem | attrArchive);
  // Creating over it starts again from the attribute given.
  ASSERT_EQ(dosCreate("C:\\F.TXT", attrHidden | attrReadOnly, handle), dosOk);
  EXPECT_EQ(dosWrite(handle, "still writable", 14, done), dosOk);
  EXPECT_EQ(dosClose(handle), dosOk);
  EXPECT_EQ(attrOf("C:\\F.TXT"), attrHidden | attrArchive | attrReadOnly);
  EXPECT_EQ(readHost("c/f.txt"), "still writable");
}

TEST_F(DosAttr, ProtectedFilesTakeOtherBits) {
  makeFile("c/p.txt", "keep");
  ASSERT_EQ(dosSetAttr("C:\\P.TXT", attrReadOnly | attrArchive), dosOk);
  EXPECT_EQ(dosSetAttr("C:\\P.TXT", attrReadOnly | attrArchive | attrHidden), dosOk);
  EXPECT_EQ(attrOf("C:\\P.TXT"), attrReadOnly | attrArchive | attrHidden);
  EXPECT_EQ(dosSetAttr("C:\\P.TXT", attrSystem), dosOk);
  EXPECT_EQ(attrOf("C:\\P.TXT"), attrSystem);
  EXPECT_EQ(readHost("c/p.txt"), "keep");
}

TEST_F(DosAttr, LeadingDotHidesForGood) {
  makeFile("c/.profile");
  EXPECT_EQ(attrOf("C:\\PROFIL~1"), attrHidden | attrArchive);
  EXPECT_EQ(dosSetAttr("C:\\PROFIL~1", attrArchive), errAccessDenied);
  EXPECT_EQ(dosSetAttr("C:\\PROFIL~1", attrHidden | attrSystem), dosOk);
  EXPECT_EQ(attrOf("C:\\PROFIL~1"), attrHidden | attrSystem);
}

// A scratch mount below the test folder; skipped where mounting is not
// allowed.
class DosMount : public DosDisk {
 protected:
  // Mounts a file system of the type as drive D:; false where that is not
  // allowed.
  bool mountAt(const char* type, const char* options) {
    makeDir("m");
    if (mount(type, host("m").c_str(), type, 0, options) != 0) return false;
    mounted = true;
    remap("C=" + host("c") + ";D=" + host("m"));
    return true;
  }
  void TearDown() override {
    if (mounted) umount2(host("m").c_str(), MNT_DETACH);
    DosDisk::TearDown();
  }
  bool mounted = false;
};

TEST_F(DosMount, FileSystemWithoutExtendedAttributes) {
  if (!mountAt("ramfs", "")) GTEST_SKIP() << "cannot mount a scratch file system here (needs root)";
  makeFile("m/f.txt");
  EXPECT_EQ(attrOf("D:\\F.TXT"), attrArchive);
  EXPECT_EQ(dosSetAttr("D:\\F.TXT", attrArchive | attrReadOnly), dosOk);  // needs no stored value
  EXPECT_EQ(attrOf("D:\\F.TXT"), attrArchive | attrReadOnly);
  EXPECT_EQ(dosSetAttr("D:\\F.TXT", attrArchive | attrHidden), errAccessDenied);
  EXPECT_EQ(attrOf("D:\\F.TXT"), attrArchive | attrReadOnly);  // nothing half done
  uint16_t handle;
  EXPECT_EQ(dosCreate("D:\\NEW.TXT", attrSystem, handle), errAccessDenied);
  EXPECT_FALSE(std::filesystem::exists(host("m/new.txt")));
  ASSERT_EQ(dosCreate("D:\\NEW.TXT", 0, handle), dosOk);
  EXPECT_EQ(dosClose(handle), dosOk);
  EXPECT_TRUE(critical.empty());
}

TEST_F(DosMount, WriteProtectedMediumIsACriticalError) {
  if (!mountAt("tmpfs", "size=64k")) GTEST_SKIP() << "cannot mount a scratch file system here (needs root)";
  makeFile("m/old.txt", "old");
  makeDir("m/dir");
  ASSERT_EQ(mount(nullptr, host("m").c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
  uint16_t handle;
  EXPECT_EQ(dosCreate("D:\\NEW.TXT", 0, handle), errWriteProtect);
  EXPECT_EQ(dosMkDir("D:\\NEWDIR"), errWriteProtect);
  EXPECT_EQ(dosDelete("D:\\OLD.TXT"), errWriteProtect);
  EXPECT_EQ(dosRmDir("D:\\DIR"), errWriteProtect);
  EXPECT_EQ(dosRename("D:\\OLD.TXT", "D:\\NEW.TXT"), errWriteProtect);
  EXPECT_EQ(dosSetAttr("D:\\OLD.TXT", attrHidden), errWriteProtect);
  EXPECT_EQ(dosOpen("D:\\OLD.TXT", openWrite, handle), errWriteProtect);
  ASSERT_EQ(critical.size(), 7u);  // once for each failed call
  for (const CriticalCall& call : critical) {
    EXPECT_EQ(call.drive, 3);
    EXPECT_EQ(call.error, errWriteProtect);
  }
  ASSERT_EQ(dosOpen("D:\\OLD.TXT", openRead, handle), dosOk);  // reading still works
  EXPECT_EQ(dosClose(handle), dosOk);
}

TEST_F(DosMount, FullDiskWritesShort) {
  if (!mountAt("tmpfs", "size=64k")) GTEST_SKIP() << "cannot mount a scratch file system here (needs root)";
  uint16_t handle, done;
  ASSERT_EQ(dosCreate("D:\\BIG.BIN", 0, handle), dosOk);
  std::vector<char> block(60000, 'x');
  uint16_t err = dosWrite(handle, block.data(), 60000, done);
  if (err == dosOk) err = dosWrite(handle, block.data(), 60000, done);
  EXPECT_EQ(err, errDiskFull);
  EXPECT_LT(done, 60000);
  EXPECT_EQ(dosClose(handle), dosOk);
  EXPECT_EQ(dosDelete("D:\\BIG.BIN"), dosOk);
  EXPECT_TRUE(critical.empty());
}

TEST(DosDates, PackAndUnpack) {
  setenv("TZ", "UTC", 1);
  tzset();
  struct Case {
    int64_t seconds;
    uint16_t time, date;
  } cases[] = {
      {315532800, 0, (0 << 9) | (1 << 5) | 1},                                 // 1980-01-01
      {315532799, 0, (0 << 9) | (1 << 5) | 1},                                 // 1979: clamped up
      {0, 0, (0 << 9) | (1 << 5) | 1},                                         // 1970
      {4354819199, (23 << 11) | (59 << 5) | 29, (127 << 9) | (12 << 5) | 31},  // 2107-12-31 23:59:59
      {4354819200, (23 << 11) | (59 << 5) | 29, (127 << 9) | (12 << 5) | 31},  // 2108: clamped down
      {951782461, (0 << 11) | (1 << 5) | 0, (20 << 9) | (2 << 5) | 29},        // 2000-02-29 00:01:01
      {1700000000, (22 << 11) | (13 << 5) | 10, (43 << 9) | (11 << 5) | 14},   // 2023-11-14 22:13:20
  };
  for (const Case& c : cases) {
    uint16_t time, date;
    dosPackTime(c.seconds, time, date);
    EXPECT_EQ(time, c.time) << c.seconds;
    EXPECT_EQ(date, c.date) << c.seconds;
  }
  // Back to host time: even seconds survive, odd ones round down.
  EXPECT_EQ(dosUnpackTime((22 << 11) | (13 << 5) | 10, (43 << 9) | (11 << 5) | 14), 1700000000);
  uint16_t time, date;
  dosPackTime(951782461, time, date);
  EXPECT_EQ(dosUnpackTime(time, date), 951782460);
  // Fields DOS never writes come back as the nearest valid time.
  EXPECT_EQ(dosUnpackTime(0, 0), 315532800);
  EXPECT_EQ(dosUnpackTime(0xFFFF, (0 << 9) | (13 << 5) | 1),
            dosUnpackTime((23 << 11) | (59 << 5) | 29, (0 << 9) | (12 << 5) | 1));
  setenv("TZ", "EST5", 1);
  tzset();
  dosPackTime(315532800 + 5 * 3600, time, date);  // midnight in local time
  EXPECT_EQ(time, 0);
  EXPECT_EQ(date, (0 << 9) | (1 << 5) | 1);
  unsetenv("TZ");
  tzset();
}

// A listing packs its files' times through a packer that keeps the local
// time of one quarter hour: it must give what the full lookup gives, also
// across midnight, a change to and from summer time, an offset that is not
// a whole quarter hour, and the ends of the DOS years.
TEST(DosDates, PackerAgreesWithFullLookup) {
  struct Zone {
    const char* tz;
    int64_t from;  // host seconds around which the times are swept
  } zones[] = {
      {"UTC", 1700000000},
      {"CET-1CEST,M3.5.0,M10.5.0/3", 1774746000},  // 2026-03-29 01:00 UTC: summer time begins
      {"CET-1CEST,M3.5.0,M10.5.0/3", 1792890000},  // 2026-10-25 01:00 UTC: and ends
      {"<+0545>-5:45", 1700000000},
      {"<-0007>0:07:30", 1700006400},               // midnight falls inside a quarter
      {"UTC", 315532800},                           // 1980 begins
      {"UTC", 4354819200},                          // 2107 ends
  };
  for (const Zone& zone : zones) {
    setenv("TZ", zone.tz, 1);
    tzset();
    DosTimePacker packer;
    // Two days in steps of 37 seconds, then back over the same times out of
    // order, so both a new quarter and a quarter held are asked.
    for (int pass = 0; pass < 2; ++pass) {
      for (int64_t step = 0; step < 2 * 86400 / 37; ++step) {
        int64_t seconds = zone.from - 86400 + (pass == 0 ? step * 37 : (step * 7919) % (2 * 86400));
        uint16_t time, date, packedTime, packedDate;
        dosPackTime(seconds, time, date);
        dosPackTime(packer, seconds, packedTime, packedDate);
        ASSERT_EQ(packedTime, time) << zone.tz << " " << seconds;
        ASSERT_EQ(packedDate, date) << zone.tz << " " << seconds;
      }
    }
  }
  unsetenv("TZ");
  tzset();
}
