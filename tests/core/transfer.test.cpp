// Copy, move and back up between directory windows: the current-or-tagged
// rule, the default destination, the back-up rule by date and time, moves
// by rename or by copy and delete, Esc between files, the super directory
// and the windows re-read afterwards.
#include "filecmds/transfer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <algorithm>

#include "filecmds/copyengine.h"
#include "transferfixture.h"
#include "windows/sorting.h"
#include "windows/state.h"

namespace {

class Transfer : public TransferTest {
 protected:
  static bool lists(int window, const std::string& name) {
    const std::vector<std::string> all = names(window);
    return std::find(all.begin(), all.end(), name) != all.end();
  }
  // The DOS name a host file has in its own directory.
  std::string dosNameOf(const std::string& relative) {
    std::string path;
    if (dosFromHostPath((root / relative).string(), path) != dosOk) return "";
    return path.substr(path.rfind('\\') + 1);
  }
};

TEST_F(Transfer, TaggedFilesGoWithoutAQuestionWhenTheBarIsOnADirectory) {
  write("c/a.txt", "a");
  write("c/b.txt", "b");
  write("c/c.txt", "c");
  fs::create_directory(root / "c/sub");
  show("D:\\", 1);
  show("C:\\", 0);
  tag(0, "A.TXT");
  tag(0, "C.TXT");
  barOn(0, "SUB");
  keys({keyEnter});  // the offered destination, D:\ .
  transferCommand(transferCopy);
  EXPECT_TRUE(allKeysUsed());
  EXPECT_EQ(read("d/a.txt"), "a");
  EXPECT_EQ(read("d/c.txt"), "c");
  EXPECT_FALSE(exists("d/b.txt"));
  // The other window was offered, so it is read again.
  EXPECT_TRUE(lists(1, "A.TXT"));
  EXPECT_TRUE(lists(1, "C.TXT"));
  EXPECT_EQ(activeWindow, 0);
  EXPECT_EQ(activeRow(), indexOf(0, "SUB"));
}

// Each file's path replaces the one before it on the message line whole,
// a short one after a long one too, and after the overwrite question has
// redrawn the line: the rows as each question's box closed over them.
std::vector<std::string> rowsAtQuestions;
void keepRowAtQuestion(int) { rowsAtQuestions.push_back(gridRowBytes(consoleGrid(), messageRow)); }

TEST_F(Transfer, TheProgressLineShowsEachPathWithNothingLeftOfTheOneBefore) {
  for (const char* name : {"longname.txt", "m.txt", "n.txt"}) {
    write(std::string("c/") + name, "new");
    write(std::string("d/") + name, "old");
  }
  fs::create_directory(root / "c/sub");
  // By name: the long one first.
  sortState.key = sortByName;
  show("D:\\", 1);
  show("C:\\", 0);
  for (const char* name : {"LONGNAME.TXT", "M.TXT", "N.TXT"}) tag(0, name);
  barOn(0, "SUB");
  // Yes for the first; the others take the Esc of a dry script (a key
  // scripted for them would go to the look for Esc between files).
  keys({keyEnter, 'Y'});
  rowsAtQuestions.clear();
  dialogHooks.boxClosed = keepRowAtQuestion;
  transferCommand(transferCopy);
  dialogHooks.boxClosed = nullptr;
  resetSortState();
  EXPECT_EQ(consoleStarvedReads(), 2);
  EXPECT_EQ(read("d/longname.txt"), "new");
  EXPECT_EQ(read("d/n.txt"), "old");
  const auto line = [](const std::string& path) {
    const std::string text = " Copying file " + path;
    return text + std::string(80 - text.size(), ' ');
  };
  // The destination's box first, then a question for each file.
  ASSERT_EQ(rowsAtQuestions.size(), 4u);
  EXPECT_EQ(rowsAtQuestions[1], line("C:\\LONGNAME.TXT"));
  EXPECT_EQ(rowsAtQuestions[2], line("C:\\M.TXT"));
  EXPECT_EQ(rowsAtQuestions[3], line("C:\\N.TXT"));
}

TEST_F(Transfer, TheUserChoosesBetweenTaggedAndCurrent) {
  write("c/a.txt", "a");
  write("c/b.txt", "b");
  show("D:\\", 1);
  show("C:\\", 0);
  tag(0, "A.TXT");
  barOn(0, "B.TXT");
  keys({'C', keyEnter});  // Current: the offered destination is D:\B.TXT
  transferCommand(transferCopy);
  EXPECT_TRUE(exists("d/b.txt"));
  EXPECT_FALSE(exists("d/a.txt"));
  EXPECT_TRUE(lists(1, "B.TXT"));

  keys({'T', keyEnter});
  transferCommand(transferCopy);
  EXPECT_TRUE(exists("d/a.txt"));

  keys({keyEsc});
  transferCommand(transferCopy);
  keys({'C', keyEsc});
  transferCommand(transferMove);
  EXPECT_TRUE(exists("c/b.txt"));
  EXPECT_TRUE(allKeysUsed());
}

TEST_F(Transfer, NothingHappensWithoutTagsOnADirectory) {
  fs::create_directory(root / "c/sub");
  show("D:\\", 1);
  show("C:\\", 0);
  barOn(0, "SUB");
  transferCommand(transferCopy);
  EXPECT_TRUE(allKeysUsed()) << "no question, no input box";
  EXPECT_TRUE(fs::is_empty(root / "d"));
}

TEST_F(Transfer, ACurrentFileCanBeCopiedUnderANewName) {
  write("c/a.txt", "contents");
  show("D:\\", 1);
  show("C:\\", 0);
  barOn(0, "A.TXT");
  replaceField("d:\\new.txt");
  transferCommand(transferCopy);
  EXPECT_EQ(read("d/new.txt"), "contents");
  EXPECT_FALSE(exists("d/a.txt"));
  EXPECT_TRUE(allKeysUsed());
}

TEST_F(Transfer, AnEmptyWindowOrTheDriveListOffersDriveA) {
  fs::create_directory(root / "a");
  const std::string map = "A=" + (root / "a").string() + ";C=" + (root / "c").string() +
                          ";D=" + (root / "d").string();
  setenv("VELTRANO_DRIVES", map.c_str(), 1);
  dosInitDrives();
  fillDriveTable();
  write("c/one.txt", "1");
  write("c/two.txt", "2");
  show("C:\\", 0);
  barOn(0, "ONE.TXT");
  keys({keyEnter});
  transferCommand(transferCopy);  // the right window has no listing
  EXPECT_EQ(read("a/one.txt"), "1");

  buildDriveList(1);
  barOn(0, "TWO.TXT");
  keys({keyEnter});
  transferCommand(transferCopy);
  EXPECT_EQ(read("a/two.txt"), "2");
  EXPECT_TRUE(allKeysUsed());
}

TEST_F(Transfer, CopyIntoTheSourceDirectoryDoesNothing) {
  write("c/a.txt", "a");
  show("C:\\", 1);
  show("C:\\", 0);
  tag(0, "A.TXT");
  barOn(0, "A.TXT");
  keys({'T', keyEnter});
  transferCommand(transferCopy);
  EXPECT_TRUE(allKeysUsed()) << "no overwrite question";
  EXPECT_EQ(read("c/a.txt"), "a");
  EXPECT_EQ(std::distance(fs::directory_iterator(root / "c"), fs::directory_iterator()), 1);
}

TEST_F(Transfer, BackUpCopiesOnlyOverOlderFiles) {
  struct Case {
    const char* name;
    int year, day, hour;  // the destination's stamp; -1: none; 0: a directory
    bool copied;
  };
  // The sources are stamped 2020-06-15 12:00.
  const Case cases[] = {
      {"NEW.TXT", -1, 0, 0, true},           {"OLDER.TXT", 2019, 15, 12, true},
      {"EARLIER.TXT", 2020, 15, 11, true},    {"SAME.TXT", 2020, 15, 12, false},
      {"LATER.TXT", 2020, 15, 13, false},     {"NEWER.TXT", 2020, 16, 9, false},
      {"DIR.TXT", 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    std::string host = c.name;
    std::transform(host.begin(), host.end(), host.begin(), ::tolower);
    write("c/" + host, "source");
    stamp("c/" + host, 2020, 6, 15, 12, 0);
    if (c.year > 0) {
      write("d/" + host, "backup");
      stamp("d/" + host, c.year, 6, c.day, c.hour, 0);
    } else if (c.year == 0) {
      fs::create_directory(root / "d" / host);
    }
  }
  show("D:\\", 1);
  show("C:\\", 0);
  for (const Case& c : cases) tag(0, c.name);
  barOn(0, "NEW.TXT");
  keys({'T', keyEnter});
  transferCommand(transferBackUp);
  EXPECT_TRUE(allKeysUsed()) << "back up overwrites without asking";
  for (const Case& c : cases) {
    std::string host = c.name;
    std::transform(host.begin(), host.end(), host.begin(), ::tolower);
    SCOPED_TRACE(c.name);
    if (c.year == 0)
      EXPECT_TRUE(fs::is_directory(root / "d" / host));
    else
      EXPECT_EQ(read("d/" + host), c.copied ? "source" : "backup");
  }
}

TEST_F(Transfer, MoveRenamesWithinADriveAndCopiesAcrossDrives) {
  write("c/My Report.txt", "report");
  write("c/Other Notes.txt", "notes");
  fs::create_directory(root / "c/sub");
  show("C:\\SUB", 1);
  show("C:\\", 0);
  tag(0, "MYREPO~1.TXT");
  barOn(0, "SUB");
  keys({keyEnter});
  transferCommand(transferMove);
  EXPECT_EQ(read("c/sub/My Report.txt"), "report") << "the long name survives";
  EXPECT_FALSE(exists("c/My Report.txt"));
  EXPECT_FALSE(lists(0, "MYREPO~1.TXT")) << "the source window is read again";
  EXPECT_TRUE(lists(1, "MYREPO~1.TXT"));

  show("D:\\", 1);
  barOn(0, "OTHERN~1.TXT");
  keys({keyEnter});
  transferCommand(transferMove);
  EXPECT_EQ(read("d/Other Notes.txt"), "notes");
  EXPECT_FALSE(exists("c/Other Notes.txt"));
  EXPECT_FALSE(lists(0, "OTHERN~1.TXT"));
  EXPECT_TRUE(allKeysUsed());
}

// A move never replaces a file without asking: within a drive the rename
// is refused (also onto a name that differs only in case), across drives
// the copy engine asks as Copy does.
TEST_F(Transfer, AMoveOntoAnExistingFileKeepsItOrAsks) {
  fs::create_directory(root / "c/sub");
  struct Case {
    const char* destinationHost;  // the file already there
    const char* destination;
    std::vector<KeyCode> answer;  // none: no question
    bool replaced;
    const char* message;  // "" for none
  };
  const Case cases[] = {
      // Within a drive a rename never replaces: the move fails, and says so.
      {"c/sub/report.txt", "C:\\SUB\\REPORT.TXT", {}, false, "REPORT.TXT not moved: File exists. Press any key."},
      {"d/report.txt", "D:\\REPORT.TXT", {keyEsc}, false, ""},
      {"d/report.txt", "D:\\REPORT.TXT", {'Y'}, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.destinationHost + std::string(c.answer.empty() ? "" : c.answer[0] == 'Y' ? " Yes" : " Esc"));
    const size_t shown = messages().size();
    write("c/report.txt", "moved");
    write(c.destinationHost, "already there");
    show("C:\\", 0);
    keys(c.answer);
    transferPlain("C:\\", c.destination, false, indexOf(0, "REPORT.TXT"), transferMove);
    EXPECT_TRUE(allKeysUsedButMessages());
    EXPECT_EQ(messages().size(), shown + (*c.message ? 1 : 0));
    if (*c.message) {
      EXPECT_EQ(message(), c.message);
    }
    EXPECT_EQ(read(c.destinationHost), c.replaced ? "moved" : "already there");
    EXPECT_EQ(exists("c/report.txt"), !c.replaced);
    if (!c.replaced) {
      EXPECT_EQ(read("c/report.txt"), "moved");
    }
    fs::remove(root / c.destinationHost);
  }
}

TEST_F(Transfer, EscStopsATaggedTransferAfterTheFileInProgress) {
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) write(std::string("c/") + name, name);
  show("D:\\", 1);
  show("C:\\", 0);
  for (const char* name : {"A.TXT", "B.TXT", "C.TXT"}) tag(0, name);
  barOn(0, "A.TXT");
  keys({'T', keyEnter, keyEsc});
  transferCommand(transferCopy);
  EXPECT_TRUE(allKeysUsed());
  // Only the first tagged file in the window's order was copied.
  int copied = 0;
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) copied += exists(std::string("d/") + name);
  EXPECT_EQ(copied, 1);
  std::string first = names(0)[1];  // after the drive-list line
  std::transform(first.begin(), first.end(), first.begin(), ::tolower);
  EXPECT_TRUE(exists("d/" + first));
}

