// The archive routes of copy, move, back up, convert and delete, and a
// member used by run, edit, list and menu entries, with recording programs in place of
// the archivers: the command lines each route runs (in batches none longer
// than 123 characters), where they run, and what the routes themselves do
// to the disk around them.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <iterator>

#include "config/textlines.h"
#include "filecmds/archivetransfer.h"
#include "filecmds/fileops.h"
#include "filecmds/transfer.h"
#include "filecmds/archivers.h"
#include "config/appmenu.h"
#include "launch/appsmenu.h"
#include "launch/runcommand.h"
#include "launch/runfile.h"
#include "platform/exec.h"
#include "platform/names.h"
#include "programsonpath.h"
#include "support/archivers.h"
#include "transferfixture.h"

namespace {

using Calls = std::vector<std::vector<std::string>>;

class ArchiveRouteTest : public TransferTest {
 protected:
  fs::path bin, log;
  std::string savedPath;

  void SetUp() override {
    TransferTest::SetUp();
    bin = root / "bin";
    log = root / "calls.log";
    fs::create_directories(bin);
    for (const char* name : {"pkzip", "pkunzip", "lharc", "pack", "unpack", "edt"}) recorder(name);
    savedPath = useProgramsIn(bin);
    fs::create_directories(root / "c" / "qztemp");
    settings.tempdir = "C:\\QZTEMP\\";
    // Each message as it stood when its key came, before any repaint.
    answered.clear();
    dialogHooks.messageAnswered = [] { answered.push_back(row(1)); };
  }
  static inline std::vector<std::string> answered;
  // The last message answered holds text.
  static bool said(const std::string& text) {
    return !answered.empty() && answered.back().find(text) != std::string::npos;
  }
  void TearDown() override {
    setenv("PATH", savedPath.c_str(), 1);
    TransferTest::TearDown();
  }

  // The archivers get DOS paths, as VELTRANO builds them: hostOf in the
  // scripts maps one of drives C: (also E:) and D: onto the host.
  std::string hostOfFunction() const {
    return "hostOf() { p=$(printf '%s' \"$1\" | tr '\\\\' / | tr A-Z a-z); case \"$p\" in"
           " c:*|e:*) p='" + (root / "c").string() + "'${p#?:};; d:*) p='" + (root / "d").string() +
           "'${p#?:};; esac; printf '%s' \"$p\"; }\n";
  }
  // Logs each call as its program, working directory and arguments. The
  // extractor leaves the members it is asked for (one.txt and sub/two.txt
  // for the conversion's "-d"), the mover makes the archive and takes the
  // files, as the real archivers do.
  void recorder(const std::string& name) {
    std::ofstream script(bin / name);
    script << "#!/bin/sh\n"
           << hostOfFunction()
           << "{ printf '%s|%s' " << name << " \"$(pwd)\"; for a in \"$@\"; do printf '|%s' \"$a\"; done; echo; } >> '"
           << log.string() << "'\n"
           << "case \"" << name << " $1\" in\n"
           << "  'pkunzip -x'|'pkunzip -n') if [ \"$2\" = -d ]; then [ \"$#\" -ge 4 ] && cd \"$(hostOf \"$4\")\";"
           << " echo one > one.txt; mkdir sub;"
           << " echo two > sub/two.txt; elif [ \"$#\" -ge 3 ]; then dir=$(hostOf \"$3\"); shift 3;"
           << " for f in \"$@\"; do echo member > \"$dir/$(echo \"$f\" | tr A-Z a-z)\"; done;"
           << " else echo one > one.txt; echo two > two.txt; fi;;\n"
           << "  'lharc m') [ \"$2\" = -r ] && shift; echo archive > \"$(hostOf \"$2\")\"; rm -f ./*;;\n"
           << "esac\n";
    script.close();
    fs::permissions(bin / name, fs::perms::owner_all);
  }
  // A program that logs its call as the recorder does, writes two lines on
  // its standard error and fails.
  void failing(const std::string& name, const std::string& firstLine) {
    write("bin/" + name, "#!/bin/sh\n{ printf '%s|%s' " + name + " \"$(pwd)\"; for a in \"$@\"; do printf '|%s' \"$a\";"
                         " done; echo; } >> '" + log.string() + "'\nprintf '%s\\nsecond line\\n' '" + firstLine +
                         "' >&2\nexit 1\n");
    fs::permissions(bin / name, fs::perms::owner_all);
  }
  Calls calls() const {
    Calls all;
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) {
      std::vector<std::string> words;
      size_t from = 0;
      for (size_t bar; (bar = line.find('|', from)) != std::string::npos; from = bar + 1)
        words.push_back(line.substr(from, bar - from));
      words.push_back(line.substr(from));
      all.push_back(words);
    }
    return all;
  }
  std::string host(const std::string& relative) const { return (root / relative).string(); }

  // Window 0 lists an archive: its path, type and members (8.3 names).
  void listArchive(const char* path, int type, const std::vector<std::string>& members) {
    WindowState& state = windows[0];
    std::snprintf(state.path, sizeof state.path, "%s", path);
    state.archiveType = static_cast<int16_t>(type);
    state.lastIndex = static_cast<int16_t>(members.size() - 1);
    state.top = 0;
    state.dirBytes = 0;
    state.taggedBytes = 0;
    state.unlisted = 0;
    for (size_t i = 0; i < members.size(); ++i) {
      FileRecord record;
      packName(record, members[i].c_str());
      record.size = 10;
      record.date = (2001 - 1980) << 9 | 6 << 5 | 15;
      putRecord(0, static_cast<int>(i), record);
      state.dirBytes += record.size;
    }
    activeWindow = 0;
    backToActiveWindow(0);
  }
  void tagMember(int index) {
    FileRecord record;
    getRecord(0, index, record);
    record.tagged = 1;
    putRecord(0, index, record);
    windows[0].taggedBytes += record.size;
  }
};

