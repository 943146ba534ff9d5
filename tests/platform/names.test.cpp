// The name mapper: host names seen as 8.3 DOS names.
#include "platform/names.h"

#include <gtest/gtest.h>

#include <unordered_set>

#include "dos_fixture.h"

namespace {

std::vector<std::string> assign(DirNames& table, const std::vector<std::string>& names,
                                const std::unordered_set<std::string>& present = {}) {
  HostNames batch;
  for (const std::string& name : names) batch.add(name);
  std::vector<uint32_t> ids;
  assignDosNames(
      table, batch, [&](std::string_view h) { return present.count(std::string(h)) != 0; }, ids);
  std::vector<std::string> out;
  for (uint32_t id : ids) out.emplace_back(id == noName ? std::string_view() : namesDos(table, id));
  return out;
}

std::string alone(const std::string& host) {
  DirNames table;
  return assign(table, {host})[0];
}

}  // namespace

TEST(Names, SingleNames) {
  struct Case {
    const char* host;
    const char* dos;
  } cases[] = {
      {"readme.txt", "README.TXT"},  // valid 8.3: its own spelling in capitals
      {"README.TXT", "README.TXT"},
      {"a", "A"},
      {"Makefile", "MAKEFILE"},
      {"x!#$%&'().{}~", "X!#$%&~1.{}~"},  // base too long
      {"x!#$%&'(.{}~", "X!#$%&'(.{}~"},
      {"My Report.txt", "MYREPO~1.TXT"},  // blank
      {"longfilename", "LONGFI~1"},
      {"index.html", "INDEX~1.HTM"},
      {"archive.tar.gz", "ARCHIV~1.GZ"},  // several dots: the last extension
      {"x.y.z", "XY~1.Z"},
      {".bashrc", "BASHRC~1"},  // leading dot
      {".config.d", "CONFIG~1.D"},
      {"abc.", "ABC~1"},
      {"...", "_~1"},
      {"a+b,c;d=e[f].txt", "A_B_C_~1.TXT"},          // characters DOS refuses
      {"caf\xc3\xa9.txt", "CAF\x90.TXT"},            // é has a CP437 capital
      {"na\xc3\xafve", "NA\x8bVE"},                  // ï has none and stays
      {"\xe6\x97\xa5\xe6\x9c\xac.txt", "__~1.TXT"},  // no CP437 equivalent
      {"\xe2\x82\xac"
       "5",
       "_5~1"},                      // €: none either
      {"\xff\xfe.bin", "__~1.BIN"},  // not UTF-8
      {"\xc2\xb1"
       "1",
       "\xf1"
       "1"},  // ± is CP437 F1h
      {"tab\there", "TAB_HE~1"},
  };
  for (const Case& c : cases) EXPECT_EQ(alone(c.host), c.dos) << c.host;
}

TEST(Names, CaseTwinsAndClaims) {
  DirNames table;
  // The first spelling in host order keeps the name; its twin gets an alias.
  EXPECT_EQ(assign(table, {"readme.txt", "README.TXT", "ReadMe.Txt"}),
            (std::vector<std::string>{"README.TXT", "README~1.TXT", "README~2.TXT"}));
  // Later listings in any order keep every name.
  EXPECT_EQ(assign(table, {"ReadMe.Txt", "README.TXT", "readme.txt"}),
            (std::vector<std::string>{"README~2.TXT", "README~1.TXT", "README.TXT"}));
  // A plain name passes to a new spelling once its holder is gone ...
  DirNames t2;
  assign(t2, {"notes.txt"});
  EXPECT_EQ(assign(t2, {"NOTES.TXT"}, {})[0], "NOTES.TXT");
  // ... but not while it is there.
  DirNames t3;
  assign(t3, {"notes.txt"});
  EXPECT_EQ(assign(t3, {"NOTES.TXT"}, {"notes.txt"})[0], "NOTES~1.TXT");
}

TEST(Names, PlainNamesBeatAliases) {
  DirNames table;
  // The real file named like an alias keeps its name, whatever the order.
  EXPECT_EQ(assign(table, {"My Report.txt", "myrepo~1.txt"}),
            (std::vector<std::string>{"MYREPO~2.TXT", "MYREPO~1.TXT"}));
}

