// The file-mask match and the archive-name test over any mask and name: the
// mask comes from the user and COMLIST.TXT, the name from the disk. Input:
// the mask, a NUL, then the name.
#include <cstdint>
#include <cstring>
#include <string>

#include "windows/directory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  size_t split = input.find('\0');
  std::string mask = input.substr(0, split);
  std::string name = split == std::string::npos ? std::string() : input.substr(split + 1);
  // Both are C strings of DOS length: a mask of up to 13, a name of up to 12.
  mask = mask.substr(0, std::strlen(mask.c_str())).substr(0, 13);
  name = name.substr(0, std::strlen(name.c_str())).substr(0, 12);
  int result = matchMask(mask.c_str(), name.c_str());
  if (result != 0 && result != 1) __builtin_trap();
  int kind = archiveKindOf(name.c_str());
  if (kind < 0 || kind > 3) __builtin_trap();
  return 0;
}
