// Archive transfers end to end: VELTRANO in a pseudo-terminal with drive C:
// on the left and D: on the right, archives made by the real archivers at
// test time, the archiver programs it ships doing the work, and every
// result checked on the host afterwards: contents byte for byte, dates
// kept, nothing lost where a step fails.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/archivers.h"
#include "support/testdir.h"
#include "support/veltranoe2e.h"

namespace fs = std::filesystem;

namespace {

class Archives : public VeltranoE2e {
 protected:
  void SetUp() override {
    VeltranoE2e::SetUp();
    makeDir("qztemp");
    useTwoDriveWindows("tempdir=E:\\QZTEMP\\\r\n" + extraSettings);
  }
  std::string extraSettings;

  Pty start() {
    write("COMLIST.TXT", "sortorder=byname\r\nleftdir=C:\\\r\nrightdir=D:\\\r\ntempdir=E:\\QZTEMP\\\r\n" + extraSettings);
    return startVeltrano("", {"E:\\COMLIST.TXT"});
  }

  // A file with a date of its own, so that a kept date shows.
  void writeDated(const std::string& relative, const std::string& content, int year) {
    write(relative, content);
    setModified(root / relative, year, 3, 4, 10, 20);
  }
  time_t mtime(const std::string& relative) const {
    struct stat st;
    return stat((root / relative).c_str(), &st) == 0 ? st.st_mtime : 0;
  }
  // Files with dates of their own in src/, put into an archive (a path
  // below root) by zip.
  struct Source {
    std::string name;
    std::string content;
    int year;
  };
  void zipped(const std::string& archive, const std::vector<Source>& files) {
    std::string names;
    for (const Source& file : files) {
      writeDated("src/" + file.name, file.content, file.year);
      names += " '" + file.name + "'";
    }
    ASSERT_TRUE(shell("src", "zip -q '" + host(archive) + "'" + names));
  }
  // Runs a shell line in a folder below root, standard input closed.
  bool shell(const std::string& relative, const std::string& line) const {
    return std::system(("cd '" + (root / relative).string() + "' && (" + line + ") <&- >/dev/null 2>&1").c_str()) ==
           0;
  }
  // The members of an archive as the real tools list them.
  std::string zipMembers(const std::string& relative) const { return capture("unzip -Z1 '" + host(relative) + "'"); }
  std::string capture(const std::string& line) const {
    const std::string out = (root / "capture.txt").string();
    std::system((line + " <&- >'" + out + "' 2>/dev/null").c_str());
    std::string text = read(out);
    fs::remove(out);
    return text;
  }
  std::string host(const std::string& relative) const { return (root / relative).string(); }

