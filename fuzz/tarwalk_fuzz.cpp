// The tarball and 7z walk on arbitrary bytes (see archivewalk.h); the seeds
// in corpus/tarwalk are made by make_tar_corpus.sh. The walk that unpacks
// then reads every member's data, and must visit the listing's members in
// the same order: the names the window shows are the ones it extracts.
#include <vector>

#include "archivewalk.h"
#include "platform/tararchives.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  walkArchiveBytes(archiveTar, data, size);

  const ArchiveInput input = inputOfBytes(data, size);
  std::vector<std::string> listed;
  // A compressed file whose one member's data are spoilt lists nothing,
  // and nothing is unpacked from it.
  if (walkTarball(input, [&](const ArchiveMember& member) {
        listed.push_back(member.name);
        return true;
      }) == WalkResult::notArchive)
    return 0;
  size_t index = 0;
  walkTarballData(input, [&](const ArchiveMember& member, TarMemberData& contents) {
    // Past the listing's end the unpacking stops on its own.
    if (index < listed.size() && listed[index] != member.name) abort();
    ++index;
    readEveryMember(member, contents);
    return true;
  });
  return 0;
}
