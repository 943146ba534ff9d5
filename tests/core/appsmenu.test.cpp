// The application menu and the directory picker, headless on a temporary
// drive C:: the placeholder codes, the list file's refusals, commands that
// do not fit, menus with bad content, scrolling and the mouse, and the
// picker's reuse of its tree.
#include "launch/appsmenu.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "config/appmenu.h"
#include "launch/runcommand.h"
#include "ui/keys.h"
#include "platform/cmdline.h"
#include "programsonpath.h"
#include "windowfixture.h"
#include "windows/superdir.h"

namespace {

class AppsMenuTest : public WindowTest {
 protected:
  fs::path log;
  std::string savedPath;

  void SetUp() override {
    WindowTest::SetUp();
    resetTreeState();
    log = driveC.string() + "-log";
    const fs::path bin = driveC / "bin";
    fs::create_directories(bin);
    std::ofstream(bin / "rec") << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done >> '" << log.string()
                               << "'\n";
    fs::permissions(bin / "rec", fs::perms::owner_all);
    savedPath = useProgramsIn(bin);
    appMenu = emptyAppMenu(MenuVariant::mainProgram);
    mouseInit();
  }
  void TearDown() override {
    setenv("PATH", savedPath.c_str(), 1);
    std::error_code ignored;
    fs::remove(log, ignored);
    WindowTest::TearDown();
  }

  std::string logText() const { return readHostFile(log); }

  static void menu(const std::string& text) { readAppMenuText(text, appMenu); }

  // The left window on path with the bar on the named entry.
  static void barOnIn(const char* path, const std::string& name) {
    show(path);
    barOn(name);
  }

  // The message waited for its key, which was the script's last.
  static bool messageAnswered() { return !consoleKeyAvailable() && consoleStarvedReads() == 0; }

