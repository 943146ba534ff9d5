// The super directory and the directory tree on a real temporary tree
// mapped as drive C: the walk's tree lines and paths, its limits, the
// window it fills, the title line that follows the bar, the S command and
// the start-up's *D values.
#include "windows/state.h"
#include "windows/superdir.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "main/mainloop.h"
#include "main/startup.h"
#include "ui/keys.h"
#include "windowfixture.h"

namespace {

// A tree line as the table holds it: padded with blanks to 38.
std::string padded(const std::string& line) { return line + std::string(38 - line.size(), ' '); }

class SuperDirTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    resetTreeState();
  }

  // The directory each listed file came from, "C:\DOS\README.TXT" style.
  static std::set<std::string> listedPaths(int window) {
    std::set<std::string> paths;
    for (int i = 0; i <= windows[window].lastIndex; ++i) {
      FileRecord r = record(window, i);
      std::string dir = dirTable[r.dirIndex].dirPath;
      if (dir.back() != '\\') dir += '\\';
      char name[13];
      unpackName(r, name);
      paths.insert(dir + name);
    }
    return paths;
  }

  static std::string titleLine(int window) { return text(windows[window].topRow - 1, windows[window].left, 38); }
  // The title text, blanks around it removed.
  static std::string title(int window) {
    std::string t = titleLine(window);
    size_t first = t.find_first_not_of(' ');
    return first == std::string::npos ? "" : t.substr(first, t.find_last_not_of(' ') - first + 1);
  }
};

TEST_F(SuperDirTest, TreeLinesAndPathsOfTheWalk) {
  makeDir("UTIL");
  makeDir("DOS/SUB");
  buildTree("C:\\");
  ASSERT_EQ(dirCount, 4);
  EXPECT_STREQ(dirTable[0].dirPath, "");
  const char* const expected[][2] = {
      {" C:\\", "C:\\"},
      {"  \xC3\xC4\xC4" "DOS", "C:\\DOS"},
      {"  \xB3  \xC0\xC4\xC4" "SUB", "C:\\DOS\\SUB"},
      {"  \xC0\xC4\xC4" "UTIL", "C:\\UTIL"},
  };
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(dirTable[i + 1].treeLine, padded(expected[i][0]));
    EXPECT_STREQ(dirTable[i + 1].dirPath, expected[i][1]);
  }
}

// Levels take three columns each; under a parent path shorter than that
// the drawing is cut short, and a deeper group's line goes on past the
// last of an ancestor's group only where that group goes on.
TEST_F(SuperDirTest, TreeLinesOfDeeperAndShortNamedGroups) {
  makeDir("A/B");
  makeDir("A/C/D");
  makeDir("ZZ/XX");
  buildTree("C:\\");
  std::vector<std::string> lines;
  for (int i = 1; i <= dirCount; ++i) lines.push_back(dirTable[i].treeLine);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       padded(" C:\\"),
                       padded("  \xC3\xC4\xC4" "A"),
                       padded("  \xB3  \xC3" "B"),
                       padded("  \xB3  \xC0" "C"),
                       padded("  \xB3     D"),
                       padded("  \xC0\xC4\xC4" "ZZ"),
                       padded("     \xC0\xC4" "XX"),
                   }));
  EXPECT_STREQ(dirTable[5].dirPath, "C:\\A\\C\\D");
}

TEST_F(SuperDirTest, SuperDirectoryListsTheFilesOfEveryDirectory) {
  makeFile("ROOT.TXT", 1000);
  makeFile("DOS/README.TXT", 2048);
  makeFile("DOS/SUB/DEEP.COM", 4096);
  makeFile("UTIL/TOOL.EXE", 10);
  makeFile("UTIL/PACK.ZIP", 10);
  show("C:\\");
  showSuperDirectory(0, 1, 0);

  const WindowState& state = windows[0];
  EXPECT_STREQ(state.path, "");
  EXPECT_EQ(state.lastIndex, 4);
  EXPECT_EQ(state.dirBytes, 1000 + 2048 + 4096 + 10 + 10);
  EXPECT_EQ(listedPaths(0), (std::set<std::string>{"C:\\ROOT.TXT", "C:\\DOS\\README.TXT", "C:\\DOS\\SUB\\DEEP.COM",
                                                    "C:\\UTIL\\TOOL.EXE", "C:\\UTIL\\PACK.ZIP"}));
  // No parent line, no directories; the archive mark as in any window.
  for (int i = 0; i <= state.lastIndex; ++i) EXPECT_FALSE(record(0, i).attrib & attrDirectory);
  EXPECT_TRUE(record(0, indexOf(0, "PACK.ZIP")).attrib & attrArchiveMark);
  EXPECT_EQ(int64_t{record(0, indexOf(0, "DEEP.COM")).size}, 4096);
  // A re-read of the same window walks the disk again.
  makeFile("DOS/NEW.TXT", 1);
  loadWindow("", 0, 0);
  EXPECT_EQ(windows[0].lastIndex, 5);
  EXPECT_TRUE(listedPaths(0).count("C:\\DOS\\NEW.TXT"));
}