  // A click on the row under the bar opens it: the bar is moved only
  // when it is elsewhere.
  static void barTo(Pty& pty, int row, int col = 10) {
    if (barOn(pty, row, col < 40 ? 1 : 41)) return;
    pty.type(keys::click(row, col));
    pty.settle(150);
  }
  // Opens the archive shown on that row of the left window.
  void enter(Pty& pty, const std::string& shown) {
    const int row = rowOf(pty, shown);
    ASSERT_GT(row, 0) << pty.screenText();
    barTo(pty, row);
    pty.type("x");
    ASSERT_TRUE(pty.waitUntil([&] { return pty.contains("<PARENT>"); })) << pty.screenText();
  }
  void tagRow(Pty& pty, const std::string& shown, int col = 1) {
    const int row = rowOf(pty, shown, col);
    ASSERT_GT(row, 0) << shown << "\n" << pty.screenText();
    barTo(pty, row, col + 9);
    pty.type(keys::f(9));
    pty.settle(100);
  }
  // Ctrl-K on the archive shown on that row, to the type of that letter,
  // into the directory offered.
  void convert(Pty& pty, const std::string& shown, const char* letter) {
    barTo(pty, rowOf(pty, shown));
    pty.type(keys::ctrl('k'));
    ASSERT_TRUE(pty.waitForText("Select archive type to convert to:")) << pty.screenText();
    pty.type(letter);
    destination(pty, "Convert DATA.ZIP to");
  }
  // The command has run and the screen is back: both footers drawn.
  static void waitDone(Pty& pty) {
    pty.settle(300);
    ASSERT_TRUE(pty.waitUntil([&] { return cells(pty, 24, 1, 5) == " dir:" && cells(pty, 24, 41, 5) == " dir:"; },
                              20000))
        << pty.screenText();
  }
};

TEST_F(Archives, MembersComeOutCurrentRenamedTaggedAndAllTagged) {
  zipped("c/data.zip", {{"readme.txt", "read me\r\n", 2001},
                        {"Long Member Name.txt", "long name", 2002},
                        {"b.dat", std::string(5000, 'b'), 2003}});
  Pty pty = start();
  enter(pty, " DATA     ZIP");

  // The current member, then the same renamed on the way.
  barTo(pty, rowOf(pty, " README   TXT"));
  pty.type("c");
  destination(pty, "Copy README.TXT to");
  waitDone(pty);
  EXPECT_EQ(read("d/readme.txt"), "read me\r\n");
  EXPECT_NEAR(mtime("d/readme.txt"), mtime("src/readme.txt"), 2);
  barTo(pty, rowOf(pty, " README   TXT"));
  pty.type("c");
  destination(pty, "Copy README.TXT to", "D:\\NEW.TXT");
  waitDone(pty);
  EXPECT_EQ(read("d/new.txt"), "read me\r\n");

  // Tagged: the long name comes out under its real name.
  tagRow(pty, " LONGME~1 TXT");
  barTo(pty, rowOf(pty, " B        DAT"));
  makeDir("d/tagged");
  ASSERT_NO_FATAL_FAILURE(copyTagged(pty, 1, "D:\\TAGGED\\"));
  waitDone(pty);
  EXPECT_EQ(read("d/tagged/Long Member Name.txt"), "long name");
  EXPECT_NEAR(mtime("d/tagged/Long Member Name.txt"), mtime("src/Long Member Name.txt"), 2);
  EXPECT_FALSE(fs::exists(root / "d/tagged/b.dat"));

  // All tagged: the whole archive in one call.
  makeDir("d/all");
  pty.type("t");
  pty.settle(200);
  ASSERT_NO_FATAL_FAILURE(copyTagged(pty, 3, "D:\\ALL\\"));
  waitDone(pty);
  EXPECT_EQ(read("d/all/readme.txt"), "read me\r\n");
  EXPECT_EQ(read("d/all/Long Member Name.txt"), "long name");
  EXPECT_EQ(read("d/all/b.dat"), std::string(5000, 'b'));
  EXPECT_NEAR(mtime("d/all/b.dat"), mtime("src/b.dat"), 2);
  quit(pty);
}

TEST_F(Archives, FilesGoIntoANewZipWithTheCommentAndIntoAnExistingOneWithout) {
  writeDated("c/one.txt", "one", 2001);
  writeDated("c/two.txt", "two", 2002);
  writeDated("c/three.txt", "three", 2003);
  write("comment.txt", "Made by VELTRANO");
  writeDated("keep/kept.txt", "kept", 2000);
  ASSERT_TRUE(shell("keep", "zip -q ../d/old.zip kept.txt && echo 'old comment' | zip -qz ../d/old.zip"));
  extraSettings = "zipcoment=E:\\COMMENT.TXT\r\n";
  Pty pty = start();
  tagRow(pty, " ONE      TXT");
  tagRow(pty, " TWO      TXT");
  ASSERT_NO_FATAL_FAILURE(copyTagged(pty, 2, "D:\\NEW.ZIP"));
  waitDone(pty);
  EXPECT_EQ(zipMembers("d/new.zip"), "one.txt\ntwo.txt\n");
  EXPECT_EQ(capture("unzip -z -qq '" + host("d/new.zip") + "'"), "Made by VELTRANO\n");
  ASSERT_TRUE(shell("d", "mkdir out && cd out && unzip -qq ../new.zip"));
  EXPECT_EQ(read("d/out/one.txt"), "one");
  EXPECT_NEAR(mtime("d/out/two.txt"), mtime("c/two.txt"), 2);

  pty.type("u");
  pty.settle(200);
  barTo(pty, rowOf(pty, " THREE    TXT"));
  pty.type("c");
  destination(pty, "Copy THREE.TXT to", "D:\\OLD.ZIP");
  waitDone(pty);
  EXPECT_EQ(zipMembers("d/old.zip"), "kept.txt\nthree.txt\n");
  EXPECT_EQ(capture("unzip -z -qq '" + host("d/old.zip") + "'"), "old comment\n");
  quit(pty);
}

TEST_F(Archives, MembersGoFromAZipIntoAnLzhAndAreDeleted) {
  zipped("c/data.zip", {{"a.txt", "alpha", 2001},
                        {"b.txt", "beta", 2002},
                        {"c.txt", "gamma", 2003}});
  Pty pty = start();
  enter(pty, " DATA     ZIP");
  tagRow(pty, " A        TXT");
  tagRow(pty, " C        TXT");
  ASSERT_NO_FATAL_FAILURE(copyTagged(pty, 2, "D:\\OUT.LZH"));
  waitDone(pty);
  ASSERT_TRUE(shell("d", "mkdir x && lhasa xqw=x out.lzh"));
  EXPECT_EQ(read("d/x/a.txt"), "alpha");
  EXPECT_EQ(read("d/x/c.txt"), "gamma");
  EXPECT_FALSE(fs::exists(root / "d/x/b.txt"));
  EXPECT_NEAR(mtime("d/x/c.txt"), mtime("src/c.txt"), 2);
  EXPECT_TRUE(fs::is_empty(root / "qztemp"));

  // The two tagged members deleted from the ZIP archive.
  pty.type("d");
  ASSERT_TRUE(pty.waitForText("Delete 2 tagged files or Current file?")) << pty.screenText();
  pty.type("t");
  ASSERT_TRUE(pty.waitForText("Delete 2 files from")) << pty.screenText();
  pty.type("y");
  waitDone(pty);
  EXPECT_EQ(zipMembers("c/data.zip"), "b.txt\n");
  ASSERT_TRUE(pty.waitUntil([&] { return rowOf(pty, " A        TXT") < 0 && rowOf(pty, " B        TXT") > 0; }))
      << pty.screenText();
  quit(pty);
}

TEST_F(Archives, BackingUpOutOfAnArchiveTakesOnlyNewerMembers) {
  zipped("c/data.zip", {{"old.txt", "archived, older", 2001},
                        {"new.txt", "archived, newer", 2005}});
  writeDated("d/old.txt", "on disk, newer", 2003);
  writeDated("d/new.txt", "on disk, older", 2003);
  Pty pty = start();
  enter(pty, " DATA     ZIP");
  pty.type("t");
  pty.settle(200);
  // The bar on "<PARENT>": the tagged members without a question.
  pty.type(keys::ctrl('b'));
  destination(pty, "Back up 2 files to");
  waitDone(pty);
  EXPECT_EQ(read("d/old.txt"), "on disk, newer");
  EXPECT_EQ(read("d/new.txt"), "archived, newer");
  quit(pty);
}

TEST_F(Archives, ConvertingAZipToLzhKeepsItsDateAndTheSourceButNeedsAnEmptyTemporaryDirectory) {
  zipped("c/data.zip", {{"a.txt", "alpha", 2001},
                        {"Long Name.txt", "long", 2002}});
  setModified(root / "c/data.zip", 2004, 5, 6, 7, 8);
  const std::string source = read("c/data.zip");
  Pty pty = start();
  convert(pty, " DATA     ZIP", "l");
  waitDone(pty);
  EXPECT_EQ(read("c/data.zip"), source);
  ASSERT_TRUE(fs::exists(root / "d/data.lzh"));
  EXPECT_NEAR(mtime("d/data.lzh"), mtime("c/data.zip"), 2);
  ASSERT_TRUE(shell("d", "mkdir x && lhasa xqw=x data.lzh"));
  EXPECT_EQ(read("d/x/a.txt"), "alpha");
  EXPECT_EQ(read("d/x/Long Name.txt"), "long");
  EXPECT_TRUE(fs::is_empty(root / "qztemp"));

  // A file in the temporary directory: nothing is converted, and the file
  // stays.
  write("qztemp/stray.txt", "stray");
  convert(pty, " DATA     ZIP", "a");
  waitDone(pty);
  EXPECT_FALSE(fs::exists(root / "d/data.arc"));
  EXPECT_EQ(read("qztemp/stray.txt"), "stray");
  quit(pty);
}

TEST_F(Archives, AnEditedMemberGoesBackAsTheSameMemberAndItsCopyIsRemoved) {
  zipped("c/data.zip", {{"Read Me Later.txt", "later", 2001},
                        {"Read Me Now.txt", "before", 2001},
                        {"other.txt", "other", 2001}});
  writeScript("edit.sh", "#!/bin/sh\nprintf ' and after' >> \"$1\"\n");
  extraSettings = "editcmd=E:\\EDIT.SH\r\n";
  Pty pty = start();
  enter(pty, " DATA     ZIP");
  // The second of two long names: alone in the temporary directory its
  // real name would be given the first alias there.
  barTo(pty, rowOf(pty, " README~2 TXT"));
  pty.type("e");
  ASSERT_TRUE(pty.waitForText("Press any key to return to VELTRANO", 20000)) << pty.screenText();
  pty.type("x");
  waitDone(pty);
  EXPECT_EQ(zipMembers("c/data.zip"), "Read Me Later.txt\nRead Me Now.txt\nother.txt\n");
  // The window is read again: the member shows its new size.
  EXPECT_TRUE(pty.waitForText(" README~2 TXT      16 ")) << pty.screenText();
  EXPECT_EQ(capture("unzip -p '" + host("c/data.zip") + "' 'Read Me Now.txt'"), "before and after");
  EXPECT_EQ(capture("unzip -p '" + host("c/data.zip") + "' 'Read Me Later.txt'"), "later");
  EXPECT_TRUE(fs::is_empty(root / "qztemp"));
  quit(pty);
}

// A member dated ahead of the clock (as a wrong clock dated it when the
// archive was made) or within the two seconds the edit keeps: the edited
// copy reads as no newer than its member, and still goes back in its
// place. A copy the editor leaves as it came out changes nothing.
TEST_F(Archives, AnEditGoesBackWhateverTheMembersDateAndAnUnchangedCopyChangesNothing) {
  writeScript("edit.sh",
              "#!/bin/sh\ncase \"$1\" in\n"
              "  *ahead.txt) printf ' edited' >> \"$1\";;\n"
              "  *now.txt|*NOW.TXT) t=$(stat -c %Y \"$1\"); printf ' edited' >> \"$1\"; touch -d @$t \"$1\";;\n"
              "  *) cat \"$1\" >/dev/null;;\n"
              "esac\n");
  extraSettings = "editcmd=E:\\EDIT.SH\r\n";
  writeDated("src/ahead.txt", "ahead", 2030);
  // Named in capitals, as DOS archivers store names: the copy goes back
  // under the member's own spelling, in its place, not beside it.
  write("src/NOW.TXT", "now");
  writeDated("src/same.txt", "same", 2001);
  struct Kind {
    const char* archive;
    const char* shown;
    std::string make;   // run in src
    std::string print;  // a member's contents on standard output
  };
  const Kind kinds[] = {
      {"c/data.zip", " DATA     ZIP", "zip -q ../c/data.zip ahead.txt NOW.TXT same.txt", "unzip -p"},
      {"c/data.lzh", " DATA     LZH", jlhaLine(1, "../c/data.lzh ahead.txt NOW.TXT same.txt"), "lhasa pq"},
      {"c/data.arc", " DATA     ARC", arcLine("a ../c/data.arc ahead.txt NOW.TXT same.txt"), "arc p"},
  };
  for (const Kind& kind : kinds) {
    ASSERT_TRUE(shell("src", kind.make)) << kind.archive;
    const std::string archive = host(kind.archive);
    // From within c: arc takes no long paths, and ends what it prints
    // with a form feed.
    const auto member = [&](const std::string& name) {
      std::string text =
          capture("cd '" + host("c") + "' && " + kind.print + " " + fs::path(archive).filename().string() + " " + name);
      text.erase(std::remove(text.begin(), text.end(), '\f'), text.end());
      return text;
    };
    Pty pty = start();
    enter(pty, kind.shown);
    const auto edit = [&](const std::string& shown) {
      barTo(pty, rowOf(pty, shown));
      pty.type("e");
      ASSERT_TRUE(pty.waitForText("Press any key to return to VELTRANO", 20000)) << pty.screenText();
      pty.type("x");
      waitDone(pty);
      EXPECT_TRUE(fs::is_empty(root / "qztemp")) << kind.archive << shown;
    };

    struct stat before, after;
    ASSERT_EQ(stat(archive.c_str(), &before), 0);
    const std::string bytes = read(archive);
    edit(" SAME     TXT");
    ASSERT_EQ(stat(archive.c_str(), &after), 0);
    EXPECT_EQ(read(archive), bytes) << kind.archive;
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec) << kind.archive;
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec) << kind.archive;

