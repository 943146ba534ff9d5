// Where a name from elsewhere lands in a directory. A member coming out of
// an archive lands on its own host name (the last part of the name the
// archive stores), whatever DOS name that name takes there: the DOS name it
// has in the archive's listing is the archive's, not the directory's. An
// existing entry whose host name differs only in case is the one it would
// replace.
#pragma once

#include <string>

// The full DOS path of the entry of the DOS directory dir (closing
// backslash included) whose host name is hostName, compared without regard
// to case as the DOS names fold it; "" when there is none or dir cannot be
// read.
std::string dosPathOfHostName(const std::string& dir, const std::string& hostName);

// A directory with no entries at all forgets the DOS names it gave: the
// names its next files take are then the ones any other process gives them
// (an archiver that reads a DOS name VELTRANO built). A directory that holds
// anything keeps its names, as every listing relies on them.
void dosForgetNamesIfEmpty(const std::string& dir);
