// Find first / find next on real directories.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <memory>
#include <climits>
#include <cstdlib>

#include "dos_fixture.h"
#include "support/testdir.h"
#include "platform/names.h"

namespace {

std::vector<std::string> sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

TEST_F(DosDisk, AttributeMasks) {
  makeFile("c/plain.txt");
  makeFile("c/.dot");
  makeFile("c/hid.txt");
  makeFile("c/sys.txt");
  makeFile("c/ro.txt");
  makeDir("c/sub");
  makeDir("c/hdir");
  ASSERT_EQ(chmod(host("c/ro.txt").c_str(), 0444), 0);
  if (!storeDosAttrib(host("c/hid.txt"), "0x22"))
    GTEST_SKIP() << "the file system of /tmp refuses user extended attributes";
  ASSERT_TRUE(storeDosAttrib(host("c/sys.txt"), "0x24"));
  ASSERT_TRUE(storeDosAttrib(host("c/hdir"), "0x2"));
  remap("C=" + host("c") + ";D=" + host("d"), "C=MyDisk");
  struct Case {
    uint8_t mask;
    std::vector<std::string> names;
  } cases[] = {
      {0x37, {"DOT~1 22", "HDIR 12", "HID.TXT 22", "PLAIN.TXT 20", "RO.TXT 21", "SUB 10", "SYS.TXT 24"}},
      {0x3F,
       {"DOT~1 22", "HDIR 12", "HID.TXT 22", "MYDISK 08", "PLAIN.TXT 20", "RO.TXT 21", "SUB 10",
        "SYS.TXT 24"}},
      {0x27, {"DOT~1 22", "HID.TXT 22", "PLAIN.TXT 20", "RO.TXT 21", "SYS.TXT 24"}},
      {0x21, {"PLAIN.TXT 20", "RO.TXT 21"}},
      {0x10, {"PLAIN.TXT 20", "RO.TXT 21", "SUB 10"}},
      {0x00, {"PLAIN.TXT 20", "RO.TXT 21"}},
      {0x08, {"MYDISK 08"}},
  };
  for (const Case& c : cases) EXPECT_EQ(sorted(list("C:\\*.*", c.mask, true)), c.names) << int(c.mask);
  // The label comes first.
  EXPECT_EQ(list("C:\\*.*", 0x3F).front(), "MYDISK");
  std::string label;
  EXPECT_EQ(dosGetVolumeLabel(2, label), dosOk);
  EXPECT_EQ(label, "MYDISK");
}

TEST_F(DosDisk, DotsAndLabelsBySubdirectory) {
  makeDir("c/sub/inner");
  makeFile("c/sub/f.txt");
  remap("C=" + host("c") + ";D=" + host("d"), "C=LONGVOLUMENAME;D=D");
  std::vector<std::string> names = list("C:\\SUB\\*.*", 0x10);
  ASSERT_EQ(names.size(), 4u);
  EXPECT_EQ(names[0], ".");
  EXPECT_EQ(names[1], "..");
  EXPECT_EQ(sorted({names[2], names[3]}), (std::vector<std::string>{"F.TXT", "INNER"}));
  EXPECT_EQ(list("C:\\SUB\\*.*", 0x27), std::vector<std::string>{"F.TXT"});
  EXPECT_EQ(list("C:\\SUB\\*.*", 0x08), std::vector<std::string>{});
  EXPECT_EQ(list("C:\\*.*", 0x08), std::vector<std::string>{"LONGVOLU.MEN"});
  EXPECT_EQ(list("D:\\*.*", 0x08), std::vector<std::string>{"D"});
  // The root has no dot entries.
  EXPECT_EQ(list("C:\\*.*", 0x10), std::vector<std::string>{"SUB"});
}

TEST_F(DosDisk, HostDirectoryOrder) {
  for (int i = 0; i < 40; ++i) makeFile("c/f" + std::to_string(i * 7919 % 1000) + ".txt");
  std::vector<std::string> expect;
  DIR* dir = opendir(host("c").c_str());
  while (dirent* e = readdir(dir))
    if (e->d_name[0] != '.') expect.push_back(dosUpperCase(e->d_name));
  closedir(dir);
  EXPECT_EQ(list("C:\\*.*", 0x37), expect);
}

TEST_F(DosDisk, PatternsAndExactNames) {
  makeDir("c/qztemp");
  makeFile("c/a.txt");
  makeFile("c/ab.txt");
  makeFile("c/abc.doc");
  makeFile("c/abcd");
  EXPECT_EQ(sorted(list("C:\\*.TXT", 0)), (std::vector<std::string>{"A.TXT", "AB.TXT"}));
  EXPECT_EQ(sorted(list("C:\\??.*", 0)), (std::vector<std::string>{"A.TXT", "AB.TXT"}));
  EXPECT_EQ(list("C:\\*", 0), std::vector<std::string>{"ABCD"});
  EXPECT_EQ(list("C:\\QZTEMP", 0x10), std::vector<std::string>{"QZTEMP"});
  EXPECT_EQ(list("C:\\QZTEMP", 0x27), std::vector<std::string>{});
  EXPECT_EQ(list("C:\\abc.doc", 0x27), std::vector<std::string>{"ABC.DOC"});
  DosSearchRec rec;
  EXPECT_EQ(dosFindFirst("C:\\NONE.*", 0x37, rec), errFileNotFound);
  EXPECT_EQ(dosFindFirst("C:\\NODIR\\*.*", 0x37, rec), errPathNotFound);
  EXPECT_EQ(dosFindFirst("C:\\", 0x37, rec), errFileNotFound);
  EXPECT_EQ(dosChDir("QZTEMP"), dosOk);
  for (const char* dirOnly : {"..", ".", "C:", "C:\\QZTEMP\\"})
    EXPECT_EQ(dosFindFirst(dirOnly, 0x37, rec), errFileNotFound) << dirOnly;
  // A single match ends the search at once: nothing is left to close.
  ASSERT_EQ(dosFindFirst("C:\\A.TXT", 0x27, rec), dosOk);
  EXPECT_EQ(rec.searchSlot, -1);
  EXPECT_EQ(dosFindNext(rec), errNoMoreFiles);
}

TEST_F(DosDisk, AbandonedSearchesAreRecycled) {
  for (int i = 0; i < 3; ++i) makeFile("c/f" + std::to_string(i));
  DosSearchRec first;
  ASSERT_EQ(dosFindFirst("C:\\*.*", 0x37, first), dosOk);
  // Far more searches than slots, each left open after one step.
  for (int i = 0; i < 200; ++i) {
    DosSearchRec rec;
    ASSERT_EQ(dosFindFirst("C:\\*.*", 0x37, rec), dosOk);
  }
  // The oldest was recycled: it ends rather than continuing another search.
  EXPECT_EQ(dosFindNext(first), errNoMoreFiles);
  DosSearchRec rec;
  ASSERT_EQ(dosFindFirst("C:\\*.*", 0x37, rec), dosOk);
  dosFindClose(rec);
  EXPECT_EQ(rec.searchSlot, -1);
  EXPECT_EQ(dosFindNext(rec), errNoMoreFiles);
}

TEST_F(DosDisk, SymlinksShowAsTheirTargets) {
  makeDir("c/real");
  makeFile("c/data.bin", "12345");
  ASSERT_EQ(symlink("real", host("c/linkdir").c_str()), 0);
  ASSERT_EQ(symlink("data.bin", host("c/linkfile").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", host("c/dangling").c_str()), 0);
  EXPECT_EQ(sorted(list("C:\\*.*", 0x37, true)),
            (std::vector<std::string>{"DANGLING 20", "DATA.BIN 20", "LINKDIR 10", "LINKFILE 20", "REAL 10"}));
  DosSearchRec rec;
  ASSERT_EQ(dosFindFirst("C:\\LINKFILE", 0x37, rec), dosOk);
  EXPECT_EQ(rec.size, 5);
  ASSERT_EQ(dosFindFirst("C:\\DANGLING", 0x37, rec), dosOk);
  EXPECT_EQ(rec.size, 0);
  EXPECT_EQ(dosChDir("C:\\LINKDIR"), dosOk);
  uint16_t handle;
  EXPECT_EQ(dosOpen("C:\\DANGLING", openRead, handle), errFileNotFound);
  EXPECT_EQ(dosCreate("C:\\DANGLING", 0, handle), errAccessDenied);  // never made through the link
  EXPECT_FALSE(std::filesystem::exists(host("c/nowhere")));
}

// The search gives whole sizes past what 32 bits hold; a handle's seek
// stays the 32-bit DOS call and ends at its limit.
TEST_F(DosDisk, SizesPast4GiBAreWhole) {
  int fd = open(host("c/huge.img").c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, 3LL << 30), 0);  // sparse
  close(fd);
  fd = open(host("c/bigger.img").c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, (5LL << 30) + 7), 0);
  close(fd);
  DosSearchRec rec;
  ASSERT_EQ(dosFindFirst("C:\\BIGGER.IMG", 0x27, rec), dosOk);
  EXPECT_EQ(rec.size, (5LL << 30) + 7);
  ASSERT_EQ(dosFindFirst("C:\\HUGE.IMG", 0x27, rec), dosOk);
  EXPECT_EQ(rec.size, 3LL << 30);
  uint16_t handle;
  uint32_t pos;
  ASSERT_EQ(dosOpen("C:\\HUGE.IMG", openRead, handle), dosOk);
  EXPECT_EQ(dosSeek(handle, 0, seekEnd, pos), dosOk);
  EXPECT_EQ(pos, 3u << 30);
  EXPECT_EQ(dosClose(handle), dosOk);
}

TEST_F(DosDisk, SearchDatesAreLocalTime) {
  setenv("TZ", "UTC", 1);
  tzset();
  makeFile("c/dated.txt");
  // 1999-12-31 23:59:59 UTC: odd seconds round down.
  struct timeval times[2] = {{946684799, 0}, {946684799, 0}};
  ASSERT_EQ(utimes(host("c/dated.txt").c_str(), times), 0);
  DosSearchRec rec;
  ASSERT_EQ(dosFindFirst("C:\\DATED.TXT", 0x27, rec), dosOk);
  EXPECT_EQ(rec.date, ((1999 - 1980) << 9) | (12 << 5) | 31);
  EXPECT_EQ(rec.time, (23 << 11) | (59 << 5) | 29);
  unsetenv("TZ");
  tzset();
}

// A large directory is read by two threads while its names still come in,
// and on a file system whose directory size says little about its names
// (tmpfs) the name store grows under the readers: every entry must still
// come back once, in host order, with its own size and attributes.
TEST_F(DosDisk, LargeDirectoriesKeepEveryEntry) {
  std::vector<std::string> roots = {host("c/big")};
  if (std::filesystem::is_directory("/dev/shm")) {
    char shm[] = "/dev/shm/dossearch-XXXXXX";
    if (mkdtemp(shm)) roots.push_back(shm);
  }
  for (const std::string& root : roots) {
    std::filesystem::create_directories(root);
    bool stored = true;
    for (int i = 0; i < 3000; ++i) {
      // Some long names (aliases, and a name store that must grow), some
      // plain ones; the size tells the entries apart.
      std::string name = i % 3 ? "f" + std::to_string(i) + ".dat"
                               : "a rather long host name number " + std::to_string(i) + std::string(120, 'x');
      std::string path = root + "/" + name;
      if (i % 13 == 5) {
        ASSERT_EQ(symlink("nowhere", path.c_str()), 0);
        continue;
      }
      int fd = open(path.c_str(), O_CREAT | O_WRONLY, 0644);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(ftruncate(fd, i), 0);
      close(fd);
      if (i % 7 == 0 && stored) stored = storeDosAttrib(path, "0x22");
      if (i % 11 == 0) {
        ASSERT_EQ(chmod(path.c_str(), 0444), 0);
      }
    }
    struct Want {
      int64_t size;
      uint8_t attrib;
    };
    std::vector<Want> want;
    DIR* dir = opendir(root.c_str());
    while (dirent* e = readdir(dir)) {
      std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      size_t digits = name.find_first_of("0123456789");
      int i = std::stoi(name.substr(digits));
      uint8_t attrib = i % 13 == 5 ? 0x20 : 0x20 | (i % 11 == 0 ? 0x01 : 0) | (stored && i % 7 == 0 ? 0x02 : 0);
      want.push_back({i % 13 == 5 ? 0 : i, attrib});
    }
    closedir(dir);
    remap("C=" + root);
    std::vector<Want> got;
    DosSearchRec rec;
    for (uint16_t err = dosFindFirst("C:\\*.*", 0x37, rec); err == dosOk; err = dosFindNext(rec))
      got.push_back({rec.size, rec.attrib});
    ASSERT_EQ(got.size(), want.size()) << root;
    for (size_t k = 0; k < got.size(); ++k) {
      EXPECT_EQ(got[k].size, want[k].size) << root << " entry " << k;
      EXPECT_EQ(got[k].attrib, want[k].attrib) << root << " entry " << k;
    }
    // A pattern reads only what it takes.
    EXPECT_EQ(sorted(list("C:\\F3?.DAT", 0x37)),
              (std::vector<std::string>{"F31.DAT", "F32.DAT", "F34.DAT", "F35.DAT", "F37.DAT", "F38.DAT"}));
    if (root.rfind("/dev/shm/", 0) == 0) std::filesystem::remove_all(root);
  }
}

namespace {

// Stored attributes for a large directory: none for most files, each of
// the bit combinations for some, an explicit "nothing" for others.
const char* storedFor(int i) {
  return i % 5 == 0 ? storedAttribCycle[(i / 5) % 7] : nullptr;
}

struct Listed {
  std::map<std::string, uint8_t> attrib;
  std::shared_ptr<DosLateAttrs> late;
};

Listed listLate(const std::string& pattern, uint8_t mask) {
  Listed out;
  DosSearchRec rec;
  for (uint16_t err = dosFindFirstLate(pattern, mask, rec, out.late); err == dosOk; err = dosFindNext(rec))
    out.attrib[rec.name] = rec.attrib;
  return out;
}

}  // namespace

TEST_F(DosDisk, LateStoredAttributesCompleteALargeListing) {
  makeDir("c/big");
  if (!storeDosAttrib(host("c/big"), "0x0")) GTEST_SKIP() << "the file system of /tmp refuses user extended attributes";
  for (int i = 0; i < 700; ++i) {
    char name[16];
    snprintf(name, sizeof name, "f%03d.txt", i);
    makeFile("c/big/" + std::string(name));
    if (const char* value = storedFor(i)) {
      ASSERT_TRUE(storeDosAttrib(host("c/big/") + name, value));
    }
  }
  makeFile("c/big/.dot");
  ASSERT_TRUE(storeDosAttrib(host("c/big/.dot"), "0x4"));
  makeDir("c/big/hdir");
  ASSERT_TRUE(storeDosAttrib(host("c/big/hdir"), "0x2"));
  remap("C=" + host("c"));

  std::map<std::string, uint8_t> complete;
  DosSearchRec rec;
  for (uint16_t err = dosFindFirst("C:\\BIG\\*.*", 0x37, rec); err == dosOk; err = dosFindNext(rec))
    complete[rec.name] = rec.attrib;
  ASSERT_EQ(complete.size(), 704u);  // ".", "..", 700 files, .dot, HDIR

  Listed listed = listLate("C:\\BIG\\*.*", 0x37);
  ASSERT_TRUE(listed.late);
  ASSERT_EQ(listed.attrib.size(), complete.size());
  // Listed as if nothing were stored: files archived, hidden from the dot only.
  EXPECT_EQ(listed.attrib["F000.TXT"], 0x20);
  EXPECT_EQ(listed.attrib["F001.TXT"], 0x20);
  EXPECT_EQ(listed.attrib["HDIR"], 0x10);
  EXPECT_EQ(listed.attrib["DOT~1"], 0x22);
  // A line about to be shown is completed at once.
  for (const char* name : {"F000.TXT", "F005.TXT", "F020.TXT", "F001.TXT", "HDIR", "DOT~1"})
    EXPECT_EQ(dosLateAttrOf(*listed.late, name, listed.attrib[name]), complete[name]) << name;
  // The rest arrives as the changes from what was listed.
  std::vector<DosLateChange> changed;
  dosLateAttrsFinish(*listed.late, changed);
  for (const DosLateChange& change : changed) listed.attrib[change.name] = change.attrib;
  EXPECT_EQ(listed.attrib, complete);
  // The files stored as archived ("0x20") did not change.
  EXPECT_LT(changed.size(), 140u + 2u);
}

TEST_F(DosDisk, LateStoredAttributesOnlyWhereTheyCannotChangeTheResult) {
  makeDir("c/small");
  makeFile("c/small/hid.txt");
  if (!storeDosAttrib(host("c/small/hid.txt"), "0x2")) GTEST_SKIP() << "no user extended attributes";
  makeDir("c/big");
  for (int i = 0; i < 600; ++i) makeFile("c/big/f" + std::to_string(i));
  ASSERT_TRUE(storeDosAttrib(host("c/big/f7"), "0x4"));
  remap("C=" + host("c"));
  struct Case {
    const char* pattern;
    uint8_t mask;
    bool late;
    const char* name;
    uint8_t attrib;  // 0: not found
  } cases[] = {
      {"C:\\SMALL\\*.*", 0x37, false, "HID.TXT", 0x02},  // few entries: read at once
      {"C:\\BIG\\*.*", 0x37, true, "F7", 0x20},          // completed later
      {"C:\\BIG\\*.*", 0x31, false, "F7", 0},            // the system bit hides it: read at once
      {"C:\\BIG\\F7", 0x37, false, "F7", 0x04},          // one name: read at once
  };
  for (const Case& c : cases) {
    Listed listed = listLate(c.pattern, c.mask);
    EXPECT_EQ(listed.late != nullptr, c.late) << c.pattern << " " << int(c.mask);
    auto found = listed.attrib.find(c.name);
    EXPECT_EQ(found == listed.attrib.end() ? 0 : found->second, c.attrib) << c.pattern << " " << int(c.mask);
  }
}

// The entry a path names, read without a search, is what a search for that
// path alone gives first: its attribute, date and time, for every kind of
// entry, outside a command and inside one; and no entry where a search
// finds none.
TEST_F(DosDisk, EntryInfoIsWhatASearchForThePathGives) {
  makeFile("c/plain.txt", "plain");
  makeFile("c/.dot", "dot");
  makeFile("c/Long Name.txt", "an alias");
  makeFile("c/ro.txt");
  makeFile("c/sys.txt");
  makeFile("c/mydisk", "shares the label's name");
  makeDir("c/sub");
  makeFile("c/sub/deep.txt", "deep");
  ASSERT_EQ(symlink("nowhere", host("c/sub/dangling").c_str()), 0);
  ASSERT_EQ(chmod(host("c/ro.txt").c_str(), 0444), 0);
  const struct timeval old[2] = {{315532800 + 86400 * 400, 0}, {315532800 + 86400 * 400 + 7, 0}};
  ASSERT_EQ(utimes(host("c/plain.txt").c_str(), old), 0);
  const bool stored = storeDosAttrib(host("c/sys.txt"), "0x24");
  remap("C=" + host("c") + ";D=" + host("d"), "C=MyDisk");
  // Every entry a listing shows, and names that are not there.
  std::vector<std::string> paths = {"C:\\NONE.TXT", "C:\\SUB\\NONE"};
  for (const std::string dir : {"C:\\", "C:\\SUB\\"})
    for (const std::string& name : list(dir + "*.*", 0x37))
      if (name != "." && name != "..") paths.push_back(dir + name);
  ASSERT_EQ(paths.size(), 11u);
  for (const bool inCommand : {false, true}) {
    std::unique_ptr<DosCommandScope> command;
    if (inCommand) command = std::make_unique<DosCommandScope>();
    for (const std::string& path : paths) {
      SCOPED_TRACE(path + (inCommand ? " in a command" : ""));
      DosSearchRec rec;
      DosFileInfo info;
      const uint16_t searched = dosFindFirst(path, 0x3F, rec);
      dosFindClose(rec);
      ASSERT_EQ(dosGetEntryInfo(path, info) == dosOk, searched == dosOk);
      if (searched != dosOk) continue;
      EXPECT_EQ(info.attrib, rec.attrib);
      EXPECT_EQ(info.date, rec.date);
      EXPECT_EQ(info.time, rec.time);
    }
  }
  // The cases the table stands for were met.
  DosFileInfo info;
  ASSERT_EQ(dosGetEntryInfo("C:\\MYDISK", info), dosOk);
  EXPECT_EQ(info.attrib, attrVolume);
  ASSERT_EQ(dosGetEntryInfo("C:\\SUB\\DANGLING", info), dosOk);
  EXPECT_EQ(info.attrib, attrArchive);
  ASSERT_EQ(dosGetEntryInfo("C:\\SUB", info), dosOk);
  EXPECT_EQ(info.attrib & attrDirectory, attrDirectory);
  ASSERT_EQ(dosGetEntryInfo("C:\\RO.TXT", info), dosOk);
  EXPECT_EQ(info.attrib & attrReadOnly, attrReadOnly);
  if (stored) {
    ASSERT_EQ(dosGetEntryInfo("C:\\SYS.TXT", info), dosOk);
    EXPECT_EQ(info.attrib, attrSystem | attrArchive);
  }
}
