// Drives, directories and files by handle, on real temporary directories.
#include <pwd.h>
#include <sys/statvfs.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "dos_fixture.h"
#include "platform/dosfs.h"
#include "platform/dosstamp.h"

namespace {

std::string hostCwd() {
  char* cwd = getcwd(nullptr, 0);
  std::string out = cwd ? cwd : "";
  free(cwd);
  return out;
}

}  // namespace

TEST_F(DosDisk, DrivesExistAsMappedWithoutGaps) {
  remap("C=" + host("c") + ";D=" + host("d") + ";F=" + host("d"));
  EXPECT_TRUE(dosDriveExists(0));   // A: always
  EXPECT_FALSE(dosDriveExists(1));  // B: only when mapped
  EXPECT_TRUE(dosDriveExists(2));
  EXPECT_TRUE(dosDriveExists(3));
  EXPECT_FALSE(dosDriveExists(4));
  EXPECT_FALSE(dosDriveExists(5));  // after the gap at E:
  EXPECT_EQ(dosSelectDrive(5), errInvalidDrive);
  EXPECT_EQ(dosGetDrive(), 2);
  remap("B=" + host("d") + ";C=" + host("c"));
  EXPECT_TRUE(dosDriveExists(1));
  EXPECT_FALSE(dosDriveExists(3));
  // Letters in either case, trailing slashes, entries that mean nothing.
  remap("c=" + host("c") + "/;junk;Z=/tmp;=x;D=");
  std::string root;
  EXPECT_EQ(dosToHostPath("C:\\", root), dosOk);
  EXPECT_EQ(root, host("c"));
  EXPECT_FALSE(dosDriveExists(3));
}

// Without a drive map C: is the home directory, from HOME or, in a session
// without it, from the password file; D: is the root.
TEST_F(DosDisk, DefaultDrivesAreHomeAndRoot) {
  const char* saved = getenv("HOME");
  std::string savedHome = saved ? saved : "";
  unsetenv("VELTRANO_DRIVES");
  setenv("HOME", host("c").c_str(), 1);
  dosInitDrives();
  std::string root;
  EXPECT_EQ(dosToHostPath("C:\\", root), dosOk);
  EXPECT_EQ(root, host("c"));
  EXPECT_EQ(dosToHostPath("D:\\", root), dosOk);
  EXPECT_EQ(root, "/");
  unsetenv("HOME");
  dosInitDrives();
  const passwd* user = getpwuid(getuid());
  ASSERT_NE(user, nullptr);
  char* real = realpath(user->pw_dir, nullptr);
  if (real && std::filesystem::is_directory(real)) {
    EXPECT_EQ(dosToHostPath("C:\\", root), dosOk);
    EXPECT_EQ(root, real);
  }
  free(real);
  if (saved) setenv("HOME", savedHome.c_str(), 1);
}

TEST_F(DosDisk, UnmappedDriveACallsTheHandlerOncePerCall) {
  EXPECT_EQ(dosSelectDrive(0), dosOk);  // selecting touches no disk
  std::string dir;
  EXPECT_EQ(dosGetCurDir(0, dir), errNotReady);
  ASSERT_EQ(critical.size(), 1u);
  EXPECT_EQ(critical[0].drive, 0);
  EXPECT_EQ(critical[0].error, errNotReady);
  DosSearchRec rec;
  EXPECT_EQ(dosFindFirst("A:\\*.*", 0x37, rec), errNotReady);
  uint16_t handle;
  EXPECT_EQ(dosOpen("A:\\X.TXT", openRead, handle), errNotReady);
  EXPECT_EQ(dosChDir("\\"), errNotReady);  // A: is current now
  EXPECT_EQ(critical.size(), 4u);
}

TEST_F(DosDisk, MissingDriveDirectoryIsNotReady) {
  remap("C=" + host("c") + ";D=" + host("gone"));
  std::string dir;
  EXPECT_EQ(dosGetCurDir(3, dir), errNotReady);
  DosFreeSpace space;
  EXPECT_EQ(dosGetFreeSpace(3, space), errNotReady);
  ASSERT_EQ(critical.size(), 2u);
  EXPECT_EQ(critical[1].drive, 3);
  EXPECT_EQ(dosGetCurDir(2, dir), dosOk);
  EXPECT_EQ(critical.size(), 2u);
}

