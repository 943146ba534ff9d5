#include "windows/directory.h"

#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "config/textlines.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/tararchives.h"
#include "store/store.h"
#include "windows/archive.h"
#include "windows/context.h"
#include "windows/display.h"
#include "windows/sorting.h"
#include "windows/state.h"
#include "windows/superdir.h"

uint8_t driveTable[driveTableSize];
ListingState listingState;

void resetListingState() { listingState = ListingState{}; }

void getShownRecord(int window, int index, FileRecord& record) {
  getRecord(window, index, record);
  DosLateAttrs* late = listingState.pending[window].get();
  if (!late || index == 0) return;
  char name[13];
  unpackName(record, name);
  uint8_t listed = record.attrib & ~(attrDriveMark | attrArchiveMark);
  uint8_t complete = dosLateAttrOf(*late, name, listed);
  if (complete == listed) return;
  record.attrib = static_cast<uint8_t>(complete | (record.attrib & (attrDriveMark | attrArchiveMark)));
  putRecord(window, index, record);
}

void completeListings() {
  if (!listingState.pending[0] && !listingState.pending[1]) return;
  // What is painted goes out first: the attributes still coming belong to
  // lines not on the screen, and the wait for them is the user's first.
  consoleFlush();
  std::vector<DosLateChange> changed;
  for (int window = 0; window < 2; ++window) {
    std::shared_ptr<DosLateAttrs> late = std::move(listingState.pending[window]);
    if (!late) continue;
    dosLateAttrsFinish(*late, changed);
    if (changed.empty()) continue;
    // Most directories hold few entries with a stored attribute: only when
    // some have one are the records looked through.
    std::unordered_map<std::string_view, uint8_t> byName;
    for (const DosLateChange& change : changed) byName.emplace(change.name, change.attrib);
    FileRecord record;
    char name[13];
    for (int index = 1; index <= windows[window].lastIndex; ++index) {
      getRecord(window, index, record);
      unpackName(record, name);
      auto found = byName.find(name);
      if (found == byName.end()) continue;
      uint8_t marks = record.attrib & (attrDriveMark | attrArchiveMark);
      if (record.attrib == (found->second | marks)) continue;
      record.attrib = static_cast<uint8_t>(found->second | marks);
      putRecord(window, index, record);
    }
  }
}

// Read-only, hidden, system, directory and archive entries; no volume label.
constexpr uint8_t listedAttributes = 0x37;

void fillDriveTable() {
  for (int drive = 0; drive < driveTableSize; ++drive) driveTable[drive] = 0;
  driveTable[0] = 1;
  driveTable[1] = dosDriveExists(1) ? 1 : 0;
  for (int drive = 2; drive < driveTableSize; ++drive) {
    if (!dosDriveExists(drive)) break;
    driveTable[drive] = 1;
  }
}

void copyText(char* to, size_t size, std::string_view text) {
  size_t n = text.size() < size - 1 ? text.size() : size - 1;
  std::memcpy(to, text.data(), n);
  to[n] = 0;
}

void readVolumeLabel(int drive, WindowState& state) {
  std::string label;
  if (dosGetVolumeLabel(drive, label) != dosOk) label.clear();
  std::string withoutDot;
  for (char c : label)
    if (c != '.') withoutDot += c;
  copyText(state.volumeLabel, sizeof state.volumeLabel, withoutDot);
}