    edit(" AHEAD    TXT");
    EXPECT_EQ(member("ahead.txt"), "ahead edited") << kind.archive;
    edit(" NOW      TXT");
    EXPECT_EQ(member("NOW.TXT"), "now edited") << kind.archive;
    EXPECT_EQ(member("same.txt"), "same") << kind.archive;
    quit(pty);
  }
  // Each went back in its member's place: no name stands twice.
  EXPECT_EQ(zipMembers("c/data.zip"), "ahead.txt\nNOW.TXT\nsame.txt\n");
  ASSERT_TRUE(shell("", "mkdir x && lhasa xqw=x c/data.lzh"));
  std::vector<std::string> out;
  // lhasa gives names of some systems' headers in lower case.
  for (const auto& entry : fs::directory_iterator(root / "x")) {
    std::string name = entry.path().filename();
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    out.push_back(name);
  }
  std::sort(out.begin(), out.end());
  EXPECT_EQ(out, (std::vector<std::string>{"ahead.txt", "now.txt", "same.txt"}));
  const std::string arcListing = capture("cd '" + host("c") + "' && arc l data.arc");
  EXPECT_NE(arcListing.find("Total      3"), std::string::npos) << arcListing;
}

TEST_F(Archives, ThirtyTaggedFilesGoInSeveralCalls) {
  // The arcext type's packer, configured as a program that logs each call
  // and hands it on to the archiver VELTRANO ships.
  writeScript("logpack", "#!/bin/sh\necho \"$*\" >> '" + host("lines.log") + "'\nexec '" VELTRANO_BUILD_DIR
                         "/adapters/pack' \"$@\"\n");
  extraSettings = "packcmd=E:\\LOGPACK\r\n";
  for (int i = 1; i <= 31; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "f%07d.txt", i);
    writeDated(std::string("c/") + name, name, 2001);
  }
  Pty pty = start();
  pty.type("t");
  pty.settle(200);
  tagRow(pty, " F0000001 TXT");  // untagged again
  ASSERT_NO_FATAL_FAILURE(copyTagged(pty, 30, "D:\\MANY.ARC"));
  waitDone(pty);
  std::ifstream lines(host("lines.log"));
  int calls = 0;
  std::string added;
  for (std::string line; std::getline(lines, line); ++calls) added += line + "\n";
  EXPECT_GT(calls, 1);
  EXPECT_EQ(added.find("F0000001"), std::string::npos);
  EXPECT_NE(added.find("F0000031.TXT"), std::string::npos);
  // Each file under its own host name.
  const std::string members = capture("arc l '" + host("d/many.arc") + "'");
  size_t stored = 0;
  for (size_t at = members.find("\nf0"); at != std::string::npos; at = members.find("\nf0", at + 1)) ++stored;
  EXPECT_EQ(stored, 30u) << members;
  EXPECT_EQ(members.find("f0000001.txt"), std::string::npos) << members;
  quit(pty);
}

