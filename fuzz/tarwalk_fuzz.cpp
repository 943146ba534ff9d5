// The tarball and 7z walk on arbitrary bytes (see archivewalk.h); the seeds
// in corpus/tarwalk are made by make_tar_corpus.sh.
#include "archivewalk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  walkArchiveBytes(archiveTar, data, size);
  return 0;
}
