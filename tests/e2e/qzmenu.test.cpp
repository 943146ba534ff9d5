// QZMENU end to end: menus typed into the form in a pseudo-terminal, the
// written file compared byte for byte and read back by VELTRANO's menu
// reader, F5, files that cannot be written, and the questions and messages
// as they are shown.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "config/appmenu.h"
#include "platform/dos.h"
#include "support/veltranoe2e.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* statusLine = "[↑↓→← to move]  [F1 for individual help]  [F5 Quit:No changes]  [F9 when done]";

std::string pad(const std::string& text) { return text + std::string(38 - text.size(), ' '); }

// A title as the form and the readers keep it: centred in 38 columns.
std::string centred(const std::string& title) {
  const size_t before = (38 - title.size()) / 2;
  return std::string(before, ' ') + title + std::string(38 - before - title.size(), ' ');
}

std::string boxed(const std::string& text) { return "║" + text + std::string(78 - text.size(), ' ') + "║"; }

// Del at the start of a field, as often as a title or name holds characters.
const std::string clearField = [] {
  std::string out;
  for (int i = 0; i < 38; ++i) out += keys::del;
  return out;
}();

std::string names(const std::vector<std::string>& list) {
  std::string out;
  for (const std::string& name : list) out += name + "\r\n";
  return out;
}

class Qzmenu : public VeltranoE2e {
 protected:
  Pty start(std::vector<std::string> args = {}, int rows = 25) const {
    return startFormProgram("qzmenu", std::move(args), rows, statusLine);
  }

  // Fields are typed and left with Tab; the form cycles through all seven.
  static void fillEntry(Pty& pty, const std::vector<std::string>& fields) {
    for (const std::string& text : fields) pty.type(text + keys::tab);
  }

  // The preview row of the current entry, once shown in bright white on blue.
  static bool litPreview(const Pty& pty, const std::string& name) {
    for (int row = 3; row <= 21; ++row)
      if (cells(pty, row, 41, 38) == pad(name) && pty.cellAt(row, 41).attr() == 0x1F) return true;
    return false;
  }

  // The menu file as VELTRANO's own reader takes it.
  AppMenu readByVeltrano(const std::string& file) const {
    const char* before = getenv("VELTRANO_DRIVES");
    const std::string saved = before ? before : "";
    setenv("VELTRANO_DRIVES", ("C=" + drive.string()).c_str(), 1);
    dosInitDrives();
    AppMenu menu = emptyAppMenu(MenuVariant::mainProgram);
    readAppMenu("C:\\" + file, menu);
    // Programs started later inherit this process's environment.
    if (before)
      setenv("VELTRANO_DRIVES", saved.c_str(), 1);
    else
      unsetenv("VELTRANO_DRIVES");
    return menu;
  }
};

