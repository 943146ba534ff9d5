// The file record, the per-window state and the window globals of the main
// program. A window's listing lives in the record store (store/store.h) as
// FileRecords; its WindowState stays in ordinary memory.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "screen/screen.h"

// The record is written to the DISK store's files byte for byte, so its
// layout is fixed: packed, little-endian.
static_assert(std::endian::native == std::endian::little, "FileRecord is little-endian");

#pragma pack(push, 1)
struct FileRecord {
  uint8_t dirIndex = 0;  // directory of a super-directory entry, else 0
  uint8_t attrib = 0;    // DOS attribute bits plus attrDriveMark/attrArchiveMark
  uint8_t tagged = 0;    // 1 when tagged
  uint16_t time = 0;     // DOS packed time, 0 for directories
  uint16_t date = 0;     // DOS packed date, 0 for directories
  int32_t size = 0;
  char name[9] = {};  // base name padded with spaces to 8, then NUL
  char ext[4] = {};   // extension padded with spaces to 3, then NUL
};
#pragma pack(pop)

static_assert(sizeof(FileRecord) == 24);
static_assert(offsetof(FileRecord, dirIndex) == 0);
static_assert(offsetof(FileRecord, attrib) == 1);
static_assert(offsetof(FileRecord, tagged) == 2);
static_assert(offsetof(FileRecord, time) == 3);
static_assert(offsetof(FileRecord, date) == 5);
static_assert(offsetof(FileRecord, size) == 7);
static_assert(offsetof(FileRecord, name) == 11);
static_assert(offsetof(FileRecord, ext) == 20);

// The program's own marks beside the DOS attribute bits of platform/dos.h
// (constants, not an enum, so that they combine with those bits freely).
constexpr uint8_t attrDriveMark = 0x40;    // an entry of the drive list
constexpr uint8_t attrArchiveMark = 0x80;  // an archive file the window can open

// Splits a DOS name at its first dot into the record's padded name and
// extension ("A.B" -> "A       " / "B  ", "README" -> "README  " / "   ").
// Parts longer than 8 and 3 characters are cut.
void packName(FileRecord& record, const char* dosName);
// The name as DOS writes it: padding removed, a dot only before a non-empty
// extension ("A.B", "README"). Writes at most 13 bytes with the NUL.
void unpackName(const FileRecord& record, char* out);

struct WindowState {
  char path[64] = {};         // directory, archive file, "<DRIVES>" or "" (super directory)
  char volumeLabel[13] = {};  // without its dot; "" when the disk has none
  int32_t dirBytes = 0;
  int32_t taggedBytes = 0;
  int32_t freeBytes = 0;
  int16_t top = 0;         // index shown in the first row
  int16_t cursorRow = 0;   // bar row; the live value is activeRow() while active
  int16_t lastIndex = -1;  // last valid record, -1 for no listing
  int16_t lastRow = 0;     // last row that shows an entry
  int16_t archiveType = 0; // 0 none, 1 ARC, 2 ZIP, 3 LZH
  int16_t showsMenu = 0;
  int16_t left = 0, topRow = 0, right = 0, bottomRow = 0;  // interior, screen coordinates
  int16_t rows = 0;
  int16_t width = 0;
  int16_t thumbFirst = 0, thumbLast = 0;
};

// Window 0 is the left window, 1 the right.
extern WindowState windows[2];
extern int16_t activeWindow;
// Records per window, the parent or drive-list line included; set from the
// settings before allocateStore.
extern int16_t maxfiles;
constexpr int16_t defaultMaxfiles = 2499;

// The bar's row in the active window is the screen library's cursor row, so
// every cursor movement inside the window moves it.
inline int activeRow() { return screen.curY; }
// Moves the cursor to column 0 of the given row of the output window.
inline void setActiveRow(int row) { gotoXY(0, row); }
inline WindowState& activeState() { return windows[activeWindow]; }
// The current entry: top + activeRow of the active window.
inline int currentIndex() { return activeState().top + activeRow(); }

// Both windows back to their start-up values (no listing, top and bar at 0),
// window 0 active, maxfiles at its default.
void resetWindowStates();