TEST_F(DosDisk, StartsInTheDriveWithTheLongestRoot) {
  makeDir("c/work/deep");
  // C: holds D:'s directory too; D: is the longer prefix of the cwd.
  ASSERT_EQ(chdir(host("c/work/deep").c_str()), 0);
  remap("C=" + host("") + ";D=" + host("c/work"));
  EXPECT_EQ(dosGetDrive(), 3);
  std::string dir;
  EXPECT_EQ(dosGetCurDir(3, dir), dosOk);
  EXPECT_EQ(dir, "DEEP");
  EXPECT_EQ(dosGetCurDir(2, dir), dosOk);
  EXPECT_EQ(dir, "");
  // Outside every drive: C: root.
  ASSERT_EQ(chdir("/"), 0);
  remap("C=" + host("c") + ";D=" + host("d"));
  EXPECT_EQ(dosGetDrive(), 2);
  EXPECT_EQ(hostCwd(), host("c"));
}

TEST_F(DosDisk, StartsNoDeeperThanDosPathsReach) {
  // Eight levels of eight characters: the DOS path would be 74 long.
  std::string rel = "c";
  for (int i = 0; i < 8; ++i) rel += "/level00" + std::to_string(i);
  makeDir(rel);
  ASSERT_EQ(chdir(host(rel).c_str()), 0);
  remap("C=" + host("c") + ";D=" + host("d"));
  std::string dir;
  EXPECT_EQ(dosGetCurDir(2, dir), dosOk);
  EXPECT_EQ(dir, "LEVEL000\\LEVEL001\\LEVEL002\\LEVEL003\\LEVEL004\\LEVEL005");
  EXPECT_EQ(hostCwd(), host("c/level000/level001/level002/level003/level004/level005"));
}

TEST_F(DosDisk, ChangeDirectoryPerDriveAndHostCwdFollows) {
  makeDir("c/Src/Lib");
  makeDir("d/data");
  EXPECT_EQ(dosChDir("src\\lib"), dosOk);
  std::string dir;
  EXPECT_EQ(dosGetCurDir(2, dir), dosOk);
  EXPECT_EQ(dir, "SRC\\LIB");
  EXPECT_EQ(hostCwd(), host("c/Src/Lib"));
  // Another drive's directory changes without moving the host cwd.
  EXPECT_EQ(dosChDir("D:\\DATA"), dosOk);
  EXPECT_EQ(hostCwd(), host("c/Src/Lib"));
  EXPECT_EQ(dosSelectDrive(3), dosOk);
  EXPECT_EQ(hostCwd(), host("d/data"));
  EXPECT_EQ(dosChDir("C:.."), dosOk);
  EXPECT_EQ(dosGetCurDir(2, dir), dosOk);
  EXPECT_EQ(dir, "SRC");
  EXPECT_EQ(dosChDir("C:\\NOPE"), errPathNotFound);
  EXPECT_EQ(dosChDir("C:\\.."), errPathNotFound);
  std::string full;
  EXPECT_EQ(dosFullPath("lib/../lib\\x.txt", full), errPathNotFound);  // D: is current: no LIB there
  EXPECT_EQ(dosSelectDrive(2), dosOk);
  EXPECT_EQ(dosFullPath("lib/../lib\\x.txt", full), dosOk);
  EXPECT_EQ(full, "C:\\SRC\\LIB\\X.TXT");
}

TEST_F(DosDisk, PathLimitOf63Characters) {
  // Six levels of 8-character names: "C:" and 6 x 9 characters.
  std::string dos = "C:", rel = "c";
  for (int i = 0; i < 6; ++i) {
    dos += "\\ABCDEF" + std::to_string(i) + "X";
    rel += "/abcdef" + std::to_string(i) + "x";
  }
  ASSERT_EQ(dos.size(), 56u);
  makeDir(rel + "/ab");
  makeDir(rel + "/abc");
  EXPECT_EQ(dosChDir(dos + "\\AB"), dosOk);  // 59 characters
  std::string dir;
  ASSERT_EQ(dosGetCurDir(2, dir), dosOk);
  EXPECT_EQ(dir.size(), 59u - 3);
  EXPECT_EQ(dosChDir(dos + "\\ABC"), dosOk);                 // 60
  EXPECT_EQ(dosMkDir(dos + "\\ABC\\D"), dosOk);              // 62
  EXPECT_EQ(dosMkDir(dos + "\\ABC\\DE"), dosOk);             // 63
  EXPECT_EQ(dosMkDir(dos + "\\ABC\\DEF"), errPathNotFound);  // 64
  EXPECT_EQ(dosChDir(dos + "\\ABC\\DE"), dosOk);
  makeDir(rel + "/abc/longer");
  EXPECT_EQ(dosChDir(dos + "\\ABC\\LONGER"), errPathNotFound);
  // A file may follow a directory of 63 characters.
  uint16_t handle;
  EXPECT_EQ(dosCreate(dos + "\\ABC\\DE\\FILE.TXT", 0, handle), dosOk);
  EXPECT_EQ(dosClose(handle), dosOk);
}

