#include "windows/entering.h"

#include <cstring>
#include <string>

#include "platform/dos.h"
#include "store/record.h"
#include "store/store.h"
#include "ui/dialogs.h"
#include "ui/keys.h"
#include "windows/context.h"
#include "windows/directory.h"
#include "windows/display.h"
#include "windows/state.h"
#include "windows/superdir.h"

namespace {

constexpr int maxPathLength = 63;

bool samePath(const std::string& a, const char* b) {
  if (a.size() != std::strlen(b)) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

bool isDriveLetter(char c) { return c >= 'A' && c <= 'Z'; }

// A window's path names a place on a disk ("C:\..."), not the drive list
// or the super directory.
bool onDisk(const char* path) { return isDriveLetter(path[0]) && path[1] == ':'; }

// The current directory of a drive as a full path ("D:\UTIL"), with the
// critical-error flag watched around the call: false when the drive did not
// answer.
bool driveDirectory(int drive, std::string& path) {
  program.diskError = 0;
  std::string dir;
  const uint16_t error = dosGetCurDir(drive, dir);
  if (program.diskError) {
    program.diskError = 0;
    return false;
  }
  if (error != dosOk) return false;
  path = std::string(1, static_cast<char>('A' + drive)) + ":\\" + dir;
  return path.size() <= maxPathLength;
}

// Where a path that is about to be shown goes: to the window that shows it
// already, else into target.
void showPath(const std::string& path, int target) {
  const int other = 1 - target;
  if (samePath(path, windows[other].path)) {
    activateWindow(other);
  } else if (samePath(path, windows[target].path)) {
    activateWindow(target);
  } else {
    activeState().cursorRow = static_cast<int16_t>(activeRow());
    loadWindow(path.c_str(), target, 1);
  }
}

// The base path with its last component removed; the backslash of a root
// stays ("C:\DOS" gives "C:\", an archive "C:\ARC\PACK.ZIP" gives "C:\ARC").
std::string parentOf(const std::string& base) {
  const size_t slash = base.rfind('\\');
  if (slash == std::string::npos) return base;
  return base.substr(0, slash == 2 ? 3 : slash);
}

// Why an entry was not entered, beside the DOS error codes.
enum : uint16_t { entryNone = 0x200, entryPathTooLong = 0x201 };

// The full path an entry of the active window stands for: its archive
// file, or the directory DOS reads back after changing into it. dosOk, or
// why there is none: a directory whose path would pass the limit, one the
// user may not enter (errAccessDenied), one that is gone.
uint16_t entryPath(const FileRecord& record, const char* name, std::string& path) {
  // A super directory's entries live in the directories of its disk walk.
  const WindowState& active = activeState();
  const std::string base = isSuperDirectory(active) ? dirTable[record.dirIndex].dirPath : active.path;
  if (!onDisk(base.c_str())) return entryNone;
  const int drive = base[0] - 'A';
  dosSelectDrive(drive);

  const std::string joined = base + (base.back() == '\\' ? "" : "\\") + name;
  if (std::strcmp(name, "<PARENT>") == 0) {
    path = parentOf(base);
  } else {
    if (dosChDir(base) != dosOk) return entryNone;
    if (joined.size() > static_cast<size_t>(maxPathLength)) return entryPathTooLong;
    path = name;
  }
  if (record.attrib & attrArchiveMark) {
    path = joined;
    return dosOk;
  }
  if (const uint16_t err = dosChDir(path)) return err;
  return driveDirectory(drive, path) ? uint16_t{dosOk} : uint16_t{entryNone};
}

// Says why an entry could not be entered where the user could not tell: a
// path past the limit, or a directory the user may not read. Others (a
// directory gone since the listing, a disk error already shown) stay
// silent.
void reportNotEntered(uint16_t why) {
  if (why == entryPathTooLong)
    messageLine("Path too long: DOS paths hold 63 characters at most. Press any key.", true);
  else if (why == errAccessDenied)
    messageLine("Access denied. Press any key to continue.", true);
}

// Makes a typed answer a full path to a directory or an archive file that
// exists; false when it names nothing to show (the command then ends
// without a word: a drive that did not answer has had its message), with
// why the error of a directory that is there but cannot be entered.
bool fullNewPath(std::string& path, int target, uint16_t& why) {
  // A wildcard would match some file and pass the check below without
  // naming one place.
  if (path.empty() || path.find_first_of("*?") != std::string::npos) return false;

  const WindowState& active = activeState();
  if (path.size() >= 2 && path[1] == ':') {
    if (!isDriveLetter(path[0])) return false;
    dosSelectDrive(path[0] - 'A');
    if (path.size() == 2 && !driveDirectory(path[0] - 'A', path)) return false;
  } else if (path[0] == '\\') {
    // The target's drive, or the super directory's; a window that shows no
    // disk (the drive list) leaves the active window's drive, then the
    // current one.
    char letter = static_cast<char>('A' + dosGetDrive());
    if (isSuperDirectory(active)) letter = superDirectoryDrive();
    else if (onDisk(windows[target].path)) letter = windows[target].path[0];
    else if (onDisk(active.path)) letter = active.path[0];
    path = std::string(1, letter) + ":" + path;
  } else if (isSuperDirectory(active)) {
    path = std::string(1, superDirectoryDrive()) + ":\\" + path;
  } else if (onDisk(active.path)) {
    // In an archive listing a relative answer starts from the directory
    // that holds the archive: nothing lies inside the archive's path.
    std::string base = active.archiveType != 0 ? parentOf(active.path) : std::string(active.path);
    if (base.back() != '\\') base += '\\';
    path = base + path;
  }
  // Anything still relative is taken from the current directory.
  std::string full;
  if (dosFullPath(path, full) != dosOk) return false;
  path = full;
  const int drive = path[0] - 'A';
  dosSelectDrive(drive);

  DosSearchRec found;
  if (dosFindFirst(path, attrReadOnly | attrArchive, found) == dosOk) {
    dosFindClose(found);
    return archiveKindOf(path.c_str()) != 0;
  }
  why = dosChDir(path);
  if (why != dosOk) return false;
  // The directory as DOS names it, so that "D:\TOOLS\" and "D:\TOOLS"
  // count as one path.
  return driveDirectory(drive, path);
}

}  // namespace

void enterEntry(int index, KeyCode key) {
  WindowState& active = activeState();
  const int savedRow = activeRow();
  FileRecord record;
  getRecord(activeWindow, index, record);
  char name[13];
  unpackName(record, name);
  const bool parentLine = std::strcmp(name, "<PARENT>") == 0;
  if (active.archiveType != 0 && !parentLine) return;

  const int target = key == keyF3 ? 0 : 1;
  const WindowState& other = windows[1 - activeWindow];

  if (std::strlen(active.path) == 3 && std::strcmp(name, "<DRIVES>") == 0 &&
      std::strcmp(other.path, "<DRIVES>") != 0) {
    buildDriveList(target);
    activateWindow(target);
    return;
  }

  if (record.attrib & attrDriveMark) {
    const char letter = record.name[1];
    if (letter != other.path[0] && isDriveLetter(letter)) {
      const int drive = letter - 'A';
      dosSelectDrive(drive);
      std::string path;
      if (driveDirectory(drive, path)) {
        loadWindow(path.c_str(), target, 1);
      } else {
        // The disk-error message may have taken the screen.
        backToActiveWindow(savedRow);
      }
    }
    activateWindow(target);
    return;
  }

  if (!(record.attrib & (uint8_t{attrDirectory} | uint8_t{attrArchiveMark}))) return;
  std::string path;
  if (const uint16_t why = entryPath(record, name, path)) {
    reportNotEntered(why);
    // A message may have taken the screen.
    backToActiveWindow(savedRow);
    return;
  }
  if (samePath(path, other.path)) {
    activateWindow(1 - activeWindow);
  } else if (samePath(path, active.path)) {
    activateWindow(activeWindow);
  } else {
    active.cursorRow = static_cast<int16_t>(savedRow);
    loadWindow(path.c_str(), target, 1);
  }
}

void enterNewPath(KeyCode key) {
  const int target = key == keyF5 ? 0 : 1;
  const int savedRow = activeRow();

  char buffer[maxPathLength + 1];
  std::memset(buffer, ' ', maxPathLength);
  buffer[maxPathLength] = 0;
  const char* prompt = target == 0 ? "Enter new path for left " : "Enter new path for right ";
  const KeyCode answer = inputBox(prompt, buffer, maxPathLength, 24, color(colorHighlightedText));
  if (char* blank = std::strchr(buffer, ' ')) *blank = 0;
  backToActiveWindow(savedRow);
  if (answer != keyEnter) return;

  std::string path = buffer;
  for (char& c : path)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  uint16_t why = dosOk;
  const bool found = fullNewPath(path, target, why);
  if (!found) reportNotEntered(why);
  // The disk-error message may have taken the screen.
  backToActiveWindow(savedRow);
  if (found) showPath(path, target);
}
