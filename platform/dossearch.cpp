// Directory search (find first / find next) of the DOS file services.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <system_error>
#include <thread>

#include "platform/dosfs.h"
#include "platform/names.h"

namespace {

enum class LeadKind : uint8_t { dot, label };

// The volume label and the dot entries, which a search gives before the
// directory's own entries.
struct LeadEntry {
  std::string host;
  std::string dos;
  LeadKind kind = LeadKind::dot;
};

// What the search found of one directory entry.
struct EntryInfo {
  int64_t mtime = 0;
  int32_t size = 0;
  uint8_t attrib = 0;
  bool present = false;  // false: gone since the directory was read
};

// One search in progress. The entries matching the pattern are taken from
// the directory at find first, in host order, and looked at there too: the
// status and stored attributes of a large directory are read by two
// threads at once, the reads being most of the cost of a listing.
struct Search {
  bool used = false;
  uint32_t generation = 0;
  uint64_t lastUse = 0;
  int drive = 0;
  std::string hostDir;
  std::vector<LeadEntry> lead;
  std::shared_ptr<DirNames> table;  // names of the entries below
  std::vector<uint32_t> ids;
  std::vector<EntryInfo> infos;
  size_t next = 0;
  uint8_t mask = 0;

  size_t size() const { return lead.size() + ids.size(); }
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
  uint32_t generation = s.generation + 1;
  s = Search{};
  s.used = true;
  s.generation = generation;
  s.lastUse = ++dosSearches.clock;
  return pick;
}

void release(DosSearchRec& rec) {
  if (Search* s = searchOf(rec.searchSlot)) *s = Search{.generation = s->generation};
  rec.searchSlot = -1;
}

EntryInfo infoOf(int dirFd, const std::string& hostDir, const char* host) {
  EntryInfo info;
  struct stat st;
  if (fstatat(dirFd, host, &st, 0) == 0) {
    info.attrib = dosAttrAt(dirFd, host, hostDir, st);
    if (!S_ISDIR(st.st_mode)) info.size = dosSaturate(st.st_size);
  } else if (fstatat(dirFd, host, &st, AT_SYMLINK_NOFOLLOW) == 0) {
    info.attrib = attrArchive;  // a dangling link: an empty file
    if (host[0] == '.') info.attrib |= attrHidden;
  } else {
    return info;
  }
  info.mtime = st.st_mtim.tv_sec;
  info.present = true;
  return info;
}

// Below this many entries a second thread costs more than it saves.
constexpr size_t sharedFrom = 512;
constexpr size_t chunk = 256;

void readInfos(Search& s, int dirFd) {
  s.infos.resize(s.ids.size());
  std::atomic<size_t> nextChunk{0};
  auto work = [&] {
    for (size_t from; (from = nextChunk.fetch_add(chunk)) < s.ids.size();)
      for (size_t i = from; i < std::min(from + chunk, s.ids.size()); ++i)
        s.infos[i] = infoOf(dirFd, s.hostDir, namesHostC(*s.table, s.ids[i]));
  };
  std::thread helper;
  if (s.ids.size() >= sharedFrom) {
    try {
      helper = std::thread(work);
    } catch (const std::system_error&) {
      // no thread to be had: this one reads them all
    }
  }
  work();
  if (helper.joinable()) helper.join();
}

// Fills rec with the next entry the mask lets through.
bool fill(Search& s, DosSearchRec& rec) {
  while (s.next < s.size()) {
    size_t at = s.next++;
    uint8_t attrib;
    int64_t mtime;
    int32_t size = 0;
    std::string_view dos;
    if (at < s.lead.size()) {
      const LeadEntry& entry = s.lead[at];
      struct stat st;
      if (entry.kind == LeadKind::dot && !(s.mask & attrDirectory)) continue;
      if (stat(s.hostDir.c_str(), &st) != 0) continue;
      attrib = entry.kind == LeadKind::label ? attrVolume : attrDirectory;
      mtime = st.st_mtim.tv_sec;
      dos = entry.dos;
    } else {
      size_t k = at - s.lead.size();
      const EntryInfo& info = s.infos[k];
      if (!info.present || (info.attrib & (attrHidden | attrSystem | attrDirectory) & ~s.mask)) continue;
      attrib = info.attrib;
      mtime = info.mtime;
      size = info.size;
      dos = namesDos(*s.table, s.ids[k]);
    }
    rec.attrib = attrib;
    dosPackTime(mtime, rec.time, rec.date);
    rec.size = size;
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
  std::vector<LeadEntry> lead;
  std::vector<uint32_t> ids;
  int dirFd = -1;
  const std::string& label = dosState.drives[p.drive].label;
  if ((attrMask & attrVolume) && root && !label.empty() && fcbMatch(patFcb, fcbForm(label)))
    lead.push_back({"", label, LeadKind::label});
  // 08h alone asks for the volume label only.
  if (attrMask != attrVolume) {
    if (!root)
      for (const char* dot : {".", ".."})
        if (fcbMatch(patFcb, fcbForm(dot))) lead.push_back({dot, dot, LeadKind::dot});
    dirFd = open(p.hostDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (last.find_first_of("*?") == std::string::npos) {
      std::string host;
      if (dirFd >= 0 && dosLookupName(p.hostDir, last, host))
        if (uint32_t id = namesFindHost(namesTableOf(p.hostDir), host); id != noName) ids.push_back(id);
    } else {
      int64_t stamp = dosDirStamp(p.hostDir);
      HostNames names;
      if (dirFd < 0 || !dosReadHostNames(dirFd, names)) {
        if (dirFd >= 0) close(dirFd);
        return errPathNotFound;
      }
      dosNameScanned(p.hostDir, stamp, names, ids);
      // Entries without a DOS name or outside the pattern are dropped in
      // place, keeping host order.
      const DirNames& table = namesTableOf(p.hostDir);
      std::erase_if(ids, [&](uint32_t id) {
        return id == noName || !(all || fcbMatch(patFcb, fcbForm(std::string(namesDos(table, id)))));
      });
    }
  }
  int index = takeSlot();
  Search& s = dosSearches.slots[static_cast<size_t>(index)];
  s.drive = p.drive;
  s.hostDir = p.hostDir;
  s.lead = std::move(lead);
  s.table = nameTables.dirs[p.hostDir];
  s.ids = std::move(ids);
  s.mask = attrMask;
  if (!s.ids.empty()) readInfos(s, dirFd);
  if (dirFd >= 0) close(dirFd);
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
