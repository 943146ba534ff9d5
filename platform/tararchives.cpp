#include "platform/tararchives.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/dos.h"
#include "platform/dosfs.h"

namespace {

// What libarchive reads from: the walk's input through one buffer, the
// only room the reading takes besides the decompressors' own.
struct Source {
  static constexpr size_t bufferSize = 64 * 1024;
  const ArchiveInput& input;
  uint64_t position = 0;
  std::vector<uint8_t> buffer;

  explicit Source(const ArchiveInput& in) : input(in), buffer(bufferSize) {}
};

la_ssize_t readBlock(struct archive* reader, void* data, const void** block) {
  Source& source = *static_cast<Source*>(data);
  *block = source.buffer.data();
  const size_t want = static_cast<size_t>(std::min<uint64_t>(source.buffer.size(), source.input.size - source.position));
  if (want == 0) return 0;
  const size_t done = source.input.read(source.position, source.buffer.data(), want);
  if (done == 0 || done > want) {
    archive_set_error(reader, EIO, "read error");
    return ARCHIVE_FATAL;
  }
  source.position += done;
  return static_cast<la_ssize_t>(done);
}

// Stored members of a plain tarball are passed over without being read.
la_int64_t skipBytes(struct archive*, void* data, la_int64_t request) {
  Source& source = *static_cast<Source*>(data);
  if (request <= 0) return 0;
  const uint64_t skipped = std::min<uint64_t>(static_cast<uint64_t>(request), source.input.size - source.position);
  source.position += skipped;
  return static_cast<la_int64_t>(skipped);
}

// 7z keeps its directory at the end of the file.
la_int64_t seekTo(struct archive*, void* data, la_int64_t offset, int whence) {
  Source& source = *static_cast<Source*>(data);
  const auto size = static_cast<la_int64_t>(source.input.size);
  la_int64_t base = 0;
  if (whence == SEEK_CUR) base = static_cast<la_int64_t>(source.position);
  else if (whence == SEEK_END) base = size;
  else if (whence != SEEK_SET) return ARCHIVE_FATAL;
  if ((offset > 0 && base > size - offset) || base + offset < 0) return ARCHIVE_FATAL;
  source.position = static_cast<uint64_t>(base + offset);
  return base + offset;
}

// What a walk reads: the tarballs and 7z archives this program lists, or
// LZH and ZIP archives for unpacking.
enum class Formats { tarballs, lzh, zip };

// The formats and compressors a walk reads, each built into the library: a
// library built without one would run an outside program for it, which a
// listing must never do, so such a library lists nothing.
bool supportTypes(struct archive* reader, Formats formats) {
  if (formats == Formats::lzh) return archive_read_support_format_lha(reader) == ARCHIVE_OK;
  // Through the central directory, as unzip reads it: the sizes of members
  // written with data descriptors are known there.
  if (formats == Formats::zip) return archive_read_support_format_zip_seekable(reader) == ARCHIVE_OK;
  int (*const supports[])(struct archive*) = {
      archive_read_support_filter_gzip, archive_read_support_filter_bzip2,    archive_read_support_filter_xz,
      archive_read_support_filter_zstd, archive_read_support_filter_compress, archive_read_support_format_tar,
      archive_read_support_format_7zip, archive_read_support_format_raw,
  };
  return std::all_of(std::begin(supports), std::end(supports),
                     [&](auto support) { return support(reader) == ARCHIVE_OK; });
}

// The uncompressed size of the one member of a compressed file that holds
// no archive: no header gives it, so it is counted. False when the data
// end in damage (zstd's check comes at the end).
bool countData(struct archive* reader, uint64_t& size) {
  const void* block = nullptr;
  size_t length = 0;
  la_int64_t offset = 0;
  for (;;) {
    const int r = archive_read_data_block(reader, &block, &length, &offset);
    if (r == ARCHIVE_EOF) return true;
    if (r < ARCHIVE_WARN) return false;
    size = std::max<uint64_t>(size, static_cast<uint64_t>(offset) + length);
  }
}

// The compressors whose streams end in a check of their data, so that a
// cut or spoilt one never passes for a whole file.
bool checksData(int filter) {
  return filter == ARCHIVE_FILTER_GZIP || filter == ARCHIVE_FILTER_BZIP2 || filter == ARCHIVE_FILTER_XZ ||
         filter == ARCHIVE_FILTER_ZSTD;
}

struct ReaderGuard {
  struct archive* reader = archive_read_new();
  ~ReaderGuard() { archive_read_free(reader); }
};

// The one member of a compressed file: read whole for its size before it
// is visited (the listing), or visited with its size unknown, its data
// still to read (unpacking).
enum RawSize : bool { rawSizeUnread = false, rawSizeCounted = true };

// The walk behind the listing and the unpacking alike, so that both see
// the same members in the same order.
WalkResult walkMembers(const ArchiveInput& input, Formats formats, RawSize rawSize,
                       const std::function<bool(const ArchiveMember&, TarMemberData&)>& visit) {
  ReaderGuard guard;
  struct archive* reader = guard.reader;
  if (!reader || !supportTypes(reader, formats)) return WalkResult::notArchive;
  Source source(input);
  archive_read_set_callback_data(reader, &source);
  archive_read_set_read_callback(reader, readBlock);
  archive_read_set_skip_callback(reader, skipBytes);
  archive_read_set_seek_callback(reader, seekTo);
  if (archive_read_open1(reader) != ARCHIVE_OK) return WalkResult::notArchive;

  ArchiveMember member;  // its name's room kept from member to member
  DosTimePacker times;   // members made together share their quarter hour
  bool first = true;
  for (;;) {
    struct archive_entry* entry = nullptr;
    const int r = archive_read_next_header(reader, &entry);
    if (r == ARCHIVE_EOF) return WalkResult::complete;
    // A header that does not check (RETRY: the library would pass over it
    // and read on) ends the walk like any damage.
    if (r == ARCHIVE_RETRY || r < ARCHIVE_WARN) return first ? WalkResult::notArchive : WalkResult::damaged;
    // Any bytes pass as "raw": only those of a compressor that checks its
    // data, read whole, make the one member of a compressed file. A
    // tarball cut before its first header is complete passes as raw too,
    // and its damage shows there.
    const bool raw = archive_format(reader) == ARCHIVE_FORMAT_RAW;
    if (raw && !checksData(archive_filter_code(reader, 0))) return WalkResult::notArchive;
    first = false;
    // ZIP names are matched byte for byte with those the headers store;
    // other names are read as UTF-8.
    const char* name = formats == Formats::zip ? archive_entry_pathname(entry) : archive_entry_pathname_utf8(entry);
    if (!name) name = archive_entry_pathname(entry);
    member.name.assign(name ? name : "");
    const auto type = archive_entry_filetype(entry);
    if (type == AE_IFDIR && !member.name.empty() && member.name.back() != '/') member.name += '/';
    member.offset = static_cast<uint64_t>(std::max<la_int64_t>(archive_read_header_position(reader), 0));
    member.time = 0;
    member.date = 0;
    // Only a listing shows the DOS date; unpacking takes the time itself
    // (TarMemberData), so no member pays the local-time conversion.
    if (rawSize == rawSizeCounted && archive_entry_mtime_is_set(entry))
      dosPackTime(times, archive_entry_mtime(entry), member.time, member.date);
    member.size = 0;
    if (raw && rawSize == rawSizeCounted && !countData(reader, member.size)) return WalkResult::notArchive;
    if (!raw && archive_entry_size_is_set(entry))
      member.size = static_cast<uint64_t>(std::max<la_int64_t>(archive_entry_size(entry), 0));
    TarMemberData data;
    data.reader = reader;
    // The library reports a CRC that does not check as a mere warning.
    data.warningIsDamage = formats == Formats::lzh || formats == Formats::zip;
    data.kind = type == AE_IFDIR                                                   ? TarMemberKind::folder
                : archive_entry_hardlink(entry) || type == AE_IFLNK                ? TarMemberKind::link
                : type == AE_IFREG || (raw && type == 0)                           ? TarMemberKind::file
                                                                                   : TarMemberKind::other;
    data.encrypted = archive_entry_is_encrypted(entry) != 0;
    data.sizeKnown = !raw || rawSize == rawSizeCounted;
    data.mode = static_cast<uint32_t>(archive_entry_perm(entry));
    data.mtimeSet = archive_entry_mtime_is_set(entry) != 0;
    data.mtime = data.mtimeSet ? static_cast<int64_t>(archive_entry_mtime(entry)) : 0;
    data.mtimeNsec = data.mtimeSet ? static_cast<long>(archive_entry_mtime_nsec(entry)) : 0;
    // A member the archive cannot name is passed over, not shown as a
    // directory entry.
    if (name && !member.name.empty() && !visit(member, data)) return WalkResult::stopped;
  }
}

}  // namespace

