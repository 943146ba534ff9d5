// The application menu and the directory picker end to end. Menu entries
// run a small recording program that writes its working directory, each
// argument, and the contents of a list file named by an "@" argument to a
// log, so that what a program really received is what the test reads.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/testdir.h"
#include "support/veltranoe2e.h"

namespace fs = std::filesystem;

namespace {

// One entry of a menu file: name, directory, command line, password.
struct Entry {
  std::string name, directory, command, password;
};

std::string menuFile(const std::string& title, const std::vector<Entry>& entries) {
  std::string text = title + "\r\n";
  for (const Entry& e : entries) {
    text += " " + e.name + "\r\n";
    if (!e.directory.empty() || !e.command.empty()) text += "     " + e.directory + "\r\n";
    if (!e.command.empty()) text += "     " + e.command + "\r\n";
    if (!e.password.empty()) text += "     PASSWORD " + e.password + "\r\n";
  }
  return text;
}

// The recorder "rec" on the PATH, and the menu in C:\MENU.TXT.
class AppsMenu : public RecordingE2e {
 protected:
  void SetUp() override {
    RecordingE2e::SetUp();
    writeRecorder(bin / "rec", "rec");
  }

  void clearLog() const { fs::remove(log); }

  void menu(const std::string& title, const std::vector<Entry>& entries, const std::string& file = "MENU.TXT") {
    write(drive / file, menuFile(title, entries));
  }

  Pty start(const std::string& comlist, const std::string& shown = "COMLIST  TXT") {
    write(drive / "COMLIST.TXT", "sortorder=byname\r\napps=C:\\MENU.TXT\r\n" + comlist);
    return startVeltrano(shown, {}, {"PATH=" + bin.string() + ":/usr/bin:/bin", "SHELL=/bin/sh", "COMSPEC="});
  }

  // The menu's title row in the right window is row 4.
  static void openMenu(Pty& pty, const std::string& title) {
    pty.type("a");
    ASSERT_TRUE(pty.waitUntil([&] { return cells(pty, 4, 41, 38).find(title) != std::string::npos; }))
        << pty.screenText();
  }

  // Opens the menu, goes down to the entry and chooses it.
  static void choose(Pty& pty, const std::string& title, int entry) {
    openMenu(pty, title);
    for (int i = 0; i < entry; ++i) pty.type(keys::down);
    ASSERT_TRUE(pty.waitUntil([&] { return highlighted(pty, 4 + entry); })) << pty.screenText();
    pty.type(keys::enter);
  }

  static bool highlighted(const Pty& pty, int row, int col = 42) { return pty.cellAt(row, col).attr() == 0x1F; }

  bool waitForLog(Pty& pty, const std::string& text) {
    return pty.waitUntil([&] { return logText().find(text) != std::string::npos; });
  }

  // The entry has run and the menu is back; Esc leaves it. A program
  // running (the entry's, or an archiver's) has the normal screen, which
  // shows no title either.
  void leaveMenu(Pty& pty, const std::string& title) {
    ASSERT_TRUE(pty.waitUntil([&] { return pty.altScreen() && cells(pty, 4, 41, 38).find(title) != std::string::npos; }))
        << pty.screenText();
    pty.type(keys::esc);
    ASSERT_TRUE(
        pty.waitUntil([&] { return pty.altScreen() && cells(pty, 4, 41, 38).find(title) == std::string::npos; }))
        << pty.screenText();
  }

  std::string host(const std::string& relative) const {
    return relative.empty() ? drive.string() : (drive / relative).string();
  }