// The length of the DOS command line a logged call stood for: its program
// and its arguments, each after one blank.
size_t dosLength(const std::vector<std::string>& call) {
  size_t length = call[0].size();
  for (size_t i = 2; i < call.size(); ++i) length += 1 + call[i].size();
  return length;
}

TEST_F(ArchiveRouteTest, ThirtyTaggedFilesGoInSeveralCallsNoneLongerThan123) {
  std::vector<std::string> expected;
  for (int i = 1; i <= 31; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "FILE%04d.TXT", i);
    write(std::string("c/") + name, "x");
    if (i <= 30) expected.push_back(name);
  }
  show("C:\\", 0);
  for (const std::string& name : expected) tag(0, name);
  windows[0].taggedBytes = 30;
  barOn(0, "FILE0001.TXT");
  addToArchive("C:\\", "C:\\BIG.ZIP", true, 0, transferCopy);

  const Calls made = calls();
  ASSERT_GT(made.size(), 1u);
  std::vector<std::string> added;
  for (const auto& call : made) {
    ASSERT_GE(call.size(), 5u);
    EXPECT_EQ(call[0], "pkzip");
    EXPECT_EQ(call[2], "-u");  // the whole head in every call
    EXPECT_EQ(call[3], "C:\\BIG.ZIP");
    EXPECT_LE(dosLength(call), 123u);
    added.insert(added.end(), call.begin() + 4, call.end());
  }
  std::sort(added.begin(), added.end());
  EXPECT_EQ(added, expected);
  EXPECT_TRUE(commandBuffer.empty());
}

TEST_F(ArchiveRouteTest, AllFilesTaggedGoAsOneCallForEveryFileTheMaskHides) {
  write("c/a.txt", "a");
  write("c/b.txt", "b");
  write("c/hidden.dat", "not shown by the mask");
  fileMask = "*.TXT";
  show("C:\\", 0);
  tag(0, "A.TXT");
  tag(0, "B.TXT");
  windows[0].taggedBytes = windows[0].dirBytes;
  barOn(0, "A.TXT");
  addToArchive("C:\\", "D:\\ALL.ZIP", true, 0, transferCopy);
  const Calls made = calls();
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0], (std::vector<std::string>{"pkzip", host("c"), "-u", "D:\\ALL.ZIP", "*.*"}));
}

// A listing cut at maxfiles holds only some of the members: with every
// listed one tagged, the tagged ones are named, never the whole archive.
TEST_F(ArchiveRouteTest, AllTaggedOfACutListingAreNamedNotTheWholeArchive) {
  listArchive("C:\\DATA.ZIP", archiveZip, {"A.TXT", "B.TXT"});
  write("c/data.zip", "zip");
  tagMember(0);
  tagMember(1);
  windows[0].unlisted = 40000;
  extractToDirectory("C:\\DATA.ZIP", "D:\\", true, 0, transferCopy);
  const Calls made = calls();
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0], (std::vector<std::string>{"pkunzip", made[0][1], "-x", "C:\\DATA.ZIP", "D:\\", "A.TXT", "B.TXT"}));
}

TEST_F(ArchiveRouteTest, AnExistingZipNeverGetsTheComment) {
  // Only an archive that did not exist before gets the comment.
  write("c/a.txt", "a");
  write("c/note.txt", "comment");
  settings.zipcoment = "C:\\NOTE.TXT";
  show("C:\\", 0);
  barOn(0, "A.TXT");
  const std::string existing = read("c/note.txt");
  write("d/old.zip", "not touched");
  addToArchive("C:\\", "D:\\OLD.ZIP", false, indexOf(0, "A.TXT"), transferCopy);
  EXPECT_EQ(read("d/old.zip"), "not touched");
  EXPECT_EQ(calls().size(), 1u);
}

TEST_F(ArchiveRouteTest, AMemberRenamedOnTheWayComesOutThroughTheTemporaryDirectoryAndAsksBeforeReplacing) {
  fs::create_directories(root / "c" / "dir");
  listArchive("C:\\DATA.ZIP", archiveZip, {"OLD.TXT", "OTHER.TXT"});
  write("c/data.zip", "zip");
  // The user's own file of the member's name, beside the name typed.
  write("c/dir/old.txt", "the user's old");
  extractToDirectory("C:\\DATA.ZIP", "C:\\DIR\\NEW.TXT", false, 0, transferCopy);
  Calls made = calls();
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0], (std::vector<std::string>{"pkunzip", made[0][1], "-x", "C:\\DATA.ZIP", "C:\\QZTEMP\\", "OLD.TXT"}));
  EXPECT_EQ(read("c/dir/old.txt"), "the user's old");
  EXPECT_EQ(read("c/dir/new.txt"), "member\n");
  EXPECT_TRUE(fs::is_empty(root / "c" / "qztemp"));

  // The name typed exists: the copy engine's question, and Esc keeps it.
  write("c/dir/new.txt", "the user's new");
  keys({keyEsc});
  extractToDirectory("C:\\DATA.ZIP", "C:\\DIR\\NEW.TXT", false, 0, transferCopy);
  EXPECT_TRUE(allKeysUsed());
  EXPECT_EQ(read("c/dir/new.txt"), "the user's new");
  EXPECT_TRUE(fs::is_empty(root / "c" / "qztemp"));
}

TEST_F(ArchiveRouteTest, BackingUpOutOfAnArchiveTakesOnlyNewerMembers) {
  listArchive("C:\\DATA.LZH", archiveLzh, {"A.TXT", "B.TXT", "C.TXT"});
  tagMember(0);
  tagMember(2);
  extractToDirectory("C:\\DATA.LZH", "D:\\", true, 0, transferBackUp);
  const Calls made = calls();
  ASSERT_EQ(made.size(), 1u);
  // LHARC without a command letter extracts only newer files.
  EXPECT_EQ(made[0], (std::vector<std::string>{"lharc", made[0][1], "C:\\DATA.LZH", "D:\\", "A.TXT", "C.TXT"}));
}

