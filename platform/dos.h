// DOS file services on the host file system: drives A: to I: mapped onto
// host directories, 8.3 names in capitals, DOS attributes, packed dates and
// DOS error codes. Code above the platform reaches disks only through this
// interface and never sees a host path, a host name or an errno.
//
// Paths are DOS paths: "C:\DIR\FILE.TXT", "\DIR" (current drive),
// "FILE.TXT" or "SUB\FILE" (current directory), with "." and "..".
// Every call returns 0 on success or a DOS error code.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

enum DosError : uint16_t {
  dosOk = 0,
  errInvalidFunction = 1,
  errFileNotFound = 2,
  errPathNotFound = 3,
  errTooManyOpenFiles = 4,
  errAccessDenied = 5,
  errInvalidHandle = 6,
  errNotEnoughMemory = 8,
  errInvalidDrive = 15,
  errRemoveCurrentDir = 16,
  errNotSameDevice = 17,
  errNoMoreFiles = 18,
  errWriteProtect = 19,
  errNotReady = 21,
  errWriteFault = 29,
  errReadFault = 30,
  errGeneralFailure = 31,
  errDiskFull = 39,  // reported by dosWrite when fewer bytes could be written
  errFileExists = 80,
  errCannotMake = 82,
  // Not a DOS code: a termination signal came during a long call, which
  // gave up so that the program can end.
  errTerminating = 0x100,
};

// DOS attribute bits.
enum : uint8_t {
  attrReadOnly = 0x01,
  attrHidden = 0x02,
  attrSystem = 0x04,
  attrVolume = 0x08,
  attrDirectory = 0x10,
  attrArchive = 0x20,
};

// The critical-error hook (INT 24h): called once for each failed call on a
// drive that is not ready, a write-protected medium or an unreachable
// printer; the call then fails with the error code. drive: 0 = A.
using CriticalErrorHandler = void (*)(int drive, uint16_t error);
void dosSetCriticalErrorHandler(CriticalErrorHandler handler);
// Raises the critical error for a failed call of another platform service:
// calls the installed handler once (if any); the caller then fails its call.
// A character device such as the printer passes drive -1.
void dosCriticalError(int drive, uint16_t error);

// --- Drives and directories -------------------------------------------
// Reads VELTRANO_DRIVES and VELTRANO_LABELS (defaults: C: = $HOME, D: = /)
// and makes the drive and directory holding the host working directory
// current. Tests call it again after changing the environment. Ignores
// SIGXFSZ, so that a file-size limit gives short writes (a full disk).
void dosInitDrives();
// Drive numbers: 0 = A. dosDriveExists is true for A: always, for B: when
// mapped, for C: on while mapped without a gap.
bool dosDriveExists(int drive);
int dosGetDrive();
uint16_t dosSelectDrive(int drive);
// Current directory of a drive without drive and leading backslash ("" at
// the root, "DOS\SUB" below it), as DOS function 47h gives it.
uint16_t dosGetCurDir(int drive, std::string& dir);
uint16_t dosChDir(const std::string& path);
uint16_t dosMkDir(const std::string& path);
uint16_t dosRmDir(const std::string& path);

struct DosFreeSpace {
  uint16_t sectorsPerCluster = 0;
  uint16_t bytesPerSector = 0;
  uint32_t freeClusters = 0;
  uint32_t totalClusters = 0;
};
uint16_t dosGetFreeSpace(int drive, DosFreeSpace& space);
// Free bytes: free clusters x sectors x bytes, in 64 bits.
int64_t dosFreeBytes(const DosFreeSpace& space);
// The volume label (up to 11 characters, as a root search with 08h returns
// it, "NAME.EXT" form with the dot) or "" when the drive has none.
uint16_t dosGetVolumeLabel(int drive, std::string& label);

// A command that works through many files (copy, move, back up, delete,
// the attribute commands) runs between dosBeginCommand and dosEndCommand:
// meanwhile each drive is checked and each directory found once, not at
// every call, and every call on a file still finds the file itself anew.
// Calls that make, remove or rename a directory forget what was found.
// Commands may nest; the outermost end forgets.
void dosBeginCommand();
void dosEndCommand();
struct DosCommandScope {
  DosCommandScope() { dosBeginCommand(); }
  ~DosCommandScope() { dosEndCommand(); }
  DosCommandScope(const DosCommandScope&) = delete;
  DosCommandScope& operator=(const DosCommandScope&) = delete;
};

