// The LZH header walk on arbitrary bytes (see archivewalk.h), and the
// library's walk that unpacks LZH members in-process: it reads only inside
// the input, visits members forward, and reads every member's data to
// their end or their damage.
#include <cstdlib>

#include "archivewalk.h"
#include "platform/tararchives.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  walkArchiveBytes(archiveLzh, data, size);

  const ArchiveInput input = inputOfBytes(data, size);
  bool first = true;
  uint64_t last = 0;
  walkLzhData(input, [&](const ArchiveMember& member, TarMemberData& contents) {
    if (!first && member.offset <= last) abort();
    first = false;
    last = member.offset;
    readEveryMember(member, contents);
    return true;
  });
  return 0;
}