TEST_F(ArchiveRouteTest, BetweenArchivesThroughTheTemporaryDirectoryAndNoCopyLeft) {
  listArchive("C:\\DATA.ZIP", archiveZip, {"A.TXT", "B.TXT", "C.TXT"});
  write("c/data.zip", "zip");
  tagMember(0);
  tagMember(1);
  archiveToArchive("C:\\DATA.ZIP", "D:\\COPY.LZH", true, 0, transferMove);
  Calls made = calls();
  ASSERT_EQ(made.size(), 2u);
  // Out with the members' paths, in with the whole tree they make.
  EXPECT_EQ(made[0], (std::vector<std::string>{"pkunzip", made[0][1], "-x", "-d", "C:\\DATA.ZIP", "C:\\QZTEMP\\",
                                               "A.TXT", "B.TXT"}));
  EXPECT_EQ(made[1], (std::vector<std::string>{"lharc", host("c/qztemp"), "u", "-r", "D:\\COPY.LZH", "*.*"}));
  // What the adder left, folders too, goes afterwards.
  EXPECT_TRUE(fs::is_empty(root / "c" / "qztemp"));

  // Into the arcext type, which holds no folders: flat, by name.
  fs::remove(log);
  archiveToArchive("C:\\DATA.ZIP", "D:\\COPY.ARC", true, 0, transferCopy);
  made = calls();
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[0], (std::vector<std::string>{"pkunzip", made[0][1], "-x", "C:\\DATA.ZIP", "C:\\QZTEMP\\", "A.TXT",
                                               "B.TXT"}));
  EXPECT_EQ(made[1], (std::vector<std::string>{"pack", host("c/qztemp"), "-u", "D:\\COPY.ARC", "A.TXT", "B.TXT"}));
  EXPECT_TRUE(fs::is_empty(root / "c" / "qztemp"));
}

// Everything in the temporary directory afterwards is emptied away, so it
// must hold nothing of the user's before: anything there, a hidden file
// or a folder too, and nothing runs. A failed step still empties it.
TEST_F(ArchiveRouteTest, BetweenArchivesTheTemporaryDirectoryMustBeEmptyAndIsEmptiedEvenOnFailure) {
  listArchive("C:\\DATA.ZIP", archiveZip, {"A.TXT"});
  write("c/data.zip", "zip");
  for (const char* left : {"c/qztemp/.kept", "c/qztemp/folder/kept.txt"}) {
    write(left, "the user's");
    keys({'x'});
    archiveToArchive("C:\\DATA.ZIP", "D:\\COPY.ZIP", false, 0, transferCopy);
    EXPECT_TRUE(said("Directory C:\\QZTEMP\\ is not empty: nothing copied.")) << left;
    EXPECT_TRUE(calls().empty()) << left;
    EXPECT_EQ(read(left), "the user's");
    fs::remove_all(root / "c" / "qztemp");
    fs::create_directories(root / "c" / "qztemp");
  }
  failing("pkzip", "Archive D:\\COPY.ZIP not changed: the disk is full");
  // No key scripted for the message: the extraction looks for Esc.
  archiveToArchive("C:\\DATA.ZIP", "D:\\COPY.ZIP", false, 0, transferCopy);
  EXPECT_TRUE(said("Archive D:\\COPY.ZIP not changed: the disk is full"));
  EXPECT_EQ(calls().size(), 2u);
  EXPECT_TRUE(fs::is_empty(root / "c" / "qztemp"));

  // A member that cannot come out stops none of the others: what came out
  // goes in, and the bad one is named afterwards. Links an unpacker left
  // go without what they lead to.
  fs::remove(log);
  recorder("pkzip");
  write("mine/kept.txt", "the user's");
  write("bin/pkunzip", "#!/bin/sh\n" + hostOfFunction() + "t=$(hostOf \"$4\"); mkdir -p \"$t/sub\"; echo good > \"$t/sub/good.txt\"\n"
                       "ln -s '" + host("mine") + "' \"$t/linked\"\n"
                       "echo 'CRC.TXT is damaged: skipped' >&2; exit 1\n");
  fs::permissions(bin / "pkunzip", fs::perms::owner_all);
  archiveToArchive("C:\\DATA.ZIP", "D:\\COPY.ZIP", false, 0, transferCopy);
  EXPECT_TRUE(said("CRC.TXT is damaged: skipped"));
  const Calls made = calls();
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0], (std::vector<std::string>{"pkzip", host("c/qztemp"), "-u", "-r", "D:\\COPY.ZIP", "*.*"}));
  EXPECT_FALSE(fs::exists(root / "c/qztemp/sub"));
  EXPECT_EQ(read("mine/kept.txt"), "the user's");
}

