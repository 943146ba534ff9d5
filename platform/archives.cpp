#include "platform/archives.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/dos.h"
#include "platform/tararchives.h"

namespace {

uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t le32(const uint8_t* p) { return le16(p) | static_cast<uint32_t>(le16(p + 2)) << 16; }
uint64_t le64(const uint8_t* p) { return le32(p) | static_cast<uint64_t>(le32(p + 4)) << 32; }

// Reads through one block, so that a walk over many small members costs a
// read of the file every few headers instead of several a member.
struct BlockReader {
  static constexpr size_t blockSize = 8192;
  const ArchiveInput& input;
  std::vector<uint8_t> block;
  uint64_t blockStart = 0;
  size_t blockLength = 0;

  explicit BlockReader(const ArchiveInput& in) : input(in) {}

  // Exactly count bytes at offset, or false: a request past the end of the
  // file never reaches the read.
  bool get(uint64_t offset, void* out, size_t count) {
    if (offset > input.size || count > input.size - offset) return false;
    if (count == 0) return true;
    if (count > blockSize / 2) return readAll(offset, static_cast<uint8_t*>(out), count);
    if (offset < blockStart || offset + count > blockStart + blockLength) {
      block.resize(blockSize);
      blockStart = offset;
      blockLength = 0;
      size_t want = static_cast<size_t>(std::min<uint64_t>(blockSize, input.size - offset));
      if (!readAll(offset, block.data(), want)) return false;
      blockLength = want;
    }
    std::memcpy(out, block.data() + (offset - blockStart), count);
    return true;
  }

  bool getString(uint64_t offset, size_t count, std::string& out) {
    out.resize(count);
    return get(offset, out.data(), count);
  }

