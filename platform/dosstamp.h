// What a file is on the host at one moment, finer than any DOS date: a
// program that works on a copy (an editor on an archive member's) may
// write it within the two seconds of a DOS time, give it an older date, or
// put a new file in its place by rename, and each of these must still show
// as a change.
#pragma once

#include <cstdint>
#include <string>

// Equal stamps: the same host file, not written to or replaced between
// the two readings, as far as the host can tell. Nothing else is to be
// read from it.
struct DosFileStamp {
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t size = 0;
  int64_t modified = 0;  // seconds, then nanoseconds
  int64_t modifiedNs = 0;
  // The host's status change time: it moves with every write even where a
  // program sets the modification time back.
  int64_t changed = 0;
  int64_t changedNs = 0;

  bool operator==(const DosFileStamp&) const = default;
};

// The stamp of the file a DOS path names, a link followed. errFileNotFound
// when there is none (a dangling link too), or the error of resolving the
// path.
uint16_t dosFileStamp(const std::string& path, DosFileStamp& stamp);
