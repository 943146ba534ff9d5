// Directory search (find first / find next) of the DOS file services.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <mutex>
#include <cstring>
#include <system_error>
#include <thread>

#include "platform/dosfs.h"
#include "platform/names.h"
#include "platform/tararchives.h"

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
  int64_t size = 0;
  uint16_t time = 0;  // packed as DOS packs them
  uint16_t date = 0;
  uint8_t attrib = 0;
  bool present = false;  // false: gone since the directory was read
  bool link = false;     // a symbolic link to a directory
};

// One search in progress. The entries matching the pattern are taken from
// the directory at find first, in host order, and looked at there too: the
// status and stored attributes of a large directory are read by several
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

EntryInfo infoOf(int dirFd, const std::string& hostDir, const char* host, bool withStored, DosTimePacker& packer) {
  EntryInfo info;
  struct stat st;
  if (fstatat(dirFd, host, &st, 0) == 0) {
    info.attrib = withStored ? dosAttrAt(dirFd, host, hostDir, st) : dosAttrFrom(host, st, false, 0);
    struct stat own;
    // Only directories are walked into, so only they are asked about.
    if (S_ISDIR(st.st_mode))
      info.link = fstatat(dirFd, host, &own, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(own.st_mode);
    else
      info.size = st.st_size;
  } else if (fstatat(dirFd, host, &st, AT_SYMLINK_NOFOLLOW) == 0) {
    info.attrib = attrArchive;  // a dangling link: an empty file
    if (host[0] == '.') info.attrib |= attrHidden;
  } else {
    return info;
  }
  dosPackTime(packer, st.st_mtim.tv_sec, info.time, info.date);
  info.present = true;
  return info;
}

// Below this many entries a thread costs more than it saves.
constexpr size_t sharedFrom = 512;
constexpr size_t chunk = 256;

// The status and attributes of a directory's entries, read by this thread
// and helpers while the directory itself is still being read: the helpers
// take the names in chunks as they are published. Names and infos never
// move while a chunk is being read: they grow only when no reader works.
struct InfoReading {
  int dirFd = -1;
  const std::string* hostDir = nullptr;
  bool withStored = true;  // false: the stored attributes are read later
  HostNames names;
  std::vector<EntryInfo> infos;
  std::mutex lock;
  std::condition_variable changed;
  size_t published = 0;  // names that may be read
  size_t claimed = 0;    // names a reader has taken
  int working = 0;       // readers inside a chunk
  bool complete = false;  // no more names will come
  std::vector<std::thread> helpers;
};

// Helper threads read through a descriptor of their own: threads sharing
// one would pass its reference count between processors on every call.
enum class Reader { caller, helper };

int ownDirFd(Reader reader, int dirFd) {
  return reader == Reader::helper ? openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
}

// Takes chunks until every name is read; run by every reading thread.
void readClaims(InfoReading& r, Reader reader) {
  int ownFd = ownDirFd(reader, r.dirFd);
  int dirFd = ownFd >= 0 ? ownFd : r.dirFd;
  DosTimePacker packer;
  std::unique_lock hold(r.lock);
  for (;;) {
    r.changed.wait(hold, [&] { return r.claimed < r.published || r.complete; });
    if (r.claimed >= r.published) break;
    size_t from = r.claimed;
    size_t to = std::min(from + chunk, r.published);
    r.claimed = to;
    ++r.working;
    hold.unlock();
    for (size_t i = from; i < to; ++i)
      r.infos[i] = infoOf(dirFd, *r.hostDir, r.names.cStr(i), r.withStored, packer);
    hold.lock();
    if (--r.working == 0) r.changed.notify_all();
  }
  hold.unlock();
  if (ownFd >= 0) close(ownFd);
}

// Room for one more name, waiting for the readers to leave their chunks
// when the storage has to move.
void roomFor(InfoReading& r, std::string_view name) {
  bool poolFull = r.names.pool.size() + name.size() + 1 > r.names.pool.capacity();
  if (!poolFull && r.names.starts.size() < r.names.starts.capacity()) return;
  std::unique_lock hold(r.lock);
  r.changed.wait(hold, [&] { return r.working == 0; });
  if (poolFull) r.names.pool.reserve(2 * (r.names.pool.size() + name.size() + 1));
  r.names.starts.reserve(2 * (r.names.starts.size() + 1));
  // Every name published must find its info in place.
  r.infos.reserve(r.names.starts.capacity());
}

// Helpers beside this thread: one a spare processor, at most three, since
// the reads soon wait on one another in the kernel.
size_t helperLimit() {
  static const size_t limit = std::min<size_t>(3, std::max(std::thread::hardware_concurrency(), 1u) - 1);
  return limit;
}

void publish(InfoReading& r) {
  {
    std::lock_guard hold(r.lock);
    r.infos.resize(r.names.size());  // within its reserve: nothing moves
    r.published = r.names.size();
  }
  r.changed.notify_all();
  // A helper joins for every sharedFrom names, while processors are spare.
  while (r.helpers.size() < helperLimit() && r.published >= sharedFrom * (r.helpers.size() + 1)) {
    try {
      r.helpers.emplace_back(readClaims, std::ref(r), Reader::helper);
    } catch (const std::system_error&) {
      break;  // no thread to be had: those there read them all
    }
  }
}

// Ends the reading: this thread takes what is left, then waits for the helpers.
void finish(InfoReading& r) {
  {
    std::lock_guard hold(r.lock);
    r.complete = true;
  }
  r.changed.notify_all();
  readClaims(r, Reader::caller);
  for (std::thread& helper : r.helpers) helper.join();
}

}  // namespace