// --- Directory search ---------------------------------------------------
// The search record DOS leaves in the DTA. searchSlot identifies the
// search's own state inside the platform; it is released when the search
// ends (errNoMoreFiles), or by dosFindClose for a search abandoned early.
struct DosSearchRec {
  int searchSlot = -1;
  uint8_t attrib = 0;
  uint16_t time = 0;
  uint16_t date = 0;
  int64_t size = 0;  // 64 bits: files of 4 GB and more keep their size
  char name[13] = {};
  // A symbolic link on the host, shown as what it points to: a walk over a
  // tree enters no linked directory, so no file is met twice and no loop of
  // links repeats a tree.
  bool link = false;
  // The long name behind the 8.3 name is a compressed tarball's
  // ("src.tar.gz" listed as SRCTAR~1.GZ), which the 8.3 name cannot tell.
  bool tarballName = false;
};
// Pattern: a DOS path whose last part may hold * and ?. attrMask follows DOS:
// hidden, system and directory entries only when their bits are in the
// mask; 08h alone returns the volume label (root only).
uint16_t dosFindFirst(const std::string& pattern, uint8_t attrMask, DosSearchRec& rec);
uint16_t dosFindNext(DosSearchRec& rec);
void dosFindClose(DosSearchRec& rec);

// A large listing can show its first lines before the stored attribute of
// every entry is read. dosFindFirstLate searches as dosFindFirst does, but
// when the pattern takes the whole directory and the mask holds hidden and
// system (so that no stored bit decides what is found), each entry comes
// with its attribute as if it had no stored one, and the stored ones are
// read in the background; late is then set. It stays empty when everything
// was read at once (a small directory).
struct DosLateAttrs;
struct DosLateChange {
  char name[13] = {};
  uint8_t attrib = 0;
};
uint16_t dosFindFirstLate(const std::string& pattern, uint8_t attrMask, DosSearchRec& rec,
                          std::shared_ptr<DosLateAttrs>& late);
// The complete attribute of one entry that was listed with attribute
// listed, read now (for the lines about to be shown).
uint8_t dosLateAttrOf(DosLateAttrs& late, const char* dosName, uint8_t listed);
// Waits until every stored attribute is read and gives the entries whose
// complete attribute differs from the one listed.
void dosLateAttrsFinish(DosLateAttrs& late, std::vector<DosLateChange>& changed);

// --- Files by handle ------------------------------------------------------
enum : uint8_t { openRead = 0, openWrite = 1, openReadWrite = 2 };
enum : uint8_t { seekSet = 0, seekCur = 1, seekEnd = 2 };

uint16_t dosOpen(const std::string& path, uint8_t mode, uint16_t& handle);
// Creates or truncates.
uint16_t dosCreate(const std::string& path, uint8_t attrib, uint16_t& handle);
// Creates; fails with errFileExists when the name exists.
uint16_t dosCreateNew(const std::string& path, uint8_t attrib, uint16_t& handle);
// dosCreateNew for the destination of a copy, move or back up: when the
// last part of path is the DOS name of sourcePath's last part, or the name
// dosCarriedPath gave the source there, the new host file takes the
// source's host name, so long names survive the 8.3 view.
uint16_t dosCreateNewLike(const std::string& path, const std::string& sourcePath, uint8_t attrib,
                          uint16_t& handle);
// dosCreateNewLike that may overwrite, without ever losing the old file: an
// existing file keeps its contents while the handle writes the new ones
// beside it, and dosClose puts them in its place in one step (a link's
// target is replaced, the link stays). dosDiscard, or a failing dosClose,
// leaves the old file as it was and nothing else behind.
uint16_t dosCreateReplacing(const std::string& path, const std::string& sourcePath, uint8_t attrib,
                            uint16_t& handle);
// Writes a whole file so that it ends up either entirely new or exactly as
// it was: the data go to a new file in the same directory, which then takes
// the old file's place in one step, keeping its host name, permissions and
// DOS attributes (a link is followed and the file it names replaced).
// Refuses what dosCreate refuses (a read-only file, one that is open, a
// directory); errDiskFull when the data did not all fit.
uint16_t dosReplaceFile(const std::string& path, std::string_view data);
uint16_t dosRead(uint16_t handle, void* buffer, uint16_t count, uint16_t& done);
// Whether the handle's last dosRead stopped at the end of the file: the
// system gave it nothing more (not a short count or an error after some
// bytes, which another read must tell apart).
bool dosReadReachedEnd(uint16_t handle);
uint16_t dosWrite(uint16_t handle, const void* buffer, uint16_t count, uint16_t& done);
uint16_t dosSeek(uint16_t handle, int32_t offset, uint8_t origin, uint32_t& position);
uint16_t dosClose(uint16_t handle);
// Closes a handle and removes the file it created (a new file, or the
// unfinished contents of a replacement); a file it only opened stays.
uint16_t dosDiscard(uint16_t handle);
uint16_t dosGetFileTime(uint16_t handle, uint16_t& time, uint16_t& date);
uint16_t dosSetFileTime(uint16_t handle, uint16_t time, uint16_t date);
// Gives out the exact modification time of in, nanoseconds included: a
// copy that keeps its source's date keeps it as the host has it, not
// rounded to the two seconds of a DOS time.
uint16_t dosCopyFileTime(uint16_t in, uint16_t out);
// What a search would give of the file open as handle: its attribute
// (read-only, hidden, system, archive), size and packed date and time, as
// it stood when it was opened (read again once written through a handle).
// A copy reads its source's status once.
struct DosFileInfo {
  uint8_t attrib = 0;
  int64_t size = 0;
  uint16_t time = 0;
  uint16_t date = 0;
};
uint16_t dosGetFileInfo(uint16_t handle, DosFileInfo& info);
// The same of the entry a path names, as a search for that path alone
// (attribute mask 3Fh) gives it first, without the search: a drive's
// volume label, a directory, a file, a dangling link (an empty file of
// the link's own date). errFileNotFound when there is none.
uint16_t dosGetEntryInfo(const std::string& path, DosFileInfo& info);