void loadWindow(const char* path, int window, int redraw) {
  WindowState& state = windows[window];
  // An empty path re-reads a super directory from its own drive; a window
  // without a listing has nothing to re-read.
  if (path[0] == 0) {
    if (isSuperDirectory(state)) showSuperDirectory(window, redraw, 0);
    return;
  }
  windows[activeWindow].cursorRow = static_cast<int16_t>(activeRow());
  // A drive list read again (the refresh of both windows) stays a drive
  // list; as a path it would name no drive and list nothing under "<:\".
  if (std::strcmp(path, "<DRIVES>") == 0) {
    buildDriveList(window);
  } else {
    int drive = path[0] - 'A';
    dosSelectDrive(drive);
    if (path[0] != state.path[0]) readVolumeLabel(drive, state);
    int kind = archiveKindOf(path);
    uint8_t attrib = 0;
    // A directory is never an archive, whatever its name says.
    if (kind != 0 && dosGetAttr(path, attrib) == dosOk && (attrib & attrDirectory)) kind = 0;
    if (kind != 0) {
      // An archive that cannot be read leaves the window as it was.
      if (readArchive(path, window, kind)) {
        state.archiveType = static_cast<int16_t>(kind);
        copyText(state.path, sizeof state.path, path);
      }
    } else {
      dosChDir(path);
      std::string dir;
      std::string full = std::string(1, path[0]) + ":\\";
      if (dosGetCurDir(drive, dir) == dosOk) full += dir;
      copyText(state.path, sizeof state.path, full);
      readDirectory(window);
    }
  }

  if (redraw) {
    setActiveRow(windows[activeWindow].cursorRow);
    drawWindow(window);
    drawScrollBar(window, 0);
    activateWindow(window);
  }
}

void readDirectory(int window) {
  WindowState& state = windows[window];
  FileRecord record;
  packName(record, std::strlen(state.path) == 3 ? "<DRIVES>" : "<PARENT>");
  record.attrib = attrDirectory;
  putRecord(window, 0, record);

  startListing(state);
  int count = 0;
  // The search names the listed directory itself rather than relying on
  // the current one, so a drive that could not be entered lists nothing
  // instead of another drive's files under this path.
  std::string pattern = state.path;
  if (!pattern.empty() && pattern.back() != '\\') pattern += '\\';
  pattern += "*.*";
  DosSearchRec found;
  std::shared_ptr<DosLateAttrs>& late = listingState.pending[window];
  uint16_t first = listingState.deferStoredAttrs ? dosFindFirstLate(pattern, listedAttributes, found, late)
                                                 : dosFindFirst(pattern, listedAttributes, found);
  for (uint16_t error = first; error == dosOk; error = dosFindNext(found)) {
    if (std::strcmp(found.name, ".") == 0 || std::strcmp(found.name, "..") == 0) continue;
    bool directory = (found.attrib & attrDirectory) != 0;
    if (!directory && !matchMask(fileMask.c_str(), found.name)) continue;
    if (count >= storeMaxfiles() - 1) {
      ++state.unlisted;
      continue;
    }
    ++count;
    if (!directory) addBytes(state.dirBytes, found.size);
    putRecord(window, count, listedRecord(found));
  }

  state.lastIndex = static_cast<int16_t>(count);
  setActiveRow(0);
  readFreeSpace(state.path[0] - 'A', state);
  sortWindow(window);
}

void startListing(WindowState& state) {
  // Stored attributes still coming belong to the listing being replaced.
  for (int window = 0; window < 2; ++window)
    if (&state == &windows[window]) listingState.pending[window].reset();
  state.dirBytes = 0;
  state.taggedBytes = 0;
  state.freeBytes = 0;
  state.unlisted = 0;
  state.top = 0;
  state.cursorRow = 0;
  state.archiveType = 0;
}

FileRecord listedRecord(const DosSearchRec& found) {
  FileRecord record;
  packName(record, found.name);
  record.attrib = found.attrib;
  if (!(found.attrib & attrDirectory)) {
    if (archiveKindOf(found) != 0) record.attrib |= attrArchiveMark;
    record.time = found.time;
    record.date = found.date;
    record.size = found.size;
  }
  return record;
}

void enterDosDirectory(const std::string& path) {
  if (path.size() >= 2 && path[1] == ':') dosSelectDrive((path[0] & ~0x20) - 'A');
  dosChDir(path);
}

