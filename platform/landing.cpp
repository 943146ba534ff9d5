#include "platform/landing.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "platform/dos.h"
#include "platform/names.h"

namespace {

// The entry of the host directory named hostName, the exact spelling
// first, else in any case; "" for none.
std::string hostEntry(const std::string& hostDir, const std::string& hostName) {
  DIR* d = opendir(hostDir.c_str());
  if (!d) return {};
  const std::string wanted = hostNameKey(hostName);
  std::string found;
  while (const dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name == hostName) {
      found = name;
      break;
    }
    if (found.empty() && name != "." && name != ".." && hostNameKey(name) == wanted) found = name;
  }
  closedir(d);
  return found;
}

std::string hostDirectoryOf(const std::string& dir) {
  std::string hostDir;
  if (dosToHostPath(dir, hostDir) != dosOk) return {};
  while (hostDir.size() > 1 && hostDir.back() == '/') hostDir.pop_back();
  return hostDir;
}

}  // namespace

std::string dosPathOfHostName(const std::string& dir, const std::string& hostName) {
  const std::string hostDir = hostDirectoryOf(dir);
  if (hostName.empty() || hostDir.empty()) return {};
  const std::string found = hostEntry(hostDir, hostName);
  std::string dosPath;
  if (found.empty() || dosFromHostPath(hostDir + "/" + found, dosPath) != dosOk) return {};
  return dosPath;
}

namespace {

std::vector<std::string> hostNames(const std::string& hostDir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(hostDir.c_str())) {
    while (const dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(d);
  }
  return names;
}

std::vector<std::string> newNames(const DirSnapshot& before) {
  std::vector<std::string> fresh;
  for (const std::string& name : hostNames(before.hostDir))
    if (std::find(before.names.begin(), before.names.end(), name) == before.names.end()) fresh.push_back(name);
  return fresh;
}

}  // namespace

DirSnapshot dosSnapshot(const std::string& dir) {
  DirSnapshot snapshot;
  snapshot.hostDir = hostDirectoryOf(dir);
  if (!snapshot.hostDir.empty()) snapshot.names = hostNames(snapshot.hostDir);
  return snapshot;
}

bool dosNameNewEntry(const DirSnapshot& before, const std::string& hostName) {
  const std::vector<std::string> fresh = newNames(before);
  if (before.hostDir.empty() || fresh.size() != 1 || hostName.empty() || hostName.find('/') != std::string::npos)
    return false;
  if (hostNameKey(fresh[0]) == hostNameKey(hostName)) return true;
  if (!hostEntry(before.hostDir, hostName).empty()) return false;
  return renameat2(AT_FDCWD, (before.hostDir + "/" + fresh[0]).c_str(), AT_FDCWD,
                   (before.hostDir + "/" + hostName).c_str(), RENAME_NOREPLACE) == 0;
}

void dosRemoveNewFiles(const DirSnapshot& before) {
  for (const std::string& name : newNames(before)) {
    const std::string path = before.hostDir + "/" + name;
    struct stat st;
    if (lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) unlink(path.c_str());
  }
}

void dosForgetNamesIfEmpty(const std::string& dir) {
  const std::string hostDir = hostDirectoryOf(dir);
  if (hostDir.empty()) return;
  DIR* d = opendir(hostDir.c_str());
  if (!d) return;
  bool empty = true;
  while (const dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") empty = false;
  }
  closedir(d);
  if (empty) nameTables.dirs.erase(hostDir);
}
