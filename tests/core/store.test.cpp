// The record store: record layout, the try order with its start-up lines,
// the addressing of each back end and the fatal ends.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/arena.h"
#include "platform/dos.h"
#include "platform/ems.h"
#include "platform/xms.h"
#include "store/store.h"
#include "windows/state.h"

namespace fs = std::filesystem;

namespace {

// Output and exit calls from the store's hooks land in these three globals, and SetUp clears all
// three before each test.
std::string printed;
std::vector<int> exits;
int clears = 0;

void capturePrint(const char* text) { printed += text; }
void captureClear() { ++clears; }
void captureExit(int code) { exits.push_back(code); }

// Test settings that size or break the simulated drivers; SetUp and TearDown unset every one, so
// no test inherits another's values.
constexpr const char* knobs[] = {"VELTRANO_XMS_KB", "VELTRANO_EMS_PAGES", "VELTRANO_DOS_MEMORY_KB",
                                 "VELTRANO_EMS_RELEASE_FAILS", "VELTRANO_EMS_MOVE_FAILS_AFTER"};

// The store prints one line per attempt, each starting with a newline and two tabs, so a run's
// whole output is these lines concatenated in try order.
const std::string xmsAbsent = "\n\t\tEXTENDED memory manager not present";
const std::string xmsShort = "\n\t\tInsufficient EXTENDED memory";
const std::string xmsUsed = "\n\t\tUsing EXTENDED memory for file information";
const std::string emsAbsent = "\n\t\tEXPANDED memory manager not present";
const std::string emsShort = "\n\t\tInsufficient EXPANDED memory";
const std::string emsUsed = "\n\t\tUsing EXPANDED memory for file information";
const std::string dosShort = "\n\t\tInsufficient DOS memory";
const std::string dosUsed = "\n\t\tUsing conventional memory for file information";
const std::string diskReserving = "\n\t\tReserving disk space for file information";
const std::string diskCannot = "\n\t\tUnable to create file c:\\mtmp1@0";

// Each test gets fresh drivers sized by its own settings, drive C: in a
// temporary directory, and hooks that catch the store's output and exits.
class Store : public ::testing::Test {
 protected:
  fs::path driveC;