TEST_F(SuperDirTest, MaskedSuperDirectoryAndTheTitleFollowingTheBar) {
  fileMask = "*.TXT";
  sortState.key = sortByPath;
  makeFile("A.TXT", 1);
  makeFile("B.DOC", 1);
  makeFile("DOS/C.TXT", 1);
  makeFile("DOS/D.COM", 1);
  makeFile("DOS/SUB/E.TXT", 1);
  show("C:\\");
  showSuperDirectory(0, 1, 0);
  EXPECT_EQ(names(0), (std::vector<std::string>{"A.TXT", "C.TXT", "E.TXT"}));

  // The title is "*" and the entry's directory, centred in colors9.
  EXPECT_EQ(titleLine(0), std::string(17, ' ') + "*C:\\" + std::string(17, ' '));
  EXPECT_EQ(cell(3, 1).attr, color(colorWindowBorders));
  moveDown();
  EXPECT_EQ(title(0), "*C:\\DOS");
  EXPECT_EQ(titleLine(0).find('*'), size_t{15});
  moveDown();
  EXPECT_EQ(title(0), "*C:\\DOS\\SUB");
  moveUp();
  EXPECT_EQ(title(0), "*C:\\DOS");
  // A repaint of the whole window keeps the bar's directory.
  windows[0].cursorRow = static_cast<int16_t>(activeRow());
  refreshScreen(0, refreshDrawLeft | refreshDrawRight);
  EXPECT_EQ(title(0), "*C:\\DOS");
  EXPECT_EQ(listRow(0, 1).substr(0, 13), " C        TXT");
  EXPECT_EQ(cell(5, 1).attr, color(colorSelectedFile));
}

TEST_F(SuperDirTest, HiddenAndMarkedDirectoriesAreNotWalked) {
  makeFile("SHOWN/A.TXT", 1);
  makeFile(".hidden/B.TXT", 1);
  makeFile("RO/C.TXT", 1);
  makeFile("NESTED/.secret/D.TXT", 1);
  fs::permissions(driveC / "RO", fs::perms::owner_write, fs::perm_options::remove);
  show("C:\\");
  showSuperDirectory(0, 0, 0);
  fs::permissions(driveC / "RO", fs::perms::owner_write, fs::perm_options::add);
  EXPECT_EQ(listedPaths(0), (std::set<std::string>{"C:\\SHOWN\\A.TXT"}));
  std::vector<std::string> paths;
  for (int i = 1; i <= dirCount; ++i) paths.push_back(dirTable[i].dirPath);
  EXPECT_EQ(paths, (std::vector<std::string>{"C:\\", "C:\\NESTED", "C:\\SHOWN"}));
}

// Links to directories (to the directory itself, its parent, a sibling)
// are not walked through: every file once, and no tree repeated.
TEST_F(SuperDirTest, LinkedDirectoriesAreNotWalked) {
  makeFile("DIR/A.TXT", 1);
  makeFile("OTHER/B.TXT", 1);
  fs::create_directory_symlink(".", driveC / "DIR/SELF");
  fs::create_directory_symlink("..", driveC / "DIR/UP");
  fs::create_directory_symlink("../OTHER", driveC / "DIR/SIBLING");
  show("C:\\");
  showSuperDirectory(0, 0, 0);
  EXPECT_EQ(listedPaths(0), (std::set<std::string>{"C:\\DIR\\A.TXT", "C:\\OTHER\\B.TXT"}));
  EXPECT_EQ(windows[0].lastIndex, 1) << "each file once";
  EXPECT_EQ(dirCount, 3);
}

