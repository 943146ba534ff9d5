// Inside the DOS file services: the drive table, path resolution from DOS
// paths to host paths, and host error translation, shared by dos.cpp
// (drives, directories, names), dosfiles.cpp (handles, attributes) and
// dossearch.cpp (find first / find next).
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/dos.h"
#include "platform/names.h"

constexpr int dosDriveCount = 9;  // A: to I:
constexpr size_t dosMaxPath = 63;

struct DriveState {
  bool mapped = false;
  std::string root;    // host directory
  std::string label;   // "NAME.EXT" form, "" for none
  std::string curDir;  // DOS form without drive and leading backslash
};

// What a command over many files (dosBeginCommand) has resolved: each
// drive is checked once, and each directory is walked from its drive's
// root once, by its full DOS path ("C:\SRC"), and held open, so that a
// call on one of its files looks up that one name. The directory and
// every directory above it are watched (inotify): once any of them is
// renamed or removed, everything held is let go before the next call,
// which then walks the DOS path afresh. A file is never reached through a
// directory that its DOS path no longer names. Where a directory cannot
// be watched (no inotify, a link on the way), calls go through its host
// path instead.
//
// A directory held open whose name table was current when it was found is
// also followed: the entries made, removed and renamed in it are watched
// too, and while every such change is one of the command's own (each
// noted by dosNoteOwnChange or dosNoteOwnRemoval as it is made), the table
// is known to hold every name there without reading the directory's date.
// Any other change, or any doubt, ends the following, and the dates decide
// as outside a command. The command's end dates the tables it kept
// current.
struct DosCommandCache {
  struct Dir {
    std::string host;
    int fd = -1;  // -1: calls use the host path
    int wd = -1;  // its watch
  };
  struct Followed {
    int fd = -1;        // the directory held open
    int wd = -1;        // its watch
    int pending = 0;    // events of the command's own changes not read yet
    bool current = true;
    bool changed = false;  // changed by the command: dated at its end
    // Host names given their DOS names here before they exist (a copy's
    // destination), until the command makes them.
    std::unordered_set<std::string> absent;
  };
  int depth = 0;  // commands begun and not ended
  // Entry changes the watches saw and changes the command made: a count
  // that tells whether anything changed between two calls.
  uint64_t changes = 0;
  std::array<bool, dosDriveCount> driveChecked{};
  std::unordered_map<std::string, Dir> dirs;
  std::unordered_map<std::string, Followed> followed;  // by host directory
  int watchFd = -1;  // the inotify instance, -1 until a directory is held
  // Directories let go while the command runs stay open until it ends: a
  // path resolved before may still be in use.
  std::vector<int> retired;
};

struct DosState {
  std::array<DriveState, dosDriveCount> drives;
  int current = 2;
  CriticalErrorHandler handler = nullptr;
  DosCommandCache command;
  // Files named on the command line that do not exist yet: the host path
  // of their DOS name (host directory, DOS name) to the host name typed,
  // which a file created under that DOS name takes.
  std::map<std::string, std::string> typedNewNames;
};
extern DosState dosState;

// A DOS path taken apart and found on the host.
struct ResolvedPath {
  int drive = 0;
  std::vector<std::string> parts;  // DOS names below the root
  std::string hostDir;   // host directory holding the last part (the root itself when parts is empty)
  std::string hostName;  // host name of the last part when it exists
  bool exists = false;   // the last part (or the root) exists
  // The status of the existing last part, links followed, as the look-up
  // read it; false for the root, a dangling link and a search pattern.
  bool hasStatus = false;
  struct stat status {};
  // hostDir held open by the current command, else -1.
  int dirFd = -1;
};

// Where a call on an entry of a resolved path's directory goes: relative
// to the directory held open (the name alone), else by its host path.
inline int hostAtFd(const ResolvedPath& p) { return p.dirFd >= 0 ? p.dirFd : AT_FDCWD; }
std::string hostAtPath(const ResolvedPath& p, const std::string& name);

enum ResolveFlags : unsigned {
  resolveWildcards = 1,  // the last part is a search pattern: not looked up
  resolveQuiet = 2,      // a drive that is not ready fails without the critical-error hook
  // A second path of one call: the watches on the directories held were
  // read for its first.
  resolveWatchesRead = 4,
  // Inside a command: the look-up is kept for the next call on the same
  // path (a copy's destination name is found from its source's look-up,
  // then the source is opened or renamed) ...
  resolveKeep = 8,
  // ... which takes it while the directory held is watched and nothing
  // changed in it or by the command since.
  resolveReuse = 16,
};

// Checks that the drive exists and is ready; a drive that is not ready calls
// the critical-error hook (unless quiet) and gives errNotReady.
uint16_t dosCheckDrive(int drive, bool quiet = false);
uint16_t dosResolve(const std::string& path, unsigned flags, ResolvedPath& out);
// "C:\DIR\SUB" of the first n parts.
std::string dosJoin(int drive, const std::vector<std::string>& parts, size_t n);
std::string hostJoin(const std::string& dir, const std::string& name);
std::string hostPathOf(const ResolvedPath& path);
// Host name for a new entry named dosName.
std::string newHostName(const std::string& dosName);
// The host name that holds dosName in hostDir, if any. With status, also
// whether the entry's status (links followed) could be read, into status.
// dirFd: hostDir held open, or -1.
bool dosLookupName(const std::string& hostDir, const std::string& dosName, std::string& hostName,
                   bool* hasStatus = nullptr, struct stat* status = nullptr, int dirFd = -1);
