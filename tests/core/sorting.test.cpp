// Sorting in the record store: the six rules, the invert flag, the exact
// placement of ties by the quicksort, and the sort commands.
#include <algorithm>
#include <cctype>
#include <random>
#include <string>

#include "windowfixture.h"
#include "windows/state.h"

namespace {

// Adds nothing to WindowTest; each test sets sortState.key (and invert where needed) before it
// sorts.
class Sorting : public WindowTest {};

// The name goes through packName into the fixed name and extension fields; the fields not given
// stay zero, so records tie on them unless a test sets them.
FileRecord makeRecord(const char* name, uint8_t attrib, int64_t size = 0, uint16_t date = 0, uint16_t time = 0,
                      uint8_t dirIndex = 0) {
  FileRecord r;
  packName(r, name);
  r.attrib = attrib;
  r.size = size;
  r.date = date;
  r.time = time;
  r.dirIndex = dirIndex;
  return r;
}

// Stores the records at indices 0 upward in the given order and sets lastIndex to the count minus
// one; every caller passes at least one record.
void putAll(int window, const std::vector<FileRecord>& records) {
  for (size_t i = 0; i < records.size(); ++i) putRecord(window, static_cast<int>(i), records[i]);
  windows[window].lastIndex = static_cast<int16_t>(records.size() - 1);
  std::snprintf(windows[window].path, sizeof windows[window].path, "C:\\");
}

// Packs a date the way the date rule compares it: years since 1980 from bit 9 up, month in bits 5
// to 8, day in the low five bits. For example, 2 January 1992 gives (12 << 9) | (1 << 5) | 2 =
// 6178.
uint16_t dateOf(int year, int month, int day) {
  return static_cast<uint16_t>(((year - 1980) << 9) | (month << 5) | day);
}

// Directories come before files. '1' (0x31) sorts before '<' (0x3C), which sorts before 'D', so
// "123" comes first. Files compare without regard to case, so "alpha" sorts before "README", and
// "README" with an empty extension sorts before "README.TXT".
TEST_F(Sorting, NameRuleDirectoriesByPrefixThenFiles) {
  putAll(0, {makeRecord("README.TXT", attrArchive), makeRecord("DOS", attrDirectory), makeRecord("README", attrArchive),
             makeRecord("123", attrDirectory), makeRecord("<PARENT>", attrDirectory), makeRecord("alpha", 0)});
  sortState.key = sortByName;
  sortWindow(0);
  EXPECT_EQ(names(0), (std::vector<std::string>{"123", "<PARENT>", "DOS", "alpha", "README", "README.TXT"}));
}

// The directory stays first whatever its extension. Among files, the empty extension sorts before
// BAT and TXT, and the two TXT files fall back to their names.
TEST_F(Sorting, ExtensionRuleThenName) {
  putAll(0, {makeRecord("B.TXT", 0), makeRecord("A.TXT", 0), makeRecord("Z.BAT", 0), makeRecord("NOEXT", 0),
             makeRecord("SUB.ZZZ", attrDirectory)});
  sortState.key = sortByExt;
  sortWindow(0);
  EXPECT_EQ(names(0), (std::vector<std::string>{"SUB.ZZZ", "NOEXT", "Z.BAT", "A.TXT", "B.TXT"}));
}

// Size is compared as a signed number, so -1 sorts before 10. The date rule puts the newest first:
// it compares dates first and then times, so JAN1 is last despite its large time of 0xBF00, and
// JAN2LATE (time 0x0200) comes before JAN2 (0x0100).
TEST_F(Sorting, SizeAndDateRules) {
  putAll(0, {makeRecord("BIG", 0, 5000), makeRecord("DIR", attrDirectory), makeRecord("SMALL", 0, 10),
             makeRecord("NEG", 0, -1)});
  sortState.key = sortBySize;
  sortWindow(0);
  EXPECT_EQ(names(0), (std::vector<std::string>{"DIR", "NEG", "SMALL", "BIG"}));

  putAll(0, {makeRecord("JAN1", 0, 0, dateOf(1992, 1, 1), 0xBF00), makeRecord("JAN2", 0, 0, dateOf(1992, 1, 2), 0x0100),
             makeRecord("DIR", attrDirectory), makeRecord("JAN2LATE", 0, 0, dateOf(1992, 1, 2), 0x0200)});
  sortState.key = sortByDate;
  sortWindow(0);
  EXPECT_EQ(names(0), (std::vector<std::string>{"DIR", "JAN2LATE", "JAN2", "JAN1"}));
}

// Sizes past 4 GB sort by their whole value, not by their low 32 bits.
TEST_F(Sorting, SizeRuleOverSizesPastFourGigabytes) {
  // The low 32 bits of FOUR.IMG (1 << 32) are 0 and those of FIVE.IMG are 1 << 30, so a comparison
  // of the low bits alone would put both before THREE.IMG.
  putAll(0, {makeRecord("FIVE.IMG", 0, 5LL << 30), makeRecord("SMALL", 0, 1000), makeRecord("FOUR.IMG", 0, 1LL << 32),
             makeRecord("THREE.IMG", 0, 3LL << 30)});
  sortState.key = sortBySize;
  sortWindow(0);
  EXPECT_EQ(names(0), (std::vector<std::string>{"SMALL", "THREE.IMG", "FOUR.IMG", "FIVE.IMG"}));
}

// Directory index 1 sorts before 2. Within index 2, "A" with no extension comes before "A.TXT".
TEST_F(Sorting, PathRuleByDirectoryIndexThenName) {
  putAll(0, {makeRecord("B.TXT", 0, 0, 0, 0, 2), makeRecord("A.TXT", 0, 0, 0, 0, 2), makeRecord("Z.TXT", 0, 0, 0, 0, 1),
             makeRecord("A", 0, 0, 0, 0, 2)});
  sortState.key = sortByPath;
  sortWindow(0);
  EXPECT_EQ(names(0), (std::vector<std::string>{"Z.TXT", "A", "A.TXT", "B.TXT"}));
}

// The root listing holds six entries: the two made directories, the three files and one more
// directory entry (the "<DRIVES>" line that the sort-command test also expects). Only each entry's
// kind is checked, not the order within a kind.
TEST_F(Sorting, NoneOnlyPutsDirectoriesFirstAndIgnoresInvert) {
  makeDir("ZDIR");
  makeDir("ADIR");
  for (const char* name : {"F1", "F2", "F3"}) makeFile(name, 1);
  sortState.invert = 1;
  loadWindow("C:\\", 0, 0);
  std::vector<std::string> listed = names(0);
  ASSERT_EQ(listed.size(), 6u);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(record(0, i).attrib & attrDirectory) << listed[static_cast<size_t>(i)];
  for (int i = 3; i < 6; ++i) EXPECT_FALSE(record(0, i).attrib & attrDirectory) << listed[static_cast<size_t>(i)];
}

// The loop runs over every key value from sortNone to sortByPath, inclusive. A one-entry list must
// come back unchanged under each of them.
TEST_F(Sorting, ParentLineAloneStaysPut) {
  putAll(0, {makeRecord("<PARENT>", attrDirectory)});
  for (int key = sortNone; key <= sortByPath; ++key) {
    sortState.key = static_cast<int16_t>(key);
    sortWindow(0);
    EXPECT_EQ(names(0), (std::vector<std::string>{"<PARENT>"}));
  }
}

// The sort as the algorithm states it, both sides by recursion, over an
// array: every tie must land where this leaves it.
struct Reference {
  // The array that range sorts in place; the test compares the real sort's result against it.
  std::vector<FileRecord> records;
  // Returns a negative number, zero or a positive number as the record sorts before, level with or
  // after the pivot.
  int (*rule)(const FileRecord&, const FileRecord&);
  // A copy of the range's last element. It is taken once for each partition and is not used after
  // the final swap, so the recursive calls overwriting it does no harm.
  FileRecord pivot;