TEST_F(DosDisk, MakeAndRemoveDirectories) {
  EXPECT_EQ(dosMkDir("C:\\NEWDIR"), dosOk);
  EXPECT_TRUE(std::filesystem::is_directory(host("c/newdir")));
  EXPECT_EQ(dosMkDir("C:\\newdir"), errAccessDenied);
  EXPECT_EQ(dosMkDir("C:\\MISSING\\SUB"), errPathNotFound);
  EXPECT_EQ(dosMkDir("C:\\BAD+NAME"), errPathNotFound);
  // DOS cuts long names to 8.3.
  EXPECT_EQ(dosMkDir("C:\\ABCDEFGHIJ.KLMN"), dosOk);
  EXPECT_TRUE(std::filesystem::is_directory(host("c/abcdefgh.klm")));
  makeFile("c/newdir/f.txt");
  EXPECT_EQ(dosRmDir("C:\\NEWDIR"), errAccessDenied);
  EXPECT_EQ(dosDelete("C:\\NEWDIR\\F.TXT"), dosOk);
  EXPECT_EQ(dosChDir("C:\\NEWDIR"), dosOk);
  EXPECT_EQ(dosRmDir("C:\\NEWDIR"), errRemoveCurrentDir);
  EXPECT_EQ(dosChDir("\\"), dosOk);
  EXPECT_EQ(dosRmDir("C:\\NEWDIR"), dosOk);
  EXPECT_EQ(dosRmDir("C:\\NEWDIR"), errPathNotFound);
  EXPECT_EQ(dosRmDir("C:\\"), errAccessDenied);
  EXPECT_EQ(dosRmDir("C:\\<PARENT>"), errPathNotFound);
}

TEST_F(DosDisk, CreateWriteSeekReadClose) {
  uint16_t handle;
  ASSERT_EQ(dosCreate("C:\\NOTES.TXT", 0, handle), dosOk);
  EXPECT_GE(handle, 5);
  uint16_t done;
  EXPECT_EQ(dosWrite(handle, "hello world", 11, done), dosOk);
  EXPECT_EQ(done, 11);
  uint32_t pos;
  EXPECT_EQ(dosSeek(handle, -5, seekEnd, pos), dosOk);
  EXPECT_EQ(pos, 6u);
  char buf[16] = {};
  EXPECT_EQ(dosRead(handle, buf, 16, done), dosOk);
  EXPECT_EQ(done, 5);
  EXPECT_STREQ(buf, "world");
  EXPECT_EQ(dosSeek(handle, 5, seekSet, pos), dosOk);
  EXPECT_EQ(dosWrite(handle, nullptr, 0, done), dosOk);  // truncates here
  EXPECT_EQ(dosSeek(handle, -1, seekSet, pos), dosOk);   // unsigned from the start
  EXPECT_EQ(pos, UINT32_MAX);
  EXPECT_EQ(dosSeek(handle, -10, seekCur, pos), dosOk);
  EXPECT_EQ(dosSeek(handle, 0, 3, pos), errInvalidFunction);
  EXPECT_EQ(dosClose(handle), dosOk);
  EXPECT_EQ(dosClose(handle), errInvalidHandle);
  EXPECT_EQ(readHost("c/notes.txt"), "hello");

  EXPECT_EQ(dosCreateNew("C:\\notes.txt", 0, handle), errFileExists);
  ASSERT_EQ(dosOpen("c:/Notes.Txt", openRead, handle), dosOk);
  EXPECT_EQ(dosWrite(handle, "x", 1, done), errAccessDenied);
  EXPECT_EQ(dosClose(handle), dosOk);
  ASSERT_EQ(dosCreate("C:\\NOTES.TXT", 0, handle), dosOk);
  EXPECT_EQ(dosClose(handle), dosOk);
  EXPECT_EQ(readHost("c/notes.txt"), "");
  EXPECT_EQ(hostNames("c"), std::vector<std::string>{"notes.txt"});
  EXPECT_EQ(dosOpen("C:\\NONE.TXT", openRead, handle), errFileNotFound);
  EXPECT_EQ(dosOpen("C:\\NONE\\X.TXT", openRead, handle), errPathNotFound);
  EXPECT_EQ(dosOpen("C:\\NOTES.TXT", 3, handle), errInvalidFunction);
  EXPECT_EQ(dosRead(99, buf, 1, done), errInvalidHandle);
}