// Every field of several entries, typed in: an empty name, a name that
// starts with blanks, a password without a command, a default response
// without a prompt. The file is as the menu format writes it, and
// VELTRANO reads back what was typed.
TEST_F(Qzmenu, AMenuTypedInIsWrittenAndReadBackByVeltrano) {
  Pty pty = start();
  EXPECT_EQ(pty.row(0), std::string(20, ' ') + "VELTRANO Application Menu: APPSMENU.TXT" + std::string(21, ' '));
  pty.type("Utilities" + std::string(keys::tab));
  fillEntry(pty, {"Word processor", "C:\\wp", "", "WP.EXE", "File to edit", "LETTER.DOC"});
  pty.type(std::string(keys::pgDn) + keys::tab);
  fillEntry(pty, {"", "", "", "QUIT", "", ""});
  pty.type(std::string(keys::pgDn) + keys::tab);
  fillEntry(pty, {"  Indented", ".", "", "READMENU", "", "GAMES.TXT"});
  pty.type(std::string(keys::pgDn) + keys::tab);
  fillEntry(pty, {"Locked", "", "secret", "", "", ""});
  pty.type(std::string(keys::pgDn) + keys::tab);
  fillEntry(pty, {"Ask", "D:\\", "", "ASK.EXE", "", "DEF"});
  pty.type(std::string(keys::pgDn) + keys::tab);
  fillEntry(pty, {"Both", "", "pw2", "X -y", "Your name", ""});
  ASSERT_TRUE(pty.waitUntil([&] { return litPreview(pty, "Both"); })) << pty.screenText();
  EXPECT_EQ(cells(pty, 3, 1, 38), centred("Utilities"));
  EXPECT_EQ(cells(pty, 3, 41, 38), centred("Utilities"));
  EXPECT_EQ(cells(pty, 5, 41, 38), pad(""));
  EXPECT_EQ(cells(pty, 6, 41, 38), pad("  Indented"));
  finish(pty, keys::f(9));

  EXPECT_EQ(read("appsmenu.txt"), names({
                                      "Utilities",
                                      " Word processor",
                                      "     C:\\wp",
                                      "     WP.EXE ?File to edit?LETTER.DOC",
                                      " &",
                                      "     .",
                                      "     QUIT ",
                                      " &  Indented",
                                      "     .",
                                      "     READMENU ??GAMES.TXT",
                                      " Locked",
                                      "     .",
                                      "     PASSWORD secret",
                                      " Ask",
                                      "     D:\\",
                                      "     ASK.EXE ??DEF",
                                      " Both",
                                      "     .",
                                      "     X -y ?Your name",
                                      "     PASSWORD pw2",
                                  }));

  const AppMenu menu = readByVeltrano("APPSMENU.TXT");
  ASSERT_EQ(menu.lastIndex, 6);
  const MenuEntry expected[] = {
      {pad("Word processor"), "C:\\WP", "WP.EXE", "File to edit", "LETTER.DOC", 1, ""},
      {pad(""), ".", "QUIT", "", "", 0, ""},
      {pad("  Indented"), ".", "READMENU", "", "GAMES.TXT", 0, ""},
      {pad("Locked"), ".", "", "", "", 0, "secret"},
      {pad("Ask"), "D:\\", "ASK.EXE", "", "DEF", 1, ""},
      {pad("Both"), ".", "X -y", "Your name", "", 1, "pw2"},
  };
  EXPECT_EQ(menu.records[0].name, centred("Utilities"));
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(menu.records[i], expected[i - 1]) << i;
}

// The menu QZMENU writes is the menu VELTRANO's A command lists and runs:
// the names as typed, the password asked for, the question put with its
// default response.
TEST_F(Qzmenu, VeltranosApplicationMenuListsAndRunsWhatWasTyped) {
  const fs::path log = root / "log";
  writeScript("bin/rec", "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done >> '" + log.string() + "'\n");
  makeDir("qztemp");
  Pty editor = start();
  editor.type("Tools" + std::string(keys::tab));
  fillEntry(editor, {"Greet", "", "", "rec hello", "Your name", "Ann"});
  editor.type(std::string(keys::pgDn) + keys::tab);
  fillEntry(editor, {"", "", "", "rec nameless", "", ""});
  editor.type(std::string(keys::pgDn) + keys::tab);
  fillEntry(editor, {"  Locked", "", "Sesame", "rec opened", "", ""});
  finish(editor, keys::f(9));

  write("COMLIST.TXT", "sortorder=byname\r\napps=C:\\APPSMENU.TXT\r\n");
  Pty pty = startVeltrano("COMLIST  TXT", {},
                          {"PATH=" + (root / "bin").string() + ":/usr/bin:/bin", "SHELL=/bin/sh", "COMSPEC="});
  const auto choose = [&](int entry) {
    pty.type("a");
    ASSERT_TRUE(pty.waitUntil([&] { return cells(pty, 4, 41, 38) == centred("Tools"); })) << pty.screenText();
    EXPECT_EQ(cells(pty, 5, 41, 38), pad("Greet"));
    EXPECT_EQ(cells(pty, 6, 41, 38), pad(""));
    EXPECT_EQ(cells(pty, 7, 41, 38), pad("  Locked"));
    for (int i = 0; i < entry; ++i) pty.type(keys::down);
    ASSERT_TRUE(pty.waitUntil([&] { return pty.cellAt(4 + entry, 42).attr() == 0x1F; })) << pty.screenText();
    pty.type(keys::enter);
  };
  const auto ran = [&](const std::string& text) {
    return pty.waitUntil([&] { return read("log").find(text) != std::string::npos; });
  };
  const auto backFromTheMenu = [&] {
    ASSERT_TRUE(pty.waitUntil([&] { return pty.altScreen() && cells(pty, 4, 41, 38) == centred("Tools"); }))
        << pty.screenText();
    pty.type(keys::esc);
    ASSERT_TRUE(pty.waitUntil([&] { return cells(pty, 4, 41, 38) != centred("Tools"); })) << pty.screenText();
  };

  choose(1);
  ASSERT_TRUE(pty.waitForText("Your name")) << pty.screenText();
  EXPECT_TRUE(pty.contains("Ann")) << pty.screenText();
  pty.type(keys::enter);
  ASSERT_TRUE(ran("[Ann]")) << read("log");
  EXPECT_EQ(read("log"), "[hello]\n[Ann]\n");
  backFromTheMenu();

  choose(3);
  ASSERT_TRUE(pty.waitForText("Enter password for this application:")) << pty.screenText();
  pty.type("Sesame\r");
  ASSERT_TRUE(ran("[opened]")) << read("log");
  backFromTheMenu();

  choose(2);
  ASSERT_TRUE(ran("[nameless]")) << read("log");
  backFromTheMenu();
  quit(pty);
}

