// Entering entries of a window and typing new paths for a window.
#include "windows/entering.h"

#include <ostream>

#include "main/startup.h"
#include "ui/dialogs.h"
#include "ui/keys.h"
#include "windowfixture.h"
#include "windows/state.h"
#include "windows/superdir.h"

namespace {

// Drives C: and D: on temporary folders, names sorted so listings have a
// known order, and the program's own critical-error handler.
class Entering : public WindowTest {
 protected:
  // Host folder for drive D:, a sibling of C:'s folder (for /tmp/x it is /tmp/x-d), removed again
  // in TearDown.
  fs::path driveD;

  void SetUp() override {
    WindowTest::SetUp();
    // Built from driveC's text, so it is only correct once WindowTest::SetUp has run.
    driveD = driveC.string() + "-d";
    fs::create_directories(driveD);
    // mapDrives replaces the whole map, so C: has to be named again together with D:.
    mapDrives("C=" + driveC.string() + ";D=" + driveD.string());
    // The drive table is filled again after the new map so that the drive list includes D:.
    fillDriveTable();
    sortState.key = sortByName;
    mouseInit();
    resetTreeState();
    // The program's handler is installed so that the tests for drive A: see the program's
    // disk-error message; TearDown removes it first.
    dosSetCriticalErrorHandler(criticalErrorHandler);
  }
  void TearDown() override {
    dosSetCriticalErrorHandler(nullptr);
    WindowTest::TearDown();
    std::error_code ignored;
    // The error code makes the removal quiet if the folder is already gone.
    fs::remove_all(driveD, ignored);
  }

  // Takes a '/'-separated path relative to D:'s host folder and creates every missing level.
  void makeDirD(const std::string& relative) { fs::create_directories(driveD / relative); }

  // Both windows read and drawn, `active` holding the bar on row 0.
  static void showBoth(const char* left, const char* right, int active = 0) {
    loadWindow(left, 0, 0);
    loadWindow(right, 1, 0);
    // The bar's window is set before the refresh so that the bar is drawn there.
    activeWindow = static_cast<int16_t>(active);
    refreshScreen(active, refreshDrawLeft | refreshDrawRight);
  }

  // A typed answer for the input box, ended by Enter.
  static void answer(const std::string& text) {
    std::vector<KeyCode> codes;
    // Each character becomes its byte value as a key code; going through uint8_t keeps bytes above
    // 127 from turning negative.
    for (char c : text) codes.push_back(static_cast<uint8_t>(c));
    codes.push_back(keyEnter);
    // The queued keys are read by the input box that enterNewPath opens.
    consoleScriptKeys(codes);
  }

