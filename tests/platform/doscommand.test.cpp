// A command over many files (dosBeginCommand): directories found once and
// reused, and never used to reach a file through a directory that its DOS
// path no longer names.
#include <sys/stat.h>
#include <sys/xattr.h>

#include <filesystem>

#include "dos_fixture.h"

namespace fs = std::filesystem;

namespace {

// Every call of a command on a file below a directory that was renamed
// away after the command found it: each fails as for a path that is not
// there, and nothing in the directory, now under its new name, changes.
// The directory is reached directly, and through a link (which is never
// held open: its calls go through the host path).
TEST_F(DosDisk, ACommandNeverReachesADirectoryRenamedAwayMeanwhile) {
  struct Case {
    const char* what;
    const char* src;  // below the temporary folder, named on C: by srcDos and dstDos
    const char* dst;
    const char* srcDos;
    const char* dstDos;
  } cases[] = {
      {"a directory", "c/s1", "c/t1", "C:\\S1\\", "C:\\T1\\"},
      {"a link to a directory", "elsewhere/s2", "elsewhere/t2", "C:\\S2\\", "C:\\T2\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string src = c.src, dst = c.dst, srcDos = c.srcDos, dstDos = c.dstDos;
    makeDir(src);
    makeDir(dst);
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"}) makeFile(src + "/" + name, name);
    if (src.rfind("c/", 0) != 0) {
      fs::create_directory_symlink(host(src), host("c/" + fs::path(src).filename().string()));
      fs::create_directory_symlink(host(dst), host("c/" + fs::path(dst).filename().string()));
    }
    const DosCommandScope command;
    // The command finds both directories, and works in them.
    uint16_t handle = 0;
    ASSERT_EQ(dosSetAttr(srcDos + "A.TXT", attrArchive | attrHidden), dosOk);
    ASSERT_EQ(dosCreateNew(dstDos + "A.TXT", 0, handle), dosOk);
    ASSERT_EQ(dosClose(handle), dosOk);

    const std::string movedSrc = src + "-moved", movedDst = dst + "-moved";
    fs::rename(host(src), host(movedSrc));
    fs::rename(host(dst), host(movedDst));
    uint8_t attrib = 0;
    EXPECT_EQ(dosDelete(srcDos + "B.TXT"), errPathNotFound);
    EXPECT_EQ(dosSetAttr(srcDos + "C.TXT", attrHidden), errPathNotFound);
    EXPECT_EQ(dosGetAttr(srcDos + "C.TXT", attrib), errPathNotFound);
    EXPECT_EQ(dosOpen(srcDos + "C.TXT", openRead, handle), errPathNotFound);
    EXPECT_EQ(dosRename(srcDos + "D.TXT", "C:\\D.TXT"), errPathNotFound);
    EXPECT_EQ(dosCreateNew(dstDos + "B.TXT", 0, handle), errPathNotFound);
    EXPECT_EQ(dosCreate(dstDos + "A.TXT", 0, handle), errPathNotFound);

    EXPECT_EQ(hostNames(movedSrc), (std::vector<std::string>{"a.txt", "b.txt", "c.txt", "d.txt"}));
    char value[16];
    EXPECT_LT(getxattr(host(movedSrc + "/c.txt").c_str(), "user.DOSATTRIB", value, sizeof value), 0);
    EXPECT_EQ(hostNames(movedDst), std::vector<std::string>{"a.txt"});
    EXPECT_EQ(readHost(movedDst + "/a.txt"), "");
    EXPECT_FALSE(fs::exists(host("c/d.txt")));

    // A directory that takes the old name is what the DOS path names now.
    makeDir(src);
    makeFile(src + "/b.txt", "new b");
    EXPECT_EQ(dosDelete(srcDos + "B.TXT"), dosOk);
    EXPECT_FALSE(fs::exists(host(src + "/b.txt")));
    EXPECT_EQ(readHost(movedSrc + "/b.txt"), "b.txt");
  }
}

// Inside a command the files are found as outside one: names made, removed
// and renamed by the command itself, and by others, between its calls.
TEST_F(DosDisk, ACommandSeesChangesBetweenItsCalls) {
  makeDir("c/dir");
  makeFile("c/dir/Long Name.txt", "long");
  makeFile("c/dir/short.txt", "short");
  const DosCommandScope command;
  uint8_t attrib = 0;
  ASSERT_EQ(dosGetAttr("C:\\DIR\\LONGNA~1.TXT", attrib), dosOk);
  // Another program adds a file and removes one.
  makeFile("c/dir/later.txt", "later");
  fs::remove(host("c/dir/short.txt"));
  EXPECT_EQ(dosGetAttr("C:\\DIR\\LATER.TXT", attrib), dosOk);
  EXPECT_EQ(dosGetAttr("C:\\DIR\\SHORT.TXT", attrib), errFileNotFound);
  // The command's own changes.
  EXPECT_EQ(dosRename("C:\\DIR\\LATER.TXT", "C:\\DIR\\NOW.TXT"), dosOk);
  EXPECT_EQ(dosGetAttr("C:\\DIR\\LATER.TXT", attrib), errFileNotFound);
  EXPECT_EQ(dosGetAttr("C:\\DIR\\NOW.TXT", attrib), dosOk);
  EXPECT_EQ(dosDelete("C:\\DIR\\NOW.TXT"), dosOk);
  EXPECT_EQ(dosGetAttr("C:\\DIR\\NOW.TXT", attrib), errFileNotFound);
  // A directory the command renames is no longer found under its old name.
  ASSERT_EQ(dosRename("C:\\DIR", "C:\\OTHER"), dosOk);
  EXPECT_EQ(dosGetAttr("C:\\DIR\\LONGNA~1.TXT", attrib), errPathNotFound);
  EXPECT_EQ(dosGetAttr("C:\\OTHER\\LONGNA~1.TXT", attrib), dosOk);
  EXPECT_EQ(readHost("c/other/Long Name.txt"), "long");
}

// A command follows the directories it works in, knowing their names
// without reading them again while every change there is its own. Any
// change of its own, of every kind, followed by another program's new
// file: that file is found all the same, and a name the command gave
// before anyone made it is not taken for free once someone has.
TEST_F(DosDisk, ACommandFindsNamesMadeByOthersBesideItsOwnChanges) {
  struct Case {
    const char* what;
    uint16_t (*change)(const std::string& dir, const std::string& src);
  } cases[] = {
      {"a new file",
       [](const std::string& dir, const std::string&) {
         uint16_t handle = 0;
         const uint16_t err = dosCreateNew(dir + "NEW.TXT", 0, handle);
         return err ? err : dosClose(handle);
       }},
      {"a new file given up",
       [](const std::string& dir, const std::string&) {
         uint16_t handle = 0;
         const uint16_t err = dosCreateNew(dir + "NEW.TXT", 0, handle);
         return err ? err : dosDiscard(handle);
       }},
      {"a copy under its source's name",
       [](const std::string& dir, const std::string& src) {
         std::string target;
         uint16_t in = 0, out = 0;
         if (uint16_t err = dosCarriedPath(src + "IN.TXT", dir, target)) return err;
         if (uint16_t err = dosOpen(src + "IN.TXT", openRead, in)) return err;
         const uint16_t err = dosCreateNewLike(target, src + "IN.TXT", 0, out);
         dosClose(in);
         return err ? err : dosClose(out);
       }},
      {"a file replaced",
       [](const std::string& dir, const std::string&) {
         uint16_t handle = 0, done = 0;
         if (uint16_t err = dosCreateReplacing(dir + "OLD.TXT", dir + "OLD.TXT", 0, handle)) return err;
         dosWrite(handle, "new", 3, done);
         return dosClose(handle);
       }},
      {"a replacement given up",
       [](const std::string& dir, const std::string&) {
         uint16_t handle = 0;
         const uint16_t err = dosCreateReplacing(dir + "OLD.TXT", dir + "OLD.TXT", 0, handle);
         return err ? err : dosDiscard(handle);
       }},
      {"a rename within", [](const std::string& dir, const std::string&) { return dosRename(dir + "OLD.TXT", dir + "NEW.TXT"); }},
      {"a rename in", [](const std::string& dir, const std::string& src) { return dosRename(src + "IN.TXT", dir + "IN.TXT"); }},
      {"a rename out", [](const std::string& dir, const std::string& src) { return dosRename(dir + "OLD.TXT", src + "OLD.TXT"); }},
      {"a delete", [](const std::string& dir, const std::string&) { return dosDelete(dir + "OLD.TXT"); }},
      {"a directory made", [](const std::string& dir, const std::string&) { return dosMkDir(dir + "SUB"); }},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string tag = std::to_string(n++);
    const std::string dir = "c/d" + tag, src = "c/s" + tag;
    const std::string dirDos = "C:\\D" + tag + "\\", srcDos = "C:\\S" + tag + "\\";
    makeDir(dir);
    makeDir(src);
    makeFile(dir + "/old.txt", "old");
    makeFile(src + "/in.txt", "in");
    // Both directories were listed before the command, as a window lists them.
    list(dirDos + "*.*", 0);
    list(srcDos + "*.*", 0);
    const DosCommandScope command;
    uint8_t attrib = 0;
    ASSERT_EQ(dosGetAttr(dirDos + "OLD.TXT", attrib), dosOk);
    ASSERT_EQ(c.change(dirDos, srcDos), dosOk);
    EXPECT_EQ(dosGetAttr(dirDos + "NONE.TXT", attrib), errFileNotFound);
    makeFile(dir + "/other.txt", "other");
    EXPECT_EQ(dosGetAttr(dirDos + "OTHER.TXT", attrib), dosOk);
  }
  // A name given to a file before it exists, then made by someone else.
  makeDir("c/src");
  makeDir("c/dst");
  makeFile("c/src/in.txt", "ours");
  list("C:\\DST\\*.*", 0);
  const DosCommandScope command;
  std::string target;
  uint16_t in = 0, out = 0;
  uint8_t attrib = 0;
  ASSERT_EQ(dosGetAttr("C:\\DST\\NONE.TXT", attrib), errFileNotFound);
  ASSERT_EQ(dosCarriedPath("C:\\SRC\\IN.TXT", "C:\\DST\\", target), dosOk);
  EXPECT_EQ(target, "C:\\DST\\IN.TXT");
  makeFile("c/dst/in.txt", "theirs");
  EXPECT_EQ(dosGetAttr(target, attrib), dosOk);
  ASSERT_EQ(dosOpen("C:\\SRC\\IN.TXT", openRead, in), dosOk);
  EXPECT_EQ(dosCreateNewLike(target, "C:\\SRC\\IN.TXT", 0, out), errFileExists);
  dosClose(in);
  EXPECT_EQ(readHost("c/dst/in.txt"), "theirs");
}

// The copy makes the name it was given without looking it up again only
// while nothing changed: here another program made a file under another
// spelling of that DOS name just before, which the copy must not stand
// beside.
TEST_F(DosDisk, ANameGivenBeforeItsFileIsFoundAgainAfterAChange) {
  makeDir("c/src");
  makeDir("c/dst");
  makeFile("c/src/in.txt", "ours");
  makeFile("c/src/two.txt", "ours");
  list("C:\\DST\\*.*", 0);
  const DosCommandScope command;
  std::string target;
  uint16_t in = 0, out = 0;
  // Unchanged: the file is made under the name given.
  ASSERT_EQ(dosCarriedPath("C:\\SRC\\TWO.TXT", "C:\\DST\\", target), dosOk);
  ASSERT_EQ(dosOpen("C:\\SRC\\TWO.TXT", openRead, in), dosOk);
  ASSERT_EQ(dosCreateNewLike(target, "C:\\SRC\\TWO.TXT", 0, out), dosOk);
  dosClose(out);
  dosClose(in);
  EXPECT_TRUE(fs::exists(host("c/dst/two.txt")));

  ASSERT_EQ(dosCarriedPath("C:\\SRC\\IN.TXT", "C:\\DST\\", target), dosOk);
  EXPECT_EQ(target, "C:\\DST\\IN.TXT");
  ASSERT_EQ(dosOpen("C:\\SRC\\IN.TXT", openRead, in), dosOk);
  makeFile("c/dst/IN.TXT", "theirs");
  EXPECT_EQ(dosCreateNewLike(target, "C:\\SRC\\IN.TXT", 0, out), errFileExists);
  dosClose(in);
  EXPECT_EQ(readHost("c/dst/IN.TXT"), "theirs");
  EXPECT_FALSE(fs::exists(host("c/dst/in.txt")));
}

// A copy or move finds its source once for the destination's name and
// then opens or renames it without finding it again; once anything
// changed in the directory meanwhile, the source is found afresh: here
// another program renamed it to another spelling of the same DOS name.
TEST_F(DosDisk, ASourceFoundForItsDestinationIsFoundAgainAfterAChange) {
  struct Case {
    const char* what;
    uint16_t (*use)(const std::string& source, const std::string& target);
  } cases[] = {
      {"opened",
       [](const std::string& source, const std::string&) {
         uint16_t handle = 0;
         const uint16_t err = dosOpen(source, openRead, handle);
         return err ? err : dosClose(handle);
       }},
      {"renamed", [](const std::string& source, const std::string& target) { return dosRename(source, target); }},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string tag = std::to_string(n++);
    makeDir("c/s" + tag);
    makeDir("c/t" + tag);
    makeFile("c/s" + tag + "/a.txt", "source");
    const std::string source = "C:\\S" + tag + "\\A.TXT";
    list("C:\\S" + tag + "\\*.*", 0);
    const DosCommandScope command;
    std::string target;
    ASSERT_EQ(dosCarriedPath(source, "C:\\T" + tag + "\\", target), dosOk);
    fs::rename(host("c/s" + tag + "/a.txt"), host("c/s" + tag + "/A.TXT"));
    EXPECT_EQ(c.use(source, target), dosOk);
  }
  EXPECT_EQ(readHost("c/t1/A.TXT"), "source");
}

}  // namespace
