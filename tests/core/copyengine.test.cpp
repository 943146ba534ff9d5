// The copy engine on a real file system: contents, attributes and dates,
// the overwrite question, copies onto the source itself, a disk that fills
// up and a read error in the middle of the source.
#include "filecmds/copyengine.h"

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <future>
#include <thread>

#include "filecmds/transfer.h"
#include "platform/termination.h"
#include "transferfixture.h"

namespace {

using CopyEngine = TransferTest;

TEST_F(CopyEngine, CopiesContentsAttributesAndTheGivenDate) {
  struct Case {
    size_t size;
    uint8_t attrib;
  };
  // Empty, the fixed buffer's size and one past it, one system piece and
  // one past it, and a file of several pieces; plain, hidden, system and
  // read-only sources, with and without the archive bit.
  const Case cases[] = {
      {0, attrArchive},
      {8192, attrArchive},
      {8193, attrHidden | attrArchive},
      {65500, attrSystem},
      {65501, attrReadOnly | attrArchive},
      {200000, attrReadOnly | attrHidden | attrSystem},
  };
  const uint16_t date = (21 << 9) | (2 << 5) | 3;    // 2001-02-03
  const uint16_t time = (4 << 11) | (5 << 5) | 3;    // 04:05:06
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    const std::string content = pattern(c.size);
    write("c/src.dat", content);
    ASSERT_EQ(dosSetAttr("C:\\SRC.DAT", c.attrib), dosOk);
    ASSERT_TRUE(copyFile("C:\\SRC.DAT", "D:\\DST.DAT", date, time, false));
    EXPECT_EQ(read("d/dst.dat"), content);
    const DosSearchRec copy = find("D:\\DST.DAT");
    EXPECT_EQ(copy.attrib, c.attrib);
    EXPECT_EQ(copy.date, date);
    EXPECT_EQ(copy.time, time);
    EXPECT_EQ(arenaFreeBytes(), arenaTotalBytes()) << "the buffer is released";
    dosSetAttr("C:\\SRC.DAT", attrArchive);
    dosSetAttr("D:\\DST.DAT", attrArchive);
    dosDelete("D:\\DST.DAT");
  }
  EXPECT_TRUE(allKeysUsed());
}

TEST_F(CopyEngine, DateZeroKeepsTheTimeOfWriting) {
  write("c/old.txt", "old");
  stamp("c/old.txt", 1999, 1, 1, 12, 0);
  ASSERT_TRUE(copyFile("C:\\OLD.TXT", "D:\\OLD.TXT", 0, 0, false));
  const DosSearchRec copy = find("D:\\OLD.TXT");
  EXPECT_EQ(1980 + (copy.date >> 9), dosGetDate().year);
}

TEST_F(CopyEngine, AFileLargerThanMemoryGoesThroughInRounds) {
  setenv("VELTRANO_DOS_MEMORY_KB", "64", 1);
  arenaReset();
  void* held = nullptr;
  uint32_t largest = 0;
  ASSERT_EQ(arenaAllocate(20000, held, largest), dosOk);
  const std::string content = pattern(1000003);
  write("c/big.dat", content);
  ASSERT_TRUE(copyFile("C:\\BIG.DAT", "D:\\BIG.DAT", 0, 0, false));
  EXPECT_EQ(read("d/big.dat"), content);
  arenaFree(held);
  EXPECT_EQ(arenaFreeBytes(), arenaTotalBytes());
}

TEST_F(CopyEngine, AnExistingDestinationIsAskedAboutOnce) {
  write("c/a.txt", "new contents");
  write("d/a.txt", "old");
  keys({keyEsc});
  EXPECT_FALSE(copyFile("C:\\A.TXT", "D:\\A.TXT", 0, 0, false));
  EXPECT_EQ(read("d/a.txt"), "old");
  EXPECT_TRUE(allKeysUsed());

  keys({'Y'});
  EXPECT_TRUE(copyFile("C:\\A.TXT", "D:\\A.TXT", 0, 0, false));
  EXPECT_EQ(read("d/a.txt"), "new contents");
  EXPECT_TRUE(allKeysUsed());
  // The question's box is gone and the message line says what is copied.
  EXPECT_EQ(row(messageRow).substr(0, 23), " Copying file C:\\A.TXT ");
  EXPECT_EQ(consoleGrid().at(messageRow, 1).attr, 0x07);
  EXPECT_EQ(consoleGrid().at(messageRow, 14).attr, 0x0E);

  write("c/a.txt", "third");
  EXPECT_TRUE(copyFile("C:\\A.TXT", "D:\\A.TXT", 0, 0, true));
  EXPECT_EQ(read("d/a.txt"), "third");
  EXPECT_TRUE(allKeysUsed());
}

