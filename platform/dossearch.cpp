// Directory search (find first / find next) of the DOS file services.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/dosfs.h"
#include "platform/names.h"

namespace {

enum class EntryKind : uint8_t { file, dot, label };

struct SearchEntry {
  std::string host;
  std::string dos;
  EntryKind kind = EntryKind::file;
};

// One search in progress. The entries matching the pattern are taken from
// the directory at find first, in host order; attributes are read as the
// search reaches them.
struct Search {
  bool used = false;
  uint32_t generation = 0;
  uint64_t lastUse = 0;
  int drive = 0;
  std::string hostDir;
  int dirFd = -1;  // entries are looked at relative to it: no path walk each
  std::vector<SearchEntry> entries;
  size_t next = 0;
  uint8_t mask = 0;
};

// DOS keeps a search in the caller's DTA and never tells when it is
// dropped; searches abandoned without dosFindClose are recycled, oldest
// first, once every slot is taken.
constexpr int slotBits = 5;
constexpr int slotCount = 1 << slotBits;
struct DosSearches {
  std::array<Search, slotCount> slots;
  uint64_t clock = 0;
};
DosSearches dosSearches;

int slotId(int index) {
  uint32_t generation = dosSearches.slots[static_cast<size_t>(index)].generation & 0x3FFFFFF;
  return static_cast<int>(generation << slotBits) | index;
}

Search* searchOf(int id) {
  if (id < 0) return nullptr;
  Search& s = dosSearches.slots[static_cast<size_t>(id & (slotCount - 1))];
  if (!s.used || slotId(id & (slotCount - 1)) != id) return nullptr;
  s.lastUse = ++dosSearches.clock;
  return &s;
}

int takeSlot() {
  int pick = 0;
  for (int i = 0; i < slotCount; ++i) {
    const Search& s = dosSearches.slots[static_cast<size_t>(i)];
    if (!s.used) {
      pick = i;
      break;
    }
    if (s.lastUse < dosSearches.slots[static_cast<size_t>(pick)].lastUse) pick = i;
  }
  Search& s = dosSearches.slots[static_cast<size_t>(pick)];
  if (s.dirFd >= 0) close(s.dirFd);
  uint32_t generation = s.generation + 1;
  s = Search{};
  s.used = true;
  s.generation = generation;
  s.lastUse = ++dosSearches.clock;
  return pick;
}

void release(DosSearchRec& rec) {
  if (Search* s = searchOf(rec.searchSlot)) {
    s->used = false;
    s->entries = {};
    if (s->dirFd >= 0) close(s->dirFd);
    s->dirFd = -1;
  }
  rec.searchSlot = -1;
}

// Fills rec with the next entry the mask lets through.
bool fill(Search& s, DosSearchRec& rec) {
  while (s.next < s.entries.size()) {
    const SearchEntry& e = s.entries[s.next++];
    struct stat st;
    uint8_t attrib;
    int64_t size = 0;
    if (e.kind == EntryKind::label) {
      if (stat(s.hostDir.c_str(), &st) != 0) continue;
      attrib = attrVolume;
    } else if (e.kind == EntryKind::dot) {
      if (!(s.mask & attrDirectory) || stat(s.hostDir.c_str(), &st) != 0) continue;
      attrib = attrDirectory;
    } else {
      std::string path = hostJoin(s.hostDir, e.host);
      int at = s.dirFd >= 0 ? s.dirFd : AT_FDCWD;
      const char* name = s.dirFd >= 0 ? e.host.c_str() : path.c_str();
      if (fstatat(at, name, &st, 0) == 0) {
        attrib = dosAttrOf(e.host, path, st);
        if (!S_ISDIR(st.st_mode)) size = st.st_size;
      } else if (fstatat(at, name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        attrib = attrArchive;  // a dangling link: an empty file
        if (e.host[0] == '.') attrib |= attrHidden;
      } else {
        continue;  // gone since find first
      }
      if (attrib & (attrHidden | attrSystem | attrDirectory) & ~s.mask) continue;
    }
    rec.attrib = attrib;
    dosPackTime(st.st_mtim.tv_sec, rec.time, rec.date);
    rec.size = dosSaturate(size);
    std::memset(rec.name, 0, sizeof rec.name);
    std::memcpy(rec.name, e.dos.data(), std::min(e.dos.size(), sizeof rec.name - 1));
    return true;
  }
  return false;
}

}  // namespace

uint16_t dosFindFirst(const std::string& pattern, uint8_t attrMask, DosSearchRec& rec) {
  ResolvedPath p;
  if (uint16_t err = dosResolve(pattern, resolveWildcards, p)) return err;
  const std::string& last = p.parts.back();
  if (last.empty()) return errFileNotFound;
  bool root = p.parts.size() == 1;
  std::string patFcb = fcbForm(last);
  bool all = patFcb == std::string(11, '?');
  std::vector<SearchEntry> entries;
  const std::string& label = dosState.drives[p.drive].label;
  if ((attrMask & attrVolume) && root && !label.empty() && fcbMatch(patFcb, fcbForm(label)))
    entries.push_back({"", label, EntryKind::label});
  // 08h alone asks for the volume label only.
  if (attrMask != attrVolume) {
    if (!root)
      for (const char* dot : {".", ".."})
        if (fcbMatch(patFcb, fcbForm(dot))) entries.push_back({dot, dot, EntryKind::dot});
    if (last.find_first_of("*?") == std::string::npos) {
      std::string host;
      if (dosLookupName(p.hostDir, last, host)) entries.push_back({host, last, EntryKind::file});
    } else {
      std::vector<std::string> hosts, dosNames;
      if (!dosScanDir(p.hostDir, hosts, dosNames)) return errPathNotFound;
      entries.reserve(entries.size() + hosts.size());
      for (size_t i = 0; i < hosts.size(); ++i)
        if (!dosNames[i].empty() && (all || fcbMatch(patFcb, fcbForm(dosNames[i]))))
          entries.push_back({std::move(hosts[i]), std::move(dosNames[i]), EntryKind::file});
    }
  }
  int index = takeSlot();
  Search& s = dosSearches.slots[static_cast<size_t>(index)];
  s.drive = p.drive;
  s.hostDir = p.hostDir;
  s.dirFd = open(p.hostDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  s.entries = std::move(entries);
  s.mask = attrMask;
  rec.searchSlot = slotId(index);
  if (!fill(s, rec)) {
    release(rec);
    return errFileNotFound;
  }
  if (s.next >= s.entries.size()) release(rec);
  return dosOk;
}

uint16_t dosFindNext(DosSearchRec& rec) {
  Search* s = searchOf(rec.searchSlot);
  if (!s || !fill(*s, rec)) {
    release(rec);
    return errNoMoreFiles;
  }
  if (s->next >= s->entries.size()) release(rec);
  return dosOk;
}

void dosFindClose(DosSearchRec& rec) { release(rec); }
