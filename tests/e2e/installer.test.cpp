// QZINST in a pseudo-terminal: the form, its fields and switches, the help
// pages, the colour screen, and the file it writes or leaves alone.
#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "config/settings.h"
#include "platform/dos.h"
#include "support/veltranoe2e.h"

namespace fs = std::filesystem;

namespace {

class Qzinst : public VeltranoE2e {
 protected:
  Pty startQzinst(std::vector<std::string> args = {}, int rows = 25) const {
    return startFormProgram("qzinst", std::move(args), rows, "[F9] Done");
  }

  // Down n items.
  static void down(Pty& pty, int n) {
    for (int i = 0; i < n; ++i) pty.type(keys::down);
  }
  // Replaces what a short field holds.
  static void retype(Pty& pty, const std::string& text) {
    for (int i = 0; i < 12; ++i) pty.type(keys::del);
    pty.type(text);
  }
  // Esc alone, given its time so that the next key is not read with it.
  static void esc(Pty& pty) {
    pty.type(keys::esc);
    pty.settle(100);
  }
  // text in UTF-8, one character to a cell.
  static bool shows(const Pty& pty, int row, int col, const std::string& text) {
    int length = 0;
    for (char ch : text) length += (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
    return cells(pty, row, col, length) == text;
  }
  static void waitShows(Pty& pty, int row, int col, const std::string& text) {
    EXPECT_TRUE(pty.waitUntil([&] { return shows(pty, row, col, text); }))
        << "row " << row << " should show " << text << "\n"
        << pty.screenText();
  }
};

TEST_F(Qzinst, ExtcmdEntriesPageGrowAndLoseTheEmptyOnes) {
  write("comlist.txt", "extcmd=one\r\nextcmd=two\r\nextcmd=three\r\nextcmd=four\r\nextcmd=five\r\n");
  // Named by its host path, which the header shows as typed; its end, which
  // names the file, when the row is too short.
  const std::string path = (root / "comlist.txt").string();
  ASSERT_GT(path.size(), 51u);
  Pty pty = startQzinst({path});
  waitShows(pty, 0, 0, "VELTRANO configuration file: ..." + path.substr(path.size() - 48));
  waitShows(pty, 5, 0, "extcmd( 1)= [one ");
  down(pty, 3);
  for (int i = 0; i < 4; ++i) pty.type(keys::pgDn);
  waitShows(pty, 5, 0, "extcmd( 5)= [five ");
  pty.type(keys::pgDn);
  waitShows(pty, 5, 0, "extcmd( 6)= [" + std::string(24, ' ') + "]");
  pty.type(keys::pgDn);  // the empty entry 6 gets no successor
  pty.settle(100);
  EXPECT_TRUE(shows(pty, 5, 0, "extcmd( 6)= [")) << pty.screenText();
  // Back to entry 3 and clear it; a lower-case entry stays lower case.
  pty.type(std::string(keys::pgUp) + keys::pgUp + keys::pgUp);
  waitShows(pty, 5, 0, "extcmd( 3)= [three");
  for (int i = 0; i < 5; ++i) pty.type(keys::del);
  pty.type(keys::pgUp);
  waitShows(pty, 5, 0, "extcmd( 2)= [two");
  pty.type("x ^.c");
  pty.type(keys::tab);
  waitShows(pty, 5, 0, "extcmd( 2)= [x ^.c ");
  finish(pty, keys::f(9));
  EXPECT_EQ(read("comlist.txt"), "extcmd=one\r\nextcmd=x ^.c\r\nextcmd=four\r\nextcmd=five\r\n");
}

TEST_F(Qzinst, CapitalsEscAndNumbers) {
  write("comlist.txt", "editcmd=vi\r\n");
  Pty pty = startQzinst();
  down(pty, 1);
  pty.type("pak");
  pty.type(keys::tab);
  // editcmd: typed letters become capitals.
  pty.type("emacs -nw");
  pty.type(keys::tab);
  waitShows(pty, 4, 12, "[EMACS -NW ");
  // extcmd: as typed.
  pty.type("list ^.doc");
  pty.type(keys::up);
  waitShows(pty, 5, 12, "[list ^.doc ");
  // Esc gives editcmd back what it had, and the form stays on it.
  pty.type("zzz");
  waitShows(pty, 4, 12, "[ZZZCS -NW ");
  esc(pty);
  waitShows(pty, 4, 12, "[EMACS -NW ");
  pty.type("q");
  waitShows(pty, 4, 12, "[QMACS -NW ");
  esc(pty);
  waitShows(pty, 4, 12, "[EMACS -NW ");
  // maxfiles: letters are ignored, a blank types 0, below 100 gives 100.
  down(pty, 5);
  pty.type(" x 50");
  pty.type(keys::tab);
  waitShows(pty, 9, 12, "[ 100]");
  finish(pty, keys::f(9));
  EXPECT_EQ(read("comlist.txt"), "arcext=PAK\r\neditcmd=EMACS -NW\r\nmaxfiles=100\r\nextcmd=list ^.doc\r\n");
}

TEST_F(Qzinst, ATextFieldScrollsUnderTheCursor) {
  Pty pty = startQzinst();
  // apps holds 63 characters in 24 columns: the cursor moving on past the
  // 24th shifts the view one column.
  pty.type("abcdefghijklmnopqrstuvwx");
  waitShows(pty, 2, 12, "[BCDEFGHIJKLMNOPQRSTUVWX ]");
  EXPECT_TRUE(pty.waitUntil([&] { return pty.cursorRow() == 2 && pty.cursorCol() == 36; }));
  EXPECT_TRUE(pty.cursorVisible());
  for (int i = 0; i < 24; ++i) pty.type(keys::left);
  waitShows(pty, 2, 12, "[ABCDEFGHIJKLMNOPQRSTUVWX]");
  EXPECT_TRUE(pty.waitUntil([&] { return pty.cursorCol() == 13; }));
  // Insert mode pushes the rest right; Backspace pulls it back.
  pty.type(std::string(keys::ins) + "zy" + keys::backspace);
  waitShows(pty, 2, 12, "[ZABCDEFGHIJKLMNOPQRSTUVW]");
  pty.type(keys::tab);
  finish(pty, keys::f(9));
  EXPECT_EQ(read("comlist.txt"), "apps=ZABCDEFGHIJKLMNOPQRSTUVWX\r\n");
}

TEST_F(Qzinst, TheEndsOfAFullField) {
  write("comlist.txt", "arcext=.zp\r\n");
  Pty pty = startQzinst();
  down(pty, 1);
  // A value starting with a period is entered on its second character;
  // typing on the last place replaces it again and again, and Right there
  // changes nothing.
  pty.type(std::string("abc") + keys::right + keys::right);
  waitShows(pty, 3, 12, "[.AC]");
  EXPECT_TRUE(pty.waitUntil([&] { return pty.cursorCol() == 15; }));
  pty.type(keys::tab);
  // Inserting into the full field loses its last character.
  pty.type(std::string(keys::up) + keys::ins + "z");
  waitShows(pty, 3, 12, "[.ZA]");
  pty.type(keys::tab);
  // maxfiles: Backspace and Del do nothing.
  down(pty, 5);
  pty.type(std::string(keys::right) + keys::backspace + keys::del + "4");
  pty.type(keys::tab);
  waitShows(pty, 9, 12, "[2400]");
  finish(pty, keys::f(9));
  EXPECT_EQ(read("comlist.txt"), "arcext=.ZA\r\nmaxfiles=2400\r\n");
}

TEST_F(Qzinst, SwitchesChoicesAndTheOffLine) {
  Pty pty = startQzinst();
  down(pty, 18);  // switch 1: Copy
  waitShows(pty, 12, 19, "[ON ]");
  pty.type(" ");
  waitShows(pty, 12, 19, "[OFF]");
  EXPECT_EQ(pty.cellAt(12, 20).attr(), 0x4F);
  pty.type(keys::tab);
  waitShows(pty, 22, 31, "off = 1 ");
  EXPECT_TRUE(pty.waitUntil([&] { return pty.cellAt(12, 20).attr() == 0x0E; }));
  pty.type(keys::end);  // switch 29: Clear system bit
  pty.type("x");
  pty.type(keys::enter);  // after item 47 comes item 1
  waitShows(pty, 22, 31, "off = 268435457 ");
  waitShows(pty, 20, 74, "[OFF]");
  // memory: PgDn steps EXTENDED to EXPANDED, Esc gives EXTENDED back.
  down(pty, 8);
  pty.type(keys::pgDn);
  waitShows(pty, 10, 12, "[EXPANDED]");
  EXPECT_EQ(pty.cellAt(10, 13).attr(), 0x4F);
  esc(pty);
  waitShows(pty, 10, 12, "[EXTENDED]");
  pty.type(keys::tab);
  // sortorder cycles through its six words, video through its three.
  down(pty, 4);
  pty.type("aaa");
  pty.type(keys::tab);
  waitShows(pty, 6, 53, "[BYDATE]");
  down(pty, 2);
  pty.type("ab");
  pty.type(keys::tab);
  waitShows(pty, 9, 53, "[MDA]");
  // Esc on a switch keeps its state.
  pty.type(keys::end);
  pty.type("x");
  waitShows(pty, 20, 74, "[ON ]");
  esc(pty);
  pty.type(keys::tab);
  waitShows(pty, 20, 74, "[OFF]");
  finish(pty, keys::f(9));
  EXPECT_EQ(read("comlist.txt"), "sortorder=BYDATE\r\nvideo=MDA\r\noff=268435457\r\n");
}

TEST_F(Qzinst, QuittingLeavesTheFileAsItWas) {
  const std::string original = "; my settings\r\nEDITCMD=ed\r\nvideo=ega please\r\nunknown=1\n  apps=x\r\n";
  write("comlist.txt", original);
  Pty pty = startQzinst();
  pty.type("NEWMENU.TXT");
  down(pty, 19);
  pty.type(" ");
  pty.type(keys::f(3));
  ASSERT_TRUE(pty.waitForText("Color Installation")) << pty.screenText();
  pty.type(keys::right);
  pty.type(keys::f(3));
  ASSERT_TRUE(pty.waitForText("[F9] Done"));
  finish(pty, keys::f(5));
  EXPECT_EQ(read("comlist.txt"), original);
}

TEST_F(Qzinst, AMissingFileGivesTheDefaultsAndF9CreatesIt) {
  makeDir("Übung");
  Pty pty = startQzinst({"Übung/new.txt"});
  waitShows(pty, 0, 19, "VELTRANO configuration file: Übung/new.txt");
  waitShows(pty, 7, 53, "[c:\\qztemp\\ ");
  waitShows(pty, 9, 12, "[2500]");
  finish(pty, keys::f(9));
  EXPECT_TRUE(std::filesystem::exists(root / "Übung" / "new.txt"));
  EXPECT_EQ(read("Übung/new.txt"), "");
}

// An extension command longer than its line of the file holds is never cut:
// F9 writes nothing and says which entry and by how much; shortened, the
// entry is written whole.
TEST_F(Qzinst, F9RefusesAnExtcmdTheFileCannotHold) {
  const std::string original = "editcmd=VI\r\nextcmd=first\r\n";
  write("comlist.txt", original);
  Pty pty = startQzinst();
  down(pty, 3);
  pty.type(keys::pgDn);
  waitShows(pty, 5, 7, " 2");
  const std::string command = "zip " + std::string(123, 'z');
  pty.type(command + keys::pgUp);
  waitShows(pty, 5, 7, " 1");
  pty.type(keys::f(9));
  const std::string refused = "Not saved: extcmd(2) is 6 characters too long for its line.";
  ASSERT_TRUE(pty.waitForText(refused)) << pty.screenText();
  waitShows(pty, 5, 7, " 2");
  EXPECT_TRUE(shows(pty, 5, 12, "[zip zzzzzzzzzzzzzzzzzzzz]"));
  EXPECT_EQ(pty.cursorRow(), 5);
  EXPECT_EQ(read("comlist.txt"), original);
  // Six characters fewer: the whole line of 128 is written.
  for (int i = 0; i < 4; ++i) pty.type(keys::right);
  for (int i = 0; i < 6; ++i) pty.type(keys::del);
  finish(pty, keys::f(9));
  const std::string line = "extcmd=zip " + std::string(117, 'z');
  ASSERT_EQ(line.size(), 128u);
  EXPECT_EQ(read("comlist.txt"), "editcmd=VI\r\nextcmd=first\r\n" + line + "\r\n");
}

// qzinst creates the file under the name typed, and veltrano then reads that
// very file: in the working folder, and by a path into a folder on another
// drive. A name that differs only in case finds the file on disk.
TEST_F(Qzinst, FilesAreOpenedAndCreatedUnderTheNameTyped) {
  drive = root / "c";
  otherDrives = ";D=" + (root / "d").string();
  makeDir("c");
  makeDir("d/Other Folder");
  const std::string elsewhere = (root / "d" / "Other Folder" / "MyConf.txt").string();
  for (const std::string& argument : {std::string("MyConf.txt"), elsewhere}) {
    Pty pty = startQzinst({argument});
    down(pty, 18);  // switch 1: Copy
    pty.type(" ");
    waitShows(pty, 12, 20, "OFF");
    finish(pty, keys::f(9));
  }
  for (const fs::path& folder : {root / "c", root / "d" / "Other Folder"}) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
      if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"MyConf.txt"}) << folder;
    EXPECT_EQ(read(folder / "MyConf.txt"), "off=1\r\n");
  }

  // The reverse: COMLIST.TXT on disk, comlist.txt typed.
  write("d/Other Folder/COMLIST.TXT", "off=2\r\n");
  const std::string lower = (root / "d" / "Other Folder" / "comlist.txt").string();
  {
    Pty pty = startQzinst({lower});
    waitShows(pty, 22, 37, "2 ");
    finish(pty, keys::f(9));
    EXPECT_FALSE(fs::exists(root / "d" / "Other Folder" / "comlist.txt"));
    EXPECT_EQ(read("d/Other Folder/COMLIST.TXT"), "off=2\r\n");
  }

  // veltrano takes each of them: Copy (C) or Move (M) is switched off.
  const std::pair<std::string, const char*> started[] = {{"MyConf.txt", "c"}, {elsewhere, "c"}, {lower, "m"}};
  for (const auto& [argument, key] : started) {
    Pty pty = spawnVeltrano({argument});
    ASSERT_TRUE(pty.waitUntil([&] { return cells(pty, 24, 1, 5) == " dir:"; }))
        << argument << "\n" << pty.screenText();
    pty.type(key);
    EXPECT_TRUE(pty.waitForText("This feature has been deactivated.")) << argument << "\n" << pty.screenText();
    pty.type(keys::enter);
    ASSERT_TRUE(pty.waitForNoText("deactivated")) << pty.screenText();
    quit(pty);
  }
}

