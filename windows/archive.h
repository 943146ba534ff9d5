// Archive windows: the members of an ARC, ZIP or LZH archive listed as if
// the archive were a directory, from the archive's own headers (nothing is
// unpacked, no program is run); those of a tarball or a 7z archive as
// libarchive reads them, decompressing in this process.
//
// The records of an archive listing: index 0 is "<PARENT>" (attribute 10h,
// all else 0); every other record is one member, attribute 0, with the
// member's DOS time, date and uncompressed size (saturated at 2 GB) and its
// DOS name as platform/archives.h gives it: an 8.3 name, or an alias for a
// member whose real name does not fit ("docs/readme.txt" -> "README~1.TXT").
// Directory entries of the archive are not listed. To find the member a
// record stands for, walk the archive again and compare the record's name
// with memberDosNames of the members (platform/archives.h).
#pragma once

#include <string>
#include <vector>

// Lists the archive at a full DOS path in a window, with type 1 (the arcext
// type), 2 (ZIP), 3 (LZH) or 4 (a tarball or 7z archive): the members that match the file mask, up to
// maxfiles - 1, in the window's sort order. 1 when a listing was made; 0
// when the file cannot be opened or its first header is wrong, and then the
// window keeps what it showed. The caller sets archiveType and path.
int readArchive(const char* path, int window, int type);

// A member as a listing shows it: its real name (the archive's own, path
// included) and the DOS name of its record.
struct ListedMember {
  std::string realName;
  std::string dosName;
};
// Every member of the archive at a full DOS path, directory entries left
// out, in archive order; false when the archive cannot be read whole.
bool listedMembers(const std::string& path, int type, std::vector<ListedMember>& members);
