#include "adapters/lzhheaders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/archives.h"
#include "platform/names.h"

namespace {

constexpr size_t methodOffset = 2;
constexpr size_t levelOffset = 20;
constexpr size_t level2OsOffset = 23;
constexpr size_t attributeOffset = 19;
constexpr size_t packedOffset = 7;
constexpr uint8_t crcHeader = 0x00;
constexpr uint8_t unixModeHeader = 0x50;
constexpr size_t unixModeHeaderSize = 5;  // type, mode, size of the next one
constexpr uint8_t unixOs = 'U';
constexpr uint8_t dosReadOnly = 0x01;
// Far more extended headers than any writer makes: a chain longer than
// this is damage.
constexpr int maxExtendedHeaders = 256;
// What one read takes of a header whose facts are wanted.
constexpr size_t factsBlock = 512;

uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
void put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v & 0xFF);
  p[1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}

bool readAt(int fd, uint64_t offset, void* buffer, size_t count) {
  return pread(fd, buffer, count, static_cast<off_t>(offset)) == static_cast<ssize_t>(count);
}

uint16_t crc16(const std::vector<uint8_t>& data) {
  uint16_t crc = 0;
  for (uint8_t c : data) {
    crc ^= c;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
  }
  return crc;
}

// The chain of extended headers starting at offset with a first one of
// size first, appended whole to chain; false when it does not read.
bool readChain(int fd, uint64_t offset, uint16_t first, std::vector<uint8_t>& chain) {
  for (int count = 0; first != 0; ++count) {
    if (first < 3 || count == maxExtendedHeaders) return false;
    const size_t at = chain.size();
    chain.resize(at + first);
    if (!readAt(fd, offset + at, chain.data() + at, first)) return false;
    first = le16(chain.data() + chain.size() - 2);
  }
  return true;
}

// Where the basic header of a level-0 or level-1 header ends.
uint64_t basicEnd(const ArchiveMember& member, const uint8_t* h) { return member.offset + 2 + h[0]; }

bool copyRange(int in, int out, uint64_t from, uint64_t to) {
  std::vector<uint8_t> buffer(1 << 16);
  while (from < to) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(buffer.size(), to - from));
    const ssize_t got = pread(in, buffer.data(), want, static_cast<off_t>(from));
    if (got <= 0) return false;
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = write(out, buffer.data() + done, static_cast<size_t>(got - done));
      if (put <= 0) return false;
      done += put;
    }
    from += static_cast<uint64_t>(got);
  }
  return true;
}

bool writeAll(int out, const std::vector<uint8_t>& bytes) {
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t put = write(out, bytes.data() + done, bytes.size() - done);
    if (put <= 0) return false;
    done += static_cast<size_t>(put);
  }
  return true;
}

// The level-1 header at member with a Unix extended header for mode put
// first in its chain; false when it is not a level-1 header, has one
// already, or does not read. oldEnd is where the old header ended.
bool headerWithMode(int fd, const ArchiveMember& member, mode_t mode, std::vector<uint8_t>& header,
                    uint64_t& oldEnd) {
  uint8_t size = 0;
  if (!readAt(fd, member.offset, &size, 1) || size < levelOffset + 3) return false;
  std::vector<uint8_t> basic(size_t{2} + size);
  if (!readAt(fd, member.offset, basic.data(), basic.size()) || basic[levelOffset] != 1) return false;
  std::vector<uint8_t> chain;
  const uint16_t first = le16(basic.data() + basic.size() - 2);
  if (!readChain(fd, basicEnd(member, basic.data()), first, chain)) return false;
  // A header that has a mode already is left as it is; the CRC header,
  // if any, is made again over the grown header.
  size_t crcAt = SIZE_MAX;
  for (size_t at = 0, length = first; length != 0 && at < chain.size();) {
    if (chain[at] == unixModeHeader) return false;
    if (chain[at] == crcHeader && length >= 5) crcAt = at + 1;
    const size_t next = at + length;
    length = le16(chain.data() + next - 2);
    at = next;
  }
  oldEnd = basicEnd(member, basic.data()) + chain.size();
  const uint32_t packed = basic[packedOffset] | basic[packedOffset + 1] << 8 | basic[packedOffset + 2] << 16 |
                          static_cast<uint32_t>(basic[packedOffset + 3]) << 24;
  const uint32_t grown = packed + unixModeHeaderSize;
  put16(basic.data() + packedOffset, grown & 0xFFFF);
  put16(basic.data() + packedOffset + 2, grown >> 16);
  basic[basic.size() - 3] = unixOs;
  // DOS readers see the owner's write bit as the read-only attribute.
  basic[attributeOffset] = (mode & S_IWUSR) ? basic[attributeOffset] & ~dosReadOnly : basic[attributeOffset] | dosReadOnly;
  put16(basic.data() + basic.size() - 2, unixModeHeaderSize);
  uint8_t sum = 0;
  for (size_t i = 2; i < basic.size(); ++i) sum = static_cast<uint8_t>(sum + basic[i]);
  basic[1] = sum;
  header = basic;
  const uint8_t modeHeader[unixModeHeaderSize] = {unixModeHeader, static_cast<uint8_t>(mode & 0xFF),
                                                  static_cast<uint8_t>((mode >> 8) & 0xFF),
                                                  static_cast<uint8_t>(first & 0xFF),
                                                  static_cast<uint8_t>(first >> 8)};
  header.insert(header.end(), modeHeader, modeHeader + unixModeHeaderSize);
  const size_t chainStart = header.size();
  header.insert(header.end(), chain.begin(), chain.end());
  if (crcAt != SIZE_MAX) {
    put16(header.data() + chainStart + crcAt, 0);
    put16(header.data() + chainStart + crcAt, crc16(header));
  }
  return true;
}

}  // namespace

