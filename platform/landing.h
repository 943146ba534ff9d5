// Where a name from elsewhere lands in a directory. A member coming out of
// an archive lands on its own host name (the last part of the name the
// archive stores), whatever DOS name that name takes there: the DOS name it
// has in the archive's listing is the archive's, not the directory's. An
// existing entry whose host name differs only in case is the one it would
// replace.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The full DOS path of the entry of the DOS directory dir (closing
// backslash included) whose host name is hostName, compared without regard
// to case as the DOS names fold it; "" when there is none or dir cannot be
// read.
std::string dosPathOfHostName(const std::string& dir, const std::string& hostName);
// The same for many names, the directory read once: a path, or "", for each.
std::vector<std::string> dosPathsOfHostNames(const std::string& dir, const std::vector<std::string>& hostNames);

// A directory with no entries at all forgets the DOS names it gave: the
// names its next files take are then the ones any other process gives them
// (an archiver that reads a DOS name VELTRANO built). A directory that holds
// anything keeps its names, as every listing relies on them.
void dosForgetNamesIfEmpty(const std::string& dir);

// The entries of a DOS directory before a program adds one, read on the
// host alone: no DOS name is given to anything, so a name the program's
// file has only briefly never holds an alias afterwards.
struct DirSnapshot {
  std::string hostDir;
  std::vector<std::string> names;
};
DirSnapshot dosSnapshot(const std::string& dir);
// The one entry that is new since before takes the host name hostName
// (kept when it has that name in any case already). False when there is
// not exactly one new entry or another entry holds the name; never
// replaces an entry.
bool dosNameNewEntry(const DirSnapshot& before, const std::string& hostName);
// Removes the regular files that are new since before.
void dosRemoveNewFiles(const DirSnapshot& before);

// The archivers VELTRANO starts read DOS names in processes of their own,
// which give aliases from what a directory holds now; this program keeps
// every alias it gave for its whole run, also after the name that had it
// went. True when each DOS name names the same entry of dir (or none) in
// both readings; false when one of them would name another file there.
bool dosNamesReadAlike(const std::string& dir, const std::vector<std::string>& dosNames);
// The same for every part of a full DOS path.
bool dosPathReadsAlike(const std::string& dosPath);
