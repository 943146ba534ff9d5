// Archive members: the walk over the headers of ARC, ZIP and LZH archives,
// and the DOS names under which the members are shown. The file manager's
// archive windows and the archiver adapters both use this, so a name the
// window shows is the name the adapters map back to the member.
//
// How a member shown in a window is found again (the adapters' side):
//   1. walkArchive / walkArchiveFile over the archive, collecting every
//      member's real name in archive order (ArchiveMember::name);
//   2. memberDosNames(those names): the DOS name of each member, exactly
//      as the window lists it (an 8.3 name or an alias such as
//      "DOCS_R~1.TXT"; "" for a directory entry, which is not listed);
//   3. the member whose DOS name equals the one on the command line
//      (compare without regard to case) is the one meant.
//
// The names depend on the member list only, not on when it was read: the
// same archive always shows the same names, in this process and in any
// other. Each member's name depends only on the members before it, so
// members added at the end never rename the others. Deleting a member can
// renumber the aliases of later members that share its alias stem
// (LONGNA~2 becomes LONGNA~1): a caller that works through several
// commands on one listing must map each command's names before an earlier
// command deletes members, or delete from the last member backwards.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/names.h"

// Archive types, as a window's archiveType holds them. archiveTar stands
// for tarballs, plain or compressed, and 7z archives (platform/
// tararchives.h), which are listed but never changed.
enum : int { archiveNone = 0, archiveArc = 1, archiveZip = 2, archiveLzh = 3, archiveTar = 4 };

struct ArchiveMember {
  // The real name as the archive stores it, bytes unchanged, any path
  // included ("docs/readme.txt"). An LZH directory header is joined in
  // front with "/" as separator. A directory entry ends in "/".
  std::string name;
  uint64_t size = 0;  // uncompressed
  uint16_t time = 0;  // DOS packed, local time
  uint16_t date = 0;
  // Where the member's header starts in the archive (in a compressed
  // tarball: in the decompressed stream).
  uint64_t offset = 0;
  // LZH: where its data ends, so that its bytes can be copied whole.
  uint64_t end = 0;
};

// Where a walk reads its bytes: count bytes from offset into buffer; the
// number read, fewer only at the end of the file or on a read error.
using ArchiveRead = std::function<size_t(uint64_t offset, uint8_t* buffer, size_t count)>;
struct ArchiveInput {
  uint64_t size = 0;  // of the whole file
  ArchiveRead read;
};

enum class WalkResult {
  notArchive,  // the first header is wrong: no listing at all
  complete,    // the walk reached the archive's end
  damaged,     // a header that did not read or check correctly ended it
  stopped,     // the visitor asked to stop
};

// Calls visit for every member in archive order, directory entries
// included; visit returns false to end the walk. Reads nothing past the end
// of the file. ZIP members whose local header defers its sizes (flag bit 3,
// or FFFFFFFFh for ZIP64) take them from the central directory. LZH headers
// of levels 0, 1 and 2 are each read by their own layout.
WalkResult walkArchive(int type, const ArchiveInput& input, const std::function<bool(const ArchiveMember&)>& visit);
// The same over a host file; notArchive when it cannot be opened.
WalkResult walkArchiveFile(int type, const std::string& hostPath, std::vector<ArchiveMember>& members);

// What unpacking a ZIP member needs besides the walk, as its headers
// store it: from the central directory, the name, the system it was made
// on (the high byte of "version made by") and the external attributes;
// from its local header, when that reads whole, the flags, the method and
// the modification times of the extended timestamp field and of the old
// Info-ZIP Unix field (32 bits of seconds since 1970 each).
struct ZipMemberFacts {
  uint64_t offset = 0;  // of the local header, as ArchiveMember::offset
  std::string name;
  uint8_t madeOn = 0;
  uint32_t attributes = 0;
  bool unicodeName = false;  // an Info-ZIP Unicode path field may rename it
  bool localRead = false;
  uint16_t flags = 0;
  uint16_t method = 0;
  bool timestampField = false;
  bool timestampSet = false;
  uint32_t timestamp = 0;
  bool unixFieldSet = false;
  uint32_t unixFieldTime = 0;
};
// Every member the central directory lists, by the offsets of their local
// headers; false when there is no central directory or it lists none.
bool readZipMemberFacts(const ArchiveInput& input, std::vector<ZipMemberFacts>& facts);

// Gives members their DOS names one by one in archive order, with the
// naming code of directory listings (platform/names.h): a member whose real
// name is a valid 8.3 name keeps it in capitals unless an earlier member
// holds it; every other member gets an alias built from the last part of
// its path ("docs/Read Me.txt" -> "README~1.TXT").
struct MemberNames {
  DirNames table;
};
// The next member's DOS name; "" for a directory entry (empty, or ending in
// "/" or "\"), which takes no name.
std::string nextMemberName(MemberNames& names, std::string_view realName);
// The DOS names of a whole archive's members, given in archive order.
std::vector<std::string> memberDosNames(const std::vector<std::string>& realNames);