TEST_F(CopyEngine, NothingToReadOrNowhereToWriteFailsQuietly) {
  write("c/a.txt", "a");
  write("d/ro.txt", "kept");
  ASSERT_EQ(dosSetAttr("D:\\RO.TXT", attrReadOnly), dosOk);
  EXPECT_FALSE(copyFile("C:\\MISSING.TXT", "D:\\MISSING.TXT", 0, 0, true));
  EXPECT_FALSE(exists("d/missing.txt"));
  EXPECT_FALSE(copyFile("C:\\A.TXT", "D:\\RO.TXT", 0, 0, true));
  EXPECT_EQ(read("d/ro.txt"), "kept");
  EXPECT_FALSE(copyFile("C:\\A.TXT", "D:\\NODIR\\A.TXT", 0, 0, true));
  EXPECT_TRUE(allKeysUsed());
}

TEST_F(CopyEngine, ACopyOntoItselfKeepsTheFileAndFails) {
  const std::string content = pattern(100000);
  write("c/self.dat", content);
  write("c/My Report.txt", content);
  fs::create_hard_link(root / "c/self.dat", root / "c/link.dat");
  struct Case {
    const char* source;
    const char* destination;
  };
  const Case cases[] = {
      {"C:\\SELF.DAT", "C:\\SELF.DAT"},
      {"C:\\SELF.DAT", "c:\\sub\\..\\self.dat"},
      {"C:\\SELF.DAT", "E:\\SELF.DAT"},  // E: maps C:'s directory again
      {"C:\\SELF.DAT", "C:\\LINK.DAT"},
      {"C:\\MYREPO~1.TXT", "E:\\MYREPO~1.TXT"},
  };
  fs::create_directory(root / "c/sub");
  for (const Case& c : cases)
    for (bool overwrite : {false, true}) {
      SCOPED_TRACE(std::string(c.destination) + (overwrite ? " overwrite" : " ask"));
      EXPECT_FALSE(copyFile(c.source, c.destination, 0, 0, overwrite));
      EXPECT_EQ(read("c/self.dat"), content);
      EXPECT_EQ(read("c/My Report.txt"), content);
    }
  EXPECT_TRUE(allKeysUsed()) << "no overwrite question for the file itself";
}

// System call faults for a child: the first of the watched calls moves at
// most firstLength bytes, a short count as the kernel may give; the second
// (and every later one) fails with EIO, as a bad sector after the first
// piece would. The refused call fails with EXDEV, as where the file systems
// cannot copy inside the kernel.
struct SyscallFaults {
  int watched;           // system call number, -1: none
  int lengthArg;         // its byte count
  uint32_t minLength;    // smaller calls (a time zone file, say) pass
  uint32_t firstLength;  // the most the first call moves
  int refused;           // -1: none
};
constexpr SyscallFaults kernelCopyRefused{-1, 0, 0, 0, __NR_copy_file_range};

// A thread made before the filter, so outside it, answers for the watched
// calls, making the first itself. False when filters are not allowed.
bool installFaults(const SyscallFaults& plan) {
  const auto refused = static_cast<uint32_t>(plan.refused);
  const auto watched = static_cast<uint32_t>(plan.watched);
  const auto length = static_cast<uint32_t>(offsetof(seccomp_data, args) + 8 * plan.lengthArg);
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, refused, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EXDEV),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, watched, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, length),
      BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, plan.minLength, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  std::promise<int> listenerReady;
  std::thread([plan, listener = listenerReady.get_future()]() mutable {
    const int fd = listener.get();
    for (bool first = true;; first = false) {
      seccomp_notif call{};
      while (ioctl(fd, SECCOMP_IOCTL_NOTIF_RECV, &call) != 0)
        if (errno != EINTR) return;
      seccomp_notif_resp answer{};
      answer.id = call.id;
      answer.error = -EIO;
      if (first) {
        __u64* a = call.data.args;
        a[plan.lengthArg] = std::min<__u64>(a[plan.lengthArg], plan.firstLength);
        answer.val = syscall(call.data.nr, a[0], a[1], a[2], a[3], a[4], a[5]);
        answer.error = answer.val < 0 ? -errno : 0;
      }
      ioctl(fd, SECCOMP_IOCTL_NOTIF_SEND, &answer);
    }
  }).detach();
  sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
  const long fd = prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0
                      ? -1
                      : syscall(__NR_seccomp, SECCOMP_SET_MODE_FILTER,
                                SECCOMP_FILTER_FLAG_NEW_LISTENER, &program);
  listenerReady.set_value(static_cast<int>(fd));
  return fd >= 0;
}

