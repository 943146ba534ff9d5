// Files by handle, names and attributes of the DOS file services.
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/doscopy.h"
#include "platform/dosfs.h"
#include "platform/termination.h"

namespace {

constexpr const char* attrName = "user.DOSATTRIB";
constexpr uint8_t storedBits = attrHidden | attrSystem | attrArchive;
constexpr uint16_t firstHandle = 5;  // 0-4 are the standard devices
constexpr size_t maxHandles = 250;

struct OpenFile {
  int fd = -1;
  int drive = 0;
  dev_t dev = 0;
  ino_t ino = 0;
  bool archived = false;  // the archive bit is known to be set
  bool timeSet = false;
  bool writtenSinceTime = false;  // data stored after the date and time were set
  struct timespec mtime {};
  // The file's status when it was opened, and whether anything was written
  // through a handle since (which changes it).
  struct stat opened {};
  bool changed = false;
  // The last read stopped at the end of the file: the system gave nothing
  // more.
  bool readToEnd = false;
  bool dotName = false;  // a host name with a leading dot: hidden
  // An existing file opened: the DOS path it was opened by, its host name
  // and its DOS name then.
  std::string openedAs;
  std::string hostName;
  std::string dosName;
  // A file this handle made, which dosDiscard removes: a new file, or the
  // new contents of a replacement.
  std::string madeHost;
  std::string madeDir;      // the host directory holding it
  int64_t madeDirStamp = -1;
  std::string replaces;     // host path the new contents go to at dosClose
};

struct DosFiles {
  std::vector<OpenFile> files;
};
DosFiles dosFiles;

OpenFile* fileOf(uint16_t handle) {
  if (handle < firstHandle) return nullptr;
  size_t i = handle - firstHandle;
  if (i >= dosFiles.files.size() || dosFiles.files[i].fd < 0) return nullptr;
  return &dosFiles.files[i];
}

int freeHandle() {
  for (size_t i = 0; i < dosFiles.files.size(); ++i)
    if (dosFiles.files[i].fd < 0) return static_cast<int>(i + firstHandle);
  if (dosFiles.files.size() >= maxHandles) return -1;
  dosFiles.files.emplace_back();
  return static_cast<int>(dosFiles.files.size() - 1 + firstHandle);
}

// A file open through a handle is never cut short by a create: a copy onto
// itself fails and leaves the file whole.
bool isOpen(const struct stat& st) {
  for (const OpenFile& file : dosFiles.files)
    if (file.fd >= 0 && file.dev == st.st_dev && file.ino == st.st_ino) return true;
  return false;
}

OpenFile openFile(int fd, int drive, bool archived, const struct stat& st) {
  OpenFile file;
  file.opened = st;
  file.fd = fd;
  file.drive = drive;
  file.dev = st.st_dev;
  file.ino = st.st_ino;
  file.archived = archived;
  return file;
}

OpenFile openFile(int fd, int drive, bool archived) {
  struct stat st {};
  fstat(fd, &st);
  return openFile(fd, drive, archived, st);
}

bool noAttrSupport(int err) { return err == ENOTSUP || err == EOPNOTSUPP || err == ENODATA; }

std::string attrText(uint8_t bits) {
  char text[8];
  snprintf(text, sizeof text, "0x%x", bits);
  return text;
}

// Writes the stored bits, or removes the value when the bits are what an
// entry without one shows anyway.
int storeAttr(const std::string& hostPath, int fd, uint8_t bits, uint8_t implied) {
  int rc;
  if (bits == implied) {
    rc = fd >= 0 ? fremovexattr(fd, attrName) : removexattr(hostPath.c_str(), attrName);
    return rc == 0 || noAttrSupport(errno) ? 0 : errno;
  }
  std::string text = attrText(bits);
  rc = fd >= 0 ? fsetxattr(fd, attrName, text.data(), text.size(), 0)
               : setxattr(hostPath.c_str(), attrName, text.data(), text.size(), 0);
  return rc == 0 ? 0 : errno;
}

// Refuses what is not a regular file, so that nothing ever blocks on a FIFO
// or a device.
// known: the entry's status as a look-up just read it, or null. at and
// host as for openat(); st: the status of the file opened.
uint16_t openRegular(int at, const std::string& host, const struct stat* known, int flags, int& fd,
                     struct stat& st) {
  if (known ? !S_ISREG(known->st_mode) : fstatat(at, host.c_str(), &st, 0) == 0 && !S_ISREG(st.st_mode))
    return errAccessDenied;
  fd = openat(at, host.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return errno == ENXIO || errno == EISDIR ? errAccessDenied : 0xFFFF;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    fd = -1;
    return errAccessDenied;
  }
  // A regular file reads and writes alike with and without O_NONBLOCK.
  return dosOk;
}

void markArchived(OpenFile& file) {
  if (file.archived) return;
  file.archived = true;
  uint8_t bits;
  if (dosReadStoredAttr("", file.fd, bits) && !(bits & attrArchive))
    storeAttr("", file.fd, bits | attrArchive, attrArchive);
}

// The host name of a new entry `to` made from the entry `from` (a copy, a
// move): the source's own when `to` names it the way the destination's
// directory does (dosCarriedPath), or carries the source's own DOS name
// while that host name is free there; else the DOS name in lower case.
std::string newNameLike(const ResolvedPath& to, const ResolvedPath* from) {
  const std::string& dosName = to.parts.back();
  if (!from || !from->exists || from->parts.empty()) return newHostName(dosName);
  const std::string& host = from->hostName;
  const DirNames& table = namesTableOf(to.hostDir);
  // A directory followed whose table has no such host name has no entry of
  // it: the table holds every name there.
  const bool free = dosDirFollowed(to.hostDir, to.dirFd) &&
                    (namesFindHost(table, host) == noName || dosKnownAbsent(to.hostDir, to.dirFd, host));
  struct stat st;
  if (!free && fstatat(hostAtFd(to), hostAtPath(to, host).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
    return newHostName(dosName);
  const uint32_t holder = namesFindDos(table, dosName);
  if (holder != noName && namesHost(table, holder) == host) return host;
  return from->parts.back() == dosName ? host : newHostName(dosName);
}

enum class CreateMode { exclusive, replace, truncate };

// A source open by this path (a copy opens its source before it makes the
// copy) is the file the copy is of: what its look-up found then, without
// another.
bool openedAs(const std::string& path, ResolvedPath& found) {
  for (const OpenFile& file : dosFiles.files)
    if (file.fd >= 0 && file.openedAs == path) {
      found.exists = true;
      found.parts = {file.dosName};
      found.hostName = file.hostName;
      return true;
    }
  return false;
}

// The file whose place a replacement takes: a link's target, so that the
// link goes on naming the new contents.
std::string replacedTarget(const std::string& host) {
  char* real = realpath(host.c_str(), nullptr);
  if (!real) return host;
  std::string target = real;
  free(real);
  return target;
}

// New contents for the existing file `host`, written under a temporary
// name beside it: the old file stays whole until dosClose puts them in its
// place. They take the old file's permissions and, where allowed, owner.
uint16_t openReplacement(const std::string& host, const struct stat& old, int drive, OpenFile& file) {
  const std::string target = replacedTarget(host);
  const std::string dir = target.substr(0, target.rfind('/'));
  std::string temp = hostJoin(dir, ".veltrano-XXXXXX");
  const int64_t stamp = dosOwnChangeStart(dir);
  int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return dosHostError(errno, drive, errPathNotFound);
  // The temporary name stays out of the table, which goes on holding every
  // other name.
  if (stamp == dosFollowedStamp) dosNoteOwnChange(dir, stamp, "");
  if (fchown(fd, old.st_uid, old.st_gid) != 0) {
    // Only root may give a file away: the copy then belongs to the user.
  }
  fchmod(fd, old.st_mode & 07777);
  file = openFile(fd, drive, true);
  file.madeHost = temp;
  file.madeDir = dir;
  file.madeDirStamp = stamp;
  file.replaces = target;
  return dosOk;
}

// Closes the handle and removes the file it made, if any.
void discardFile(OpenFile& file) {
  close(file.fd);
  if (!file.madeHost.empty() && unlink(file.madeHost.c_str()) == 0)
    dosNoteOwnChange(file.madeDir, file.madeDirStamp, "");
  file = OpenFile{};
}

uint16_t createFile(const std::string& path, const std::string* source, uint8_t attrib, CreateMode mode,
                    uint16_t& handle) {
  if (attrib & (attrVolume | attrDirectory)) return errAccessDenied;
  ResolvedPath p;
  if (uint16_t err = dosResolve(path, resolveReuse, p)) return err;
  if (p.parts.empty()) return errAccessDenied;
  int slot = freeHandle();
  if (slot < 0) return errTooManyOpenFiles;
  OpenFile& file = dosFiles.files[static_cast<size_t>(slot - firstHandle)];
  std::string host;
  uint8_t bits = static_cast<uint8_t>((attrib & storedBits) | attrArchive);
  if (p.exists) {
    if (mode == CreateMode::exclusive) return errFileExists;
    host = hostJoin(p.hostDir, p.hostName);
    if (p.hostName[0] == '.') bits &= static_cast<uint8_t>(~attrHidden);
    struct stat st;
    if (stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || !(st.st_mode & S_IWUSR) || isOpen(st))
      return errAccessDenied;
    if (mode == CreateMode::replace) {
      if (uint16_t err = openReplacement(host, st, p.drive, file)) return err;
    } else {
      // The attributes first: where they cannot be stored, nothing is cut.
      if (int err = storeAttr(host, -1, bits, attrArchive))
        return err == EROFS ? dosHostError(err, p.drive) : uint16_t{errAccessDenied};
      int fd = -1;
      struct stat opened;
      uint16_t err = openRegular(AT_FDCWD, host, nullptr, O_RDWR | O_TRUNC, fd, opened);
      if (err == 0xFFFF) return dosHostError(errno, p.drive);
      if (err) return err;
      file = openFile(fd, p.drive, true, opened);
    }
  } else {
    ResolvedPath s;
    const bool like = source && (openedAs(*source, s) || dosResolve(*source, resolveQuiet, s) == dosOk);
    std::string name = newNameLike(p, like ? &s : nullptr);
    // A file named on the command line takes the name as typed.
    if (!dosState.typedNewNames.empty()) {
      if (auto typed = dosState.typedNewNames.find(hostJoin(p.hostDir, p.parts.back()));
          typed != dosState.typedNewNames.end())
        name = typed->second;
    }
    host = hostJoin(p.hostDir, name);
    const uint16_t taken = mode == CreateMode::exclusive ? uint16_t{errFileExists} : uint16_t{errAccessDenied};
    // The create itself refuses a name that exists, a dangling link included.
    int64_t stamp = dosOwnChangeStart(p.hostDir, p.dirFd);
    int fd = openat(hostAtFd(p), hostAtPath(p, name).c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) return errno == EEXIST ? taken : dosHostError(errno, p.drive, errPathNotFound);
    const int64_t made = dosNoteOwnChange(p.hostDir, stamp, name, p.dirFd);
    if (name[0] == '.') bits &= static_cast<uint8_t>(~attrHidden);
    file = openFile(fd, p.drive, true);
    file.madeHost = host;
    file.madeDir = p.hostDir;
    file.madeDirStamp = made;
  }
  struct stat st;
  // A file just made has no stored attribute: the archive bit alone needs
  // none.
  const bool fresh = !file.madeHost.empty();
  bool ok = !fresh || bits == attrArchive || storeAttr(file.madeHost, file.fd, bits, attrArchive) == 0;
  if (ok && (attrib & attrReadOnly))
    ok = fstat(file.fd, &st) == 0 && fchmod(file.fd, st.st_mode & ~(S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
  if (!ok) {
    discardFile(file);
    return errAccessDenied;
  }
  handle = static_cast<uint16_t>(slot);
  return dosOk;
}

uint16_t readError(int err) { return err == EIO ? errReadFault : errAccessDenied; }

// Any failure to store the data but these is a full disk: a short write, no
// space, a quota or a file-size limit.
uint16_t writeError(int err, const OpenFile& file) {
  if (err == EBADF) return errAccessDenied;
  if (err == EIO) return errWriteFault;
  return err == EROFS ? dosHostError(err, file.drive) : uint16_t{errDiskFull};
}

// Writes all of count bytes; 0 or the errno of the failed write (ENOSPC for
// one that stored nothing). written: the bytes stored.
int writeAll(int fd, const char* bytes, size_t count, size_t& written) {
  written = 0;
  while (written < count) {
    ssize_t n = write(fd, bytes + written, count - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : ENOSPC;
    written += static_cast<size_t>(n);
  }
  return 0;
}

}  // namespace

// --- Attributes ------------------------------------------------------------------------

// Newer Samba stores an NDR blob: an empty hex string (one NUL), a pad
// byte, the 16-bit version, the union level (the version again), padding to
// 4, then for versions 3 to 5 a 32-bit valid-flags word (bit 0: attributes
// valid) and the 32-bit attributes, all little-endian.
bool parseSambaBlob(const uint8_t* value, size_t size, uint8_t& bits) {
  if (size < 16 || value[0] != 0) return false;
  const auto le16 = [&](size_t at) { return value[at] | value[at + 1] << 8; };
  int version = le16(2);
  if (version < 3 || version > 5 || le16(4) != version || !(value[8] & 1)) return false;
  bits = value[12] & storedBits;
  return true;
}

bool dosParseStoredAttr(const char* value, size_t size, uint8_t& bits) {
  if (parseSambaBlob(reinterpret_cast<const uint8_t*>(value), size, bits)) return true;
  // Hex text as Samba and Wine write it ("0x22"), maybe closed by a NUL and
  // followed by more data; other forms are not read.
  if (size < 3 || value[0] != '0' || (value[1] | 0x20) != 'x') return false;
  unsigned number = 0;
  size_t digits = 0;
  for (size_t i = 2; i < size && value[i] != 0; ++i) {
    char c = static_cast<char>(value[i] | 0x20);
    int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (digit < 0 || ++digits > 8) return false;
    number = number * 16 + static_cast<unsigned>(digit);
  }
  if (digits == 0) return false;
  bits = static_cast<uint8_t>(number & storedBits);
  return true;
}

namespace {

// File systems that answered "not supported" to a stored-attribute read:
// asking them again for every file of a listing would only cost time. A
// few devices are remembered; beyond that they are simply asked again.
constexpr size_t unsupportedSlots = 8;
std::array<std::atomic<uint64_t>, unsupportedSlots> unsupportedDevices{};  // device + 1, 0 free

bool storedUnsupportedOn(dev_t dev) {
  for (const auto& slot : unsupportedDevices) {
    uint64_t held = slot.load(std::memory_order_relaxed);
    if (held == 0) return false;
    if (held == static_cast<uint64_t>(dev) + 1) return true;
  }
  return false;
}

void noteStoredUnsupported(dev_t dev) {
  for (auto& slot : unsupportedDevices) {
    uint64_t expected = 0;
    if (slot.compare_exchange_strong(expected, static_cast<uint64_t>(dev) + 1, std::memory_order_relaxed) ||
        expected == static_cast<uint64_t>(dev) + 1)
      return;
  }
}

// A read's answer: the value's length, or -1 with errno. "Not supported"
// is remembered for the device.
bool storedFromRead(ssize_t n, const char* value, dev_t dev, uint8_t& bits) {
  if (n < 0 && (errno == ENOTSUP || errno == EOPNOTSUPP)) noteStoredUnsupported(dev);
  return n > 0 && dosParseStoredAttr(value, static_cast<size_t>(n), bits);
}

// getxattrat() came with Linux 6.13; until the C library has it, through
// its system call number, which is the same on every architecture.
#ifndef SYS_getxattrat
#define SYS_getxattrat 464
#endif
struct XattrArgs {
  uint64_t value;
  uint32_t size;
  uint32_t flags;
};
std::atomic<bool> noGetxattrat{false};

// The same for the writes, setxattrat() and removexattrat().
#ifndef SYS_setxattrat
#define SYS_setxattrat 463
#endif
#ifndef SYS_removexattrat
#define SYS_removexattrat 466
#endif
std::atomic<bool> noXattrWriteAt{false};

// storeAttr for an existing entry that a look-up found, relative to the
// directory the command holds open where it does.
int storeAttrAt(const ResolvedPath& p, uint8_t bits, uint8_t implied) {
  if (p.dirFd >= 0 && !noXattrWriteAt.load(std::memory_order_relaxed)) {
    const char* name = p.hostName.c_str();
    long rc;
    if (bits == implied) {
      rc = syscall(SYS_removexattrat, p.dirFd, name, 0, attrName);
    } else {
      const std::string text = attrText(bits);
      XattrArgs args{reinterpret_cast<uintptr_t>(text.data()), static_cast<uint32_t>(text.size()), 0};
      rc = syscall(SYS_setxattrat, p.dirFd, name, 0, attrName, &args, sizeof args);
    }
    if (rc == 0) return 0;
    if (errno != ENOSYS) return bits == implied && noAttrSupport(errno) ? 0 : errno;
    noXattrWriteAt.store(true, std::memory_order_relaxed);
  }
  return storeAttr(hostPathOf(p), -1, bits, implied);
}

}  // namespace

bool dosReadStoredAttr(const std::string& hostPath, int fd, uint8_t& bits) {
  char value[256];
  ssize_t n = fd >= 0 ? fgetxattr(fd, attrName, value, sizeof value)
                      : getxattr(hostPath.c_str(), attrName, value, sizeof value);
  return n > 0 && dosParseStoredAttr(value, static_cast<size_t>(n), bits);
}

uint8_t dosAttrFrom(const char* hostName, const struct stat& st, bool stored, uint8_t bits) {
  bool dir = S_ISDIR(st.st_mode);
  uint8_t attrib = dir ? attrDirectory : 0;
  if (!(st.st_mode & S_IWUSR)) attrib |= attrReadOnly;
  if (stored)
    attrib |= bits;
  else if (!dir)
    attrib |= attrArchive;
  if (hostName[0] == '.') attrib |= attrHidden;
  return attrib;
}

uint8_t dosAttrOf(const std::string& hostName, const std::string& hostPath, const struct stat& st) {
  uint8_t bits = 0;
  bool stored = false;
  if (!storedUnsupportedOn(st.st_dev)) {
    char value[256];
    stored = storedFromRead(getxattr(hostPath.c_str(), attrName, value, sizeof value), value, st.st_dev, bits);
  }
  return dosAttrFrom(hostName.c_str(), st, stored, bits);
}

bool dosStoredAttrAt(int dirFd, const char* hostName, const std::string& hostDir, dev_t dev, uint8_t& bits) {
  if (storedUnsupportedOn(dev)) return false;
  char value[256];
  if (!noGetxattrat.load(std::memory_order_relaxed)) {
    XattrArgs args{reinterpret_cast<uintptr_t>(value), sizeof value, 0};
    ssize_t n = syscall(SYS_getxattrat, dirFd, hostName, 0, attrName, &args, sizeof args);
    if (n >= 0 || errno != ENOSYS) return storedFromRead(n, value, dev, bits);
    noGetxattrat.store(true, std::memory_order_relaxed);
  }
  std::string path = hostJoin(hostDir, hostName);
  return storedFromRead(getxattr(path.c_str(), attrName, value, sizeof value), value, dev, bits);
}

uint8_t dosAttrAt(int dirFd, const char* hostName, const std::string& hostDir, const struct stat& st) {
  uint8_t bits = 0;
  bool stored = dosStoredAttrAt(dirFd, hostName, hostDir, st.st_dev, bits);
  return dosAttrFrom(hostName, st, stored, bits);
}

uint16_t dosGetAttr(const std::string& path, uint8_t& attrib) {
  ResolvedPath p;
  if (uint16_t err = dosResolve(path, 0, p)) return err;
  if (!p.exists || p.parts.empty()) return errFileNotFound;
  if (p.hasStatus) {
    attrib = p.dirFd >= 0 ? dosAttrAt(p.dirFd, p.hostName.c_str(), p.hostDir, p.status)
                          : dosAttrOf(p.hostName, hostPathOf(p), p.status);
  } else {
    attrib = attrArchive;  // a dangling link shows as an empty file
    if (p.hostName[0] == '.') attrib |= attrHidden;
  }
  return dosOk;
}

uint16_t dosCarriedPath(const std::string& sourcePath, const std::string& destinationDir,
                        std::string& destinationPath) {
  ResolvedPath s, d;
  if (uint16_t err = dosResolve(sourcePath, resolveKeep, s)) return err;
  if (!s.exists || s.parts.empty()) return errFileNotFound;
  // The directory as the directory of a name in it: a command finds it
  // once and holds it, and every part of the way is a directory.
  std::string inside = destinationDir;
  if (!inside.empty() && inside.back() != '\\' && inside.back() != '/' && inside.back() != ':') inside += '\\';
  if (uint16_t err = dosResolve(inside, resolveWildcards | resolveWatchesRead, d)) return err;
  const std::string& dir = d.hostDir;
  // The directory's names as they stand now, so that the name found or
  // given below is the one a listing of it shows. A directory the command
  // follows is known to be so.
  DirNames& table = namesTableOf(dir);
  if (!dosDirFollowed(dir, d.dirFd)) {
    struct stat st;
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return errPathNotFound;
    std::vector<uint32_t> ids;
    if (!table.scanned || dosStampOf(st) != table.stampSec * 1000000000 + table.stampNsec) dosScanDir(dir, ids);
  }
  uint32_t id = namesFindHost(table, s.hostName);
  // A name not there yet gets the DOS name it will be listed under, kept
  // for it from now on as every name given is.
  bool given = false;
  if (id == noName) {
    id = assignDosName(table, s.hostName);
    given = id != noName;
    if (given) dosNoteAbsent(dir, s.hostName);
  }
  if (id == noName) return errCannotMake;
  destinationPath = dosJoin(d.drive, d.parts, d.parts.size() - 1);
  if (destinationPath.back() != '\\') destinationPath += '\\';
  const std::string_view dosName = namesDos(table, id);
  destinationPath += dosName;
  // In a directory the command follows, the name just given is known to
  // have no entry yet: the copy that makes it needs no look-up of its own.
  std::string normalized;
  if (given && d.dirFd >= 0 && dosDirFollowed(dir, d.dirFd) && normalizeDosName(dosName, false, normalized) &&
      normalized == dosName) {
    d.parts.back() = std::move(normalized);
    dosKeepNewName(destinationPath, d);
  }
  return dosOk;
}

uint16_t dosSetAttr(const std::string& path, uint8_t attrib) {
  if (attrib & attrVolume) return errAccessDenied;
  ResolvedPath p;
  if (uint16_t err = dosResolve(path, 0, p)) return err;
  if (!p.exists || p.parts.empty()) return errFileNotFound;
  if (!p.hasStatus) return errAccessDenied;
  const int at = hostAtFd(p);
  const std::string host = hostAtPath(p, p.hostName);
  const struct stat& st = p.status;
  bool dir = S_ISDIR(st.st_mode);
  bool dot = p.hostName[0] == '.';
  // A leading dot hides a name for good: it cannot be un-hidden.
  if (((attrib & attrDirectory) && !dir) || (dot && !(attrib & attrHidden))) return errAccessDenied;
  uint8_t bits = attrib & storedBits;
  if (dot) bits &= static_cast<uint8_t>(~attrHidden);
  // Extended attributes of a file need write permission: a read-only file
  // is made writable for the change, then given its final mode.
  mode_t mode = st.st_mode & 07777;
  mode_t writable = mode | S_IWUSR;
  mode_t final =
      (attrib & attrReadOnly) ? mode & ~(S_IWUSR | S_IWGRP | S_IWOTH) : ((mode & S_IWUSR) ? mode : writable);
  if (writable != mode && fchmodat(at, host.c_str(), writable, 0) != 0) return dosHostError(errno, p.drive);
  if (int err = storeAttrAt(p, bits, dir ? 0 : attrArchive)) {
    if (writable != mode) fchmodat(at, host.c_str(), mode, 0);
    return err == EROFS ? dosHostError(err, p.drive) : uint16_t{errAccessDenied};
  }
  if (final != writable && fchmodat(at, host.c_str(), final, 0) != 0) return dosHostError(errno, p.drive);
  return dosOk;
}

// --- Names ------------------------------------------------------------------------------------

uint16_t dosDelete(const std::string& path) {
  ResolvedPath p;
  if (uint16_t err = dosResolve(path, 0, p)) return err;
  if (p.parts.empty()) return errAccessDenied;
  if (!p.exists) return errFileNotFound;
  // DOS rules, even for root: no directories, no read-only files.
  if (p.hasStatus && (S_ISDIR(p.status.st_mode) || !(p.status.st_mode & S_IWUSR))) return errAccessDenied;
  if (unlinkat(hostAtFd(p), hostAtPath(p, p.hostName).c_str(), 0) != 0) return dosHostError(errno, p.drive);
  dosNoteOwnRemoval(p.hostDir);
  return dosOk;
}

bool dosIsLink(const std::string& path) {
  ResolvedPath p;
  if (dosResolve(path, 0, p) != dosOk || !p.exists || p.parts.empty()) return false;
  struct stat own;
  return fstatat(hostAtFd(p), hostAtPath(p, p.hostName).c_str(), &own, AT_SYMLINK_NOFOLLOW) == 0 &&
         S_ISLNK(own.st_mode);
}

uint16_t dosDeleteLink(const std::string& path) {
  ResolvedPath p;
  if (uint16_t err = dosResolve(path, 0, p)) return err;
  if (p.parts.empty()) return errAccessDenied;
  if (!p.exists) return errFileNotFound;
  const int at = hostAtFd(p);
  const std::string host = hostAtPath(p, p.hostName);
  struct stat own;
  if (fstatat(at, host.c_str(), &own, AT_SYMLINK_NOFOLLOW) != 0) return dosHostError(errno, p.drive);
  if (!S_ISLNK(own.st_mode)) return errAccessDenied;
  if (unlinkat(at, host.c_str(), 0) != 0) return dosHostError(errno, p.drive);
  dosNoteOwnRemoval(p.hostDir);
  return dosOk;
}

int hostRenameNoReplace(const HostAt& from, const HostAt& to, bool kernelNoReplace) {
  const char* fromPath = from.path.c_str();
  const char* toPath = to.path.c_str();
  if (kernelNoReplace) {
    if (renameat2(from.fd, fromPath, to.fd, toPath, RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
  }
  // Where the kernel cannot refuse for us, each step fails by itself when
  // `to` exists, so nothing that appears there meanwhile is replaced.
  struct stat st;
  if (fstatat(from.fd, fromPath, &st, AT_SYMLINK_NOFOLLOW) != 0) return errno;
  if (S_ISDIR(st.st_mode)) {
    // An empty directory of our own is the one entry rename replaces.
    if (mkdirat(to.fd, toPath, 0700) != 0) return errno;
    if (renameat(from.fd, fromPath, to.fd, toPath) == 0) return 0;
    const int err = errno;
    unlinkat(to.fd, toPath, AT_REMOVEDIR);
    return err;
  }
  if (linkat(from.fd, fromPath, to.fd, toPath, 0) != 0) return errno;
  if (unlinkat(from.fd, fromPath, 0) == 0) return 0;
  const int err = errno;
  unlinkat(to.fd, toPath, 0);
  return err;
}

int hostRenameNoReplace(const std::string& from, const std::string& to, bool kernelNoReplace) {
  return hostRenameNoReplace(HostAt{AT_FDCWD, from}, HostAt{AT_FDCWD, to}, kernelNoReplace);
}

uint16_t dosRename(const std::string& from, const std::string& to) {
  ResolvedPath a, b;
  if (uint16_t err = dosResolve(from, resolveReuse, a)) return err;
  if (!a.exists || a.parts.empty()) return errFileNotFound;
  int toDrive = to.size() >= 2 && to[1] == ':' ? (to[0] | 0x20) - 'a' : dosState.current;
  if (toDrive != a.drive) return errNotSameDevice;
  if (uint16_t err = dosResolve(to, resolveWatchesRead, b)) return err;
  if (b.parts.empty() || b.exists) return errAccessDenied;
  const bool directory = a.hasStatus && S_ISDIR(a.status.st_mode);
  if (directory && dosJoin(b.drive, b.parts, b.parts.size()).size() > dosMaxPath)
    return errPathNotFound;
  // The source's own DOS name keeps the source's host name.
  const std::string name = newNameLike(b, &a);
  // The rename itself refuses a name that exists.
  int64_t stampFrom = dosOwnChangeStart(a.hostDir, a.dirFd), stampTo = dosOwnChangeStart(b.hostDir, b.dirFd);
  if (int err = hostRenameNoReplace(HostAt{hostAtFd(a), hostAtPath(a, a.hostName)},
                                    HostAt{hostAtFd(b), hostAtPath(b, name)}))
    return err == EEXIST || err == ENOTEMPTY ? uint16_t{errAccessDenied} : dosHostError(err, a.drive);
  dosNoteOwnChange(a.hostDir, stampFrom, "", a.dirFd);
  dosNoteOwnChange(b.hostDir, stampTo, name, b.dirFd);
  // Paths through the directory renamed now name something else.
  if (directory) {
    dosMoveNameTables(hostJoin(a.hostDir, a.hostName), hostJoin(b.hostDir, name));
    dosForgetResolved();
  }
  return dosOk;
}

// --- Files by handle ------------------------------------------------------------------------

uint16_t dosOpen(const std::string& path, uint8_t mode, uint16_t& handle) {
  uint8_t access = mode & 7;
  if (access > openReadWrite) return errInvalidFunction;
  ResolvedPath p;
  if (uint16_t err = dosResolve(path, resolveReuse, p)) return err;
  if (!p.exists) return errFileNotFound;
  if (p.parts.empty()) return errAccessDenied;
  int slot = freeHandle();
  if (slot < 0) return errTooManyOpenFiles;
  int flags = access == openRead ? O_RDONLY : access == openWrite ? O_WRONLY : O_RDWR;
  int fd = -1;
  struct stat st;
  uint16_t err =
      openRegular(hostAtFd(p), hostAtPath(p, p.hostName), p.hasStatus ? &p.status : nullptr, flags, fd, st);
  if (err == 0xFFFF) return dosHostError(errno, p.drive);
  if (err) return err;
  if (access != openRead && !(st.st_mode & S_IWUSR)) {
    close(fd);
    return errAccessDenied;
  }
  OpenFile& file = dosFiles.files[static_cast<size_t>(slot - firstHandle)];
  file = openFile(fd, p.drive, false, st);
  file.dotName = p.hostName[0] == '.';
  file.openedAs = path;
  file.hostName = p.hostName;
  file.dosName = p.parts.back();
  handle = static_cast<uint16_t>(slot);
  return dosOk;
}

uint16_t dosCreate(const std::string& path, uint8_t attrib, uint16_t& handle) {
  return createFile(path, nullptr, attrib, CreateMode::truncate, handle);
}

uint16_t dosCreateNew(const std::string& path, uint8_t attrib, uint16_t& handle) {
  return createFile(path, nullptr, attrib, CreateMode::exclusive, handle);
}

uint16_t dosCreateNewLike(const std::string& path, const std::string& sourcePath, uint8_t attrib,
                          uint16_t& handle) {
  return createFile(path, &sourcePath, attrib, CreateMode::exclusive, handle);
}

uint16_t dosCreateReplacing(const std::string& path, const std::string& sourcePath, uint8_t attrib,
                            uint16_t& handle) {
  return createFile(path, &sourcePath, attrib, CreateMode::replace, handle);
}

uint16_t dosReplaceFile(const std::string& path, std::string_view data) {
  // The old file's hidden and system bits stay with the new contents.
  uint8_t attrib = 0;
  if (dosGetAttr(path, attrib) != dosOk) attrib = 0;
  uint16_t handle = 0;
  if (uint16_t err = dosCreateReplacing(path, path, static_cast<uint8_t>(attrib & (attrHidden | attrSystem)), handle)) return err;
  while (!data.empty()) {
    const uint16_t count = static_cast<uint16_t>(std::min<size_t>(data.size(), 0x8000));
    uint16_t done = 0;
    const uint16_t err = dosWrite(handle, data.data(), count, done);
    if (err != dosOk || done < count) {
      dosDiscard(handle);
      return err != dosOk ? err : uint16_t{errDiskFull};
    }
    data.remove_prefix(done);
  }
  const uint16_t err = dosClose(handle);
  return err == errWriteFault ? uint16_t{errDiskFull} : err;
}

uint16_t dosRead(uint16_t handle, void* buffer, uint16_t count, uint16_t& done) {
  done = 0;
  OpenFile* file = fileOf(handle);
  if (!file) return errInvalidHandle;
  auto* bytes = static_cast<char*>(buffer);
  file->readToEnd = false;
  while (done < count) {
    ssize_t n = read(file->fd, bytes + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      if (done > 0) break;
      return readError(errno);
    }
    if (n == 0) {
      file->readToEnd = true;
      break;
    }
    done = static_cast<uint16_t>(done + n);
  }
  return dosOk;
}

bool dosReadReachedEnd(uint16_t handle) {
  const OpenFile* file = fileOf(handle);
  return file && file->readToEnd;
}

uint16_t dosWrite(uint16_t handle, const void* buffer, uint16_t count, uint16_t& done) {
  done = 0;
  OpenFile* file = fileOf(handle);
  if (!file) return errInvalidHandle;
  if (count == 0) {
    // A write of no bytes sets the file's end at the current position.
    off_t at = lseek(file->fd, 0, SEEK_CUR);
    file->changed = file->writtenSinceTime = true;
    if (at < 0 || ftruncate(file->fd, at) != 0)
      return errno == EROFS ? dosHostError(errno, file->drive) : uint16_t{errAccessDenied};
    markArchived(*file);
    return dosOk;
  }
  size_t written = 0;
  file->changed = file->writtenSinceTime = true;
  const int err = writeAll(file->fd, static_cast<const char*>(buffer), count, written);
  done = static_cast<uint16_t>(written);
  if (written > 0) markArchived(*file);
  return err ? writeError(err, *file) : uint16_t{dosOk};
}

// The most the kernel copies between two looks for a termination signal:
// a fraction of a second even on slow disks.
constexpr size_t kernelPiece = 8 << 20;

namespace {

// A file with holes: fewer blocks stored than its size needs.
bool hasHoles(int fd, off_t& size) {
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  size = st.st_size;
  return st.st_blocks * 512 < st.st_size;
}

// At a hole of a sparse source: moves both files past it (up to limit
// bytes) without writing, so the copy keeps the hole; the bytes passed.
// Before data: 0, and bytes is how much data follows before the next hole.
off_t passHole(int in, int out, off_t size, off_t limit, off_t& bytes) {
  const off_t at = lseek(in, 0, SEEK_CUR);
  bytes = limit;
  if (at < 0) return 0;
  off_t data = lseek(in, at, SEEK_DATA);
  if (data < 0) data = errno == ENXIO ? std::max(at, size) : at;  // ENXIO: a hole to the end
  if (data > at) {
    const off_t skip = std::min(data - at, limit);
    lseek(in, at + skip, SEEK_SET);
    lseek(out, skip, SEEK_CUR);
    return skip;
  }
  const off_t hole = lseek(in, at, SEEK_HOLE);
  if (hole > at) bytes = std::min(hole - at, limit);
  lseek(in, at, SEEK_SET);
  return 0;
}

}  // namespace

uint16_t dosCopyData(uint16_t in, uint16_t out, uint32_t count, void* buffer, uint32_t bufferSize,
                     uint32_t& done) {
  done = 0;
  OpenFile* source = fileOf(in);
  OpenFile* target = fileOf(out);
  if (!source || !target) return errInvalidHandle;
  target->changed = target->writtenSinceTime = true;
  uint16_t result = dosOk;
  // Holes of a sparse source stay holes: a 5 GB disk image of little data
  // costs its data, not 5 GB of zeros, and takes no longer to copy.
  off_t sourceSize = 0;
  const bool sparse = hasHoles(source->fd, sourceSize);
  bool holeAtEnd = false;
  while (done < count) {
    if (terminationPending()) {
      result = errTerminating;
      break;
    }
    off_t piece = static_cast<off_t>(std::min<size_t>(count - done, kernelPiece));
    if (sparse) {
      off_t dataBytes = piece;
      if (const off_t skipped = passHole(source->fd, target->fd, sourceSize, piece, dataBytes)) {
        done += static_cast<uint32_t>(skipped);
        holeAtEnd = true;
        continue;
      }
      piece = dataBytes;
    }
    ssize_t n = copy_file_range(source->fd, nullptr, target->fd, nullptr, static_cast<size_t>(piece), 0);
    if (n > 0) {
      done += static_cast<uint32_t>(n);
      holeAtEnd = false;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // 0 is the end of the file, or a file the kernel cannot copy (some
    // report no contents): a read tells which. A bad sector and a full disk
    // are answers; anything else refuses the kernel copy, and reads and
    // writes do it.
    if (n < 0 && errno == EIO) result = errReadFault;
    if (n < 0 && (errno == ENOSPC || errno == EDQUOT || errno == EFBIG || errno == EROFS))
      result = writeError(errno, *target);
    break;
  }
  // A hole at the end is a size without data: the file is made that long.
  struct stat made;
  if (holeAtEnd && fstat(target->fd, &made) == 0) {
    const off_t end = lseek(target->fd, 0, SEEK_CUR);
    if (end > made.st_size && ftruncate(target->fd, end) != 0) result = writeError(errno, *target);
  }
  auto* bytes = static_cast<char*>(buffer);
  while (result == dosOk && done < count) {
    if (terminationPending()) {
      result = errTerminating;
      break;
    }
    const ssize_t n = read(source->fd, bytes, count - done < bufferSize ? count - done : bufferSize);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) result = readError(errno);
    if (n <= 0) break;
    size_t written = 0;
    const int err = writeAll(target->fd, bytes, static_cast<size_t>(n), written);
    done += static_cast<uint32_t>(written);
    if (err) result = writeError(err, *target);
  }
  if (done > 0) markArchived(*target);
  return result;
}

uint16_t dosSeek(uint16_t handle, int32_t offset, uint8_t origin, uint32_t& position) {
  OpenFile* file = fileOf(handle);
  if (!file) return errInvalidHandle;
  off_t at;
  // From the start the offset is an unsigned 32-bit position, as in DOS.
  if (origin == seekSet)
    at = lseek(file->fd, static_cast<off_t>(static_cast<uint32_t>(offset)), SEEK_SET);
  else if (origin == seekCur || origin == seekEnd)
    at = lseek(file->fd, offset, origin == seekCur ? SEEK_CUR : SEEK_END);
  else
    return errInvalidFunction;
  if (at < 0) return errInvalidFunction;
  position = at > static_cast<off_t>(UINT32_MAX) ? UINT32_MAX : static_cast<uint32_t>(at);
  return dosOk;
}

uint16_t dosClose(uint16_t handle) {
  OpenFile* file = fileOf(handle);
  if (!file) return errInvalidHandle;
  // A date and time set on the handle outlast the writes made after it.
  if (file->timeSet && file->writtenSinceTime) {
    struct timespec times[2] = {{0, UTIME_OMIT}, file->mtime};
    futimens(file->fd, times);
  }
  const bool replacing = !file->replaces.empty();
  // New contents take the old file's place only once they are on the disk
  // whole, so that no failure, not even a crash, leaves neither.
  int err = replacing && fsync(file->fd) != 0 ? errno : 0;
  if (close(file->fd) != 0 && errno != EINTR && err == 0) err = errno;
  if (replacing) {
    // The new contents renamed onto the old file's name (both in one
    // directory), or removed.
    int events = 2;
    if (err == 0 && rename(file->madeHost.c_str(), file->replaces.c_str()) != 0) err = errno;
    if (err != 0) events = unlink(file->madeHost.c_str()) == 0 ? 1 : 0;
    dosNoteOwnChange(file->madeDir, file->madeDirStamp, "", -1, events);
  }
  const int drive = file->drive;
  *file = OpenFile{};
  if (err != 0) return err == EROFS ? dosHostError(err, drive) : uint16_t{errWriteFault};
  return dosOk;
}

uint16_t dosDiscard(uint16_t handle) {
  OpenFile* file = fileOf(handle);
  if (!file) return errInvalidHandle;
  discardFile(*file);
  return dosOk;
}

uint16_t dosGetFileTime(uint16_t handle, uint16_t& time, uint16_t& date) {
  OpenFile* file = fileOf(handle);
  if (!file) return errInvalidHandle;
  struct stat st;
  if (fstat(file->fd, &st) != 0) return errAccessDenied;
  dosPackTime(file->timeSet ? file->mtime.tv_sec : st.st_mtim.tv_sec, time, date);
  return dosOk;
}

uint16_t dosCopyFileTime(uint16_t in, uint16_t out) {
  OpenFile* source = fileOf(in);
  OpenFile* target = fileOf(out);
  if (!source || !target) return errInvalidHandle;
  struct stat st = source->opened;
  if (source->changed && fstat(source->fd, &st) != 0) return errAccessDenied;
  target->mtime = source->timeSet ? source->mtime : st.st_mtim;
  target->timeSet = true;
  target->writtenSinceTime = false;
  struct timespec times[2] = {{0, UTIME_OMIT}, target->mtime};
  if (futimens(target->fd, times) != 0)
    return errno == EROFS ? dosHostError(errno, target->drive) : uint16_t{errAccessDenied};
  return dosOk;
}

uint16_t dosSetFileTime(uint16_t handle, uint16_t time, uint16_t date) {
  OpenFile* file = fileOf(handle);
  if (!file) return errInvalidHandle;
  file->mtime = {static_cast<time_t>(dosUnpackTime(time, date)), 0};
  file->timeSet = true;
  file->writtenSinceTime = false;
  struct timespec times[2] = {{0, UTIME_OMIT}, file->mtime};
  if (futimens(file->fd, times) != 0)
    return errno == EROFS ? dosHostError(errno, file->drive) : uint16_t{errAccessDenied};
  return dosOk;
}

uint16_t dosGetFileInfo(uint16_t handle, DosFileInfo& info) {
  OpenFile* file = fileOf(handle);
  if (!file) return errInvalidHandle;
  struct stat st = file->opened;
  if (file->changed && fstat(file->fd, &st) != 0) return errAccessDenied;
  uint8_t bits = 0;
  bool stored = false;
  if (!storedUnsupportedOn(st.st_dev)) {
    char value[256];
    stored = storedFromRead(fgetxattr(file->fd, attrName, value, sizeof value), value, st.st_dev, bits);
  }
  info.attrib = dosAttrFrom(file->dotName ? "." : "", st, stored, bits);
  info.size = st.st_size;
  dosPackTime(file->timeSet ? file->mtime.tv_sec : st.st_mtim.tv_sec, info.time, info.date);
  return dosOk;
}

uint16_t dosGetEntryInfo(const std::string& path, DosFileInfo& info) {
  ResolvedPath p;
  if (uint16_t err = dosResolve(path, 0, p)) return err;
  struct stat st = p.status;
  const std::string& label = dosState.drives[p.drive].label;
  if (p.parts.size() == 1 && !label.empty() && p.parts.back() == label) {
    // A search gives the label before any entry of its name.
    if (stat(p.hostDir.c_str(), &st) != 0) return errFileNotFound;
    info = DosFileInfo{.attrib = attrVolume};
  } else if (!p.exists || p.parts.empty()) {
    return errFileNotFound;
  } else if (p.hasStatus) {
    info.attrib = p.dirFd >= 0 ? dosAttrAt(p.dirFd, p.hostName.c_str(), p.hostDir, st)
                               : dosAttrOf(p.hostName, hostPathOf(p), st);
    info.size = S_ISDIR(st.st_mode) ? 0 : st.st_size;
  } else {
    if (fstatat(hostAtFd(p), hostAtPath(p, p.hostName).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errFileNotFound;
    info.attrib = p.hostName[0] == '.' ? attrArchive | attrHidden : attrArchive;
    info.size = 0;
  }
  dosPackTime(st.st_mtim.tv_sec, info.time, info.date);
  return dosOk;
}
