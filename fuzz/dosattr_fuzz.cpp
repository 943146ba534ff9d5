// The reader of stored DOS attributes (user.DOSATTRIB as other programs
// write it): any value gives either nothing or hidden, system and archive
// bits only.
#include <cstdint>
#include <cstdlib>

#include "platform/dosfs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint8_t bits = 0;
  if (dosParseStoredAttr(reinterpret_cast<const char*>(data), size, bits) &&
      (bits & ~(attrHidden | attrSystem | attrArchive)))
    abort();
  return 0;
}