TEST_F(SuperDirTest, OnlyTheFirst99DirectoriesAreWalked) {
  // Ten groups of eleven keep the pending list short: the walk stops at the
  // 99th directory, the first subdirectory of the ninth group.
  for (int g = 0; g < 10; ++g) {
    std::string group = "G" + std::to_string(g);
    makeFile(group + "/FILE.TXT", 1);
    for (int s = 0; s < 11; ++s) makeFile(group + "/S" + std::to_string(10 + s) + "/FILE.TXT", 1);
  }
  show("C:\\");
  showSuperDirectory(0, 0, 0);
  EXPECT_EQ(dirCount, 99);
  EXPECT_STREQ(dirTable[98].dirPath, "C:\\G8");
  EXPECT_STREQ(dirTable[99].dirPath, "C:\\G8\\S10");
  std::set<std::string> paths = listedPaths(0);
  EXPECT_EQ(paths.size(), 98u);
  EXPECT_TRUE(paths.count("C:\\G8\\S10\\FILE.TXT"));
  EXPECT_FALSE(paths.count("C:\\G8\\S11\\FILE.TXT"));
  EXPECT_FALSE(paths.count("C:\\G9\\FILE.TXT"));

  // A later walk of a smaller disk is not misled by the cut-off groups.
  for (int g = 1; g < 10; ++g) fs::remove_all(driveC / ("G" + std::to_string(g)));
  for (int s = 11; s < 21; ++s) fs::remove_all(driveC / "G0" / ("S" + std::to_string(s)));
  buildTree("C:\\");
  ASSERT_EQ(dirCount, 3);
  EXPECT_EQ(dirTable[2].treeLine, padded("  \xC0\xC4\xC4" "G0"));
  EXPECT_EQ(dirTable[3].treeLine, padded("     \xC0\xC4" "S10"));
}

TEST_F(SuperDirTest, DirectoriesFoundWhile50ArePendingAreNotEntered) {
  for (int d = 0; d < 55; ++d) makeFile("D" + std::to_string(10 + d) + "/F.TXT", 1);
  show("C:\\");
  showSuperDirectory(0, 0, 0);
  // The root and the 50 directories that found room.
  EXPECT_EQ(dirCount, 51);
  EXPECT_EQ(listedPaths(0).size(), 50u);
  // The group counts only the directories taken, so the last drawn is the
  // group's last.
  EXPECT_EQ(std::string(dirTable[50].treeLine).substr(0, 5), "  \xC3\xC4\xC4");
  EXPECT_EQ(std::string(dirTable[51].treeLine).substr(0, 5), "  \xC0\xC4\xC4");
}

TEST_F(SuperDirTest, RecordsStopAtMaxfiles) {
  releaseStore();
  openStore(5);
  for (int f = 0; f < 3; ++f) makeFile("F" + std::to_string(f) + ".TXT", 100);
  for (int f = 0; f < 3; ++f) makeFile("SUB/G" + std::to_string(f) + ".TXT", 100);
  show("C:\\");
  showSuperDirectory(0, 0, 0);
  EXPECT_EQ(windows[0].lastIndex, 3);
  EXPECT_EQ(windows[0].dirBytes, 400);
  // The walk itself goes on: the directory is in the tree.
  EXPECT_EQ(dirCount, 2);
}

TEST_F(SuperDirTest, VolumeLabelInTheHeaderAndAmongTheRootsFiles) {
  setenv("VELTRANO_LABELS", "C=BACKUPDISK1", 1);
  mapDrives("C=" + driveC.string());
  makeFile("A.TXT", 1);
  show("C:\\");
  showSuperDirectory(0, 1, 0);
  EXPECT_STREQ(windows[0].volumeLabel, "BACKUPDISK1");
  EXPECT_EQ(text(2, 15, 11), "BACKUPDISK1");
  const int label = indexOf(0, "BACKUPDI.SK1");
  ASSERT_GE(label, 0);
  EXPECT_EQ(uint8_t{record(0, label).attrib}, attrVolume);
}

// A very deep tree: patterns too long for DOS are not entered, and tree
// lines never pass their 38 columns.
TEST_F(SuperDirTest, DeepTreesKeepToTheFieldSizes) {
  const std::string levels = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";
  std::string deep;
  for (char c : levels) deep += std::string(1, c) + "/";
  makeFile(deep + "F.TXT", 1);
  show("C:\\");
  showSuperDirectory(0, 0, 0);
  // 28 levels make a pattern of 63 characters; one more would not fit.
  EXPECT_EQ(dirCount, 1 + 28);
  std::string deepest = "C:";
  for (char c : levels.substr(0, 28)) deepest += std::string("\\") + c;
  EXPECT_EQ(dirTable[dirCount].dirPath, deepest);
  for (int i = 1; i <= dirCount; ++i) EXPECT_EQ(std::strlen(dirTable[i].treeLine), 38u);
}

