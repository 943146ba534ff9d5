/*
 * Sets up a scratch DOS disk for each test under a fresh /tmp folder with subfolders c and d.
 * SetUp saves the host working directory, moves into c, maps C: and D: onto the two folders, and
 * installs a hook that records every critical-error call in `critical`. TearDown removes the hook,
 * returns to the saved directory and deletes the folder. The helpers create and read host files,
 * and list what a DOS search returns.
 */
#include "dos_fixture.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/names.h"

// Static, so the capture-free handler lambda can reach it.
std::vector<CriticalCall> DosDisk::critical;

void DosDisk::SetUp() {
  char* cwd = getcwd(nullptr, 0);
  savedCwd = cwd ? cwd : "/";
  free(cwd);
  char pattern[] = "/tmp/dosdiskXXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  base = pattern;
  makeDir("c");
  makeDir("d");
  critical.clear();
  dosSetCriticalErrorHandler([](int drive, uint16_t error) { critical.push_back({drive, error}); });
  // Done before remap, which picks up the host working directory.
  ASSERT_EQ(chdir(host("c").c_str()), 0);
  remap("C=" + host("c") + ";D=" + host("d"));
}

void DosDisk::TearDown() {
  dosSetCriticalErrorHandler(nullptr);
  if (chdir(savedCwd.c_str()) != 0) ADD_FAILURE() << "cannot return to " << savedCwd;
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of TearDown.
  std::filesystem::remove_all(base, ec);
}

void DosDisk::remap(const std::string& drives, const std::string& labels) {
  setenv("VELTRANO_DRIVES", drives.c_str(), 1);
  setenv("VELTRANO_LABELS", labels.c_str(), 1);
  namesReset();
  dosInitDrives();
}

void DosDisk::makeFile(const std::string& rel, const std::string& content) {
  std::ofstream out(host(rel), std::ios::binary);
  out << content;
}

void DosDisk::makeDir(const std::string& rel) { std::filesystem::create_directories(host(rel)); }

std::string DosDisk::readHost(const std::string& rel) const {
  std::ifstream in(host(rel), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> DosDisk::list(const std::string& pattern, uint8_t mask, bool withAttrib) {
  std::vector<std::string> names;
  DosSearchRec rec;
  // Any code other than dosOk ends the loop, so a search with no match yields an empty list.
  for (uint16_t err = dosFindFirst(pattern, mask, rec); err == dosOk; err = dosFindNext(rec)) {
    std::string name = rec.name;
    if (withAttrib) {
      char hex[8];
      // For example, attrib 0x26 appends " 26".
      snprintf(hex, sizeof hex, " %02X", rec.attrib);
      name += hex;
    }
    names.push_back(name);
  }
  return names;
}

std::vector<std::string> DosDisk::hostNames(const std::string& rel) const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(host(rel)))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}
