// Archives made by Debian's real archivers at test time, for the listing
// tests: a shell line run in a directory with standard input closed, so
// that no archiver can wait for an answer. Header-only.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/testdir.h"

// Runs line with sh in dir; true when it ends with status 0. Output goes
// nowhere, standard input is /dev/null.
inline bool runInDirectory(const std::filesystem::path& dir, const std::string& line) {
  const std::string command = "cd '" + dir.string() + "' && (" + line + ") </dev/null >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// arc asks about every name it must shorten and loops for ever once its
// input ends: answer "n" to everything, under a time limit.
inline std::string arcLine(const std::string& arguments) {
  return "yes n | timeout 30 arc " + arguments;
}

// jlha writes headers of the level its command letter carries ("a0").
inline std::string jlhaLine(int level, const std::string& arguments) {
  return "jlha a" + std::to_string(level) + " " + arguments;
}

// The OS-9/68K port of LHA writes level-2 headers whose total size is two
// bytes short of the extended headers they hold. Makes jlha's level-2
// headers at the given offsets so: the OS byte set, the total cut by two,
// the header CRC made again over the whole header. False when a header is
// not laid out as jlha writes it (the CRC header first).
inline bool shortenLevel2Headers(std::string& bytes, const std::vector<uint64_t>& offsets) {
  const auto crc16 = [](std::string_view data) {
    uint16_t crc = 0;
    for (unsigned char c : data) {
      crc ^= c;
      for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
    }
    return crc;
  };
  for (const uint64_t at : offsets) {
    const uint16_t total = static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8);
    if (bytes[at + 26] != '\0') return false;
    bytes[at + 23] = 'K';
    bytes[at] = static_cast<char>((total - 2) & 0xFF);
    bytes[at + 1] = static_cast<char>((total - 2) >> 8);
    bytes[at + 27] = bytes[at + 28] = 0;
    const uint16_t crc = crc16(std::string_view(bytes).substr(at, total));
    bytes[at + 27] = static_cast<char>(crc & 0xFF);
    bytes[at + 28] = static_cast<char>(crc >> 8);
  }
  return true;
}

// A tarball entry as a hostile archive holds it: any name, any type, which
// no archiver of the system would write as asked.
struct TarEntry {
  std::string name;
  std::string data;
  char type = '0';  // '0' file, '1' hard link, '2' symbolic link, '5' folder
  std::string link;
};

// A plain ustar tarball of the entries (names and links up to 100 bytes).
inline std::string ustarArchive(const std::vector<TarEntry>& entries) {
  std::string out;
  auto octal = [](char* field, size_t width, unsigned long long value) {
    std::snprintf(field, width, "%0*llo", static_cast<int>(width - 1), value);
  };
  for (const TarEntry& e : entries) {
    char header[512] = {};
    std::memcpy(header, e.name.data(), std::min<size_t>(e.name.size(), 100));
    octal(header + 100, 8, e.type == '5' ? 0755 : 0644);
    octal(header + 108, 8, 0);
    octal(header + 116, 8, 0);
    octal(header + 124, 12, e.type == '0' ? e.data.size() : 0);
    octal(header + 136, 12, 1600000000);
    header[156] = e.type;
    std::memcpy(header + 157, e.link.data(), std::min<size_t>(e.link.size(), 100));
    std::memcpy(header + 257, "ustar", 6);
    std::memcpy(header + 263, "00", 2);
    std::memset(header + 148, ' ', 8);
    unsigned sum = 0;
    for (unsigned char c : header) sum += c;
    std::snprintf(header + 148, 8, "%06o", sum);
    out.append(header, 512);
    if (e.type == '0') {
      out += e.data;
      out.append((512 - e.data.size() % 512) % 512, '\0');
    }
  }
  out.append(1024, '\0');
  return out;
}