TEST_F(Qzinst, ATallTerminalShowsTheFormInItsTopRows) {
  Pty pty = startQzinst({}, 50);
  waitShows(pty, 0, 20, "VELTRANO configuration file: COMLIST.TXT");
  waitShows(pty, 24, 0, "[");
  EXPECT_EQ(pty.cellAt(24, 79).attr(), 0x20);
  EXPECT_EQ(pty.row(25), std::string(80, ' '));
  finish(pty, keys::f(5));
}

TEST_F(Qzinst, HelpPagesOverTheForm) {
  write("comlist.txt", "apps=MENU.TXT\r\n");
  Pty pty = startQzinst();
  down(pty, 3);
  pty.type(keys::f(1));
  ASSERT_TRUE(pty.waitForText("OPTION         : EXTCMD")) << pty.screenText();
  // The 20-line page: its bottom border on the last row, nothing scrolled.
  waitShows(pty, 24, 29, "Press any key to continue");
  EXPECT_TRUE(shows(pty, 0, 20, "VELTRANO configuration file"));
  EXPECT_TRUE(shows(pty, 2, 0, "apps      = [MENU.TXT"));
  EXPECT_TRUE(shows(pty, 23, 19, "editing the EXTCMD lines in QZINST."));
  EXPECT_EQ(pty.cellAt(10, 40).attr(), 0x4F);
  pty.type("q");
  ASSERT_TRUE(pty.waitForText("[F9] Done")) << pty.screenText();
  // The form is back, the same item current: typing goes into extcmd.
  waitShows(pty, 12, 0, "Copy               [ON ]");
  pty.type("abc");
  waitShows(pty, 5, 12, "[abc ");
  // Any switch shows the page of off.
  down(pty, 15);  // item 19: switch 1
  pty.type(keys::f(1));
  ASSERT_TRUE(pty.waitForText("OPTION         : OFF")) << pty.screenText();
  // Ten lines, rows 4 to 13, and the border on row 14.
  EXPECT_TRUE(pty.waitUntil([&] { return pty.cellAt(14, 0).text == "\u255a"; })) << pty.screenText();
  pty.type(keys::enter);
  ASSERT_TRUE(pty.waitForNoText("OPTION")) << pty.screenText();
  finish(pty, keys::f(5));
}