// A disk that fills up: the file size limit makes the platform's writes
// come back short, as a full disk does (the file services ignore SIGXFSZ).
TEST_F(CopyEngine, AFullDiskLeavesNoPartialCopyAndAsksForANewDisk) {
  write("c/big.dat", pattern(300000));
  for (const bool kernelCopies : {true, false}) {
    SCOPED_TRACE(kernelCopies ? "the kernel copies" : "reads and writes");
    const int result = inChild([kernelCopies] {
      if (!kernelCopies && !installFaults(kernelCopyRefused)) return 99;
      rlimit limit{100000, 100000};
      setrlimit(RLIMIT_FSIZE, &limit);
      keys({'Y', keyEsc});  // a new disk, which is full as well; then give up
      const bool copied = copyFile("C:\\BIG.DAT", "D:\\BIG.DAT", 0, 0, false);
      return (copied ? 1 : 0) | (allKeysUsed() ? 0 : 2);
    });
    if (result == 99) GTEST_SKIP() << "system call filters are not allowed here";
    EXPECT_EQ(result, 0) << "bit 0: reported as copied; bit 1: not asked twice";
    EXPECT_FALSE(exists("d/big.dat"));
    EXPECT_EQ(read("c/big.dat"), pattern(300000));
  }
}

// Copy after "Yes", Back up and a move across drives replace a file only
// with a complete copy: a disk that fills up (a small file system of its
// own where one can be mounted, else a file-size limit), a read error or a
// termination signal leaves the old file byte for byte, and no temporary
// file beside it.
TEST_F(CopyEngine, AFailedOverwriteKeepsTheOldFile) {
  const std::string old = pattern(20000);
  struct SmallDisk {
    fs::path at;
    bool mounted = mount("tmpfs", at.c_str(), "tmpfs", 0, "size=128k") == 0;
    ~SmallDisk() {
      if (mounted) umount2(at.c_str(), MNT_DETACH);
    }
  } disk{root / "d"};
  const bool mounted = disk.mounted;
  struct Case {
    const char* name;
    size_t size;           // of the new contents: the full disk's do not fit
    SyscallFaults faults;  // watched -1: none
    bool terminate;
  };
  const Case cases[] = {
      {"a full disk", 300000, {-1, 0, 0, 0, -1}, false},
      {"a read error", 100000, {__NR_read, 2, 32768, 40000, __NR_copy_file_range}, false},
      // A small file read whole in one pass: its first read comes back
      // short, the next one fails.
      {"a read error in a small file", 7000, {__NR_read, 2, 4097, 3000, __NR_copy_file_range}, false},
      {"a termination signal", 100000, {-1, 0, 0, 0, -1}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write("c/big.dat", pattern(c.size));
    write("d/big.dat", old);
    struct stat before {};
    stat((root / "d/big.dat").c_str(), &before);
    const bool diskFull = c.faults.watched < 0 && !c.terminate;
    const int result = inChild([&] {
      if (c.faults.watched >= 0 && !installFaults(c.faults)) return 99;
      if (diskFull && !mounted) {
        rlimit limit{100000, 100000};
        setrlimit(RLIMIT_FSIZE, &limit);
      }
      if (c.terminate) noteTermination(SIGTERM);
      if (diskFull) keys({'Y', keyEsc});  // a new disk, full as well; then give up
      const bool copied = copyFile("C:\\BIG.DAT", "D:\\BIG.DAT", 0, 0, true);
      return (copied ? 1 : 0) | (allKeysUsed() ? 0 : 2);
    });
    if (result == 99) GTEST_SKIP() << "system call filters are not allowed here";
    EXPECT_EQ(result, 0) << "bit 0: reported as copied; bit 1: the wrong questions";
    EXPECT_EQ(read("d/big.dat"), old);
    struct stat after {};
    stat((root / "d/big.dat").c_str(), &after);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the very same file";
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(root / "d")) left.push_back(entry.path().filename());
    EXPECT_EQ(left, std::vector<std::string>{"big.dat"});
  }
}