TEST_F(DosDisk, CreatedExistingNameKeepsItsHostSpelling) {
  makeFile("c/ReadMe.Txt", "old");
  uint16_t handle;
  ASSERT_EQ(dosCreate("C:\\README.TXT", 0, handle), dosOk);
  uint16_t done;
  EXPECT_EQ(dosWrite(handle, "new", 3, done), dosOk);
  EXPECT_EQ(dosClose(handle), dosOk);
  EXPECT_EQ(hostNames("c"), std::vector<std::string>{"ReadMe.Txt"});
  EXPECT_EQ(readHost("c/ReadMe.Txt"), "new");
}

TEST_F(DosDisk, CreateNeverCutsAFileOpenThroughAHandle) {
  makeFile("c/data.txt", "precious");
  uint16_t source, target;
  ASSERT_EQ(dosOpen("C:\\DATA.TXT", openRead, source), dosOk);
  // A copy onto itself: the destination is the source.
  EXPECT_EQ(dosCreateNew("C:\\DATA.TXT", 0, target), errFileExists);
  EXPECT_EQ(dosCreate("C:\\DATA.TXT", 0, target), errAccessDenied);
  EXPECT_EQ(dosCreateReplacing("C:\\DATA.TXT", "C:\\DATA.TXT", 0, target), errAccessDenied);
  EXPECT_EQ(dosClose(source), dosOk);
  EXPECT_EQ(readHost("c/data.txt"), "precious");
  ASSERT_EQ(dosCreate("C:\\DATA.TXT", 0, target), dosOk);
  EXPECT_EQ(dosClose(target), dosOk);
  EXPECT_EQ(readHost("c/data.txt"), "");
}

TEST_F(DosDisk, FifoAndDirectoryRefuseToOpen) {
  ASSERT_EQ(mkfifo(host("c/pipe").c_str(), 0666), 0);
  makeDir("c/sub");
  uint16_t handle;
  for (uint8_t mode : {openRead, openWrite, openReadWrite}) {
    EXPECT_EQ(dosOpen("C:\\PIPE", mode, handle), errAccessDenied);
    EXPECT_EQ(dosOpen("C:\\SUB", mode, handle), errAccessDenied);
  }
  EXPECT_EQ(dosCreate("C:\\PIPE", 0, handle), errAccessDenied);
  EXPECT_EQ(dosCreate("C:\\SUB", 0, handle), errAccessDenied);
}

TEST_F(DosDisk, DeleteAndRename) {
  makeFile("c/a.txt", "a");
  makeDir("c/sub");
  makeDir("d/other");
  EXPECT_EQ(dosDelete("C:\\SUB"), errAccessDenied);
  EXPECT_EQ(dosDelete("C:\\NONE.TXT"), errFileNotFound);
  EXPECT_EQ(dosRename("C:\\A.TXT", "C:\\SUB\\B.DOC"), dosOk);
  EXPECT_EQ(readHost("c/sub/b.doc"), "a");
  makeFile("c/c.txt");
  EXPECT_EQ(dosRename("C:\\C.TXT", "C:\\SUB\\B.DOC"), errAccessDenied);
  EXPECT_EQ(dosRename("C:\\C.TXT", "D:\\OTHER\\C.TXT"), errNotSameDevice);
  EXPECT_EQ(dosRename("C:\\NONE", "C:\\X"), errFileNotFound);
  EXPECT_EQ(dosRename("C:\\SUB", "C:\\SUB2"), dosOk);
  EXPECT_TRUE(std::filesystem::is_directory(host("c/sub2")));
  EXPECT_EQ(dosDelete("C:\\SUB2\\B.DOC"), dosOk);
  EXPECT_FALSE(std::filesystem::exists(host("c/sub2/b.doc")));
}