// The stored attributes of a large listing, read by helper threads while
// the caller sorts and paints. The helpers use only what the job owns (its
// own copy of the host names and of the directory's descriptor), never the
// shared name table, which the caller keeps using meanwhile.
struct DosLateAttrs {
  int dirFd = -1;
  dev_t device = 0;
  std::string hostDir;
  std::shared_ptr<DirNames> table;
  HostNames names;                // host names as read, in host order
  std::vector<uint32_t> nameAt;   // per listed entry: its host name in names
  std::vector<uint32_t> ids;      // per listed entry: its entry in table
  std::vector<uint8_t> listed;    // per listed entry: the attribute listed
  std::vector<uint8_t> stored;    // per listed entry: stored bits, or noStored
  std::atomic<size_t> claimed{0};
  std::atomic<bool> cancelled{false};
  std::vector<std::thread> helpers;
  bool joined = false;

  static constexpr uint8_t noStored = 0xFF;

  ~DosLateAttrs() {
    cancelled = true;
    for (std::thread& helper : helpers) helper.join();
    if (dirFd >= 0) close(dirFd);
  }
};

namespace {

void readLateClaims(DosLateAttrs& late, Reader reader) {
  const size_t total = late.nameAt.size();
  int ownFd = ownDirFd(reader, late.dirFd);
  int dirFd = ownFd >= 0 ? ownFd : late.dirFd;
  while (!late.cancelled.load(std::memory_order_relaxed)) {
    size_t from = late.claimed.fetch_add(chunk, std::memory_order_relaxed);
    if (from >= total) break;
    size_t to = std::min(from + chunk, total);
    for (size_t k = from; k < to; ++k) {
      uint8_t bits = 0;
      bool has = dosStoredAttrAt(dirFd, late.names.cStr(late.nameAt[k]), late.hostDir, late.device, bits);
      late.stored[k] = has ? bits : DosLateAttrs::noStored;
    }
  }
  if (ownFd >= 0) close(ownFd);
}

// An attribute listed without its stored part, completed by it.
uint8_t withStoredBits(uint8_t listed, uint8_t bits) {
  return static_cast<uint8_t>((listed & ~attrArchive) | bits);
}

// Fills rec with the next entry the mask lets through.
bool fill(Search& s, DosSearchRec& rec) {
  while (s.next < s.size()) {
    size_t at = s.next++;
    uint8_t attrib;
    uint16_t time;
    uint16_t date;
    int64_t size = 0;
    bool link = false;
    bool tarballName = false;
    std::string_view dos;
    if (at < s.lead.size()) {
      const LeadEntry& entry = s.lead[at];
      struct stat st;
      if (entry.kind == LeadKind::dot && !(s.mask & attrDirectory)) continue;
      if (stat(s.hostDir.c_str(), &st) != 0) continue;
      attrib = entry.kind == LeadKind::label ? attrVolume : attrDirectory;
      dosPackTime(st.st_mtim.tv_sec, time, date);
      dos = entry.dos;
    } else {
      size_t k = at - s.lead.size();
      const EntryInfo& info = s.infos[k];
      if (!info.present || (info.attrib & (attrHidden | attrSystem | attrDirectory) & ~s.mask)) continue;
      attrib = info.attrib;
      time = info.time;
      date = info.date;
      size = info.size;
      link = info.link;
      dos = namesDos(*s.table, s.ids[k]);
      tarballName = isTarballHostName(namesHost(*s.table, s.ids[k]));
    }
    rec.attrib = attrib;
    rec.time = time;
    rec.date = date;
    rec.size = size;
    rec.link = link;
    rec.tarballName = tarballName;
    std::memset(rec.name, 0, sizeof rec.name);
    std::memcpy(rec.name, dos.data(), std::min(dos.size(), sizeof rec.name - 1));
    return true;
  }
  return false;
}

// Listings of fewer entries read their stored attributes at once: a helper
// would cost more than it saves.
constexpr size_t lateFrom = sharedFrom;

// Hands the stored attributes of a listing just read to a late job, or
// reads them here when the listing is small.
void startLate(InfoReading& reading, std::vector<uint32_t> nameAt, const std::string& hostDir,
               const std::vector<uint32_t>& ids, std::shared_ptr<DosLateAttrs>& late) {
  struct stat dirStat;
  dev_t device = fstat(reading.dirFd, &dirStat) == 0 ? dirStat.st_dev : 0;
  const int dirFd = ids.size() < lateFrom ? -1 : fcntl(reading.dirFd, F_DUPFD_CLOEXEC, 0);
  if (dirFd < 0) {
    // A small listing, or no descriptor for the job: the attributes are read here.
    for (size_t k = 0; k < ids.size(); ++k) {
      EntryInfo& info = reading.infos[k];
      uint8_t bits = 0;
      if (info.present && dosStoredAttrAt(reading.dirFd, reading.names.cStr(nameAt[k]), hostDir, device, bits))
        info.attrib = withStoredBits(info.attrib, bits);
    }
    return;
  }
  late = std::make_shared<DosLateAttrs>();
  late->dirFd = dirFd;
  late->device = device;
  late->hostDir = hostDir;
  late->table = nameTables.dirs[hostDir];
  late->names = std::move(reading.names);
  late->nameAt = std::move(nameAt);
  late->ids = ids;
  late->listed.resize(ids.size());
  for (size_t k = 0; k < ids.size(); ++k) late->listed[k] = reading.infos[k].attrib;
  late->stored.assign(ids.size(), DosLateAttrs::noStored);
  size_t helpers = std::max<size_t>(helperLimit(), 1);
  for (size_t i = 0; i < helpers; ++i) {
    try {
      late->helpers.emplace_back(readLateClaims, std::ref(*late), Reader::helper);
    } catch (const std::system_error&) {
      break;  // no thread to be had: the caller reads them when it finishes
    }
  }
}

uint16_t findFirst(const std::string& pattern, uint8_t attrMask, DosSearchRec& rec,
                   std::shared_ptr<DosLateAttrs>* late) {
  ResolvedPath p;
  if (uint16_t err = dosResolve(pattern, resolveWildcards, p)) return err;
  const std::string& last = p.parts.back();
  if (last.empty()) return errFileNotFound;
  bool root = p.parts.size() == 1;
  std::string patFcb = fcbForm(last);
  bool all = patFcb == std::string(11, '?');
  std::vector<LeadEntry> lead;
  std::vector<uint32_t> ids;
  InfoReading reading;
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
    reading.dirFd = dirFd;
    reading.hostDir = &p.hostDir;
    const DirNames& table = namesTableOf(p.hostDir);
    bool wholeDirectory = last.find_first_of("*?") != std::string::npos;
    // Without knowing the directory's size, a listing that may be large
    // leaves its stored attributes for later; a small one reads them after all.
    reading.withStored = !(late && wholeDirectory && (attrMask & (attrHidden | attrSystem)) == (attrHidden | attrSystem));
    if (!wholeDirectory) {
      std::string host;
      uint32_t id = dirFd >= 0 && dosLookupName(p.hostDir, last, host) ? namesFindHost(table, host) : noName;
      if (id != noName) {
        ids.push_back(id);
        reading.names.add(host);
      }
    } else {
      // Every name is read while the names are still coming in when the
      // pattern takes them all; otherwise only those it takes, afterwards.
      struct stat st;
      bool opened = dirFd >= 0 && fstat(dirFd, &st) == 0;
      int64_t stamp = opened ? dosStampOf(st) : -1;  // taken before the names are read
      // The directory's size is a guess at its names' room; some file
      // systems give nothing useful, so it is kept within bounds.
      size_t expected = opened && st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0;
      expected = std::clamp<size_t>(expected, 4096, size_t{16} << 20);
      reading.names.pool.reserve(expected);
      reading.names.starts.reserve(expected / 24);
      reading.infos.reserve(reading.names.starts.capacity());
      bool read = opened && dosReadDirNames(
                                    dirFd,
                                    [&](std::string_view name) {
                                      roomFor(reading, name);
                                      reading.names.add(name);
                                    },
                                    [&] {
                                      if (all) publish(reading);
                                    });
      if (!read) {
        finish(reading);
        if (dirFd >= 0) close(dirFd);
        return errPathNotFound;
      }
      dosNameScanned(p.hostDir, stamp, reading.names, ids);
      if (!all) {
        // Entries outside the pattern are dropped before anything is read.
        HostNames kept;
        size_t count = 0;
        for (size_t i = 0; i < ids.size(); ++i) {
          if (ids[i] == noName || !fcbMatch(patFcb, fcbForm(std::string(namesDos(table, ids[i]))))) continue;
          kept.add(reading.names[i]);
          ids[count++] = ids[i];
        }
        ids.resize(count);
        reading.names = std::move(kept);
      }
    }
    if (!all || reading.published == 0) publish(reading);
    finish(reading);
    // Entries without a DOS name are dropped in place, keeping host order.
    std::vector<uint32_t> nameAt;
    if (!reading.withStored) nameAt.reserve(ids.size());
    size_t count = 0;
    for (size_t i = 0; i < ids.size(); ++i) {
      if (ids[i] == noName) continue;
      if (!reading.withStored) nameAt.push_back(static_cast<uint32_t>(i));
      ids[count] = ids[i];
      reading.infos[count++] = reading.infos[i];
    }
    ids.resize(count);
    reading.infos.resize(count);
    if (!reading.withStored) startLate(reading, std::move(nameAt), p.hostDir, ids, *late);
  }
  int index = takeSlot();
  Search& s = dosSearches.slots[static_cast<size_t>(index)];
  s.drive = p.drive;
  s.hostDir = p.hostDir;
  s.lead = std::move(lead);
  s.table = nameTables.dirs[p.hostDir];
  s.ids = std::move(ids);
  s.infos = std::move(reading.infos);
  s.mask = attrMask;
  if (dirFd >= 0) close(dirFd);
  rec.searchSlot = slotId(index);
  if (!fill(s, rec)) {
    release(rec);
    return errFileNotFound;
  }
  if (s.next >= s.size()) release(rec);
  return dosOk;
}

}  // namespace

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