bool readLzhHeaderFacts(int fd, const ArchiveMember& member, LzhHeaderFacts& facts) {
  facts = LzhHeaderFacts{};
  // Headers are small: one read takes the whole of nearly every one.
  uint8_t block[factsBlock];
  const ssize_t got = pread(fd, block, sizeof block, static_cast<off_t>(member.offset));
  if (got < 22) return false;
  const auto length = static_cast<size_t>(got);
  facts.attributes = block[attributeOffset];
  std::memcpy(facts.method, block + methodOffset, sizeof facts.method);
  const uint8_t level = block[levelOffset];
  facts.level = level;
  size_t at = 0;
  uint16_t size = 0;
  if (level == 1) {
    at = size_t{2} + block[0];
    if (at > length) return true;
    size = le16(block + at - 2);
  } else if (level == 2) {
    if (length < 26) return false;
    facts.os = block[level2OsOffset];
    at = 26;
    size = le16(block + 24);
  }
  std::vector<uint8_t> chain;
  for (int count = 0; size != 0 && count < maxExtendedHeaders; ++count) {
    if (size < 3) return false;
    const uint8_t* header = block + at;
    if (at + size > length) {
      // Past the block: the rest of the chain read as it comes.
      chain.clear();
      if (!readChain(fd, member.offset + at, size, chain)) return false;
      for (size_t in = 0, next = size; next != 0 && in + next <= chain.size();) {
        if (chain[in] == unixModeHeader && next >= 5) {
          facts.hasMode = true;
          facts.mode = le16(chain.data() + in + 1);
        }
        in += next;
        next = le16(chain.data() + in - 2);
      }
      return true;
    }
    if (header[0] == unixModeHeader && size >= 5) {
      facts.hasMode = true;
      facts.mode = le16(header + 1);
    }
    at += size;
    size = le16(block + at - 2);
  }
  return true;
}

bool addLzhModes(const std::string& archive, const std::unordered_map<std::string, mode_t>& modes) {
  std::vector<ArchiveMember> members;
  if (walkArchiveFile(archiveLzh, archive, members) != WalkResult::complete) {
    errno = EINVAL;
    return false;
  }
  const int in = open(archive.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat st;
  const std::string fresh = archive + ".modes";
  const int out = fstat(in, &st) == 0 ? open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600) : -1;
  if (out < 0) {
    close(in);
    return false;
  }
  bool ok = true;
  uint64_t done = 0;  // copied up to here
  std::vector<uint8_t> header;
  for (const ArchiveMember& member : members) {
    const auto it = modes.find(hostNameKey(member.name));
    uint64_t oldEnd = 0;
    if (it == modes.end() || !headerWithMode(in, member, it->second, header, oldEnd)) continue;
    ok = copyRange(in, out, done, member.offset) && writeAll(out, header);
    done = oldEnd;
    if (!ok) break;
  }
  ok = ok && copyRange(in, out, done, static_cast<uint64_t>(st.st_size));
  const int saved = errno;
  close(in);
  ok = close(out) == 0 && ok;
  if (ok && rename(fresh.c_str(), archive.c_str()) == 0) return true;
  unlink(fresh.c_str());
  errno = saved ? saved : errno;
  return false;
}
