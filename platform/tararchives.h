// Tarballs (plain, or compressed with gzip, xz, bzip2, zstd or compress)
// and 7z archives, read in-process with libarchive. They are listed like
// the other archive types (platform/archives.h: walkArchive with type
// archiveTar gets here) but nothing of this program writes them: they are
// read-only.
#pragma once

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

// True when a host name ends, without regard to case, in ".tar" and a
// compressor's extension (".tar.gz", ".tar.xz", ".tar.bz2", ".tar.zst"):
// the 8.3 name of such a file ("SRCTAR~1.GZ") no longer tells.
bool isTarballHostName(std::string_view hostName);

// The same for the file at a DOS path (full, or relative to the current
// drive and directory), as the long name behind its 8.3 name says; false
// when there is no such file.
bool dosIsTarballName(const std::string& path);
