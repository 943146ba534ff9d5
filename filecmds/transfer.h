// Copy, move and back up of the current or tagged files of the active
// window between directories, and the current-or-tagged rule that every
// file command shares.
#pragma once

#include <cstdint>
#include <string>

#include "store/record.h"
#include "store/store.h"
#include "windows/state.h"

// The kinds of transfer, as the main loop passes them.
enum TransferKind : int { transferMove = 0, transferCopy = 1, transferBackUp = 2, transferConvert = 3 };

// Which files a command acts on.
enum SelectionMode : int { selectNothing = 0, selectCurrent = 1, selectTagged = 2 };

// Tagged records of the window, fetched from index 0 to lastIndex.
int countTagged(int window);

// Calls visit with each selected record of the active window in index
// order, the one at currentIndex or every tagged one, until it returns
// false.
template <class Visit>
void forEachSelected(bool tagged, int currentIndex, Visit visit) {
  const int window = activeWindow;
  const int first = tagged ? 0 : currentIndex;
  const int last = tagged ? windows[window].lastIndex : currentIndex;
  for (int i = first; i <= last; ++i) {
    FileRecord record;
    getRecord(window, i, record);
    if (tagged && !record.tagged) continue;
    if (!visit(record)) return;
  }
}

// The current-or-tagged rule. With tagged records the user chooses in a
// choice box ("%s %d tagged files or Current file?" with verb and count;
// Esc, "Tagged", "Current"), except that with the bar on a directory the
// tagged files are taken at once. Without tagged records the current
// record is taken unless its attrib has a bit of stopMask. selectNothing
// for Esc or nothing to act on.
SelectionMode chooseSelection(const char* verb, int taggedCount, const FileRecord& current,
                              uint8_t stopMask);

// path with a closing backslash; "" stays "".
std::string withBackslash(std::string path);
// path without a closing backslash ("C:\" gives "C:").
std::string withoutBackslash(std::string path);
// The directory part of a path, closing backslash included ("C:\A\B.ZIP"
// gives "C:\A\"); "" for a path without a backslash.
std::string directoryPart(const std::string& path);
// The record's file name as DOS writes it ("README", "A.TXT").
std::string fileNameOf(const FileRecord& record);

// Blanks the message line and writes progress and " file " from column 1;
// returns the column where each file's path follows.
int writeProgressLine(const char* progress);

// The directory of the window's files with its closing backslash; "" for a
// super directory, whose files each name their directory by dirIndex.
std::string sourceDirectory(int window);
// Full path of a record's file: sourceDir, or when it is empty the
// directory table entry of the record's dirIndex, then the file name.
std::string recordPath(const std::string& sourceDir, const FileRecord& record);

// The M, C, Ctrl-B and Ctrl-K commands: kind is a TransferKind. Between
// two directories the files go through the copy engine; out of, into and
// between archives, and for conversions, through the archivers.
void transferCommand(int kind);
// Moves, copies or backs up between two directories: the record at
// currentIndex (tagged false; destination is the full new path) or every
// tagged record of the active window (destination is a directory).
void transferPlain(const std::string& sourceDir, const std::string& destination, bool tagged,
                   int currentIndex, int kind);