uint16_t dosFindFirst(const std::string& pattern, uint8_t attrMask, DosSearchRec& rec) {
  return findFirst(pattern, attrMask, rec, nullptr);
}

uint16_t dosFindFirstLate(const std::string& pattern, uint8_t attrMask, DosSearchRec& rec,
                          std::shared_ptr<DosLateAttrs>& late) {
  late.reset();
  return findFirst(pattern, attrMask, rec, &late);
}

uint8_t dosLateAttrOf(DosLateAttrs& late, const char* dosName, uint8_t listed) {
  uint32_t id = namesFindDos(*late.table, dosName);
  if (id == noName) return listed;
  uint8_t bits = 0;
  if (!dosStoredAttrAt(late.dirFd, namesHostC(*late.table, id), late.hostDir, late.device, bits)) return listed;
  return withStoredBits(listed, bits);
}

void dosLateAttrsFinish(DosLateAttrs& late, std::vector<DosLateChange>& changed) {
  changed.clear();
  if (!late.joined) {
    readLateClaims(late, Reader::caller);  // this thread helps with what is left
    for (std::thread& helper : late.helpers) helper.join();
    late.helpers.clear();
    late.joined = true;
  }
  for (size_t k = 0; k < late.ids.size(); ++k) {
    if (late.stored[k] == DosLateAttrs::noStored) continue;
    uint8_t complete = withStoredBits(late.listed[k], late.stored[k]);
    if (complete == late.listed[k]) continue;
    DosLateChange change;
    std::string_view dos = namesDos(*late.table, late.ids[k]);
    std::memcpy(change.name, dos.data(), std::min(dos.size(), sizeof change.name - 1));
    change.attrib = complete;
    changed.push_back(change);
  }
}