TEST_F(Transfer, TaggedFilesOfTheSuperDirectoryComeFromTheirOwnDirectories) {
  write("c/top.txt", "top");
  write("c/sub/deep.txt", "deep");
  write("c/sub/skip.txt", "skip");
  show("D:\\", 1);
  show("C:\\", 0);
  activeWindow = 0;
  showSuperDirectory(0, 1, 0);
  ASSERT_EQ(windows[0].path[0], 0);
  tag(0, "TOP.TXT");
  tag(0, "DEEP.TXT");
  barOn(0, "SKIP.TXT");
  keys({'T', keyEnter});
  transferCommand(transferCopy);
  EXPECT_EQ(read("d/top.txt"), "top");
  EXPECT_EQ(read("d/deep.txt"), "deep");
  EXPECT_FALSE(exists("d/skip.txt"));
  EXPECT_TRUE(lists(1, "DEEP.TXT"));

  // A super directory on the other side offers the root of its disk.
  show("C:\\", 1);
  activeWindow = 1;
  showSuperDirectory(1, 1, 0);
  show("D:\\", 0);
  barOn(0, "DEEP.TXT");
  keys({keyEnter});
  transferCommand(transferMove);
  EXPECT_EQ(read("c/deep.txt"), "deep");
  EXPECT_FALSE(exists("d/deep.txt"));
  EXPECT_TRUE(allKeysUsed());
}