// Links an unpacker leaves in the temporary directory go themselves; what
// they lead to stays as it was, a read-only file still read-only.
TEST_F(ArchiveRouteTest, EmptyingTheTemporaryDirectoryChangesNothingALinkLeadsTo) {
  write("c/data.zip", "zip");
  write("mine/locked.txt", "the user's");
  write("mine/folder/kept.txt", "the user's");
  fs::permissions(root / "mine/locked.txt", fs::perms::owner_read | fs::perms::group_read);
  const std::string temp = host("c/qztemp");
  write("bin/pkunzip", "#!/bin/sh\nln -s '" + host("mine/locked.txt") + "' '" + temp + "/locked.txt'\nln -s '" +
                           host("mine/folder") + "' '" + temp + "/folder'\nln -s '" + host("nothing") + "' '" + temp +
                           "/gone.txt'\necho mine > '" + temp + "/own.txt'\nchmod 444 '" + temp + "/own.txt'\n");
  fs::permissions(bin / "pkunzip", fs::perms::owner_all);
  const std::function<void()> routes[] = {
      [&] {
        show("C:\\", 0);
        convertArchives("C:\\", "D:\\", false, indexOf(0, "DATA.ZIP"), archiveArc);
      },
      [&] {
        listArchive("C:\\DATA.ZIP", archiveZip, {"A.TXT"});
        archiveToArchive("C:\\DATA.ZIP", "D:\\COPY.ZIP", false, 0, transferCopy);
      },
  };
  for (size_t i = 0; i < std::size(routes); ++i) {
    routes[i]();
    EXPECT_TRUE(fs::is_empty(root / "c/qztemp")) << i;
    EXPECT_EQ(read("mine/locked.txt"), "the user's") << i;
    EXPECT_EQ(fs::status(root / "mine/locked.txt").permissions(), fs::perms::owner_read | fs::perms::group_read) << i;
    EXPECT_EQ(read("mine/folder/kept.txt"), "the user's") << i;
    while (consoleKeyAvailable()) consoleReadKey();
  }
}

TEST_F(ArchiveRouteTest, WithoutTheTemporaryDirectoryNothingIsAddedOrDeleted) {
  // The user's own files of the same names in the directory that is current.
  listArchive("C:\\DATA.ZIP", archiveZip, {"A.TXT", "B.TXT"});
  write("c/data.zip", "zip");
  write("c/a.txt", "the user's a");
  write("c/b.txt", "the user's b");
  settings.tempdir = "C:\\NOTHERE\\";
  dosChDir("C:\\");
  tagMember(0);
  tagMember(1);
  archiveToArchive("C:\\DATA.ZIP", "D:\\COPY.ZIP", true, 0, transferCopy);
  EXPECT_EQ(read("c/a.txt"), "the user's a");
  EXPECT_EQ(read("c/b.txt"), "the user's b");
  for (const auto& call : calls()) EXPECT_EQ(call[0], "pkunzip");
}

TEST_F(ArchiveRouteTest, ConvertingKeepsTheDateAndTheSourceAndNeedsAnEmptyTemporaryDirectory) {
  write("c/data.zip", "zip");
  stamp("c/data.zip", 2003, 4, 5, 6, 7);
  fs::create_directories(root / "d" / "out");
  show("C:\\", 0);
  barOn(0, "DATA.ZIP");
  FileRecord source;
  getRecord(0, indexOf(0, "DATA.ZIP"), source);
  const uint16_t sourceDate = source.date;
  const uint16_t sourceTime = source.time;
  convertArchives("C:\\", "D:\\OUT\\", false, indexOf(0, "DATA.ZIP"), archiveLzh);
  const Calls made = calls();
  ASSERT_EQ(made.size(), 2u);
  // Out with the members' folders, in with the whole tree; what the
  // mover leaves, folders too, goes afterwards.
  EXPECT_EQ(made[0], (std::vector<std::string>{"pkunzip", host("c/qztemp"), "-x", "-d", "C:\\DATA.ZIP"}));
  EXPECT_EQ(made[1],
            (std::vector<std::string>{"lharc", host("c/qztemp"), "m", "-r", "D:\\OUT\\DATA.LZH", "*.*"}));
  EXPECT_EQ(read("c/data.zip"), "zip");
  const DosSearchRec made83 = find("D:\\OUT\\DATA.LZH");
  EXPECT_EQ(made83.date, sourceDate);
  EXPECT_EQ(made83.time, sourceTime);
  EXPECT_TRUE(fs::is_empty(root / "c" / "qztemp"));

  // A file or a folder in the temporary directory: nothing is converted.
  fs::remove(log);
  fs::create_directories(root / "c" / "qztemp" / "left");
  convertArchives("C:\\", "D:\\OUT\\", false, indexOf(0, "DATA.ZIP"), archiveZip);
  write("c/qztemp/left.txt", "left over");
  convertArchives("C:\\", "D:\\OUT\\", false, indexOf(0, "DATA.ZIP"), archiveZip);
  EXPECT_TRUE(calls().empty());
  EXPECT_FALSE(exists("d/out/data.zip"));
}

// MEMBER01.TXT, MEMBER02.TXT, ...: names enough for several batch lines.
std::vector<std::string> numberedMembers(int count) {
  std::vector<std::string> members;
  for (int i = 1; i <= count; ++i) members.push_back("MEMBER" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".TXT");
  return members;
}

TEST_F(ArchiveRouteTest, DeletingTaggedMembersRunsTheArchiverInBatchesAndNothingAfterAnAbort) {
  const std::vector<std::string> members = numberedMembers(20);
  write("c/data.zip", "zip");
  listArchive("C:\\DATA.ZIP", archiveZip, members);
  for (int i = 0; i < 20; ++i) tagMember(i);
  keys({'T', 'Y'});  // Tagged, Yes
  fileOperationCommand('D');
  Calls made = calls();
  ASSERT_GT(made.size(), 1u);
  std::vector<std::string> deleted;
  for (const auto& call : made) {
    EXPECT_EQ(call[0], "pkzip");
    EXPECT_EQ(call[2], "-d");
    EXPECT_EQ(call[3], "C:\\DATA.ZIP");
    EXPECT_LE(dosLength(call), 123u);
    deleted.insert(deleted.end(), call.begin() + 4, call.end());
  }
  EXPECT_EQ(deleted, members);

  // Esc while the names are collected: nothing is deleted at all.
  fs::remove(log);
  listArchive("C:\\DATA.ZIP", archiveZip, members);
  for (int i = 0; i < 20; ++i) tagMember(i);
  keys({'T', 'Y', keyEsc});
  fileOperationCommand('D');
  EXPECT_TRUE(calls().empty());
}

