// The LZH header walk on arbitrary bytes (see archivewalk.h), and the
// library's walk that unpacks LZH members in-process: it reads only inside
// the input, visits members forward, and reads every member's data to
// their end or their damage.
#include <cstdlib>
#include <cstring>

#include "archivewalk.h"
#include "platform/tararchives.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  walkArchiveBytes(archiveLzh, data, size);

  ArchiveInput input;
  input.size = size;
  input.read = [&](uint64_t offset, uint8_t* buffer, size_t count) {
    if (offset > size || count > size - offset) abort();
    std::memcpy(buffer, data + offset, count);
    return count;
  };
  bool first = true;
  uint64_t last = 0;
  walkLzhData(input, [&](const ArchiveMember& member, TarMemberData& contents) {
    if (!first && member.offset <= last) abort();
    first = false;
    last = member.offset;
    std::string error;
    contents.readData([](uint64_t, const void*, size_t) { return true; }, error);
    return true;
  });
  return 0;
}
