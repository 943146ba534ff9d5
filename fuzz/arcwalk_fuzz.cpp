// The ARC header walk on arbitrary bytes (see archivewalk.h).
#include "archivewalk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  walkArchiveBytes(archiveArc, data, size);
  return 0;
}
