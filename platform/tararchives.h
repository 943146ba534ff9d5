// Tarballs (plain, or compressed with gzip, xz, bzip2, zstd or compress)
// and 7z archives, read in-process with libarchive. They are listed like
// the other archive types (platform/archives.h: walkArchive with type
// archiveTar gets here) but nothing of this program writes them: they are
// read-only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/archives.h"

// Calls visit for every member in archive order, directory entries (names
// ending in "/") included. A file compressed with gzip, bzip2, xz or zstd
// that holds no tarball is one member, the uncompressed file: named as the
// compressor stored it, else "data", its size counted by decompressing it
// whole. notArchive when the first header does not read (an uncompressed
// file that is no tarball, or a compressed one whose data are cut or
// spoilt, included), damaged when a later one does not: the members before
// it have been visited. Reads the input through one fixed buffer; the
// offset of a member is where its header lies in the decompressed stream.
WalkResult walkTarball(const ArchiveInput& input, const std::function<bool(const ArchiveMember&)>& visit);

// What a member is on the disk it came from.
enum class TarMemberKind { file, folder, link, other };

// A member as walkTarballData hands it to its visitor, which may read its
// data there (only there: the walk reads on past it afterwards).
struct TarMemberData {
  TarMemberKind kind = TarMemberKind::file;
  bool encrypted = false;
  // False for the one member of a compressed file, whose size is known
  // only once its data are read.
  bool sizeKnown = true;
  uint32_t mode = 0;  // permission bits; 0 when the archive keeps none
  bool mtimeSet = false;
  int64_t mtime = 0;  // seconds since 1970, UTC
  long mtimeNsec = 0;
  void* reader = nullptr;
  bool warningIsDamage = false;

  // Hands the data to write in pieces at their offsets (a sparse member
  // leaves holes between them). False when the data are damaged, with
  // the library's words in error, or when write returned false, with
  // error empty.
  bool readData(const std::function<bool(uint64_t offset, const void* data, size_t size)>& write,
                std::string& error) const;
};

// The walk of walkTarball for unpacking: the same members in the same
// order, each with its data, which carry its time (the member's DOS date
// and time are left 0, as are those of walkLzhData and walkZipData). The
// one member of a compressed file is visited with its size 0 and sizeKnown
// false.
WalkResult walkTarballData(const ArchiveInput& input,
                           const std::function<bool(const ArchiveMember&, TarMemberData&)>& visit);

// LZH archives read the same way, for unpacking in-process: every member
// in archive order with its data, its offset where its header starts (as
// walkArchive gives it). Only what the library decodes itself is read:
// methods -lh0-, -lh5-, -lh6- and -lh7-, headers of levels 0 to 3. A CRC that
// does not check fails the member's readData as damage. Names are as the
// library reads them; callers match members by offset.
WalkResult walkLzhData(const ArchiveInput& input,
                       const std::function<bool(const ArchiveMember&, TarMemberData&)>& visit);

// ZIP archives read the same way, through their central directory: every
// member it lists with its data, in the order of their local headers. The
// library decodes the methods store and deflate for certain; a CRC that
// does not check fails readData as damage. The offsets are where the
// library's reading stood, not the local headers' (short of them after a
// data descriptor): callers match members by name.
WalkResult walkZipData(const ArchiveInput& input,
                       const std::function<bool(const ArchiveMember&, TarMemberData&)>& visit);

// True when a host name ends, without regard to case, in ".tar" and a
// compressor's extension (".tar.gz", ".tar.xz", ".tar.bz2", ".tar.zst"):
// the 8.3 name of such a file ("SRCTAR~1.GZ") no longer tells.
bool isTarballHostName(std::string_view hostName);

// The same for the file at a DOS path (full, or relative to the current
// drive and directory), as the long name behind its 8.3 name says; false
// when there is no such file.
bool dosIsTarballName(const std::string& path);
