// The body the archive walkers' fuzz targets share: the input is an
// archive of one type. The walk must never read past the end of it, and the
// DOS names of its members must be valid 8.3 names, one per distinct real
// name, each member always under the same one.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "platform/archives.h"
#include "platform/tararchives.h"

// The input as the walks read it: a read past its end aborts.
inline ArchiveInput inputOfBytes(const uint8_t* data, size_t size) {
  ArchiveInput input;
  input.size = size;
  input.read = [data, size](uint64_t offset, uint8_t* buffer, size_t count) {
    if (offset > size || count > size - offset) abort();
    std::memcpy(buffer, data + offset, count);
    return count;
  };
  return input;
}

// Reads every member's data to its end or its damage, as unpacking does.
inline void readEveryMember(const ArchiveMember&, TarMemberData& contents) {
  std::string error;
  contents.readData([](uint64_t, const void*, size_t) { return true; }, error);
}

inline void walkArchiveBytes(int type, const uint8_t* data, size_t size) {
  auto check = [](bool ok) {
    if (!ok) abort();
  };
  const ArchiveInput input = inputOfBytes(data, size);
  MemberNames names;
  std::unordered_map<std::string, std::string> dosOf;
  std::unordered_set<std::string> given;
  size_t members = 0;
  const WalkResult result = walkArchive(type, input, [&](const ArchiveMember& member) {
    // A compressed tarball's offsets lie in the decompressed stream.
    check(type == archiveTar || member.offset < size);
    const std::string dos = nextMemberName(names, member.name);
    const bool directory = member.name.empty() || member.name.back() == '/' || member.name.back() == '\\';
    check(dos.empty() == directory);
    if (!directory) {
      check(isValid83(dos) && dosUpperCase(dos) == dos);
      auto [it, fresh] = dosOf.emplace(member.name, dos);
      check(it->second == dos);
      if (fresh) check(given.insert(dos).second);
    }
    return ++members < 5000;
  });
  check(result != WalkResult::notArchive || members == 0);
}