  // Moves the bar to the first entry starting with the typed name.
  static void goTo(Pty& pty, const std::string& name) {
    pty.type("g");
    ASSERT_TRUE(pty.waitForText("Enter name of the file to jump to")) << pty.screenText();
    pty.type(name + "\r");
    ASSERT_TRUE(pty.waitForNoText("Enter name of the file to jump to")) << pty.screenText();
  }
};

TEST_F(AppsMenu, PlaceholdersNameTheCurrentFile) {
  write(drive / "dos/readme.txt", "x");
  write(drive / "dos/a;rm -rf ~.txt", "x");
  write(drive / "dos/$(id)", "x");
  menu("Tools", {{"Full", ".", "rec @:\\^.^"},
                 {"Name", ".", "rec @^.^"},
                 {"Drive", ".", "rec @:^"},
                 {"Dir", ".", "rec @\\^"},
                 {"Elsewhere", "C:\\", "rec -x @^ -y"}});
  Pty pty = start("leftdir=C:\\DOS\r\n", "README   TXT");
  goTo(pty, "README");

  const std::vector<std::string> expected = {
      "[" + host("dos/readme.txt") + "]", "[readme.txt]", "[" + host("dos/readme") + "]",
      "[" + host("dos/readme") + "]"};
  for (int entry = 1; entry <= 4; ++entry) {
    clearLog();
    choose(pty, "Tools", entry);
    ASSERT_TRUE(waitForLog(pty, "]")) << entry;
    EXPECT_EQ(logText(), "rec cwd=" + host("dos") + "\n" + expected[entry - 1] + "\n") << entry;
    leaveMenu(pty, "Tools");
  }

  // A name holding shell syntax stays one harmless argument, found or not.
  goTo(pty, "A_");
  clearLog();
  choose(pty, "Tools", 1);
  ASSERT_TRUE(waitForLog(pty, "]"));
  EXPECT_EQ(logText(), "rec cwd=" + host("dos") + "\n[" + host("dos/a;rm -rf ~.txt") + "]\n");
  leaveMenu(pty, "Tools");

  goTo(pty, "$");
  clearLog();
  choose(pty, "Tools", 5);
  ASSERT_TRUE(waitForLog(pty, "[-y]"));
  EXPECT_EQ(logText(), "rec cwd=" + host("") + "\n[-x]\n[$(ID)]\n[-y]\n");
  EXPECT_TRUE(fs::exists(host("dos/readme.txt")));
  leaveMenu(pty, "Tools");
  quit(pty);
}

TEST_F(AppsMenu, ListFileOfTaggedFiles) {
  for (const char* name : {"one.txt", "two.txt", "three.txt", "four.txt"}) write(drive / "data" / name, "x");
  makeDir("c/work/longname/longname");
  menu("Backups", {{"Zip", "C:\\WORK", "rec -a BACKUP @!:\\^.^"},
                   {"Names", "C:\\WORK", "rec !^ @:\\^.^"},
                   {"Long", "C:\\WORK\\LONGNAME\\LONGNAME", "rec " + std::string(110, 'x') + " @!:\\^.^"}});
  Pty pty = start("leftdir=C:\\DATA\r\n", "ONE      TXT");

  // Nothing tagged: the codes stay as typed and no list file remains.
  choose(pty, "Backups", 1);
  ASSERT_TRUE(waitForLog(pty, "[BACKUP]"));
  EXPECT_EQ(logText(), "rec cwd=" + host("work") + "\n[-a]\n[BACKUP]\n[@!:^.^]\n");
  EXPECT_FALSE(fs::exists(host("work/qzlist.dat")));
  leaveMenu(pty, "Backups");

  // Three tagged: one host path a line, in the window's order.
  for (const char* name : {"ONE", "THREE", "TWO"}) {
    const int row = rowOf(pty, std::string(" ") + name);
    ASSERT_GT(row, 0) << name;
    goTo(pty, name);
    pty.type(keys::f(9));
  }
  ASSERT_TRUE(pty.waitUntil([&] { return pty.cellAt(rowOf(pty, " TWO"), 2).attr() == 0x4E; })) << pty.screenText();
  clearLog();
  choose(pty, "Backups", 1);
  ASSERT_TRUE(waitForLog(pty, "two.txt"));
  const std::string list = host("work/qzlist.dat");
  EXPECT_EQ(logText(), "rec cwd=" + host("work") + "\n[-a]\n[BACKUP]\n[@" + list + "]\nlist:\n" +
                           host("data/one.txt") + "\n" + host("data/three.txt") + "\n" + host("data/two.txt") + "\n");
  leaveMenu(pty, "Backups");

  // Names alone, and the current file beside the list.
  clearLog();
  choose(pty, "Backups", 2);
  ASSERT_TRUE(waitForLog(pty, "two.txt"));
  EXPECT_EQ(read(drive / "work/qzlist.dat"), "one\nthree\ntwo\n");
  EXPECT_NE(logText().find("[" + list + "]\n[" + host("data/two.txt") + "]\n"), std::string::npos) << logText();
  leaveMenu(pty, "Backups");

  // With the list file's path the line would pass the command buffer: it
  // is refused, not cut.
  clearLog();
  choose(pty, "Backups", 3);
  ASSERT_TRUE(pty.waitForText("Command line too long to run.  Press any key to continue.")) << pty.screenText();
  pty.type("x");
  leaveMenu(pty, "Backups");
  EXPECT_FALSE(fs::exists(log));
  quit(pty);
}

TEST_F(AppsMenu, QuestionsWithTheirDefaultResponse) {
  write(drive / "letter.doc", "x");
  menu("Office", {{"Edit", ".", "rec -e ?File to edit?@^.^"}, {"Plain", ".", "rec -p ?"}});
  Pty pty = start("", "LETTER   DOC");
  goTo(pty, "LETTER");

  choose(pty, "Office", 1);
  ASSERT_TRUE(pty.waitForText("File to edit")) << pty.screenText();
  EXPECT_TRUE(pty.contains("LETTER.DOC")) << pty.screenText();
  pty.type(std::string(keys::end) + " /w\r");
  ASSERT_TRUE(waitForLog(pty, "[/w]"));
  EXPECT_EQ(logText(), "rec cwd=" + host("") + "\n[-e]\n[letter.doc]\n[/w]\n");
  leaveMenu(pty, "Office");

  clearLog();
  choose(pty, "Office", 2);
  ASSERT_TRUE(pty.waitForText("Enter parameters for application:")) << pty.screenText();
  pty.type("one two\r");
  ASSERT_TRUE(waitForLog(pty, "[two]"));
  EXPECT_EQ(logText(), "rec cwd=" + host("") + "\n[-p]\n[one]\n[two]\n");
  leaveMenu(pty, "Office");

  // Esc in the question runs nothing.
  clearLog();
  choose(pty, "Office", 2);
  ASSERT_TRUE(pty.waitForText("Enter parameters for application:")) << pty.screenText();
  pty.type(keys::esc);
  ASSERT_TRUE(pty.waitForNoText("Enter parameters")) << pty.screenText();
  pty.settle(200);
  EXPECT_FALSE(fs::exists(log));
  leaveMenu(pty, "Office");
  quit(pty);
}

TEST_F(AppsMenu, PasswordTypedInvisiblyAndComparedWithoutCase) {
  menu("Locked", {{"Secret", ".", "rec ran", "Sesame"}});
  Pty pty = start("");
  struct Attempt {
    std::string typed;
    bool runs;
  };
  for (const Attempt& attempt : {Attempt{"sesame\r", true}, Attempt{"wrong\r", false}, Attempt{keys::esc, false},
                                 Attempt{"SeSaMe\r", true}}) {
    clearLog();
    choose(pty, "Locked", 1);
    ASSERT_TRUE(pty.waitForText("Enter password for this application:")) << pty.screenText();
    if (attempt.typed != keys::esc) {
      pty.type(attempt.typed.substr(0, attempt.typed.size() - 1));
      pty.settle(100);
      EXPECT_FALSE(pty.contains(attempt.typed.substr(0, attempt.typed.size() - 1))) << pty.screenText();
      EXPECT_EQ(pty.output().find(attempt.typed.substr(1, 4)), std::string::npos) << attempt.typed;
      pty.type(keys::enter);
    } else {
      pty.type(keys::esc);
    }
    if (attempt.runs) {
      EXPECT_TRUE(waitForLog(pty, "[ran]")) << attempt.typed;
    } else {
      ASSERT_TRUE(pty.waitForNoText("Enter password")) << pty.screenText();
      pty.settle(200);
      EXPECT_FALSE(fs::exists(log)) << attempt.typed;
    }
    leaveMenu(pty, "Locked");
  }
  quit(pty);
}

TEST_F(AppsMenu, MenuOnlyModeWhenEveryFeatureIsOff) {
  menu("Only", {{"First", ".", "rec 1"}, {"Second", ".", "rec 2"}});
  write(drive / "COMLIST.TXT", "off=536870911\r\napps=C:\\MENU.TXT\r\n");
  Pty pty = spawnVeltrano({}, {"PATH=" + bin.string() + ":/usr/bin:/bin", "SHELL=/bin/sh", "COMSPEC="});
  // Columns 21 to 58 from row 3, on a cleared screen.
  ASSERT_TRUE(pty.waitUntil([&] { return cells(pty, 3, 21, 38).find("Only") != std::string::npos; }))
      << pty.screenText();
  EXPECT_TRUE(highlighted(pty, 3, 21));
  EXPECT_EQ(pty.cellAt(3, 20).text, "\xE2\x96\x90");
  EXPECT_EQ(pty.row(0).find("Quit"), std::string::npos) << pty.screenText();

  // Esc and the right button leave nothing.
  pty.type(keys::esc);
  pty.type(keys::click(5, 30, 2));
  pty.settle(300);
  EXPECT_TRUE(pty.contains("Only")) << pty.screenText();

  // A left click chooses the line under the pointer.
  pty.type(keys::click(5, 30));
  ASSERT_TRUE(waitForLog(pty, "[2]"));
  ASSERT_TRUE(pty.waitUntil([&] { return pty.altScreen() && cells(pty, 3, 21, 38).find("Only") != std::string::npos; }))
      << pty.screenText();

  // Q shows both windows, where Esc asks to quit.
  pty.type("q");
  ASSERT_TRUE(pty.waitUntil([&] { return cells(pty, 24, 1, 5) == " dir:" && cells(pty, 24, 41, 5) == " dir:"; }))
      << pty.screenText();
  EXPECT_TRUE(pty.contains("COMLIST  TXT"));
  pty.type(keys::esc);
  ASSERT_TRUE(pty.waitForText("Do you really want to Quit VELTRANO?")) << pty.screenText();
  pty.type("y");
  EXPECT_TRUE(pty.waitForExit());
  EXPECT_EQ(pty.exitStatus(), 0);
}

TEST_F(AppsMenu, MenuOnAtStartUpAndReadMenuToAShorterMenu) {
  menu("Main", {{"One", ".", "rec 1"}, {"Two", ".", "rec 2"}, {"Other", ".", "readmenu ??SHORT.TXT"}});
  menu("Short", {{"Back", ".", "readmenu ??MENU.TXT"}}, "SHORT.TXT");
  write(drive / "COMLIST.TXT", "apps=C:\\MENU.TXT\r\nmenu_on=yes\r\n");
  Pty pty = spawnVeltrano({}, {"PATH=" + bin.string() + ":/usr/bin:/bin"});
  ASSERT_TRUE(pty.waitUntil([&] { return cells(pty, 4, 41, 38).find("Main") != std::string::npos; }))
      << pty.screenText();
  EXPECT_TRUE(highlighted(pty, 4));
  for (int i = 0; i < 3; ++i) pty.type(keys::down);
  ASSERT_TRUE(pty.waitUntil([&] { return highlighted(pty, 7); })) << pty.screenText();
  pty.type(keys::enter);
  ASSERT_TRUE(pty.waitUntil([&] { return cells(pty, 4, 41, 38).find("Short") != std::string::npos; }))
      << pty.screenText();
  EXPECT_TRUE(highlighted(pty, 4));
  EXPECT_FALSE(highlighted(pty, 7));
  EXPECT_EQ(cells(pty, 6, 42, 5), "     ") << pty.screenText();
  EXPECT_EQ(pty.row(0).find("Main"), std::string::npos);

  // Back to the longer menu: the highlight keeps its line.
  pty.type(keys::down);
  ASSERT_TRUE(pty.waitUntil([&] { return highlighted(pty, 5); })) << pty.screenText();
  pty.type(keys::enter);
  ASSERT_TRUE(pty.waitUntil([&] { return cells(pty, 4, 41, 38).find("Main") != std::string::npos; }))
      << pty.screenText();
  EXPECT_TRUE(highlighted(pty, 5));
  EXPECT_NE(cells(pty, 5, 41, 38).find("One"), std::string::npos);
  pty.type(keys::esc);
  ASSERT_TRUE(pty.waitForNoText("Main")) << pty.screenText();
  quit(pty);
}

TEST_F(AppsMenu, ReconfigureReadsTheCommandListAgain) {
  makeDir("c/one");
  makeDir("c/two");
  menu("Setup", {{"Again", ".", "reconfigure"}});
  Pty pty = start("leftdir=C:\\ONE\r\n", "C:\\ONE");
  write(drive / "COMLIST.TXT", "apps=C:\\MENU.TXT\r\nleftdir=C:\\TWO\r\n");
  choose(pty, "Setup", 1);
  ASSERT_TRUE(pty.waitUntil([&] { return pty.contains("C:\\TWO") && cells(pty, 24, 1, 5) == " dir:"; }))
      << pty.screenText();
  EXPECT_FALSE(pty.contains("C:\\ONE"));
  EXPECT_TRUE(pty.altScreen());
  // The menu is still there, and so is the program.
  openMenu(pty, "Setup");
  pty.type(keys::esc);
  ASSERT_TRUE(pty.waitForNoText("Setup")) << pty.screenText();
  quit(pty);
}

TEST_F(AppsMenu, QuitAnsweredBothWays) {
  menu("End", {{"Leave", ".", "Quit"}});
  Pty pty = start("");
  choose(pty, "End", 1);
  ASSERT_TRUE(pty.waitForText("Do you really want to Quit?")) << pty.screenText();
  pty.type(keys::esc);
  ASSERT_TRUE(pty.waitForNoText("Do you really want to Quit?")) << pty.screenText();
  EXPECT_TRUE(highlighted(pty, 5));
  pty.type(keys::enter);
  ASSERT_TRUE(pty.waitForText("Do you really want to Quit?")) << pty.screenText();
  pty.type("y");
  ASSERT_TRUE(pty.waitForExit());
  EXPECT_EQ(pty.exitStatus(), 0);
  expectRestored(pty);
}

TEST_F(AppsMenu, PickerRefusesTheDirectoryTheOtherWindowShows) {
  makeDir("c/data");
  makeDir("c/dos");
  menu("Unused", {});
  Pty pty = start("rightdir=C:\\DATA\r\n");
  pty.type("p");
  ASSERT_TRUE(pty.waitForText("Display directory of which drive?")) << pty.screenText();
  pty.type("c");
  // An empty line, the root, then DATA and DOS.
  ASSERT_TRUE(pty.waitUntil([&] { return cells(pty, 6, 3, 6) == "\xE2\x94\x9C\xE2\x94\x80\xE2\x94\x80" "DAT"; }))
      << pty.screenText();
  EXPECT_EQ(cells(pty, 5, 1, 4), " C:\\");
  pty.type(std::string(keys::down) + keys::down);
  ASSERT_TRUE(pty.waitUntil([&] { return highlighted(pty, 6, 2); })) << pty.screenText();
  pty.type(keys::enter);
  pty.settle(300);
  EXPECT_TRUE(highlighted(pty, 6, 2)) << pty.screenText();
  EXPECT_NE(cells(pty, 6, 1, 38).find("DATA"), std::string::npos);

  pty.type(keys::down);
  ASSERT_TRUE(pty.waitUntil([&] { return highlighted(pty, 7, 2); })) << pty.screenText();
  pty.type(keys::enter);
  ASSERT_TRUE(pty.waitForText("C:\\DOS")) << pty.screenText();
  ASSERT_TRUE(pty.waitUntil([&] { return cells(pty, 24, 1, 5) == " dir:"; })) << pty.screenText();
  quit(pty);
}

// Entries over the members of a ZIP archive in C:\DATA, made by zip: the
// programs get copies extracted into C:\qztemp, changed copies go back
// into the archive, and every copy is removed afterwards.
class MemberEntries : public AppsMenu {
 protected:
  void SetUp() override {
    AppsMenu::SetUp();
    makeDir("c/work");
    makeDir("c/data");
    // Writes each file it is given, then its contents, to the log.
    tool("look", "{ echo \"look cwd=$(pwd)\"; for f in \"$@\"; do printf '[%s]=' \"$f\"; cat \"$f\"; echo; done; }");
    // Appends to the file it is given, as an editor would.
    tool("change", "printf ' and after' >> \"$1\"; echo changed");
    // For each file of the list file it is given: its path and contents to
    // the log, then a "+" appended to it.
    tool("each",
         "echo \"each cwd=$(pwd)\"; while IFS= read -r f; do printf '%s=' \"$f\"; cat \"$f\"; echo;"
         " printf '+' >> \"$f\"; done < \"${1#@}\"");
  }