// An archiver that takes any number of names gets the batch's lines as one
// run: the head once, then every line's names in order. An abort still
// ends the names after the one in hand: the lines complete by then run,
// the line being collected does not, as with a run a line.
TEST_F(ArchiveRouteTest, AnArchiverTakingAnyLengthGetsTheLinesAsOneRunAndAnAbortDropsOnlyTheLineInHand) {
  struct Joining {
    Joining() { archiverTakesAnyLength = [](const std::string&) { return true; }; }
    ~Joining() { archiverTakesAnyLength = execFindsAdapter; }
  } joining;
  const std::vector<std::string> members = numberedMembers(20);
  write("c/data.zip", "zip");
  const auto tagAll = [&] {
    listArchive("C:\\DATA.ZIP", archiveZip, members);
    for (int i = 0; i < 20; ++i) tagMember(i);
  };
  const auto namesOf = [](const std::vector<std::string>& call) {
    return std::vector<std::string>(call.begin() + 4, call.end());
  };
  tagAll();
  keys({'T', 'Y'});
  fileOperationCommand('D');
  Calls made = calls();
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(std::vector<std::string>(made[0].begin(), made[0].begin() + 4),
            (std::vector<std::string>{"pkzip", made[0][1], "-d", "C:\\DATA.ZIP"}));
  EXPECT_EQ(namesOf(made[0]), members);

  // Esc at the tenth name: the first line (seven names) had been complete,
  // the eighth to tenth were still being collected.
  fs::remove(log);
  tagAll();
  std::vector<KeyCode> typed = {'T', 'Y'};
  typed.insert(typed.end(), 9, 'x');
  typed.push_back(keyEsc);
  keys(typed);
  fileOperationCommand('D');
  made = calls();
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(namesOf(made[0]), std::vector<std::string>(members.begin(), members.begin() + 7));
  EXPECT_LE(dosLength(made[0]), 123u);

  // The same names in tagged copying out of the archive and into another.
  fs::remove(log);
  tagAll();
  windows[0].taggedBytes = 0;  // not all: the names are given
  extractToDirectory("C:\\DATA.ZIP", "D:\\", true, 0, transferCopy);
  made = calls();
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(std::vector<std::string>(made[0].begin() + 5, made[0].end()), members);
}

TEST_F(ArchiveRouteTest, AChangedCopyReplacesItsMemberWhateverItsDateAndAnUnchangedOneRunsNoArchiver) {
  write("c/data.zip", "zip");
  write("c/data.lzh", "lzh");
  write("c/data.arc", "arc");
  settings.editcmd = "edt";
  struct Edit {
    const char* change;  // a shell line on the copy
    bool changed;
  };
  const Edit edits[] = {
      {"cat \"$1\" >/dev/null", false},
      {"echo edited >> \"$1\"", true},
      // Dated back to where it was, as a change within the same two
      // seconds of a DOS time would read.
      {"touch -r \"$1\" was; echo edited >> \"$1\"; touch -r was \"$1\"", true},
      // Dated long before the member, as when the member was dated ahead by
      // a wrong clock.
      {"echo edited >> \"$1\"; touch -d 1990-01-01 \"$1\"", true},
      // Replaced by another file of the same size and date, as editors
      // that save by rename do.
      {"cp -p \"$1\" new; sed -i s/member/MEMBER/ new; touch -r \"$1\" new; mv new \"$1\"", true},
  };
  struct Kind {
    const char* path;
    int type;
    std::vector<std::string> putBack;  // program and action
  };
  const Kind kinds[] = {
      {"C:\\DATA.ZIP", archiveZip, {"pkzip", "-a"}},
      {"C:\\DATA.LZH", archiveLzh, {"lharc", "a"}},
      {"C:\\DATA.ARC", archiveArc, {"pack", "-a"}},
  };
  // Each extractor logs its call and leaves the member named last in the
  // directory named before it.
  for (const char* name : {"pkunzip", "lharc", "unpack"}) {
    write(std::string("bin/") + name,
          "#!/bin/sh\n" + hostOfFunction() + "{ printf '%s|%s' " + name +
              " \"$(pwd)\"; for a in \"$@\"; do printf '|%s' \"$a\"; done; echo; } >> '" + log.string() +
              "'\ncase \"$1\" in x|-x) ;; *) exit 0;; esac\nfor a; do dir=$name; name=$a; done\n"
              "echo member > \"$(hostOf \"$dir\")/$(echo \"$name\" | tr A-Z a-z)\"\n");
    fs::permissions(bin / name, fs::perms::owner_all);
  }
  for (const Kind& kind : kinds) {
    for (const Edit& edit : edits) {
      fs::remove(log);
      write("bin/edt", "#!/bin/sh\n{ printf '%s|%s' edt \"$(pwd)\"; for a in \"$@\"; do printf '|%s' \"$a\"; done; echo; } >> '" +
                           log.string() + "'\ncd '" + root.string() + "'\n" + edit.change + "\n");
      fs::permissions(bin / "edt", fs::perms::owner_all);
      listArchive(kind.path, kind.type, {"README.TXT"});
      keys({'x'});  // the return prompt
      editOrListFile(true);
      const Calls made = calls();
      ASSERT_EQ(made.size(), edit.changed ? 3u : 2u) << kind.path << " " << edit.change;
      EXPECT_EQ(made[1], (std::vector<std::string>{"edt", made[1][1], host("c/qztemp/readme.txt")}));
      if (edit.changed) {
        std::vector<std::string> expected = {kind.putBack[0], made[2][1], kind.putBack[1], kind.path,
                                             "C:\\QZTEMP\\README.TXT"};
        EXPECT_EQ(made[2], expected) << edit.change;
      }
      EXPECT_TRUE(fs::is_empty(root / "c" / "qztemp")) << edit.change;
      EXPECT_TRUE(allKeysUsed()) << edit.change;
    }
  }
}

