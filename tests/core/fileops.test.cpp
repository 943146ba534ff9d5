// Delete and attribute commands on a real temporary directory mapped as
// drive C:: which files they reach, what they skip, the progress line, the
// abort between files, the super directory, and the attribute bits as DOS
// and the window see them.
#include "filecmds/fileops.h"

#include <sys/stat.h>
#include <sys/xattr.h>

#include "ui/keys.h"
#include "windowfixture.h"
#include "windows/state.h"
#include "windows/superdir.h"

namespace {

class FileOps : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    resetTreeState();
    sortState.key = sortByName;
  }

  static void keys(const std::vector<KeyCode>& codes) { consoleScriptKeys(codes); }

  bool exists(const std::string& relative) const { return fs::exists(driveC / relative); }

  static void tag(int window, const std::vector<std::string>& fileNames) {
    for (const std::string& name : fileNames) {
      const int index = indexOf(window, name);
      ASSERT_GE(index, 0) << name;
      FileRecord r = record(window, index);
      r.tagged = 1;
      putRecord(window, index, r);
    }
  }

  // The message row with its trailing blanks removed.
  static std::string messageText() {
    std::string text = gridRowBytes(consoleGrid(), 1);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }

  static uint8_t diskAttr(const std::string& dosPath) {
    uint8_t attrib = 0xFF;
    EXPECT_EQ(dosGetAttr(dosPath, attrib), dosOk) << dosPath;
    return attrib;
  }

  // Attributes other than read-only live in an extended attribute.
  bool xattrsWork() {
    makeFile("PROBE", 1);
    const fs::path probe = driveC / "PROBE";
    const bool ok = setxattr(probe.c_str(), "user.DOSATTRIB", "0x20", 4, 0) == 0;
    fs::remove(probe);
    return ok;
  }

  static void makeReadOnly(const fs::path& path) {
    fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
  }
};

TEST_F(FileOps, DeleteCurrentFileAfterYes) {
  makeFile("A.TXT", 10);
  makeFile("B.TXT", 10);
  show("C:\\");
  barOn("A.TXT");
  keys({'Y'});
  fileOperationCommand('D');
  EXPECT_FALSE(exists("A.TXT"));
  EXPECT_TRUE(exists("B.TXT"));
  EXPECT_EQ(indexOf(0, "A.TXT"), -1) << "the window is read again";
  EXPECT_EQ(consoleStarvedReads(), 0);
  // The bar is back in the window.
  EXPECT_EQ(screen.winLeft, windows[0].left);
}

TEST_F(FileOps, AnythingButYesChangesNothing) {
  makeFile("A.TXT", 10);
  show("C:\\");
  barOn("A.TXT");
  const int row = activeRow();
  for (KeyCode answer : {KeyCode{keyEsc}, KeyCode{'N'}}) {
    keys({answer});
    if (answer != keyEsc) keys({keyEsc});  // a letter of no button leaves the box open
    fileOperationCommand('D');
    EXPECT_TRUE(exists("A.TXT"));
    EXPECT_EQ(activeRow(), row);
    EXPECT_EQ(screen.winLeft, windows[0].left);
  }
  EXPECT_EQ(consoleStarvedReads(), 0);
}

TEST_F(FileOps, DirectoryUnderTheBarWithoutTagsIsLeftAlone) {
  makeDir("SUB");
  show("C:\\");
  barOn("SUB");
  fileOperationCommand('D');
  EXPECT_TRUE(exists("SUB"));
  EXPECT_EQ(consoleStarvedReads(), 0) << "no question was asked";
}

// Tagged files are deleted one by one; a read-only one is passed over and
// stays listed, untagged ones are never reached.
TEST_F(FileOps, TaggedDeleteSkipsReadOnlyAndUntagged) {
  makeFile("A.TXT", 10);
  makeFile("B.TXT", 10);
  makeFile("C.TXT", 10);
  makeFile("KEEP.TXT", 10);
  makeReadOnly(driveC / "A.TXT");
  show("C:\\");
  tag(0, {"A.TXT", "B.TXT", "C.TXT"});
  barOn("KEEP.TXT");
  keys({'T', 'Y'});
  fileOperationCommand('D');
  EXPECT_TRUE(exists("A.TXT"));
  EXPECT_FALSE(exists("B.TXT"));
  EXPECT_FALSE(exists("C.TXT"));
  EXPECT_TRUE(exists("KEEP.TXT"));
  EXPECT_GE(indexOf(0, "A.TXT"), 0);
  EXPECT_EQ(consoleStarvedReads(), 0);
}