TEST(Names, CollisionsPastNineAndNinetyNine) {
  DirNames table;
  std::vector<std::string> hosts;
  for (int i = 0; i < 120; ++i) hosts.push_back("longname " + std::to_string(i) + ".text");
  std::vector<std::string> dos = assign(table, hosts);
  EXPECT_EQ(dos[0], "LONGNA~1.TEX");
  EXPECT_EQ(dos[8], "LONGNA~9.TEX");
  EXPECT_EQ(dos[9], "LONGN~10.TEX");
  EXPECT_EQ(dos[98], "LONGN~99.TEX");
  EXPECT_EQ(dos[99], "LONG~100.TEX");
  EXPECT_EQ(dos[119], "LONG~120.TEX");
  std::unordered_set<std::string> unique(dos.begin(), dos.end());
  EXPECT_EQ(unique.size(), dos.size());
  for (const std::string& name : dos) EXPECT_TRUE(isValid83(name)) << name;
}

TEST(Names, AliasesStayWhenNamesComeAndGo) {
  DirNames table;
  EXPECT_EQ(assign(table, {"first long name", "second long name"}),
            (std::vector<std::string>{"FIRSTL~1", "SECOND~1"}));
  // "first long name" is deleted; a new name never takes its alias.
  EXPECT_EQ(assign(table, {"second long name", "firstly long"}),
            (std::vector<std::string>{"SECOND~1", "FIRSTL~2"}));
  // Back again, the old host name has its old alias.
  EXPECT_EQ(assign(table, {"first long name", "firstly long"}),
            (std::vector<std::string>{"FIRSTL~1", "FIRSTL~2"}));
}

TEST(Names, NormalizeTypedNames) {
  struct Case {
    const char* in;
    bool wild;
    const char* out;  // nullptr: refused
  } cases[] = {
      {"readme.txt", false, "README.TXT"},
      {"abcdefghij.klmn", false, "ABCDEFGH.KLM"},
      {"name.", false, "NAME"},
      {"a.b.c", false, nullptr},
      {".txt", false, nullptr},
      {"", false, nullptr},
      {"a b", false, nullptr},
      {"a*.txt", false, nullptr},
      {"*.*", true, "*.*"},
      {"???.*", true, "???.*"},
      {"\x82t\x82", false, "\x90T\x90"},
      {"a|b", false, nullptr},
  };
  for (const Case& c : cases) {
    std::string out;
    bool ok = normalizeDosName(c.in, c.wild, out);
    EXPECT_EQ(ok, c.out != nullptr) << c.in;
    if (ok && c.out) {
      EXPECT_EQ(out, c.out) << c.in;
    }
  }
}

TEST(Names, SearchPatternsMatchAsDosDoes) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "README.TXT", true},
      {"*.*", "MAKEFILE", true},
      {"*", "MAKEFILE", true},
      {"*", "A.TXT", false},
      {"???.*", "AB.TXT", true},
      {"A*.*", "A.TXT", true},
      {"*.T?T", "A.TXT", true},
      {"*.T?T", "A.TX", false},
      {"A*B.C", "AXYZ.C", true},
      {"*.*", ".", true},
      {"*.*", "..", true},
      {"README", "README.TXT", false},
      {"README.TXT", "README.TXT", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(fcbMatch(fcbForm(c.pattern), fcbForm(c.name)), c.match) << c.pattern << " " << c.name;
}

TEST(Names, Cp437RoundTrip) {
  for (int c = 0x20; c < 0x100; ++c) {
    std::string dos(1, static_cast<char>(c)), cp;
    ASSERT_TRUE(hostToCp437(cp437ToHost(dos), cp)) << c;
    EXPECT_EQ(cp, dos) << c;
  }
}

// Names on a real directory, through the DOS calls.
TEST_F(DosDisk, HostNamesThroughDosPaths) {
  const std::vector<std::string> hosts = {"My Report.txt", "readme.txt",      "README.TXT",
                                          ".hidden",       "caf\xc3\xa9.txt", "x.y.z"};
  for (const std::string& h : hosts) makeFile("c/" + h, h);
  std::vector<std::string> listed = list("C:\\*.*", 0x37);
  ASSERT_EQ(listed.size(), hosts.size());
  // Every listed name opens the host file it stands for, in any case.
  for (const std::string& dos : listed) {
    std::string hostPath, back;
    ASSERT_EQ(dosToHostPath("C:\\" + dos, hostPath), dosOk) << dos;
    uint16_t handle, done;
    ASSERT_EQ(dosOpen("c:\\" + dosLowerCase(dos), openRead, handle), dosOk) << dos;
    char buf[64] = {};
    EXPECT_EQ(dosRead(handle, buf, sizeof buf - 1, done), dosOk);
    EXPECT_EQ(dosClose(handle), dosOk);
    EXPECT_EQ(hostPath, host("c/") + buf);
    ASSERT_EQ(dosFromHostPath(hostPath, back), dosOk);
    EXPECT_EQ(back, "C:\\" + dos);
  }
  // A new name is made in lower case.
  uint16_t handle;
  ASSERT_EQ(dosCreate("C:\\NEW\x90.TXT", 0, handle), dosOk);
  EXPECT_EQ(dosClose(handle), dosOk);
  EXPECT_TRUE(std::filesystem::exists(host("c/new\xc3\xa9.txt")));
}

