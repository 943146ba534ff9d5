// Data copied between handles, and a file-size limit met by the file
// services: a full disk for the caller, never the end of the program.
#include "platform/doscopy.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "dos_fixture.h"

namespace {

std::string pattern(size_t size) {
  std::string s(size, 0);
  for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>(i * 7 + i / 251);
  return s;
}

TEST_F(DosDisk, CopyDataGoesFromBothPositionsAndStopsAtTheEnd) {
  const std::string content = pattern(300000);
  makeFile("c/src.dat", content);
  uint16_t in = 0, out = 0;
  ASSERT_EQ(dosOpen("C:\\SRC.DAT", openRead, in), dosOk);
  ASSERT_EQ(dosCreate("D:\\DST.DAT", attrHidden, out), dosOk);
  uint32_t position = 0;
  uint16_t wrote = 0;
  ASSERT_EQ(dosSeek(in, 1000, seekSet, position), dosOk);
  ASSERT_EQ(dosWrite(out, "head", 4, wrote), dosOk);
  char buffer[4096];
  uint32_t done = 0;
  EXPECT_EQ(dosCopyData(in, out, 5000, buffer, sizeof buffer, done), dosOk);
  EXPECT_EQ(done, 5000u);
  EXPECT_EQ(dosCopyData(in, out, 1000000, buffer, sizeof buffer, done), dosOk);
  EXPECT_EQ(done, 300000u - 6000) << "up to the end of the source";
  EXPECT_EQ(dosCopyData(in, out, 1000000, buffer, sizeof buffer, done), dosOk);
  EXPECT_EQ(done, 0u);
  ASSERT_EQ(dosWrite(out, "tail", 4, wrote), dosOk);
  EXPECT_EQ(dosCopyData(in, 99, 10, buffer, sizeof buffer, done), errInvalidHandle);
  EXPECT_EQ(dosCopyData(99, out, 10, buffer, sizeof buffer, done), errInvalidHandle);
  EXPECT_EQ(dosClose(in), dosOk);
  EXPECT_EQ(dosClose(out), dosOk);
  EXPECT_EQ(readHost("d/dst.dat"), "head" + content.substr(1000) + "tail");
  uint8_t attrib = 0;
  EXPECT_EQ(dosGetAttr("D:\\DST.DAT", attrib), dosOk);
  EXPECT_EQ(attrib, attrHidden | attrArchive) << "written files are marked for back up";
}

// A sparse source: its holes stay holes in the copy, its data arrive whole
// wherever they lie, a hole at the end still gives the whole size, and a
// copy in several passes meets a hole at a pass's edge.
TEST_F(DosDisk, CopyDataKeepsTheHolesOfASparseSource) {
  constexpr off_t mb = 1 << 20;
  // No zero bytes in the data, so that where they end shows.
  const std::string head(5000, 'h'), middle(70000, 'm');
  const std::string source = host("c/sparse.dat");
  {
    const int fd = open(source.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pwrite(fd, head.data(), head.size(), 0), static_cast<ssize_t>(head.size()));
    ASSERT_EQ(pwrite(fd, middle.data(), middle.size(), 8 * mb), static_cast<ssize_t>(middle.size()));
    ASSERT_EQ(ftruncate(fd, 20 * mb), 0);
    close(fd);
  }
  for (const uint32_t pass : {uint32_t{20 << 20}, uint32_t{3 << 20}}) {
    SCOPED_TRACE(pass);
    uint16_t in = 0, out = 0;
    ASSERT_EQ(dosOpen("C:\\SPARSE.DAT", openRead, in), dosOk);
    ASSERT_EQ(dosCreate("D:\\SPARSE.DAT", 0, out), dosOk);
    char buffer[4096];
    uint32_t done = 0, total = 0;
    do {
      ASSERT_EQ(dosCopyData(in, out, pass, buffer, sizeof buffer, done), dosOk);
      total += done;
    } while (done == pass);
    EXPECT_EQ(total, 20u << 20);
    EXPECT_EQ(dosClose(in), dosOk);
    EXPECT_EQ(dosClose(out), dosOk);
    const std::string copied = host("d/sparse.dat");
    struct stat st {};
    ASSERT_EQ(stat(copied.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 20 * mb);
    EXPECT_LT(st.st_blocks * 512, 1 * mb) << "holes written out";
    const std::string data = readHost("d/sparse.dat");
    EXPECT_EQ(data.substr(0, head.size()), head);
    EXPECT_EQ(data.substr(8 * mb, middle.size()), middle);
    EXPECT_EQ(data.find_first_not_of('\0', head.size()), static_cast<size_t>(8 * mb));
    EXPECT_EQ(data.find_first_not_of('\0', 8 * mb + middle.size()), std::string::npos);
    ASSERT_EQ(dosDelete("D:\\SPARSE.DAT"), dosOk);
  }
}

// The limit stands for a full disk in tests; the program must survive it
// however it was started, so the child begins with SIGXFSZ at its default.
TEST_F(DosDisk, AFileSizeLimitGivesAFullDisk) {
  makeFile("c/src.dat", pattern(5000));
  fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    signal(SIGXFSZ, SIG_DFL);
    dosInitDrives();
    const rlimit limit{1000, 1000};
    setrlimit(RLIMIT_FSIZE, &limit);
    int failures = 0;
    uint16_t in = 0, out = 0, wrote = 0;
    const std::string data(2000, 'x');
    if (dosCreate("D:\\ONE.DAT", 0, out) != dosOk) _exit(64);
    if (dosWrite(out, data.data(), 2000, wrote) != errDiskFull || wrote != 1000) failures |= 1;
    if (dosWrite(out, data.data(), 10, wrote) != errDiskFull || wrote != 0) failures |= 2;
    dosClose(out);
    char buffer[4096];
    uint32_t done = 0;
    if (dosOpen("C:\\SRC.DAT", openRead, in) != dosOk || dosCreate("D:\\TWO.DAT", 0, out) != dosOk) _exit(64);
    if (dosCopyData(in, out, 5000, buffer, sizeof buffer, done) != errDiskFull || done != 1000) failures |= 4;
    _exit(failures);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "bit 0: a write past the limit; bit 1: one at the limit; bit 2: a copy";
}

}  // namespace
