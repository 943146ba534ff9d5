// Writing a ZIP comment into whatever file a user's archive may be: the
// first two bytes give the comment's length, the rest is the archive. A
// file that changes keeps every byte before its end record's comment
// length, and ends in that length and the comment.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "filecmds/archivers.h"
#include "platform/dos.h"

namespace {

// The folder of drive C:, made once; a plain array, so that it is still
// there when the files are removed at exit.
char folderPath[] = "/tmp/zipcomment-fuzz-XXXXXX";

std::string folder() {
  static const bool made = [] {
    if (!mkdtemp(folderPath)) return false;
    setenv("VELTRANO_DRIVES", (std::string("C=") + folderPath).c_str(), 1);
    dosInitDrives();
    std::atexit([] {
      for (const char* name : {"/a.zip", "/c.txt", ""}) std::remove((std::string(folderPath) + name).c_str());
    });
    return true;
  }();
  return made ? folderPath : "/tmp";
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const std::string dir = folder();
  const size_t length = (data[0] | data[1] << 8) % 300;
  const std::string archive(reinterpret_cast<const char*>(data + 2), size - 2);
  std::string comment(length, 'c');
  for (size_t i = 0; i < length; ++i) comment[i] = static_cast<char>('a' + i % 26);
  writeFile(dir + "/a.zip", archive);
  writeFile(dir + "/c.txt", comment);
  addZipComment("C:\\A.ZIP", "C:\\C.TXT");
  const std::string after = readFile(dir + "/a.zip");
  if (after == archive) return 0;
  if (after.size() < length + 2) abort();
  const size_t lengthAt = after.size() - length - 2;
  if (archive.compare(0, lengthAt, after, 0, lengthAt) != 0 || archive.size() < lengthAt + 2) abort();
  if (static_cast<uint8_t>(after[lengthAt]) != (length & 0xFF) || static_cast<uint8_t>(after[lengthAt + 1]) != length >> 8)
    abort();
  if (after.compare(lengthAt + 2, length, comment) != 0) abort();
  return 0;
}