TEST_F(SuperDirTest, TreeListPaintsTheTableIntoAWindow) {
  makeDir("DOS/SUB");
  makeDir("UTIL");
  show("C:\\");
  const std::vector<std::string> listed = names(0);
  // Without a super directory to fill, the walk leaves the windows alone.
  buildTree("C:\\");
  EXPECT_EQ(names(0), listed);
  WindowState& state = windows[1];
  state.lastIndex = dirCount;
  state.top = 1;
  drawTreeList(1);
  EXPECT_EQ(state.lastRow, 3);
  EXPECT_EQ(listRow(1, 0), padded(" C:\\"));
  EXPECT_EQ(listRow(1, 2), padded("  \xB3  \xC0\xC4\xC4" "SUB"));
  EXPECT_EQ(listRow(1, 4), std::string(38, ' '));
  EXPECT_EQ(cell(4, 41).attr, color(colorAppsText));
  EXPECT_EQ(cell(8, 41).attr, color(colorAppsText));
  EXPECT_EQ(screen.textAttr, color(colorNormalFile));
}

// A drive that is not ready: disk errors for the failed calls, the root in
// the table and nothing listed; the keys of the main loop find
// a window without entries.
TEST_F(SuperDirTest, DriveNotReadyLeavesAnEmptyWindow) {
  static int errors;
  errors = 0;
  dosSetCriticalErrorHandler([](int, uint16_t) { ++errors; });
  makeFile("A.TXT", 1);
  show("C:\\");
  std::snprintf(windows[0].path, sizeof windows[0].path, "A:\\");
  showSuperDirectory(0, 1, 0);
  dosSetCriticalErrorHandler(nullptr);
  EXPECT_GE(errors, 1);
  EXPECT_EQ(dirCount, 1);
  EXPECT_STREQ(dirTable[1].dirPath, "A:\\");
  EXPECT_EQ(windows[0].lastIndex, -1);
  for (KeyCode key : {KeyCode{keyDown}, KeyCode{keyEnd}, KeyCode{keyF9}, KeyCode{'T'}, KeyCode{keyPgDn}})
    runCommandKey(key);
  EXPECT_EQ(windows[0].taggedBytes, 0);
  EXPECT_EQ(windows[0].lastIndex, -1);
  EXPECT_EQ(consoleStarvedReads(), 0);
}

// The S command of the main loop.
class SuperDirCommandTest : public SuperDirTest {
 protected:
  void SetUp() override {
    SuperDirTest::SetUp();
    makeFile("A.TXT", 1);
    makeFile("DOS/B.TXT", 1);
    makeDir("OTHER");
    loadWindow("C:\\OTHER", 1, 0);
    show("C:\\");
  }
};

TEST_F(SuperDirCommandTest, AsksForTheDriveAndShowsItsFiles) {
  // Esc at the drive question leaves the window alone.
  consoleScriptKeys({keyEsc});
  runCommandKey('S');
  EXPECT_STREQ(windows[0].path, "C:\\");
  consoleScriptKeys({'c'});
  runCommandKey('s');
  EXPECT_STREQ(windows[0].path, "");
  EXPECT_EQ(activeWindow, 0);
  EXPECT_EQ(names(0).size(), 2u);
  EXPECT_EQ(title(0), "*C:\\");
  EXPECT_EQ(cell(4, 1).attr, color(colorSelectedFile));
  EXPECT_EQ(consoleStarvedReads(), 0);
}

TEST_F(SuperDirCommandTest, OnlyOneWindowCanBeASuperDirectory) {
  consoleScriptKeys({'C'});
  runCommandKey('S');
  runCommandKey(keyRight);
  runCommandKey('S');
  EXPECT_STREQ(windows[1].path, "C:\\OTHER");
  EXPECT_EQ(consoleStarvedReads(), 0);
  // Once the left window lists a directory again, the right one may.
  runCommandKey(keyLeft);
  loadWindow("C:\\DOS", 0, 1);
  runCommandKey(keyRight);
  consoleScriptKeys({'C'});
  runCommandKey('S');
  EXPECT_STREQ(windows[1].path, "");
}

// A new file mask re-reads both windows: the super directory walks the disk
// again while the bar stays in the other window.
TEST_F(SuperDirCommandTest, MaskChangeReReadsTheSuperDirectoryBesideTheActiveWindow) {
  makeFile("OTHER/X.DOC", 1);
  makeFile("OTHER/Y.TXT", 1);
  loadWindow("C:\\OTHER", 1, 0);
  consoleScriptKeys({'C'});
  runCommandKey('S');
  runCommandKey(keyRight);
  runCommandKey(keyDown);
  consoleScriptKeys({'*', '.', 'T', 'X', 'T', keyEnter});
  runCommandKey(keyShiftF10);
  EXPECT_EQ(activeWindow, 1);
  EXPECT_EQ(names(0).size(), 3u);  // A.TXT, DOS\B.TXT, OTHER\Y.TXT
  EXPECT_EQ(title(0), "*C:\\");
  EXPECT_EQ(cell(4, 1).attr, color(colorNormalFile));
  EXPECT_EQ(activeRow(), 0);
  EXPECT_EQ(cell(4, 41).attr, color(colorSelectedFile));
}