// --- Names and attributes -------------------------------------------------
uint16_t dosDelete(const std::string& path);
// A search shows a symbolic link on the host as what it leads to, and
// marks only links to directories. dosIsLink tells any link (a dangling
// one too); dosDeleteLink removes the link itself, whatever it leads to (a
// read-only file, a directory), which stays as it was: errAccessDenied for
// an entry that is no link.
bool dosIsLink(const std::string& path);
uint16_t dosDeleteLink(const std::string& path);
// Same drive only (errNotSameDevice otherwise). Works for directories too.
// An existing destination is never replaced (errAccessDenied), whatever the
// case of its host name. A destination named with the source's own DOS name
// keeps the host name.
uint16_t dosRename(const std::string& from, const std::string& to);
uint16_t dosGetAttr(const std::string& path, uint8_t& attrib);
// Where a file carried under its own name into another directory lands:
// the DOS path that directory gives the source's host name, so that a copy
// of "report_2024.txt" (REPORT~1.TXT where it is) into a directory whose
// REPORT~1.TXT is "report_2023.txt" names "report_2024.txt" there, under
// the alias that directory gives it (REPORT~2.TXT), whether it exists yet
// or not. An alias belongs to the directory that made it: the existence
// test, an overwrite question and a back-up comparison made on this path
// all concern the source's namesake and nothing else, and a create or
// rename to it makes the source's host name. errFileNotFound without the
// source, errPathNotFound without the directory.
uint16_t dosCarriedPath(const std::string& sourcePath, const std::string& destinationDir,
                        std::string& destinationPath);
uint16_t dosSetAttr(const std::string& path, uint8_t attrib);

// --- Paths ----------------------------------------------------------------
// The full DOS path in capitals ("C:\DIR\FILE.TXT") of a DOS path relative
// to the current drive and directory; fails with errPathNotFound when a
// directory on the way is missing or its path would pass 63 characters
// (a file name may follow a directory of 63).
uint16_t dosFullPath(const std::string& path, std::string& full);

// Bridges for the platform's own services (program execution, printer) and
// for tests; nothing above the platform uses these for file access.
uint16_t dosToHostPath(const std::string& path, std::string& hostPath);
uint16_t dosFromHostPath(const std::string& hostPath, std::string& dosPath);
// The DOS path of a file named on a command line. The shell completes host
// paths, so an existing host file of that name is that file. Otherwise a
// DOS path (a drive letter, a backslash) stands as typed; a name in an
// existing host directory is looked up as DOS does, without regard to case;
// and a file that does not exist yet gets a DOS path under which it is
// created with the host name exactly as typed. Anything else stands as
// typed.
std::string dosPathOfArgument(const std::string& argument);

// --- Dates ------------------------------------------------------------------
// Host time (seconds since the epoch) to DOS packed date and time in local
// time, years clamped to 1980-2107, and back.
void dosPackTime(int64_t hostSeconds, uint16_t& time, uint16_t& date);
// The same for the many files of one listing, by one thread: files of a
// directory tend to share their quarter hour, whose local time is then
// looked up once instead of once per file (every lookup takes the C
// library's time zone lock, on which reading threads would queue).
struct DosTimePacker {
  bool filled = false;
  int64_t quarter = 0;        // start of the quarter hour held, host seconds
  bool steady = false;        // one offset from UTC all through it
  int32_t secondOfDay = 0;    // local time of day at its start
  uint16_t date = 0;          // DOS date at its start
};
void dosPackTime(DosTimePacker& packer, int64_t hostSeconds, uint16_t& time, uint16_t& date);
int64_t dosUnpackTime(uint16_t time, uint16_t date);
// Today's date as DOS function 2Ah gives it.
struct DosDate {
  int year = 1980;
  int month = 1;
  int day = 1;
  int dayOfWeek = 0;
};
DosDate dosGetDate();