  bool readAll(uint64_t offset, uint8_t* out, size_t count) {
    while (count > 0) {
      size_t done = input.read(offset, out, count);
      if (done == 0 || done > count) return false;
      offset += done;
      out += done;
      count -= done;
    }
    return true;
  }
};

// --- ARC ------------------------------------------------------------------

constexpr uint8_t arcMarker = 0x1A;

WalkResult walkArc(BlockReader& in, const std::function<bool(const ArchiveMember&)>& visit) {
  uint8_t h[29];
  if (!in.get(0, h, 2) || h[0] != arcMarker) return WalkResult::notArchive;
  uint64_t pos = 0;
  for (;;) {
    const uint8_t method = h[1];
    if (method == 0) return WalkResult::complete;
    // Method 1, the oldest, stores no uncompressed size: its data is stored.
    const size_t headerLength = method == 1 ? 25 : 29;
    if (!in.get(pos, h, headerLength)) return WalkResult::damaged;
    ArchiveMember member;
    member.name.assign(reinterpret_cast<const char*>(h + 2), strnlen(reinterpret_cast<const char*>(h + 2), 13));
    const uint32_t packed = le32(h + 15);
    member.date = le16(h + 19);
    member.time = le16(h + 21);
    member.size = method == 1 ? packed : le32(h + 25);
    member.offset = pos;
    if (!visit(member)) return WalkResult::stopped;
    pos += headerLength + packed;
    if (!in.get(pos, h, 2) || h[0] != arcMarker) return WalkResult::damaged;
  }
}

// --- ZIP ------------------------------------------------------------------

constexpr uint32_t zipLocal = 0x04034B50;
constexpr uint32_t zipCentral = 0x02014B50;
constexpr uint32_t zipEnd = 0x06054B50;
constexpr uint32_t zip64End = 0x06064B50;
constexpr uint32_t zip64Locator = 0x07064B50;
constexpr uint32_t zipDeferred = 0xFFFFFFFF;
constexpr uint16_t zip64Extra = 0x0001;
constexpr uint16_t zipTimestampExtra = 0x5455;
constexpr uint16_t zipUnixExtra = 0x5855;
constexpr uint16_t zipUnicodePathExtra = 0x7075;
constexpr uint16_t zipDataDescriptorFlag = 0x0008;

struct CentralEntry {
  uint64_t offset = 0;  // of the member's local header
  uint64_t packed = 0;
  uint64_t size = 0;
  std::string name;
  uint8_t madeOn = 0;
  uint32_t attributes = 0;
  bool unicodeName = false;
};

// The first extra field of that id in a header's extra fields; none when
// there is none or the fields before it do not fit.
std::optional<std::string_view> extraField(std::string_view extra, uint16_t id) {
  const auto* x = reinterpret_cast<const uint8_t*>(extra.data());
  for (size_t at = 0; at + 4 <= extra.size();) {
    const size_t length = le16(x + at + 2);
    if (at + 4 + length > extra.size()) return std::nullopt;
    if (le16(x + at) == id) return extra.substr(at + 4, length);
    at += 4 + length;
  }
  return std::nullopt;
}

struct CentralDirectory {
  uint64_t start = 0;
  std::vector<CentralEntry> entries;  // by offset
};

// Where the central directory starts and how long it is, from the end
// record (and its ZIP64 form); false when there is none.
bool findCentralDirectory(BlockReader& in, uint64_t& start, uint64_t& length) {
  const uint64_t tailLength = std::min<uint64_t>(in.input.size, 22 + 65535);
  std::vector<uint8_t> tail(tailLength);
  const uint64_t tailStart = in.input.size - tailLength;
  if (!in.get(tailStart, tail.data(), tail.size())) return false;
  for (size_t at = tail.size() >= 22 ? tail.size() - 22 + 1 : 0; at-- > 0;) {
    const uint8_t* e = tail.data() + at;
    if (le32(e) != zipEnd || at + 22 + le16(e + 20) > tail.size()) continue;
    start = le32(e + 16);
    length = le32(e + 12);
    if (start != zipDeferred && length != zipDeferred) return true;
    uint8_t locator[20];
    uint8_t end64[56];
    const uint64_t endAt = tailStart + at;
    if (endAt < 20 || !in.get(endAt - 20, locator, 20) || le32(locator) != zip64Locator) return false;
    if (!in.get(le64(locator + 8), end64, 56) || le32(end64) != zip64End) return false;
    length = le64(end64 + 40);
    start = le64(end64 + 48);
    return true;
  }
  return false;
}

// The ZIP64 extra field holds, in this order, each of the uncompressed
// size, the compressed size and the offset that the fixed field defers.
void readZip64Extra(const std::string& extra, CentralEntry& entry, bool sizeDeferred, bool packedDeferred,
                    bool offsetDeferred) {
  const std::string_view field = extraField(extra, zip64Extra).value_or(std::string_view());
  const auto* x = reinterpret_cast<const uint8_t*>(field.data());
  size_t at = 0;
  for (auto [deferred, value] : {std::pair{sizeDeferred, &entry.size}, std::pair{packedDeferred, &entry.packed},
                                 std::pair{offsetDeferred, &entry.offset}}) {
    if (!deferred) continue;
    if (at + 8 > field.size()) return;
    *value = le64(x + at);
    at += 8;
  }
}

CentralDirectory readCentralDirectory(BlockReader& in) {
  CentralDirectory central;
  uint64_t length = 0;
  if (!findCentralDirectory(in, central.start, length)) return central;
  const uint64_t end = central.start + std::min(length, in.input.size);
  uint8_t h[46];
  std::string extra;
  for (uint64_t pos = central.start; pos + 46 <= end && in.get(pos, h, 46) && le32(h) == zipCentral;) {
    CentralEntry entry;
    entry.packed = le32(h + 20);
    entry.size = le32(h + 24);
    entry.offset = le32(h + 42);
    entry.madeOn = h[5];
    entry.attributes = le32(h + 38);
    const uint16_t nameLength = le16(h + 28);
    const uint16_t extraLength = le16(h + 30);
    if (!in.getString(pos + 46, nameLength, entry.name) || !in.getString(pos + 46 + nameLength, extraLength, extra))
      break;
    readZip64Extra(extra, entry, entry.size == zipDeferred, entry.packed == zipDeferred, entry.offset == zipDeferred);
    entry.unicodeName = extraField(extra, zipUnicodePathExtra).has_value();
    central.entries.push_back(std::move(entry));
    pos += 46 + nameLength + extraLength + le16(h + 32);
  }
  std::sort(central.entries.begin(), central.entries.end(),
            [](const CentralEntry& a, const CentralEntry& b) { return a.offset < b.offset; });
  return central;
}

WalkResult walkZip(BlockReader& in, const std::function<bool(const ArchiveMember&)>& visit) {
  uint8_t h[30];
  if (!in.get(0, h, 4)) return WalkResult::notArchive;
  // An archive whose last member was deleted is only its end record.
  if (le32(h) == zipEnd) return WalkResult::complete;
  if (le32(h) != zipLocal) return WalkResult::notArchive;
  CentralDirectory central;
  bool centralRead = false;
  uint64_t pos = 0;
  ArchiveMember member;  // its name's room kept from member to member
  for (;;) {
    if (!in.get(pos, h, 30)) return WalkResult::damaged;
    member.offset = pos;
    member.time = le16(h + 10);
    member.date = le16(h + 12);
    member.size = le32(h + 22);
    const uint32_t packed = le32(h + 18);
    const uint16_t nameLength = le16(h + 26);
    const uint16_t extraLength = le16(h + 28);
    if (!in.getString(pos + 30, nameLength, member.name)) return WalkResult::damaged;
    uint64_t next = pos + 30 + nameLength + extraLength + packed;
    // Streamed members write their sizes after the data; the central
    // directory has them, and the next member starts where it says.
    if ((le16(h + 6) & zipDataDescriptorFlag) || packed == zipDeferred || member.size == zipDeferred) {
      if (!centralRead) central = readCentralDirectory(in);
      centralRead = true;
      auto byOffset = [](const CentralEntry& e, uint64_t offset) { return e.offset < offset; };
      auto it = std::lower_bound(central.entries.begin(), central.entries.end(), pos, byOffset);
      if (it == central.entries.end() || it->offset != pos) return WalkResult::damaged;
      member.size = it->size;
      next = std::next(it) != central.entries.end() ? std::next(it)->offset : central.start;
      if (next <= pos) return WalkResult::damaged;
    }
    if (!visit(member)) return WalkResult::stopped;
    uint8_t signature[4];
    if (!in.get(next, signature, 4)) return WalkResult::damaged;
    const uint32_t found = le32(signature);
    if (found == zipCentral || found == zipEnd || found == zip64End) return WalkResult::complete;
    if (found != zipLocal) return WalkResult::damaged;
    pos = next;
  }
}

// The modification times of the extended timestamp field (flags bit 0) and
// of the old Info-ZIP Unix field, each as stored: 32 bits of seconds since
// 1970.
void readExtraTimes(std::string_view extra, ZipMemberFacts& facts) {
  if (const auto field = extraField(extra, zipTimestampExtra)) {
    facts.timestampField = true;
    facts.timestampSet = field->size() >= 5 && ((*field)[0] & 1);
    if (facts.timestampSet) facts.timestamp = le32(reinterpret_cast<const uint8_t*>(field->data()) + 1);
  }
  if (const auto field = extraField(extra, zipUnixExtra); field && field->size() >= 8) {
    facts.unixFieldSet = true;
    facts.unixFieldTime = le32(reinterpret_cast<const uint8_t*>(field->data()) + 4);
  }
}

// --- LZH ------------------------------------------------------------------

// The name and directory extended headers (types 01h and 02h) of a level 1
// or 2 header, from at up to limit; false when one does not fit. end is
// where the last one ends. header is room to read each into, kept from
// member to member.
bool readExtendedHeaders(BlockReader& in, uint64_t at, uint64_t limit, uint16_t size, std::string& name,
                         std::string& dir, std::string& header, uint64_t& end) {
  while (size != 0) {
    if (size < 3 || at > limit || size > limit - at || !in.getString(at, size, header)) return false;
    const std::string_view data = std::string_view(header).substr(1, size - 3);
    if (header[0] == 0x01) {
      name.assign(data);
    } else if (header[0] == 0x02) {
      dir.assign(data);
      std::replace(dir.begin(), dir.end(), '\xFF', '/');
      if (!dir.empty() && dir.back() != '/') dir += '/';
    }
    at += size;
    size = le16(reinterpret_cast<const uint8_t*>(header.data()) + size - 2);
  }
  end = at;
  return true;
}

constexpr uint64_t lzhShortTotal = 2;
constexpr uint8_t lzhOs9 = 'K';

WalkResult walkLzh(BlockReader& in, const std::function<bool(const ArchiveMember&)>& visit) {
  uint64_t pos = 0;
  bool first = true;
  const WalkResult bad = WalkResult::notArchive;
  // Kept from member to member, so that their room is taken once.
  ArchiveMember member;
  std::string name;
  std::string dir;
  std::string header;
  DosTimePacker times;  // members made together share their quarter hour
  for (;;) {
    uint8_t h[26];
    // The archive ends with a zero byte, or simply at the end of the file.
    if (!in.get(pos, h, 1) || h[0] == 0) return WalkResult::complete;
    if (!in.get(pos, h, 22)) return first ? bad : WalkResult::damaged;
    // Every method reads "-xxx-" ("-lh5-", "-lhd-" for a directory).
    if (h[2] != '-' || h[6] != '-') return first ? bad : WalkResult::damaged;
    const uint8_t level = h[20];
    const uint32_t packed = le32(h + 7);  // at level 1 with the extended headers
    member.offset = pos;
    member.size = le32(h + 11);
    name.clear();
    dir.clear();
    uint64_t next;
    if (level == 0 || level == 1) {
      const uint64_t basicEnd = pos + 2 + h[0];
      const size_t nameLength = h[21];
      // The name and its CRC, at level 1 also the OS byte and the size of
      // the first extended header, lie inside the basic header.
      if (22 + nameLength + (level == 1 ? 5 : 2) > 2u + h[0]) return first ? bad : WalkResult::damaged;
      if (!in.getString(pos + 22, nameLength, name)) return WalkResult::damaged;
      member.time = le16(h + 15);
      member.date = le16(h + 17);
      if (level == 1) {
        uint8_t size[2];
        uint64_t end = 0;
        if (!in.get(basicEnd - 2, size, 2) ||
            !readExtendedHeaders(in, basicEnd, basicEnd + packed, le16(size), name, dir, header, end))
          return WalkResult::damaged;
      }
      next = basicEnd + packed;
    } else if (level == 2) {
      const uint16_t total = le16(h);
      if (total < 26 || !in.get(pos, h, 26)) return first ? bad : WalkResult::damaged;
      dosPackTime(times, le32(h + 15), member.time, member.date);
      // The OS-9/68K port counts the total size two bytes short of the
      // extended headers it holds: the data then starts where they end.
      // Other writers pad the header past them.
      const uint64_t shortBy = h[23] == lzhOs9 ? lzhShortTotal : 0;
      uint64_t end = 0;
      if (!readExtendedHeaders(in, pos + 26, pos + total + shortBy, le16(h + 24), name, dir, header, end))
        return WalkResult::damaged;
      if (shortBy && end == pos + total + shortBy) next = end + packed;
      else if (end <= pos + total) next = pos + total + packed;
      else return WalkResult::damaged;
    } else {
      return first ? bad : WalkResult::damaged;
    }
    std::replace(name.begin(), name.end(), '\\', '/');
    member.name.assign(dir);
    member.name += name;
    if (std::memcmp(h + 2, "-lhd-", 5) == 0 && !member.name.empty() && member.name.back() != '/')
      member.name += '/';
    member.end = next;
    if (!visit(member)) return WalkResult::stopped;
    if (next > in.input.size) return WalkResult::damaged;
    pos = next;
    first = false;
  }
}

}  // namespace