TEST_F(Qzmenu, F5AfterChangesLeavesTheFileByteForByte) {
  // A hand-written file with what the editor would write differently: LF
  // line ends, a comment, a lone question mark, an entry without a
  // directory line.
  const std::string original = "Mine\n,comment\n Editor\n\tC:\\ED\n\tED.EXE ?\n Plain\n";
  write("my menu.txt", original);
  const std::string argument = (root / "my menu.txt").string();
  Pty pty = start({argument});
  // The name as typed; its end, which names the file, when the row is too short.
  EXPECT_EQ(pty.row(0), "VELTRANO Application Menu: ..." + argument.substr(argument.size() - 50)) << pty.row(0);
  EXPECT_EQ(cells(pty, 3, 1, 38), centred(",comment")) << "the editor reads a comment as the title";
  EXPECT_EQ(cells(pty, 6, 1, 38), pad("Editor"));
  pty.type("New title" + std::string(keys::tab) + "Renamed" + keys::tab + keys::ctrl('n'));
  pty.type(keys::ctrl('u'));
  ASSERT_TRUE(pty.waitForText("Delete this line? (Y/N)")) << pty.screenText();
  pty.type("y");
  ASSERT_TRUE(pty.waitForNoText("Delete this line?")) << pty.screenText();
  finish(pty, keys::f(5));
  EXPECT_EQ(read("my menu.txt"), original);
  EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 1) << "nothing left beside it";
}

// F9 on a file that cannot be written says so and keeps the form with every
// change; the old file stays whole; F9 once it can be written writes it.
TEST_F(Qzmenu, AFileThatCannotBeWrittenKeepsTheOldFileAndTheChanges) {
  const std::string original = "Old\r\n Kept\r\n     .\r\n     KEPT.EXE \r\n";
  write("appsmenu.txt", original);
  fs::permissions(root / "appsmenu.txt", fs::perms::owner_read | fs::perms::group_read);
  Pty pty = start();
  pty.type(clearField + "Changed" + keys::tab + "Kept too" + keys::tab);
  ASSERT_TRUE(pty.waitUntil([&] { return litPreview(pty, "Kept too"); })) << pty.screenText();
  pty.type(keys::f(9));
  const std::string denied = "Not saved: access denied.  The file is unchanged; F9 tries again.";
  ASSERT_TRUE(pty.waitForText(denied)) << pty.screenText();
  EXPECT_EQ(pty.row(23), std::string(7, ' ') + denied + std::string(8, ' '));
  EXPECT_EQ(pty.cellAt(23, 7).attr(), 0x8E);
  EXPECT_EQ(read("appsmenu.txt"), original);
  // The first key acts: Shift-Tab goes back to the name, and the message goes.
  pty.type(keys::shiftTab);
  ASSERT_TRUE(pty.waitForNoText(denied)) << pty.screenText();
  EXPECT_TRUE(pty.waitUntil([&] { return pty.cursorRow() == 6; })) << "on the name";
  EXPECT_FALSE(pty.exited());
  EXPECT_EQ(cells(pty, 3, 1, 38), centred("Changed"));
  EXPECT_EQ(cells(pty, 6, 1, 38), pad("Kept too"));

  // A full disk: the file-size limit makes the write come back short.
  fs::permissions(root / "appsmenu.txt", fs::perms::owner_read | fs::perms::owner_write);
  const rlimit small{8, RLIM_INFINITY};
  ASSERT_EQ(prlimit(pty.pid(), RLIMIT_FSIZE, &small, nullptr), 0);
  pty.type(keys::f(9));
  ASSERT_TRUE(pty.waitForText("Not saved: the disk is full.  The file is unchanged; F9 tries again."))
      << pty.screenText();
  EXPECT_EQ(read("appsmenu.txt"), original);
  EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 1) << "no half-written file left";
  pty.type(keys::tab);
  ASSERT_TRUE(pty.waitForNoText("Not saved")) << pty.screenText();
  const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
  ASSERT_EQ(prlimit(pty.pid(), RLIMIT_FSIZE, &unlimited, nullptr), 0);
  finish(pty, keys::f(9));
  EXPECT_EQ(read("appsmenu.txt"), names({"Changed", " Kept too", "     .", "     KEPT.EXE "}));
}