void readFreeSpace(int drive, WindowState& state) {
  DosFreeSpace space;
  state.freeBytes = dosGetFreeSpace(drive, space) == dosOk ? dosFreeBytes(space) : 0;
}

void buildDriveList(int window) {
  WindowState& state = windows[window];
  std::strcpy(state.path, "<DRIVES>");
  startListing(state);
  int index = 0;
  for (int drive = 0; drive < driveTableSize && index < storeMaxfiles() - 1; ++drive) {
    if (!driveTable[drive]) continue;
    FileRecord record;
    packName(record, "[ ]");
    record.name[1] = static_cast<char>('A' + drive);
    record.attrib = attrDriveMark;
    putRecord(window, index++, record);
  }
  state.lastIndex = static_cast<int16_t>(index - 1);
  drawWindow(window);
}

void addBytes(int64_t& total, int64_t amount) { total += amount; }

int matchMask(const char* mask, const char* name) {
  size_t m = 0;
  size_t n = 0;
  bool baseDone = false;
  // A step never passes the end of the name, so an empty name is safe.
  auto nameStep = [&] {
    if (name[n] != 0) ++n;
    if (name[n] == '.') {
      ++n;
      baseDone = true;
    } else if (name[n] == 0) {
      baseDone = true;
    }
  };

  while (mask[m] != '.' && mask[m] != 0) {
    if (mask[m] == '?') {
      if (baseDone) return 0;
      ++m;
      nameStep();
    } else if (mask[m] == '*') {
      if (baseDone) {
        ++m;
        continue;
      }
      if (name[n] != 0) ++n;
      if (name[n] == '.') {
        ++m;
        ++n;
        baseDone = true;
      } else if (name[n] == 0) {
        baseDone = true;
      }
    } else {
      if (mask[m] != name[n]) return 0;
      ++m;
      nameStep();
    }
  }

  if (!baseDone) return 0;
  if (mask[m] == 0 && name[n] != 0) return 0;
  if (mask[m] == '.') ++m;
  while (mask[m] != 0) {
    if (mask[m] == '?') {
      if (name[n] == 0) return 0;
      ++m;
      ++n;
    } else if (mask[m] == '*') {
      if (name[n] != 0)
        ++n;
      else
        ++m;
    } else {
      if (mask[m] != name[n]) return 0;
      ++m;
      ++n;
    }
  }
  return name[n] == 0 ? 1 : 0;
}

namespace {

// A compressor's extension names an archive only after ".tar" in the long
// name: what the 8.3 name says is then not enough.
constexpr int byLongName = -1;

// The archive type the extension of a DOS name or path names, compared
// without regard to case, or byLongName.
int kindOfExtension(const char* name) {
  const char* base = std::strrchr(name, '\\');
  base = base ? base + 1 : name;
  const char* dot = std::strchr(base, '.');
  if (!dot) return archiveNone;
  const std::string_view ext(dot + 1);
  auto is = [&](std::string_view kind) { return !kind.empty() && equalsNoCase(ext, kind); };
  // A DOS extension has three characters at most: a longer arcext names
  // no file.
  if (settings.arcext.size() <= 3 && is(settings.arcext)) return archiveArc;
  if (is("ZIP")) return archiveZip;
  if (is("LZH")) return archiveLzh;
  for (std::string_view tarball : {"TAR", "TGZ", "TAZ", "TXZ", "TBZ", "7Z"})
    if (is(tarball)) return archiveTar;
  for (std::string_view compressed : {"GZ", "XZ", "BZ2", "ZST"})
    if (is(compressed)) return byLongName;
  return archiveNone;
}

}  // namespace

int archiveKindOf(const char* name) {
  const int kind = kindOfExtension(name);
  if (kind != byLongName) return kind;
  return dosIsTarballName(name) ? archiveTar : archiveNone;
}

int archiveKindOf(const DosSearchRec& found) {
  const int kind = kindOfExtension(found.name);
  if (kind != byLongName) return kind;
  return found.tarballName ? archiveTar : archiveNone;
}
