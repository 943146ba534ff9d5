// Filling a window with a listing: a directory under the file mask or the
// drive list, plus the two name tests the readers share. Every reader writes
// its records through putRecord, sets the window's WindowState and sorts the
// window before anything is drawn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/dos.h"
#include "store/record.h"
#include "windows/state.h"

// Drives A: to I:, one flag each, filled once at start-up.
constexpr int driveTableSize = 9;
extern uint8_t driveTable[driveTableSize];
// Probes the drives in order; the first missing drive from C: on ends it.
void fillDriveTable();

// Shows a full path (directory or archive file, with drive letter) in a
// window; a non-zero redraw draws the window afterwards and makes it active.
void loadWindow(const char* path, int window, int redraw);
// Makes a DOS path's directory current, after its drive when the path
// names one ("C:\DOS").
void enterDosDirectory(const std::string& path);
// Lists the directory named by the window's path (the drive's current
// directory, where loadWindow has just changed to) into the window.
void readDirectory(int window);
// Large directory listings can be shown before the stored DOS attribute
// (hidden, system, archive kept beside the file) of every entry is read:
// with deferStoredAttrs on, readDirectory leaves them to a background job,
// each line drawn meanwhile is completed as it is drawn, and
// completeListings brings every record up to date. The main program turns
// it on and completes the listings before it takes a key, so no command
// ever sees a record without its complete attribute.
struct ListingState {
  bool deferStoredAttrs = false;
  std::shared_ptr<DosLateAttrs> pending[2];
};
extern ListingState listingState;
void resetListingState();
// The record of a window as it is to be shown: its attribute completed
// first when the window's stored attributes are still being read.
void getShownRecord(int window, int index, FileRecord& record);
// Waits for the stored attributes still being read and writes them into
// the windows' records.
void completeListings();

// Puts the drive list into the window and draws its header and list.
void buildDriveList(int window);

// A window about to get a new listing: no byte totals, the bar on the first
// entry, no archive.
void startListing(WindowState& state);
// The record a listing keeps of a search hit: name, attributes with the
// archive mark, and for a file its time, date and size.
FileRecord listedRecord(const DosSearchRec& found);
// The drive's free space into the window's footer total; 0 when the drive
// does not answer.
void readFreeSpace(int drive, WindowState& state);

// 1 when the DOS file name (with its dot) matches the mask, else 0.
int matchMask(const char* mask, const char* name);
// The archive type a file name or path names by its extension, compared
// without regard to case: 1 for the arcext value, 2 for ZIP, 3 for LZH,
// 4 for TAR, TGZ, TAZ, TXZ, TBZ and 7Z, else 0. GZ, XZ, BZ2 and ZST give 4
// when the file's long name has ".tar" before them ("src.tar.gz", listed
// as SRCTAR~1.GZ), which is looked up for a path (full, or relative to
// the current directory); a name that is no file gives 0 then. The name
// alone decides: callers holding a directory's name must not ask (a
// directory is never an archive).
int archiveKindOf(const char* name);
// The same for an entry a directory search has just found.
int archiveKindOf(const DosSearchRec& found);
// An entry of a directory listing that opens as an archive window: a file
// (never a directory, never an archive's member) whose name is an archive's.
inline bool opensAsArchive(const FileRecord& record) { return (record.attrib & attrArchiveMark) != 0; }
// A directory, the parent or drive-list line, or a drive of the drive list:
// an entry that opens as a listing.
inline bool isDirectoryOrDrive(const FileRecord& record) {
  return (record.attrib & (uint8_t{attrDirectory} | attrDriveMark)) != 0;
}

// Adds to a byte total.
void addBytes(int64_t& total, int64_t amount);

// Copies text into a fixed buffer of size bytes, cut to fit, NUL-ended.
void copyText(char* to, size_t size, std::string_view text);
// The drive's volume label without its dot into the window's header field.
void readVolumeLabel(int drive, WindowState& state);
