/*
 * Finds entries of a DOS directory by host name, and settles what happens to entries that a
 * program adds to it. Lookups list the host directory and match a name exactly, or else by
 * hostNameKey, then turn the match back into a DOS path. Call dosSnapshot before the program runs.
 * Afterwards, names missing from the snapshot count as new: dosNameNewEntry renames them and
 * dosRemoveNewFiles deletes them. dosNamesReadAlike builds a separate DirNames table from a fresh
 * listing and checks it against this process's own lookups.
 */
#include "platform/landing.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "platform/dos.h"
#include "platform/dosfs.h"
#include "platform/names.h"

namespace {

// The entries of a host directory, read once, found by exact name or else
// in any case (the first entry of that key in directory order).
struct HostEntries {
  std::unordered_set<std::string> exact;
  std::unordered_map<std::string, std::string> byKey;

  explicit HostEntries(const std::string& hostDir) {
    DIR* d = opendir(hostDir.c_str());
    if (!d) return;
    while (const dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      exact.insert(name);
      // emplace never overwrites, so each key keeps the first name in directory order. For
      // example, if README comes before readme, both key alike and byKey keeps README.
      byKey.emplace(hostNameKey(name), name);
    }
    closedir(d);
  }
  // The entry named hostName, the exact spelling first; "" for none.
  std::string find(const std::string& hostName) const {
    if (exact.count(hostName)) return hostName;
    const auto it = byKey.find(hostNameKey(hostName));
    return it == byKey.end() ? std::string() : it->second;
  }
};

std::string hostDirectoryOf(const std::string& dir) {
  std::string hostDir;
  // A path that does not convert gives "", which callers treat as an unreadable directory.
  // Trailing slashes are cut so that joining with "/" gives one separator; a lone "/" keeps its
  // slash.
  if (dosToHostPath(dir, hostDir) != dosOk) return {};
  while (hostDir.size() > 1 && hostDir.back() == '/') hostDir.pop_back();
  return hostDir;
}

}  // namespace

std::vector<std::string> dosPathsOfHostNames(const std::string& dir, const std::vector<std::string>& hostNames) {
  // Starts with one "" per name, so every failure leaves "" at that index and the result always
  // matches hostNames in size.
  std::vector<std::string> paths(hostNames.size());
  const std::string hostDir = hostDirectoryOf(dir);
  if (hostDir.empty()) return paths;
  const HostEntries entries(hostDir);
  for (size_t i = 0; i < hostNames.size(); ++i) {
    const std::string found = hostNames[i].empty() ? std::string() : entries.find(hostNames[i]);
    // If a match's DOS path cannot be formed, that slot is cleared back to "".
    if (!found.empty() && dosFromHostPath(hostDir + "/" + found, paths[i]) != dosOk) paths[i].clear();
  }
  return paths;
}

std::string dosPathOfHostName(const std::string& dir, const std::string& hostName) {
  // A one-element list gives exactly one result, so front() always exists.
  return dosPathsOfHostNames(dir, {hostName}).front();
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
  // Refuses unless exactly one name is new. An empty hostName, or one holding a slash, is also
  // refused, since a slash would point into another directory.
  if (before.hostDir.empty() || fresh.size() != 1 || hostName.empty() || hostName.find('/') != std::string::npos)
    return false;
  // A new entry already named hostName apart from case, such as Report.TXT for REPORT.txt, keeps
  // its own spelling.
  if (hostNameKey(fresh[0]) == hostNameKey(hostName)) return true;
  if (!HostEntries(before.hostDir).find(hostName).empty()) return false;
  // RENAME_NOREPLACE makes the call fail rather than overwrite an entry of that name that appeared
  // after the check above.
  return renameat2(AT_FDCWD, (before.hostDir + "/" + fresh[0]).c_str(), AT_FDCWD,
                   (before.hostDir + "/" + hostName).c_str(), RENAME_NOREPLACE) == 0;
}

void dosRemoveNewFiles(const DirSnapshot& before) {
  for (const std::string& name : newNames(before)) {
    const std::string path = before.hostDir + "/" + name;
    struct stat st;
    // lstat does not follow a symlink, so the link itself is removed; directories stay.
    if (lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) unlink(path.c_str());
  }
}

namespace {

// A directory's DOS names as a process that reads it for the first time
// gives them.
struct FreshNames {
  DirNames table;
  bool read = false;
};

FreshNames freshNames(const std::string& hostDir) {
  FreshNames fresh;
  // O_DIRECTORY makes the open fail on anything but a directory, which leaves read false.
  const int fd = open(hostDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return fresh;
  HostNames names;
  fresh.read = dosReadDirNames(fd, [&](std::string_view name) { names.add(name); }, {});
  close(fd);
  std::vector<uint32_t> ids;
  // The table starts empty and isPresent always answers false, so names come out as a first
  // reading in another process gives them; ids is not used further.
  if (fresh.read) assignDosNames(fresh.table, names, [](std::string_view) { return false; }, ids);
  return fresh;
}

bool readsAlike(const std::string& hostDir, const FreshNames& fresh, const std::string& dosName) {
  std::string mine;
  if (!dosLookupName(hostDir, dosUpperCase(dosName), mine)) mine.clear();
  const uint32_t id = namesFindDos(fresh.table, dosUpperCase(dosName));
  // A name that either reading cannot resolve counts as ""; the readings agree when both give the
  // same host name or both give "".
  return mine == (id == noName ? std::string() : std::string(namesHost(fresh.table, id)));
}

}  // namespace

bool dosNamesReadAlike(const std::string& dir, const std::vector<std::string>& dosNames) {
  const std::string hostDir = hostDirectoryOf(dir);
  if (hostDir.empty()) return true;
  const FreshNames fresh = freshNames(hostDir);
  // A directory that cannot be resolved or read gives no mismatch, so the answer is true.
  if (!fresh.read) return true;
  for (const std::string& name : dosNames)
    if (!readsAlike(hostDir, fresh, name)) return false;
  return true;
}

bool dosPathReadsAlike(const std::string& dosPath) {
  std::string full;
  if (dosFullPath(dosPath, full) != dosOk || full.size() < 3) return true;
  // The first three characters form the root, such as C:\. Each later part is checked within the
  // prefix built so far: for C:\GAMES\SAVE, GAMES is checked in C:\, then SAVE in C:\GAMES\.
  std::string prefix = full.substr(0, 3);
  for (size_t at = 3; at < full.size();) {
    const size_t end = std::min(full.find('\\', at), full.size());
    const std::string part = full.substr(at, end - at);
    if (!part.empty() && !dosNamesReadAlike(prefix, {part})) return false;
    prefix += part + "\\";
    at = end + 1;
  }
  return true;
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
  // Only an empty directory drops its table, so aliases stay reserved while any entry could still
  // carry one.
  if (empty) nameTables.dirs.erase(hostDir);
}
