// The file record: one entry of a window's listing, as the record store
// (store/store.h) keeps it.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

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
  int64_t size = 0;     // bytes; 64 bits, so files past 4 GB keep their size
  char name[9] = {};  // base name padded with spaces to 8, then NUL
  char ext[4] = {};   // extension padded with spaces to 3, then NUL
};
#pragma pack(pop)

static_assert(sizeof(FileRecord) == 28);
static_assert(offsetof(FileRecord, dirIndex) == 0);
static_assert(offsetof(FileRecord, attrib) == 1);
static_assert(offsetof(FileRecord, tagged) == 2);
static_assert(offsetof(FileRecord, time) == 3);
static_assert(offsetof(FileRecord, date) == 5);
static_assert(offsetof(FileRecord, size) == 7);
static_assert(offsetof(FileRecord, name) == 15);
static_assert(offsetof(FileRecord, ext) == 24);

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