TEST_F(Qzinst, ColoursChosenAreWrittenAndShownAsVeltranoShowsThem) {
  write("comlist.txt", "colors3=30\r\n");
  Pty pty = startQzinst();
  pty.type(keys::f(3));
  ASSERT_TRUE(pty.waitForText("F5 = No Changes")) << pty.screenText();
  // Sample cells in their topics' colours, through the terminal.
  EXPECT_EQ(pty.cellAt(12, 0).attr(), 0x1E);    // Normal Message, as read
  EXPECT_EQ(pty.cellAt(15, 1).attr(), 0x17);    // Normal File
  EXPECT_EQ(pty.cellAt(15, 48).attr(), 0x2E);   // the mouse cell
  EXPECT_EQ(pty.cellAt(9, 0).text, "[");        // Menu Line 70h
  EXPECT_TRUE(pty.cellAt(9, 0).blink);
  // Normal File (topic 5): one background up and two foregrounds down.
  for (int i = 0; i < 5; ++i) pty.type(keys::tab);
  pty.type(std::string(keys::down) + keys::left + keys::left);
  EXPECT_TRUE(pty.waitUntil([&] { return pty.cellAt(15, 1).attr() == 0x25; })) << pty.screenText();
  EXPECT_EQ(pty.cellAt(4, 10).text, "[");
  EXPECT_EQ(pty.cellAt(4, 12).text, "]");
  // Mouse (topic 13): changed, then Esc gives its colour back.
  pty.type(keys::end);
  pty.type(keys::shiftTab);
  pty.type(keys::right);
  EXPECT_TRUE(pty.waitUntil([&] { return pty.cellAt(15, 48).attr() == 0x2F; }));
  esc(pty);
  EXPECT_TRUE(pty.waitUntil([&] { return pty.cellAt(15, 48).attr() == 0x2E; }));
  pty.type(keys::f(3));
  ASSERT_TRUE(pty.waitForText("[F9] Done")) << pty.screenText();
  finish(pty, keys::f(9));
  EXPECT_EQ(read("comlist.txt"), "colors3=30\r\ncolors5=37\r\n");
}

