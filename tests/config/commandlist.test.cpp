// The command list file: line rules, every key in both programs, the
// start-up directory check on mapped drives, the installer's writer and
// the round trip through it.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "config/settings.h"
#include "platform/dos.h"
#include "config/tempdrives.h"

// After the text the writer would produce, some fields are printed directly, since the text may
// leave them out: the extcmd count, tempdir, editcmd, listcmd and activeFeatures.
void PrintTo(const Settings& s, std::ostream* os) {
  *os << "\n" << commandListText(s) << "[extcmd entries " << s.extcmd.size() << ", tempdir " << s.tempdir
      << ", editcmd '" << s.editcmd << "', listcmd '" << s.listcmd << "', active " << s.activeFeatures << "]";
}

namespace {

constexpr ConfigVariant mainProg = ConfigVariant::mainProgram;
constexpr ConfigVariant inst = ConfigVariant::installer;

// Starts from the variant's defaults, since reading changes only the keys found in the text.
Settings readText(ConfigVariant variant, const std::string& text) {
  Settings s = defaultSettings(variant);
  readCommandListText(text, s);
  return s;
}

// expect edits a copy of the defaults into what the text should give; a lambda that changes
// nothing expects the defaults alone.
struct LineCase {
  const char* what;
  ConfigVariant variant;
  std::string text;
  std::function<void(Settings&)> expect;  // applied to the defaults
};

// Labels each parameterised case with its description in gtest output.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.what; }

class CommandListLines : public testing::TestWithParam<LineCase> {};

// Every case compares the whole Settings, so a line that touches anything
// beyond its own field fails too.
TEST_P(CommandListLines, SetsOnlyItsField) {
  const LineCase& c = GetParam();
  Settings expected = defaultSettings(c.variant);
  expected.extcmd.clear();  // emptied once the file is open
  c.expect(expected);
  EXPECT_EQ(readText(c.variant, c.text), expected);
}

// Longer than every field limit tested below: 62, 63 and 79.
const std::string long100(100, 'x');

// Keys match in any case, but only from the line's first character and with "=" straight after.
// video matches on the start of its value, while sortorder and minimize need the whole value once
// trailing blanks are gone. The main program drops empty values and keeps 12 tempdir characters
// before its backslash. The installer keeps empty values and turns an empty tempdir into "\\".
// maxfiles takes blanks, a sign and digits and keeps 16 bits: 70000 becomes 4464, and 40000 wraps
// negative. Like 50 or a non-number, that gives 100.
INSTANTIATE_TEST_SUITE_P(
    Keys, CommandListLines,
    testing::Values(
        LineCase{"capitals match", mainProg, "VIDEO=EGA\n", [](Settings& s) { s.video = VideoChoice::EGA; }},
        LineCase{"prefix word ignores the rest", mainProg, "video=egaxyz\n",
                 [](Settings& s) { s.video = VideoChoice::EGA; }},
        LineCase{"leading blank never matches", mainProg, " video=ega\n", [](Settings&) {}},
        LineCase{"blanks around equals never match", mainProg, "video = ega\n", [](Settings&) {}},
        LineCase{"main program: video=mda no effect", mainProg, "video=mda\n", [](Settings&) {}},
        LineCase{"installer: video=mda", inst, "video=mda\n", [](Settings& s) { s.video = VideoChoice::MDA; }},
        LineCase{"installer: video=cga after ega", inst, "video=ega\nvideo=cga\n",
                 [](Settings& s) { s.video = VideoChoice::CGA; }},
        LineCase{"sortorder with trailing blanks, main", mainProg, "sortorder=BYEXT   \r\n",
                 [](Settings& s) { s.sortorder = SortOrder::BYEXT; }},
        LineCase{"sortorder with trailing blanks, installer", inst, "sortorder=BYEXT   \r\n",
                 [](Settings& s) { s.sortorder = SortOrder::BYEXT; }},
        LineCase{"sortorder is a whole line", mainProg, "sortorder=bynamex\n", [](Settings&) {}},
        LineCase{"main program knows nosort", mainProg, "sortorder=bypath\nsortorder=NOSORT\n", [](Settings&) {}},
        LineCase{"installer ignores nosort", inst, "sortorder=bydate\nsortorder=nosort\n",
                 [](Settings& s) { s.sortorder = SortOrder::BYDATE; }},
        LineCase{"tempdir in capitals with backslash", mainProg, "tempdir=d:\\temp\n",
                 [](Settings& s) { s.tempdir = "D:\\TEMP\\"; }},
        LineCase{"tempdir empty ignored by main", mainProg, "tempdir=\n", [](Settings&) {}},
        LineCase{"tempdir empty is a backslash in installer", inst, "tempdir=\n",
                 [](Settings& s) { s.tempdir = "\\"; }},
        LineCase{"tempdir too long for main keeps its backslash", mainProg, "tempdir=c:\\averylongname\\x\n",
                 [](Settings& s) { s.tempdir = "C:\\AVERYLONG\\"; }},
        LineCase{"tempdir of 63 in installer", inst, "tempdir=c:\\" + std::string(59, 'd') + "\\\n",
                 [](Settings& s) { s.tempdir = "C:\\" + std::string(59, 'D') + "\\"; }},
        LineCase{"arcext in capitals", mainProg, "arcext=pak\n", [](Settings& s) { s.arcext = "PAK"; }},
        LineCase{"filemask in capitals", inst, "FileMask=*.txt\n", [](Settings& s) { s.filemask = "*.TXT"; }},
        LineCase{"listcmd gets a blank in main", mainProg, "listcmd=view /q\n",
                 [](Settings& s) { s.listcmd = "view /q "; }},
        LineCase{"listcmd as written in installer", inst, "listcmd=view /q\n",
                 [](Settings& s) { s.listcmd = "view /q"; }},
        LineCase{"editcmd, packcmd, unpackcmd", mainProg, "editcmd=vi\npackcmd=pk\nunpackcmd=upk\n",
                 [](Settings& s) {
                   // The main program puts a blank after each command it reads.
                   s.editcmd = "vi ";
                   s.packcmd = "pk ";
                   s.unpackcmd = "upk ";
                 }},
        LineCase{"long command cut to 62 and a blank", mainProg, "editcmd=" + long100 + "\n",
                 [](Settings& s) { s.editcmd = std::string(62, 'x') + " "; }},
        LineCase{"long command cut to 63 in installer", inst, "packcmd=" + long100 + "\n",
                 [](Settings& s) { s.packcmd = std::string(63, 'x'); }},
        LineCase{"empty command ignored by main", mainProg, "editcmd=\n", [](Settings&) {}},
        LineCase{"empty command kept by installer", inst, "editcmd=\n", [](Settings& s) { s.editcmd = ""; }},
        LineCase{"two apps lines: the second wins", mainProg, "apps=one.txt\napps=Two.txt\n",
                 [](Settings& s) { s.apps = "Two.txt"; }},
        LineCase{"apps cut to 63 in main", mainProg, "apps=" + long100 + "\n",
                 [](Settings& s) { s.apps = std::string(63, 'x'); }},
        LineCase{"apps cut to 79 in installer", inst, "apps=" + long100 + "\n",
                 [](Settings& s) { s.apps = std::string(79, 'x'); }},
        LineCase{"zipcoment as written", mainProg, "zipcoment=c:\\Note.txt\n",
                 [](Settings& s) { s.zipcoment = "c:\\Note.txt"; }},
        LineCase{"maxfiles 50 gives 100", mainProg, "maxfiles=50\n", [](Settings& s) { s.maxfiles = 100; }},
        LineCase{"maxfiles not a number gives 100", mainProg, "maxfiles=many\n",
                 [](Settings& s) { s.maxfiles = 100; }},
        LineCase{"maxfiles 3000", inst, "maxfiles=3000\n", [](Settings& s) { s.maxfiles = 3000; }},
        LineCase{"maxfiles blanks, sign and garbage", mainProg, "maxfiles= \t+1234abc\n",
                 [](Settings& s) { s.maxfiles = 1234; }},
        LineCase{"maxfiles wraps to 16 bits", mainProg, "maxfiles=70000\n",
                 [](Settings& s) { s.maxfiles = 70000 - 65536; }},
        LineCase{"maxfiles wrapping negative gives 100", mainProg, "maxfiles=40000\n",
                 [](Settings& s) { s.maxfiles = 100; }},
        LineCase{"maxfiles empty in installer gives 100", inst, "maxfiles=\n", [](Settings& s) { s.maxfiles = 100; }},
        LineCase{"colors3=30 is yellow on blue", mainProg, "colors3=30\n", [](Settings& s) { s.colors[3] = 0x1E; }},
        LineCase{"colors empty ignored by main", mainProg, "colors3=\n", [](Settings&) {}},
        LineCase{"colors empty is 0 in installer", inst, "colors3=\n", [](Settings& s) { s.colors[3] = 0; }},
        LineCase{"colors1 and colors10 apart", mainProg, "colors10=1\ncolors1=2\n",
                 [](Settings& s) {
                   // colors10 is not mistaken for colors1, so each slot gets its own value.
                   s.colors[10] = 1;
                   s.colors[1] = 2;
                 }},
        LineCase{"colors keeps the low 8 bits", mainProg, "colors14=300\n", [](Settings& s) { s.colors[14] = 44; }},
        LineCase{"no key for slot 15", inst, "colors15=1\n", [](Settings&) {}},
        LineCase{"memory=DISK", mainProg, "memory=disk\n", [](Settings& s) { s.memory = StoreKind::DISK; }},
        LineCase{"memory=DOS with blanks as written", inst, "memory=DOS     \n",
                 [](Settings& s) { s.memory = StoreKind::DOS; }},
        LineCase{"memory=EXPANDED", mainProg, "MEMORY=Expanded\n", [](Settings& s) { s.memory = StoreKind::EXPANDED; }},
        LineCase{"memory=other no effect", mainProg, "memory=high\n", [](Settings&) {}},
        LineCase{"menu_on=yes", mainProg, "menu_on=YES\n", [](Settings& s) { s.menu_on = true; }},
        LineCase{"menu_on=no no effect", mainProg, "menu_on=yes\nmenu_on=no\n", [](Settings& s) { s.menu_on = true; }},
        LineCase{"minimize on", mainProg, "minimize=ON\n", [](Settings& s) { s.minimize = true; }},
        LineCase{"minimize off after on", inst, "minimize=on\nminimize=off\n", [](Settings&) {}},
        LineCase{"minimize is a whole line", mainProg, "minimize=only\n", [](Settings&) {}},
        LineCase{"extcmd lines in order", mainProg, "extcmd=a.EXE %s\nextcmd=b\n",
                 [](Settings& s) { s.extcmd = {"a.EXE %s", "b"}; }},
        LineCase{"extcmd empty kept by installer", inst, "extcmd=\nextcmd=x\n",
                 [](Settings& s) { s.extcmd = {"", "x"}; }},
        LineCase{"tabs stay, blanks go", mainProg, "apps=menu.txt\t  \n", [](Settings& s) { s.apps = "menu.txt\t"; }},
        LineCase{"a lone CR cuts the line", mainProg, "apps=ab\rcd\n", [](Settings& s) { s.apps = "ab"; }},
        LineCase{"LF only and no final line end", mainProg, "arcext=zoo\nfilemask=*.c",
                 [](Settings& s) {
                   // The last line is read even though no line end follows it.
                   s.arcext = "ZOO";
                   s.filemask = "*.C";
                 }},
        LineCase{"comments and unknown keys skipped", mainProg, "; comment\nfoo=bar\n=\n\n", [](Settings&) {}}));

// off is the value the line should store; active is how many features stay on.
struct OffCase {
  const char* value;
  uint32_t off;
  int active;
};

// Bits 0 to 28 each turn off one of 29 features, and activeFeatures is 29 minus the set bits among
// them. "-1" and "4294967295" both set all 32 bits, "x" reads as 0, and bit 29 alone leaves all 29
// features on.
TEST(CommandListOff, SpreadsOverTheFeatureTable) {
  const OffCase cases[] = {
      {"536870911", 0x1FFFFFFF, 0}, {"-1", 0xFFFFFFFF, 0}, {"1", 1, 28},
      {"4096", 4096, 28},           {"3", 3, 27},          {"x", 0, 29},
      {"4294967295", 0xFFFFFFFF, 0}, {"536870912", 1u << 29, 29},  // bit 29 has no feature
  };
  for (const OffCase& c : cases) {
    SCOPED_TRACE(c.value);
    Settings s = readText(mainProg, std::string("off=") + c.value + "\n");
    EXPECT_EQ(s.off, c.off);
    EXPECT_EQ(s.activeFeatures, c.active);
    // featureOff holds a 0 or 1 per feature, taken from that feature's bit of off.
    for (int bit = 0; bit < featureCount; ++bit) EXPECT_EQ(s.featureOff[bit], (c.off >> bit) & 1) << bit;
  }
}

// A second off line replaces off and adds its bits to featureOff, but the count is 29 minus this
// line's bits only. 6 has two bits, giving 27, although three features are off.
TEST(CommandListOff, SecondLineAddsFlagsAndRecounts) {
  Settings s = readText(mainProg, "off=1\noff=6\n");
  EXPECT_EQ(s.off, 6u);
  EXPECT_EQ(s.featureOff[0], 1);  // Copy stays off
  EXPECT_EQ(s.featureOff[1], 1);
  EXPECT_EQ(s.featureOff[2], 1);
  EXPECT_EQ(s.activeFeatures, 27);  // 29 minus this line's two bits

  // The installer stores off but leaves featureOff as a value-initialised Settings has it.
  Settings installer = readText(inst, "off=1\noff=6\n");
  EXPECT_EQ(installer.off, 6u);
  EXPECT_EQ(installer.featureOff, Settings().featureOff);
}

// 7 + 121 = 128 characters fill the first line; the remaining 72, starting with "zipcoment=", are
// read as a line of their own.
TEST(CommandListLineRules, LongLineReadAsTwo) {
  // 200 characters: the first 128 are one line, the other 72 the next.
  std::string first = "extcmd=" + std::string(121, 'a');
  std::string second = "zipcoment=" + std::string(62, 'b');
  ASSERT_EQ((first + second).size(), 200u);
  for (ConfigVariant v : {mainProg, inst}) {
    Settings s = readText(v, first + second + "\r\n");
    ASSERT_EQ(s.extcmd.size(), 1u);
    EXPECT_EQ(s.extcmd[0], std::string(121, 'a'));
    EXPECT_EQ(s.zipcoment, std::string(62, 'b'));
  }
}

// The main program stops reading at its 32nd extcmd line, so the colors lines after it are never
// reached; the installer takes all 40 and goes on.
TEST(CommandListLineRules, ExtcmdLimitEndsTheReading) {
  std::string text;
  for (int i = 1; i <= 40; ++i) text += "extcmd=prog" + std::to_string(i) + "\r\n";
  text += "colors0=1\r\ncolors14=2\r\n";

  Settings m = readText(mainProg, text);
  ASSERT_EQ(m.extcmd.size(), 32u);
  EXPECT_EQ(m.extcmd.back(), "prog32");
  EXPECT_EQ(m.colors, defaultColors);

  Settings i = readText(inst, text);
  ASSERT_EQ(i.extcmd.size(), 40u);
  EXPECT_EQ(i.extcmd.back(), "prog40");
  EXPECT_EQ(i.colors[0], 1);
  EXPECT_EQ(i.colors[14], 2);

  std::string many;
  for (int n = 1; n <= 120; ++n) many += "extcmd=x\n";
  // The installer too stops at 99 entries, so the apps line after them is not read and apps stays
  // empty.
  EXPECT_EQ(readText(inst, many + "apps=late\n").extcmd.size(), 99u);
  EXPECT_EQ(readText(inst, many + "apps=late\n").apps, "");
}

// resetForReading restores the features, memory, maxfiles and extcmd, while apps and off keep
// their old values unless the new text sets them.
TEST(CommandListLineRules, RereadingKeepsEarlierValues) {
  Settings s = readText(mainProg, "apps=a.txt\noff=3\nmemory=DISK\nmaxfiles=500\nextcmd=x\n");
  resetForReading(s);
  readCommandListText("arcext=zip\n", s);
  EXPECT_EQ(s.apps, "a.txt");  // a key no longer in the file stays in force
  EXPECT_EQ(s.off, 3u);
  EXPECT_EQ(s.featureOff, Settings().featureOff);
  EXPECT_EQ(s.activeFeatures, featureCount);
  EXPECT_EQ(s.memory, StoreKind::EXTENDED);
  EXPECT_EQ(s.maxfiles, mainDefaultMaxfiles);
  EXPECT_TRUE(s.extcmd.empty());
  EXPECT_EQ(s.arcext, "ZIP");
}

// The fixture backs drive letters with host folders; makeDir creates a directory there.
class CommandListDrives : public TempDrives {};

// A start directory is kept, upper-cased, only when it exists on a known drive and is written the
// way the system reports it: a full path, with no trailing backslash except at a root, and no
// "..". A "*" followed by a drive letter is kept when that drive exists, along with whatever
// follows the letter.
TEST_F(CommandListDrives, StartDirectoriesAreChecked) {
  makeDir("c/SUB");
  makeDir("c/SUB/DEEP");
  struct Case {
    std::string line;
    std::string left;
  };
  const Case cases[] = {
      {"leftdir=c:\\sub", "C:\\SUB"},
      {"leftdir=C:\\SUB\\DEEP", "C:\\SUB\\DEEP"},
      {"leftdir=C:\\SUB\\", ""},  // the system reports it without the backslash
      {"leftdir=C:\\", "C:\\"},
      {"leftdir=C:\\SUB\\..\\SUB", ""},
      {"leftdir=SUB", ""},  // relative
      {"leftdir=C:\\NOTHERE", ""},
      {"leftdir=*d", "*D"},
      {"leftdir=*D:\\ignored", "*D:\\IGNORED"},
      {"leftdir=*Q", ""},  // no such drive
      {"leftdir=*", ""},
      {"leftdir=Q:\\", ""},
      {"leftdir=C:\\" + std::string(70, 'S'), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Both programs check start directories the same way.
    for (ConfigVariant v : {mainProg, inst}) {
      ASSERT_EQ(dosSelectDrive(2), dosOk);
      ASSERT_EQ(dosChDir("C:\\"), dosOk);
      Settings s = readText(v, c.line + "\r\n");
      EXPECT_EQ(s.leftdir, c.left);
    }
  }
}

// The failed leftdir check leaves nothing behind, and the passing rightdir check leaves drive 3
// current with WORK as its directory.
TEST_F(CommandListDrives, CheckLeavesTheTestedDirectoryCurrent) {
  makeDir("d/WORK");
  Settings s = readText(mainProg, "leftdir=c:\\nothere\nrightdir=d:\\work\n");
  EXPECT_EQ(s.rightdir, "D:\\WORK");
  EXPECT_EQ(s.leftdir, "");
  EXPECT_EQ(dosGetDrive(), 3);
  std::string dir;
  ASSERT_EQ(dosGetCurDir(3, dir), dosOk);
  EXPECT_EQ(dir, "WORK");
}

// A missing file is never opened, so even extcmd, which an opened file empties, is kept.
TEST_F(CommandListDrives, ReadsAndWritesThroughDos) {
  Settings missing = defaultSettings(mainProg);
  missing.extcmd = {"kept"};
  readCommandList("C:\\NONE.TXT", missing);
  EXPECT_EQ(missing.extcmd, std::vector<std::string>{"kept"});  // nothing changed

  Settings s = defaultSettings(inst);
  s.apps = "MENU.TXT";
  s.extcmd = {"one", "", "two"};
  s.colors[5] = 0x1E;
  // Defaults and empty extcmd entries are left out, and colors are written in decimal, 0x1E as 30.
  ASSERT_EQ(writeCommandList("C:\\COMLIST.TXT", s), dosOk);
  EXPECT_EQ(hostFile("c/comlist.txt"), "apps=MENU.TXT\r\nextcmd=one\r\nextcmd=two\r\ncolors5=30\r\n");

  Settings back = defaultSettings(inst);
  readCommandList("c:\\comlist.txt", back);
  EXPECT_EQ(back.apps, "MENU.TXT");
  EXPECT_EQ(back.extcmd, (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(back.colors[5], 0x1E);

  Settings main = defaultSettings(mainProg);
  readCommandList("C:\\COMLIST.TXT", main);
  // The main program reads the installer's file and gets the same extcmd entries.
  EXPECT_EQ(main.extcmd, (std::vector<std::string>{"one", "two"}));
}

// Only the last line sets anything, so a line lost or split at a buffer edge before it would leave
// apps unset.
TEST_F(CommandListDrives, LongFileReadInPieces) {
  // More than one buffer of the reader, lines crossing its edges.
  std::string text;
  for (int i = 0; i < 500; ++i) text += "; filler line number " + std::to_string(i) + "\r\n";
  text += "apps=last.txt\r\n";
  writeHostFile("c/big.txt", text);
  Settings s = defaultSettings(mainProg);
  readCommandList("C:\\BIG.TXT", s);
  EXPECT_EQ(s.apps, "last.txt");
}

// Defaults write nothing. Each changed value is written once in a fixed order, with maxfiles and
// tempdir after sortorder, and off, extcmd and colors last.
TEST(CommandListWriter, WritesInOrderOnlyWhatDiffers) {
  Settings s = defaultSettings(inst);
  EXPECT_EQ(commandListText(s), "");

  s.apps = "APPS.TXT";
  s.arcext = "PAK";
  s.editcmd = "VI";
  s.filemask = "*.C";
  s.leftdir = "C:\\L";
  s.listcmd = "LESS";
  s.memory = StoreKind::DOS;
  s.menu_on = true;
  s.minimize = true;
  s.packcmd = "PK";
  s.rightdir = "*D";
  s.sortorder = SortOrder::BYEXT;
  s.maxfiles = 100;
  s.tempdir = "D:\\T\\";
  s.unpackcmd = "UPK";
  s.video = VideoChoice::MDA;
  s.zipcoment = "Z.TXT";
  s.off = 0xFFFFFFFF;
  s.extcmd = {"", "ext one"};
  s.colors[0] = 0;
  s.colors[15] = 1;  // no key
  // memory and sortorder values are padded with blanks, menu_on is written as YES and minimize as
  // on. colors0=0 appears because it differs from the default; slot 15 has no key.
  EXPECT_EQ(commandListText(s),
            "apps=APPS.TXT\r\narcext=PAK\r\neditcmd=VI\r\nfilemask=*.C\r\nleftdir=C:\\L\r\nlistcmd=LESS\r\n"
            "memory=DOS     \r\nmenu_on=YES\r\nminimize=on\r\npackcmd=PK\r\nrightdir=*D\r\n"
            "sortorder=BYEXT \r\nmaxfiles=100\r\ntempdir=D:\\T\\\r\nunpackcmd=UPK\r\nvideo=MDA\r\n"
            "zipcoment=Z.TXT\r\noff=4294967295\r\nextcmd=ext one\r\ncolors0=0\r\n");

  // Values equal to the defaults, in any case, are left out.
  Settings d = defaultSettings(inst);
  // The installer defaults are ARC, ED, C:\\QZTEMP\\, PACK, UNPACK and *.*, compared without
  // regard to case.
  d.arcext = "arc";
  d.editcmd = "ed";
  d.tempdir = "C:\\QZTEMP\\";
  d.packcmd = "Pack";
  d.unpackcmd = "unpack";
  d.filemask = "*.*";
  EXPECT_EQ(commandListText(d), "");
}

// "extcmd=" plus 121 characters fills a 128-character line, so the entry is cut there. The 13
// characters past the cut never reach a line of their own, where they would set off.
TEST(CommandListWriter, LongExtcmdNeverSpillsIntoAnotherSetting) {
  Settings s = defaultSettings(inst);
  s.extcmd = {std::string(121, 'c') + "off=536870911"};  // 134 characters
  std::string text = commandListText(s);
  EXPECT_EQ(text, "extcmd=" + std::string(121, 'c') + "\r\n");
  Settings back = readText(inst, text);
  EXPECT_EQ(back.off, 0u);
  EXPECT_EQ(back.extcmd, std::vector<std::string>{std::string(121, 'c')});
}

// The form holds 127 characters of an entry; its line holds 121 of them.
TEST(CommandListWriter, ExtcmdEntriesTooLongAreFoundBeforeWriting) {
  Settings s = defaultSettings(inst);
  s.extcmd = {"short", std::string(121, 'c')};
  // -1 means every entry fits its line.
  EXPECT_EQ(firstExtcmdTooLong(s).index, -1);
  s.extcmd.push_back(std::string(127, 'c'));
  s.extcmd.push_back(std::string(122, 'c'));
  const ExtcmdExcess found = firstExtcmdTooLong(s);
  EXPECT_EQ(found.index, 2);
  // The third entry, index 2, is 127 - 121 = 6 over; the 122-character entry after it goes
  // unreported, since only the first is returned.
  EXPECT_EQ(found.excess, 6u);
}

// Every value the installer's form can produce comes back unchanged.
TEST_F(CommandListDrives, InstallerRoundTrip) {
  // This directory makes leftdir=C:\\WORK pass the start-directory check when read back.
  makeDir("c/WORK");
  std::vector<std::function<void(Settings&)>> edits;
  auto text63 = [](char c) { return std::string(63, c); };
  edits.push_back([&](Settings& s) { s.apps = text63('A'); });
  edits.push_back([](Settings& s) { s.arcext = "ZOO"; });
  edits.push_back([&](Settings& s) { s.editcmd = "C:\\BIN\\" + text63('E').substr(7); });
  edits.push_back([](Settings& s) { s.filemask = "*.DOC"; });
  edits.push_back([](Settings& s) { s.filemask = "ABCDEFGH.XYZ"; });
  edits.push_back([](Settings& s) { s.leftdir = "C:\\WORK"; });
  edits.push_back([](Settings& s) { s.rightdir = "*D"; });
  edits.push_back([](Settings& s) { s.leftdir = "C:\\"; });
  edits.push_back([&](Settings& s) { s.listcmd = "LIST /S"; });
  edits.push_back([&](Settings& s) { s.packcmd = text63('P'); });
  edits.push_back([&](Settings& s) { s.unpackcmd = "UN PACK"; });
  edits.push_back([&](Settings& s) { s.zipcoment = text63('Z'); });
  edits.push_back([&](Settings& s) { s.tempdir = "C:\\" + std::string(59, 'T') + "\\"; });
  edits.push_back([](Settings& s) { s.tempdir = "D:\\"; });
  // Values on either side of 100 and 2500, and 9999, must come back exactly.
  for (int16_t n : {100, 101, 2499, 2501, 9999}) edits.push_back([n](Settings& s) { s.maxfiles = n; });
  for (StoreKind k : {StoreKind::EXPANDED, StoreKind::DOS, StoreKind::DISK})
    edits.push_back([k](Settings& s) { s.memory = k; });
  for (SortOrder o : {SortOrder::BYEXT, SortOrder::BYSIZE, SortOrder::BYDATE, SortOrder::BYNAME, SortOrder::BYPATH})
    edits.push_back([o](Settings& s) { s.sortorder = o; });
  for (VideoChoice v : {VideoChoice::MDA, VideoChoice::EGA}) edits.push_back([v](Settings& s) { s.video = v; });
  edits.push_back([](Settings& s) { s.menu_on = true; });
  edits.push_back([](Settings& s) { s.minimize = true; });
  // Values with bit 31 set must survive being written as unsigned decimals.
  for (uint32_t off : {1u, 268435457u, 0x1FFFFFFFu, 0x80000000u, 0xFFFFFFFFu})
    edits.push_back([off](Settings& s) { s.off = off; });
  edits.push_back([](Settings& s) {
    s.extcmd.clear();
    // 99 entries, the most the installer reads.
    for (int i = 0; i < 99; ++i) s.extcmd.push_back("prog" + std::to_string(i) + " Mixed Case %s");
  });
  // 121 characters, the longest entry one line holds.
  edits.push_back([](Settings& s) { s.extcmd = {std::string(121, 'q')}; });
  for (int slot = 0; slot < colorSlots; ++slot)
    for (int value : {0, 7, 0x8E, 255}) edits.push_back([slot, value](Settings& s) {
        s.colors[slot] = static_cast<uint8_t>(value);
      });
  // Each edit alone, then all of them at once.
  Settings all = defaultSettings(inst);
  // Each edit is checked alone on fresh defaults and also piled onto all, where a later edit of
  // the same field replaces an earlier one.
  for (const auto& edit : edits) {
    Settings s = defaultSettings(inst);
    edit(s);
    edit(all);
    Settings back = defaultSettings(inst);
    readCommandListText(commandListText(s), back);
    // The installer's defaults hold one empty extcmd entry, which the writer leaves out.
    if (back.extcmd.empty()) back.extcmd.assign(1, "");  // as the installer does after reading
    EXPECT_EQ(back, s);
  }
  Settings back = defaultSettings(inst);
  // In all, the last edits win: leftdir C:\\, tempdir D:\\, a single 121-character extcmd entry
  // and 255 in each color slot.
  readCommandListText(commandListText(all), back);
  EXPECT_EQ(back, all);
}

// What the form can hold but the file cannot say: an emptied text comes back
// as its default, tempdir gains its closing backslash, empty extcmd entries
// are dropped.
TEST(CommandListWriter, InstallerRoundTripNormalises) {
  Settings s = defaultSettings(inst);
  s.editcmd = "";
  s.arcext = "";
  s.tempdir = "D:\\TMP";
  s.extcmd = {"", "a", "", "b", ""};
  Settings back = defaultSettings(inst);
  readCommandListText(commandListText(s), back);
  // An emptied editcmd or arcext is not written, so the defaults ED and ARC come back.
  EXPECT_EQ(back.editcmd, "ED");
  EXPECT_EQ(back.arcext, "ARC");
  // The closing backslash is added when the value is read.
  EXPECT_EQ(back.tempdir, "D:\\TMP\\");
  EXPECT_EQ(back.extcmd, (std::vector<std::string>{"a", "b"}));
}

}  // namespace
