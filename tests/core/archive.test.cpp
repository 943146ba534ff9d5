// Archive windows: archives made by the real archivers listed as windows,
// entered from a directory and left by the parent line.
#include "windows/archive.h"

#include "ui/keys.h"
#include "support/archivers.h"
#include "windowfixture.h"
#include "windows/entering.h"

namespace {

class ArchiveWindow : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    sortState.key = sortByName;
  }

  // Host files on drive C: stamped with one date, then an archive of them
  // made by the line, run in driveC.
  void archive(const std::vector<std::string>& files, const std::string& line) {
    for (const std::string& file : files) makeFile(file, file.size(), stamp);
    ASSERT_TRUE(runInDirectory(driveC, line)) << line;
  }

  Stamp stamp{2019, 7, 8, 9, 10};
};

}  // namespace

TEST_F(ArchiveWindow, MembersAreListedLikeFiles) {
  archive({"ONE.TXT", "TWO.DAT", "docs/readme.txt", "Long File Name.text", "lower.txt"},
          "zip -q PACK.ZIP ONE.TXT TWO.DAT docs/readme.txt 'Long File Name.text' lower.txt");
  loadWindow("C:\\", 1, 0);
  loadWindow("C:\\PACK.ZIP", 0, 0);
  const WindowState& state = windows[0];
  EXPECT_STREQ(state.path, "C:\\PACK.ZIP");
  EXPECT_EQ(state.archiveType, 2);
  // The central directory is no member; names that do not fit 8.3 have
  // the aliases the adapters map back.
  EXPECT_EQ(names(0), (std::vector<std::string>{"<PARENT>", "LONGFI~1.TEX", "LOWER.TXT", "ONE.TXT", "README~1.TXT",
                                                "TWO.DAT"}));
  EXPECT_EQ(state.dirBytes, 7 + 7 + 15 + 19 + 9);
  EXPECT_EQ(state.lastIndex, 5);
  const FileRecord one = record(0, indexOf(0, "ONE.TXT"));
  const FileRecord files = record(1, indexOf(1, "ONE.TXT"));
  // Fields of the packed record are copied before they are compared.
  EXPECT_EQ(int{one.attrib}, 0);
  EXPECT_EQ(int64_t{one.size}, 7);
  EXPECT_EQ(uint16_t{one.date}, uint16_t{files.date});
  EXPECT_EQ(uint16_t{one.time}, uint16_t{files.time});
  EXPECT_EQ(int{record(0, 0).attrib}, attrDirectory);

  // Drawn: the archive's path in the title, members as plain files.
  activeWindow = 0;
  refreshScreen(0, refreshDrawLeft | refreshDrawRight);
  const int title = windows[0].topRow - 1;
  EXPECT_NE(text(title, 0, 40).find("C:\\PACK.ZIP"), std::string::npos) << text(title, 0, 40);
}

TEST_F(ArchiveWindow, EveryTypeAndTheFileMask) {
  struct Case {
    const char* path;
    std::string line;
  } cases[] = {
      {"C:\\P.ZIP", "zip -q P.ZIP A.TXT B.EXE C.TXT"},
      {"C:\\P.ARC", arcLine("a P.ARC A.TXT B.EXE C.TXT")},
      {"C:\\P0.LZH", jlhaLine(0, "P0.LZH A.TXT B.EXE C.TXT")},
      {"C:\\P2.LZH", jlhaLine(2, "P2.LZH A.TXT B.EXE C.TXT")},
  };
  fileMask = "*.TXT";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    archive({"A.TXT", "B.EXE", "C.TXT"}, c.line);
    loadWindow(c.path, 0, 0);
    EXPECT_STREQ(windows[0].path, c.path);
    EXPECT_EQ(names(0), (std::vector<std::string>{"<PARENT>", "A.TXT", "C.TXT"}));
    EXPECT_EQ(windows[0].dirBytes, 10);
  }
}

TEST_F(ArchiveWindow, NoMoreThanMaxfilesLessOne) {
  archive({"E.TXT", "D.TXT", "C.TXT", "B.TXT", "A.TXT"}, "zip -q P.ZIP E.TXT D.TXT C.TXT B.TXT A.TXT");
  releaseStore();
  openStore(4);
  loadWindow("C:\\P.ZIP", 0, 0);
  // The first three in the archive, sorted.
  EXPECT_EQ(names(0), (std::vector<std::string>{"<PARENT>", "C.TXT", "D.TXT", "E.TXT"}));
}

TEST_F(ArchiveWindow, WhatIsNoArchiveLeavesTheWindowAsItWas) {
  makeFile("NOTE.TXT", 1);
  makeFile("EMPTY.ZIP", 0);
  makeFile("JUNK.LZH", 40);
  std::ofstream(driveC / "WRONG.ARC", std::ios::binary) << "\x1B\x08rest of it";
  loadWindow("C:\\", 0, 0);
  const std::vector<std::string> before = names(0);
  for (const char* path : {"C:\\EMPTY.ZIP", "C:\\JUNK.LZH", "C:\\WRONG.ARC", "C:\\GONE.ZIP"}) {
    loadWindow(path, 0, 0);
    EXPECT_STREQ(windows[0].path, "C:\\") << path;
    EXPECT_EQ(windows[0].archiveType, 0) << path;
    EXPECT_EQ(names(0), before) << path;
  }
}

TEST_F(ArchiveWindow, EnteredFromItsDirectoryAndLeftByTheParentLine) {
  archive({"ARCS/IN.TXT"}, "cd ARCS && zip -q PACK.ZIP IN.TXT");
  makeDir("OLD.ZIP/INSIDE");  // a directory is entered as one
  loadWindow("C:\\ARCS", 1, 0);
  loadWindow("C:\\", 0, 0);
  activeWindow = 0;
  refreshScreen(0, refreshDrawLeft | refreshDrawRight);

  enterEntry(indexOf(0, "OLD.ZIP"), keyF3);
  EXPECT_STREQ(windows[0].path, "C:\\OLD.ZIP");
  EXPECT_EQ(windows[0].archiveType, 0);
  EXPECT_EQ(names(0), (std::vector<std::string>{"<PARENT>", "INSIDE"}));

  activateWindow(1);
  enterEntry(indexOf(1, "PACK.ZIP"), keyF4);
  EXPECT_STREQ(windows[1].path, "C:\\ARCS\\PACK.ZIP");
  EXPECT_EQ(windows[1].archiveType, 2);
  EXPECT_EQ(names(1), (std::vector<std::string>{"<PARENT>", "IN.TXT"}));
  enterEntry(indexOf(1, "IN.TXT"), keyF4);
  EXPECT_STREQ(windows[1].path, "C:\\ARCS\\PACK.ZIP") << "a member is not entered";
  enterEntry(0, keyF4);
  EXPECT_STREQ(windows[1].path, "C:\\ARCS");
  EXPECT_EQ(windows[1].archiveType, 0);
  EXPECT_GE(indexOf(1, "PACK.ZIP"), 0);
}