bool TarMemberData::readData(const std::function<bool(uint64_t offset, const void* data, size_t size)>& write,
                             std::string& error) const {
  auto* const r = static_cast<struct archive*>(reader);
  const void* block = nullptr;
  size_t length = 0;
  la_int64_t offset = 0;
  for (;;) {
    const int got = archive_read_data_block(r, &block, &length, &offset);
    if (got == ARCHIVE_EOF) return true;
    if (got < ARCHIVE_WARN || (got == ARCHIVE_WARN && warningIsDamage)) {
      const char* text = archive_error_string(r);
      error = text ? text : "damaged data";
      return false;
    }
    if (length > 0 && !write(static_cast<uint64_t>(std::max<la_int64_t>(offset, 0)), block, length)) {
      error.clear();
      return false;
    }
  }
}

WalkResult walkTarball(const ArchiveInput& input, const std::function<bool(const ArchiveMember&)>& visit) {
  return walkMembers(input, Formats::tarballs, rawSizeCounted,
                     [&](const ArchiveMember& member, TarMemberData&) { return visit(member); });
}

WalkResult walkTarballData(const ArchiveInput& input,
                           const std::function<bool(const ArchiveMember&, TarMemberData&)>& visit) {
  return walkMembers(input, Formats::tarballs, rawSizeUnread, visit);
}

WalkResult walkLzhData(const ArchiveInput& input,
                       const std::function<bool(const ArchiveMember&, TarMemberData&)>& visit) {
  return walkMembers(input, Formats::lzh, rawSizeUnread, visit);
}

WalkResult walkZipData(const ArchiveInput& input,
                       const std::function<bool(const ArchiveMember&, TarMemberData&)>& visit) {
  return walkMembers(input, Formats::zip, rawSizeUnread, visit);
}

bool isTarballHostName(std::string_view hostName) {
  for (std::string_view suffix : {".tar.gz", ".tar.xz", ".tar.bz2", ".tar.zst"}) {
    if (hostName.size() <= suffix.size()) continue;
    const std::string_view end = hostName.substr(hostName.size() - suffix.size());
    if (std::equal(end.begin(), end.end(), suffix.begin(), [](char a, char b) {
          return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
        }))
      return true;
  }
  return false;
}

bool dosIsTarballName(const std::string& path) {
  ResolvedPath resolved;
  return dosResolve(path, resolveQuiet, resolved) == dosOk && resolved.exists && isTarballHostName(resolved.hostName);
}
