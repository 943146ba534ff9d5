/*
 * Converts between a DOS name and the record's space-padded 8+3 name fields.
 */
#include "store/record.h"

#include <cstring>

void packName(FileRecord& record, const char* dosName) {
  std::memset(record.name, ' ', 8);
  std::memset(record.ext, ' ', 3);
  // Each field ends in a NUL after its padding; the copies below never reach these bytes.
  record.name[8] = 0;
  record.ext[3] = 0;
  const char* dot = std::strchr(dosName, '.');
  size_t baseLen = dot ? static_cast<size_t>(dot - dosName) : std::strlen(dosName);
  std::memcpy(record.name, dosName, baseLen < 8 ? baseLen : 8);
  if (dot) {
    size_t extLen = std::strlen(dot + 1);
    std::memcpy(record.ext, dot + 1, extLen < 3 ? extLen : 3);
  }
}

void unpackName(const FileRecord& record, char* out) {
  // Only trailing padding goes: the drive entry "[ ]" keeps its inner blank.
  int n = 0;
  while (n < 8 && record.name[n]) ++n;
  while (n > 0 && record.name[n - 1] == ' ') --n;
  // For "README.TXT": 6 name bytes, then ".TXT", 10 characters and the NUL; the longest result is
  // 8 + 1 + 3 + NUL = 13 bytes.
  std::memcpy(out, record.name, static_cast<size_t>(n));
  int extLen = 0;
  while (extLen < 3 && record.ext[extLen]) ++extLen;
  while (extLen > 0 && record.ext[extLen - 1] == ' ') --extLen;
  if (extLen > 0) {
    out[n++] = '.';
    for (int i = 0; i < extLen; ++i) out[n++] = record.ext[i];
  }
  out[n] = 0;
}