// Every member of a large ZIP out in one go: the files are those unzip
// makes of it, byte for byte.
TEST_F(Archives, AllThreeThousandMembersOfAZipComeOutAsUnzipMakesThem) {
  extraSettings = "maxfiles=4000\r\n";
  makeDir("src/many");
  ASSERT_TRUE(shell("src/many",
                    "seq -f 'F%05g.TXT' 1 1500 | while read f; do echo \"member $f\" > $f; done && "
                    "seq -f 'Member with a long name %05g.text' 1 1500 | while read f; do echo \"$f\" > \"$f\"; done && "
                    "zip -q -r ../../c/many.zip ."));
  ASSERT_TRUE(shell("", "mkdir unzipped && cd unzipped && unzip -qq ../c/many.zip"));
  Pty pty = start();
  enter(pty, " MANY     ZIP");
  makeDir("d/all");
  pty.type("t");
  pty.settle(300);
  barTo(pty, rowOf(pty, " F00001   TXT"));
  ASSERT_NO_FATAL_FAILURE(copyTagged(pty, 3000, "D:\\ALL\\"));
  const auto outCount = [&] {
    return static_cast<size_t>(std::distance(fs::directory_iterator(root / "d/all"), fs::directory_iterator()));
  };
  ASSERT_TRUE(pty.waitUntil([&] { return outCount() >= 3000; }, 60000)) << outCount() << "\n" << pty.screenText();
  waitDone(pty);
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(root / "unzipped")) names.push_back(e.path().filename().string());
  ASSERT_EQ(names.size(), 3000u);
  size_t same = 0;
  for (const std::string& name : names) same += read("d/all/" + name) == read("unzipped/" + name);
  EXPECT_EQ(same, names.size());
  EXPECT_EQ(static_cast<size_t>(std::distance(fs::directory_iterator(root / "d/all"), fs::directory_iterator())),
            names.size());
  quit(pty);
}

