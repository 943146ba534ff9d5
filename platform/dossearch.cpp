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
// search reaches them. The volume label and the dot entries come first;
// the directory's own entries are kept as the scan left them, without a
// copy, since a large directory would otherwise be held twice.
struct Search {
  bool used = false;
  uint32_t generation = 0;
  uint64_t lastUse = 0;
  int drive = 0;
  std::string hostDir;
  int dirFd = -1;  // entries are looked at relative to it: no path walk each
  std::string path;  // the directory and "/", then the entry being read
  size_t pathPrefix = 0;
  std::vector<SearchEntry> lead;
  std::vector<std::string> hosts;
  std::vector<std::string> dosNames;
  size_t next = 0;
  uint8_t mask = 0;

  size_t size() const { return lead.size() + hosts.size(); }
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
    s->lead = {};
    s->hosts = {};
    s->dosNames = {};
    if (s->dirFd >= 0) close(s->dirFd);
    s->dirFd = -1;
  }
  rec.searchSlot = -1;
}

// Fills rec with the next entry the mask lets through.
bool fill(Search& s, DosSearchRec& rec) {
  while (s.next < s.size()) {
    size_t at = s.next++;
    EntryKind kind = at < s.lead.size() ? s.lead[at].kind : EntryKind::file;
    const std::string& host = at < s.lead.size() ? s.lead[at].host : s.hosts[at - s.lead.size()];
    const std::string& dos = at < s.lead.size() ? s.lead[at].dos : s.dosNames[at - s.lead.size()];
    struct stat st;
    uint8_t attrib;
    int64_t size = 0;
    if (kind == EntryKind::label) {
      if (stat(s.hostDir.c_str(), &st) != 0) continue;
      attrib = attrVolume;
    } else if (kind == EntryKind::dot) {
      if (!(s.mask & attrDirectory) || stat(s.hostDir.c_str(), &st) != 0) continue;
      attrib = attrDirectory;
    } else {
      s.path.resize(s.pathPrefix);
      s.path += host;
      int dir = s.dirFd >= 0 ? s.dirFd : AT_FDCWD;
      const char* name = s.dirFd >= 0 ? host.c_str() : s.path.c_str();
      if (fstatat(dir, name, &st, 0) == 0) {
        attrib = dosAttrOf(host, s.path, st);
        if (!S_ISDIR(st.st_mode)) size = st.st_size;
      } else if (fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        attrib = attrArchive;  // a dangling link: an empty file
        if (host[0] == '.') attrib |= attrHidden;
      } else {
        continue;  // gone since find first
      }
      if (attrib & (attrHidden | attrSystem | attrDirectory) & ~s.mask) continue;
    }
    rec.attrib = attrib;
    dosPackTime(st.st_mtim.tv_sec, rec.time, rec.date);
    rec.size = dosSaturate(size);
    std::memset(rec.name, 0, sizeof rec.name);
    std::memcpy(rec.name, dos.data(), std::min(dos.size(), sizeof rec.name - 1));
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
  std::vector<SearchEntry> lead;
  std::vector<std::string> hosts, dosNames;
  const std::string& label = dosState.drives[p.drive].label;
  if ((attrMask & attrVolume) && root && !label.empty() && fcbMatch(patFcb, fcbForm(label)))
    lead.push_back({"", label, EntryKind::label});
  // 08h alone asks for the volume label only.
  if (attrMask != attrVolume) {
    if (!root)
      for (const char* dot : {".", ".."})
        if (fcbMatch(patFcb, fcbForm(dot))) lead.push_back({dot, dot, EntryKind::dot});
    if (last.find_first_of("*?") == std::string::npos) {
      std::string host;
      if (dosLookupName(p.hostDir, last, host)) {
        hosts.push_back(std::move(host));
        dosNames.push_back(last);
      }
    } else {
      if (!dosScanDir(p.hostDir, hosts, dosNames)) return errPathNotFound;
      // Entries without a DOS name or outside the pattern are dropped in
      // place, keeping host order.
      size_t kept = 0;
      for (size_t i = 0; i < hosts.size(); ++i) {
        if (dosNames[i].empty() || !(all || fcbMatch(patFcb, fcbForm(dosNames[i])))) continue;
        if (kept != i) {
          hosts[kept] = std::move(hosts[i]);
          dosNames[kept] = std::move(dosNames[i]);
        }
        ++kept;
      }
      hosts.resize(kept);
      dosNames.resize(kept);
    }
  }
  int index = takeSlot();
  Search& s = dosSearches.slots[static_cast<size_t>(index)];
  s.drive = p.drive;
  s.hostDir = p.hostDir;
  s.path = s.hostDir == "/" ? s.hostDir : s.hostDir + "/";
  s.pathPrefix = s.path.size();
  s.dirFd = open(p.hostDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  s.lead = std::move(lead);
  s.hosts = std::move(hosts);
  s.dosNames = std::move(dosNames);
  s.mask = attrMask;
  rec.searchSlot = slotId(index);
  if (!fill(s, rec)) {
    release(rec);
    return errFileNotFound;
  }
  if (s.next >= s.size()) release(rec);
  return dosOk;
}

uint16_t dosFindNext(DosSearchRec& rec) {
  Search* s = searchOf(rec.searchSlot);
  if (!s || !fill(*s, rec)) {
    release(rec);
    return errNoMoreFiles;
  }
  if (s->next >= s->size()) release(rec);
  return dosOk;
}

void dosFindClose(DosSearchRec& rec) { release(rec); }
