// The environment the headless tests run programs in.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

// Puts bin first on the PATH (before the system's own folders), the shell
// at /bin/sh and COMSPEC away; returns the PATH as it was, for TearDown to
// put back.
inline std::string useProgramsIn(const std::filesystem::path& bin) {
  std::string before = std::getenv("PATH");
  setenv("PATH", (bin.string() + ":/usr/bin:/bin").c_str(), 1);
  unsetenv("COMSPEC");
  setenv("SHELL", "/bin/sh", 1);
  return before;
}
