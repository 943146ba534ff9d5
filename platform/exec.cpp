#include "platform/exec.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/cmdline.h"
#include "platform/dos.h"

extern char** environ;

namespace {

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
      return 11;
    default:
      return errGeneralFailure;
  }
}

// The child's environment: ours, with PATH as given.
std::vector<std::string> childEnvironment(const std::string& path) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "PATH=", 5) != 0) env.emplace_back(*e);
  env.push_back("PATH=" + path);
  return env;
}

}  // namespace

std::string execInterpreter() {
  for (const char* name : {"COMSPEC", "SHELL"}) {
    const char* value = std::getenv(name);
    if (value && *value) return value;
  }
  return "/bin/sh";
}

std::string execChildPath() {
  const char* inherited = std::getenv("PATH");
  std::string path = inherited && *inherited ? inherited : "/usr/local/bin:/usr/bin:/bin";
  const std::string dir = programDirectory();
  if (dir.empty()) return path;
  // Built, the adapters sit in a folder beside the program; installed, in
  // the program's private folder, found from bin/ by the same relative way
  // under any prefix.
  for (const char* folder : {"/adapters", "/" VELTRANO_ADAPTERS_FROM_BIN}) {
    char found[PATH_MAX];
    struct stat st;
    if (realpath((dir + folder).c_str(), found) && stat(found, &st) == 0 && S_ISDIR(st.st_mode))
      return std::string(found) + ":" + path;
  }
  return path;
}

uint16_t execCommandLine(const std::string& interpreter, const std::string& dosLine, uint8_t& code) {
  code = 0;
  const std::string path = execChildPath();
  std::vector<std::string> env = childEnvironment(path);
  std::string line = hostCommandLine(dosLine, path);
  std::vector<char*> envp;
  for (std::string& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string program = interpreter;
  char dashC[] = "-c";
  char* argv[] = {program.data(), dashC, line.data(), nullptr};

  // The child starts with every signal at its default and none blocked,
  // whatever this program holds while it waits.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int sig : {SIGINT, SIGQUIT, SIGPIPE, SIGTERM, SIGHUP, SIGWINCH, SIGCHLD, SIGXFSZ})
    sigaddset(&defaults, sig);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  const bool byName = interpreter.find('/') == std::string::npos;
  const int rc = byName ? posix_spawnp(&pid, program.c_str(), nullptr, &attr, argv, envp.data())
                        : posix_spawn(&pid, program.c_str(), nullptr, &attr, argv, envp.data());
  posix_spawnattr_destroy(&attr);
  if (rc != 0) return execErrorOf(rc);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return dosOk;
  }
  code = static_cast<uint8_t>(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  return dosOk;
}

bool execIsProgramFile(const std::string& dosPath) {
  std::string host;
  if (dosToHostPath(dosPath, host) != dosOk) return false;
  struct stat st;
  return stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(host.c_str(), X_OK) == 0;
}