TEST_F(Transfer, TheArchiveMarkNeverReachesTheDisk) {
  write("c/pack.zip", "PK");
  show("D:\\", 1);
  show("C:\\", 0);
  FileRecord record;
  getRecord(0, indexOf(0, "PACK.ZIP"), record);
  ASSERT_TRUE(record.attrib & attrArchiveMark);
  barOn(0, "PACK.ZIP");
  keys({keyEnter});
  transferCommand(transferCopy);
  EXPECT_EQ(read("d/pack.zip"), "PK");
  uint8_t attrib = 0;
  ASSERT_EQ(dosGetAttr("D:\\PACK.ZIP", attrib), dosOk);
  EXPECT_EQ(attrib, attrArchive);
  char value[32] = {};
  const ssize_t size = getxattr((root / "d/pack.zip").c_str(), "user.DOSATTRIB", value, sizeof value - 1);
  if (size > 0) {
    EXPECT_EQ(std::strtoul(value, nullptr, 16) & 0xC0, 0u) << value;
  }
}

// E: maps C:'s directory again: the move cannot rename across the drive
// letters, and the copy it falls back on must not truncate its own source
// and then delete it.
TEST_F(Transfer, AMoveOntoTheFileItselfThroughAnotherDriveKeepsIt) {
  write("c/self.dat", std::string(50000, 's'));
  show("C:\\", 0);
  transferPlain("C:\\", "E:\\SELF.DAT", false, indexOf(0, "SELF.DAT"), transferMove);
  EXPECT_EQ(read("c/self.dat"), std::string(50000, 's'));
  EXPECT_EQ(message(), "SELF.DAT not moved: Cannot copy a file onto itself. Press any key.");
  EXPECT_TRUE(allKeysUsedButMessages());
}