  void SetUp() override {
    // The process id and test name keep each test's drive C: directory apart from other tests and
    // other runs.
    driveC = fs::temp_directory_path() / ("h4store-" + std::to_string(getpid()) + "-" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(driveC);
    setDriveC(driveC);
    for (const char* k : knobs) unsetenv(k);
    resetDrivers();
    resetStoreState();
    resetWindowStates();
    // Swapping in the capture hooks records prints, screen clears and exit codes, so the fatal
    // paths can be checked while the test keeps running.
    storeHooks = {capturePrint, captureClear, captureExit};
    printed.clear();
    exits.clear();
    clears = 0;
  }

  void TearDown() override {
    // The store is released before the directory is removed, so a disk store's files are closed
    // and deleted first.
    releaseStore();
    resetStoreState();
    for (const char* k : knobs) unsetenv(k);
    resetDrivers();
    unsetenv("VELTRANO_DRIVES");
    std::error_code ignored;
    fs::remove_all(driveC, ignored);
  }

  static void setDriveC(const fs::path& dir) {
    // Drive C: is mapped through VELTRANO_DRIVES, and dosInitDrives re-reads that mapping, so each
    // change needs both steps.
    setenv("VELTRANO_DRIVES", ("C=" + dir.string()).c_str(), 1);
    dosInitDrives();
  }
  static void resetDrivers() {
    arenaReset();
    xmsReset();
    emsReset();
  }
  static void knob(const char* name, const char* value) {
    // The drivers are reset right after the setting changes, so the new value applies to the next
    // allocation.
    setenv(name, value, 1);
    resetDrivers();
  }
  // A record whose every byte says which window and index it was put at.
  static FileRecord marked(int window, int index) {
    FileRecord r;
    r.dirIndex = static_cast<uint8_t>(window);
    r.attrib = 0x20;
    r.tagged = 1;
    r.time = static_cast<uint16_t>(index);
    r.date = static_cast<uint16_t>(0x5000 + window);
    // High bytes too: every back end keeps a size past 4 GB.
    r.size = (int64_t{window + 1} << 32) + index * 1000 + window;
    char name[48];
    // index % 100000 keeps the name short; window 1, index 585 gives "W1I585.R5".
    std::snprintf(name, sizeof name, "W%dI%d.R%d", window, index % 100000, index % 10);
    packName(r, name);
    return r;
  }
};

TEST(FileRecordLayout, FieldsSitAtTheirByteOffsetsLittleEndian) {
  FileRecord r;
  r.dirIndex = 0x11;
  r.attrib = 0x80 | 0x20;
  r.tagged = 1;
  r.time = 0x1234;
  r.date = 0x5678;
  // A size past 4 GB keeps its high bytes: 8 bytes from offset 7, so the
  // record is 28 bytes.
  r.size = 0x050A0B0C0DLL;
  packName(r, "AUTOEXEC.BAT");
  ASSERT_EQ(sizeof r, 28u);
  unsigned char bytes[28];
  std::memcpy(bytes, &r, 28);
  const unsigned char expected[28] = {0x11, 0xA0, 0x01, 0x34, 0x12, 0x78, 0x56, 0x0D, 0x0C, 0x0B, 0x0A, 0x05, 0, 0,
                                      0,    'A',  'U',  'T',  'O',  'E',  'X',  'E',  'C',  0,    'B',  'A',  'T', 0};
  EXPECT_EQ(std::memcmp(bytes, expected, 28), 0);
}

// Name and extension are padded with blanks to 8 and 3. Unpacking drops only trailing blanks ("[
// ]" keeps its inner blank) and adds a dot only when the extension is not blank.
TEST(FileRecordLayout, NamesArePaddedAndSplitAtTheFirstDot) {
  struct Case {
    const char* dosName;
    const char* name;
    const char* ext;
    const char* unpacked;
  };
  const Case cases[] = {
      {"README", "README  ", "   ", "README"},
      {"A.B", "A       ", "B  ", "A.B"},
      {"<PARENT>", "<PARENT>", "   ", "<PARENT>"},
      {"[C]     ", "[C]     ", "   ", "[C]"},
      {"[ ]", "[ ]     ", "   ", "[ ]"},
      {"ARCHIVE.ZIP", "ARCHIVE ", "ZIP", "ARCHIVE.ZIP"},
  };
  for (const Case& c : cases) {
    FileRecord r;
    packName(r, c.dosName);
    EXPECT_STREQ(r.name, c.name) << c.dosName;
    EXPECT_STREQ(r.ext, c.ext) << c.dosName;
    // 13 bytes hold 8 name characters, a dot, 3 extension characters and the NUL.
    char out[13];
    unpackName(r, out);
    EXPECT_STREQ(out, c.unpacked) << c.dosName;
  }
}

TEST_F(Store, TryOrderPrintsOneLinePerAttempt) {
  struct Case {
    const char* label;
    StoreKind preferred;
    const char* xmsKb;
    const char* emsPages;
    const char* dosKb;
    bool driveCMissing;
    std::string lines;
    StoreKind used;
  };
  // The cases show the preferred kind is tried first, then the others in the order extended,
  // expanded, conventional, and disk only when it is preferred.
  const Case cases[] = {
      {"all present", StoreKind::EXTENDED, nullptr, nullptr, nullptr, false, xmsUsed, StoreKind::EXTENDED},
      {"no drivers", StoreKind::EXTENDED, "0", "0", nullptr, false, xmsAbsent + emsAbsent + dosUsed, StoreKind::DOS},
      {"small XMS", StoreKind::EXTENDED, "100", nullptr, nullptr, false, xmsShort + emsUsed, StoreKind::EXPANDED},
      {"expanded first", StoreKind::EXPANDED, nullptr, nullptr, nullptr, false, emsUsed, StoreKind::EXPANDED},
      {"few pages", StoreKind::EXPANDED, nullptr, "7", nullptr, false, emsShort + xmsUsed, StoreKind::EXTENDED},
      {"dos first", StoreKind::DOS, nullptr, nullptr, nullptr, false, dosUsed, StoreKind::DOS},
      {"small arena", StoreKind::DOS, "0", nullptr, "64", false, dosShort + xmsAbsent + emsUsed, StoreKind::EXPANDED},
      {"disk first", StoreKind::DISK, nullptr, nullptr, nullptr, false, diskReserving, StoreKind::DISK},
      {"disk missing", StoreKind::DISK, "0", "0", nullptr, true, diskCannot + xmsAbsent + emsAbsent + dosUsed,
       StoreKind::DOS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::pair<const char*, const char*> settings[] = {
        {"VELTRANO_XMS_KB", c.xmsKb}, {"VELTRANO_EMS_PAGES", c.emsPages}, {"VELTRANO_DOS_MEMORY_KB", c.dosKb}};
    for (auto [name, value] : settings) {
      // A setting left unset here must be cleared, or an earlier case's value would carry over
      // into this one.
      if (value) setenv(name, value, 1); else unsetenv(name);
    }
    resetDrivers();
    // Pointing C: at a directory that does not exist makes creating c:\mtmp1@0 fail.
    if (c.driveCMissing) setDriveC(driveC / "missing");
    printed.clear();
    allocateStore(c.preferred, mainDefaultMaxfiles);
    EXPECT_EQ(printed, c.lines);
    EXPECT_EQ(storeKindInUse(), c.used);
    EXPECT_TRUE(exits.empty());
    releaseStore();
    // Drive C: goes back to the real directory for the next case.
    setDriveC(driveC);
  }
}

TEST_F(Store, AllFourFailingStopsTheProgram) {
  knob("VELTRANO_XMS_KB", "0");
  knob("VELTRANO_EMS_PAGES", "0");
  knob("VELTRANO_DOS_MEMORY_KB", "0");
  setDriveC(driveC / "missing");
  allocateStore(StoreKind::DISK, mainDefaultMaxfiles);
  // rfind with position 0 checks that the four failure lines open the output; the halt text comes
  // after them.
  EXPECT_EQ(printed.rfind(diskCannot + xmsAbsent + emsAbsent + dosShort, 0), 0u) << printed;
  EXPECT_NE(printed.find("Program halted"), std::string::npos);
  EXPECT_EQ(exits, std::vector<int>{exitNoStore});
}

TEST_F(Store, EveryKindKeepsTheWindowsApart) {
  // With 585 records per page, indices 584 and 585 fall on either side of a page boundary, and 699
  // is the last index.
  const int16_t maxfiles = 700;  // two expanded pages of 585 records per window
  for (StoreKind kind : {StoreKind::EXTENDED, StoreKind::EXPANDED, StoreKind::DOS, StoreKind::DISK}) {
    SCOPED_TRACE(static_cast<int>(kind));
    allocateStore(kind, maxfiles);
    ASSERT_EQ(storeKindInUse(), kind);
    ASSERT_EQ(storeMaxfiles(), maxfiles);
    const int indices[] = {0, 1, 584, 585, maxfiles - 1};
    for (int window : {0, 1}) {
      // Every record is written before any is read, so overlapping windows would show up as
      // overwritten records.
      for (int index : indices) putRecord(window, index, marked(window, index));
    }
    for (int window : {0, 1}) {
      for (int index : indices) {
        FileRecord got;
        getRecord(window, index, got);
        FileRecord want = marked(window, index);
        EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << window << "/" << index;
      }
    }
    releaseStore();
  }
  EXPECT_TRUE(exits.empty());
}

TEST_F(Store, ExtendedWindowOneStartsAfterMaxfilesPlusOneRecords) {
  allocateStore(StoreKind::EXTENDED, 100);
  ASSERT_EQ(storeKindInUse(), StoreKind::EXTENDED);
  // Two windows of 101 records of 28 bytes: 5656 bytes, 6 KB.
  EXPECT_EQ(xmsFreeKb(), 4096u - 6u);
  FileRecord r = marked(1, 0);
  putRecord(1, 0, r);
  // Fresh driver: the store's block is handle 1.
  FileRecord raw;
  XmsMove read;
  read.length = 28;
  read.sourceHandle = 1;
  // 101 × 28 = 2828 is the byte where window 1 begins, right after window 0's maxfiles + 1
  // records.
  read.sourceOffset = 101 * 28;
  read.destPointer = &raw;
  uint8_t error = 0;
  ASSERT_EQ(xmsMove(read, error), 1);
  EXPECT_EQ(std::memcmp(&raw, &r, 28), 0);
}

TEST_F(Store, ExpandedPagesPerWindow) {
  struct Case {
    int16_t maxfiles;
    uint16_t pages;
  };
  // A 16 KB page holds 585 records of 28 bytes.
  for (Case c : {Case{585, 2}, Case{586, 4}, Case{2499, 10}}) {
    allocateStore(StoreKind::EXPANDED, c.maxfiles);
    uint16_t unallocated = 0, total = 0;
    ASSERT_EQ(emsGetPageCounts(unallocated, total), emsOk);
    EXPECT_EQ(total - unallocated, c.pages) << c.maxfiles;
    releaseStore();
  }
  // With 586 the last index of window 0 opens its second page, and window 1
  // starts on page 2.
  resetDrivers();
  allocateStore(StoreKind::EXPANDED, 586);
  putRecord(0, 585, marked(0, 585));
  putRecord(1, 0, marked(1, 0));
  // Index 585 of window 0 is 585 - 585 = 0 records into page 1, and window 1 starts on page 2
  // because window 0 owns pages 0 and 1.
  for (auto [page, window, index] : {std::tuple{1, 0, 585}, std::tuple{2, 1, 0}}) {
    FileRecord raw;
    EmsMoveRegion read;
    read.length = 28;
    read.sourceType = emsExpanded;
    read.sourceHandle = 1;  // fresh driver
    read.sourcePage = static_cast<uint16_t>(page);
    read.destPointer = &raw;
    ASSERT_EQ(emsMoveRegion(read), emsOk);
    FileRecord want = marked(window, index);
    EXPECT_EQ(std::memcmp(&raw, &want, 28), 0) << page;
  }
}

TEST_F(Store, ConventionalRecordAcrossA64KBoundaryIsCopiedWhole) {
  allocateStore(StoreKind::DOS, 3000);
  ASSERT_EQ(storeKindInUse(), StoreKind::DOS);
  // Index 2340 occupies bytes 65520 to 65547 of its block.
  FileRecord r = marked(1, 2340);
  putRecord(1, 2340, r);
  // The neighbours are written afterwards, so a write spilling over either boundary would corrupt
  // index 2340 before it is read back.
  putRecord(1, 2339, marked(1, 2339));
  putRecord(1, 2341, marked(1, 2341));
  FileRecord got;
  getRecord(1, 2340, got);
  EXPECT_EQ(std::memcmp(&got, &r, 28), 0);
}

TEST_F(Store, DiskFilesHoldRecordsAtIndexTimes28AndGoOnRelease) {
  allocateStore(StoreKind::DISK, 100);
  ASSERT_EQ(storeKindInUse(), StoreKind::DISK);
  EXPECT_EQ(printed, diskReserving);
  // The reservation leaves both files empty again.
  EXPECT_EQ(fs::file_size(driveC / "mtmp1@0"), 0u);
  EXPECT_EQ(fs::file_size(driveC / "mtmp1@1"), 0u);
  FileRecord r = marked(1, 5);
  putRecord(1, 5, r);
  std::ifstream file(driveC / "mtmp1@1", std::ios::binary);
  char raw[28];
  // Index 5 starts at 5 × 28 = 140 bytes into window 1's file.
  file.seekg(5 * 28);
  ASSERT_TRUE(file.read(raw, 28));
  EXPECT_EQ(std::memcmp(raw, &r, 28), 0);
  releaseStore();
  EXPECT_FALSE(fs::exists(driveC / "mtmp1@0"));
  EXPECT_FALSE(fs::exists(driveC / "mtmp1@1"));
}

TEST_F(Store, DiskTooSmallDeletesBothFilesClearsAndFallsThrough) {
  // The files may grow to 50 records, the reservation needs 100 each.
  struct rlimit old;
  getrlimit(RLIMIT_FSIZE, &old);
  struct rlimit small = old;
  // 50 × 28 = 1400 bytes may be written, half of the 2800 bytes the reservation needs for 100
  // records.
  small.rlim_cur = 50 * sizeof(FileRecord);
  // Going past the file-size limit raises SIGXFSZ, whose default action ends the process. Ignoring
  // it makes the write fail instead, and the old handler and limit are restored right after.
  auto oldSignal = signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  allocateStore(StoreKind::DISK, 100);
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldSignal);
  EXPECT_EQ(printed, diskReserving + xmsUsed);
  // A single screen clear follows the failed disk reservation before the next attempt prints its
  // line.
  EXPECT_EQ(clears, 1);
  EXPECT_EQ(storeKindInUse(), StoreKind::EXTENDED);
  EXPECT_FALSE(fs::exists(driveC / "mtmp1@0"));
  EXPECT_FALSE(fs::exists(driveC / "mtmp1@1"));
}

TEST_F(Store, ExpandedReleaseRetriesFiveTimesThenExits10) {
  struct Case {
    const char* fails;
    std::string message;
    std::vector<int> exits;
  };
  const Case cases[] = {
      {"4", "", {}},
      {"5", "Deallocation of EXPANDED memory failed.\n", {exitEmsReleaseFailed}},
  };
  for (const Case& c : cases) {
    knob("VELTRANO_EMS_RELEASE_FAILS", c.fails);
    allocateStore(StoreKind::EXPANDED, mainDefaultMaxfiles);
    // Output and exits from allocation are cleared, so only what the release itself does is
    // compared.
    printed.clear();
    exits.clear();
    releaseStore();
    EXPECT_EQ(printed, c.message) << c.fails;
    EXPECT_EQ(exits, c.exits) << c.fails;
  }
}

TEST_F(Store, FailedExpandedTransfersExit18And19) {
  // The first expanded transfer succeeds and every later one fails, so the first put works and
  // both the second put and the read fail.
  knob("VELTRANO_EMS_MOVE_FAILS_AFTER", "1");
  allocateStore(StoreKind::EXPANDED, mainDefaultMaxfiles);
  printed.clear();
  putRecord(0, 0, marked(0, 0));
  EXPECT_TRUE(exits.empty());
  putRecord(0, 1, marked(0, 1));
  EXPECT_EQ(printed, "Error writing to EXPANDED memory.\n");
  EXPECT_EQ(exits, std::vector<int>{exitEmsWriteFailed});
  printed.clear();
  exits.clear();
  FileRecord got;
  getRecord(0, 0, got);
  EXPECT_EQ(printed, "Error reading from EXPANDED memory.\n");
  EXPECT_EQ(exits, std::vector<int>{exitEmsReadFailed});
}

}  // namespace