TEST_F(FileOps, CurrentChosenOverTagsDeletesOnlyTheCurrentFile) {
  makeFile("A.TXT", 10);
  makeFile("B.TXT", 10);
  show("C:\\");
  tag(0, {"A.TXT"});
  barOn("B.TXT");
  keys({'C', 'Y'});
  fileOperationCommand('D');
  EXPECT_TRUE(exists("A.TXT"));
  EXPECT_FALSE(exists("B.TXT"));
}

// With the bar on a directory the tagged files are taken without asking
// which; only the confirmation is asked.
TEST_F(FileOps, BarOnDirectoryTakesTheTaggedFiles) {
  makeDir("SUB");
  makeFile("A.TXT", 10);
  makeFile("B.TXT", 10);
  show("C:\\");
  tag(0, {"A.TXT", "B.TXT"});
  barOn("SUB");
  keys({'Y'});
  fileOperationCommand('D');
  EXPECT_FALSE(exists("A.TXT"));
  EXPECT_FALSE(exists("B.TXT"));
  EXPECT_TRUE(exists("SUB"));
  EXPECT_EQ(consoleStarvedReads(), 0);
}

TEST_F(FileOps, EscBetweenFilesStopsAfterTheFileInProgress) {
  makeFile("A.TXT", 10);
  makeFile("B.TXT", 10);
  makeFile("C.TXT", 10);
  show("C:\\");
  tag(0, {"A.TXT", "B.TXT", "C.TXT"});
  barOn("A.TXT");
  keys({'T', 'Y', keyEsc});
  fileOperationCommand('D');
  EXPECT_FALSE(exists("A.TXT"));
  EXPECT_TRUE(exists("B.TXT"));
  EXPECT_TRUE(exists("C.TXT"));
}

// Tagged files of a super directory are deleted each in its own directory.
TEST_F(FileOps, SuperDirectoryDeletesInEachFilesDirectory) {
  makeFile("ROOT.TXT", 10);
  makeFile("DOS/X.TXT", 10);
  makeFile("UTIL/Y.TXT", 10);
  makeFile("UTIL/Z.TXT", 10);
  show("C:\\");
  showSuperDirectory(0, 1, 0);
  ASSERT_STREQ(windows[0].path, "");
  tag(0, {"X.TXT", "Y.TXT"});
  barOn("ROOT.TXT");
  keys({'T', 'Y'});
  fileOperationCommand('D');
  EXPECT_FALSE(exists("DOS/X.TXT"));
  EXPECT_FALSE(exists("UTIL/Y.TXT"));
  EXPECT_TRUE(exists("UTIL/Z.TXT"));
  EXPECT_TRUE(exists("ROOT.TXT"));
  EXPECT_EQ(names(0), (std::vector<std::string>{"ROOT.TXT", "Z.TXT"}));
}

TEST_F(FileOps, SuperDirectoryCurrentFileUsesItsOwnDirectory) {
  makeFile("DOS/X.TXT", 10);
  makeFile("UTIL/X.TXT", 10);
  makeFile("UTIL/Y.TXT", 10);
  show("C:\\");
  showSuperDirectory(0, 1, 0);
  barOn("Y.TXT");
  keys({'Y'});
  fileOperationCommand('D');
  EXPECT_FALSE(exists("UTIL/Y.TXT"));
  EXPECT_TRUE(exists("DOS/X.TXT"));
  EXPECT_TRUE(exists("UTIL/X.TXT"));
}

