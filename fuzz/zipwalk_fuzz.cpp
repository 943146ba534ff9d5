// The ZIP header walk on arbitrary bytes (see archivewalk.h), the reading
// of what unpacking a member needs from its headers, and the library's walk
// that unpacks ZIP members in-process: each reads only inside the input;
// the facts come in the order of their local headers, and the library's
// walk reads every member's data to their end or their damage.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "archivewalk.h"
#include "platform/tararchives.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  walkArchiveBytes(archiveZip, data, size);

  ArchiveInput input;
  input.size = size;
  input.read = [&](uint64_t offset, uint8_t* buffer, size_t count) {
    if (offset > size || count > size - offset) abort();
    std::memcpy(buffer, data + offset, count);
    return count;
  };
  std::vector<ZipMemberFacts> facts;
  if (readZipMemberFacts(input, facts) == facts.empty()) abort();
  for (size_t i = 1; i < facts.size(); ++i)
    if (facts[i].offset < facts[i - 1].offset) abort();
  walkZipData(input, [&](const ArchiveMember&, TarMemberData& contents) {
    std::string error;
    contents.readData([](uint64_t, const void*, size_t) { return true; }, error);
    return true;
  });
  return 0;
}