  // Copies the window's path into a std::string, so the EXPECT_EQ checks compare text and not
  // pointers.
  static std::string path(int window) { return windows[window].path; }
};

struct ParentCase {
  const char* shown;
  const char* expected;
};

TEST_F(Entering, ParentLineShowsTheDirectoryAbove) {
  makeDir("DOS/SUB");
  // One level up from a two-level directory, and from one level down to the root, which keeps its
  // backslash.
  const ParentCase cases[] = {{"C:\\DOS\\SUB", "C:\\DOS"}, {"C:\\DOS", "C:\\"}};
  for (const ParentCase& c : cases) {
    showBoth(c.shown, "D:\\");
    // Entry 0 must be the parent line, or the enterEntry(0) call below would test something else.
    ASSERT_EQ(nameOf(0, 0), "<PARENT>");
    // F3 names the left window, so the parent loads there and the bar stays put; winLeft shows the
    // text window is back on window 0.
    enterEntry(0, keyF3);
    EXPECT_EQ(path(0), c.expected) << c.shown;
    EXPECT_EQ(activeWindow, 0);
    EXPECT_EQ(screen.winLeft, windows[0].left);
  }
}

TEST_F(Entering, ParentLineOfAnArchiveShowsTheDirectoryThatHoldsIt) {
  makeDir("ARC");
  showBoth("C:\\", "D:\\");
  // An archive listing as the archive reader leaves it: the parent line
  // and a member.
  WindowState& state = windows[0];
  std::snprintf(state.path, sizeof state.path, "C:\\ARC\\PACK.ZIP");
  // A nonzero archiveType marks the listing as an archive; the check at the end expects it back at
  // 0 once a directory is shown.
  state.archiveType = 2;
  FileRecord parent;
  packName(parent, "<PARENT>");
  parent.attrib = attrDirectory;
  putRecord(0, 0, parent);
  FileRecord member;
  packName(member, "SUBDIR");
  member.attrib = attrDirectory;
  putRecord(0, 1, member);
  // lastIndex is the index of the last entry, so 1 means two entries, 0 and 1.
  state.lastIndex = 1;

  enterEntry(1, keyF3);
  EXPECT_EQ(path(0), "C:\\ARC\\PACK.ZIP") << "members are not entered";
  enterEntry(0, keyF3);
  EXPECT_EQ(path(0), "C:\\ARC");
  EXPECT_EQ(windows[0].archiveType, 0);
}

TEST_F(Entering, SubdirectoryOpensInTheWindowTheKeyNames) {
  makeDir("DOCS/OLD");
  showBoth("C:\\", "D:\\");
  // With F4 the directory loads into the right window and the bar moves there; the second F4 goes
  // one level deeper from the right window.
  enterEntry(indexOf(0, "DOCS"), keyF4);
  EXPECT_EQ(path(1), "C:\\DOCS");
  EXPECT_EQ(path(0), "C:\\");
  EXPECT_EQ(activeWindow, 1);
  enterEntry(indexOf(1, "OLD"), keyF4);
  EXPECT_EQ(path(1), "C:\\DOCS\\OLD");
}

TEST_F(Entering, APathShownInTheOtherWindowMovesTheBarThere) {
  makeDir("DOCS");
  showBoth("C:\\", "C:\\DOCS");
  // A sentinel value: had the right window been read again, dirBytes would have been recomputed,
  // so an unchanged value shows only the bar moved.
  windows[1].dirBytes = 12345;  // a re-read would reset it
  enterEntry(indexOf(0, "DOCS"), keyF4);
  EXPECT_EQ(activeWindow, 1);
  EXPECT_EQ(windows[1].dirBytes, 12345);
  EXPECT_EQ(path(0), "C:\\");
  // F3 means the left window, but the right one shows it already.
  activateWindow(0);
  enterEntry(indexOf(0, "DOCS"), keyF3);
  EXPECT_EQ(activeWindow, 1);
  EXPECT_EQ(path(0), "C:\\");
}

TEST_F(Entering, FilesAreNotEntered) {
  makeFile("README.TXT", 10);
  showBoth("C:\\", "D:\\");
  enterEntry(indexOf(0, "README.TXT"), keyF4);
  EXPECT_EQ(path(1), "D:\\");
  EXPECT_EQ(activeWindow, 0);
}

TEST_F(Entering, DrivesLineShowsTheDriveList) {
  showBoth("C:\\", "D:\\");
  ASSERT_EQ(nameOf(0, 0), "<DRIVES>");
  enterEntry(0, keyF3);
  EXPECT_EQ(path(0), "<DRIVES>");
  EXPECT_EQ(names(0), (std::vector<std::string>{"[A]", "[C]", "[D]"}));
  EXPECT_EQ(activeWindow, 0);
}

TEST_F(Entering, DrivesLineChangesNothingWhileTheOtherWindowShowsTheDriveList) {
  showBoth("C:\\", "D:\\");
  // With the right window already showing the drive list, the left window's drives line does
  // nothing.
  buildDriveList(1);
  enterEntry(0, keyF3);
  EXPECT_EQ(path(0), "C:\\");
  EXPECT_EQ(path(1), "<DRIVES>");
  EXPECT_EQ(activeWindow, 0);
}

TEST_F(Entering, DriveOfTheDriveList) {
  makeDirD("UTIL");
  makeDirD("GAMES");
  showBoth("C:\\", "D:\\UTIL");
  buildDriveList(0);
  activateWindow(0);
  // D: is what the right window shows: the left window only takes the bar.
  enterEntry(indexOf(0, "[D]"), keyF3);
  EXPECT_EQ(path(0), "<DRIVES>");
  EXPECT_EQ(activeWindow, 0);
  // Another drive shows its current directory.
  ASSERT_EQ(dosChDir("D:\\GAMES"), dosOk);
  loadWindow("C:\\", 1, 0);
  activateWindow(0);
  enterEntry(indexOf(0, "[D]"), keyF3);
  EXPECT_EQ(path(0), "D:\\GAMES");
  EXPECT_EQ(activeWindow, 0);
}

TEST_F(Entering, DriveThatDoesNotAnswerShowsTheDiskErrorAndLoadsNothing) {
  showBoth("C:\\", "D:\\");
  buildDriveList(0);
  activateWindow(0);
  // No starved reads and no key left over show that the message consumed exactly the one queued
  // 'x'; diskError is back at 0 afterwards.
  consoleScriptKeys({'x'});  // for the disk-error message
  enterEntry(indexOf(0, "[A]"), keyF3);
  EXPECT_EQ(consoleStarvedReads(), 0);
  EXPECT_FALSE(keyAvailable()) << "the message waited for its key";
  EXPECT_EQ(path(0), "<DRIVES>");
  EXPECT_EQ(program.diskError, 0);
  EXPECT_EQ(activeWindow, 0);
  EXPECT_EQ(screen.winLeft, windows[0].left);
}

// A directory that cannot be entered says why, where the user could not
// tell: a DOS path past 63 characters, a directory nobody may search. The
// window stays where it was.
TEST_F(Entering, ADirectoryThatCannotBeEnteredSaysWhy) {
  // C:\ + 6 x (8 + 1) = 57 characters; one more directory of 8 passes 63.
  std::string deep;
  // Six components, /ABCDEFG0 to /ABCDEFG5, each 8 characters plus a separator.
  for (int i = 0; i < 6; ++i) deep += "/ABCDEFG" + std::to_string(i);
  // substr(1) drops the leading slash, because makeDir takes a relative path.
  makeDir(deep.substr(1) + "/TOOLONGX");
  makeDir("LOCKED");
  // Without permissions nobody may search LOCKED; the permissions are restored before the test
  // ends.
  fs::permissions(driveC / "LOCKED", fs::perms::none);
  std::string dosDeep = "C:";
  // Turns the host path into a DOS path: C:\ABCDEFG0\...\ABCDEFG5.
  for (char c : deep) dosDeep += c == '/' ? '\\' : c;
  struct Case {
    std::string shown;
    const char* entry;
    const char* message;
  };
  const Case cases[] = {
      {dosDeep, "TOOLONGX", "Path too long: DOS paths hold 63 characters at most. Press any key."},
      {"C:\\", "LOCKED", "Access denied. Press any key to continue."},
  };
  // The message row while the message waits for its key.
  static std::string shown;
  // The hooks are restored at the end so later tests see the original dialogs.
  const DialogHooks kept = dialogHooks;
  // Captures the message row, row 1 across all 80 columns, while the message is still displayed;
  // shown is static so the lambda can reach it without a capture.
  dialogHooks.messageAnswered = [] { shown = text(1, 0, 80); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    showBoth(c.shown.c_str(), "D:\\");
    // Cleared for each case so that an earlier message cannot satisfy the find.
    shown.clear();
    consoleScriptKeys({'x'});
    enterEntry(indexOf(0, c.entry), keyF3);
    EXPECT_EQ(consoleStarvedReads(), 0);
    EXPECT_FALSE(keyAvailable()) << "the message waited for its key";
    EXPECT_NE(shown.find(c.message), std::string::npos) << shown;
    EXPECT_EQ(path(0), c.shown);
    EXPECT_EQ(activeWindow, 0);
  }
  // A typed path to it, the same.
  showBoth("C:\\", "D:\\");
  shown.clear();
  // F5 sends the typed path to the left window.
  answer("C:\\LOCKED");
  consoleScriptKeys({'x'});
  enterNewPath(keyF5);
  EXPECT_EQ(consoleStarvedReads(), 0);
  EXPECT_NE(shown.find("Access denied. Press any key to continue."), std::string::npos) << shown;
  EXPECT_EQ(path(0), "C:\\");
  fs::permissions(driveC / "LOCKED", fs::perms::owner_all);
  dialogHooks = kept;
}

struct NewPathCase {
  const char* name;
  KeyCode key;
  const char* typed;
  const char* left;   // expected paths afterwards
  const char* right;  // nullptr: not looked at
  int active;
};
// Lets gtest name the case in failure output instead of dumping its bytes.
void PrintTo(const NewPathCase& c, std::ostream* out) { *out << c.name; }

class NewPath : public Entering, public ::testing::WithParamInterface<NewPathCase> {};

TEST_P(NewPath, LoadsOrMovesTheBar) {
  makeDirD("WORK");
  makeDirD("TOOLS");
  makeDirD("UTIL");
  makeDir("DOCS");
  makeFile("README.TXT", 10);
  // The smallest ZIP there is: its end record alone.
  std::ofstream(driveC / "PACK.ZIP", std::ios::binary) << std::string("PK\x05\x06", 4) << std::string(18, '\0');
  showBoth("D:\\WORK", "C:\\");
  // The drive-only answer "D:" must give D:'s current directory, UTIL here, and not the folder the
  // left window shows.
  ASSERT_EQ(dosChDir("D:\\UTIL"), dosOk);
  const NewPathCase& c = GetParam();
  answer(c.typed);
  enterNewPath(c.key);
  EXPECT_EQ(consoleStarvedReads(), 0);
  EXPECT_EQ(path(0), c.left);
  if (c.right != nullptr) {
    EXPECT_EQ(path(1), c.right);
  }
  EXPECT_EQ(activeWindow, c.active);
  // The text window must follow the bar into whichever window ends up active.
  EXPECT_EQ(screen.winLeft, windows[activeWindow].left);
}

// F5 targets the left window and F6 the right one. A rooted answer takes the target's drive, so
// "\TOOLS" with F5 on D:\WORK gives D:\TOOLS. A relative answer follows the active window, so
// "..\TOOLS" gives D:\TOOLS in the right window. A path the other window already shows only moves
// the bar there.
INSTANTIATE_TEST_SUITE_P(
    Answers, NewPath,
    ::testing::Values(
        NewPathCase{"RootedTakesTheTargetsDrive", keyF5, "\\TOOLS", "D:\\TOOLS", "C:\\", 0},
        NewPathCase{"RelativeToTheActiveWindow", keyF6, "..\\TOOLS", "D:\\WORK", "D:\\TOOLS", 1},
        NewPathCase{"FullPathInLowerCase", keyF6, "c:\\docs", "D:\\WORK", "C:\\DOCS", 1},
        NewPathCase{"DriveOnlyGivesItsCurrentDirectory", keyF5, "D:", "D:\\UTIL", "C:\\", 0},
        NewPathCase{"DriveOnlyShownInTheOtherWindow", keyF5, "C:", "D:\\WORK", "C:\\", 1},
        NewPathCase{"TrailingBackslashIsTheSamePath", keyF5, "C:\\", "D:\\WORK", "C:\\", 1},
        NewPathCase{"AnswerIsCutAtItsFirstBlank", keyF5, "\\TOOLS XYZ", "D:\\TOOLS", "C:\\", 0},
        NewPathCase{"MissingDirectoryChangesNothing", keyF5, "\\NOWHERE", "D:\\WORK", "C:\\", 0},
        NewPathCase{"PlainFileChangesNothing", keyF6, "C:\\README.TXT", "D:\\WORK", "C:\\", 0},
        NewPathCase{"WildcardChangesNothing", keyF6, "C:\\*.ZIP", "D:\\WORK", "C:\\", 0},
        NewPathCase{"UnknownDriveChangesNothing", keyF6, "Q:\\", "D:\\WORK", "C:\\", 0},
        NewPathCase{"ArchiveGoesToTheTarget", keyF6, "C:\\PACK.ZIP", "D:\\WORK", nullptr, 1}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(Entering, ArchiveAnswerRelativeToTheActiveWindow) {
  std::ofstream(driveC / "PACK.ZIP", std::ios::binary) << std::string("PK\x05\x06", 4) << std::string(18, '\0');
  makeFile("README.TXT", 10);
  showBoth("C:\\", "D:\\");
  answer("README.TXT");
  enterNewPath(keyF6);
  // The typed name is taken relative to the active window's C:\, so README.TXT is found but is no
  // archive.
  EXPECT_EQ(activeWindow, 0) << "a file that is not an archive changes nothing";
  EXPECT_EQ(path(1), "D:\\");
  answer("PACK.ZIP");
  enterNewPath(keyF6);
  EXPECT_EQ(activeWindow, 1);
  EXPECT_EQ(path(1), "C:\\PACK.ZIP");
  // The archive has no members, so its listing holds only the parent line.
  EXPECT_EQ(names(1), std::vector<std::string>{"<PARENT>"});
}

TEST_F(Entering, SuperDirectoryEntriesAndAnswersUseItsDrive) {
  makeDirD("SUB");
  makeDirD("TOOLS");
  makeDir("TOOLS");
  std::ofstream(driveD / "SUB" / "PACK.ZIP", std::ios::binary) << std::string("PK\x05\x06", 4) << std::string(18, '\0');
  showBoth("D:\\", "C:\\");
  // After this call the left window shows a super directory, whose path is the empty string.
  showSuperDirectory(0, 1, 0);
  ASSERT_EQ(path(0), "");
  ASSERT_GE(windows[0].lastIndex, 0);

  // An archive of the walk opens from the directory that holds it.
  enterEntry(indexOf(0, "PACK.ZIP"), keyF4);
  EXPECT_EQ(activeWindow, 1);
  std::string dir;
  ASSERT_EQ(dosGetCurDir(3, dir), dosOk);
  // The directory is reported without drive or leading backslash.
  EXPECT_EQ(dir, "SUB");

  // Rooted and relative answers take the super directory's drive.
  activateWindow(0);
  answer("\\TOOLS");
  enterNewPath(keyF6);
  EXPECT_EQ(path(1), "D:\\TOOLS");
  activateWindow(0);
  answer("SUB");
  enterNewPath(keyF6);
  EXPECT_EQ(path(1), "D:\\SUB");
  // The super directory stays in the left window while its answers load the right one.
  EXPECT_EQ(path(0), "");
}

TEST_F(Entering, OddAnswersLeaveWindowsOnRealPaths) {
  makeDirD("WORK");
  // Three components of 8 characters each: "\AAAAAAAA\BBBBBBBB\CCCCCCCC", 27 characters.
  const std::string deep = "\\" + std::string(8, 'A') + "\\" + std::string(8, 'B') + "\\" + std::string(8, 'C');
  const char* answers[] = {":",        "\\\\",     "..\\..\\..", "C:..",   "C:\\..\\..", "CON",
                           "NUL",      "<DRIVES>", "C:\\A.ZIP\\X", ".",      "Z:",          "@:",
                           "C:\\.\\.", "\\.ZIP",   "D:WORK",       "\\ \\", deep.c_str()};
  for (const char* typed : answers) {
    showBoth("D:\\WORK", "C:\\");
    answer(typed);
    enterNewPath(keyF6);
    EXPECT_EQ(consoleStarvedReads(), 0) << typed;
    for (int w = 0; w < 2; ++w) {
      const std::string shown = path(w);
      // A real path here means 3 to 63 characters, with a drive letter followed by ":\".
      EXPECT_TRUE(shown.size() >= 3 && shown.size() <= 63 && shown[1] == ':' && shown[2] == '\\')
          << typed << " left " << shown;
    }
    EXPECT_EQ(screen.winLeft, windows[activeWindow].left) << typed;
  }
}

TEST_F(Entering, EscLeavesEverything) {
  makeDirD("TOOLS");
  showBoth("C:\\", "D:\\");
  // Esc after a partly typed answer abandons the input, and the bar stays on row 0.
  consoleScriptKeys({'\\', 'T', keyEsc});
  enterNewPath(keyF5);
  EXPECT_EQ(path(0), "C:\\");
  EXPECT_EQ(activeWindow, 0);
  EXPECT_EQ(activeRow(), 0);
}

TEST_F(Entering, DriveWithoutADiskShowsTheDiskErrorAndChangesNothing) {
  showBoth("C:\\", "D:\\");
  moveDown();
  answer("A:");
  consoleScriptKeys({'x'});  // for the disk-error message
  enterNewPath(keyF5);
  EXPECT_EQ(consoleStarvedReads(), 0);
  EXPECT_FALSE(keyAvailable()) << "the message waited for its key";
  EXPECT_EQ(path(0), "C:\\");
  EXPECT_EQ(program.diskError, 0);
  EXPECT_EQ(activeWindow, 0);
  EXPECT_EQ(screen.winLeft, windows[0].left);
  // The text window's top row is also restored to window 0, along with its left edge.
  EXPECT_EQ(screen.winTop, windows[0].topRow);
}

}  // namespace
