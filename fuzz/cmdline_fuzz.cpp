// The command-line translation on arbitrary host file names and typed
// text. The input's first line is a host name, made as a file on drive C:;
// a line naming it by its DOS path and by its DOS name must come out as
// exactly those two host names in single quotes. The rest of the input is a
// typed line, which must translate without fault, and which marked as a
// name must reach the shell quoted.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/cmdline.h"
#include "platform/dos.h"

namespace fs = std::filesystem;

namespace {

void check(bool ok) {
  if (!ok) abort();
}

const fs::path& drive() {
  static const fs::path root = [] {
    char pattern[] = "/tmp/cmdlinefuzzXXXXXX";
    check(mkdtemp(pattern) != nullptr);
    setenv("VELTRANO_DRIVES", (std::string("C=") + pattern).c_str(), 1);
    dosInitDrives();
    dosSelectDrive(2);
    dosChDir("C:\\");
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(drive(), ignored);
    });
    return fs::path(pattern);
  }();
  return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path& root = drive();
  const std::string text(reinterpret_cast<const char*>(data), size);
  const size_t newline = text.find('\n');
  const std::string name = text.substr(0, newline);
  const std::string typed = newline == std::string::npos ? "" : text.substr(newline + 1);
  hostCommandLine(typed, "/nonexistent");
  // Any text VELTRANO marks as a name reaches the shell quoted, found or not.
  if (!typed.empty() && typed.find_first_of(" \t") == std::string::npos &&
      typed.find(fileNameMark) == std::string::npos) {
    const std::string marked = hostCommandLine("/bin/true " + markFileName(typed), "/nonexistent");
    check(marked.rfind("/bin/true '", 0) == 0 && marked.back() == '\'');
  }

  if (name.empty() || name == "." || name == ".." || name.size() > 200 || name.find('/') != std::string::npos ||
      name.find('\0') != std::string::npos)
    return 0;
  const fs::path file = root / name;
  std::ofstream(file).put('x');
  // Only a name that the drive shows under a DOS name of its own can be
  // named on a command line.
  std::string dosPath, back;
  if (dosFromHostPath(file.string(), dosPath) == dosOk && dosToHostPath(dosPath, back) == dosOk &&
      back == file.string()) {
    const std::string dosName = dosPath.substr(dosPath.find_last_of('\\') + 1);
    const std::string line = hostCommandLine("/bin/true " + dosPath + " " + dosName, "/nonexistent");
    check(line == "/bin/true " + shellQuote(file.string()) + " " + shellQuote(name));
    const std::string marked =
        hostCommandLine("/bin/true " + markFileName(dosPath) + " " + markFileName(dosName), "/nonexistent");
    check(marked == line);
  }
  std::error_code ignored;
  fs::remove(file, ignored);
  return 0;
}
