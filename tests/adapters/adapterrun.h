// Running the archiver adapters for real, as VELTRANO runs them: the words
// as arguments, no shell, standard input closed; what they write to
// standard error is kept, since its first line is what the user is shown.
// Also a small writer of stored ZIP archives, for member names no archiver
// would make, the fixture's folders, and the real archivers run to make
// test archives.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "adapters/archivers.h"
#include "support/testdir.h"

inline std::string adapterPath(const std::string& name) {
  return std::string(VELTRANO_BUILD_DIR) + "/adapters/" + name;
}

// The three kinds of archive the adapters serve: the programs' names and
// the words before the archive for each action, as VELTRANO's lines give
// them.
struct AdapterKind {
  ArchiveTool tool;
  const char* pack;
  const char* unpack;
  const char* extension;
  std::vector<std::string> update, move, remove, extract;
  // A test archive of this kind: "t.zip", "h.lzh", ...
  std::string archive(const std::string& stem = "t") const { return stem + "." + extension; }
};
inline const AdapterKind adapterKinds[] = {
    {ArchiveTool::zip, "pkzip", "pkunzip", "zip", {"-u"}, {"-m"}, {"-d"}, {"-x"}},
    {ArchiveTool::lzh, "lharc", "lharc", "lzh", {"u"}, {"m"}, {"d"}, {"x", "-c"}},
    {ArchiveTool::arc, "pack", "unpack", "arc", {"-u"}, {"-m"}, {"-d"}, {"-x"}},
};

// A command's words: its head, then the rest.
inline std::vector<std::string> joinedWords(std::vector<std::string> head, const std::vector<std::string>& rest) {
  head.insert(head.end(), rest.begin(), rest.end());
  return head;
}

struct AdapterOutcome {
  int status = -1;     // exit code, or 128 + the signal that ended it
  std::string errors;  // standard error
  std::string firstLine() const { return errors.substr(0, errors.find('\n')); }
};

struct AdapterOptions {
  uint64_t fileSizeLimit = 0;  // bytes; every write past it fails, as on a full disk
  int output = -1;             // its standard output (a terminal's); /dev/null when -1
};

