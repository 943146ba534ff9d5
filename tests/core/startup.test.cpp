/*
 * Exercises the program's start-up, quitting and the commands the main loop handles, on a headless
 * console. StartupTest maps drives C: and D: onto a fresh temporary tree, sets the console height
 * and catches printed lines and exit codes in the two file globals. Each test then calls
 * findConfigFile and, if that succeeds, configureAndStart. QuitTest starts the program with
 * D:\OTHER in the active right window and points the last-directory variable at a file in the
 * tree. LoopCommandTest starts on a small tree sorted by name and sends command keys through
 * runCommandKey, scripting any answers beforehand with consoleScriptKeys.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "drivefixture.h"
#include "main/mainloop.h"
#include "main/program.h"
#include "main/startup.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "screen/screen.h"
#include "store/store.h"
#include "support/testdir.h"
#include "ui/keys.h"
#include "windows/commandbar.h"
#include "windows/directory.h"
#include "windows/display.h"
#include "windows/movement.h"
#include "windows/sorting.h"
#include "windows/state.h"

namespace fs = std::filesystem;

namespace {

// Both print hooks add to this one string, so a test sees the store's and the start-up's lines in
// the order they came.
std::string printed;
// -1 means the exit hook was never called; the hook only records the code, so the test keeps
// running.
int exitCode = -1;

// Drives C: and D: on fresh temporary directories, C:\ current, a headless
// console of the given height standing in for the terminal, and the
// start-up's lines and exit caught.
class StartupTest : public ::testing::Test {
 protected:
  fs::path root;

  void SetUp() override { prepare(25); }

  // LoopCommandTest calls this again, after TearDown, to rebuild everything with a different
  // console height.
  void prepare(int rows) {
    root = freshTestDirectory("start");
    fs::create_directory(root / "c");
    fs::create_directory(root / "d");
    // C: and D: map to the "c" and "d" folders under the fresh root.
    mapDrivesFromC("C=" + (root / "c").string() + ";D=" + (root / "d").string());
    prepareStartup(rows);
    printed.clear();
    exitCode = -1;
    // The lambdas capture nothing and reach the file globals directly.
    storeHooks.print = [](const char* text) { printed += text; };
    startupHooks.print = [](const char* text) { printed += text; };
    startupHooks.exit = [](int code) { exitCode = code; };
  }

  // The handler is unhooked first, and the test directory is removed last.
  void TearDown() override {
    dosSetCriticalErrorHandler(nullptr);
    closeStoreAndScreen();
    // QuitTest sets this; clearing it keeps later tests from writing a last-directory file.
    unsetenv("VELTRANO_LASTDIR");
    removeTestDirectory(root);
  }

  // Paths are relative to the root, so "c/..." lands on drive C:. Binary mode writes the text byte
  // for byte.
  void write(const std::string& relative, const std::string& text) {
    fs::create_directories((root / relative).parent_path());
    std::ofstream(root / relative, std::ios::binary) << text;
  }

  // main's first steps with the given arguments (program name first).
  static bool start(std::vector<std::string> args = {"veltrano"}) {
    // args is taken by value, so data() gives the writable char pointers argv needs, and they stay
    // valid for the whole call.
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    // When no command list is found, the exit hook has already recorded a code, and
    // configureAndStart is skipped.
    if (!findConfigFile(static_cast<int>(argv.size()), argv.data())) return false;
    return configureAndStart();
  }

  static std::string row(int r) { return gridRowBytes(consoleGrid(), r); }
  static std::string window(int w) { return windows[w].path; }
};

// With no command list, the temporary directory qztemp is made under C:\, and both windows take
// their default layout: screen rows 4 to 23, which is 20 rows, with the right window starting at
// column 41.
TEST_F(StartupTest, DefaultsWithoutACommandListFile) {
  ASSERT_TRUE(start());
  EXPECT_EQ(program.configPath, "");
  EXPECT_EQ(printed,
            "\nMaking VELTRANO temporary subdirectory C:\\qztemp\n"
            "\n\t\tUsing EXTENDED memory for file information"
            "\n\t\tReading Directories....Please Wait\n");
  EXPECT_TRUE(fs::is_directory(root / "c" / "qztemp"));
  EXPECT_EQ(exitCode, -1);
  EXPECT_EQ(settings.activeFeatures, 29);

  // The left window lists the current directory, the right one shows the
  // title picture; the command bar is on row 0.
  EXPECT_EQ(window(0), "C:\\");
  EXPECT_GE(windows[0].lastIndex, 0);
  // The right window holds no records; it shows the title picture instead.
  EXPECT_EQ(windows[1].lastIndex, -1);
  EXPECT_EQ(activeWindow, 0);
  EXPECT_EQ(windows[0].topRow, 4);
  EXPECT_EQ(windows[0].bottomRow, 23);
  EXPECT_EQ(windows[1].left, 41);
  EXPECT_EQ(windows[1].rows, 20);
  EXPECT_EQ(row(0).substr(0, 16), " UnTagAll  Copy ");
  EXPECT_EQ(row(5).substr(41, 30), std::string(21, ' ') + "Go Ahead!");
  EXPECT_EQ(row(20).substr(41, 30), "          VELTRANO  2.0       ");
  EXPECT_EQ(row(21).substr(49, 21), "Files at your command");
  EXPECT_EQ(consoleGrid().at(4, 41).attr, 0x1F);
  EXPECT_EQ(consoleGrid().at(7, 60).attr, 0x4F);  // the Programs panel
}

TEST_F(StartupTest, SecondStartFindsTheTemporaryDirectory) {
  fs::create_directory(root / "c" / "qztemp");
  ASSERT_TRUE(start());
  EXPECT_EQ(printed.find("Making"), std::string::npos);
}

TEST_F(StartupTest, MissingCommandListFileEndsWithCode1) {
  // The missing file's name appears in the message in capitals.
  EXPECT_FALSE(start({"veltrano", "nope.txt"}));
  EXPECT_EQ(exitCode, 1);
  EXPECT_EQ(printed, "\nNOPE.TXT \x11\xCD\xCD Command List file not found\n");
}

TEST_F(StartupTest, CommandListFileFromTheArgumentOrTheCurrentDirectory) {
  write("c/sub/My.cfg", "sortorder=bysize\n");
  char name[] = "veltrano";
  std::string hostPath = (root / "c/sub/My.cfg").string();
  char* withArgument[] = {name, hostPath.data()};
  // A host path given as the argument is stored as its C: form, in capitals.
  ASSERT_TRUE(findConfigFile(2, withArgument));
  EXPECT_EQ(program.configPath, "C:\\SUB\\MY.CFG");

  program.configPath.clear();
  char* argv[] = {name};
  // Without an argument and without COMLIST.TXT, the search still succeeds and leaves the path
  // empty.
  ASSERT_TRUE(findConfigFile(1, argv));
  EXPECT_EQ(program.configPath, "");
  write("c/comlist.txt", "sortorder=bysize\n");
  // Once comlist.txt exists in the current directory C:\, it is found under its bare name.
  ASSERT_TRUE(findConfigFile(1, argv));
  EXPECT_EQ(program.configPath, "COMLIST.TXT");
  ASSERT_TRUE(configureAndStart());
  EXPECT_EQ(sortState.key, sortBySize);
  // The key label on row 2 shows that the command list's sort order took effect.
  EXPECT_EQ(row(2).substr(33, 4), "size");
}

TEST_F(StartupTest, StoreKindAndSizeComeFromEachReadingOfTheCommandList) {
  for (int i = 0; i < 120; ++i) write("c/F" + std::to_string(i), "");
  write("c/comlist.txt", "memory=DOS\nmaxfiles=100\n");
  ASSERT_TRUE(start());
  EXPECT_EQ(storeKindInUse(), StoreKind::DOS);
  EXPECT_EQ(storeMaxfiles(), 100);
  // maxfiles=100 limits the listing to indices 0 to 99 even though the root holds more files.
  EXPECT_EQ(windows[0].lastIndex, 99);

  // A second reading (RECONFIGURE) of a file without the keys goes back to
  // the defaults, not to the earlier values.
  releaseStore();
  write("c/comlist.txt", "sortorder=bysize\n");
  ASSERT_TRUE(start());
  EXPECT_EQ(storeKindInUse(), StoreKind::EXTENDED);
  EXPECT_EQ(storeMaxfiles(), mainDefaultMaxfiles);
  // 123 entries: the 120 files, COMLIST.TXT, the QZTEMP directory and one more directory entry the
  // root listing shows.
  EXPECT_EQ(windows[0].lastIndex, 122);
}

TEST_F(StartupTest, AllFeaturesOffWithoutMenuIsNothingToDo) {
  write("c/comlist.txt", "off=536870911\n");
  // The start fails with exit code 20 and the two-line message.
  EXPECT_FALSE(start());
  EXPECT_EQ(exitCode, 20);
  EXPECT_EQ(printed,
            "Configuration file shows all features deactivated\n"
            "and no current application menu. Nothing to do!\n");
}

TEST_F(StartupTest, AllFeaturesOffWithMenuStartsInTheMenuWithNothingDrawn) {
  // With the features off but a menu named, the program starts in the menu and draws nothing on
  // screen.
  write("c/comlist.txt", "off=-1\napps=MENU.TXT\n");
  write("c/menu.txt", "My menu\n Editor\n\nED\n");
  ASSERT_TRUE(start());
  EXPECT_EQ(exitCode, -1);
  EXPECT_EQ(program.startWithApps, 1);
  EXPECT_EQ(appMenu.lastIndex, 1);
  EXPECT_EQ(row(0), std::string(80, ' '));
  EXPECT_EQ(row(4), std::string(80, ' '));
  // Esc and Q still ask to quit.
  consoleScriptKeys({27});
  runCommandKey('Q');
  EXPECT_EQ(exitCode, -1);
  EXPECT_EQ(consoleStarvedReads(), 0);
}

TEST_F(StartupTest, TemporaryDirectoryIsMadeWhereTempdirSays) {
  write("c/comlist.txt", "tempdir=d:\\tmp\n");
  ASSERT_TRUE(start());
  // The setting is stored in capitals with a trailing backslash, while the "Making" line shows it
  // without that backslash.
  EXPECT_EQ(tempDir, "D:\\TMP\\");
  EXPECT_EQ(printed.substr(0, 42), "\nMaking VELTRANO temporary subdirectory D:");
  EXPECT_NE(printed.find("subdirectory D:\\TMP\n"), std::string::npos);
  EXPECT_TRUE(fs::is_directory(root / "d" / "tmp"));
}

TEST_F(StartupTest, TemporaryDirectoryInADriveRootNeedsNoMaking) {
  // A drive root already exists, so nothing is made and no "Making" line is printed.
  write("c/comlist.txt", "tempdir=d:\\\n");
  ASSERT_TRUE(start());
  EXPECT_EQ(tempDir, "D:\\");
  EXPECT_EQ(printed.find("Making"), std::string::npos);
  EXPECT_EQ(exitCode, -1);
}

TEST_F(StartupTest, TemporaryDirectoryThatCannotBeMadeEndsWithCode5) {
  // C:\NO does not exist, so the subdirectory cannot be made. The "Making" line is printed before
  // the failure message.
  write("c/comlist.txt", "tempdir=C:\\NO\\SUB\n");
  EXPECT_FALSE(start());
  EXPECT_EQ(exitCode, 5);
  EXPECT_EQ(printed,
            "\nMaking VELTRANO temporary subdirectory C:\\NO\\SUB\n"
            "\nUnable to make temporary directory C:\\NO\\SUB. Program halted.\n");
}

TEST_F(StartupTest, StartUpDirectoriesFromTheSettings) {
  fs::create_directories(root / "c" / "left");
  fs::create_directories(root / "d" / "right");
  write("c/comlist.txt", "leftdir=C:\\LEFT\nrightdir=D:\\RIGHT\n");
  ASSERT_TRUE(start());
  EXPECT_EQ(window(0), "C:\\LEFT");
  EXPECT_EQ(window(1), "D:\\RIGHT");
  EXPECT_EQ(activeWindow, 0);
}

TEST_F(StartupTest, CriticalErrorShowsTheMessageOnceAndTheCallFails) {
  ASSERT_TRUE(start());
  dosSetCriticalErrorHandler(criticalErrorHandler);
  // 'k' is meant for the error message and 'j' stays queued, which shows that the message read
  // exactly one key.
  consoleScriptKeys({'k', 'j'});
  DosFreeSpace space;
  EXPECT_NE(dosGetFreeSpace(0, space), dosOk);  // A: is not mapped: not ready
  EXPECT_EQ(program.diskError, 1);
  EXPECT_EQ(consoleReadKey(), 'j');  // one key dismissed the message
  EXPECT_EQ(consoleStarvedReads(), 0);
}

// Quitting: the question, the directory the program ends in, and the file
// that hands that directory to the shell.
class QuitTest : public StartupTest {
 protected:
  // The space in "Work Dir" gives the folder the short alias WORKDI~1 used below.
  void SetUp() override {
    StartupTest::SetUp();
    fs::create_directories(root / "c" / "Work Dir");
    fs::create_directories(root / "d" / "other");
    setenv("VELTRANO_LASTDIR", (root / "lastdir").c_str(), 1);
    ASSERT_TRUE(start());
    // After this load, window 1 is the active window, as the assertion checks.
    loadWindow("D:\\OTHER", 1, 1);
    ASSERT_EQ(activeWindow, 1);
  }
  // Reads the whole last-directory file as raw bytes, with nothing trimmed.
  std::string lastDir() {
    std::ifstream in(root / "lastdir", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(QuitTest, EscAtTheQuestionKeepsTheProgramRunning) {
  consoleScriptKeys({27});
  // Esc as a command key, with its own scripted Esc; then 'q' is answered with 'n'.
  runCommandKey(27);
  consoleScriptKeys({'n', 27});
  runCommandKey('q');
  EXPECT_EQ(exitCode, -1);
  EXPECT_EQ(consoleStarvedReads(), 0);
  // Declining to quit writes no last-directory file.
  EXPECT_FALSE(fs::exists(root / "lastdir"));
}

TEST_F(QuitTest, QuitReturnsToTheStartUpDirectory) {
  consoleScriptKeys({'y'});
  runCommandKey('Q');
  EXPECT_EQ(exitCode, 0);
  // Drive 2 is C:, and the host's current directory is back at the "c" folder.
  EXPECT_EQ(dosGetDrive(), 2);
  EXPECT_EQ(fs::current_path(), fs::canonical(root / "c"));
  EXPECT_FALSE(fs::exists(root / "lastdir"));
  // Quitting makes the cursor visible again.
  EXPECT_TRUE(consoleGrid().cursorVisible);
}

TEST_F(QuitTest, CtrlQStaysInTheActiveDirectoryAndHandsItToTheShell) {
  consoleScriptKeys({'Y'});
  runCommandKey(keyCtrlQ);
  EXPECT_EQ(exitCode, 0);
  // Ctrl-Q leaves the program on drive D: (3) and writes that directory's canonical host path to
  // the last-directory file.
  EXPECT_EQ(dosGetDrive(), 3);
  EXPECT_EQ(lastDir(), fs::canonical(root / "d" / "other").string());
}

TEST_F(QuitTest, CtrlQKeepsTheHostNameOfAnAliasedDirectory) {
  activateWindow(0);
  loadWindow("C:\\WORKDI~1", 0, 1);
  ASSERT_EQ(window(0), "C:\\WORKDI~1");
  consoleScriptKeys({'y'});
  runCommandKey(keyCtrlQ);
  // The file gets the host folder's real name, with the space, not the DOS alias.
  EXPECT_EQ(lastDir(), fs::canonical(root / "c" / "Work Dir").string());
}

TEST_F(QuitTest, SwitchedOffCtrlQShowsTheMessageInstead) {
  // Switching off this one feature makes Ctrl-Q show a message instead of asking; the scripted 'y'
  // is used up and the program does not exit.
  parseSettingLine("off=8388608", settings);  // bit 23
  consoleScriptKeys({'y'});
  runCommandKey(keyCtrlQ);
  EXPECT_EQ(exitCode, -1);
  EXPECT_FALSE(consoleKeyAvailable());
}

// Commands the main loop carries out itself, on a started program.
class LoopCommandTest : public StartupTest {
 protected:
  void startWith(int rows) {
    // SetUp has already prepared a 25-row console, so any other height needs a teardown and a
    // fresh start.
    if (rows != 25) {
      TearDown();
      prepare(rows);
    }
    fs::create_directories(root / "c" / "sub");
    // The sizes are 4, 8 and 2 bytes, which the tagged-byte totals below rely on.
    write("c/a.txt", "aaaa");
    write("c/b.txt", "bbbbbbbb");
    write("c/c.doc", "cc");
    write("c/comlist.txt", "sortorder=byname\n");
    ASSERT_TRUE(start());
  }
  static std::vector<std::string> names(int w) { return windowNames(w); }
  static void barOn(const char* name) { gotoIndex(findByName(name, 1, -1), 1); }
  // Reads the record under the bar in the active window.
  static FileRecord current() {
    FileRecord record;
    getRecord(activeWindow, currentIndex(), record);
    return record;
  }
};

TEST_F(LoopCommandTest, F10TagsAndAdvancesOnFilesOnly) {
  startWith(25);
  barOn("A.TXT");
  const int index = currentIndex();
  runCommandKey(keyF10);
  FileRecord tagged;
  getRecord(0, index, tagged);
  EXPECT_EQ(tagged.tagged, 1);
  EXPECT_EQ(currentIndex(), index + 1);
  // The tagged total equals A.TXT's 4 bytes.
  EXPECT_EQ(windows[0].taggedBytes, 4);

  barOn("SUB");
  const int sub = currentIndex();
  // On a directory, F10 neither tags nor moves the bar, and F9 does not tag it either.
  runCommandKey(keyF10);
  EXPECT_EQ(currentIndex(), sub);
  EXPECT_EQ(current().tagged, 0);
  runCommandKey(keyF9);
  EXPECT_EQ(current().tagged, 0);
}

TEST_F(LoopCommandTest, FileMaskIsAskedForAndBothWindowsReadAgain) {
  startWith(25);
  loadWindow("C:\\SUB", 1, 0);
  write("c/sub/d.txt", "d");
  write("c/sub/e.com", "e");
  activateWindow(0);
  const std::vector<std::string> before = names(0);

  // Esc cancels the prompt: the mask stays "*.*" and the listing is not read again.
  consoleScriptKeys({'*', '.', 'c', 27});
  runCommandKey(keyShiftF10);
  EXPECT_EQ(fileMask, "*.*");
  EXPECT_EQ(names(0), before);

  consoleScriptKeys({'*', '.', 't', 'x', 't', 13});
  runCommandKey(keyShiftF10);
  // The typed mask is stored in capitals and applies to both windows; directories are still
  // listed.
  EXPECT_EQ(fileMask, "*.TXT");
  const std::vector<std::string> left = names(0);
  EXPECT_NE(std::find(left.begin(), left.end(), "A.TXT"), left.end());
  EXPECT_EQ(std::find(left.begin(), left.end(), "C.DOC"), left.end());
  EXPECT_NE(std::find(left.begin(), left.end(), "SUB"), left.end());
  const std::vector<std::string> right = names(1);
  EXPECT_NE(std::find(right.begin(), right.end(), "D.TXT"), right.end());
  EXPECT_EQ(std::find(right.begin(), right.end(), "E.COM"), right.end());
  EXPECT_EQ(row(2).substr(1, 7), " *.TXT ");
  EXPECT_EQ(consoleStarvedReads(), 0);
}

TEST_F(LoopCommandTest, CtrlTOnAShortTerminalStaysAt25Lines) {
  startWith(25);
  runCommandKey(keyCtrlT);
  // On a 25-line terminal, Ctrl-T leaves the screen at 25 lines.
  EXPECT_EQ(screen.tallMode, 0);
  EXPECT_EQ(screen.screenRows, 25);
  EXPECT_EQ(windows[0].bottomRow, 23);
}

TEST_F(LoopCommandTest, CtrlTTogglesBetweenTallAnd25Lines) {
  startWith(50);
  EXPECT_EQ(screen.screenRows, 50);
  // With 50 rows, each window runs from row 4 to row 48, which is 45 rows.
  EXPECT_EQ(windows[1].bottomRow, 48);
  barOn("B.TXT");
  const int index = currentIndex();

  runCommandKey(keyCtrlT);
  EXPECT_EQ(screen.screenRows, 25);
  EXPECT_EQ(consoleGrid().rows, 25);
  EXPECT_EQ(windows[0].bottomRow, 23);
  EXPECT_EQ(windows[1].rows, 20);
  // Switching height keeps the bar on the same entry, and the command bar and status line are
  // repainted at the new bottom row.
  EXPECT_EQ(currentIndex(), index);
  EXPECT_EQ(row(0).substr(0, 10), " UnTagAll ");
  EXPECT_EQ(row(24).substr(1, 5), " dir:");

  runCommandKey(keyCtrlT);
  EXPECT_EQ(screen.screenRows, 50);
  EXPECT_EQ(windows[0].rows, 45);
  EXPECT_EQ(row(49).substr(1, 5), " dir:");
  // The original height is still remembered after switching back to tall mode.
  EXPECT_EQ(screen.originalRows, 50);
}

TEST_F(LoopCommandTest, CtrlRReadsTheSideAgainAndAltRRedrawsEverything) {
  startWith(25);
  barOn("B.TXT");
  const int index = currentIndex();
  write("c/new.txt", "n");
  runCommandKey(keyCtrlR);
  const std::vector<std::string> left = names(0);
  EXPECT_NE(std::find(left.begin(), left.end(), "NEW.TXT"), left.end());
  // Ctrl-R reads the active window again, picks up NEW.TXT and keeps the bar on the same index.
  EXPECT_EQ(currentIndex(), index);

  // Alt-R reads both windows again, which puts their bars on the first
  // entry, and paints the whole screen anew.
  runCommandKey(keyAltR);
  EXPECT_EQ(currentIndex(), 0);
  const std::vector<Cell> drawn = consoleGrid().cells;
  // Blanks the whole screen with attribute 0x07 first. An identical grid after the second Alt-R
  // shows that it repaints every cell rather than relying on what was already on screen.
  fullScreenWindow();
  screen.textAttr = 0x07;
  clearWindow();
  backToActiveWindow(0);
  runCommandKey(keyAltR);
  EXPECT_EQ(consoleGrid().cells, drawn);
}

}  // namespace