TEST_F(ArchiveRouteTest, AMemberThatDoesNotComeOutIsNeitherEditedNorPutBack) {
  write("c/data.zip", "zip");
  listArchive("C:\\DATA.ZIP", archiveZip, {"README.TXT"});
  settings.editcmd = "edt";
  // No extractor, and a copy left over from before under the member's name:
  // it must not pass for the member.
  fs::remove(bin / "pkunzip");
  write("c/qztemp/readme.txt", "left over");
  keys({'x'});  // the message
  editOrListFile(true);
  EXPECT_TRUE(calls().empty());
  EXPECT_EQ(read("c/data.zip"), "zip");
  EXPECT_TRUE(allKeysUsed());
}

TEST_F(ArchiveRouteTest, AMenuEntryOverTaggedMembersRunsOnlyWhenEveryOneCameOut) {
  write("c/data.zip", "zip");
  listArchive("C:\\DATA.ZIP", archiveZip, {"A.TXT", "B.TXT", "C.TXT"});
  for (int i = 0; i < 3; ++i) tagMember(i);
  readAppMenuText("T\r\n E\r\n  C:\\\r\n  edt @!:\\^.^\r\n", appMenu);
  // An extractor that cannot get B.TXT out.
  write("bin/pkunzip", "#!/bin/sh\n" + hostOfFunction() + "echo \"pkunzip|$4\" >> '" + log.string() +
                           "'\n[ \"$4\" = B.TXT ] && exit 1\necho member > \"$(hostOf \"$3\")/$(echo \"$4\" | tr A-Z a-z)\"\n");
  fs::permissions(bin / "pkunzip", fs::perms::owner_all);
  keys({'x'});  // the message
  runMenuEntry(1);
  Calls made = calls();
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[0], (std::vector<std::string>{"pkunzip", "A.TXT"}));
  EXPECT_EQ(made[1], (std::vector<std::string>{"pkunzip", "B.TXT"}));
  EXPECT_TRUE(allKeysUsed());
  EXPECT_TRUE(fs::is_empty(root / "c" / "qztemp"));

  // Every member out: the program gets the list of the copies, each copy
  // it changed goes back (here A and C), and none is left.
  fs::remove(log);
  recorder("pkunzip");
  std::ofstream(bin / "edt", std::ios::app) << "echo changed >> '" << host("c/qztemp/a.txt") << "'\n"
                                            << "echo changed >> '" << host("c/qztemp/c.txt") << "'\n";
  runMenuEntry(1);
  made = calls();
  ASSERT_EQ(made.size(), 6u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(made[i][0], "pkunzip");
  EXPECT_EQ(made[3], (std::vector<std::string>{"edt", host("c"), "@" + host("c/qzlist.dat")}));
  EXPECT_EQ(made[4], (std::vector<std::string>{"pkzip", made[4][1], "-a", "C:\\DATA.ZIP", "C:\\QZTEMP\\A.TXT"}));
  EXPECT_EQ(made[5], (std::vector<std::string>{"pkzip", made[5][1], "-a", "C:\\DATA.ZIP", "C:\\QZTEMP\\C.TXT"}));
  EXPECT_EQ(read("c/qzlist.dat"),
            host("c/qztemp/a.txt") + "\n" + host("c/qztemp/b.txt") + "\n" + host("c/qztemp/c.txt") + "\n");
  EXPECT_TRUE(fs::is_empty(root / "c" / "qztemp"));
}

TEST_F(ArchiveRouteTest, MembersComeOutOnlyIntoADirectoryThatExistsAndReplaceNoFileUnasked) {
  write("c/data.zip", "zip");
  listArchive("C:\\DATA.ZIP", archiveZip, {"A.TXT", "B.TXT", "C.TXT"});
  for (int i = 0; i < 3; ++i) tagMember(i);
  keys({'x'});  // the message
  extractToDirectory("C:\\DATA.ZIP", "D:\\NEWDIR\\", true, 0, transferCopy);
  EXPECT_TRUE(calls().empty());
  EXPECT_TRUE(allKeysUsed());
  EXPECT_TRUE(said("D:\\NEWDIR\\ not found"));
  EXPECT_FALSE(exists("d/newdir"));
  // Nor does a member listed or edited without the temporary directory
  // come out in the directory that is current.
  settings.tempdir = "C:\\NOTHERE\\";
  settings.editcmd = "edt";
  for (const bool edit : {false, true}) {
    keys({'x'});
    editOrListFile(edit);
    EXPECT_TRUE(said("C:\\NOTHERE\\ not found")) << edit;
  }
  EXPECT_TRUE(calls().empty());
  EXPECT_TRUE(allKeysUsed());
  settings.tempdir = "C:\\QZTEMP\\";

  // The user's a.txt and c.txt: Esc keeps the first, Yes gives up the
  // second; B.TXT is asked about by nobody. Not all members are left, so
  // the names go one by one.
  write("d/a.txt", "the user's a");
  write("d/c.txt", "the user's c");
  keys({keyEsc, 'y'});
  extractToDirectory("C:\\DATA.ZIP", "D:\\", true, 0, transferCopy);
  EXPECT_TRUE(allKeysUsed());
  Calls made = calls();
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0], (std::vector<std::string>{"pkunzip", made[0][1], "-x", "C:\\DATA.ZIP", "D:\\", "B.TXT", "C.TXT"}));
  EXPECT_EQ(read("d/a.txt"), "the user's a");

  // Back up asks nothing: only older files are replaced.
  fs::remove(log);
  extractToDirectory("C:\\DATA.ZIP", "D:\\", true, 0, transferBackUp);
  EXPECT_TRUE(allKeysUsed());
  ASSERT_EQ(calls().size(), 1u);
  EXPECT_EQ(calls()[0].size(), 8u);
}

