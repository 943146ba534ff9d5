/*
 * Starts host child processes in two ways: execCommandLine hands a translated line to the
 * interpreter with -c, while execProgram finds words[0] itself through findProgram and passes the
 * other words unchanged. Both give the child our environment with the PATH from execChildPath,
 * which puts the adapters folder found beside the executable first, reset its signals through
 * SpawnDefaults, and wait in waitForChild for a one-byte exit code. execProgram also gives the
 * child /dev/null as input and drains its standard error through a pipe while it runs.
 */
#include "platform/exec.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/cmdline.h"
#include "platform/dos.h"

extern char** environ;

namespace {

// readlink does not terminate its text, so n bounds the string; "/opt/app/bin/prog" gives
// "/opt/app/bin", and an unreadable link or one with no slash gives "".
std::string programDirectory() {
  char buffer[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return {};
  std::string path(buffer, static_cast<size_t>(n));
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// DOS EXEC's error codes for why the host could not start the program.
uint16_t execErrorOf(int error) {
  switch (error) {
    case ENOENT:
      return errFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return errPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY:
      return errAccessDenied;
    case ENOMEM:
    case E2BIG:
    case EAGAIN:
      return errNotEnoughMemory;
    case ENOEXEC:
      // The DOS EXEC code for a bad format.
      return 11;
    default:
      return errGeneralFailure;
  }
}

// The child's environment: ours, with PATH as given.
std::vector<std::string> childEnvironment(const std::string& path) {
  // Every entry but those starting with PATH= is copied and one PATH appended, so the child has
  // exactly one PATH whatever ours held.
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "PATH=", 5) != 0) env.emplace_back(*e);
  env.push_back("PATH=" + path);
  return env;
}

}  // namespace

std::string execInterpreter() {
  // An empty value counts as unset, so an empty COMSPEC falls through to SHELL.
  for (const char* name : {"COMSPEC", "SHELL"}) {
    const char* value = std::getenv(name);
    if (value && *value) return value;
  }
  return "/bin/sh";
}

namespace {

// The adapters' folder, "" when there is none.
std::string adaptersDirectory() {
  const std::string dir = programDirectory();
  if (dir.empty()) return {};
  // Built, the adapters sit in a folder beside the program; installed, in
  // the program's private folder, found from bin/ by the same relative way
  // under any prefix.
  for (const char* folder : {"/adapters", "/" VELTRANO_ADAPTERS_FROM_BIN}) {
    char found[PATH_MAX];
    struct stat st;
    // realpath gives an absolute, link-free folder, the same string execFindsAdapter later tests
    // as a prefix of a found program.
    if (realpath((dir + folder).c_str(), found) && stat(found, &st) == 0 && S_ISDIR(st.st_mode)) return found;
  }
  return {};
}

}  // namespace

std::string execChildPath() {
  const char* inherited = std::getenv("PATH");
  std::string path = inherited && *inherited ? inherited : "/usr/local/bin:/usr/bin:/bin";
  const std::string adapters = adaptersDirectory();
  // Adapters "/opt/app/adapters" with PATH "/usr/bin" give "/opt/app/adapters:/usr/bin".
  return adapters.empty() ? path : adapters + ":" + path;
}

namespace {

// The child starts with every signal at its default and none blocked,
// whatever this program holds while it waits.
struct SpawnDefaults {
  posix_spawnattr_t attr;
  // The empty mask clears whatever the parent blocks, since a mask survives exec; the listed
  // signals are set to default because an ignored disposition also survives exec.
  SpawnDefaults() {
    posix_spawnattr_init(&attr);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int sig : {SIGINT, SIGQUIT, SIGPIPE, SIGTERM, SIGHUP, SIGWINCH, SIGCHLD, SIGXFSZ}) sigaddset(&defaults, sig);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }
  ~SpawnDefaults() { posix_spawnattr_destroy(&attr); }
  // Not copyable: the destructor destroys attr, and a copy would destroy it twice.
  SpawnDefaults(const SpawnDefaults&) = delete;
  SpawnDefaults& operator=(const SpawnDefaults&) = delete;
};

struct ChildEnvironment {
  std::vector<std::string> entries;
  std::vector<char*> pointers;
  // pointers point into entries' strings, so the object must live until spawn returns; the
  // trailing null ends the array as envp requires.
  explicit ChildEnvironment(const std::string& path) : entries(childEnvironment(path)) {
    for (std::string& entry : entries) pointers.push_back(entry.data());
    pointers.push_back(nullptr);
  }
};

// The child's exit code, as execCommandLine and execProgram give it.
uint8_t waitForChild(pid_t pid) {
  int status = 0;
  // Retries when a signal interrupts the wait; any other failure gives code 0.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return 0;
  }
  // exit(3) gives 3; a child killed by SIGTERM (15) gives 143.
  return static_cast<uint8_t>(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
}

bool isExecutableFile(const std::string& host) {
  struct stat st;
  // stat follows links, and access checks execute permission for the real user.
  return stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(host.c_str(), X_OK) == 0;
}