// Ctrl-K from ZIP to LZH and back: members in folders, case twins and dot
// files all come back, with their contents.
TEST_F(Archives, ConvertingToLzhAndBackKeepsFoldersCaseTwinsAndDotFiles) {
  const std::vector<std::pair<std::string, std::string>> files = {
      {"sub/inner.txt", "inner of sub"}, {"other/inner.txt", "inner of other"}, {"Case.txt", "mixed"},
      {"CASE.TXT", "capitals"},          {".dot", "a dot file"},               {"plain.txt", "plain"}};
  for (const auto& [name, data] : files) writeDated("src/ed/" + name, data, 2010);
  ASSERT_TRUE(shell("src/ed", "zip -q -r ../../c/data.zip ."));
  const std::string original = capture("(unzip -Z1 '" + host("c/data.zip") + "' | grep -v '/$' | sort)");
  ASSERT_EQ(std::count(original.begin(), original.end(), '\n'), 6) << original;

  Pty pty = start();
  convert(pty, " DATA     ZIP", "l");
  waitDone(pty);
  quit(pty);
  ASSERT_TRUE(fs::exists(root / "d/data.lzh"));
  EXPECT_TRUE(fs::is_empty(root / "qztemp"));
  fs::rename(root / "d/data.lzh", root / "c/data.lzh");
  fs::remove(root / "c/data.zip");

  Pty again = start();
  barTo(again, rowOf(again, " DATA     LZH"));
  again.type(keys::ctrl('k'));
  ASSERT_TRUE(again.waitForText("Select archive type to convert to:")) << again.screenText();
  again.type("z");
  destination(again, "Convert DATA.LZH to");
  waitDone(again);
  quit(again);
  EXPECT_TRUE(fs::is_empty(root / "qztemp"));
  EXPECT_EQ(capture("(unzip -Z1 '" + host("d/data.zip") + "' | grep -v '/$' | sort)"), original);
  ASSERT_TRUE(shell("d", "mkdir x && cd x && unzip -qq ../data.zip"));
  for (const auto& [name, data] : files) EXPECT_EQ(read("d/x/" + name), data) << name;
}