  void tool(const std::string& name, const std::string& body) const {
    writeScript(bin / name, "#!/bin/sh\n{ " + body + "; } >> '" + log.string() + "'\n");
  }

  // C:\DATA\archive made by the packer's line ("zip -q", "tar czf"),
  // holding the files (name, contents) dated 3 March of the year.
  void archived(const std::string& archive, const std::string& packer,
                const std::vector<std::pair<std::string, std::string>>& files, int year = 2001) {
    std::string names;
    for (const auto& [name, content] : files) {
      write(root / "src" / name, content);
      setModified(root / "src" / name, year, 3, 4, 10, 20);
      names += " '" + name + "'";
    }
    ASSERT_EQ(std::system(("cd '" + (root / "src").string() + "' && " + packer + " '" + host("data/" + archive) + "'" +
                           names + " >/dev/null 2>&1 <&-")
                              .c_str()),
              0);
  }
  // C:\DATA\DATA.ZIP holding the files, dated 2001.
  void zipped(const std::vector<std::pair<std::string, std::string>>& files) { archived("data.zip", "zip -q", files); }
  // What the real unzip reads from the archive: a member's contents, or
  // with an empty name the list of members.
  std::string unzipped(const std::string& member) const {
    const std::string out = (root / "unzipped").string();
    const std::string line = member.empty() ? "unzip -Z1 '" + host("data/data.zip") + "'"
                                            : "unzip -p '" + host("data/data.zip") + "' '" + member + "'";
    std::system((line + " >'" + out + "' 2>/dev/null <&-").c_str());
    std::string text = read(out);
    fs::remove(out);
    return text;
  }