  // Partitions around the last element. i moves up past entries that are not after the pivot and j
  // moves down past entries that are not before it. When both stop, the two entries swap, until
  // the scans meet. For example, [3,1,2]: 3 and 1 swap to give [1,3,2], i stops at 1, and the
  // final swap gives [1,2,3]. The smaller side is sorted first; the two sides do not overlap, so
  // this order does not change the result.
  void range(int lo, int hi) {
    if (hi <= lo) return;
    pivot = records[static_cast<size_t>(hi)];
    int i = lo;
    int j = hi;
    do {
      while (j > i && rule(records[static_cast<size_t>(i)], pivot) <= 0) ++i;
      while (j > i && rule(records[static_cast<size_t>(j)], pivot) >= 0) --j;
      // When both scans have stopped, i sits on an entry that sorts after the pivot and j on one
      // that sorts before it.
      if (j > i) std::swap(records[static_cast<size_t>(i)], records[static_cast<size_t>(j)]);
    } while (j > i);
    // Moves the pivot to where the scans met. Everything left of it compares at or below the
    // pivot, and everything right of it at or above.
    std::swap(records[static_cast<size_t>(i)], records[static_cast<size_t>(hi)]);
    if (hi - i > i - lo) {
      range(lo, i - 1);
      range(i + 1, hi);
    } else {
      range(i + 1, hi);
      range(lo, i - 1);
    }
  }
};

// Ranks only directory against file. It is the whole rule for sortNone, and its own inverse in the
// rules table, because invert leaves that key unchanged.
int kindRule(const FileRecord& r, const FileRecord& p) {
  bool rd = r.attrib & attrDirectory;
  bool pd = p.attrib & attrDirectory;
  return rd && !pd ? -1 : pd && !rd ? 1 : 0;
}

// After the kind check, compares the signed 64-bit size in full.
int sizeRule(const FileRecord& r, const FileRecord& p) {
  if (int kinds = kindRule(r, p)) return kinds;
  return r.size < p.size ? -1 : r.size > p.size ? 1 : 0;
}

// A later date sorts first, then a later time within the same date.
int dateRule(const FileRecord& r, const FileRecord& p) {
  if (int kinds = kindRule(r, p)) return kinds;
  if (r.date != p.date) return r.date > p.date ? -1 : 1;
  return r.time > p.time ? -1 : r.time < p.time ? 1 : 0;
}

std::string lower(std::string text) {
  // Casting to unsigned char first keeps bytes above 0x7F from reaching tolower as negative
  // values, which the standard does not allow.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Extension then name, or name then extension, without regard to case.
int extRule(const FileRecord& r, const FileRecord& p) {
  if (int kinds = kindRule(r, p)) return kinds;
  // Takes exactly three and eight bytes of the fixed fields, fill included. After lowering, '_'
  // (0x5F) sorts before every letter, while uppercase letters (0x41 to 0x5A) would otherwise sort
  // before it.
  std::string a = lower(std::string(r.ext, 3) + std::string(r.name, 8));
  std::string b = lower(std::string(p.ext, 3) + std::string(p.name, 8));
  return a < b ? -1 : a > b ? 1 : 0;
}

int nameRule(const FileRecord& r, const FileRecord& p) {
  if (int kinds = kindRule(r, p)) return kinds;
  std::string a = lower(std::string(r.name, 8) + std::string(r.ext, 3));
  std::string b = lower(std::string(p.name, 8) + std::string(p.ext, 3));
  return a < b ? -1 : a > b ? 1 : 0;
}

// Each rule with the invert flag: the record and the pivot change sides.
template <int (*rule)(const FileRecord&, const FileRecord&)>
int inverted(const FileRecord& r, const FileRecord& p) {
  // Swapping the arguments flips every sign, so directories also move after files; the invert
  // command test expects the same.
  return rule(p, r);
}

// What a listing shows, the size telling apart records of one name.
std::vector<std::string> shown(const std::vector<FileRecord>& records) {
  std::vector<std::string> lines;
  for (const FileRecord& r : records) {
    // Thirteen bytes hold eight name characters, the dot, three extension characters and the
    // terminator.
    char name[13];
    unpackName(r, name);
    // Adding the size tells apart records that share a name but sit in different places among
    // their ties.
    lines.push_back(std::string(name) + " " + std::to_string(r.size));
  }
  return lines;
}

TEST_F(Sorting, TiesLandWhereTheQuicksortLeavesThem) {
  // The fixed seed makes every run build the same lists.
  std::mt19937 random(7);
  using Rule = int (*)(const FileRecord&, const FileRecord&);
  // Pairs a sort key with the reference rule for plain order and the rule for inverted order.
  struct Case {
    int16_t key;
    Rule plain;
    Rule inverse;
  } rules[] = {
      {sortBySize, sizeRule, inverted<sizeRule>},
      {sortNone, kindRule, kindRule},
      {sortByDate, dateRule, inverted<dateRule>},
      {sortByExt, extRule, inverted<extRule>},
      {sortByName, nameRule, inverted<nameRule>},
  };
  // Names and extensions from a few, so that an archive's members of one
  // name (and files of one extension, date or size) tie; "_" sorts before
  // letters of either case.
  const char* const bases[] = {"N", "n2", "_X", "B"};
  const char* const exts[] = {"", "TXT", "txt", "_A", "Z"};
  for (int invert = 0; invert < 2; ++invert) {
    for (const Case& c : rules) {
      for (int round = 0; round < 20; ++round) {
        std::vector<FileRecord> records;
        // Lists run from 1 to 300 entries.
        int count = 1 + static_cast<int>(random() % 300);
        for (int i = 0; i < count; ++i) {
          std::string name = std::string(bases[random() % 4]) + "." + exts[random() % 5];
          // One entry in four is a directory. Sizes run from -1 to 3, and dates and times from 0
          // to 2, so ties are common on every key.
          records.push_back(makeRecord(name.c_str(), random() % 4 == 0 ? attrDirectory : 0,
                                       static_cast<int32_t>(random() % 5) - 1, static_cast<uint16_t>(random() % 3),
                                       static_cast<uint16_t>(random() % 3)));
        }
        const Rule referenceRule = invert ? c.inverse : c.plain;
        // Lists in order, in reverse order or with one entry out of place,
        // and lists of one size, take the same steps.
        if (round % 5 == 1 || round % 5 == 3 || round % 5 == 4) {
          Reference first{records, referenceRule, {}};
          first.range(0, count - 1);
          records = first.records;
          if (round % 5 == 3) std::reverse(records.begin(), records.end());
          // The first entry moves to the end and everything else shifts up by one.
          if (round % 5 == 4) std::rotate(records.begin(), records.begin() + 1, records.end());
        } else if (round % 5 == 2) {
          // Every size equal: only the kind separates records under the size rule.
          for (FileRecord& r : records) r.size = 3;
        }
        putAll(0, records);
        sortState.key = c.key;
        sortState.invert = static_cast<int16_t>(invert);
        // The real sort runs on the window store with the same key and invert flag that the
        // reference uses.
        sortWindow(0);
        // Starts from the same array the window received, so any difference can only come from
        // where equal entries end up.
        Reference reference{records, referenceRule, {}};
        reference.range(0, count - 1);
        std::vector<std::string> listed;
        // Reads the window back one record at a time, formatted the way the reference's records
        // are.
        for (int i = 0; i < count; ++i) listed.push_back(shown({record(0, i)})[0]);
        // Stops at the first mismatch; the message names the key, the invert flag and the round.
        ASSERT_EQ(listed, shown(reference.records)) << "key " << c.key << " invert " << invert << " round " << round;
      }
    }
  }
}

TEST_F(Sorting, SortCommandKeepsTheBarOnItsEntry) {
  makeDir("SUB");
  for (const char* name : {"C.TXT", "A.DOC", "B.BAT"}) makeFile(name, 10);
  // Fills window 1 with the same directory as window 0, so the sort reorders a listing in both
  // windows.
  loadWindow("C:\\", 1, 0);
  sortState.key = sortByName;
  show("C:\\");
  gotoIndex(indexOf(0, "C.TXT"), 1);
  // Stores the bar's screen row in window 0's state before the switch to window 1.
  windows[0].cursorRow = static_cast<int16_t>(activeRow());
  activateWindow(1);
  gotoIndex(indexOf(1, "A.DOC"), 1);
  activateWindow(0);

  sortCommand(sortByExt);
  // By extension: the two directory lines first, then BAT, DOC and TXT.
  EXPECT_EQ(names(0), (std::vector<std::string>{"<DRIVES>", "SUB", "B.BAT", "A.DOC", "C.TXT"}));
  EXPECT_EQ(currentIndex(), indexOf(0, "C.TXT"));
  // Window rows start at screen row 4. The bar's cell in the left window must still show the
  // selected-file colour after the redraw.
  EXPECT_EQ(cell(4 + activeRow(), 2).attr, color(colorSelectedFile));
  // The inactive window's bar also follows its entry, A.DOC, to its new position.
  EXPECT_EQ(windows[1].top + windows[1].cursorRow, indexOf(1, "A.DOC"));
  // Row 2 shows the current key over each window, at columns 33 and 73.
  EXPECT_EQ(text(2, 33, 4), "ext ");
  EXPECT_EQ(text(2, 73, 4), "ext ");
  EXPECT_EQ(activeWindow, 0);
  // The inactive window's bar row, at column 42 in the right window, is drawn in the normal
  // colour.
  EXPECT_EQ(cell(4 + windows[1].cursorRow, 42).attr, color(colorNormalFile));
}

TEST_F(Sorting, InvertMirrorsBothWindowsAndLaterSortsStayInverted) {
  makeDir("SUB");
  for (const char* name : {"A.TXT", "B.TXT", "C.TXT"}) makeFile(name, 10);
  sortState.key = sortByName;
  loadWindow("C:\\", 1, 0);
  show("C:\\");
  gotoIndex(indexOf(0, "A.TXT"), 1);
  invertCommand();
  // Inverting reverses the whole list, so directories now come after the files.
  EXPECT_EQ(names(0), (std::vector<std::string>{"C.TXT", "B.TXT", "A.TXT", "SUB", "<DRIVES>"}));
  EXPECT_EQ(names(1), names(0));
  EXPECT_EQ(currentIndex(), indexOf(0, "A.TXT"));
  // Window 1's bar is now at index 4 after the inversion.
  EXPECT_EQ(windows[1].top + windows[1].cursorRow, 4);
  // The key shown stays "name"; inverting does not change the key.
  EXPECT_EQ(text(2, 33, 4), "name");

  sortCommand(sortBySize);
  // With the inversion kept, the size sort puts a file at index 0 and a directory at index 4.
  EXPECT_EQ(record(0, 0).attrib & attrDirectory, 0);
  EXPECT_NE(record(0, 4).attrib & attrDirectory, 0);
  EXPECT_EQ(currentIndex(), indexOf(0, "A.TXT"));
}

TEST_F(Sorting, UnsortedRereadsBothWindows) {
  makeDir("SUB");
  makeFile("A.TXT", 1);
  sortState.key = sortByName;
  loadWindow("C:\\", 1, 0);
  show("C:\\");
  // The file is made after both windows were read, so only a reread from disk can list it.
  makeFile("NEW.TXT", 1);
  unsortedCommand();
  // Both windows now list NEW.TXT, and row 2 shows the key as "none".
  EXPECT_EQ(sortState.key, sortNone);
  EXPECT_NE(indexOf(0, "NEW.TXT"), -1);
  EXPECT_NE(indexOf(1, "NEW.TXT"), -1);
  EXPECT_EQ(text(2, 33, 4), "none");
}

}  // namespace