TEST_F(Qzinst, AFileThatCannotBeWrittenKeepsItsContentsAndTheForm) {
  const std::string original = "apps=OLD.TXT\r\n";
  write("comlist.txt", original);
  chmod((root / "comlist.txt").c_str(), 0444);
  Pty pty = startQzinst();
  pty.type(std::string(keys::del) + keys::del + keys::del + keys::ins + "NEW");
  pty.type(keys::f(9));
  ASSERT_TRUE(pty.waitForText("Not saved: access denied.")) << pty.screenText();
  EXPECT_FALSE(pty.exited());
  EXPECT_TRUE(shows(pty, 2, 12, "[NEW.TXT "));
  EXPECT_EQ(read("comlist.txt"), original);
  // Once the file may be written, F9 writes it.
  chmod((root / "comlist.txt").c_str(), 0644);
  finish(pty, keys::f(9));
  EXPECT_EQ(read("comlist.txt"), "apps=NEW.TXT\r\n");
}

TEST_F(Qzinst, AFullDiskKeepsTheOldFile) {
  const std::string original = "apps=OLD.TXT\r\n";
  write("comlist.txt", original);
  // The program starts with a file-size limit: a disk with room for 40 bytes.
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  const rlimit small{40, saved.rlim_max};
  setrlimit(RLIMIT_FSIZE, &small);
  Pty pty = startQzinst();
  setrlimit(RLIMIT_FSIZE, &saved);
  retype(pty, "A-MENU-NAME-THAT-MAKES-THE-FILE-LONG.TXT");
  pty.type(keys::f(9));
  ASSERT_TRUE(pty.waitForText("Not saved: the disk is full.")) << pty.screenText();
  EXPECT_EQ(read("comlist.txt"), original);
  EXPECT_TRUE(shows(pty, 2, 12, "[A-MENU-NAME")) << pty.screenText();
  finish(pty, keys::f(5));
  EXPECT_EQ(read("comlist.txt"), original);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root), {}), 1) << "no file left beside it";
}