  // VELTRANO on C:\DATA with the archive opened in the left window.
  Pty openArchive() {
    Pty pty = start("leftdir=C:\\DATA\r\n", "DATA     ZIP");
    goTo(pty, "DATA");
    pty.type("x");
    EXPECT_TRUE(pty.waitForText("<PARENT>")) << pty.screenText();
    return pty;
  }

  bool temporaryDirectoryEmpty() const { return fs::is_empty(root / "c/qztemp"); }

  // The entry's program has logged text, the entry is done with the copies
  // (the last step removes them, after everything was put back), and the
  // menu is left.
  void entryDone(Pty& pty, const std::string& title, const std::string& text) {
    ASSERT_TRUE(waitForLog(pty, text)) << pty.screenText();
    ASSERT_TRUE(pty.waitUntil([&] { return temporaryDirectoryEmpty(); })) << pty.screenText();
    leaveMenu(pty, title);
  }
};

TEST_F(MemberEntries, TheCurrentMemberIsHandedAsItsCopyAndPutBackWhenChanged) {
  zipped({{"readme.txt", "member text"}, {"other.txt", "other"}});
  menu("Tools", {{"Look", "C:\\WORK", "look @:\\^.^"}, {"Change", ".", "change @:\\^.^"}});
  Pty pty = openArchive();
  goTo(pty, "README");

  // The program reads the copy, in the directory the entry names.
  choose(pty, "Tools", 1);
  entryDone(pty, "Tools", "member text");
  EXPECT_EQ(logText(), "look cwd=" + host("work") + "\n[" + host("qztemp/readme.txt") + "]=member text\n");
  EXPECT_EQ(unzipped("readme.txt"), "member text");

  // A changed copy goes back as the same member; the others stay.
  choose(pty, "Tools", 2);
  entryDone(pty, "Tools", "changed");
  EXPECT_EQ(unzipped("readme.txt"), "member text and after");
  EXPECT_EQ(unzipped("other.txt"), "other");
  EXPECT_EQ(unzipped(""), "readme.txt\nother.txt\n");
  // The window is read again: the member shows its new size, under the bar.
  ASSERT_TRUE(pty.waitForText(" README   TXT      21 ")) << pty.screenText();
  EXPECT_TRUE(barOn(pty, rowOf(pty, " README ")));
  quit(pty);
}

// The menu takes the archive's own window when the other one lists files:
// the window read again under it is the one the menu gives back, the bar
// on the member where the new size has sorted it.
TEST_F(MemberEntries, TheMenusOwnWindowComesBackReadAgain) {
  zipped({{"readme.txt", "member text"}, {"other.txt", "other"}, {"notes.txt", "fifteen letters"}});
  menu("Tools", {{"Change", ".", "change @:\\^.^"}});
  Pty pty = start("sortorder=bysize\r\nrightdir=C:\\DATA\r\n", "DATA     ZIP");
  pty.type(keys::right);
  goTo(pty, "DATA");
  pty.type("x");
  ASSERT_TRUE(pty.waitForText(" README   TXT      11 ")) << pty.screenText();
  goTo(pty, "README");
  const int before = rowOf(pty, " README ", 41);
  ASSERT_TRUE(barOn(pty, before, 41)) << pty.screenText();

  choose(pty, "Tools", 1);
  entryDone(pty, "Tools", "changed");
  EXPECT_EQ(unzipped("readme.txt"), "member text and after");
  ASSERT_TRUE(pty.waitForText(" README   TXT      21 ")) << pty.screenText();
  const int after = rowOf(pty, " README ", 41);
  EXPECT_NE(after, before) << pty.screenText();
  EXPECT_TRUE(barOn(pty, after, 41)) << pty.screenText();
  quit(pty);
}

TEST_F(MemberEntries, TheListFileNamesCopiesOfTheTaggedMembers) {
  zipped({{"a.txt", "alpha"}, {"b.txt", "beta"}, {"c.txt", "gamma"}});
  menu("Lists", {{"Each", "C:\\WORK", "each @!:\\^.^"}});
  Pty pty = openArchive();
  for (const char* name : {"A", "C"}) {
    goTo(pty, name);
    pty.type(keys::f(9));
  }
  ASSERT_TRUE(pty.waitUntil([&] { return pty.cellAt(rowOf(pty, " C "), 2).attr() == 0x4E; })) << pty.screenText();

  choose(pty, "Lists", 1);
  entryDone(pty, "Lists", "gamma");
  EXPECT_EQ(logText(), "each cwd=" + host("work") + "\n" + host("qztemp/a.txt") + "=alpha\n" +
                           host("qztemp/c.txt") + "=gamma\n");
  EXPECT_EQ(read(drive / "work/qzlist.dat"), host("qztemp/a.txt") + "\n" + host("qztemp/c.txt") + "\n");
  EXPECT_EQ(unzipped("a.txt"), "alpha+");
  EXPECT_EQ(unzipped("b.txt"), "beta");
  EXPECT_EQ(unzipped("c.txt"), "gamma+");
  // Both went back: the window is read again, the bar still on C.
  ASSERT_TRUE(pty.waitForText(" A        TXT       6 ")) << pty.screenText();
  EXPECT_TRUE(pty.waitForText(" C        TXT       6 ")) << pty.screenText();
  EXPECT_TRUE(barOn(pty, rowOf(pty, " C ")));
  quit(pty);
}

// A tarball is read-only: an entry that only reads its members runs on
// their copies, which then go; nothing ever goes back into it, and a copy
// the entry changed stays where it is, named.
TEST_F(MemberEntries, EntriesReadATarballsMembersAndPutNothingBack) {
  // Dated long ago, so that a copy the entry changes no longer has the
  // member's date.
  archived("data.tgz", "tar czf", {{"readme.txt", "member text"}, {"other.txt", "other"}});
  const std::string before = read(host("data/data.tgz"));
  menu("Tools", {{"Look", "C:\\WORK", "look @:\\^.^"}, {"Each", "C:\\WORK", "each @!:\\^.^"}});
  Pty pty = start("leftdir=C:\\DATA\r\n", "DATA     TGZ");
  goTo(pty, "DATA");
  pty.type("x");
  ASSERT_TRUE(pty.waitForText("<PARENT>")) << pty.screenText();
  goTo(pty, "README");

  choose(pty, "Tools", 1);
  entryDone(pty, "Tools", "member text");
  EXPECT_EQ(logText(), "look cwd=" + host("work") + "\n[" + host("qztemp/readme.txt") + "]=member text\n");

  // Tagged members through the list file. What the program appends to
  // the copies cannot go back: each changed copy is kept and named.
  clearLog();
  for (const char* name : {"OTHER", "README"}) {
    goTo(pty, name);
    pty.type(keys::f(9));
  }
  choose(pty, "Tools", 2);
  ASSERT_TRUE(waitForLog(pty, "member text")) << pty.screenText();
  EXPECT_NE(logText().find(host("qztemp/other.txt") + "=other"), std::string::npos) << logText();
  for (const char* copy : {"OTHER.TXT", "README.TXT"}) {
    ASSERT_TRUE(pty.waitForText(std::string("Kept C:\\QZTEMP\\") + copy + ": TAR and 7Z archives are read-only."))
        << pty.screenText();
    pty.type("x");
    ASSERT_TRUE(pty.waitForNoText(std::string("Kept C:\\QZTEMP\\") + copy)) << pty.screenText();
  }
  leaveMenu(pty, "Tools");
  EXPECT_EQ(read(host("qztemp/other.txt")), "other+");
  EXPECT_EQ(read(host("qztemp/readme.txt")), "member text+");
  quit(pty);
  EXPECT_EQ(read(host("data/data.tgz")), before);
}

// A change that leaves the copy's date as the member's still tells: the
// copy is kept and named, not removed as unchanged.
TEST_F(MemberEntries, AReadOnlyArchiveKeepsACopyChangedWithinItsDate) {
  // Dated ahead of the clock, as a wrong clock dates members.
  archived("data.tgz", "tar czf", {{"readme.txt", "member text"}}, 2030);
  const std::string before = read(host("data/data.tgz"));
  tool("keep", "t=$(stat -c %Y \"$1\"); printf '+' >> \"$1\"; touch -d @$t \"$1\"; echo kept");
  menu("Tools", {{"Keep", ".", "keep @:\\^.^"}});
  Pty pty = start("leftdir=C:\\DATA\r\n", "DATA     TGZ");
  goTo(pty, "DATA");
  pty.type("x");
  ASSERT_TRUE(pty.waitForText("<PARENT>")) << pty.screenText();
  goTo(pty, "README");
  choose(pty, "Tools", 1);
  ASSERT_TRUE(waitForLog(pty, "kept")) << pty.screenText();
  ASSERT_TRUE(pty.waitForText("Kept C:\\QZTEMP\\README.TXT: TAR and 7Z archives are read-only.")) << pty.screenText();
  pty.type("x");
  leaveMenu(pty, "Tools");
  EXPECT_EQ(read(host("qztemp/readme.txt")), "member text+");
  quit(pty);
  EXPECT_EQ(read(host("data/data.tgz")), before);
}

TEST_F(MemberEntries, NothingRunsOnAMemberThatCannotBeExtracted) {
  zipped({{"readme.txt", "member text"}});
  menu("Tools", {{"Change", ".", "change @:\\^.^"}});
  Pty pty = openArchive();

  // The parent line names no member.
  pty.type(keys::home);
  choose(pty, "Tools", 1);
  ASSERT_TRUE(pty.waitForText("No archive member under the bar.  Press any key to continue.")) << pty.screenText();
  pty.type("x");
  leaveMenu(pty, "Tools");

  // The archive damaged after it was listed, and a copy left over from
  // before in the temporary directory: the program never gets to it.
  goTo(pty, "README");
  fs::resize_file(host("data/data.zip"), fs::file_size(host("data/data.zip")) / 2);
  const std::string damaged = read(host("data/data.zip"));
  write(root / "c/qztemp/readme.txt", "left over");
  choose(pty, "Tools", 1);
  // The archiver's own reason stands on the message line.
  ASSERT_TRUE(pty.waitForText("Press any key.", 10000)) << pty.screenText();
  pty.type("x");
  leaveMenu(pty, "Tools");
  EXPECT_FALSE(fs::exists(log));
  EXPECT_EQ(read(host("data/data.zip")), damaged);
  quit(pty);
}

}  // namespace