TEST_F(DosDisk, CopiesAndRenamesKeepLongHostNames) {
  makeDir("c/src");
  makeDir("c/dst");
  makeFile("c/src/My Report.txt", "report");
  uint16_t handle;
  ASSERT_EQ(dosCreateReplacing("C:\\DST\\MYREPO~1.TXT", "C:\\SRC\\MYREPO~1.TXT", 0, handle), dosOk);
  EXPECT_EQ(dosClose(handle), dosOk);
  EXPECT_EQ(hostNames("c/dst"), std::vector<std::string>{"My Report.txt"});
  EXPECT_EQ(dosCreateNewLike("C:\\DST\\MYREPO~1.TXT", "C:\\SRC\\MYREPO~1.TXT", 0, handle), errFileExists);
  // Under another name the copy gets that name in lower case.
  ASSERT_EQ(dosCreateNewLike("C:\\DST\\OTHER.TXT", "C:\\SRC\\MYREPO~1.TXT", 0, handle), dosOk);
  EXPECT_EQ(dosClose(handle), dosOk);
  EXPECT_TRUE(std::filesystem::exists(host("c/dst/other.txt")));
  // A move by rename keeps the long name too.
  makeDir("c/dst2");
  EXPECT_EQ(dosRename("C:\\SRC\\MYREPO~1.TXT", "C:\\DST2\\MYREPO~1.TXT"), dosOk);
  EXPECT_EQ(hostNames("c/dst2"), std::vector<std::string>{"My Report.txt"});
  EXPECT_EQ(dosRename("C:\\DST2\\MYREPO~1.TXT", "C:\\DST2\\REPORT.TXT"), dosOk);
  EXPECT_EQ(hostNames("c/dst2"), std::vector<std::string>{"report.txt"});
}

TEST_F(DosDisk, NewNameSeenAfterTheDirectoryWasRead) {
  makeFile("c/old.txt");
  EXPECT_EQ(list("C:\\*.*", 0x37), std::vector<std::string>{"OLD.TXT"});
  // Made by another program after the listing.
  makeFile("c/Fresh File.txt", "x");
  makeFile("c/NEWER.TXT", "y");
  uint8_t attrib;
  EXPECT_EQ(dosGetAttr("C:\\NEWER.TXT", attrib), dosOk);
  EXPECT_EQ(dosGetAttr("C:\\FRESHF~1.TXT", attrib), dosOk);
  EXPECT_EQ(dosGetAttr("C:\\NONE.TXT", attrib), errFileNotFound);
}

TEST_F(DosDisk, NamesInsideARenamedDirectoryStay) {
  makeDir("c/proj/inner");
  makeFile("c/proj/report one.txt");
  makeFile("c/proj/report two.txt");
  makeFile("c/proj/inner/report three.txt");
  std::vector<std::string> before = list("C:\\PROJ\\*.*", 0x27);
  list("C:\\PROJ\\INNER\\*.*", 0x27);
  ASSERT_EQ(before.size(), 2u);
  // The holder of ~1 goes; the other keeps ~2 after the directory moves.
  std::string two = before[0] == "REPORT~1.TXT" ? "C:\\PROJ\\REPORT~2.TXT" : "C:\\PROJ\\REPORT~1.TXT";
  std::string one = before[0] == "REPORT~1.TXT" ? "C:\\PROJ\\REPORT~1.TXT" : "C:\\PROJ\\REPORT~2.TXT";
  std::string kept = two.substr(8);
  EXPECT_EQ(dosDelete(one), dosOk);
  EXPECT_EQ(dosRename("C:\\PROJ", "C:\\WORK"), dosOk);
  EXPECT_EQ(list("C:\\WORK\\*.*", 0x27), std::vector<std::string>{kept});
  EXPECT_EQ(list("C:\\WORK\\INNER\\*.*", 0x27), std::vector<std::string>{"REPORT~1.TXT"});
}
