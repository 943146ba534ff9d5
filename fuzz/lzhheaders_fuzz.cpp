// The LZH headers as the adapters read and write them, on arbitrary bytes
// taken for an archive: reading each member's attributes and permission
// bits never reads past the file, and giving every member a mode leaves an
// archive that lists the same members, or leaves it as it was.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

#include "adapters/lzhheaders.h"
#include "platform/archives.h"
#include "platform/names.h"

namespace {

std::vector<std::string> namesIn(const std::string& path, WalkResult& result) {
  std::vector<ArchiveMember> members;
  result = walkArchiveFile(archiveLzh, path, members);
  std::vector<std::string> names;
  for (const ArchiveMember& m : members) names.push_back(m.name);
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  char path[] = "/tmp/veltrano-lzhfuzz-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return 0;
  if (write(fd, data, size) != static_cast<ssize_t>(size)) {
    close(fd);
    unlink(path);
    return 0;
  }
  std::vector<ArchiveMember> members;
  if (walkArchiveFile(archiveLzh, path, members) == WalkResult::complete) {
    std::unordered_map<std::string, mode_t> modes;
    for (const ArchiveMember& member : members) {
      LzhHeaderFacts facts;
      readLzhHeaderFacts(fd, member, facts);
      modes[hostNameKey(member.name)] = 0640;
    }
    WalkResult before = WalkResult::notArchive;
    const std::vector<std::string> names = namesIn(path, before);
    if (addLzhModes(path, modes)) {
      WalkResult after = WalkResult::notArchive;
      if (namesIn(path, after) != names || after != WalkResult::complete) abort();
    }
  }
  close(fd);
  unlink(path);
  return 0;
}