// Inserting and deleting entries as the form shows them and as the file
// gets them.
TEST_F(Qzmenu, EntriesInsertedAndDeleted) {
  std::string five = "Five\r\n";
  for (int i = 1; i <= 5; ++i)
    five += " Entry " + std::to_string(i) + "\r\n     .\r\n     RUN" + std::to_string(i) + " \r\n";
  write("appsmenu.txt", five);
  Pty pty = start();
  pty.type(std::string(keys::tab) + keys::pgDn + keys::pgDn);
  ASSERT_TRUE(pty.waitUntil([&] { return litPreview(pty, "Entry 3"); })) << pty.screenText();
  pty.type(keys::ctrl('n'));
  ASSERT_TRUE(pty.waitUntil([&] { return litPreview(pty, ""); })) << pty.screenText();
  EXPECT_EQ(cells(pty, 7, 41, 38), pad("Entry 3")) << "moved down a row";
  EXPECT_EQ(cells(pty, 9, 41, 38), pad("Entry 5"));
  EXPECT_EQ(cells(pty, 6, 1, 38), pad(""));
  pty.type("Inserted" + std::string(keys::tab));
  pty.type(keys::end);
  ASSERT_TRUE(pty.waitUntil([&] { return litPreview(pty, "Entry 5"); })) << "the last entry that is not empty";
  pty.type(std::string(keys::pgUp) + keys::pgUp + keys::pgUp);

  // Ctrl-U on the entry after it: the question, answered no, then yes.
  pty.type(std::string(keys::shiftTab) + keys::pgDn + keys::ctrl('u'));
  const std::string question = "Delete this line? (Y/N)";
  ASSERT_TRUE(pty.waitForText(question)) << pty.screenText();
  EXPECT_EQ(cells(pty, 22, 9, 23), question);
  EXPECT_EQ(pty.cellAt(22, 9).attr(), 0x8E);
  EXPECT_EQ(pty.cursorRow(), 22);
  EXPECT_EQ(pty.cursorCol(), 32);
  pty.type("n");
  ASSERT_TRUE(pty.waitForNoText(question)) << pty.screenText();
  EXPECT_TRUE(litPreview(pty, "Entry 3"));
  pty.type(keys::ctrl('u'));
  ASSERT_TRUE(pty.waitForText(question)) << pty.screenText();
  pty.type("Y");
  ASSERT_TRUE(pty.waitUntil([&] { return litPreview(pty, "Entry 4"); })) << pty.screenText();
  EXPECT_EQ(cells(pty, 8, 41, 38), pad("Entry 5"));
  EXPECT_EQ(cells(pty, 9, 41, 38), pad(""));
  finish(pty, keys::f(9));
  EXPECT_EQ(read("appsmenu.txt"),
            names({"Five", " Entry 1", "     .", "     RUN1 ", " Entry 2", "     .", "     RUN2 ", " Inserted",
                   " Entry 4", "     .", "     RUN4 ", " Entry 5", "     .", "     RUN5 "}));
}