// An archive listing's members are not files of the disk.
TEST_F(FileOps, AttributesOfAnArchiveListingAreLeftAlone) {
  makeFile("A.TXT", 10);
  show("C:\\");
  barOn("A.TXT");
  windows[0].archiveType = 2;
  fileOperationCommand(keyShiftF3);
  EXPECT_EQ(consoleStarvedReads(), 0);
}

struct AttributeCase {
  KeyCode key;
  uint8_t before;
  uint8_t after;
};

TEST_F(FileOps, AttributeKeysSetAndClearTheirBit) {
  if (!xattrsWork()) GTEST_SKIP() << "the temporary directory refuses user extended attributes";
  const AttributeCase cases[] = {
      {keyShiftF1, 0, attrArchive},
      {keyShiftF2, attrArchive | attrHidden, attrHidden},
      {keyShiftF3, attrArchive, attrArchive | attrHidden},
      {keyShiftF3, attrReadOnly, attrReadOnly | attrHidden},  // read-only kept
      {keyShiftF4, attrHidden | attrSystem, attrSystem},
      {keyShiftF5, attrArchive, attrArchive | attrReadOnly},
      {keyShiftF6, attrReadOnly | attrSystem, attrSystem},
      {keyCtrlF1, 0, attrSystem},
      {keyCtrlF2, attrSystem | attrArchive, attrArchive},
  };
  makeFile("F.TXT", 10);
  for (const AttributeCase& c : cases) {
    SCOPED_TRACE(c.key);
    ASSERT_EQ(dosSetAttr("C:\\F.TXT", c.before), dosOk);
    show("C:\\");
    barOn("F.TXT");
    keys({'Y'});
    fileOperationCommand(c.key);
    EXPECT_EQ(diskAttr("C:\\F.TXT"), c.after);
    EXPECT_EQ(record(0, indexOf(0, "F.TXT")).attrib, c.after);
  }
  EXPECT_EQ(consoleStarvedReads(), 0);
}

// The message row as the critical-error handler found it.
std::string rowAtDiskError;
void keepMessageRow(int, uint16_t) { rowAtDiskError = gridRowBytes(consoleGrid(), 1); }

struct ProgressCase {
  KeyCode key;
  const char* words;
};

// Each file's path follows the progress words on the message line while
// it is worked on: here the drive goes away under the command, and the
// disk error finds the line as it was.
TEST_F(FileOps, ProgressLineNamesTheFileInWork) {
  const ProgressCase cases[] = {
      {'D', "Deleting"},
      {keyShiftF1, "Setting archive bit of"},
      {keyShiftF2, "Clearing archive bit of"},
      {keyShiftF3, "Hiding"},
      {keyShiftF4, "Un-Hiding"},
      {keyShiftF5, "Protecting"},
      {keyShiftF6, "Un-Protecting"},
      {keyCtrlF1, "Setting system attribute ON for"},
      {keyCtrlF2, "Setting system attribute OFF for"},
  };
  makeFile("DOS/F.TXT", 10);
  dosSetCriticalErrorHandler(keepMessageRow);
  const fs::path away = driveC.string() + "-away";
  for (const ProgressCase& c : cases) {
    SCOPED_TRACE(c.words);
    show("C:\\DOS");
    barOn("F.TXT");
    keys({'Y'});
    rowAtDiskError.clear();
    fs::rename(driveC, away);
    fileOperationCommand(c.key);
    fs::rename(away, driveC);
    const std::string start = std::string(" ") + c.words + " file ";
    ASSERT_EQ(rowAtDiskError.size(), 80u);
    EXPECT_EQ(rowAtDiskError, start + "C:\\DOS\\F.TXT" + std::string(80 - start.size() - 12, ' '));
    EXPECT_EQ(cell(1, 1).attr, color(colorNormalMessage));
    EXPECT_TRUE(exists("DOS/F.TXT"));
  }
  dosSetCriticalErrorHandler(nullptr);
}