// Keeps found, the look-up of path, a name not there yet in a directory the
// command holds and follows, for the call that makes its file
// (resolveReuse), as dosResolve would find it while nothing changes.
void dosKeepNewName(const std::string& path, const ResolvedPath& found);
// Forgets what the current command resolved (a directory renamed, made or
// removed may change what a path names).
void dosForgetResolved();
// The names of an open host directory, in host order, without "." and "..",
// each handed to take; batchDone (when given) follows each batch the system
// hands over.
bool dosReadDirNames(int dirFd, const std::function<void(std::string_view)>& take,
                     const std::function<void()>& batchDone);
// Gives every entry of a directory just read whole its DOS name; stamp is
// the directory's dosDirStamp from before the read.
void dosNameScanned(const std::string& hostDir, int64_t stamp, const HostNames& names, std::vector<uint32_t>& ids);
// Reads a host directory whole and gives every entry its DOS name: ids into
// its table (namesTableOf), noName for an entry that got none.
bool dosScanDir(const std::string& hostDir, std::vector<uint32_t>& ids);
// The modification time of a host directory, in nanoseconds; -1 when it
// cannot be read.
int64_t dosDirStamp(const std::string& hostDir);
// The same through the directory held open as dirFd, when it is (not -1).
int64_t dosDirStamp(const std::string& hostDir, int dirFd);
int64_t dosStampOf(const struct stat& st);
// Whether the current command follows hostDir (held open as dirFd, or
// dirFd -1 for any) and its table holds every name there.
bool dosDirFollowed(const std::string& hostDir, int dirFd = -1);
// Before a change of this program's own in hostDir: the stamp to hand to
// dosNoteOwnChange. dosFollowedStamp, without reading the date, when the
// command follows the directory.
constexpr int64_t dosFollowedStamp = -2;
int64_t dosOwnChangeStart(const std::string& hostDir, int dirFd = -1);
// Records a change this program just made in hostDir (newHost: the name it
// made, if any; events: the entries it made, removed or renamed there, a
// rename within the directory counting twice), keeping the directory's
// table current when nobody else changed the directory meanwhile. The
// directory's stamp after the change when its table is current
// (dosFollowedStamp while the command follows it), else -1.
int64_t dosNoteOwnChange(const std::string& hostDir, int64_t stampBefore, const std::string& newHost,
                         int dirFd = -1, int events = 1);
// An entry this program removed from hostDir: the command following the
// directory goes on knowing its names.
void dosNoteOwnRemoval(const std::string& hostDir);
// A host name given its DOS name in hostDir without an entry there, which
// the command following the directory then knows not to look for.
void dosNoteAbsent(const std::string& hostDir, const std::string& host);
bool dosKnownAbsent(const std::string& hostDir, int dirFd, const std::string& host);

// Renames a host entry without ever replacing one at `to`: the kernel's
// no-replace rename, else (kernelNoReplace false, or a file system without
// it) a hard link or a placeholder directory, which fail by themselves where
// `to` exists. 0 or the errno (EEXIST when `to` exists).
int hostRenameNoReplace(const std::string& from, const std::string& to, bool kernelNoReplace = true);
// The same for entries named as openat() names them.
struct HostAt {
  int fd;
  std::string path;
};
int hostRenameNoReplace(const HostAt& from, const HostAt& to, bool kernelNoReplace = true);

// A renamed directory takes its name tables (and those of everything below
// it) along, so that the names inside it stay as they were.
void dosMoveNameTables(const std::string& fromHost, const std::string& toHost);

// errno to a DOS error; a read-only file system calls the critical-error
// hook once and gives errWriteProtect.
uint16_t dosHostError(int err, int drive, uint16_t notFound = errFileNotFound);

// DOS attributes of a host entry (st from stat, following links).
uint8_t dosAttrOf(const std::string& hostName, const std::string& hostPath, const struct stat& st);
// The same for an entry of an open host directory; safe to call from
// several threads at once.
uint8_t dosAttrAt(int dirFd, const char* hostName, const std::string& hostDir, const struct stat& st);
// The attribute of an entry from its status and what its stored attribute
// said (stored false: it has none, so a file has the archive bit).
uint8_t dosAttrFrom(const char* hostName, const struct stat& st, bool stored, uint8_t bits);
// Reads the stored attribute of an entry of an open host directory on
// device dev; false when it has none. A file system that answered "not
// supported" once is not asked again. Safe from several threads at once.
bool dosStoredAttrAt(int dirFd, const char* hostName, const std::string& hostDir, dev_t dev, uint8_t& bits);
// Bits stored in user.DOSATTRIB; false when there is no readable value.
bool dosReadStoredAttr(const std::string& hostPath, int fd, uint8_t& bits);
bool dosParseStoredAttr(const char* value, size_t size, uint8_t& bits);