// A search shows a link as what it leads to; removing the link itself
// leaves that as it was, a read-only file read-only.
TEST_F(DosDisk, ALinkGoesItselfAndWhatItLeadsToStays) {
  makeFile("c/locked.txt", "keep");
  ASSERT_EQ(dosSetAttr("C:\\LOCKED.TXT", attrReadOnly), dosOk);
  makeDir("c/folder");
  makeDir("c/tmp");
  makeFile("c/folder/in.txt", "in");
  makeFile("c/tmp/plain.txt", "plain");
  ASSERT_EQ(symlink(host("c/locked.txt").c_str(), host("c/tmp/locked.txt").c_str()), 0);
  ASSERT_EQ(symlink(host("c/folder").c_str(), host("c/tmp/folder").c_str()), 0);
  ASSERT_EQ(symlink(host("c/nothing").c_str(), host("c/tmp/gone.txt").c_str()), 0);
  for (const char* path : {"C:\\TMP\\PLAIN.TXT", "C:\\FOLDER", "C:\\TMP\\NONE.TXT"}) {
    EXPECT_FALSE(dosIsLink(path)) << path;
    EXPECT_NE(dosDeleteLink(path), dosOk) << path;
  }
  EXPECT_EQ(dosDeleteLink("C:\\TMP\\PLAIN.TXT"), errAccessDenied);
  EXPECT_EQ(dosDeleteLink("C:\\TMP\\NONE.TXT"), errFileNotFound);
  for (const char* path : {"C:\\TMP\\LOCKED.TXT", "C:\\TMP\\FOLDER", "C:\\TMP\\GONE.TXT"}) {
    EXPECT_TRUE(dosIsLink(path)) << path;
    EXPECT_EQ(dosDeleteLink(path), dosOk) << path;
  }
  EXPECT_EQ(hostNames("c/tmp"), std::vector<std::string>{"plain.txt"});
  struct stat st;
  ASSERT_EQ(stat(host("c/locked.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0222, 0u);
  EXPECT_EQ(readHost("c/locked.txt"), "keep");
  EXPECT_EQ(readHost("c/folder/in.txt"), "in");
}

// A stamp tells a file written to or replaced, whatever its date says.
TEST_F(DosDisk, AFileStampChangesWithEveryWriteOrReplacement) {
  const std::string copy = host("c/copy.txt");
  const auto sameTimes = [](const std::string& from, const std::string& to) {
    struct stat st;
    ASSERT_EQ(stat(from.c_str(), &st), 0);
    const timespec times[2] = {st.st_atim, st.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, to.c_str(), times, 0), 0);
  };
  struct Change {
    const char* what;
    std::function<void()> make;
    bool changed;
  };
  const Change changes[] = {
      {"read only", [&] { readHost("c/copy.txt"); }, false},
      {"appended", [&] { std::ofstream(copy, std::ios::app) << "more"; }, true},
      // Told by the status change time alone, which some hosts keep
      // only to the tick of a coarse clock (a few milliseconds): the
      // write waits for the next.
      {"rewritten alike in size, its date set back",
       [&] {
         makeFile("c/was.txt");
         sameTimes(copy, host("c/was.txt"));
         std::this_thread::sleep_for(std::chrono::milliseconds(20));
         std::ofstream(copy) << "MEMBER";
         sameTimes(host("c/was.txt"), copy);
       },
       true},
      {"replaced by rename with the same contents and date",
       [&] {
         makeFile("c/new.txt", "member");
         sameTimes(copy, host("c/new.txt"));
         std::filesystem::rename(host("c/new.txt"), copy);
       },
       true},
  };
  for (const Change& change : changes) {
    makeFile("c/copy.txt", "member");
    DosFileStamp before, after;
    ASSERT_EQ(dosFileStamp("C:\\COPY.TXT", before), dosOk);
    change.make();
    ASSERT_EQ(dosFileStamp("C:\\COPY.TXT", after), dosOk);
    EXPECT_EQ(before != after, change.changed) << change.what;
  }
  std::filesystem::remove(copy);
  DosFileStamp gone;
  EXPECT_EQ(dosFileStamp("C:\\COPY.TXT", gone), errFileNotFound);
}

// New contents for an existing file wait beside it until the handle is
// closed, then take its place in one step, keeping its permissions; a
// link goes on naming them. Discarded, nothing of them stays.
TEST_F(DosDisk, AReplacementTakesThePlaceOnlyWhenClosed) {
  makeFile("c/data.txt", "old");
  chmod(host("c/data.txt").c_str(), 0640);
  ASSERT_EQ(symlink("data.txt", host("c/link.txt").c_str()), 0);
  uint16_t handle, done;
  ASSERT_EQ(dosCreateReplacing("C:\\LINK.TXT", "C:\\LINK.TXT", 0, handle), dosOk);
  ASSERT_EQ(dosWrite(handle, "new", 3, done), dosOk);
  EXPECT_EQ(readHost("c/data.txt"), "old");
  EXPECT_EQ(hostNames("c").size(), 3u) << "the new contents beside the old";
  EXPECT_EQ(dosClose(handle), dosOk);
  EXPECT_EQ(hostNames("c"), (std::vector<std::string>{"data.txt", "link.txt"}));
  EXPECT_TRUE(std::filesystem::is_symlink(host("c/link.txt")));
  EXPECT_EQ(readHost("c/data.txt"), "new");
  struct stat st {};
  stat(host("c/data.txt").c_str(), &st);
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  ASSERT_EQ(dosCreateReplacing("C:\\DATA.TXT", "C:\\DATA.TXT", 0, handle), dosOk);
  ASSERT_EQ(dosWrite(handle, "unfinished", 10, done), dosOk);
  EXPECT_EQ(dosDiscard(handle), dosOk);
  EXPECT_EQ(readHost("c/data.txt"), "new");
  EXPECT_EQ(hostNames("c"), (std::vector<std::string>{"data.txt", "link.txt"}));
}

// Whether the kernel refuses for us or the fallback's own steps do, an
// entry already at the destination is never replaced: a file, a case twin,
// and an empty directory, which a plain rename would replace.
TEST_F(DosDisk, ARenameNeverReplacesAnEntry) {
  for (const bool kernel : {true, false}) {
    SCOPED_TRACE(kernel ? "the kernel refuses" : "the fallback refuses");
    std::filesystem::remove_all(host("c"));
    makeDir("c");
    makeFile("c/a.txt", "a");
    makeFile("c/b.txt", "b");
    makeFile("c/A.TXT", "twin");
    makeDir("c/dir");
    makeDir("c/empty");
    EXPECT_EQ(hostRenameNoReplace(host("c/a.txt"), host("c/b.txt"), kernel), EEXIST);
    EXPECT_EQ(hostRenameNoReplace(host("c/a.txt"), host("c/A.TXT"), kernel), EEXIST);
    EXPECT_EQ(hostRenameNoReplace(host("c/dir"), host("c/empty"), kernel), EEXIST);
    EXPECT_EQ(readHost("c/b.txt"), "b");
    EXPECT_EQ(readHost("c/A.TXT"), "twin");
    EXPECT_EQ(readHost("c/a.txt"), "a");
    EXPECT_EQ(hostRenameNoReplace(host("c/a.txt"), host("c/dir/moved.txt"), kernel), 0);
    EXPECT_EQ(hostRenameNoReplace(host("c/dir"), host("c/renamed"), kernel), 0);
    EXPECT_EQ(hostNames("c"), (std::vector<std::string>{"A.TXT", "b.txt", "empty", "renamed"}));
    EXPECT_EQ(readHost("c/renamed/moved.txt"), "a");
  }
}

TEST_F(DosDisk, ReadOnlyHoldsEvenForRoot) {
  makeFile("c/locked.txt", "keep");
  uint16_t handle;
  EXPECT_EQ(dosSetAttr("C:\\LOCKED.TXT", attrReadOnly | attrArchive), dosOk);
  struct stat st;
  ASSERT_EQ(stat(host("c/locked.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0222, 0u);
  EXPECT_EQ(dosOpen("C:\\LOCKED.TXT", openWrite, handle), errAccessDenied);
  EXPECT_EQ(dosOpen("C:\\LOCKED.TXT", openReadWrite, handle), errAccessDenied);
  EXPECT_EQ(dosCreate("C:\\LOCKED.TXT", 0, handle), errAccessDenied);
  EXPECT_EQ(dosDelete("C:\\LOCKED.TXT"), errAccessDenied);
  EXPECT_EQ(readHost("c/locked.txt"), "keep");
  ASSERT_EQ(dosOpen("C:\\LOCKED.TXT", openRead, handle), dosOk);
  EXPECT_EQ(dosClose(handle), dosOk);
  uint8_t attrib;
  EXPECT_EQ(dosGetAttr("C:\\LOCKED.TXT", attrib), dosOk);
  EXPECT_EQ(attrib & attrReadOnly, attrReadOnly);
  EXPECT_EQ(dosSetAttr("C:\\LOCKED.TXT", attrArchive), dosOk);
  EXPECT_EQ(dosDelete("C:\\LOCKED.TXT"), dosOk);
}

TEST_F(DosDisk, HandleDateAndTimeSurviveLaterWrites) {
  uint16_t handle;
  ASSERT_EQ(dosCreate("C:\\STAMP.TXT", 0, handle), dosOk);
  uint16_t time = (10 << 11) | (30 << 5) | 7, date = ((1995 - 1980) << 9) | (6 << 5) | 15;
  EXPECT_EQ(dosSetFileTime(handle, time, date), dosOk);
  uint16_t done;
  EXPECT_EQ(dosWrite(handle, "x", 1, done), dosOk);
  uint16_t t2, d2;
  EXPECT_EQ(dosGetFileTime(handle, t2, d2), dosOk);
  EXPECT_EQ(t2, time);
  EXPECT_EQ(d2, date);
  EXPECT_EQ(dosClose(handle), dosOk);
  ASSERT_EQ(dosOpen("C:\\STAMP.TXT", openRead, handle), dosOk);
  EXPECT_EQ(dosGetFileTime(handle, t2, d2), dosOk);
  EXPECT_EQ(t2, time);
  EXPECT_EQ(d2, date);
  EXPECT_EQ(dosClose(handle), dosOk);
}

// Free space is the disk's own, past 2 GB too, as 64-bit bytes.
TEST_F(DosDisk, FreeSpaceIsTheRealOne) {
  DosFreeSpace space;
  ASSERT_EQ(dosGetFreeSpace(2, space), dosOk);
  uint64_t cluster = uint64_t{space.sectorsPerCluster} * space.bytesPerSector;
  ASSERT_GT(cluster, 0u);
  struct statvfs fs;
  ASSERT_EQ(statvfs(host("c").c_str(), &fs), 0);
  const uint64_t unit = fs.f_frsize ? fs.f_frsize : fs.f_bsize;
  const int64_t hostFree = static_cast<int64_t>(fs.f_bavail * unit);
  // Other programs write to the disk meanwhile: a megabyte either way.
  EXPECT_NEAR(static_cast<double>(dosFreeBytes(space)), static_cast<double>(hostFree), 1 << 20);
  DosFreeSpace big{8, 512, 4000000, 4000000};
  EXPECT_EQ(dosFreeBytes(big), 16384000000LL);
  DosFreeSpace small{8, 512, 10, 20};
  EXPECT_EQ(dosFreeBytes(small), 40960);
  EXPECT_EQ(dosGetFreeSpace(7, space), errInvalidDrive);
}

TEST_F(DosDisk, HostPathBridges) {
  makeDir("c/My Projects");
  std::string dos, back;
  ASSERT_EQ(dosFromHostPath(host("c/My Projects"), dos), dosOk);
  EXPECT_EQ(dos, "C:\\MYPROJ~1");
  ASSERT_EQ(dosToHostPath(dos + "\\NEW.TXT", back), dosOk);
  EXPECT_EQ(back, host("c/My Projects/new.txt"));
  EXPECT_EQ(dosFromHostPath("/proc", dos), errPathNotFound);

  // Command-line arguments: host paths as the shell completes them, of files
  // that exist (in any case) or are to be made; DOS paths stay as typed.
  makeFile("c/My Projects/menu.txt");
  makeFile("c/COMLIST.TXT");
  const std::pair<std::string, std::string> arguments[] = {
      {host("c/My Projects/menu.txt"), "C:\\MYPROJ~1\\MENU.TXT"},
      {host("c/My Projects/Menu.Txt"), "C:\\MYPROJ~1\\MENU.TXT"},
      {host("c/My Projects/new.txt"), "C:\\MYPROJ~1\\NEW.TXT"},
      {host("c") + "/", "C:\\"},
      {host("c/none/new.txt"), host("c/none/new.txt")},
      {"D:\\MENUS\\APPS.TXT", "D:\\MENUS\\APPS.TXT"},
      {"sub\\apps.txt", "sub\\apps.txt"},
      {"apps.txt", "C:\\APPS.TXT"},
      {"comlist.txt", "C:\\COMLIST.TXT"},
  };
  for (const auto& [argument, expected] : arguments) EXPECT_EQ(dosPathOfArgument(argument), expected) << argument;
}

// A file carried into another directory is named there by its own host
// name: the alias that directory gave it, or the one it will give it, never
// the entry that holds the source's alias there. Creating that name makes
// the source's host name.
TEST_F(DosDisk, ACarriedFileIsNamedByTheDestinationsOwnAlias) {
  makeDir("c/src");
  makeDir("c/dst");
  makeFile("c/src/report_2024.txt", "new");
  makeFile("c/dst/report_2023.txt", "old");
  std::string path;
  ASSERT_EQ(dosCarriedPath("C:\\SRC\\REPORT~1.TXT", "C:\\DST", path), dosOk);
  EXPECT_EQ(path, "C:\\DST\\REPORT~2.TXT");
  uint16_t handle = 0;
  ASSERT_EQ(dosCreateNewLike(path, "C:\\SRC\\REPORT~1.TXT", 0, handle), dosOk);
  EXPECT_EQ(dosClose(handle), dosOk);
  EXPECT_TRUE(std::filesystem::exists(host("c/dst/report_2024.txt")));
  EXPECT_EQ(readHost("c/dst/report_2023.txt"), "old");
  // Known now: the same name, found rather than given; and from the root.
  ASSERT_EQ(dosCarriedPath("C:\\SRC\\REPORT~1.TXT", "C:\\DST\\", path), dosOk);
  EXPECT_EQ(path, "C:\\DST\\REPORT~2.TXT");
  ASSERT_EQ(dosCarriedPath("C:\\SRC\\REPORT~1.TXT", "C:\\", path), dosOk);
  EXPECT_EQ(path, "C:\\REPORT~1.TXT");
  EXPECT_EQ(dosCarriedPath("C:\\SRC\\GONE.TXT", "C:\\DST", path), errFileNotFound);
  EXPECT_EQ(dosCarriedPath("C:\\SRC\\REPORT~1.TXT", "C:\\NOWHERE", path), errPathNotFound);
  EXPECT_EQ(dosCarriedPath("C:\\SRC\\REPORT~1.TXT", "C:\\DST\\REPORT~1.TXT", path), errPathNotFound);
}

// A file named on the command line that does not exist yet is made under
// the host name typed, a long one too, and found again under its DOS path;
// a name that only differs in case stays with the file on disk.
TEST_F(DosDisk, ArgumentFilesKeepTheNameTyped) {
  makeDir("c/x");
  makeFile("c/x/COMLIST.TXT", "old");
  const std::string typed[] = {"MyConf.txt", "Long Config Name.cfg", "two.dots.txt", "comlist.txt"};
  for (const std::string& name : typed) {
    const std::string path = dosPathOfArgument(host("c/x/" + name));
    ASSERT_EQ(dosReplaceFile(path, name), dosOk) << name << " " << path;
    uint16_t handle = 0;
    ASSERT_EQ(dosOpen(path, openRead, handle), dosOk) << name;
    char data[32] = {};
    uint16_t done = 0;
    dosRead(handle, data, sizeof data, done);
    dosClose(handle);
    EXPECT_EQ(std::string(data, done), name) << path;
  }
  EXPECT_EQ(hostNames("c/x"), (std::vector<std::string>{"COMLIST.TXT", "Long Config Name.cfg", "MyConf.txt",
                                                         "two.dots.txt"}));
  EXPECT_EQ(readHost("c/x/COMLIST.TXT"), "comlist.txt");
}
