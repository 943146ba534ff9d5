// The ZIP header walk on arbitrary bytes (see archivewalk.h), the reading
// of what unpacking a member needs from its headers, and the library's walk
// that unpacks ZIP members in-process: each reads only inside the input;
// the facts come in the order of their local headers, and the library's
// walk reads every member's data to their end or their damage.
#include <cstdlib>
#include <vector>

#include "archivewalk.h"
#include "platform/tararchives.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  walkArchiveBytes(archiveZip, data, size);

  const ArchiveInput input = inputOfBytes(data, size);
  std::vector<ZipMemberFacts> facts;
  if (readZipMemberFacts(input, facts) == facts.empty()) abort();
  for (size_t i = 1; i < facts.size(); ++i)
    if (facts[i].offset < facts[i - 1].offset) abort();
  walkZipData(input, [](const ArchiveMember& member, TarMemberData& contents) {
    readEveryMember(member, contents);
    return true;
  });
  return 0;
}