  static std::string expanded(const std::string& text, size_t limit = 115) {
    std::string out;
    expandCurrentFile(text, out, limit, false);
    return out;
  }
};

TEST_F(AppsMenuTest, CurrentFileCodes) {
  makeFile("DOS/README.TXT", 1);
  makeFile("DOS/NOEXT", 1);
  barOnIn("C:\\DOS", "README.TXT");
  const struct {
    std::string text, result;
  } cases[] = {
      {"EDIT @:\\^.^", "EDIT C:\\DOS\\README.TXT"},
      {"@^.^", "README.TXT"},
      {"@:^", "C:README"},
      {"@\\^", "\\DOS\\README"},
      {"@:\\", "C:\\DOS"},
      {"x @^.y", "x READMEy"},
      // No code after the marker: an archiver's own list syntax passes.
      {"PKZIP @LIST.LST", "PKZIP @LIST.LST"},
      {"a@.^ b", "a@.^ b"},
      // Only the first marker counts.
      {"@^ @^", "README @^"},
  };
  for (const auto& c : cases) EXPECT_EQ(expanded(c.text), c.result) << c.text;

  // Too long for the limit: the text as it is.
  std::string out;
  EXPECT_EQ(expandCurrentFile("123456 @^.^", out, 20, false), expansionUnchanged);
  EXPECT_EQ(out, "123456 @^.^");
  EXPECT_EQ(expandCurrentFile("123456 @^.^", out, 21, false), expansionSubstituted);
  // Marked for the interpreter by default.
  EXPECT_EQ(expandCurrentFile("x @^", out, 115), expansionSubstituted);
  EXPECT_EQ(out, "x " + markFileName("README"));

  // No extension: no dot either.
  barOn("NOEXT");
  EXPECT_EQ(expanded("@:\\^.^"), "C:\\DOS\\NOEXT");

  // A member of an archive listing stands in the temporary directory.
  activeState().archiveType = 2;
  barOn("README.TXT");
  EXPECT_EQ(expanded("@:\\^.^"), "C:\\qztemp\\README.TXT");
}

// The name offered in the question reaches the shell quoted, edited line
// or not; what the user types stays as typed.
TEST_F(AppsMenuTest, OfferedNameStaysOneArgument) {
  makeFile("DOS/$(ID)", 1);
  barOnIn("C:\\DOS", "$(ID)");
  menu("T\r\n E\r\n  C:\\\r\n  rec ?Q?-f=@^\r\n");
  consoleScriptKeys({keyEnd, ' ', '$', '(', 'e', 'c', 'h', 'o', ' ', 'y', ')', keyEnter});
  runMenuEntry(1);
  EXPECT_EQ(logText(), "[-f=$(ID)]\n[y]\n");
}

TEST_F(AppsMenuTest, CurrentFileOfASuperDirectoryIsInItsOwnDirectory) {
  makeFile("DOS/SUB/DEEP.TXT", 1);
  loadWindow("C:\\", 0, 0);
  showSuperDirectory(0, 1, 0);
  barOn("DEEP.TXT");
  EXPECT_EQ(expanded("@:\\^.^"), "C:\\DOS\\SUB\\DEEP.TXT");
}

TEST_F(AppsMenuTest, ListFileRefusals) {
  makeFile("DATA/A.TXT", 1);
  show("C:\\DATA");
  barOn("A.TXT");
  toggleTag(activeRow());

  // A directory where the list file cannot be made: the codes stay.
  makeDir("RO");
  ASSERT_EQ(dosChDir("C:\\RO"), dosOk);
  chmod((driveC / "RO").c_str(), 0555);
  std::string out;
  if (geteuid() != 0) {
    EXPECT_EQ(expandTaggedList("rec @!:\\^.^", out), expansionUnchanged);
    EXPECT_EQ(out, "rec @!:\\^.^");
  }
  chmod((driveC / "RO").c_str(), 0755);

  // A tagged host name with a line end would read as two names.
  std::ofstream(driveC / "DATA" / "two\nlines.txt") << "x";
  show("C:\\DATA");
  for (int index = 0; index <= activeState().lastIndex; ++index) {
    FileRecord r = record(0, index);
    if (!(r.attrib & attrDirectory)) {
      r.tagged = 1;
      putRecord(0, index, r);
    }
  }
  ASSERT_EQ(dosChDir("C:\\"), dosOk);
  consoleScriptKeys({'x'});
  EXPECT_EQ(expandTaggedList("rec @!:\\^.^", out), expansionRefused);
  EXPECT_TRUE(messageAnswered());
  EXPECT_FALSE(fs::exists(driveC / "qzlist.dat"));
}

TEST_F(AppsMenuTest, CommandsThatDoNotFitAreRefused) {
  // A directory name of 40 characters makes the list file's path long.
  const std::string deep = "ABCDEFGH/ABCDEFGH/ABCDEFGH/ABCDEFGH/ABCDE";
  makeDir(deep);
  makeFile("F.TXT", 1);
  barOnIn("C:\\", "F.TXT");
  toggleTag(activeRow());
  const std::string pad(100, 'x');
  menu("T\r\n L\r\n  C:\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDE\r\n  rec " + pad + " !:\\^.^\r\n" +
       " P\r\n  .\r\n  rec " + std::string(60, 'y') + " ?\r\n" + " S\r\n  .\r\n  rec " + std::string(121, 'z') +
       "\r\n");
  ASSERT_EQ(appMenu.lastIndex, 3);

  consoleScriptKeys({'x'});
  runMenuEntry(1);
  EXPECT_TRUE(messageAnswered());
  EXPECT_FALSE(fs::exists(log));

  // Parameters that would pass 128 characters are refused, not cut.
  dosChDir("C:\\");
  std::vector<KeyCode> keys = {keyEnd};
  keys.insert(keys.end(), 70, 'p');
  keys.push_back(keyEnter);
  keys.push_back('x');
  consoleScriptKeys(keys);
  runMenuEntry(2);
  EXPECT_FALSE(fs::exists(log));
  EXPECT_TRUE(messageAnswered());

  // Through the executor the interpreter's "/C " comes first: 124 at most.
  settings.minimize = true;
  consoleScriptKeys({'x'});
  runMenuEntry(3);
  EXPECT_TRUE(messageAnswered());
  EXPECT_FALSE(fs::exists(log));
  settings.minimize = false;
  runMenuEntry(3);
  EXPECT_EQ(logText(), "[" + std::string(121, 'z') + "]\n");
}

// A menu of count entries, entry i running "rec i".
std::string numberedMenu(int count) {
  std::string text = "Many\r\n";
  for (int i = 1; i <= count; ++i) text += " Entry " + std::to_string(i) + "\r\n  .\r\n  rec " + std::to_string(i) + "\r\n";
  return text;
}

// Menus with bad content are read as far as they make sense, and the
// chooser goes through them to the end and back without fault.
TEST_F(AppsMenuTest, BadMenusInTheChooser) {
  show("C:\\");
  const std::string binary("Bin\x01\xFF\r\n \x00\x1B[2J\xC8\r\n  \x07\x08\r\n  \x7F\x00\r\n", 29);
  const std::string longLines = std::string(300, 'T') + "\r\n " + std::string(200, 'N') + "\r\n  .\r\n  rec " +
                                std::string(200, 'c') + "\r\n";
  for (const std::string& text : {numberedMenu(60), binary, longLines}) {
    appMenu = emptyAppMenu(MenuVariant::mainProgram);
    menu(text);
    ASSERT_GE(appMenu.lastIndex, 0);
    std::vector<KeyCode> keys(70, keyDown);
    keys.insert(keys.end(), 70, keyUp);
    consoleScriptKeys(keys);
    listChooser(1, chooserMenu);
    EXPECT_EQ(windows[1].showsMenu, 0);
    EXPECT_EQ(windows[1].lastIndex, -1);
  }
  EXPECT_EQ(appMenu.records[1].command.rfind("rec ccc", 0), 0u);
  EXPECT_LE(appMenu.records[1].command.size(), 128u);

  // The table holds 49 entries: going down ends on the 49th.
  appMenu = emptyAppMenu(MenuVariant::mainProgram);
  menu(numberedMenu(60));
  EXPECT_EQ(appMenu.lastIndex, 49);
  std::vector<KeyCode> keys(70, keyDown);
  keys.push_back(keyEnter);
  consoleScriptKeys(keys);
  listChooser(1, chooserMenu);
  EXPECT_EQ(logText(), "[49]\n");
}

TEST_F(AppsMenuTest, MissingMenuFile) {
  show("C:\\");
  readAppMenu("C:\\NOSUCH.TXT", appMenu);
  EXPECT_EQ(appMenu.lastIndex, -1);
  const std::vector<Cell> before = consoleGrid().cells;
  listChooser(1, chooserMenu);
  EXPECT_EQ(consoleGrid().cells, before);
  EXPECT_EQ(windows[1].showsMenu, 0);

  // The menu-only mode without its menu shows the windows.
  settings.activeFeatures = 0;
  fullScreenWindow();
  screen.textAttr = 0x07;
  clearWindow();
  listChooser(1, chooserMenu);
  EXPECT_NE(text(24, 0, 80).find("dir:"), std::string::npos) << text(24, 0, 80);
}

TEST_F(AppsMenuTest, KeysAndMouse) {
  show("C:\\");
  menu(numberedMenu(40));
  const WindowState& right = windows[1];
  const int rows = right.rows;
  const int16_t col = static_cast<int16_t>(right.left + 3);

  // Down past the last row scrolls one line: the next Enter runs the line
  // below the window's last; Up at the first row scrolls back.
  std::vector<KeyCode> keys(rows, keyDown);
  keys.push_back(keyEnter);
  keys.insert(keys.end(), rows - 1, keyUp);
  keys.push_back(keyEnter);
  consoleScriptKeys(keys);
  listChooser(1, chooserMenu);
  EXPECT_EQ(logText(), "[" + std::to_string(rows) + "]\n[1]\n");
  fs::remove(log);

  // The highlight follows the moving pointer; a left click chooses the
  // line under it; a click above the list moves up; the right button
  // leaves. (A script hands the mouse its events ahead of the keys, so
  // each key waits behind a mouse event.)
  const auto at = [&](int row, uint8_t buttons) {
    consoleScriptMouse({static_cast<int16_t>(right.topRow + row), col, buttons});
  };
  at(2, 0);
  at(2, 0);
  consoleScriptKeys({keyEnter});
  at(7, mouseLeft);
  at(7, 0);
  at(-1, mouseLeft);
  at(-1, 0);
  consoleScriptKeys({keyEnter});
  at(1, mouseRight);
  at(1, 0);
  const int starved = consoleStarvedReads();
  listChooser(1, chooserMenu);
  EXPECT_EQ(logText(), "[2]\n[7]\n[6]\n");
  // Left on the click, not on the Esc of a script run dry.
  EXPECT_EQ(consoleStarvedReads(), starved);
  EXPECT_EQ(windows[1].showsMenu, 0);
  fs::remove(log);

  // The wheel scrolls the list three lines a notch under a highlight that
  // keeps its row; it stops at the ends.
  const auto notch = [&](int8_t wheel) {
    consoleScriptMouse({.row = static_cast<int16_t>(right.topRow + 2), .col = col, .wheel = wheel});
  };
  notch(1);
  notch(1);
  consoleScriptKeys({keyEnter});
  notch(-1);
  consoleScriptKeys({keyEnter});
  notch(-1);
  notch(-1);
  consoleScriptKeys({keyDown, keyEnter, keyEsc});
  listChooser(1, chooserMenu);
  EXPECT_EQ(logText(), "[6]\n[3]\n[1]\n");
}

TEST_F(AppsMenuTest, PickerReusesItsTreeUntilTheDiskChanges) {
  makeDir("DATA");
  makeDir("DOS");
  show("C:\\");
  // Esc in the drive question changes nothing.
  consoleScriptKeys({keyEsc});
  pickCommand();
  EXPECT_EQ(dirCount, 0);

  consoleScriptKeys({'C', keyEsc});
  pickCommand();
  EXPECT_EQ(dirCount, 4);
  EXPECT_EQ(treeValid, 1);
  makeDir("NEW");
  consoleScriptKeys({'C', keyEsc});
  pickCommand();
  EXPECT_EQ(dirCount, 4);
  // Another program has run: the disk is walked again.
  treeValid = 0;
  consoleScriptKeys({'C', keyDown, keyDown, keyDown, keyDown, keyEnter});
  pickCommand();
  EXPECT_EQ(dirCount, 5);
  EXPECT_STREQ(windows[0].path, "C:\\DOS");
  EXPECT_EQ(windows[0].showsMenu, 0);
}

TEST_F(AppsMenuTest, PickerOnDriveAWalksEveryTime) {
  const fs::path driveA = driveC.string() + "-a";
  fs::create_directories(driveA / "ONE");
  mapDrives("A=" + driveA.string() + ";C=" + driveC.string());
  fillDriveTable();
  show("C:\\");
  consoleScriptKeys({'A', keyEsc});
  pickCommand();
  EXPECT_EQ(dirCount, 2);
  fs::create_directories(driveA / "TWO");
  consoleScriptKeys({'A', keyEsc});
  pickCommand();
  EXPECT_EQ(dirCount, 3);
  std::error_code ignored;
  fs::remove_all(driveA, ignored);
}

TEST_F(AppsMenuTest, PickerKeepsASuperDirectorysTable) {
  makeDir("DATA");
  const fs::path driveD = driveC.string() + "-d";
  fs::create_directories(driveD / "X" / "Y");
  std::ofstream(driveD / "X" / "Y" / "F.TXT") << "x";
  mapDrives("C=" + driveC.string() + ";D=" + driveD.string());
  fillDriveTable();
  show("C:\\");
  activeWindow = 1;
  showDriveSuperDirectory(1, 'D');
  activeWindow = 0;
  refreshScreen(0, refreshDrawLeft | refreshDrawRight);
  consoleScriptKeys({'C', keyDown, keyDown, keyDown, keyEnter});
  pickCommand();
  EXPECT_STREQ(windows[0].path, "C:\\DATA");
  // The super directory's entries still name their own directories.
  EXPECT_STREQ(dirTable[1].dirPath, "D:\\");
  EXPECT_STREQ(dirTable[record(1, 0).dirIndex].dirPath, "D:\\X\\Y");
  std::error_code ignored;
  fs::remove_all(driveD, ignored);
}

}  // namespace