TEST_F(Qzmenu, AFullMenuRefusesAnotherEntry) {
  std::string full = "Full\r\n";
  for (int i = 1; i <= 31; ++i) full += " E" + std::to_string(i) + "\r\n     .\r\n     R \r\n";
  write("appsmenu.txt", full);
  Pty pty = start();
  pty.type(keys::ctrl('n'));
  const std::string message = "Menu at maximum size. Hit any key.";
  ASSERT_TRUE(pty.waitForText(message)) << pty.screenText();
  EXPECT_EQ(cells(pty, 22, 3, 34), message);
  EXPECT_EQ(pty.cellAt(22, 3).attr(), 0x8E);
  pty.type(" ");
  ASSERT_TRUE(pty.waitForNoText(message)) << pty.screenText();
  EXPECT_TRUE(litPreview(pty, "E1"));

  // PgUp at the first entry and PgDn at the last change nothing; the
  // current entry stands on the tenth preview row while the list allows.
  const auto shows = [&](int top, int lit) {
    return pty.waitUntil([&] {
      return cells(pty, 3, 41, 38) == (top == 0 ? centred("Full") : pad("E" + std::to_string(top))) &&
             cells(pty, 3 + lit - top, 41, 38) == pad("E" + std::to_string(lit)) &&
             litPreview(pty, "E" + std::to_string(lit));
    });
  };
  pty.type(keys::pgUp);
  EXPECT_TRUE(shows(0, 1)) << pty.screenText();
  for (int i = 1; i < 20; ++i) pty.type(keys::pgDn);
  EXPECT_TRUE(shows(11, 20)) << pty.screenText();
  for (int i = 20; i < 25; ++i) pty.type(keys::pgDn);
  EXPECT_TRUE(shows(13, 25)) << pty.screenText();
  pty.type(keys::end);
  EXPECT_TRUE(shows(13, 31)) << pty.screenText();
  pty.type(keys::pgDn);
  pty.type(keys::f(1));  // something to wait for after the PgDn
  ASSERT_TRUE(pty.waitForText("Press any key to continue")) << pty.screenText();
  pty.type("x");
  EXPECT_TRUE(shows(13, 31)) << pty.screenText();
  for (int i = 31; i > 3; --i) pty.type(keys::pgUp);
  EXPECT_TRUE(shows(0, 3)) << pty.screenText();
  finish(pty, keys::f(9));
  EXPECT_EQ(read("appsmenu.txt"), full) << "written as it was read";
}

// A menu file that does not exist yet: an empty form; F9 makes the file
// with the title "Main Menu" and no entries. A title of five letters is
// centred in the form and written without its blanks; a directory typed
// after blanks is kept without them.
TEST_F(Qzmenu, NewFilesTitlesAndDirectories) {
  {
    Pty pty = start({"new.txt"});
    EXPECT_TRUE(pty.contains("VELTRANO Application Menu: new.txt"));
    EXPECT_EQ(cells(pty, 3, 1, 38), pad(""));
    pty.type(std::string(keys::pgDn) + keys::pgDn);
    ASSERT_TRUE(pty.waitUntil([&] { return pty.cellAt(6, 41).attr() == 0x1F; })) << pty.screenText();
    pty.type(keys::end);
    ASSERT_TRUE(pty.waitUntil([&] { return pty.cellAt(4, 41).attr() == 0x1F && pty.cellAt(6, 41).attr() == 0x0E; }))
        << "End with no entries: entry 1";
    finish(pty, keys::f(9));
    EXPECT_EQ(read("new.txt"), "Main Menu\r\n");
  }
  Pty pty = start({"new.txt"});
  EXPECT_EQ(cells(pty, 3, 1, 38), centred("Main Menu"));
  pty.type(clearField + "Games" + keys::tab + "Play" + keys::tab + "   C:\\GAMES" + keys::tab + keys::tab + "PLAY.EXE" +
           keys::tab);
  ASSERT_TRUE(pty.waitUntil([&] { return cells(pty, 15, 1, 8) == "PLAY.EXE"; })) << pty.screenText();
  EXPECT_EQ(cells(pty, 3, 1, 38), std::string(16, ' ') + "Games" + std::string(17, ' '));
  EXPECT_EQ(cells(pty, 9, 1, 38), pad("C:\\GAMES"));
  finish(pty, keys::f(9));
  EXPECT_EQ(read("new.txt"), names({"Games", " Play", "     C:\\GAMES", "     PLAY.EXE "}));
}

