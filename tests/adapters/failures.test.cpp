// What the adapters do when a step cannot be done: a destination that does
// not exist, a read-only archive, a full disk, a program not installed, an
// encrypted or damaged member, a stop signal. Archive and files stay
// byte-identical, no stage folder is left, no tool is left running or
// waiting for the user, and the first line on standard error says why.
#include <gtest/gtest.h>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "adapters/archivers.h"
#include "adapters/adapterrun.h"
#include "platform/dos.h"
#include "platform/names.h"
#include "support/testdir.h"

namespace fs = std::filesystem;

namespace {

using Args = std::vector<std::string>;

Args entries(const fs::path& dir) {
  Args names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

uint16_t arcCrc(const std::string& data) {
  uint16_t crc = 0;
  for (unsigned char c : data) {
    crc ^= c;
    for (int k = 0; k < 8; ++k) crc = static_cast<uint16_t>((crc >> 1) ^ ((crc & 1) ? 0xA001 : 0));
  }
  return crc;
}

void put16(std::string& s, uint32_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& s, uint32_t v) {
  put16(s, v & 0xFFFF);
  put16(s, v >> 16);
}

// Stored LZH (level 0) and ARC archives; a member whose name starts with
// "BAD" carries a wrong CRC.
std::string storedLzh(const std::vector<std::pair<std::string, std::string>>& members) {
  std::string out;
  for (const auto& [name, data] : members) {
    std::string body = "-lh0-";
    put32(body, static_cast<uint32_t>(data.size()));
    put32(body, static_cast<uint32_t>(data.size()));
    put16(body, 0x6000);
    put16(body, 0x5a8d);
    body += '\x20';
    body += '\0';
    body += static_cast<char>(name.size());
    body += name;
    put16(body, arcCrc(data) ^ (name.rfind("BAD", 0) == 0 ? 1 : 0));
    unsigned sum = 0;
    for (unsigned char c : body) sum += c;
    out += static_cast<char>(body.size());
    out += static_cast<char>(sum & 0xFF);
    out += body + data;
  }
  return out + '\0';
}

std::string storedArc(const std::vector<std::pair<std::string, std::string>>& members) {
  std::string out;
  for (const auto& [name, data] : members) {
    out += "\x1a\x02";
    std::string field = name;
    field.resize(13, '\0');
    out += field;
    put32(out, static_cast<uint32_t>(data.size()));
    put16(out, 0x5a8d);
    put16(out, 0x6000);
    put16(out, arcCrc(data) ^ (name.rfind("BAD", 0) == 0 ? 1 : 0));
    put32(out, static_cast<uint32_t>(data.size()));
    out += data;
  }
  return out + std::string("\x1a\0", 2);
}

class AdapterFailureTest : public AdapterFolders {
 protected:
  AdapterFailureTest() : AdapterFolders("adapterfail") {}
};

TEST_F(AdapterFailureTest, NothingChangesWhenTheDestinationIsMissingTheArchiveReadOnlyOrTheDiskFull) {
  const std::string big = patternedData(200000);
  for (const AdapterKind& k : adapterKinds) {
    SCOPED_TRACE(k.pack);
    const fs::path archive = root / k.archive();
    writeHostFile(src / "README.TXT", "archived");
    ASSERT_EQ(runAdapter(src, k.pack, joinedWords(k.update, {archive.string(), "README.TXT"})).status, 0);
    writeHostFile(src / "README.TXT", "the user's own");
    writeHostFile(src / "BIG.DAT", big);
    const std::string before = readHostFile(archive);
    const Args srcBefore = entries(src);
    const std::string dosArchive = "C:\\" + std::string(k.archive());

    struct Case {
      const char* what;
      fs::path dir;
      Args args;
      uint64_t fileSizeLimit;
      std::string firstLine;  // a prefix of it
    };
    const Case cases[] = {
        // Not into the current folder instead, over the user's README.TXT.
        {"missing destination", src, joinedWords(k.extract, {dosArchive, "C:\\NEWDIR\\", "README.TXT"}), 0,
         "Destination C:\\NEWDIR\\ does not exist"},
        {"missing host destination", src, joinedWords(k.extract, {archive.string(), (root / "gone").string(), "README.TXT"}),
         0, "Destination " + (root / "gone").string() + " does not exist"},
        {"add to a full disk", src, joinedWords(k.update, {dosArchive, "BIG.DAT"}), before.size() + 4096,
         "Archive " + dosArchive + " not changed"},
        {"move to a full disk", src, joinedWords(k.move, {dosArchive, "BIG.DAT"}), before.size() + 4096,
         "Archive " + dosArchive + " not changed"},
        {"delete on a full disk", root, joinedWords(k.remove, {dosArchive, "README.TXT"}), before.size() / 2,
         "Archive " + dosArchive + " not changed: the disk is full"},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      const bool packing = c.args[0] != k.extract[0];
      const AdapterOutcome outcome =
          runAdapter(c.dir, packing ? k.pack : k.unpack, c.args, AdapterOptions{c.fileSizeLimit});
      EXPECT_NE(outcome.status, 0);
      EXPECT_EQ(outcome.firstLine().substr(0, c.firstLine.size()), c.firstLine) << outcome.errors;
      EXPECT_EQ(readHostFile(archive), before);
      EXPECT_EQ(entries(src), srcBefore);
      EXPECT_EQ(readHostFile(src / "README.TXT"), "the user's own");
      EXPECT_EQ(readHostFile(src / "BIG.DAT"), big);
      EXPECT_EQ(entries(root), (Args{"out", "src", k.archive()}));
    }

    // Read-only as DOS marks it: neither added to, moved into nor deleted
    // from.
    fs::permissions(archive, fs::perms::owner_read | fs::perms::group_read);
    for (const Args& args : {joinedWords(k.update, {dosArchive, "BIG.DAT"}), joinedWords(k.move, {dosArchive, "BIG.DAT"}),
                             joinedWords(k.remove, {dosArchive, "README.TXT"})}) {
      SCOPED_TRACE(args[0]);
      const AdapterOutcome outcome = runAdapter(src, k.pack, args);
      EXPECT_NE(outcome.status, 0);
      EXPECT_EQ(outcome.firstLine(), "Archive " + dosArchive + " is read-only");
      EXPECT_EQ(readHostFile(archive), before);
      EXPECT_EQ(entries(src), srcBefore);
      EXPECT_EQ(entries(root), (Args{"out", "src", k.archive()}));
    }
    fs::remove(archive);
    fs::remove_all(src);
    fs::create_directories(src);
  }
}

TEST_F(AdapterFailureTest, AMissingProgramIsNamed) {
  writeHostFile(src / "A.TXT", "a");
  ASSERT_EQ(runAdapter(src, "pkzip", {"-u", (root / "t.zip").string(), "A.TXT"}).status, 0);
  // The destination holds the member's name in other case: the member
  // comes out through the stage, by unzip.
  writeHostFile(out / "a.txt", "kept");
  const std::string path = getenv("PATH");
  setenv("PATH", (root / "nothing-here").c_str(), 1);
  const AdapterOutcome unzip = runAdapter(root, "pkunzip", {"-x", (root / "t.zip").string(), out.string() + "/"});
  const AdapterOutcome zip = runAdapter(src, "pkzip", {"-u", (root / "t.zip").string(), "A.TXT"});
  const AdapterOutcome jlha = runAdapter(src, "lharc", {"u", (root / "t.lzh").string(), "A.TXT"});
  setenv("PATH", path.c_str(), 1);
  EXPECT_NE(unzip.status, 0);
  EXPECT_EQ(unzip.firstLine(), "unzip: program not found");
  EXPECT_EQ(zip.firstLine(), "zip: program not found");
  EXPECT_EQ(jlha.firstLine(), "jlha: program not found");
  EXPECT_EQ(entries(out), Args{"a.txt"});
  EXPECT_EQ(readHostFile(out / "a.txt"), "kept");
  EXPECT_EQ(entries(root), (Args{"out", "src", "t.zip"}));
}

TEST_F(AdapterFailureTest, DamagedMembersAreSkippedAndTheRestComeOut) {
  const std::vector<std::pair<std::string, std::string>> members = {
      {"GOOD1.TXT", "first good"}, {"BAD.TXT", "damaged on the way"}, {"GOOD2.TXT", "second good"}};
  std::vector<ZipEntry> zipped;
  for (const auto& [name, data] : members) zipped.push_back({name, data});
  std::string zip = storedZip(zipped);
  // The stored bytes of BAD.TXT changed after its CRC was taken.
  zip[zip.find("damaged on the way")] = 'D';
  const std::pair<const AdapterKind*, std::string> archives[] = {
      {&adapterKinds[0], zip}, {&adapterKinds[1], storedLzh(members)}, {&adapterKinds[2], storedArc(members)}};
  for (const auto& [k, bytes] : archives) {
    SCOPED_TRACE(k->unpack);
    fs::remove_all(out);
    fs::create_directories(out);
    writeHostFile(out / "BAD.TXT", "the user's own");
    const fs::path archive = root / k->archive();
    writeHostFile(archive, bytes);
    const AdapterOutcome outcome = runAdapter(root, k->unpack, joinedWords(k->extract, {archive.string(), out.string() + "/"}));
    EXPECT_NE(outcome.status, 0);
    EXPECT_EQ(outcome.firstLine(), "BAD.TXT is damaged: skipped") << outcome.errors;
    EXPECT_EQ(readHostFile(out / "BAD.TXT"), "the user's own");
    EXPECT_EQ(entries(out).size(), 3u);
    for (const char* good : {"GOOD1.TXT", "GOOD2.TXT"}) {
      const fs::path path = fs::exists(out / good) ? out / good : out / dosLowerCase(good);
      EXPECT_EQ(readHostFile(path), good == std::string("GOOD1.TXT") ? "first good" : "second good");
    }
    fs::remove(archive);
  }
}

// Each comes out under the name the window shows for it where the first
// has taken the plain name (an alias from the last part: README~1, README~2).
TEST_F(AdapterFailureTest, MembersOfOneNameInTwoFoldersBothComeOut) {
  writeHostFile(root / "t.zip", storedZip({{"a/readme.txt", "from a"}, {"b/readme.txt", "from b"}}));
  const AdapterOutcome outcome = runAdapter(root, "pkunzip", {"-x", (root / "t.zip").string(), out.string() + "/"});
  EXPECT_EQ(outcome.status, 0) << outcome.errors;
  EXPECT_EQ(entries(out), (Args{"readme.txt", "readme~2.txt"}));
  EXPECT_EQ(readHostFile(out / "readme.txt"), "from a");
  EXPECT_EQ(readHostFile(out / "readme~2.txt"), "from b");
}

// zip removes an archive whose last member goes; the archive stays, empty,
// and taking everything out of it does nothing and succeeds.
TEST_F(AdapterFailureTest, DeletingTheLastMemberLeavesAnEmptyArchive) {
  writeHostFile(src / "A.TXT", "a");
  const std::string archive = (root / "t.zip").string();
  ASSERT_EQ(runAdapter(src, "pkzip", {"-u", archive, "A.TXT"}).status, 0);
  const AdapterOutcome deleted = runAdapter(root, "pkzip", {"-d", archive, "A.TXT"});
  EXPECT_EQ(deleted.status, 0) << deleted.errors;
  bool ok = false;
  EXPECT_EQ(listMembers(ArchiveTool::zip, archive, ok), Args{});
  EXPECT_TRUE(ok);
  const AdapterOutcome extracted = runAdapter(root, "pkunzip", {"-x", archive, out.string() + "/"});
  EXPECT_EQ(extracted.status, 0) << extracted.errors;
  EXPECT_EQ(entries(out), Args{});
  EXPECT_EQ(entries(root), (Args{"out", "src", "t.zip"}));
}

// The archive a step replaces keeps its mode and the DOS attributes kept
// with it.
TEST_F(AdapterFailureTest, AnUpdatedArchiveKeepsItsModeAndDosAttributes) {
  for (const AdapterKind& k : adapterKinds) {
    SCOPED_TRACE(k.pack);
    const fs::path archive = root / k.archive();
    writeHostFile(src / "A.TXT", "a");
    writeHostFile(src / "B.TXT", "b");
    ASSERT_EQ(runAdapter(src, k.pack, joinedWords(k.update, {archive.string(), "A.TXT"})).status, 0);
    fs::permissions(archive, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    if (!storeDosAttrib(archive, "0x22")) GTEST_SKIP() << "no user extended attributes here";
    ASSERT_EQ(runAdapter(src, k.pack, joinedWords(k.update, {archive.string(), "B.TXT"})).status, 0);
    ASSERT_EQ(runAdapter(root, k.pack, joinedWords(k.remove, {archive.string(), "A.TXT"})).status, 0);
    char value[16] = {};
    EXPECT_EQ(getxattr(archive.c_str(), "user.DOSATTRIB", value, sizeof value), 4);
    EXPECT_STREQ(value, "0x22");
    EXPECT_EQ(fs::status(archive).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::remove(archive);
  }
}

// A file of the member's name in another case is replaced under its own
// spelling; where case twins share the name, neither is taken for the
// member, which comes out under its own name.
TEST_F(AdapterFailureTest, AnExistingFileIsReplacedUnderItsSpellingButNeverACaseTwin) {
  writeHostFile(root / "t.zip", storedZip({{"readme.txt", "member"}, {"case.txt", "member twin"}}));
  writeHostFile(out / "README.TXT", "user");
  writeHostFile(out / "Case.txt", "user 1");
  writeHostFile(out / "CASE.TXT", "user 2");
  const AdapterOutcome outcome = runAdapter(root, "pkunzip", {"-x", (root / "t.zip").string(), out.string() + "/"});
  EXPECT_EQ(outcome.status, 0) << outcome.errors;
  EXPECT_EQ(entries(out), (Args{"CASE.TXT", "Case.txt", "README.TXT", "case.txt"}));
  EXPECT_EQ(readHostFile(out / "README.TXT"), "member");
  EXPECT_EQ(readHostFile(out / "Case.txt"), "user 1");
  EXPECT_EQ(readHostFile(out / "CASE.TXT"), "user 2");
  EXPECT_EQ(readHostFile(out / "case.txt"), "member twin");
}

TEST_F(AdapterFailureTest, UpdatingFoldsTheCaseOfLettersBeyondAscii) {
  writeHostFile(src / "\xc3\x84rger.txt", "old");
  ASSERT_EQ(runAdapter(src, "pkzip", {"-u", (root / "t.zip").string(), "\xc3\x84rger.txt"}).status, 0);
  fs::remove(src / "\xc3\x84rger.txt");
  writeHostFile(src / "\xc3\xa4rger.txt", "new");
  ASSERT_EQ(runAdapter(src, "pkzip", {"-a", (root / "t.zip").string(), "\x8eRGER.TXT"}).status, 0);
  bool ok = false;
  EXPECT_EQ(listMembers(ArchiveTool::zip, (root / "t.zip").string(), ok), Args{"\xc3\x84rger.txt"});
  ASSERT_EQ(runAdapter(root, "pkunzip", {"-x", (root / "t.zip").string(), out.string() + "/"}).status, 0);
  EXPECT_EQ(readHostFile(out / "\xc3\x84rger.txt"), "new");
}

// Waits up to limit seconds for pid to end; false (and the process killed)
// when it did not.
bool endsWithin(pid_t pid, int limitSeconds) {
  for (int waited = 0; waited < limitSeconds * 50; ++waited) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG | __WALL) != 0) {
      return true;
    }
    poll(nullptr, 0, 20);
  }
  kill(pid, SIGKILL);
  return false;
}

TEST_F(AdapterFailureTest, AnEncryptedMemberIsSkippedWithoutAQuestionWhileATerminalIsOpen) {
  writeHostFile(src / "secret.txt", "secret");
  writeHostFile(src / "plain.txt", "plain");
  ASSERT_EQ(runProgram(src, {"zip", "-q", "-P", "password", (root / "t.zip").string(), "secret.txt"}), 0);
  ASSERT_EQ(runProgram(src, {"zip", "-q", (root / "t.zip").string(), "plain.txt"}), 0);
  for (const Args& names : {Args{}, Args{"SECRET.TXT"}}) {
    SCOPED_TRACE(names.empty() ? "all" : "one");
    fs::remove_all(out);
    fs::create_directories(out);
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const std::string slave = ptsname(master);
    int errors[2];
    ASSERT_EQ(pipe(errors), 0);
    const pid_t pid = fork();
    if (pid == 0) {
      // The terminal is the adapter's controlling terminal, standard
      // input and output, as under VELTRANO.
      setsid();
      const int tty = ::open(slave.c_str(), O_RDWR);
      dup2(tty, 0);
      dup2(tty, 1);
      dup2(errors[1], 2);
      if (chdir(root.c_str()) != 0) _exit(126);
      const std::string path = adapterPath("pkunzip");
      Args args = {path, "-x", (root / "t.zip").string(), out.string() + "/"};
      args.insert(args.end(), names.begin(), names.end());
      std::vector<char*> argv;
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(path.c_str(), argv.data());
      _exit(127);
    }
    close(errors[1]);
    const bool ended = endsWithin(pid, 60);
    EXPECT_TRUE(ended) << "the adapter waited for the user";
    std::string said;
    char buffer[4096];
    for (ssize_t got; (got = read(errors[0], buffer, sizeof buffer)) > 0;) said.append(buffer, got);
    close(errors[0]);
    EXPECT_EQ(said.substr(0, said.find('\n')), "SECRET.TXT is encrypted: skipped");
    fcntl(master, F_SETFL, O_NONBLOCK);
    std::string onTerminal;
    for (ssize_t got; (got = read(master, buffer, sizeof buffer)) > 0;) onTerminal.append(buffer, got);
    EXPECT_EQ(onTerminal.find("assword"), std::string::npos) << onTerminal;
    close(master);
    EXPECT_EQ(entries(out), names.empty() ? Args{"plain.txt"} : Args{});
  }
}

// Whether any process still runs with text in its command line.
bool anyProcessMentions(const std::string& text) {
  DIR* proc = opendir("/proc");
  bool found = false;
  while (dirent* e = proc ? readdir(proc) : nullptr) {
    if (!std::isdigit(static_cast<unsigned char>(e->d_name[0]))) continue;
    // Read plainly: a process that ends meanwhile fails the read (ESRCH),
    // which a stream would throw.
    const int fd = ::open((std::string("/proc/") + e->d_name + "/cmdline").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    std::string cmdline;
    char buffer[4096];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) cmdline.append(buffer, static_cast<size_t>(got));
    ::close(fd);
    if (cmdline.find(text) != std::string::npos) found = true;
  }
  if (proc) closedir(proc);
  return found;
}

// A file below dir that the tool has begun to write: zip's temporary file
// in a stage folder, or the member, staged or straight in dir.
bool toolIsWriting(const fs::path& dir) {
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(dir, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    const std::string path = it->path().string();
    const bool staged = path.find(".veltrano-") != std::string::npos;
    // A whole archive whose names the destination lacks comes out there
    // directly.
    const bool direct = it->path().parent_path() == dir;
    if ((!staged && !direct) || !it->is_regular_file(error)) continue;
    const std::string name = it->path().filename().string();
    // zip's temporary file, or the member coming out.
    if (((staged && name.rfind("zi", 0) == 0) || name == "big.dat") && it->file_size(error) > 0) return true;
  }
  return false;
}

TEST_F(AdapterFailureTest, AStopSignalInTheMiddleOfALargeMemberLeavesNoStageAndNoTool) {
  const std::string big = patternedData(64u << 20);
  writeHostFile(src / "big.dat", big);
  const fs::path archive = root / "big.zip";
  ASSERT_EQ(runProgram(src, {"zip", "-q", "-0", archive.string(), "big.dat"}), 0);
  // The archive is never written in place: the same file, unchanged.
  struct stat before {};
  ASSERT_EQ(stat(archive.c_str(), &before), 0);
  struct Case {
    const char* what;
    int sig;
    bool adding;
    bool occupied;  // the destination holds the member's name in other case: through the stage
  };
  for (const Case& c : {Case{"extract, SIGINT", SIGINT, false, false}, Case{"extract, SIGTERM", SIGTERM, false, false},
                        Case{"extract through the stage, SIGTERM", SIGTERM, false, true},
                        Case{"add, SIGTERM", SIGTERM, true, false}, Case{"add, SIGHUP", SIGHUP, true, false}}) {
    SCOPED_TRACE(c.what);
    if (c.occupied) writeHostFile(out / "BIG.DAT", "kept");
    int errorsFd = -1;
    const fs::path watched = c.adding ? root : out;
    const pid_t pid = c.adding ? startAdapter(src, "pkzip", {"-a", archive.string(), "big.dat"}, errorsFd)
                               : startAdapter(root, "pkunzip", {"-x", archive.string(), out.string() + "/"}, errorsFd);
    bool writing = false;
    for (int i = 0; i < 3000 && !writing; ++i) {
      writing = toolIsWriting(watched);
      if (!writing) poll(nullptr, 0, 5);
    }
    EXPECT_TRUE(writing) << "the tool never started writing";
    kill(pid, c.sig);
    const AdapterOutcome outcome = finishAdapter(pid, errorsFd);
    EXPECT_EQ(outcome.status, 128 + c.sig) << outcome.errors;
    EXPECT_EQ(entries(out), c.occupied ? Args{"BIG.DAT"} : Args{});
    if (c.occupied) {
      EXPECT_EQ(readHostFile(out / "BIG.DAT"), "kept");
      fs::remove(out / "BIG.DAT");
    }
    EXPECT_EQ(entries(root), (Args{"big.zip", "out", "src"}));
    struct stat now {};
    ASSERT_EQ(stat(archive.c_str(), &now), 0);
    EXPECT_EQ(now.st_ino, before.st_ino);
    EXPECT_EQ(now.st_size, before.st_size);
    EXPECT_EQ(now.st_mtime, before.st_mtime);
    EXPECT_FALSE(anyProcessMentions(archive.string()));
  }
}

// Starts an adapter (start) that writes a member in-process straight into
// dir and holds it (SIGSTOP) the moment the member's file there has data,
// so that what follows lands mid-member however fast the disk; its pid.
pid_t startHeldInMember(const fs::path& dir, const std::string& name, size_t size,
                        const std::function<pid_t()>& start) {
  const int watch = inotify_init1(IN_CLOEXEC);
  EXPECT_GE(watch, 0);
  EXPECT_GE(inotify_add_watch(watch, dir.c_str(), IN_MODIFY), 0);
  const pid_t pid = start();
  bool held = false;
  alignas(inotify_event) char events[4096];
  pollfd ready{watch, POLLIN, 0};
  while (!held && poll(&ready, 1, 60000) == 1) {
    const ssize_t got = ::read(watch, events, sizeof events);
    for (ssize_t at = 0; at < got && !held;) {
      const auto* event = reinterpret_cast<const inotify_event*>(events + at);
      if (event->len && event->name == name) held = kill(pid, SIGSTOP) == 0;
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
  ::close(watch);
  EXPECT_TRUE(held) << "the member was never written";
  struct stat st {};
  EXPECT_EQ(stat((dir / name).c_str(), &st), 0);
  EXPECT_LT(static_cast<size_t>(st.st_size), size) << "held after the member was whole";
  return pid;
}

// An LZH member written in-process straight into the destination: a stop
// signal while it is written leaves no part of it. The adapter is held
// (SIGSTOP) the moment its file has data, so the signal lands mid-member
// however fast the disk.
TEST_F(AdapterFailureTest, AStopSignalWhileAnLzhMemberIsWrittenInProcessLeavesNoPartOfIt) {
  const fs::path archive = root / "BIG.LZH";
  writeHostFile(archive, storedLzh({{"SMALL.TXT", "small"}, {"BIG.DAT", patternedData(16u << 20)}}));
  for (const int sig : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(sig);
    int errorsFd = -1;
    const pid_t pid = startHeldInMember(out, "BIG.DAT", 16u << 20, [&] {
      return startAdapter(root, "lharc", {"x", "-c", archive.string(), out.string() + "/"}, errorsFd);
    });
    kill(pid, sig);
    kill(pid, SIGCONT);
    const AdapterOutcome outcome = finishAdapter(pid, errorsFd);
    EXPECT_EQ(outcome.status, 128 + sig) << outcome.errors;
    EXPECT_EQ(entries(out), Args{"SMALL.TXT"});
    fs::remove(out / "SMALL.TXT");
  }
}

// A ZIP member written in-process never replaces a file that another
// program makes under its name while the run goes on, nor takes it for
// itself: the adapter is held (SIGSTOP) while it writes the first member,
// a file made meanwhile under the second one's name stays as it was, and
// that member is named as not extracted.
TEST_F(AdapterFailureTest, AFileMadeMeanwhileUnderAZipMembersNameIsLeftAlone) {
  const fs::path archive = root / "BIG.ZIP";
  const std::string big = patternedData(16u << 20);
  writeHostFile(archive, storedZip({{"BIG.DAT", big}, {"LATE.TXT", "the member"}}));
  int errorsFd = -1;
  const pid_t pid = startHeldInMember(out, "BIG.DAT", big.size(), [&] {
    return startAdapter(root, "pkunzip", {"-x", archive.string(), out.string() + "/"}, errorsFd);
  });
  writeHostFile(out / "LATE.TXT", "made meanwhile");
  kill(pid, SIGCONT);
  const AdapterOutcome outcome = finishAdapter(pid, errorsFd);
  EXPECT_EQ(outcome.status, 1) << outcome.errors;
  EXPECT_EQ(outcome.firstLine(), "LATE.TXT could not be extracted: File exists") << outcome.errors;
  EXPECT_EQ(readHostFile(out / "LATE.TXT"), "made meanwhile");
  EXPECT_TRUE(readHostFile(out / "BIG.DAT") == big);
  EXPECT_EQ(entries(out), (Args{"BIG.DAT", "LATE.TXT"}));
}

// Members written in-process onto a full disk (a file size limit): the
// member that does not fit is named and leaves no part of it, and the rest
// are not tried, each of them would fail alike.
TEST_F(AdapterFailureTest, AFullDiskStopsAnInProcessExtractionAndLeavesNoPartOfTheMember) {
  const std::vector<std::pair<std::string, std::string>> members = {
      {"FIRST.TXT", "first"}, {"BIG.DAT", patternedData(200000)}, {"LAST.TXT", "last"}};
  std::vector<ZipEntry> zipped;
  for (const auto& [name, data] : members) zipped.push_back({name, data});
  const struct {
    const char* archive;
    std::string bytes;
    const char* program;
    Args head;
  } kinds[] = {{"T.ZIP", storedZip(zipped), "pkunzip", {"-x"}}, {"T.LZH", storedLzh(members), "lharc", {"x", "-c"}}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.archive);
    writeHostFile(root / k.archive, k.bytes);
    const AdapterOutcome outcome = runAdapter(root, k.program, joinedWords(k.head, {(root / k.archive).string(), out.string() + "/"}),
                                              AdapterOptions{100000});
    EXPECT_NE(outcome.status, 0);
    EXPECT_EQ(outcome.firstLine(), "BIG.DAT could not be extracted: the disk is full") << outcome.errors;
    EXPECT_EQ(entries(out), Args{"FIRST.TXT"});
    EXPECT_EQ(readHostFile(out / "FIRST.TXT"), "first");
    fs::remove(out / "FIRST.TXT");
  }
}

// On a terminal, a member written in-process shows the progress line once
// the step has run for half a second, while the member is still being
// written: held (SIGSTOP) past that half second in the first of two
// members, the adapter shows "0 of 2" before that member has ended.
TEST_F(AdapterFailureTest, ALongMemberWrittenInProcessShowsTheProgressLineOnATerminal) {
  const fs::path archive = root / "BIG.LZH";
  writeHostFile(archive, storedLzh({{"BIG.DAT", patternedData(16u << 20)}, {"SMALL.TXT", "small"}}));
  int terminal = -1;
  int output = -1;
  ASSERT_EQ(openpty(&terminal, &output, nullptr, nullptr, nullptr), 0);
  int errorsFd = -1;
  const pid_t pid = startHeldInMember(out, "BIG.DAT", 16u << 20, [&] {
    return startAdapter(root, "lharc", {"x", "-c", archive.string(), out.string() + "/"}, errorsFd,
                        AdapterOptions{0, output});
  });
  poll(nullptr, 0, 600);
  kill(pid, SIGCONT);
  const AdapterOutcome outcome = finishAdapter(pid, errorsFd);
  EXPECT_EQ(outcome.status, 0) << outcome.errors;
  std::string shown;
  fcntl(terminal, F_SETFL, O_NONBLOCK);
  char buffer[4096];
  for (ssize_t got; (got = ::read(terminal, buffer, sizeof buffer)) > 0;) shown.append(buffer, static_cast<size_t>(got));
  ::close(terminal);
  ::close(output);
  EXPECT_NE(shown.find(archive.string() + ": 0 of 2 members"), std::string::npos) << shown;
  EXPECT_EQ(entries(out), (Args{"BIG.DAT", "SMALL.TXT"}));
}

}  // namespace