// Starts the adapter under name in dir; its pid, with its standard error on
// the pipe errorsFd (read end).
inline pid_t startAdapter(const std::string& dir, const std::string& name, const std::vector<std::string>& args,
                          int& errorsFd, const AdapterOptions& options = {}) {
  int errors[2];
  if (pipe(errors) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    close(errors[0]);
    close(0);
    if (options.fileSizeLimit) {
      const rlimit limit{options.fileSizeLimit, options.fileSizeLimit};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    dup2(options.output >= 0 ? options.output : ::open("/dev/null", O_WRONLY), 1);
    dup2(errors[1], 2);
    if (chdir(dir.c_str()) != 0) _exit(126);
    const std::string path = adapterPath(name);
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(path.c_str(), argv.data());
    _exit(127);
  }
  close(errors[1]);
  errorsFd = errors[0];
  return pid;
}

inline AdapterOutcome finishAdapter(pid_t pid, int errorsFd) {
  AdapterOutcome outcome;
  char buffer[4096];
  for (ssize_t got; (got = read(errorsFd, buffer, sizeof buffer)) > 0;) outcome.errors.append(buffer, got);
  close(errorsFd);
  int status = 0;
  waitpid(pid, &status, 0);
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return outcome;
}

inline AdapterOutcome runAdapter(const std::string& dir, const std::string& name, const std::vector<std::string>& args,
                                 const AdapterOptions& options = {}) {
  int errorsFd = -1;
  const pid_t pid = startAdapter(dir, name, args, errorsFd, options);
  return finishAdapter(pid, errorsFd);
}

// --- Stored ZIP archives -------------------------------------------------------

struct ZipEntry {
  std::string name;
  std::string data;
  bool link = false;       // a symbolic link made on Unix; data is its target
  bool encrypted = false;  // flag bit 0 (the data is not really encrypted)
  bool madeOnDos = false;  // else made on Unix, a file 0644 or the link
  uint8_t dosAttributes = 0x20;
  uint16_t time = 0;  // DOS packed: 1980-01-01 00:00:00
  uint16_t date = 0x21;
  std::string extra;  // extra fields, in both headers
};

inline uint32_t zipCrc(const std::string& data) {
  uint32_t crc = 0xFFFFFFFF;
  for (unsigned char c : data) {
    crc ^= c;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
  }
  return ~crc;
}

inline std::string storedZip(const std::vector<ZipEntry>& entries) {
  std::string out, central;
  auto put16 = [](std::string& s, uint32_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
  };
  auto put32 = [&](std::string& s, uint32_t v) {
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
  };
  for (const ZipEntry& e : entries) {
    const auto offset = static_cast<uint32_t>(out.size());
    const uint32_t crc = zipCrc(e.data);
    const auto size = static_cast<uint32_t>(e.data.size());
    const uint32_t flags = e.encrypted ? 1 : 0;
    out += "PK\3\4";
    for (uint32_t v : {20u, flags, 0u, uint32_t{e.time}, uint32_t{e.date}}) put16(out, v);  // version, flags, stored
    for (uint32_t v : {crc, size, size}) put32(out, v);
    put16(out, static_cast<uint32_t>(e.name.size()));
    put16(out, static_cast<uint32_t>(e.extra.size()));
    out += e.name + e.extra + e.data;
    central += "PK\1\2";
    for (uint32_t v : {(e.madeOnDos ? 0u : 0x0300u) | 20u, 20u, flags, 0u, uint32_t{e.time}, uint32_t{e.date}})
      put16(central, v);
    for (uint32_t v : {crc, size, size}) put32(central, v);
    for (uint32_t v : {static_cast<uint32_t>(e.name.size()), static_cast<uint32_t>(e.extra.size()), 0u, 0u, 0u})
      put16(central, v);
    put32(central, e.madeOnDos ? e.dosAttributes : (e.link ? 0120777u : 0100644u) << 16);
    put32(central, offset);
    central += e.name + e.extra;
  }
  const auto centralStart = static_cast<uint32_t>(out.size());
  out += central + "PK\5\6";
  for (uint32_t v : {0u, 0u, static_cast<uint32_t>(entries.size()), static_cast<uint32_t>(entries.size())})
    put16(out, v);
  put32(out, static_cast<uint32_t>(central.size()));
  put32(out, centralStart);
  put16(out, 0);
  return out;
}

// Runs a program (a real archiver making a fixture) in dir, its output
// dropped; its exit code.
inline int runProgram(const std::filesystem::path& dir, const std::vector<std::string>& args) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int devnull = ::open("/dev/null", O_RDWR);
    for (int fd = 0; fd <= 2; ++fd) dup2(devnull, fd);
    if (chdir(dir.c_str()) != 0) _exit(126);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Bytes that no compressor shrinks, the same for the same seed.
inline std::string patternedData(size_t bytes, uint64_t seed = 88172645463325252ULL) {
  std::string data(bytes, '\0');
  for (char& c : data) {
    seed ^= seed << 13;
    seed ^= seed >> 7;
    seed ^= seed << 17;
    c = static_cast<char>(seed);
  }
  return data;
}

// A test folder of its own with src and out in it, drive C: on it.
class AdapterFolders : public ::testing::Test {
 protected:
  explicit AdapterFolders(const char* folderPrefix) : prefix(folderPrefix) {}
  void SetUp() override {
    root = freshTestDirectory(prefix);
    src = root / "src";
    out = root / "out";
    std::filesystem::create_directories(src);
    std::filesystem::create_directories(out);
    setenv("VELTRANO_DRIVES", ("C=" + root.string()).c_str(), 1);
  }
  void TearDown() override {
    unsetenv("VELTRANO_DRIVES");
    std::error_code ignored;
    std::filesystem::permissions(root, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(root, ignored);
  }

  const char* prefix;
  std::filesystem::path root, src, out;
};