TEST_F(Qzmenu, F1ShowsTheHelpOfTheFieldAndReturnsToTheForm) {
  Pty pty = start();
  pty.type(std::string(keys::tab) + keys::tab + keys::tab + keys::f(1));
  ASSERT_TRUE(pty.waitForText("Press any key to continue")) << pty.screenText();
  EXPECT_EQ(pty.row(4), boxed(""));
  EXPECT_EQ(pty.row(5), boxed(" PASSWORD : You  may type in a password you wish to specify for the this menu"));
  EXPECT_EQ(pty.row(6), boxed("            selection.  If a password is  entered  here,  the  user  will  be"));
  EXPECT_EQ(pty.row(7), boxed("            required to type it before VELTRANO will run the application."));
  EXPECT_EQ(pty.row(8), boxed(""));
  EXPECT_EQ(pty.row(9), "╚════════════════════════════Press any key to continue═════════════════════════╝");
  EXPECT_EQ(pty.cellAt(5, 1).attr(), 0x20);
  pty.type("x");
  ASSERT_TRUE(pty.waitForNoText("Press any key to continue")) << pty.screenText();
  EXPECT_TRUE(pty.contains(statusLine));
  EXPECT_EQ(pty.cursorRow(), 12) << "back in the password field";
  finish(pty, keys::f(5));
  EXPECT_FALSE(fs::exists(root / "appsmenu.txt"));
}

// The field labels and the pages of the directory and the command, cell for
// cell: row 14 with the preview beside it, and each page from its top
// border to its bottom border.
TEST_F(Qzmenu, TheCommandsLabelAndTheDirectoryAndCommandPages) {
  Pty pty = start();
  EXPECT_EQ(pty.row(14), pad("Application Specification") + "  ▐" + std::string(38, ' ') + "▌");
  EXPECT_EQ(pty.row(15), "[" + std::string(38, ' ') + "]▐" + std::string(38, ' ') + "▌");
  std::string top = "╔";
  for (int i = 0; i < 78; ++i) top += "═";
  top += "╗";
  const std::string bottom = "╚════════════════════════════Press any key to continue═════════════════════════╝";
  const auto expectPage = [&](const std::vector<std::string>& lines) {
    ASSERT_TRUE(pty.waitForText("Press any key to continue")) << pty.screenText();
    int row = 3;
    EXPECT_EQ(pty.row(row++), top);
    EXPECT_EQ(pty.row(row++), boxed(""));
    for (const std::string& line : lines) EXPECT_EQ(pty.row(row++), boxed(line)) << row - 1;
    EXPECT_EQ(pty.row(row++), boxed(""));
    EXPECT_EQ(pty.row(row), bottom);
    for (int r = 3; r <= row; ++r)
      for (int col = 0; col < 80; ++col) EXPECT_EQ(pty.cellAt(r, col).attr(), 0x20) << r << "," << col;
    pty.type("x");
    ASSERT_TRUE(pty.waitForNoText("Press any key to continue")) << pty.screenText();
  };
  pty.type(std::string(keys::tab) + keys::tab + keys::f(1));
  expectPage({
      " INITIAL DIRECTORY: This  item  specifies  the  initial  directory,  and  may",
      "                    contain  a  disk  drive identifier.  If you desire to use",
      "                    the  directory  which  is  current  at   the   time   the",
      "                    application  is  called,  use a period  for the directory",
      "                    specification.",
  });
  pty.type(std::string(keys::tab) + keys::tab + keys::f(1));
  expectPage({
      " APPLICATION   : This entry is used to specify the name of the  program  that",
      " SPECIFICATION : will be run when choosing this menu item. Arguments normally",
      "                 appearing on the command line are  also  specified  here. An",
      "                 application  specification  consists of a valid program name",
      "                 and its string of command line parameters. The program  name",
      "                 may include the full path name.",
      "",
      "                 The special command word RECONFIGURE may  be  used  here  to",
      "                 order  VELTRANO  to  reload  the  COMMAND LIST file when the",
      "                 defined item is selected.",
      "",
      "                 The special command word READMENU may be used here to  order",
      "                 VELTRANO  to  load another application menu when the defined",
      "                 menu item is selected. To specify the application menu  file",
      "                 place the file name in the default response box.",
      "",
      "                 The  special  command word QUIT may be used here to force an",
      "                 exit from VELTRANO, directly from an application menu.",
  });
  EXPECT_EQ(pty.row(14), pad("Application Specification") + "  ▐" + std::string(38, ' ') + "▌");
  finish(pty, keys::f(5));
}