WalkResult walkArchive(int type, const ArchiveInput& input, const std::function<bool(const ArchiveMember&)>& visit) {
  BlockReader in(input);
  switch (type) {
    case archiveArc:
      return walkArc(in, visit);
    case archiveZip:
      return walkZip(in, visit);
    case archiveLzh:
      return walkLzh(in, visit);
    case archiveTar:
      return walkTarball(input, visit);
    default:
      return WalkResult::notArchive;
  }
}

WalkResult walkArchiveFile(int type, const std::string& hostPath, std::vector<ArchiveMember>& members) {
  members.clear();
  const int fd = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return WalkResult::notArchive;
  struct stat st {};
  WalkResult result = WalkResult::notArchive;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    ArchiveInput input;
    input.size = static_cast<uint64_t>(st.st_size);
    input.read = [fd](uint64_t offset, uint8_t* buffer, size_t count) {
      ssize_t done = pread(fd, buffer, count, static_cast<off_t>(offset));
      return done < 0 ? size_t{0} : static_cast<size_t>(done);
    };
    result = walkArchive(type, input, [&](const ArchiveMember& member) {
      members.push_back(member);
      return true;
    });
  }
  close(fd);
  return result;
}

bool readZipMemberFacts(const ArchiveInput& input, std::vector<ZipMemberFacts>& facts) {
  facts.clear();
  BlockReader in(input);
  CentralDirectory central = readCentralDirectory(in);
  if (central.entries.empty()) return false;
  facts.reserve(central.entries.size());
  uint8_t h[30];
  std::string extra;
  for (CentralEntry& entry : central.entries) {
    ZipMemberFacts& f = facts.emplace_back();
    f.offset = entry.offset;
    f.name = std::move(entry.name);
    f.madeOn = entry.madeOn;
    f.attributes = entry.attributes;
    f.unicodeName = entry.unicodeName;
    if (!in.get(entry.offset, h, 30) || le32(h) != zipLocal) continue;
    const uint64_t extraAt = entry.offset + 30 + le16(h + 26);
    if (!in.getString(extraAt, le16(h + 28), extra)) continue;
    f.localRead = true;
    f.flags = le16(h + 6);
    f.method = le16(h + 8);
    f.unicodeName = f.unicodeName || extraField(extra, zipUnicodePathExtra).has_value();
    readExtraTimes(extra, f);
  }
  return true;
}

std::string nextMemberName(MemberNames& names, std::string_view realName) {
  if (realName.empty() || realName.back() == '/' || realName.back() == '\\') return {};
  // Every earlier member is still there: a plain name never passes on.
  const uint32_t id = assignDosName(names.table, realName);
  return id == noName ? std::string() : std::string(namesDos(names.table, id));
}

std::vector<std::string> memberDosNames(const std::vector<std::string>& realNames) {
  MemberNames names;
  std::vector<std::string> dosNames;
  dosNames.reserve(realNames.size());
  for (const std::string& name : realNames) dosNames.push_back(nextMemberName(names, name));
  return dosNames;
}