TEST_F(CopyEngine, AMoveAcrossDrivesKeepsTheSourceWhenTheCopyFails) {
  write("c/big.dat", pattern(300000));
  show("C:\\", 0);
  const int result = inChild([] {
    rlimit limit{100000, 100000};
    setrlimit(RLIMIT_FSIZE, &limit);
    keys({keyEsc});  // to the new-disk question
    transferPlain("C:\\", "D:\\BIG.DAT", false, indexOf(0, "BIG.DAT"), transferMove);
    if (message() != "BIG.DAT not moved: Insufficient disk space. Press any key.") return 2;
    return allKeysUsedButMessages() ? 0 : 1;
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(read("c/big.dat"), pattern(300000));
  EXPECT_FALSE(exists("d/big.dat"));

  transferPlain("C:\\", "D:\\BIG.DAT", false, indexOf(0, "BIG.DAT"), transferMove);
  EXPECT_FALSE(exists("c/big.dat"));
  EXPECT_EQ(read("d/big.dat"), pattern(300000));
}

// After the first piece has been copied and the destination made.
TEST_F(CopyEngine, AReadErrorInTheMiddleFailsTheCopyAndTheMove) {
  struct Case {
    const char* name;
    size_t size;
    const char* memoryKb;  // the arena: a small one makes the reads several
    SyscallFaults faults;
  };
  const Case cases[] = {
      {"the kernel copies", 100000, "512", {__NR_copy_file_range, 4, 0, 40000, -1}},
      {"reads and writes where the kernel cannot copy", 100000, "64",
       {__NR_read, 2, 32768, UINT32_MAX, __NR_copy_file_range}},
      {"the fixed buffer", 8192, "512", {__NR_read, 2, 8192, UINT32_MAX, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write("c/bad.dat", pattern(c.size));
    setenv("VELTRANO_DOS_MEMORY_KB", c.memoryKb, 1);
    arenaReset();
    show("C:\\", 0);
    const int result = inChild([&c] {
      if (!installFaults(c.faults)) return 99;
      int failures = 0;
      uint16_t failure = dosOk;
      if (copyFile("C:\\BAD.DAT", "D:\\BAD.DAT", 0, 0, false, &failure)) failures |= 1;
      if (failure != errReadFault) failures |= 4;
      // No question, only the message at the end, which names the reason.
      transferPlain("C:\\", "D:\\BAD.DAT", false, indexOf(0, "BAD.DAT"), transferMove);
      if (message() != "BAD.DAT not moved: Read fault. Press any key.") failures |= 8;
      return failures | (allKeysUsedButMessages() ? 0 : 2);
    });
    if (result == 99) GTEST_SKIP() << "system call filters are not allowed here";
    EXPECT_EQ(result, 0) << "bit 0: reported as copied; bit 1: asked something; bit 2: another reason; "
                            "bit 3: no message";
    EXPECT_FALSE(exists("d/bad.dat"));
    EXPECT_EQ(read("c/bad.dat"), pattern(c.size));
  }
}

// Across file systems that cannot copy inside the kernel, the arena block
// carries the data, in one pass or in several.
TEST_F(CopyEngine, WhereTheKernelCannotCopyTheBufferCarriesTheData) {
  write("c/one.dat", pattern(200000));
  write("c/many.dat", pattern(1000003));
  const int result = inChild([] {
    if (!installFaults(kernelCopyRefused)) return 99;
    int failures = copyFile("C:\\ONE.DAT", "D:\\ONE.DAT", 0, 0, false) ? 0 : 1;
    setenv("VELTRANO_DOS_MEMORY_KB", "64", 1);
    arenaReset();
    if (!copyFile("C:\\MANY.DAT", "D:\\MANY.DAT", 0, 0, false)) failures |= 2;
    return failures;
  });
  if (result == 99) GTEST_SKIP() << "system call filters are not allowed here";
  EXPECT_EQ(result, 0) << "bit 0: one pass failed; bit 1: several passes failed";
  EXPECT_EQ(read("d/one.dat"), pattern(200000));
  EXPECT_EQ(read("d/many.dat"), pattern(1000003));
}

}  // namespace
