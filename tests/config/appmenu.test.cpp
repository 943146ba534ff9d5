// Application menu files: the reader in both programs, the menu editor's
// writer, and the round trip through both.
#include <gtest/gtest.h>

#include <string>

#include "config/appmenu.h"
#include "config/textlines.h"
#include "config/tempdrives.h"

// gtest picks this overload when a MenuEntry assertion fails and prints every field in quotes, so
// the blanks that pad a name or trail a command show in the message.
void PrintTo(const MenuEntry& e, std::ostream* os) {
  *os << "{name '" << e.name << "' dir '" << e.directory << "' cmd '" << e.command << "' prompt '" << e.prompt
      << "' resp '" << e.defaultResponse << "' ask " << e.askParameters << " pw '" << e.password << "'}";
}

// Prints the menu as the writer would save it, after lastIndex, because the saved text does not
// show lastIndex.
void PrintTo(const AppMenu& m, std::ostream* os) {
  *os << "lastIndex " << m.lastIndex << "\n" << appMenuText(m);
}

namespace {

constexpr MenuVariant mainProg = MenuVariant::mainProgram;
constexpr MenuVariant editor = MenuVariant::menuEditor;

// Reading fills a menu that already exists rather than building a new one, so each call starts
// from the variant's empty menu.
AppMenu readText(MenuVariant variant, const std::string& text) {
  AppMenu menu = emptyAppMenu(variant);
  readAppMenuText(text, menu);
  return menu;
}

// Names are stored padded with blanks to 38 characters, so expected names are built here; the
// argument must be at most 38 characters long.
std::string pad(const std::string& text) { return text + std::string(38 - text.size(), ' '); }

// The title starts at the line start, entries are indented by one blank, and their directory and
// command lines by more; "?prompt?response" after the command sets the question asked before
// running.
const std::string example =
    "Utilities\r\n"
    " Word processor\r\n"
    "     C:\\wp\r\n"
    "     WP.EXE ?File to edit?LETTER.DOC\r\n"
    " Other menu\r\n"
    "     .\r\n"
    "     READMENU ??GAMES.TXT\r\n";

TEST(AppMenuReader, ReadsTheExampleFile) {
  for (MenuVariant v : {mainProg, editor}) {
    AppMenu m = readText(v, example);
    EXPECT_EQ(m.lastIndex, 2);
    // Titles are centred in 38 columns with the odd blank on the right: 38 - 9 = 29 leaves 14
    // blanks before "Utilities" and 15 after.
    EXPECT_EQ(m.records[0].name, std::string(14, ' ') + "Utilities" + std::string(15, ' '));
    const MenuEntry& wp = m.records[1];
    EXPECT_EQ(wp.name, pad("Word processor"));
    // The main program upper-cases directories, while the menu editor keeps them as typed.
    EXPECT_EQ(wp.directory, v == mainProg ? "C:\\WP" : "C:\\wp");
    EXPECT_EQ(wp.command, "WP.EXE");
    EXPECT_EQ(wp.prompt, "File to edit");
    EXPECT_EQ(wp.defaultResponse, "LETTER.DOC");
    EXPECT_EQ(wp.askParameters, 1);
    const MenuEntry& other = m.records[2];
    EXPECT_EQ(other.directory, ".");
    EXPECT_EQ(other.command, "READMENU");
    // READMENU never asks, even when its line carries a question, but it still keeps the default
    // response.
    EXPECT_EQ(other.askParameters, 0);
    EXPECT_EQ(other.prompt, "");
    EXPECT_EQ(other.defaultResponse, "GAMES.TXT");
  }
}

struct EntryCase {
  const char* what;
  std::string lines;  // after a title line
  MenuEntry expected;
};

// Each text follows a title line "T", so the entry under test lands in record 1 of the main
// program's menu.
TEST(AppMenuReader, EntryLines) {
  auto entry = [](std::string name, std::string dir, std::string cmd, std::string prompt, std::string resp,
                  uint16_t ask, std::string pw) {
    return MenuEntry{pad(name), dir, cmd, prompt, resp, ask, pw};
  };
  // An "&" is removed wherever it appears in a name and lets the name keep its leading blanks. The
  // first detail line is always the directory, even when it reads like a password line. A later
  // command line replaces the command together with its question.
  const EntryCase cases[] = {
      {"ampersand gives an empty name", " &\n", entry("", "", "", "", "", 0, "")},
      {"ampersand keeps leading blanks", " &  Word\n", entry("  Word", "", "", "", "", 0, "")},
      {"every ampersand goes", " A&B&&\n", entry("AB", "", "", "", "", 0, "")},
      {"name cut at 38", " " + std::string(50, 'n') + "\n", MenuEntry{std::string(38, 'n')}},
      {"lone question mark asks", " E\n  .\n  RUN.EXE ?\n", entry("E", ".", "RUN.EXE", "", "", 1, "")},
      {"readmenu never asks", " E\n  .\n  readmenu ??OTHER.TXT\n",
       entry("E", ".", "readmenu", "", "OTHER.TXT", 0, "")},
      {"readmenu with a prompt", " E\n  .x\n\tReadMenu?Which?M.TXT?more\n",
       entry("E", ".X", "ReadMenu", "Which", "M.TXT", 0, "")},
      {"tabs and blanks before details", " E\n\t \tc:\\dir\n  \t cmd\t \n", entry("E", "C:\\DIR", "cmd", "", "", 0, "")},
      {"text after a third question mark ignored", " E\n  d\n  c ?p?r?x?y\n", entry("E", "D", "c", "p", "r", 1, "")},
      {"password directly after the name is the directory", " E\n     PASSWORD secret\n",
       entry("E", "PASSWORD SECRET", "", "", "", 0, "")},
      {"password after the directory", " E\n  d\n  Password SeCrEt99\n  c\n", entry("E", "D", "c", "", "", 0, "SeCrEt99")},
      {"password word needs its blank", " E\n  d\n  PASSWORD\n", entry("E", "D", "PASSWORD", "", "", 0, "")},
      {"later command line replaces all", " E\n  d\n  one ?ask?def\n  two\n", entry("E", "D", "two", "", "", 0, "")},
      {"fields cut", " E\n  " + std::string(80, 'd') + "\n  c ?" + std::string(50, 'p') + "?" + std::string(50, 'r') + "\n",
       entry("E", std::string(63, 'D'), "c", std::string(40, 'p'), std::string(40, 'r'), 1, "")},
      {"command cut at 128", " E\n  d\n" + std::string(128, 'c') + "\n", entry("E", "D", "", "", "", 0, "")},
  };
  for (const EntryCase& c : cases) {
    SCOPED_TRACE(c.what);
    AppMenu m = readText(mainProg, "T\n" + c.lines);
    EXPECT_EQ(m.lastIndex, 1);
    EXPECT_EQ(m.records[1], c.expected);
  }
  // A 128-character command line: the line limit keeps the whole of it.
  AppMenu m = readText(mainProg, "T\n E\n  d\n  " + std::string(126, 'c') + "\n");
  // Two blanks and 126 characters make a 128-character line, which the reader takes whole.
  EXPECT_EQ(m.records[1].command, std::string(126, 'c'));
}

// A title of n characters gets (38 - n) / 2 blanks before it, rounded down, and the rest after: 10
// characters get 14 on each side, 11 get 13 and 14. The main program skips a line starting with a
// comma; the editor takes it as the title.
TEST(AppMenuReader, TitleLines) {
  struct Case {
    MenuVariant variant;
    std::string text;
    std::string title;
    int last;
  };
  const Case cases[] = {
      {mainProg, "abcdefghij\n", std::string(14, ' ') + "abcdefghij" + std::string(14, ' '), 0},
      {mainProg, "abcdefghijk\n", std::string(13, ' ') + "abcdefghijk" + std::string(14, ' '), 0},
      {mainProg, "T&itle&\n", std::string(16, ' ') + "Title" + std::string(17, ' '), 0},
      {mainProg, std::string(45, 't') + "\n", std::string(38, 't'), 0},
      {mainProg, "First\nSecond\n", std::string(16, ' ') + "Second" + std::string(16, ' '), 0},
      {mainProg, ",comment\n", "", -1},
      {editor, ",comment\n", std::string(15, ' ') + ",comment" + std::string(15, ' '), 0},
      {mainProg, "\n\n   \n", "", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    AppMenu m = readText(c.variant, c.text);
    EXPECT_EQ(m.records[0].name, c.title);
    // A file holding only blank or comma lines leaves lastIndex at -1 and the title empty.
    EXPECT_EQ(m.lastIndex, c.last);
  }
}

// Without a title line the first entry takes record 0, so lastIndex counts only the entries after
// it, here 1.
TEST(AppMenuReader, FileWithoutTitlePutsFirstEntryInRecordZero) {
  AppMenu m = readText(mainProg, " First\n  d\n  c\n Second\n");
  EXPECT_EQ(m.lastIndex, 1);
  EXPECT_EQ(m.records[0].name, pad("First"));
  EXPECT_EQ(m.records[0].command, "c");
  EXPECT_EQ(m.records[1].name, pad("Second"));
  // Detail lines before any entry are ignored.
  EXPECT_EQ(readText(mainProg, "  lost\nT\n").records[0].directory, "");
}

// The main program stops after record 49 and the editor after record 31. Neither reaches the late
// title, so record 0 keeps "T" centred as 18 blanks, T and 19 blanks.
TEST(AppMenuReader, TooManyEntriesEndTheReading) {
  std::string text = "T\n";
  for (int i = 1; i <= 60; ++i) text += " E" + std::to_string(i) + "\n  d\n  c" + std::to_string(i) + "\n";
  text += "Late title\n";
  AppMenu m = readText(mainProg, text);
  EXPECT_EQ(m.lastIndex, 49);
  EXPECT_EQ(m.records[49].command, "c49");
  EXPECT_EQ(m.records[0].name, pad(std::string(18, ' ') + "T").substr(0, 38));
  AppMenu e = readText(editor, text);
  EXPECT_EQ(e.lastIndex, 31);
  EXPECT_EQ(e.records[31].command, "c31");
  EXPECT_EQ(e.records[32], MenuEntry{});  // beyond the editor's table
}

// When reading into a menu already in use, the title line sets only record 0's name and each entry
// record reached is rewritten whole. Records past the new lastIndex keep their old contents.
TEST(AppMenuReader, SecondReadingOverwritesWhatItReaches) {
  AppMenu m = readText(mainProg, "One\n A\n  a\n  readmenu ??NEXT.TXT\n B\n  b\n  bee\n");
  m.records[0].directory = "FIRST.TXT";
  readAppMenuText("Two\n X\n  x\n  READMENU\n", m);
  EXPECT_EQ(m.lastIndex, 1);
  EXPECT_EQ(m.records[0].directory, "FIRST.TXT");  // the title line leaves it
  EXPECT_EQ(m.records[1].command, "READMENU");
  // Nothing of the earlier menu's question survives in the reused record.
  EXPECT_EQ(m.records[1].defaultResponse, "");
  EXPECT_EQ(m.records[2].command, "bee");  // beyond lastIndex, left as it was
}

// The title is written without its centring blanks and names without their trailing blanks;
// details are indented by five blanks. An empty or all-blank directory is written as ".". A name
// that is empty or starts with blanks gets an "&". Empty records before the last used one are
// written as " &", and none after it.
TEST(AppMenuWriter, WritesTheEditorFormat) {
  AppMenu m = emptyAppMenu(editor);
  m.records[0].name = centredTitle("Utilities");
  m.records[1] = MenuEntry{pad("Word processor"), "C:\\WP", "WP.EXE", "File to edit", "LETTER.DOC", 1, ""};
  m.records[2] = MenuEntry{pad("Other menu"), "", "READMENU", "", "GAMES.TXT", 0, ""};
  // The password's trailing blanks are cut on writing, giving "PASSWORD pw".
  m.records[4] = MenuEntry{pad("  Games"), "   ", "", "", "", 0, "pw  "};
  // With no command and no password, only the name line is written.
  m.records[5] = MenuEntry{pad("Text only")};
  m.records[6] = MenuEntry{"", "", "RUN", "", "", 0, "SECRET"};
  EXPECT_EQ(appMenuText(m),
            "Utilities\r\n"
            " Word processor\r\n"
            "     C:\\WP\r\n"
            "     WP.EXE ?File to edit?LETTER.DOC\r\n"
            " Other menu\r\n"
            "     .\r\n"
            "     READMENU ??GAMES.TXT\r\n"
            " &\r\n"  // entry 3 is empty but not the last
            " &  Games\r\n"
            "     .\r\n"  // a password without a command still gets its directory line
            "     PASSWORD pw\r\n"
            " Text only\r\n"
            " &\r\n"
            "     .\r\n"
            "     RUN \r\n"
            "     PASSWORD SECRET\r\n");
  // An untouched editor menu writes only its title line, "Main Menu".
  EXPECT_EQ(appMenuText(emptyAppMenu(editor)), "Main Menu\r\n");
}

// A password line read as the first detail would become the directory, so the writer puts a
// directory line before it even when there is no command.
TEST(AppMenuWriter, PasswordWithoutCommandSurvives) {
  AppMenu m = emptyAppMenu(editor);
  m.records[0].name = centredTitle("T");
  m.records[1] = MenuEntry{pad("Locked"), "C:\\SAFE", "", "", "", 0, "key"};
  AppMenu back = readText(editor, appMenuText(m));
  EXPECT_EQ(back.records[1].password, "key");
  EXPECT_EQ(back.records[1].directory, "C:\\SAFE");
  EXPECT_EQ(back.records[1].command, "");
}

// With an empty prompt and response the writer puts no question mark after "RUN", so the ask flag
// set by a lone "?" is lost.
TEST(AppMenuWriter, LoneQuestionMarkIsNotWrittenBack) {
  AppMenu m = readText(editor, "T\n E\n  .\n  RUN ?\n");
  ASSERT_EQ(m.records[1].askParameters, 1);
  AppMenu back = readText(editor, appMenuText(m));
  EXPECT_EQ(back.records[1].askParameters, 0);
  EXPECT_EQ(back.records[1].command, "RUN");
}

// Five blanks, 119 characters, a blank and "?" take 126 of the line's 128 characters, leaving two
// for the prompt. The response is dropped rather than carried onto a next line, where it would be
// read as a title.
TEST(AppMenuWriter, LongCommandLineNeverSpillsIntoATitle) {
  AppMenu m = emptyAppMenu(editor);
  m.records[0].name = centredTitle("Kept");
  std::string command = std::string(119, 'c');
  m.records[1] = MenuEntry{pad("E"), "", command, std::string(40, 'p'), "Hijack", 0, ""};
  std::string text = appMenuText(m);
  AppMenu back = readText(editor, text);
  EXPECT_EQ(back.records[0].name, centredTitle("Kept"));
  EXPECT_EQ(back.records[1].command, command);
  EXPECT_EQ(back.records[1].prompt, std::string(2, 'p'));  // what fits in the line
  EXPECT_EQ(back.lastIndex, 1);
}

// What the writer would cut is found before it writes: the command line of
// five blanks, the command, a blank, "?" and the prompt, "?" and the
// response holds 128 characters at most; trailing blanks do not count.
TEST(AppMenuWriter, CommandLinesTooLongAreFoundBeforeWriting) {
  struct Case {
    std::string command, prompt, response;
    size_t excess;
  };
  const Case cases[] = {
      {std::string(122, 'c'), "", "", 0},
      {std::string(123, 'c'), "", "", 1},
      {std::string(84, 'c'), std::string(37, 'p'), "", 0},
      {std::string(84, 'c'), std::string(37, 'p'), "W", 2},
      {std::string(110, 'c'), "Your name", "World", 4},
      {std::string(100, 'c'), "", std::string(21, 'r'), 1},
      {"c" + std::string(118, ' '), std::string(40, 'p') + "   ", std::string(40, 'r'), 0},
  };
  for (const Case& c : cases) {
    AppMenu m = emptyAppMenu(editor);
    m.records[1] = MenuEntry{pad("Short"), "", "RUN", "", "", 0, ""};
    m.records[2] = MenuEntry{pad("No command"), "", "", std::string(40, 'p'), std::string(40, 'r'), 0, ""};
    m.records[3] = MenuEntry{pad("E"), "", c.command, c.prompt, c.response, 0, ""};
    const MenuLineExcess found = firstLineTooLong(m);
    // Entry 0 is the title and is never reported, so 0 also means no line is too long.
    EXPECT_EQ(found.entry, c.excess ? 3 : 0) << c.command.size() << " " << c.prompt << " " << c.response;
    EXPECT_EQ(found.excess, c.excess) << c.command.size();
    if (c.excess == 0) {
      // A command that fits comes back with only its trailing blanks removed.
      EXPECT_EQ(readText(editor, appMenuText(m)).records[3].command, trimRight(c.command));
    }
  }
}

// Everything the editor's form can produce comes back as it was, apart from
// an empty directory of an entry with a command or password, which is
// written as ".", and a question mark in a prompt, which ends it.
TEST(AppMenuWriter, EditorRoundTrip) {
  AppMenu m = emptyAppMenu(editor);
  m.records[0].name = centredTitle("A Menu, With Commas ;: " + std::string(10, 'x'));
  const MenuEntry entries[] = {
      {pad("Plain"), "C:\\DIR", "PROG.EXE /x", "", "", 0, ""},
      {pad("   Leading blanks"), "d:\\Lower\\Case", "cmd", "Prompt?", "", 1, ""},  // '?' ends a prompt
      {pad(""), "", "x", "", "Default only", 1, ""},
      {pad(std::string(38, 'N')), std::string(63, 'D'), std::string(80, 'C'), std::string(20, 'P'),
       std::string(15, 'R'), 1, "12345678"},
      {pad("Password only"), "", "", "", "", 0, "  lead"},
      {pad("")},
      {pad("Dir only, no command"), "", "", "", "", 0, ""},
      {pad("Read"), ".", "READMENU", "", "NEXT.TXT", 0, "pw"},
      {pad("Quit"), ".", "quit", "", "", 0, ""},
  };
  // The reader stores an empty entry with a name of 38 blanks, so every record is given one before
  // the listed entries are placed.
  for (int r = 1; r <= 31; ++r) m.records[r].name = pad("");  // empty entries as read
  int i = 1;
  for (const MenuEntry& e : entries) m.records[i++] = e;
  // The nine entries leave i at 10, so fillers land in records 10, 15, 20, 25 and 30.
  for (; i <= 31; i += 5) m.records[i] = MenuEntry{pad("Filler " + std::to_string(i)), "C:\\", "F", "", "", 0, ""};
  m.records[31] = MenuEntry{pad("Last"), "\\", "L", "", "", 0, ""};

  AppMenu expected = m;
  expected.records[2].prompt = "Prompt";  // a question mark ends the prompt
  // Record 3 has a command and record 5 a password, so both come back with a "." directory line.
  expected.records[3].directory = ".";
  expected.records[5].directory = ".";  // a password keeps a directory line
  expected.lastIndex = 31;
  AppMenu back = emptyAppMenu(editor);
  readAppMenuText(appMenuText(m), back);
  // Records are compared one by one first, so a failure names its index; the whole comparison then
  // also checks lastIndex.
  for (int r = 0; r <= 31; ++r) EXPECT_EQ(back.records[r], expected.records[r]) << r;
  EXPECT_EQ(back, expected);
}

// The fixture backs drive letters with host folders, reached through hostFile and writeHostFile by
// lower-case paths.
class AppMenuFiles : public TempDrives {};

TEST_F(AppMenuFiles, ReadsAndWritesThroughDos) {
  AppMenu m = readText(mainProg, example);
  // readAppMenu returns the menu's lastIndex; an empty name or a missing file leaves the menu
  // untouched, so both calls return 2.
  EXPECT_EQ(readAppMenu("", m), 2);
  EXPECT_EQ(readAppMenu("C:\\MISSING.TXT", m), 2);
  EXPECT_EQ(m, readText(mainProg, example));  // nothing changed

  AppMenu e = readText(editor, example);
  ASSERT_EQ(writeAppMenu("C:\\APPSMENU.TXT", e), dosOk);
  // The host file holds exactly the example text, including its CR LF line ends.
  EXPECT_EQ(hostFile("c/appsmenu.txt"), example);
  AppMenu back = emptyAppMenu(editor);
  EXPECT_EQ(readAppMenu("c:\\appsmenu.txt", back), 2);
  EXPECT_EQ(back, e);

  // Lines ended by LF alone are read too.
  writeHostFile("c/lf.txt", "Title\n Entry\n  c:\\x\n  run\n");
  AppMenu lf = emptyAppMenu(mainProg);
  EXPECT_EQ(readAppMenu("C:\\LF.TXT", lf), 1);
  EXPECT_EQ(lf.records[1].directory, "C:\\X");
  // No drive Q is provided, so writing there fails.
  EXPECT_NE(writeAppMenu("Q:\\NO.TXT", e), dosOk);
}

}  // namespace