// C from one archive into another, ZIP to LZH with every member and LZH
// back to ZIP with some: members in folders, case twins and a dot file
// arrive under their own paths with their contents, and the temporary
// directory is left empty.
TEST_F(Archives, CopyingBetweenArchivesKeepsFoldersCaseTwinsAndDotFiles) {
  const std::vector<std::pair<std::string, std::string>> files = {
      {"sub/inner.txt", "inner of sub"}, {"other/inner.txt", "inner of other"}, {"Case.txt", "mixed"},
      {"CASE.TXT", "capitals"},          {".hidden", "a dot file"}};
  for (const auto& [name, data] : files) writeDated("src/ed/" + name, data, 2010);
  ASSERT_TRUE(shell("src/ed", "zip -q -r ../../c/data.zip ."));
  // Member names as the real tools list them, folders left out.
  const auto listed = [&](const std::string& lister) { return capture("(" + lister + " | grep -v '/$' | sort)"); };
  const std::string original = listed("unzip -Z1 '" + host("c/data.zip") + "'");
  ASSERT_EQ(std::count(original.begin(), original.end(), '\n'), 5) << original;

  Pty pty = start();
  enter(pty, " DATA     ZIP");
  for (const char* shown : {" CASE     TXT", " CASE~1   TXT", " HIDDEN~1", " INNER~1  TXT", " INNER~2  TXT"})
    tagRow(pty, shown);
  ASSERT_NO_FATAL_FAILURE(copyTagged(pty, 5, "D:\\COPY.LZH"));
  waitDone(pty);
  quit(pty);
  EXPECT_TRUE(fs::is_empty(root / "qztemp"));
  // lhasa l: the name follows the date.
  EXPECT_EQ(listed("lhasa l '" + host("d/copy.lzh") +
                   "' | sed -n 's/^.* [A-Z][a-z][a-z] [ 0-9][0-9] [ 0-9][0-9][:0-9][0-9][0-9] //p'"),
            original);
  ASSERT_TRUE(shell("d", "mkdir x && cd x && lhasa xq ../copy.lzh"));
  for (const auto& [name, data] : files) EXPECT_EQ(read("d/x/" + name), data) << name;

  // Back into a new ZIP: one of the twins, one of the two inner.txt and
  // the dot file, under whichever aliases the window gives them.
  fs::rename(root / "d/copy.lzh", root / "c/copy.lzh");
  Pty again = start();
  enter(again, " COPY     LZH");
  for (const char* shown : {" CASE~1   TXT", " HIDDEN~1", " INNER~2  TXT"}) tagRow(again, shown);
  ASSERT_NO_FATAL_FAILURE(copyTagged(again, 3, "D:\\BACK.ZIP"));
  waitDone(again);
  quit(again);
  EXPECT_TRUE(fs::is_empty(root / "qztemp"));
  const std::string back = listed("unzip -Z1 '" + host("d/back.zip") + "'");
  ASSERT_EQ(std::count(back.begin(), back.end(), '\n'), 3) << back;
  EXPECT_NE(back.find(".hidden\n"), std::string::npos) << back;
  EXPECT_TRUE((back.find("Case.txt\n") == std::string::npos) != (back.find("CASE.TXT\n") == std::string::npos))
      << back;
  EXPECT_TRUE((back.find("sub/inner.txt\n") == std::string::npos) !=
              (back.find("other/inner.txt\n") == std::string::npos))
      << back;
  ASSERT_TRUE(shell("d", "mkdir y && cd y && unzip -qq ../back.zip"));
  for (const auto& [name, data] : files) {
    if (back.find(name + "\n") == std::string::npos) continue;
    EXPECT_EQ(read("d/y/" + name), data) << name;
  }
}

