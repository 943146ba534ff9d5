// The ZIP header walk on arbitrary bytes (see archivewalk.h).
#include "archivewalk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  walkArchiveBytes(archiveZip, data, size);
  return 0;
}