TEST_F(ArchiveRouteTest, AFailingArchiverIsShownWithItsFirstErrorLine) {
  write("c/data.zip", "zip");
  write("c/new.txt", "new");
  struct Route {
    const char* program;
    std::function<void()> run;
  };
  const Route routes[] = {
      {"pkunzip", [&] { extractToDirectory("C:\\DATA.ZIP", "D:\\", false, 0, transferCopy); }},
      {"pkzip", [&] { fileOperationCommand('D'); }},
      {"pkzip",
       [&] {
         show("C:\\", 0);
         barOn(0, "NEW.TXT");
         addToArchive("C:\\", "C:\\DATA.ZIP", false, indexOf(0, "NEW.TXT"), transferCopy);
       }},
  };
  for (const Route& route : routes) {
    recorder("pkzip");
    recorder("pkunzip");
    failing(route.program, "README.TXT is encrypted: skipped");
    listArchive("C:\\DATA.ZIP", archiveZip, {"README.TXT"});
    keys({'y', 'x'});  // the delete question where there is one, the message
    route.run();
    EXPECT_TRUE(said("README.TXT is encrypted: skipped  Press any key.")) << route.program;
    EXPECT_FALSE(said("second line"));
    while (consoleKeyAvailable()) consoleReadKey();
  }
  EXPECT_EQ(read("c/data.zip"), "zip");
}

TEST_F(ArchiveRouteTest, AReadOnlyArchiveIsRefusedBeforeAnythingRuns) {
  write("c/data.zip", "zip");
  write("c/new.txt", "new");
  settings.editcmd = "edt";
  const std::function<void()> routes[] = {
      [&] { fileOperationCommand('D'); },
      [&] { editOrListFile(true); },
      [&] { archiveToArchive("C:\\OTHER.ZIP", "C:\\DATA.ZIP", false, 0, transferCopy); },
      [&] {
        show("C:\\", 0);
        barOn(0, "NEW.TXT");
        addToArchive("C:\\", "C:\\DATA.ZIP", false, indexOf(0, "NEW.TXT"), transferCopy);
      },
  };
  // The DOS attribute, which holds for root as well.
  ASSERT_EQ(dosSetAttr("C:\\DATA.ZIP", attrReadOnly), dosOk);
  for (size_t i = 0; i < std::size(routes); ++i) {
    listArchive("C:\\DATA.ZIP", archiveZip, {"README.TXT"});
    keys({'y', 'x'});
    routes[i]();
    EXPECT_TRUE(said("C:\\DATA.ZIP is read-only")) << i;
    while (consoleKeyAvailable()) consoleReadKey();
  }
  EXPECT_TRUE(calls().empty());
  EXPECT_EQ(read("c/data.zip"), "zip");
}

// Nothing goes into a read-only archive: a copy the entry left as it came
// out goes, one it changed stays and is named, even where its date still
// reads as the member's.
TEST_F(ArchiveRouteTest, AReadOnlyArchiveLetsAnUnchangedCopyGoAndKeepsAChangedOne) {
  write("c/data.zip", "zip");
  ASSERT_EQ(dosSetAttr("C:\\DATA.ZIP", attrReadOnly), dosOk);
  listArchive("C:\\DATA.ZIP", archiveZip, {"A.TXT", "B.TXT"});
  tagMember(0);
  tagMember(1);
  readAppMenuText("T\r\n E\r\n  C:\\\r\n  edt @!:\\^.^\r\n", appMenu);
  const std::string copy = host("c/qztemp/b.txt");
  std::ofstream(bin / "edt", std::ios::app) << "touch -r '" << copy << "' '" << host("was") << "'\necho edited >> '"
                                            << copy << "'\ntouch -r '" << host("was") << "' '" << copy << "'\n";
  keys({'x'});  // the message
  runMenuEntry(1);
  EXPECT_TRUE(said("Kept C:\\QZTEMP\\B.TXT: C:\\DATA.ZIP is read-only")) << (answered.empty() ? "" : answered.back());
  EXPECT_EQ(answered.size(), 1u);
  EXPECT_TRUE(allKeysUsed());
  const Calls made = calls();
  ASSERT_EQ(made.size(), 3u);
  EXPECT_EQ(made[2][0], "edt");
  EXPECT_FALSE(exists("c/qztemp/a.txt"));
  EXPECT_EQ(read("c/qztemp/b.txt"), "member\nedited\n");
  EXPECT_EQ(read("c/data.zip"), "zip");
}

TEST_F(ArchiveRouteTest, AnEditThatCannotGoBackStaysInTheTemporaryDirectoryAndIsNamed) {
  write("c/data.zip", "zip");
  listArchive("C:\\DATA.ZIP", archiveZip, {"README.TXT"});
  write("bin/edt", "#!/bin/sh\necho edited >> \"$1\"\n");
  fs::permissions(bin / "edt", fs::perms::owner_all);
  settings.editcmd = "edt";
  failing("pkzip", "C:\\DATA.ZIP: disk full, nothing changed");
  keys({'x', 'x'});  // the return prompt, the message
  editOrListFile(true);
  EXPECT_TRUE(allKeysUsed());
  EXPECT_EQ(read("c/qztemp/readme.txt"), "member\nedited\n");
  EXPECT_TRUE(said("Kept C:\\QZTEMP\\README.TXT: C:\\DATA.ZIP: disk full")) << (answered.empty() ? "" : answered.back());
}