TEST_F(Archives, ADamagedArchiveLosesNoFile) {
  std::string big;
  for (int i = 0; i < 30000; ++i) big += std::to_string(i * 7919 % 104729);
  zipped("c/data.zip", {{"big.txt", big, 2001}});
  Pty pty = start();
  enter(pty, " DATA     ZIP");
  fs::resize_file(root / "c/data.zip", fs::file_size(root / "c/data.zip") / 2);
  writeDated("d/big.txt", "the user's own", 2000);
  barTo(pty, rowOf(pty, " BIG      TXT"));
  pty.type(keys::ctrl('b'));
  destination(pty, "Back up BIG.TXT to");
  // The archiver's reason, before the screen is drawn again.
  ASSERT_TRUE(pty.waitForText("Press any key.", 20000)) << pty.screenText();
  pty.type("x");
  waitDone(pty);
  EXPECT_EQ(read("d/big.txt"), "the user's own");
  quit(pty);
}

// Tagged members deleted in more lines than one: the archivers VELTRANO
// ships get the lines as one run, so the archive is rewritten once, and a
// member gone from the archive since it was listed (in the second line)
// is reported while every other tagged member is deleted, as separate
// runs would have done.
TEST_F(Archives, TaggedMembersAreDeletedInOneRunAndAMissingOneIsReported) {
  std::vector<Source> files;
  for (int i = 1; i <= 30; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "member%02d.txt", i);
    files.push_back({name, name, 2001});
  }
  files.push_back({"keep.txt", "kept", 2001});
  zipped("c/data.zip", files);
  Pty pty = start();
  enter(pty, " DATA     ZIP");
  pty.type("t");
  pty.settle(300);
  tagRow(pty, " KEEP     TXT");  // untagged again
  ASSERT_TRUE(shell("c", "zip -q -d data.zip member12.txt"));
  const int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  ASSERT_GE(watch, 0);
  // Each run's stage comes between its renames, which alike would be
  // counted as one event.
  ASSERT_GE(inotify_add_watch(watch, (root / "c").c_str(), IN_CREATE | IN_MOVED_TO), 0);
  pty.type("d");
  ASSERT_TRUE(pty.waitForText("Delete 30 tagged files or Current file?")) << pty.screenText();
  pty.type("t");
  ASSERT_TRUE(pty.waitForText("Delete 30 files from")) << pty.screenText();
  pty.type("y");
  ASSERT_TRUE(pty.waitForText("MEMBER12.TXT is not in the archive", 20000)) << pty.screenText();
  pty.type("x");
  waitDone(pty);
  EXPECT_EQ(zipMembers("c/data.zip"), "keep.txt\n");
  int rewrites = 0;
  alignas(inotify_event) char events[4096];
  for (ssize_t got; (got = ::read(watch, events, sizeof events)) > 0;)
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(events + at);
      rewrites += (event->mask & IN_MOVED_TO) && event->len > 0 && std::string(event->name) == "data.zip";
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  close(watch);
  EXPECT_EQ(rewrites, 1);
  quit(pty);
}

}  // namespace