// Every option and every switch set through the form; the file written
// byte for byte, and read back by VELTRANO's own reader.
TEST_F(Qzinst, EverySettingRoundTripsThroughTheFile) {
  makeDir("sub");
  Pty pty = startQzinst();
  const auto next = [&](const std::string& typed) {
    pty.type(typed);
    pty.type(keys::tab);
  };
  next("menu.txt");                                             // 1 apps
  next("pak");                                                  // 2 arcext
  retype(pty, "ed2");                                           // 3 editcmd
  pty.type(keys::tab);
  next(std::string("list ^.doc") + keys::pgDn + "qc ^.c /h");  // 4 extcmd, two entries
  next("*.c");                                                  // 5 filemask
  next("c:\\sub");                                              // 6 leftdir
  next("less");                                                 // 7 listcmd
  next("3000");                                                 // 8 maxfiles
  next("xxx");                                                  // 9 memory: DISK
  next("x");                                                    // 10 menu_on
  next("x");                                                    // 11 minimize
  retype(pty, "pk");                                            // 12 packcmd
  pty.type(keys::tab);
  next("*c");                                                   // 13 rightdir: C:'s super directory
  next("xxxx");                                                 // 14 sortorder: BYNAME
  retype(pty, "d:\\tmp\\");                                     // 15 tempdir
  pty.type(keys::tab);
  retype(pty, "unzip");                                         // 16 unpackcmd
  pty.type(keys::tab);
  next("x");                                                    // 17 video: EGA
  next("note.txt");                                             // 18 zipcoment
  for (int k = 0; k < 29; ++k) next(" ");                       // every switch off
  waitShows(pty, 22, 31, "off = 536870911 ");
  pty.type(keys::f(3));
  ASSERT_TRUE(pty.waitForText("F5 = No Changes")) << pty.screenText();
  pty.type(std::string(keys::up) + keys::end + keys::down + keys::f(3));  // Menu Line 60h, Scroll Bar 1Fh
  ASSERT_TRUE(pty.waitForText("[F9] Done")) << pty.screenText();
  waitShows(pty, 5, 0, "extcmd( 2)= [qc ^.c /h ");
  finish(pty, keys::f(9));
  const std::string expected =
      "apps=MENU.TXT\r\narcext=PAK\r\neditcmd=ED2\r\nfilemask=*.C\r\nleftdir=C:\\SUB\r\nlistcmd=LESS\r\n"
      "memory=DISK    \r\nmenu_on=YES\r\nminimize=on\r\npackcmd=PK\r\nrightdir=*C\r\nsortorder=BYNAME\r\n"
      "maxfiles=3000\r\ntempdir=D:\\TMP\\\r\nunpackcmd=UNZIP\r\nvideo=EGA\r\nzipcoment=NOTE.TXT\r\n"
      "off=536870911\r\nextcmd=list ^.doc\r\nextcmd=qc ^.c /h\r\ncolors0=96\r\ncolors14=31\r\n";
  ASSERT_EQ(read("comlist.txt"), expected);

  setenv("VELTRANO_DRIVES", ("C=" + drive.string()).c_str(), 1);
  dosInitDrives();
  Settings main = defaultSettings(ConfigVariant::mainProgram);
  resetForReading(main);
  readCommandList("C:\\COMLIST.TXT", main);
  EXPECT_EQ(main.apps, "MENU.TXT");
  EXPECT_EQ(main.arcext, "PAK");
  EXPECT_EQ(main.editcmd, "ED2 ");
  EXPECT_EQ(main.extcmd, (std::vector<std::string>{"list ^.doc", "qc ^.c /h"}));
  EXPECT_EQ(main.filemask, "*.C");
  EXPECT_EQ(main.leftdir, "C:\\SUB");
  EXPECT_EQ(main.listcmd, "LESS ");
  EXPECT_EQ(main.maxfiles, 3000);
  EXPECT_EQ(main.memory, StoreKind::DISK);
  EXPECT_TRUE(main.menu_on);
  EXPECT_TRUE(main.minimize);
  EXPECT_EQ(main.packcmd, "PK ");
  EXPECT_EQ(main.rightdir, "*C");
  EXPECT_EQ(main.sortorder, SortOrder::BYNAME);
  EXPECT_EQ(main.tempdir, "D:\\TMP\\");
  EXPECT_EQ(main.unpackcmd, "UNZIP ");
  EXPECT_EQ(main.video, VideoChoice::EGA);
  EXPECT_EQ(main.zipcoment, "NOTE.TXT");
  EXPECT_EQ(main.off, 536870911u);
  EXPECT_EQ(main.activeFeatures, 0);
  EXPECT_EQ(main.colors[0], 0x60);
  EXPECT_EQ(main.colors[14], 0x1F);

  // The installer reads back what it wrote, and writes it again unchanged.
  Settings again = defaultSettings(ConfigVariant::installer);
  readCommandList("C:\\COMLIST.TXT", again);
  EXPECT_EQ(commandListText(again), expected);
}

}  // namespace
