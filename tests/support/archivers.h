// Archives made by Debian's real archivers at test time, for the listing
// tests: a shell line run in a directory with standard input closed, so
// that no archiver can wait for an answer. Header-only.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/testdir.h"

// Runs line with sh in dir; true when it ends with status 0. Output goes
// nowhere, standard input is /dev/null.
inline bool runInDirectory(const std::filesystem::path& dir, const std::string& line) {
  const std::string command = "cd '" + dir.string() + "' && (" + line + ") </dev/null >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// arc asks about every name it must shorten and loops for ever once its
// input ends: answer "n" to everything, under a time limit.
inline std::string arcLine(const std::string& arguments) {
  return "yes n | timeout 30 arc " + arguments;
}

// jlha writes headers of the level its command letter carries ("a0").
inline std::string jlhaLine(int level, const std::string& arguments) {
  return "jlha a" + std::to_string(level) + " " + arguments;
}
