// What jlha leaves out of the LZH headers it writes, put in afterwards, and
// read back when members come out: the host's permission bits (the Unix
// extended header, type 50h, in level-1 headers) and the read-only
// attribute.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <unordered_map>

struct ArchiveMember;

// The attributes and permission bits a member's header keeps.
struct LzhHeaderFacts {
  char method[5] = {};     // as stored, "-lh5-"
  uint8_t level = 0;       // the header's layout, 0 to 2
  uint8_t os = 0;          // the system that wrote a level-2 header
  uint8_t attributes = 0;  // DOS attributes
  bool hasMode = false;    // a Unix extended header is there
  mode_t mode = 0;
};

// Reads them from the header at member.offset of the archive open on fd;
// false when the header cannot be read.
bool readLzhHeaderFacts(int fd, const ArchiveMember& member, LzhHeaderFacts& facts);

// Gives each level-1 member whose name (by hostNameKey) is in modes a Unix
// extended header with that mode, unless it has one, and the read-only
// attribute when the owner may not write; the header's checksum and CRC
// are made again. The archive is written anew beside
// itself and renamed over it. False, with errno, when it cannot be.
bool addLzhModes(const std::string& archive, const std::unordered_map<std::string, mode_t>& modes);
