// Walking an archive held in memory, for the listing tests: the members
// found, the result, and whether any read reached past the bytes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/archives.h"

struct Walk {
  WalkResult result = WalkResult::notArchive;
  std::vector<ArchiveMember> members;
  bool readPastEnd = false;
};

inline Walk walkBytes(int type, const std::string& bytes) {
  Walk walk;
  ArchiveInput input;
  input.size = bytes.size();
  input.read = [&](uint64_t offset, uint8_t* buffer, size_t count) {
    if (offset > bytes.size() || count > bytes.size() - offset) {
      walk.readPastEnd = true;
      return size_t{0};
    }
    std::copy_n(bytes.data() + offset, count, buffer);
    return count;
  };
  walk.result = walkArchive(type, input, [&](const ArchiveMember& member) {
    walk.members.push_back(member);
    return true;
  });
  return walk;
}

inline std::vector<std::string> namesOf(const std::vector<ArchiveMember>& members) {
  std::vector<std::string> names;
  for (const ArchiveMember& member : members) names.push_back(member.name);
  return names;
}
