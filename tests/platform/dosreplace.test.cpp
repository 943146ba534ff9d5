// A whole file replaced in one step: the new contents or the old file,
// never a file cut short.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "dos_fixture.h"

namespace {

// Replacing keeps the host's mixed-case name, its 0640 permission bits and the stored hidden and
// system attributes, and adds the archive bit; the single-name listing shows that no second name
// or temporary file is left behind.
TEST_F(DosDisk, ReplaceFileKeepsNameModeAndAttributes) {
  makeFile("c/ComList.Txt", "old contents\r\n");
  chmod(host("c/ComList.Txt").c_str(), 0640);
  ASSERT_EQ(dosSetAttr("C:\\COMLIST.TXT", attrHidden | attrSystem), dosOk);

  ASSERT_EQ(dosReplaceFile("C:\\COMLIST.TXT", "new\r\n"), dosOk);
  EXPECT_EQ(hostNames("c"), std::vector<std::string>{"ComList.Txt"}) << "no second name, no leftover";
  EXPECT_EQ(readHost("c/ComList.Txt"), "new\r\n");
  struct stat st {};
  ASSERT_EQ(stat(host("c/ComList.Txt").c_str(), &st), 0);
  // The 07777 mask keeps only the permission, set-id and sticky bits, so the file-type bits of
  // st_mode do not affect the comparison.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  uint8_t attrib = 0;
  ASSERT_EQ(dosGetAttr("C:\\COMLIST.TXT", attrib), dosOk);
  EXPECT_EQ(attrib, attrHidden | attrSystem | attrArchive);

  // A new file gets its name as every new DOS name does.
  ASSERT_EQ(dosReplaceFile("C:\\NEW.TXT", ""), dosOk);
  // A name that did not exist is created in lower case as "new.txt", next to the untouched
  // "ComList.Txt".
  EXPECT_EQ(hostNames("c"), (std::vector<std::string>{"ComList.Txt", "new.txt"}));
  EXPECT_EQ(readHost("c/new.txt"), "");
}

// Replacing through a symlink writes the link's target, and the link itself stays a link.
TEST_F(DosDisk, ReplaceFileFollowsALink) {
  makeDir("c/real");
  makeFile("c/real/target.txt", "old");
  ASSERT_EQ(symlink("real/target.txt", host("c/link.txt").c_str()), 0);
  ASSERT_EQ(dosReplaceFile("C:\\LINK.TXT", "new"), dosOk);
  EXPECT_TRUE(std::filesystem::is_symlink(host("c/link.txt")));
  EXPECT_EQ(readHost("c/real/target.txt"), "new");
}

// Each refusal leaves the old contents "keep": a read-only attribute, an open handle or a
// directory gives errAccessDenied, and a missing directory gives errPathNotFound.
TEST_F(DosDisk, ReplaceFileRefusesWhatCannotBeWritten) {
  makeFile("c/ro.txt", "keep");
  ASSERT_EQ(dosSetAttr("C:\\RO.TXT", attrReadOnly), dosOk);
  EXPECT_EQ(dosReplaceFile("C:\\RO.TXT", "lost"), errAccessDenied);
  EXPECT_EQ(readHost("c/ro.txt"), "keep");

  makeFile("c/open.txt", "keep");
  uint16_t handle = 0;
  ASSERT_EQ(dosOpen("C:\\OPEN.TXT", openRead, handle), dosOk);
  EXPECT_EQ(dosReplaceFile("C:\\OPEN.TXT", "lost"), errAccessDenied);
  dosClose(handle);
  EXPECT_EQ(readHost("c/open.txt"), "keep");

  makeDir("c/dir");
  EXPECT_EQ(dosReplaceFile("C:\\DIR", "lost"), errAccessDenied);
  EXPECT_EQ(dosReplaceFile("C:\\NODIR\\X.TXT", "lost"), errPathNotFound);
  // The sorted names hold no leftover from any of the refused attempts.
  EXPECT_EQ(hostNames("c"), (std::vector<std::string>{"dir", "open.txt", "ro.txt"}));
}

// A file-size limit stands for the full disk; the child starts with
// SIGXFSZ at its default, as the program may be started.
TEST_F(DosDisk, ReplaceFileOnAFullDiskKeepsTheOldFile) {
  makeFile("c/comlist.txt", "old contents\r\n");
  fflush(nullptr);
  // Output is flushed first so buffered text is not written twice, and the fork keeps the
  // file-size limit and the signal setting to the child alone.
  const pid_t pid = fork();
  if (pid == 0) {
    signal(SIGXFSZ, SIG_DFL);
    dosInitDrives();
    // The 100-byte limit is far below the 5000 bytes to be written, so the write must fail
    // partway.
    const rlimit limit{100, 100};
    setrlimit(RLIMIT_FSIZE, &limit);
    // The child exits with 0 only if errDiskFull came back; if SIGXFSZ ends the child, WIFEXITED
    // is false in the parent.
    _exit(dosReplaceFile("C:\\COMLIST.TXT", std::string(5000, 'x')) == errDiskFull ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(readHost("c/comlist.txt"), "old contents\r\n");
  EXPECT_EQ(hostNames("c"), std::vector<std::string>{"comlist.txt"});
}

}  // namespace