// A command, prompt and response that do not fit on their line of the file
// are never cut: F9 writes nothing, says which entry and by how much, and
// puts the cursor on that entry's command; the next key acts at once.
TEST_F(Qzmenu, F9RefusesACommandLineTheFileCannotHold) {
  const std::string original = "Mine\r\n Old\r\n     .\r\n     OLD.EXE \r\n";
  write("appsmenu.txt", original);
  {
    Pty pty = start();
    // Entry 2: a 110-character command asking "Your name" with "World" offered.
    pty.type(std::string(keys::pgDn) + keys::tab + "Greeter" + keys::tab + keys::tab + keys::tab +
             "echo " + std::string(105, 'a') + keys::tab + "Your name" + keys::tab + "World" + keys::tab +
             keys::pgUp);
    ASSERT_TRUE(pty.waitUntil([&] { return litPreview(pty, "Old"); })) << pty.screenText();
    pty.type(keys::f(9));
    const std::string refused = "Not saved: entry 2's command, prompt and response are 4 characters too long.";
    ASSERT_TRUE(pty.waitForText(refused)) << pty.screenText();
    EXPECT_EQ(pty.row(23), std::string(2, ' ') + refused + std::string(2, ' '));
    EXPECT_EQ(pty.cellAt(23, 2).attr(), 0x8E);
    EXPECT_TRUE(litPreview(pty, "Greeter")) << "entry 2 is current again";
    EXPECT_EQ(pty.cursorRow(), 15) << "on its command";
    EXPECT_EQ(cells(pty, 18, 1, 38), pad("Your name"));
    EXPECT_EQ(cells(pty, 21, 1, 38), pad("World"));
    EXPECT_EQ(read("appsmenu.txt"), original);
    // F5 once is enough.
    finish(pty, keys::f(5));
    EXPECT_EQ(read("appsmenu.txt"), original);
  }
  {
    // Entry 1 retyped: an 80-character command with a 37-character prompt
    // and "World", two too many. Two characters fewer, and the line of 128
    // is written whole.
    Pty pty = start();
    const std::string command = "run " + std::string(76, 'b');
    const std::string prompt = "Which of the many files shall it take";
    ASSERT_EQ(prompt.size(), 37u);
    pty.type(std::string(keys::tab) + "Picker" + keys::tab + keys::tab + keys::tab + command + keys::tab + prompt +
             keys::tab + "World" + keys::tab);
    pty.type(keys::f(9));
    ASSERT_TRUE(pty.waitForText("Not saved: entry 1's command, prompt and response are 2 characters too long."))
        << pty.screenText();
    EXPECT_EQ(read("appsmenu.txt"), original);
    pty.type(std::string(keys::right) + keys::right + keys::right + keys::right + keys::del + keys::del);
    finish(pty, keys::f(9));
    const std::string shorter = "run " + std::string(74, 'b');
    const std::string line = "     " + shorter + " ?" + prompt + "?World";
    ASSERT_EQ(line.size(), 128u);
    EXPECT_EQ(read("appsmenu.txt"),
              names({"Mine", " Picker", "     .", line}));
    const AppMenu menu = readByVeltrano("APPSMENU.TXT");
    EXPECT_EQ(menu.records[1].command, shorter);
    EXPECT_EQ(menu.records[1].prompt, prompt);
    EXPECT_EQ(menu.records[1].defaultResponse, "World");
  }
}

// A terminal of 50 rows keeps its mode; the form takes its top 25 rows.
TEST_F(Qzmenu, ATallTerminalShowsTheFormInItsTopRows) {
  Pty pty = start({}, 50);
  EXPECT_TRUE(pty.row(24).starts_with(statusLine)) << pty.screenText();
  for (int row = 25; row < 50; ++row) EXPECT_EQ(pty.row(row), std::string(80, ' ')) << row;
  finish(pty, keys::f(5));
}

}  // namespace