std::string lowerAscii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return text;
}

// The host file of a program word; "" when there is none. The current
// directory is never searched: the words come from VELTRANO, and a file
// there is the user's data.
std::string findProgram(const std::string& word, const std::string& searchPath) {
  // A slash means a host path, used unchecked; a missing file shows later as posix_spawn's error.
  if (word.find('/') != std::string::npos) return word;
  const std::vector<std::string> endings = {"", ".COM", ".EXE", ".BAT"};
  // A DOS path tries each ending through dosToHostPath: "C:\TOOLS\ZIP" tries ZIP, ZIP.COM,
  // ZIP.EXE, ZIP.BAT.
  if (word.find('\\') != std::string::npos || word.find(':') != std::string::npos) {
    for (const std::string& ending : endings) {
      std::string host;
      if (dosToHostPath(word + ending, host) == dosOk && isExecutableFile(host)) return host;
    }
    return {};
  }
  // "Zip" tries "Zip", "zip", "zip.com", "zip.exe", "zip.bat", each across the whole PATH before
  // the next name.
  std::vector<std::string> names = {word, lowerAscii(word)};
  for (const std::string& ending : endings)
    if (!ending.empty()) names.push_back(lowerAscii(word + ending));
  for (const std::string& name : names) {
    size_t from = 0;
    for (;;) {
      const size_t colon = searchPath.find(':', from);
      const std::string dir = searchPath.substr(from, colon == std::string::npos ? std::string::npos : colon - from);
      // Empty PATH entries are skipped, so they never stand for the current directory.
      if (!dir.empty() && isExecutableFile(dir + "/" + name)) return dir + "/" + name;
      if (colon == std::string::npos) break;
      from = colon + 1;
    }
  }
  return {};
}

}  // namespace

uint16_t execCommandLine(const std::string& interpreter, const std::string& dosLine, uint8_t& code) {
  code = 0;
  const std::string path = execChildPath();
  ChildEnvironment env(path);
  std::string line = hostCommandLine(dosLine, path);
  std::string program = interpreter;
  char dashC[] = "-c";
  char* argv[] = {program.data(), dashC, line.data(), nullptr};

  SpawnDefaults spawn;
  pid_t pid = -1;
  // A bare name is searched by posix_spawnp; a name with a slash is used as its path.
  const bool byName = interpreter.find('/') == std::string::npos;
  const int rc = byName ? posix_spawnp(&pid, program.c_str(), nullptr, &spawn.attr, argv, env.pointers.data())
                        : posix_spawn(&pid, program.c_str(), nullptr, &spawn.attr, argv, env.pointers.data());
  // posix_spawn returns its error rather than setting errno.
  if (rc != 0) return execErrorOf(rc);
  code = waitForChild(pid);
  return dosOk;
}

uint16_t execProgram(const std::vector<std::string>& words, uint8_t& code, std::string& errors) {
  code = 0;
  errors.clear();
  if (words.empty()) return errFileNotFound;
  const std::string path = execChildPath();
  std::string program = findProgram(words[0], path);
  if (program.empty()) return errFileNotFound;
  ChildEnvironment env(path);
  std::vector<std::string> args = words;
  args[0] = program;
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  int pipeEnds[2];
  // O_CLOEXEC keeps the read end out of the child; dup2 gives descriptor 2 a copy without the
  // flag, so only that copy of the write end survives exec.
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) return execErrorOf(errno);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 2);
  SpawnDefaults spawn;
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, &spawn.attr, argv.data(), env.pointers.data());
  posix_spawn_file_actions_destroy(&actions);
  // Without closing our write end, read would never see end of file and the loop would block after
  // the child exits.
  close(pipeEnds[1]);
  if (rc != 0) {
    close(pipeEnds[0]);
    return execErrorOf(rc);
  }
  // Read to the end while the child runs, so that a child with much to say
  // never waits on a full pipe; only the start is kept.
  char buffer[1024];
  for (;;) {
    const ssize_t n = read(pipeEnds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    // With 4000 bytes kept and 1024 read, room is 96; later reads append nothing but keep
    // draining.
    const size_t room = errorTextLimit - std::min(errors.size(), errorTextLimit);
    errors.append(buffer, std::min(static_cast<size_t>(n), room));
  }
  close(pipeEnds[0]);
  code = waitForChild(pid);
  return dosOk;
}

bool execFindsAdapter(const std::string& program) {
  const std::string adapters = adaptersDirectory();
  if (adapters.empty() || program.empty()) return false;
  const std::string found = findProgram(program, execChildPath());
  // The trailing slash keeps "/opt/app/adapters2/zip" from matching "/opt/app/adapters".
  return found.size() > adapters.size() && found.compare(0, adapters.size() + 1, adapters + "/") == 0;
}

bool execIsProgramFile(const std::string& dosPath) {
  std::string host;
  // A DOS path only, no search and no endings added.
  if (dosToHostPath(dosPath, host) != dosOk) return false;
  struct stat st;
  return stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(host.c_str(), X_OK) == 0;
}
