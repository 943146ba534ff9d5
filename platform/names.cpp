#include "platform/names.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <unordered_set>
#include <utility>

NameTables nameTables;

void namesReset() { nameTables = NameTables{}; }

DirNames& namesTableOf(const std::string& hostDir) {
  std::shared_ptr<DirNames>& table = nameTables.dirs[hostDir];
  if (!table) table = std::make_shared<DirNames>();
  return *table;
}

void HostNames::add(std::string_view name) {
  starts.push_back(static_cast<uint32_t>(pool.size()));
  pool.append(name);
  pool.push_back('\0');
}

std::string_view HostNames::operator[](size_t i) const {
  size_t end = i + 1 < starts.size() ? starts[i + 1] - 1 : pool.size() - 1;
  return std::string_view(pool).substr(starts[i], end - starts[i]);
}

namespace {

// Unicode of CP437 80h-FFh.
constexpr std::array<uint16_t, 128> highHalf = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Lower and upper case pairs that code page 437 holds both halves of.
constexpr std::array<std::pair<uint8_t, uint8_t>, 8> casePairs = {{
    {0x87, 0x80},
    {0x81, 0x9A},
    {0x82, 0x90},
    {0x84, 0x8E},
    {0x86, 0x8F},
    {0x91, 0x92},
    {0x94, 0x99},
    {0xA4, 0xA5},
}};

int unicodeToCp437(uint32_t cp) {
  if (cp < 0x80) return static_cast<int>(cp);
  for (size_t i = 0; i < highHalf.size(); ++i)
    if (highHalf[i] == cp) return static_cast<int>(0x80 + i);
  return -1;
}

// Decodes one UTF-8 sequence at s[i]; returns its length, 0 when invalid.
size_t decodeUtf8(std::string_view s, size_t i, uint32_t& cp) {
  const auto b = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
  uint8_t c = b(i);
  size_t len;
  uint32_t min;
  if (c < 0x80) {
    cp = c;
    return 1;
  } else if ((c & 0xE0) == 0xC0) {
    len = 2, cp = c & 0x1F, min = 0x80;
  } else if ((c & 0xF0) == 0xE0) {
    len = 3, cp = c & 0x0F, min = 0x800;
  } else if ((c & 0xF8) == 0xF0) {
    len = 4, cp = c & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (i + len > s.size()) return 0;
  for (size_t k = 1; k < len; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b(i + k) & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

// One part (base or extension) of an alias from host bytes, into out: every
// character with no CP437 equivalent (or not UTF-8) as "_", no blanks or
// dots, characters DOS refuses as "_", capitals; at most limit of them.
// Its length.
size_t aliasPart(std::string_view text, char* out, size_t limit) {
  size_t length = 0;
  for (size_t i = 0; i < text.size() && length < limit;) {
    uint32_t cp = 0;
    const size_t len = decodeUtf8(text, i, cp);
    const int converted = len ? unicodeToCp437(cp) : -1;
    i += len ? len : 1;
    const auto c = static_cast<uint8_t>(converted < 0 ? '_' : converted);
    if (c == ' ' || c == '.') continue;
    out[length++] = static_cast<char>(isDosNameChar(c) ? cp437Upper(c) : '_');
  }
  return length;
}

// What an alias is made of: the name's base and its last extension, as
// DOS allows them, worked out once a host name.
struct AliasParts {
  char base[8];
  char ext[4];
  uint32_t baseLen = 0;
  uint32_t extLen = 0;
};

void aliasParts(std::string_view host, AliasParts& parts) {
  // An archive member's path: the alias is made from its last part. Host
  // names of a directory never hold a slash.
  if (size_t slash = host.rfind('/'); slash != std::string_view::npos) host.remove_prefix(slash + 1);
  // A dot byte is always a dot of its own in UTF-8 (never inside a
  // sequence, nor taken into a broken one), so the name can be cut at its
  // dots before it is converted.
  size_t start = host.find_first_not_of('.');
  host = start == std::string_view::npos ? std::string_view() : host.substr(start);
  size_t dot = host.rfind('.');
  parts.baseLen = static_cast<uint32_t>(aliasPart(host.substr(0, dot), parts.base, sizeof parts.base));
  parts.extLen = 0;
  if (dot != std::string_view::npos) parts.extLen = static_cast<uint32_t>(aliasPart(host.substr(dot + 1), parts.ext, 3));
  if (parts.baseLen == 0) parts.base[parts.baseLen++] = '_';
}

// The key under which aliases of the same basis are numbered.
std::string aliasBasis(const AliasParts& parts) {
  std::string basis(parts.base, std::min<size_t>(parts.baseLen, 6));
  basis += '.';
  basis.append(parts.ext, parts.extLen);
  return basis;
}

// The alias for number n ("MYREPO~1.TXT"), into out; its length.
size_t aliasFor(const AliasParts& parts, uint32_t n, char (&out)[12]) {
  char tail[8];
  size_t tailStart = sizeof tail;
  do {
    tail[--tailStart] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0 && tailStart > 1);
  tail[--tailStart] = '~';
  const size_t tailLen = sizeof tail - tailStart;
  const size_t baseLen = std::min<size_t>(parts.baseLen, 8 - std::min<size_t>(tailLen, 7));
  std::memcpy(out, parts.base, baseLen);
  std::memcpy(out + baseLen, tail + tailStart, tailLen);
  size_t length = baseLen + tailLen;
  if (parts.extLen != 0) {
    out[length++] = '.';
    std::memcpy(out + length, parts.ext, parts.extLen);
    length += parts.extLen;
  }
  return length;
}

// The plain DOS name of a host name, or "" when it needs an alias.
std::string plainName(std::string_view host) {
  if (host.empty() || host[0] == '.') return {};
  std::string cp;
  if (std::all_of(host.begin(), host.end(), [](char c) { return static_cast<uint8_t>(c) < 0x80; })) {
    if (host.size() > 12) return {};  // the common case, without a conversion
    cp = host;
  } else if (!hostToCp437(std::string(host), cp)) {
    return {};
  }
  if (!isValid83(cp)) return {};
  for (char& ch : cp) ch = static_cast<char>(cp437Upper(static_cast<uint8_t>(ch)));
  return cp;
}

enum EntryFlags : uint8_t { entryAlias = 1, entryLost = 2 };

size_t hashOf(std::string_view key) { return std::hash<std::string_view>{}(key); }

// The slot of key in an index: where it is, or the free slot it would take.
template <typename KeyOf>
size_t slotOf(const std::vector<uint32_t>& index, std::string_view key, KeyOf keyOf) {
  size_t mask = index.size() - 1;
  for (size_t at = hashOf(key) & mask;; at = (at + 1) & mask)
    if (index[at] == 0 || keyOf(index[at] - 1) == key) return at;
}

// The slot of a key known to be absent: the first free one.
size_t freeSlot(const std::vector<uint32_t>& index, std::string_view key) {
  size_t mask = index.size() - 1;
  size_t at = hashOf(key) & mask;
  while (index[at] != 0) at = (at + 1) & mask;
  return at;
}

// The slot of a host name, or of a DOS name, in the table's index of them.
size_t hostSlotOf(const DirNames& table, std::string_view host) {
  return slotOf(table.byHost, host, [&](uint32_t id) { return namesHost(table, id); });
}

size_t dosSlotOf(const DirNames& table, std::string_view dos) {
  return slotOf(table.byDos, dos, [&](uint32_t id) { return namesDos(table, id); });
}

// Whether the entry in an index slot holds its name: there is one, and it
// is not lost.
bool holdsName(const DirNames& table, uint32_t slot) {
  return slot != 0 && !(table.entries[slot - 1].flags & entryLost);
}

// Both indexes sized for entries.size() + more names at no more than half
// full, so probes stay short.
void growIndexes(DirNames& table, size_t more) {
  size_t want = 16;
  while (want < 2 * (table.entries.size() + more)) want *= 2;
  if (table.byHost.size() >= want) return;
  // The names of an index differ, so each takes the first free slot.
  auto rebuild = [&](std::vector<uint32_t>& index, auto keyOf) {
    std::vector<uint32_t> old = std::move(index);
    index.assign(want, 0);
    for (uint32_t slot : old)
      if (slot) index[freeSlot(index, keyOf(slot - 1))] = slot;
  };
  rebuild(table.byHost, [&](uint32_t id) { return namesHost(table, id); });
  rebuild(table.byDos, [&](uint32_t id) { return namesDos(table, id); });
}

// A new entry giving host the DOS name dos, put in the given slots of the
// indexes (found after the indexes last grew).
uint32_t addEntry(DirNames& table, std::string_view host, std::string_view dos, bool alias, size_t hostSlot,
                  size_t dosSlot) {
  DirNames::Entry entry;
  entry.host = static_cast<uint32_t>(table.pool.size());
  entry.hostLen = static_cast<uint16_t>(host.size());
  table.pool.append(host);
  table.pool.push_back('\0');  // host names go to the system as they are
  if (dos == host) {
    entry.dos = entry.host;  // already in capitals: held once
  } else {
    entry.dos = static_cast<uint32_t>(table.pool.size());
    table.pool.append(dos);
  }
  entry.dosLen = static_cast<uint8_t>(dos.size());
  entry.flags = alias ? entryAlias : 0;
  auto id = static_cast<uint32_t>(table.entries.size());
  table.entries.push_back(entry);
  table.byHost[hostSlot] = id + 1;
  table.byDos[dosSlot] = id + 1;
  return id;
}

// A new entry giving host the first free alias of its basis; hostSlot is
// host's slot, found after the indexes last grew, with room for one more.
uint32_t addAlias(DirNames& table, std::string_view host, size_t hostSlot) {
  AliasParts parts;
  aliasParts(host, parts);
  const std::string basis = aliasBasis(parts);
  const auto counted = table.nextAlias.find(basis);
  uint32_t next = counted == table.nextAlias.end() ? 1 : counted->second;
  for (; next <= 999999; ++next) {
    char alias[12];
    const std::string_view dos(alias, aliasFor(parts, next, alias));
    const size_t dosSlot = dosSlotOf(table, dos);
    if (holdsName(table, table.byDos[dosSlot])) continue;
    // Most bases give one alias only: their count starts once ~1 is taken.
    if (next > 1) table.nextAlias.insert_or_assign(counted, basis, next + 1);
    return addEntry(table, host, dos, true, hostSlot, dosSlot);
  }
  return noName;
}

}  // namespace

bool hostToCp437(const std::string& host, std::string& cp437) {
  cp437.clear();
  for (size_t i = 0; i < host.size();) {
    uint32_t cp = 0;
    size_t len = decodeUtf8(host, i, cp);
    if (len == 0) return false;
    int c = unicodeToCp437(cp);
    if (c < 0) return false;
    cp437 += static_cast<char>(c);
    i += len;
  }
  return true;
}

std::string cp437ToHost(const std::string& cp437) {
  std::string out;
  for (char ch : cp437) {
    auto c = static_cast<uint8_t>(ch);
    uint32_t cp = c < 0x80 ? c : highHalf[c - 0x80];
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

uint8_t cp437Upper(uint8_t c) {
  if (c >= 'a' && c <= 'z') return static_cast<uint8_t>(c - 32);
  if (c < 0x80) return c;
  for (auto [lower, upper] : casePairs)
    if (c == lower) return upper;
  return c;
}

uint8_t cp437Lower(uint8_t c) {
  if (c >= 'A' && c <= 'Z') return static_cast<uint8_t>(c + 32);
  for (auto [lower, upper] : casePairs)
    if (c == upper) return lower;
  return c;
}

std::string dosUpperCase(const std::string& text) {
  std::string out = text;
  for (char& ch : out) ch = static_cast<char>(cp437Upper(static_cast<uint8_t>(ch)));
  return out;
}

std::string dosLowerCase(const std::string& text) {
  std::string out = text;
  for (char& ch : out) ch = static_cast<char>(cp437Lower(static_cast<uint8_t>(ch)));
  return out;
}

std::string hostNameKey(std::string_view host) {
  std::string key;
  if (!hostToCp437(std::string(host), key)) {
    // Apart from every converted name: a host name holds no NUL.
    key.assign(1, '\0');
    key += host;
    for (char& ch : key)
      if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
    return key;
  }
  for (char& ch : key) ch = static_cast<char>(cp437Upper(static_cast<uint8_t>(ch)));
  return key;
}

// Every byte DOS takes in a file name, looked up once a character because
// names are checked character by character by the thousand.
constexpr std::array<bool, 256> dosNameChars = [] {
  std::array<bool, 256> table{};
  for (size_t c = 0x20; c < table.size(); ++c) table[c] = c != 0x7F;
  for (char refused : std::string_view(" \"*+,./:;<=>?[\\]|")) table[static_cast<uint8_t>(refused)] = false;
  return table;
}();

bool isDosNameChar(uint8_t c) { return dosNameChars[c]; }

bool isValid83(std::string_view name) {
  size_t dot = name.find('.');
  size_t baseLen = dot == std::string::npos ? name.size() : dot;
  if (baseLen == 0 || baseLen > 8) return false;
  if (dot != std::string::npos) {
    size_t extLen = name.size() - dot - 1;
    if (extLen == 0 || extLen > 3) return false;
  }
  for (size_t i = 0; i < name.size(); ++i)
    if (i != dot && !isDosNameChar(static_cast<uint8_t>(name[i]))) return false;
  return true;
}

bool normalizeDosName(std::string_view in, bool wildcards, std::string& out) {
  out.clear();
  const size_t dot = in.find('.');
  if (dot != std::string::npos && in.find('.', dot + 1) != std::string::npos) return false;
  const size_t baseLength = dot == std::string::npos ? in.size() : dot;
  if (baseLength == 0) return false;
  for (size_t i = 0; i < in.size(); ++i) {
    const auto c = static_cast<uint8_t>(in[i]);
    if (i != dot && !isDosNameChar(c) && !(wildcards && (c == '*' || c == '?'))) return false;
  }
  // Every path a call names passes here: the name is built in place.
  char name[12];
  size_t length = 0;
  const auto upper = [&](size_t from, size_t count) {
    for (size_t i = from; i < from + count; ++i)
      name[length++] = static_cast<char>(cp437Upper(static_cast<uint8_t>(in[i])));
  };
  upper(0, std::min<size_t>(baseLength, 8));
  if (dot != std::string::npos && dot + 1 < in.size()) {
    name[length++] = '.';
    upper(dot + 1, std::min<size_t>(in.size() - dot - 1, 3));
  }
  out.assign(name, length);
  return true;
}

std::string fcbForm(const std::string& name) {
  if (name == "." || name == "..") return name + std::string(11 - name.size(), ' ');
  std::string fcb(11, ' ');
  size_t dot = name.find('.');
  const auto fill = [&](const std::string& part, size_t at, size_t width) {
    for (size_t i = 0; i < part.size() && i < width; ++i) {
      if (part[i] == '*') {
        std::fill(fcb.begin() + static_cast<long>(at + i), fcb.begin() + static_cast<long>(at + width), '?');
        return;
      }
      fcb[at + i] = part[i];
    }
  };
  fill(name.substr(0, dot), 0, 8);
  if (dot != std::string::npos) fill(name.substr(dot + 1), 8, 3);
  return fcb;
}

bool fcbMatch(const std::string& patternFcb, const std::string& nameFcb) {
  for (size_t i = 0; i < 11; ++i)
    if (patternFcb[i] != '?' && patternFcb[i] != nameFcb[i]) return false;
  return true;
}

std::string_view namesHost(const DirNames& table, uint32_t id) {
  const DirNames::Entry& e = table.entries[id];
  return std::string_view(table.pool).substr(e.host, e.hostLen);
}

const char* namesHostC(const DirNames& table, uint32_t id) { return table.pool.c_str() + table.entries[id].host; }

std::string_view namesDos(const DirNames& table, uint32_t id) {
  const DirNames::Entry& e = table.entries[id];
  return std::string_view(table.pool).substr(e.dos, e.dosLen);
}

uint32_t namesFindHost(const DirNames& table, std::string_view host) {
  if (table.byHost.empty()) return noName;
  uint32_t slot = table.byHost[hostSlotOf(table, host)];
  return holdsName(table, slot) ? slot - 1 : noName;
}

uint32_t namesFindDos(const DirNames& table, std::string_view dos) {
  if (table.byDos.empty()) return noName;
  uint32_t slot = table.byDos[dosSlotOf(table, dos)];
  return holdsName(table, slot) ? slot - 1 : noName;
}

void namesReserve(DirNames& table, size_t n) {
  table.entries.reserve(table.entries.size() + n);
  table.pool.reserve(table.pool.size() + n * 24);  // a name, its NUL and a DOS name, as a rule
  growIndexes(table, n);
}

void assignDosNames(DirNames& table, const HostNames& names,
                    const std::function<bool(std::string_view)>& isPresent, std::vector<uint32_t>& ids) {
  ids.assign(names.size(), noName);
  std::vector<size_t> needAlias;
  std::unordered_set<std::string_view> inBatch;
  // A directory's first reading meets no known host: each name is looked
  // for once, under its DOS name.
  bool fresh = table.entries.empty();
  for (size_t i = 0; i < names.size(); ++i) {
    std::string_view host = names[i];
    growIndexes(table, 1);  // the slots found below stay where they are
    size_t hostSlot = fresh ? freeSlot(table.byHost, host) : hostSlotOf(table, host);
    if (uint32_t known = table.byHost[hostSlot]; holdsName(table, known)) {
      ids[i] = known - 1;
      continue;
    }
    std::string plain = plainName(host);
    if (plain.empty()) {
      needAlias.push_back(i);
      continue;
    }
    size_t dosSlot = dosSlotOf(table, plain);
    if (uint32_t holder = table.byDos[dosSlot]; holdsName(table, holder)) {
      // A plain name passes to a new spelling only when its holder is gone.
      std::string_view held = namesHost(table, holder - 1);
      if (inBatch.empty())
        for (size_t k = 0; k < names.size(); ++k) inBatch.insert(names[k]);
      if ((table.entries[holder - 1].flags & entryAlias) || inBatch.count(held) || isPresent(held)) {
        needAlias.push_back(i);
        continue;
      }
      table.entries[holder - 1].flags |= entryLost;
    }
    ids[i] = addEntry(table, host, plain, false, hostSlot, dosSlot);
  }
  for (size_t i : needAlias) {
    growIndexes(table, 1);  // the slot found below stays where it is
    ids[i] = addAlias(table, names[i], hostSlotOf(table, names[i]));
  }
}


uint32_t assignDosName(DirNames& table, std::string_view host) {
  growIndexes(table, 1);  // the slots found below stay where they are
  const size_t hostSlot = hostSlotOf(table, host);
  if (uint32_t known = table.byHost[hostSlot]; holdsName(table, known)) return known - 1;
  const std::string plain = plainName(host);
  if (!plain.empty()) {
    const size_t dosSlot = dosSlotOf(table, plain);
    // Every holder stays, so a plain name already held is never handed on.
    if (!holdsName(table, table.byDos[dosSlot]))
      return addEntry(table, host, plain, false, hostSlot, dosSlot);
  }
  return addAlias(table, host, hostSlot);
}
