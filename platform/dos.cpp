// Drives, directories, path resolution and dates of the DOS file services.
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/inotify.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <ctime>

#include "platform/dosfs.h"
#include "platform/names.h"

DosState dosState;

namespace {

bool lexists(const std::string& hostPath) {
  struct stat st;
  return lstat(hostPath.c_str(), &st) == 0;
}

bool isHostDir(const std::string& hostPath) {
  struct stat st;
  return stat(hostPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A directory DOS can make current: one it can open. The kernel lets root
// search any directory; DOS rules hold for root too, so a directory that
// nobody may search is refused to root as well.
bool isSearchableDir(const std::string& hostPath) {
  struct stat st;
  return stat(hostPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0 &&
         access(hostPath.c_str(), X_OK) == 0;
}

std::vector<std::string> splitDosDir(const std::string& dir) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start < dir.size()) {
    size_t end = dir.find('\\', start);
    if (end == std::string::npos) end = dir.size();
    if (end > start) parts.push_back(dir.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

std::string joinParts(const std::vector<std::string>& parts, size_t n) {
  std::string out;
  for (size_t i = 0; i < n && i < parts.size(); ++i) {
    if (i) out += '\\';
    out += parts[i];
  }
  return out;
}

// Host root of a mapped drive as given: canonical when it exists, so that
// the host working directory can be matched against it.
std::string canonicalRoot(const std::string& dir) {
  if (char* real = realpath(dir.c_str(), nullptr)) {
    std::string out = real;
    free(real);
    return out;
  }
  std::string out = dir;
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

// "C=/home/ann;D=/" entries, letter to value.
void readDriveList(const char* text, void (*take)(int drive, const std::string& value)) {
  std::string list = text ? text : "";
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(';', start);
    if (end == std::string::npos) end = list.size();
    std::string entry = list.substr(start, end - start);
    start = end + 1;
    if (entry.size() < 2 || entry[1] != '=') continue;
    int drive = (entry[0] | 0x20) - 'a';
    if (drive < 0 || drive >= dosDriveCount) continue;
    take(drive, entry.substr(2));
  }
}

std::string labelText(const std::string& value) {
  std::string cp;
  if (!hostToCp437(value, cp)) cp = value;
  std::string label = dosUpperCase(cp.substr(0, 11));
  if (label.size() > 8) label.insert(8, ".");
  return label;
}

// The host directory of a drive's current directory; "" when it cannot be
// found.
std::string hostCurDir(int drive) {
  const DriveState& d = dosState.drives[drive];
  std::string host = d.root;
  for (const std::string& part : splitDosDir(d.curDir)) {
    std::string name;
    if (!dosLookupName(host, part, name)) return {};
    host = hostJoin(host, name);
  }
  return host;
}

// Child programs start where DOS would: the host working directory follows
// the current directory of the current drive.
void followHostCwd() {
  if (dosCheckDrive(dosState.current, true) != dosOk) return;
  std::string host = hostCurDir(dosState.current);
  if (!host.empty() && chdir(host.c_str()) != 0) return;
}

bool isPrefixDir(const std::string& root, const std::string& path) {
  if (root == "/") return path.size() >= 1 && path[0] == '/';
  return path.compare(0, root.size(), root) == 0 && (path.size() == root.size() || path[root.size()] == '/');
}

// The DOS name of an existing host entry, reading its directory when the
// entry is not known yet.
bool dosNameIn(const std::string& hostDir, const std::string& hostName, std::string& dos) {
  DirNames& table = namesTableOf(hostDir);
  uint32_t id = namesFindHost(table, hostName);
  if (id == noName) {
    std::vector<uint32_t> ids;
    dosScanDir(hostDir, ids);
    id = namesFindHost(table, hostName);
  }
  if (id == noName) return false;
  dos = namesDos(table, id);
  return true;
}

// The DOS names of the host path below a drive root (rest: "/a/b"), up to
// the first that has none or, with dirLimit, that would take a directory
// past the DOS path limit.
std::vector<std::string> dosNamesBelow(const std::string& root, const std::string& rest, bool dirLimit,
                                       bool& complete) {
  std::vector<std::string> parts;
  std::string host = root;
  size_t length = 2;  // "C:"
  complete = false;
  size_t start = 0;
  while (start < rest.size()) {
    size_t end = rest.find('/', start);
    if (end == std::string::npos) end = rest.size();
    std::string name = rest.substr(start, end - start);
    start = end + 1;
    if (name.empty()) continue;
    std::string dos;
    if (!dosNameIn(host, name, dos)) return parts;
    length += 1 + dos.size();
    if (dirLimit && length > dosMaxPath) return parts;
    parts.push_back(dos);
    host = hostJoin(host, name);
  }
  complete = true;
  return parts;
}

// The mapped drive whose root is the longest prefix of a host path; -1 if
// none.
int driveHolding(const std::string& hostPath) {
  int best = -1;
  for (int d = 0; d < dosDriveCount; ++d) {
    const DriveState& drive = dosState.drives[d];
    if (!dosDriveExists(d) || !drive.mapped || !isPrefixDir(drive.root, hostPath)) continue;
    if (best < 0 || drive.root.size() > dosState.drives[best].root.size()) best = d;
  }
  return best;
}

// The home directory of the user from the password file, for a session
// without HOME. The programs are linked statically, where the C library's
// user look-up would load name-service modules at run time.
std::string passwdHome(uid_t uid) {
  FILE* passwd = std::fopen("/etc/passwd", "re");
  if (!passwd) return {};
  std::string home;
  while (const struct passwd* user = fgetpwent(passwd))
    if (user->pw_uid == uid) {
      home = user->pw_dir;
      break;
    }
  std::fclose(passwd);
  return home;
}

std::string pathBelow(int drive, const std::string& hostPath) {
  const std::string& root = dosState.drives[drive].root;
  return hostPath.substr(root == "/" ? 0 : root.size());
}

}  // namespace

// --- Shared helpers -------------------------------------------------------------

std::string hostJoin(const std::string& dir, const std::string& name) {
  if (name.empty()) return dir;
  if (dir == "/") return "/" + name;
  std::string path;
  path.reserve(dir.size() + 1 + name.size());
  path += dir;
  path += '/';
  path += name;
  return path;
}

std::string hostPathOf(const ResolvedPath& path) {
  if (path.parts.empty()) return path.hostDir;
  return hostJoin(path.hostDir, path.exists ? path.hostName : newHostName(path.parts.back()));
}

std::string newHostName(const std::string& dosName) { return cp437ToHost(dosLowerCase(dosName)); }

std::string dosJoin(int drive, const std::vector<std::string>& parts, size_t n) {
  n = std::min(n, parts.size());
  size_t size = 3;
  for (size_t i = 0; i < n; ++i) size += parts[i].size() + 1;
  std::string out;
  out.reserve(size);
  out += static_cast<char>('A' + drive);
  out += ":\\";
  for (size_t i = 0; i < n; ++i) {
    if (i) out += '\\';
    out += parts[i];
  }
  return out;
}

uint16_t dosHostError(int err, int drive, uint16_t notFound) {
  switch (err) {
    case ENOENT:
      return notFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return errPathNotFound;
    case EROFS:
      dosCriticalError(drive, errWriteProtect);
      return errWriteProtect;
    case EMFILE:
    case ENFILE:
      return errTooManyOpenFiles;
    case ENOMEM:
      return errNotEnoughMemory;
    case EXDEV:
      return errNotSameDevice;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return errDiskFull;
    case EEXIST:
      return errFileExists;
    case EIO:
      return errGeneralFailure;
    default:
      return errAccessDenied;
  }
}

uint16_t dosCheckDrive(int drive, bool quiet) {
  if (!dosDriveExists(drive)) return errInvalidDrive;
  const DriveState& d = dosState.drives[drive];
  struct stat st;
  if (!d.mapped || stat(d.root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
      access(d.root.c_str(), R_OK | X_OK) != 0) {
    if (!quiet) dosCriticalError(drive, errNotReady);
    return errNotReady;
  }
  return dosOk;
}

int64_t dosStampOf(const struct stat& st) {
  return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

int64_t dosDirStamp(const std::string& hostDir) {
  struct stat st;
  return stat(hostDir.c_str(), &st) == 0 ? dosStampOf(st) : -1;
}

bool dosReadDirNames(int dirFd, const std::function<void(std::string_view)>& take,
                     const std::function<void()>& batchDone) {
  alignas(8) char buffer[32768];
  for (;;) {
    ssize_t got = getdents64(dirFd, buffer, sizeof buffer);
    if (got < 0) return false;
    if (got == 0) return true;
    for (ssize_t at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
      at += entry->d_reclen;
      const char* name = entry->d_name;
      if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
      take(name);
    }
    if (batchDone) batchDone();
  }
}

void dosNameScanned(const std::string& hostDir, int64_t stamp, const HostNames& names, std::vector<uint32_t>& ids) {
  DirNames& table = namesTableOf(hostDir);
  if (!table.scanned) namesReserve(table, names.size());
  // The directory was read whole: a holder not in it is gone.
  assignDosNames(
      table, names, [](std::string_view) { return false; }, ids);
  table.scanned = true;
  table.stampSec = stamp / 1000000000;
  table.stampNsec = stamp % 1000000000;
}

bool dosScanDir(const std::string& hostDir, std::vector<uint32_t>& ids) {
  ids.clear();
  int fd = open(hostDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) {
    if (fd >= 0) close(fd);
    return false;
  }
  int64_t stamp = dosStampOf(st);  // taken before the names are read
  HostNames names;
  bool read = dosReadDirNames(fd, [&](std::string_view name) { names.add(name); }, {});
  close(fd);
  if (!read) return false;
  dosNameScanned(hostDir, stamp, names, ids);
  return true;
}

int64_t dosDirStamp(const std::string& hostDir, int dirFd) {
  struct stat st;
  if (dirFd < 0) return dosDirStamp(hostDir);
  return fstat(dirFd, &st) == 0 ? dosStampOf(st) : -1;
}

namespace {

// The directory as the command follows it, if it does (dirFd as in
// dosDirFollowed): found once for what a call does with it.
DosCommandCache::Followed* followedDir(const std::string& hostDir, int dirFd = -1) {
  DosCommandCache& command = dosState.command;
  if (command.followed.empty()) return nullptr;
  const auto found = command.followed.find(hostDir);
  if (found == command.followed.end() || !found->second.current || (dirFd >= 0 && found->second.fd != dirFd))
    return nullptr;
  return &found->second;
}

}  // namespace

bool dosDirFollowed(const std::string& hostDir, int dirFd) { return followedDir(hostDir, dirFd) != nullptr; }

int64_t dosOwnChangeStart(const std::string& hostDir, int dirFd) {
  return dosDirFollowed(hostDir) ? dosFollowedStamp : dosDirStamp(hostDir, dirFd);
}

void dosNoteAbsent(const std::string& hostDir, const std::string& host) {
  if (DosCommandCache::Followed* followed = followedDir(hostDir)) followed->absent.insert(host);
}

bool dosKnownAbsent(const std::string& hostDir, int dirFd, const std::string& host) {
  const DosCommandCache::Followed* followed = followedDir(hostDir, dirFd);
  return followed && !followed->absent.empty() && followed->absent.find(host) != followed->absent.end();
}

void dosNoteOwnRemoval(const std::string& hostDir) {
  ++dosState.command.changes;
  DosCommandCache::Followed* followed = followedDir(hostDir);
  if (!followed) return;
  ++followed->pending;
  followed->changed = true;
}

int64_t dosNoteOwnChange(const std::string& hostDir, int64_t stampBefore, const std::string& newHost, int dirFd,
                         int events) {
  ++dosState.command.changes;
  DirNames& table = namesTableOf(hostDir);
  // A name given before its entry was made (a copy's) is held already.
  if (!newHost.empty() && namesFindHost(table, newHost) == noName) {
    HostNames one;
    one.add(newHost);
    std::vector<uint32_t> ids;
    assignDosNames(
        table, one, [&](std::string_view h) { return lexists(hostJoin(hostDir, std::string(h))); }, ids);
  }
  if (stampBefore == dosFollowedStamp) {
    // Nothing was read since the change began: the command still follows
    // the directory, and its own events are now on their way.
    DosCommandCache::Followed* followed = followedDir(hostDir);
    if (!followed) return -1;
    followed->pending += events;
    followed->changed = true;
    if (!followed->absent.empty()) followed->absent.erase(newHost);
    return dosFollowedStamp;
  }
  if (!table.scanned || stampBefore != table.stampSec * 1000000000 + table.stampNsec) return -1;
  int64_t now = dosDirStamp(hostDir, dirFd);
  table.stampSec = now / 1000000000;
  table.stampNsec = now % 1000000000;
  return now;
}

void dosMoveNameTables(const std::string& fromHost, const std::string& toHost) {
  std::vector<std::string> moved;
  for (const auto& [dir, table] : nameTables.dirs)
    if (dir == fromHost || dir.compare(0, fromHost.size() + 1, fromHost + "/") == 0) moved.push_back(dir);
  for (const std::string& dir : moved) {
    auto node = nameTables.dirs.extract(dir);
    node.key() = toHost + dir.substr(fromHost.size());
    nameTables.dirs.erase(node.key());  // a table left by an earlier directory there
    nameTables.dirs.insert(std::move(node));
  }
}

std::string hostAtPath(const ResolvedPath& p, const std::string& name) {
  return p.dirFd >= 0 ? name : hostJoin(p.hostDir, name);
}

namespace {

// Whether an entry of hostDir exists (a dangling link does), reading its
// status with links followed where there is one.
bool entryExists(const std::string& hostDir, int dirFd, const std::string& host, bool* hasStatus,
                 struct stat* status) {
  const std::string path = dirFd >= 0 ? host : hostJoin(hostDir, host);
  const int at = dirFd >= 0 ? dirFd : AT_FDCWD;
  struct stat own;
  if (fstatat(at, path.c_str(), &own, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (status) {
    // Only a link has a status of its own to look through.
    *hasStatus = !S_ISLNK(own.st_mode) || fstatat(at, path.c_str(), status, 0) == 0;
    if (!S_ISLNK(own.st_mode)) *status = own;
  }
  return true;
}

}  // namespace

namespace {
void followScanned(const std::string& hostDir, int dirFd);
}  // namespace

bool dosLookupName(const std::string& hostDir, const std::string& dosName, std::string& hostName,
                   bool* hasStatus, struct stat* status, int dirFd) {
  if (hasStatus) *hasStatus = false;
  DirNames& table = namesTableOf(hostDir);
  std::vector<uint32_t> ids;
  if (!table.scanned) {
    if (!dosScanDir(hostDir, ids)) return false;
    followScanned(hostDir, dirFd);
  }
  auto held = [&]() {
    uint32_t id = namesFindDos(table, dosName);
    if (id == noName) return false;
    std::string host(namesHost(table, id));
    if (dosKnownAbsent(hostDir, dirFd, host) || !entryExists(hostDir, dirFd, host, hasStatus, status)) return false;
    hostName = std::move(host);
    return true;
  };
  if (held()) return true;
  // Nobody changed the directory since it was read: a name it does not
  // hold is not there under any spelling.
  if (dosDirFollowed(hostDir, dirFd)) return false;
  const int64_t stamp = dosDirStamp(hostDir, dirFd);
  if (stamp == table.stampSec * 1000000000 + table.stampNsec) return false;
  // A name made since the directory was read: try the spellings DOS programs
  // and this layer give new names before reading the directory again.
  for (const std::string& candidate : {newHostName(dosName), cp437ToHost(dosName)}) {
    if (namesFindHost(table, candidate) != noName || !entryExists(hostDir, dirFd, candidate, hasStatus, status))
      continue;
    HostNames one;
    one.add(candidate);
    assignDosNames(
        table, one, [&](std::string_view h) { return lexists(hostJoin(hostDir, std::string(h))); }, ids);
    if (ids[0] != noName && namesDos(table, ids[0]) == dosName) {
      hostName = candidate;
      return true;
    }
  }
  if (hasStatus) *hasStatus = false;
  if (stamp < 0 || !dosScanDir(hostDir, ids)) return false;
  followScanned(hostDir, dirFd);
  return held();
}

namespace {

// The changes of a directory's entries, which a directory followed counts.
constexpr uint32_t entryEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;

// Watches hostDir for being renamed or removed and for changes of its
// entries, and every directory above it for being renamed or removed; the
// watch of hostDir, or -1 when any of them cannot be watched (a link among
// them, no inotify), and then the directory is not held open. Watches only
// ever add to what a directory is watched for.
int watchDirAndAbove(DosCommandCache& command, const std::string& hostDir) {
  if (command.watchFd < 0) command.watchFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (command.watchFd < 0) return -1;
  constexpr uint32_t gone = IN_MOVE_SELF | IN_DELETE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW | IN_MASK_ADD;
  int wd = -1;
  for (size_t end = 1; end <= hostDir.size(); ++end) {
    if (end < hostDir.size() && hostDir[end] != '/') continue;
    const uint32_t mask = end == hostDir.size() ? gone | entryEvents : gone;
    wd = inotify_add_watch(command.watchFd, hostDir.substr(0, end).c_str(), mask);
    if (wd < 0) return -1;
  }
  return wd;
}

// One change of an entry of the directory watched as wd: the command's
// own, as long as it expects one, else another program's.
void countEntryEvent(DosCommandCache& command, int wd) {
  ++command.changes;
  for (auto& [host, followed] : command.followed) {
    if (followed.wd != wd) continue;
    if (followed.pending > 0)
      --followed.pending;
    else
      followed.current = false;
  }
}

// Reads what the watches saw since they were last read: false when a
// directory watched has been renamed or removed, or events were lost.
bool readWatches(DosCommandCache& command) {
  alignas(struct inotify_event) char events[4096];
  for (;;) {
    const ssize_t n = read(command.watchFd, events, sizeof events);
    if (n < 0) return errno == EAGAIN;
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const struct inotify_event*>(events + at);
      at += static_cast<ssize_t>(sizeof *event + event->len);
      if (!(event->mask & entryEvents)) return false;
      countEntryEvent(command, event->wd);
    }
    // A read that left room for another event of the longest name took
    // every event there was.
    if (static_cast<size_t>(n) + sizeof(struct inotify_event) + NAME_MAX + 1 <= sizeof events) return true;
  }
}

// The look-up a call kept for the next (resolveKeep).
struct KeptLookup {
  std::string path;
  ResolvedPath found;
  uint64_t changes = 0;
};
KeptLookup kept;
// A name given in a directory the command follows before its file is made
// (dosKeepNewName): the look-up that makes the file.
KeptLookup keptNew;

void letGo(DosCommandCache& command) {
  kept = KeptLookup{};
  keptNew = KeptLookup{};
  ++command.changes;
  for (auto& [dos, dir] : command.dirs)
    if (dir.fd >= 0) command.retired.push_back(dir.fd);
  command.dirs.clear();
  command.followed.clear();
  if (command.watchFd >= 0) close(command.watchFd);
  command.watchFd = -1;
  command.driveChecked = {};
}

// Whether the directories held are still where they were found: nothing
// watched has been renamed or removed. Otherwise everything held is let go.
bool heldDirsStand(DosCommandCache& command) {
  if (command.watchFd < 0 || readWatches(command)) return true;
  letGo(command);
  return false;
}

// The directories the command changed and kept current get their tables
// dated, as a directory read whole is.
void dateFollowed(DosCommandCache& command) {
  if (command.watchFd < 0 || command.followed.empty() || !readWatches(command)) return;
  std::vector<std::pair<const std::string*, int64_t>> dated;
  for (const auto& [host, followed] : command.followed) {
    struct stat st;
    if (followed.current && followed.changed && followed.pending == 0 && fstat(followed.fd, &st) == 0)
      dated.emplace_back(&host, dosStampOf(st));
  }
  // Another program's change while the dates were read leaves its
  // directory's table to be read again.
  if (dated.empty() || !readWatches(command)) return;
  for (const auto& [host, stamp] : dated) {
    if (!command.followed[*host].current) continue;
    DirNames& table = namesTableOf(*host);
    table.stampSec = stamp / 1000000000;
    table.stampNsec = stamp % 1000000000;
  }
}

// Follows a directory just held open when its table is current: the watch
// came first, so a change after the date read is counted.
void startFollowing(DosCommandCache& command, const std::string& host, int fd, int wd) {
  const DirNames& table = namesTableOf(host);
  struct stat st;
  if (!table.scanned || fstat(fd, &st) != 0 || dosStampOf(st) != table.stampSec * 1000000000 + table.stampNsec)
    return;
  // Two directories watched as one (the same directory under two paths)
  // cannot tell whose events are whose.
  for (auto& [other, followed] : command.followed)
    if (followed.wd == wd) {
      command.followed.erase(other);
      return;
    }
  command.followed[host] = DosCommandCache::Followed{.fd = fd, .wd = wd};
}

// A directory held open and just read whole is followed from then on,
// afresh: its table holds every name there.
void followScanned(const std::string& hostDir, int dirFd) {
  if (dirFd < 0) return;
  DosCommandCache& command = dosState.command;
  for (const auto& [dos, dir] : command.dirs)
    if (dir.fd == dirFd && dir.host == hostDir) {
      command.followed.erase(hostDir);
      startFollowing(command, hostDir, dirFd, dir.wd);
      return;
    }
}

}  // namespace

uint16_t dosResolve(const std::string& path, unsigned flags, ResolvedPath& out) {
  DosCommandCache& command = dosState.command;
  const KeptLookup* reused = !(flags & resolveReuse)                            ? nullptr
                             : kept.found.dirFd >= 0 && kept.path == path       ? &kept
                             : keptNew.found.dirFd >= 0 && keptNew.path == path ? &keptNew
                                                                                : nullptr;
  if (reused) {
    if (heldDirsStand(command) && reused->changes == command.changes) {
      out = reused->found;
      return dosOk;
    }
    flags |= resolveWatchesRead;
  }
  out = ResolvedPath{};
  // Every call of a command passes here: the path is taken apart in place.
  std::string_view rest = path;
  int drive = dosState.current;
  if (rest.size() >= 2 && rest[1] == ':') {
    int letter = rest[0] | 0x20;
    if (letter < 'a' || letter > 'z') return errPathNotFound;
    drive = letter - 'a';
    rest.remove_prefix(2);
  }
  if (drive >= dosDriveCount || !dosDriveExists(drive)) return errPathNotFound;
  if (command.depth == 0 || !command.driveChecked[drive]) {
    if (uint16_t err = dosCheckDrive(drive, flags & resolveQuiet)) return err;
    command.driveChecked[drive] = command.depth > 0;
  }
  out.drive = drive;
  bool absolute = !rest.empty() && (rest[0] == '\\' || rest[0] == '/');
  if (!absolute) out.parts = splitDosDir(dosState.drives[drive].curDir);
  const auto isSlash = [](char c) { return c == '\\' || c == '/'; };
  out.parts.reserve(out.parts.size() + static_cast<size_t>(std::count_if(rest.begin(), rest.end(), isSlash)) + 2);
  bool patternLast = (flags & resolveWildcards) && !rest.empty() && !isSlash(rest.back());
  bool endsInName = false;
  // Split at either slash, as DOS does.
  for (size_t start = 0; start < rest.size();) {
    size_t end = start;
    while (end < rest.size() && !isSlash(rest[end])) ++end;
    const std::string_view piece = rest.substr(start, end - start);
    const bool last = end == rest.size();
    start = end + 1;
    if (piece.empty()) continue;
    endsInName = false;
    if (piece == ".") continue;
    if (piece == "..") {
      if (out.parts.empty()) return errPathNotFound;
      out.parts.pop_back();
      continue;
    }
    std::string& name = out.parts.emplace_back();
    if (!normalizeDosName(piece, patternLast && last, name)) {
      out.parts.pop_back();
      return errPathNotFound;
    }
    endsInName = true;
  }
  // A search needs a name to match: a path ending in a directory searches
  // for nothing.
  if ((flags & resolveWildcards) && !(patternLast && endsInName)) out.parts.push_back("");
  size_t n = out.parts.size();
  // The directory of the last part: found once in a command.
  std::string dosDir = n > 0 ? dosJoin(drive, out.parts, n - 1) : std::string();
  if (dosDir.size() > dosMaxPath) return errPathNotFound;
  if (command.depth == 0) dosDir.clear();
  const bool stand = (flags & resolveWatchesRead) || heldDirsStand(command);
  auto cached = dosDir.empty() || !stand ? command.dirs.end() : command.dirs.find(dosDir);
  std::string host;
  if (cached != command.dirs.end()) {
    host = cached->second.host;
    out.dirFd = cached->second.fd;
  } else {
    host = dosState.drives[drive].root;
    for (size_t i = 0; i + 1 < n; ++i) {
      std::string name;
      if (!dosLookupName(host, out.parts[i], name) || !isHostDir(hostJoin(host, name))) return errPathNotFound;
      host = hostJoin(host, name);
    }
    if (!dosDir.empty()) {
      DosCommandCache::Dir dir{host, -1, watchDirAndAbove(command, host)};
      if (dir.wd >= 0) dir.fd = open(host.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
      if (dir.fd >= 0) startFollowing(command, host, dir.fd, dir.wd);
      out.dirFd = dir.fd;
      cached = command.dirs.emplace(dosDir, std::move(dir)).first;
    }
  }
  out.hostDir = std::move(host);
  if (n == 0) {
    out.exists = true;
  } else if (!(flags & resolveWildcards)) {
    out.exists = dosLookupName(out.hostDir, out.parts.back(), out.hostName, &out.hasStatus, &out.status, out.dirFd);
  }
  // A directory reached through its host path that is gone since it was
  // found (renamed away, removed) is not there for this path any more.
  if (cached != command.dirs.end() && cached->second.fd < 0 && !out.exists && !(flags & resolveWildcards) &&
      !isHostDir(out.hostDir)) {
    command.dirs.erase(cached);
    return errPathNotFound;
  }
  if ((flags & resolveKeep) && out.exists && out.dirFd >= 0) {
    // Assigned member by member: the strings kept take the new ones into
    // the room they have.
    kept.path = path;
    kept.found = out;
    kept.changes = command.changes;
  }
  return dosOk;
}

void dosKeepNewName(const std::string& path, const ResolvedPath& found) {
  if (dosState.command.depth == 0 || found.dirFd < 0 || found.exists) return;
  keptNew.path = path;
  keptNew.found = found;
  keptNew.changes = dosState.command.changes;
}

void dosBeginCommand() { ++dosState.command.depth; }

namespace {

void closeRetired(DosCommandCache& command) {
  for (int fd : command.retired) close(fd);
  command.retired.clear();
}

}  // namespace

void dosEndCommand() {
  DosCommandCache& command = dosState.command;
  if (command.depth == 0 || --command.depth > 0) return;
  dosForgetResolved();
  closeRetired(command);
}

void dosForgetResolved() {
  DosCommandCache& command = dosState.command;
  dateFollowed(command);
  letGo(command);
}

// --- Drives and directories --------------------------------------------------------

void dosSetCriticalErrorHandler(CriticalErrorHandler handler) { dosState.handler = handler; }

void dosCriticalError(int drive, uint16_t error) {
  if (dosState.handler) dosState.handler(drive, error);
}

void dosInitDrives() {
  // A write past the file-size limit must come back short, a full disk to
  // the caller, rather than end the program.
  signal(SIGXFSZ, SIG_IGN);
  CriticalErrorHandler handler = dosState.handler;
  dosForgetResolved();
  closeRetired(dosState.command);
  dosState = DosState{};
  dosState.handler = handler;
  const char* drives = getenv("VELTRANO_DRIVES");
  if (drives && *drives) {
    readDriveList(drives, [](int drive, const std::string& value) {
      if (value.empty()) return;
      dosState.drives[drive].mapped = true;
      dosState.drives[drive].root = canonicalRoot(value);
    });
  } else {
    const char* env = getenv("HOME");
    std::string home = env && *env ? env : passwdHome(getuid());
    if (!home.empty()) {
      dosState.drives[2].mapped = true;
      dosState.drives[2].root = canonicalRoot(home);
    }
    dosState.drives[3].mapped = true;
    dosState.drives[3].root = "/";
  }
  readDriveList(getenv("VELTRANO_LABELS"),
                [](int drive, const std::string& value) { dosState.drives[drive].label = labelText(value); });
  // The drive whose root is the longest prefix of the host working
  // directory becomes current, at the matching directory.
  char* cwd = getcwd(nullptr, 0);
  std::string here = cwd ? cwd : "";
  free(cwd);
  if (int best = driveHolding(here); best >= 0) {
    bool complete;
    dosState.current = best;
    dosState.drives[best].curDir =
        joinParts(dosNamesBelow(dosState.drives[best].root, pathBelow(best, here), true, complete), SIZE_MAX);
  }
  followHostCwd();
}

bool dosDriveExists(int drive) {
  if (drive == 0) return true;
  if (drive < 0 || drive >= dosDriveCount) return false;
  if (drive == 1) return dosState.drives[1].mapped;
  for (int d = 2; d <= drive; ++d)
    if (!dosState.drives[d].mapped) return false;
  return true;
}

int dosGetDrive() { return dosState.current; }

uint16_t dosSelectDrive(int drive) {
  if (!dosDriveExists(drive)) return errInvalidDrive;
  dosState.current = drive;
  followHostCwd();
  return dosOk;
}

uint16_t dosGetCurDir(int drive, std::string& dir) {
  if (uint16_t err = dosCheckDrive(drive)) return err;
  dir = dosState.drives[drive].curDir;
  return dosOk;
}

uint16_t dosChDir(const std::string& path) {
  ResolvedPath p;
  if (uint16_t err = dosResolve(path, 0, p)) return err;
  const std::string host = hostPathOf(p);
  if (!p.exists || !isHostDir(host) || dosJoin(p.drive, p.parts, p.parts.size()).size() > dosMaxPath)
    return errPathNotFound;
  // A directory the user may not search is there all the same.
  if (!isSearchableDir(host)) return errAccessDenied;
  dosState.drives[p.drive].curDir = joinParts(p.parts, p.parts.size());
  if (p.drive == dosState.current) followHostCwd();
  return dosOk;
}

uint16_t dosMkDir(const std::string& path) {
  ResolvedPath p;
  if (uint16_t err = dosResolve(path, 0, p)) return err;
  if (p.parts.empty() || p.exists) return errAccessDenied;
  if (dosJoin(p.drive, p.parts, p.parts.size()).size() > dosMaxPath) return errPathNotFound;
  std::string host = newHostName(p.parts.back());
  int64_t stamp = dosOwnChangeStart(p.hostDir);
  if (mkdir(hostJoin(p.hostDir, host).c_str(), 0777) != 0)
    return errno == EEXIST ? uint16_t{errAccessDenied} : dosHostError(errno, p.drive, errPathNotFound);
  dosNoteOwnChange(p.hostDir, stamp, host);
  return dosOk;
}

uint16_t dosRmDir(const std::string& path) {
  ResolvedPath p;
  if (uint16_t err = dosResolve(path, 0, p)) return err;
  if (p.parts.empty()) return errAccessDenied;
  struct stat st;
  std::string host = hostPathOf(p);
  if (!p.exists || lstat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return errPathNotFound;
  if (joinParts(p.parts, p.parts.size()) == dosState.drives[p.drive].curDir) return errRemoveCurrentDir;
  int64_t stamp = dosDirStamp(p.hostDir);
  if (rmdir(host.c_str()) != 0) return dosHostError(errno, p.drive, errPathNotFound);
  dosForgetResolved();
  dosNoteOwnChange(p.hostDir, stamp, "");
  return dosOk;
}

uint16_t dosFullPath(const std::string& path, std::string& full) {
  ResolvedPath p;
  if (uint16_t err = dosResolve(path, 0, p)) return err;
  full = dosJoin(p.drive, p.parts, p.parts.size());
  if (full.size() > dosMaxPath && p.exists && isHostDir(hostPathOf(p))) return errPathNotFound;
  return dosOk;
}

uint16_t dosToHostPath(const std::string& path, std::string& hostPath) {
  ResolvedPath p;
  if (uint16_t err = dosResolve(path, resolveQuiet, p)) return err;
  hostPath = hostPathOf(p);
  return dosOk;
}

uint16_t dosFromHostPath(const std::string& hostPath, std::string& dosPath) {
  std::string real = canonicalRoot(hostPath);
  int drive = driveHolding(real);
  if (drive < 0) return errPathNotFound;
  bool complete;
  std::vector<std::string> parts =
      dosNamesBelow(dosState.drives[drive].root, pathBelow(drive, real), false, complete);
  if (!complete) return errPathNotFound;
  dosPath = dosJoin(drive, parts, parts.size());
  return dosOk;
}

namespace {

// A drive letter and a colon, or a backslash: a path written the DOS way.
bool readsAsDosPath(const std::string& argument) {
  const bool drive = argument.size() >= 2 && argument[1] == ':' && std::isalpha(static_cast<unsigned char>(argument[0]));
  return drive || argument.find('\\') != std::string::npos;
}

}  // namespace

std::string dosPathOfArgument(const std::string& argument) {
  std::string dosPath;
  if (lexists(argument) && dosFromHostPath(argument, dosPath) == dosOk) return dosPath;
  if (readsAsDosPath(argument)) return argument;
  const size_t slash = argument.rfind('/');
  const std::string hostDir = slash == std::string::npos ? "." : slash == 0 ? "/" : argument.substr(0, slash);
  const std::string name = slash == std::string::npos ? argument : argument.substr(slash + 1);
  std::string dirDos;
  if (name.empty() || name == "." || name == ".." || dosFromHostPath(hostDir, dirDos) != dosOk) return argument;
  if (dirDos.back() != '\\') dirDos += '\\';
  ResolvedPath p;
  // No host file of that name: an 8.3 name is looked up as DOS does, without
  // regard to case (COMLIST.TXT for comlist.txt), aliases included. A longer
  // name is not cut to one that could stand for another file.
  std::string cp437, dosName;
  if (hostToCp437(name, cp437) && isValid83(cp437)) {
    dosName = dosUpperCase(cp437);
    if (dosResolve(dirDos + dosName, resolveQuiet, p) == dosOk && p.exists) return dirDos + dosName;
  }
  if (dosResolve(dirDos, resolveQuiet, p) != dosOk || !p.exists) return argument;
  // A new file: it takes the name typed, under a DOS name kept for it.
  const std::string dirHost = hostPathOf(p);
  DirNames& table = namesTableOf(dirHost);
  std::vector<uint32_t> ids;
  if (!table.scanned) dosScanDir(dirHost, ids);
  const uint32_t id = assignDosName(table, name);
  if (id == noName) return argument;
  dosName = std::string(namesDos(table, id));
  dosState.typedNewNames[hostJoin(dirHost, dosName)] = name;
  return dirDos + dosName;
}

// --- Free space and labels ------------------------------------------------------------

uint16_t dosGetFreeSpace(int drive, DosFreeSpace& space) {
  if (uint16_t err = dosCheckDrive(drive)) return err;
  struct statvfs fs;
  if (statvfs(dosState.drives[drive].root.c_str(), &fs) != 0) return dosHostError(errno, drive);
  uint64_t unit = fs.f_frsize ? fs.f_frsize : fs.f_bsize;
  space.bytesPerSector = unit < 512 ? static_cast<uint16_t>(unit) : 512;
  space.sectorsPerCluster = static_cast<uint16_t>(unit < 512 ? 1 : std::min<uint64_t>(unit / 512, 64));
  uint64_t cluster = uint64_t{space.bytesPerSector} * space.sectorsPerCluster;
  // The cluster counts are 32-bit: a disk of more clusters than that shows
  // the most they hold.
  constexpr uint64_t cap = UINT32_MAX;
  space.freeClusters = static_cast<uint32_t>(std::min<uint64_t>(fs.f_bavail * unit / cluster, cap));
  space.totalClusters = static_cast<uint32_t>(std::min<uint64_t>(fs.f_blocks * unit / cluster, cap));
  return dosOk;
}

int64_t dosFreeBytes(const DosFreeSpace& space) {
  const uint64_t cluster = uint64_t{space.bytesPerSector} * space.sectorsPerCluster;
  return static_cast<int64_t>(space.freeClusters * cluster);
}

uint16_t dosGetVolumeLabel(int drive, std::string& label) {
  if (uint16_t err = dosCheckDrive(drive)) return err;
  label = dosState.drives[drive].label;
  return dosOk;
}

// --- Dates ----------------------------------------------------------------------------------

void dosPackTime(int64_t hostSeconds, uint16_t& time, uint16_t& date) {
  time_t t = static_cast<time_t>(hostSeconds);
  struct tm tm {};
  if (!localtime_r(&t, &tm) || tm.tm_year < 80) {
    time = 0;
    date = (1 << 5) | 1;
    return;
  }
  if (tm.tm_year > 207) {
    time = static_cast<uint16_t>((23 << 11) | (59 << 5) | 29);
    date = static_cast<uint16_t>((127 << 9) | (12 << 5) | 31);
    return;
  }
  time = static_cast<uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
  date = static_cast<uint16_t>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
}

void dosPackTime(DosTimePacker& packer, int64_t hostSeconds, uint16_t& time, uint16_t& date) {
  constexpr int64_t quarterHour = 900;
  int64_t quarter = hostSeconds - ((hostSeconds % quarterHour) + quarterHour) % quarterHour;
  if (!packer.filled || packer.quarter != quarter) {
    packer = DosTimePacker{.filled = true, .quarter = quarter};
    time_t first = static_cast<time_t>(quarter);
    time_t last = static_cast<time_t>(quarter + quarterHour - 1);
    struct tm start {};
    struct tm end {};
    // A change of offset inside the quarter (not seen since 1980, but time
    // zones are law) leaves every file of it to the full lookup.
    if (localtime_r(&first, &start) && localtime_r(&last, &end) && start.tm_gmtoff == end.tm_gmtoff &&
        start.tm_year >= 80 && end.tm_year <= 207) {
      packer.steady = true;
      packer.secondOfDay = start.tm_hour * 3600 + start.tm_min * 60 + start.tm_sec;
      uint16_t startTime = 0;
      dosPackTime(quarter, startTime, packer.date);
    }
  }
  int64_t second = packer.secondOfDay + (hostSeconds - quarter);
  if (!packer.steady || second >= 24 * 3600) {
    dosPackTime(hostSeconds, time, date);  // the quarter runs into the next day
    return;
  }
  time = static_cast<uint16_t>(((second / 3600) << 11) | (((second / 60) % 60) << 5) | ((second % 60) / 2));
  date = packer.date;
}

int64_t dosUnpackTime(uint16_t time, uint16_t date) {
  struct tm tm {};
  tm.tm_year = 80 + (date >> 9);
  tm.tm_mon = std::clamp((date >> 5) & 15, 1, 12) - 1;
  tm.tm_mday = std::max(date & 31, 1);
  tm.tm_hour = std::min(time >> 11, 23);
  tm.tm_min = std::min((time >> 5) & 63, 59);
  tm.tm_sec = std::min((time & 31) * 2, 58);
  tm.tm_isdst = -1;
  return static_cast<int64_t>(mktime(&tm));
}

DosDate dosGetDate() {
  time_t now = ::time(nullptr);
  struct tm tm {};
  localtime_r(&now, &tm);
  return DosDate{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_wday};
}