TEST_F(ArchiveRouteTest, AnEditedCopyGoesBackUnderTheNameAnotherProcessReadsAsTheListedOne) {
  // The temporary directory gave LONGNA~1.TXT to an earlier file: here the
  // second long name shows as LONGNA~2.TXT, while the archiver, a process
  // of its own that never saw the first, would read that name as nothing.
  write("c/qztemp/long name one.txt", "earlier");
  filesIn("C:\\QZTEMP\\");
  fs::remove(root / "c/qztemp/long name one.txt");
  write("c/data.zip", "zip");
  listArchive("C:\\DATA.ZIP", archiveZip, {"LONGNA~1.TXT", "LONGNA~2.TXT"});
  backToActiveWindow(1);
  // The member comes out under its real name, as the archivers bring it.
  write("bin/pkunzip", "#!/bin/sh\n" + hostOfFunction() + "echo member > \"$(hostOf \"$3\")/long name two.txt\"\n");
  write("bin/pkzip", "#!/bin/sh\n" + hostOfFunction() + "ls \"$(dirname \"$(hostOf \"$3\")\")\" > '" + log.string() + "'\n");
  fs::permissions(bin / "pkunzip", fs::perms::owner_all);
  fs::permissions(bin / "pkzip", fs::perms::owner_all);
  write("bin/edt", "#!/bin/sh\necho edited >> \"$1\"\n");
  fs::permissions(bin / "edt", fs::perms::owner_all);
  settings.editcmd = "edt";
  keys({'x'});  // the return prompt
  editOrListFile(true);
  EXPECT_TRUE(allKeysUsed()) << (answered.empty() ? "" : answered.back());
  // The put-back saw the edited copy under the listed name itself.
  EXPECT_EQ(read("calls.log"), "longna~2.txt\n");
  EXPECT_TRUE(fs::is_empty(root / "c" / "qztemp"));
}

// Into the arcext type, whose copies are flat and go in by name.
TEST_F(ArchiveRouteTest, CopiesBetweenArchivesGoInByTheNamesTheArchiverReadsThem) {
  // An earlier long name of the same stem in the temporary directory: here
  // the copy would show as LONGNA~2.TXT, where the archiver sees only it.
  write("c/qztemp/long name one.txt", "earlier");
  filesIn("C:\\QZTEMP\\");
  fs::remove(root / "c/qztemp/long name one.txt");
  write("src/long name two.txt", "two");
  ASSERT_TRUE(runInDirectory(root / "src", "zip -q ../c/data.zip 'long name two.txt'"));
  listArchive("C:\\DATA.ZIP", archiveZip, {"LONGNA~1.TXT"});
  write("bin/pkunzip", "#!/bin/sh\n" + hostOfFunction() + "echo two > \"$(hostOf \"$3\")/long name two.txt\"\n");
  fs::permissions(bin / "pkunzip", fs::perms::owner_all);
  archiveToArchive("C:\\DATA.ZIP", "D:\\COPY.ARC", false, 0, transferCopy);
  const Calls made = calls();
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0], (std::vector<std::string>{"pack", host("c/qztemp"), "-u", "D:\\COPY.ARC", "LONGNA~1.TXT"}));
  EXPECT_TRUE(fs::is_empty(root / "c" / "qztemp"));
}

TEST_F(ArchiveRouteTest, AMenuEntryKeepsEveryLongNamedCopyApartAndPutsEachBackByItsListedName) {
  write("c/data.zip", "zip");
  listArchive("C:\\DATA.ZIP", archiveZip, {"LONGNA~1.TXT", "LONGNA~2.TXT"});
  tagMember(0);
  tagMember(1);
  readAppMenuText("T\r\n E\r\n  C:\\\r\n  edt @!:\\^.^\r\n", appMenu);
  // Each member comes out under its real name, as the archivers bring it.
  write("bin/pkunzip", "#!/bin/sh\n" + hostOfFunction() + "case \"$4\" in LONGNA~1.TXT) n='long name one';; *) n='long name two';; esac\n"
                       "echo \"$n\" > \"$(hostOf \"$3\")/$n.txt\"\n");
  fs::permissions(bin / "pkunzip", fs::perms::owner_all);
  write("bin/pkzip", "#!/bin/sh\n" + hostOfFunction() + "{ printf '%s ' \"$3\"; cat \"$(hostOf \"$3\")\"; } >> '" +
                         log.string() + "'\n");
  fs::permissions(bin / "pkzip", fs::perms::owner_all);
  // The program changes each copy of its list.
  write("bin/edt", "#!/bin/sh\nwhile IFS= read -r f; do echo + >> \"$f\"; done < \"${1#@}\"\n");
  fs::permissions(bin / "edt", fs::perms::owner_all);
  runMenuEntry(1);
  // The program got both copies, and each went back as its own member.
  EXPECT_EQ(read("c/qzlist.dat"), host("c/qztemp/longna~1.txt") + "\n" + host("c/qztemp/longna~2.txt") + "\n");
  EXPECT_EQ(read("calls.log"), "C:\\QZTEMP\\LONGNA~1.TXT long name one\n+\nC:\\QZTEMP\\LONGNA~2.TXT long name two\n+\n");
  EXPECT_TRUE(fs::is_empty(root / "c" / "qztemp"));
}

TEST_F(ArchiveRouteTest, ANameThatAnotherProcessWouldReadAsAnotherFileIsNeverHandedOver) {
  // This program gave LONGNA~1 and LONGNA~2 while both long names were
  // there; one went, a third came and took LONGNA~3. An archiver reading
  // the folder afresh gives the two names left ~1 and ~2: this program's
  // names are not its names.
  write("c/dir/long name a.txt", "a");
  write("c/dir/long name b.txt", "b");
  show("C:\\DIR", 0);
  fs::remove(root / "c/dir/long name a.txt");
  write("c/dir/long name c.txt", "c");
  show("C:\\DIR", 0);
  const std::string third = names(0).back();
  ASSERT_EQ(third, "LONGNA~3.TXT");
  barOn(0, third);
  keys({'x'});  // the message
  addToArchive("C:\\DIR\\", "C:\\NEW.ZIP", false, indexOf(0, third), transferCopy);
  EXPECT_TRUE(calls().empty());
  EXPECT_TRUE(said("short names changed"));
  EXPECT_TRUE(allKeysUsed());
}

}  // namespace