// A path longer than the rest of the line is cut at its end instead of
// running into the windows.
TEST_F(FileOps, LongPathIsCutAtTheEndOfTheLine) {
  const std::string deep = "DIRECTRY/ANOTHER/THIRDONE/FOURTH/FIFTHDIR/F.TXT";
  makeFile(deep, 10);
  dosSetCriticalErrorHandler(keepMessageRow);
  show("C:\\DIRECTRY\\ANOTHER\\THIRDONE\\FOURTH\\FIFTHDIR");
  barOn("F.TXT");
  keys({'Y'});
  const fs::path away = driveC.string() + "-away";
  fs::rename(driveC, away);
  fileOperationCommand(keyCtrlF2);
  fs::rename(away, driveC);
  dosSetCriticalErrorHandler(nullptr);
  const std::string start = " Setting system attribute OFF for file ";
  const std::string path = "C:\\DIRECTRY\\ANOTHER\\THIRDONE\\FOURTH\\FIFTHDIR\\F.TXT";
  EXPECT_EQ(rowAtDiskError, start + path.substr(0, 79 - start.size()) + " ");
}

TEST_F(FileOps, ProtectReachesTheHostPermissions) {
  makeFile("F.TXT", 10);
  show("C:\\");
  barOn("F.TXT");
  keys({'Y'});
  fileOperationCommand(keyShiftF5);
  EXPECT_EQ(fs::status(driveC / "F.TXT").permissions() & fs::perms::owner_write, fs::perms::none);
  barOn("F.TXT");
  keys({'Y'});
  fileOperationCommand('D');
  EXPECT_TRUE(exists("F.TXT")) << "a protected file is not deleted";
  barOn("F.TXT");
  keys({'Y'});
  fileOperationCommand(keyShiftF6);
  EXPECT_NE(fs::status(driveC / "F.TXT").permissions() & fs::perms::owner_write, fs::perms::none);
}

// The record's archive-extension mark stays in the record and never
// reaches the disk; a directory and a missing file keep their records.
TEST_F(FileOps, SetFileAttributeWritesOnlyDosBits) {
  if (!xattrsWork()) GTEST_SKIP() << "the temporary directory refuses user extended attributes";
  makeFile("PACK.ZIP", 10);
  makeFile("GONE.TXT", 10);
  makeDir("SUB");
  show("C:\\");
  const int pack = indexOf(0, "PACK.ZIP");
  ASSERT_EQ(record(0, pack).attrib, attrArchive | attrArchiveMark);
  setFileAttribute(keyShiftF3, pack, "C:\\PACK.ZIP");
  EXPECT_EQ(record(0, pack).attrib, attrArchive | attrHidden | attrArchiveMark);
  EXPECT_EQ(diskAttr("C:\\PACK.ZIP"), attrArchive | attrHidden);
  char stored[16] = {};
  ASSERT_GT(getxattr((driveC / "PACK.ZIP").c_str(), "user.DOSATTRIB", stored, sizeof stored - 1), 0);
  EXPECT_STREQ(stored, "0x22");

  const int gone = indexOf(0, "GONE.TXT");
  fs::remove(driveC / "GONE.TXT");
  setFileAttribute(keyCtrlF1, gone, "C:\\GONE.TXT");
  EXPECT_EQ(record(0, gone).attrib, attrArchive);

  const int sub = indexOf(0, "SUB");
  setFileAttribute(keyShiftF3, sub, "C:\\SUB");
  EXPECT_EQ(diskAttr("C:\\SUB"), attrDirectory);
}

// A host name with a leading dot is hidden for good: Hide keeps it so and
// Un-Hide is refused, leaving the file and its record hidden.
TEST_F(FileOps, DotFileStaysHidden) {
  makeFile(".profile", 10);
  show("C:\\");
  std::string name;
  for (const std::string& n : names(0))
    if (n.find('~') != std::string::npos) name = n;
  ASSERT_FALSE(name.empty()) << "the dot-file is listed under an alias";
  for (KeyCode key : {KeyCode{keyShiftF3}, KeyCode{keyShiftF4}}) {
    barOn(name);
    keys({'Y'});
    fileOperationCommand(key);
    EXPECT_TRUE(diskAttr("C:\\" + name) & attrHidden);
    EXPECT_TRUE(record(0, indexOf(0, name)).attrib & attrHidden);
  }
  EXPECT_TRUE(exists(".profile"));
}

}  // namespace