// An alias belongs to the directory that made it. report_2024.txt is
// REPORT~1.TXT in its own directory, and so is report_2023.txt in the
// destination: whatever the command and whatever the selection, the file
// lands on its own host name there, the old one stays, and nothing is
// asked about a file the user never picked.
TEST_F(Transfer, AFileLandsOnItsOwnNameNeverOnAnotherWithTheSameAlias) {
  struct Case {
    const char* name;
    int kind;
    bool tagged;
    const char* sourceDir;  // DOS and host
    const char* sourceHost;
    const char* targetDir;
    const char* targetHost;
  };
  const Case cases[] = {
      {"copy current", transferCopy, false, "C:\\A\\", "c/a", "D:\\", "d"},
      {"copy tagged", transferCopy, true, "C:\\A\\", "c/a", "D:\\", "d"},
      {"back up current", transferBackUp, false, "C:\\A\\", "c/a", "D:\\", "d"},
      {"back up tagged", transferBackUp, true, "C:\\A\\", "c/a", "D:\\", "d"},
      {"move across drives", transferMove, true, "C:\\A\\", "c/a", "D:\\", "d"},
      {"move within a drive", transferMove, false, "C:\\A\\", "c/a", "C:\\B\\", "c/b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string source = std::string(c.sourceHost) + "/report_2024.txt";
    const std::string old = std::string(c.targetHost) + "/report_2023.txt";
    const std::string landed = std::string(c.targetHost) + "/report_2024.txt";
    write(source, "new");
    write(old, "old");
    // The old report is older: a back up by alias would replace it.
    stamp(old, 2023, 1, 1, 12, 0);
    show(std::string(c.targetDir).c_str(), 1);
    show(std::string(c.sourceDir).c_str(), 0);
    ASSERT_EQ(dosNameOf(old), "REPORT~1.TXT");
    const int index = indexOf(0, "REPORT~1.TXT");
    ASSERT_GE(index, 0);
    std::string destination = c.targetDir;
    if (c.tagged)
      tag(0, "REPORT~1.TXT");
    else
      destination += "REPORT~1.TXT";  // what the command offers
    transferPlain(c.sourceDir, destination, c.tagged, index, c.kind);
    EXPECT_TRUE(allKeysUsed()) << "a question was asked";
    EXPECT_EQ(read(old), "old");
    EXPECT_EQ(read(landed), "new");
    EXPECT_EQ(exists(source), c.kind != transferMove);
    fs::remove_all(root / "c/a");
    fs::remove_all(root / "c/b");
    fs::remove(root / old);
    fs::remove(root / landed);
  }
}

// A name the user types is looked up as DOS would: the destination's
// entry of that name is asked about.
TEST_F(Transfer, ATypedAliasNamesTheDestinationsEntry) {
  write("c/summary.txt", "summary");
  write("d/report_2023.txt", "old");
  show("D:\\", 1);
  show("C:\\", 0);
  keys({keyEsc});
  transferPlain("C:\\", "D:\\REPORT~1.TXT", false, indexOf(0, "SUMMARY.TXT"), transferCopy);
  EXPECT_TRUE(allKeysUsed()) << "no question";
  EXPECT_EQ(read("d/report_2023.txt"), "old");
  keys({'Y'});
  transferPlain("C:\\", "D:\\REPORT~1.TXT", false, indexOf(0, "SUMMARY.TXT"), transferCopy);
  EXPECT_TRUE(allKeysUsed());
  EXPECT_EQ(read("d/report_2023.txt"), "summary");
}

// Back up compares a file with its own namesake: a newer report_2023.txt
// under the same alias neither stops the back up nor is replaced by it.
TEST_F(Transfer, BackUpComparesAFileWithItsOwnNamesake) {
  write("c/report_2024.txt", "new");
  stamp("c/report_2024.txt", 2024, 6, 1, 12, 0);
  write("d/report_2023.txt", "newer, other");
  stamp("d/report_2023.txt", 2025, 1, 1, 12, 0);
  show("D:\\", 1);  // report_2023.txt takes REPORT~1.TXT first
  write("d/report_2024.txt", "older copy");
  stamp("d/report_2024.txt", 2024, 1, 1, 12, 0);
  show("D:\\", 1);
  show("C:\\", 0);
  ASSERT_EQ(dosNameOf("d/report_2024.txt"), "REPORT~2.TXT");
  tag(0, "REPORT~1.TXT");
  transferPlain("C:\\", "D:\\", true, 0, transferBackUp);
  EXPECT_TRUE(allKeysUsed());
  EXPECT_EQ(read("d/report_2024.txt"), "new");
  EXPECT_EQ(read("d/report_2023.txt"), "newer, other");
  // Now the copy is as new as the source: nothing to do.
  write("d/report_2024.txt", "same age");
  stamp("d/report_2024.txt", 2024, 6, 1, 12, 0);
  transferPlain("C:\\", "D:\\", true, 0, transferBackUp);
  EXPECT_EQ(read("d/report_2024.txt"), "same age");
}

// A case twin is another file on Linux: a move beside it lands on its own
// host name and leaves the twin alone.
TEST_F(Transfer, AMoveBesideACaseTwinKeepsBoth) {
  write("c/report.txt", "moved");
  write("c/sub/Report.TXT", "already there");
  show("C:\\SUB", 1);
  show("C:\\", 0);
  transferPlain("C:\\", "C:\\SUB\\REPORT.TXT", false, indexOf(0, "REPORT.TXT"), transferMove);
  EXPECT_TRUE(allKeysUsed());
  EXPECT_EQ(read("c/sub/Report.TXT"), "already there");
  EXPECT_EQ(read("c/sub/report.txt"), "moved");
  EXPECT_FALSE(exists("c/report.txt"));
}

// Files that fail are counted and said once, at the end, with the first
// reason; files done and files the user kept do not count.
TEST_F(Transfer, FailuresAreSaidOnceAtTheEnd) {
  for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"}) write(std::string("c/") + name, name);
  for (const char* name : {"a.txt", "c.txt"}) {
    write(std::string("d/") + name, "read-only copy");
    stamp(std::string("d/") + name, 2000, 1, 1, 0, 0);
    fs::permissions(root / "d" / name, fs::perms::owner_read);
  }
  show("D:\\", 1);
  show("C:\\", 0);
  for (const char* name : {"A.TXT", "B.TXT", "C.TXT", "D.TXT"}) tag(0, name);
  transferPlain("C:\\", "D:\\", true, 0, transferBackUp);
  EXPECT_TRUE(allKeysUsedButMessages());
  EXPECT_EQ(message(), "2 of 4 files not backed up: Access denied. Press any key.");
  EXPECT_EQ(read("d/a.txt"), "read-only copy");
  EXPECT_EQ(read("d/b.txt"), "b.txt");
  EXPECT_EQ(read("d/d.txt"), "d.txt");

  // Copy: declining an overwrite is the user's answer, no failure.
  keys({keyEsc});
  transferPlain("C:\\", "D:\\A.TXT", false, indexOf(0, "A.TXT"), transferCopy);
  EXPECT_TRUE(allKeysUsedButMessages());
  EXPECT_EQ(messages().size(), 1u);
}

// A copy made with the source's own date has the source's exact time, to
// the nanosecond; Move across drives too. A date the caller sets is a DOS
// time, in steps of two seconds.
TEST_F(Transfer, CopiesKeepTheSourcesExactTime) {
  write("c/exact.dat", pattern(20000));
  const struct timespec when[2] = {{1718000001, 123456789}, {1718000001, 123456789}};
  ASSERT_EQ(utimensat(AT_FDCWD, (root / "c/exact.dat").c_str(), when, 0), 0);
  show("D:\\", 1);
  show("C:\\", 0);
  auto mtimeOf = [&](const std::string& relative) {
    struct stat st {};
    stat((root / relative).c_str(), &st);
    return std::pair{static_cast<long>(st.st_mtim.tv_sec), st.st_mtim.tv_nsec};
  };
  const auto original = mtimeOf("c/exact.dat");
  transferPlain("C:\\", "D:\\EXACT.DAT", false, indexOf(0, "EXACT.DAT"), transferCopy);
  EXPECT_EQ(mtimeOf("d/exact.dat"), original);
  fs::remove(root / "d/exact.dat");
  transferPlain("C:\\", "D:\\EXACT.DAT", false, indexOf(0, "EXACT.DAT"), transferMove);
  EXPECT_EQ(mtimeOf("d/exact.dat"), original);

  const DosSearchRec found = find("D:\\EXACT.DAT");
  const uint16_t otherTime = static_cast<uint16_t>(found.time + 1);  // two seconds on
  ASSERT_TRUE(copyFile("D:\\EXACT.DAT", "C:\\OTHER.DAT", found.date, otherTime, false));
  EXPECT_EQ(mtimeOf("c/other.dat"), (std::pair{static_cast<long>(dosUnpackTime(otherTime, found.date)), 0L}));
}

}  // namespace