TEST_F(SuperDirCommandTest, SwitchedOffNewPathKeysSwitchOffSOnTheirSide) {
  const struct {
    int window;
    int offBit;  // 11 is F5, 12 is F6
    bool shown;
  } cases[] = {{0, 11, false}, {1, 12, false}, {0, 12, true}, {1, 11, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "window " << c.window << ", bit " << c.offBit);
    settings.featureOff = {};
    settings.featureOff[c.offBit] = 1;
    loadWindow("C:\\", 0, 0);
    loadWindow("C:\\OTHER", 1, 0);
    refreshScreen(c.window, refreshDrawLeft | refreshDrawRight);
    consoleScriptKeys(c.shown ? std::vector<KeyCode>{'C'} : std::vector<KeyCode>{' '});
    runCommandKey('S');
    EXPECT_EQ(windows[c.window].path[0] == 0, c.shown);
    // The deactivation message took its key.
    EXPECT_FALSE(keyAvailable());
    EXPECT_EQ(consoleStarvedReads(), 0);
  }
}

// The start-up's *D values, through the whole start-up.
class SuperDirStartTest : public ::testing::Test {
 protected:
  fs::path root;

  void SetUp() override {
    root = freshTestDirectory("superstart");
    fs::create_directories(root / "c" / "CDIR");
    fs::create_directories(root / "d" / "DDIR");
    std::ofstream(root / "c" / "CDIR" / "C.TXT") << "c";
    std::ofstream(root / "d" / "DDIR" / "D.TXT") << "d";
    mapDrivesFromC("C=" + (root / "c").string() + ";D=" + (root / "d").string());
    prepareStartup(25);
    storeHooks.print = [](const char*) {};
    startupHooks.print = [](const char*) {};
    startupHooks.exit = [](int) {};
  }

  void TearDown() override {
    closeStoreAndScreen();
    resetStartupHooks();
    removeTestDirectory(root);
  }

  bool start(const std::string& comlist) {
    std::ofstream(root / "c" / "COMLIST.TXT") << comlist;
    char name[] = "veltrano";
    char* argv[] = {name};
    return findConfigFile(1, argv) && configureAndStart();
  }

  static std::string firstName(int window) {
    FileRecord r;
    getRecord(window, 0, r);
    char name[13];
    unpackName(r, name);
    return name;
  }
};

TEST_F(SuperDirStartTest, StarredLeftAndRightGiveTheLeftSuperDirectoryOnly) {
  ASSERT_TRUE(start("leftdir=*C\r\nrightdir=*D\r\n"));
  EXPECT_STREQ(windows[0].path, "");
  EXPECT_EQ(windows[0].lastIndex, 1);  // C.TXT and COMLIST.TXT
  EXPECT_STREQ(dirTable[1].dirPath, "C:\\");
  EXPECT_EQ(windows[1].lastIndex, -1);
  EXPECT_EQ(activeWindow, 0);
  EXPECT_NE(gridRowBytes(consoleGrid(), 3).find("*C:\\"), std::string::npos);
}

TEST_F(SuperDirStartTest, StarredRightAloneGivesTheRightSuperDirectory) {
  ASSERT_TRUE(start("rightdir=*D\r\n"));
  EXPECT_STREQ(windows[1].path, "");
  EXPECT_EQ(windows[1].lastIndex, 0);
  EXPECT_EQ(firstName(1), "D.TXT");
  EXPECT_STREQ(dirTable[1].dirPath, "D:\\");
  EXPECT_STREQ(windows[0].path, "C:\\");
  EXPECT_EQ(activeWindow, 0);
  EXPECT_NE(gridRowBytes(consoleGrid(), 3).substr(41).find("*D:\\DDIR"), std::string::npos);
  // The bar goes to the right window's first entry.
  runCommandKey(keyRight);
  EXPECT_EQ(activeWindow, 1);
  EXPECT_EQ(activeRow(), 0);
  EXPECT_EQ(consoleGrid().at(4, 42).attr, color(colorSelectedFile));
}

}  // namespace
