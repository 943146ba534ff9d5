// The name mapper of the DOS file services: host names (UTF-8, any length,
// any case) seen as 8.3 DOS names in capitals and code page 437, with
// VFAT-style aliases ("MYREPO~1.TXT") for names that do not fit. Aliases
// stay with their host names for the life of the process.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// --- Code page 437 ----------------------------------------------------------
// Host name (UTF-8) to CP437; false when it is not UTF-8 or a character has
// no CP437 equivalent.
bool hostToCp437(const std::string& host, std::string& cp437);
// CP437 to UTF-8 (bytes below 80h are taken as ASCII).
std::string cp437ToHost(const std::string& cp437);
uint8_t cp437Upper(uint8_t c);
uint8_t cp437Lower(uint8_t c);
std::string dosUpperCase(const std::string& text);
std::string dosLowerCase(const std::string& text);
// A host name (UTF-8) as names are compared without regard to case: the
// code page 437 capitals of its characters ("Ärger.txt" and "ärger.txt" are
// one name); a name that code page 437 cannot hold keeps its bytes, ASCII
// letters in capitals.
std::string hostNameKey(std::string_view host);

// --- 8.3 names ----------------------------------------------------------------
// A character DOS accepts in a file name (wildcards excluded).
bool isDosNameChar(uint8_t c);
// True when name (CP437, any case) is a valid 8.3 name: 1-8 characters, and
// optionally a dot and 1-3 characters.
bool isValid83(std::string_view name);
// A name typed or built by a program, as DOS reads it: upper case, the base
// cut to 8 characters and the extension to 3, a trailing dot dropped. With
// wildcards, * and ? are accepted. False for an empty base, several dots or a
// character DOS refuses.
bool normalizeDosName(std::string_view in, bool wildcards, std::string& out);
// The 11-character FCB form of a name or a pattern ("*" fills its field with
// "?"); "." and ".." keep their dots.
std::string fcbForm(const std::string& name);
// DOS search matching: pattern and name in FCB form, "?" matching anything,
// the blank padding included.
bool fcbMatch(const std::string& patternFcb, const std::string& nameFcb);

// --- Per-directory name tables ----------------------------------------------------
constexpr uint32_t noName = UINT32_MAX;

// Host names as one read of a directory gives them, packed one after
// another so that a large directory costs one allocation, not one a name.
struct HostNames {
  std::string pool;              // every name followed by a NUL
  std::vector<uint32_t> starts;  // where each name begins in pool

  void add(std::string_view name);
  size_t size() const { return starts.size(); }
  const char* cStr(size_t i) const { return pool.data() + starts[i]; }
  std::string_view operator[](size_t i) const;
};

// The DOS names given in one host directory. Entries are only ever added,
// so an entry's id stays valid for the life of the table: a host that loses
// its plain name to a new spelling keeps its entry, marked lost.
struct DirNames {
  struct Entry {
    uint32_t host = 0;  // offsets into pool
    uint32_t dos = 0;
    uint16_t hostLen = 0;
    uint8_t dosLen = 0;
    uint8_t flags = 0;
  };
  std::string pool;
  std::vector<Entry> entries;
  // Open-addressing indexes holding entry id + 1 (0: free): host name ->
  // its latest entry, DOS name -> its latest holder.
  std::vector<uint32_t> byHost;
  std::vector<uint32_t> byDos;
  // Next alias number to try for a basis ("MYREPO.TXT"), so that many long
  // names sharing a prefix do not search from ~1 every time. A DOS name
  // once held stays held, so every alias below the count is taken and the
  // search gives what one from ~1 would. A basis with no count starts at ~1.
  std::unordered_map<std::string, uint32_t> nextAlias;
  // Modification time of the directory when it was last read whole;
  // scanned is false until it was.
  bool scanned = false;
  int64_t stampSec = 0;
  int64_t stampNsec = 0;
};

std::string_view namesHost(const DirNames& table, uint32_t id);
// The host name with its closing NUL, for the system's calls.
const char* namesHostC(const DirNames& table, uint32_t id);
std::string_view namesDos(const DirNames& table, uint32_t id);
// The entry that gives host its DOS name, or noName.
uint32_t namesFindHost(const DirNames& table, std::string_view host);
// The entry holding a DOS name, or noName.
uint32_t namesFindDos(const DirNames& table, std::string_view dos);
// Room for n more names without growing.
void namesReserve(DirNames& table, size_t n);

// All directories met in this run, by host path. A table is shared with the
// searches that still walk it, so dropping it here never pulls names from
// under them.
struct NameTables {
  std::unordered_map<std::string, std::shared_ptr<DirNames>> dirs;
};
extern NameTables nameTables;
void namesReset();
// The table of a host directory, made empty on first use.
DirNames& namesTableOf(const std::string& hostDir);

// Gives DOS names to host names of one directory. names: the entries in host
// order; isPresent tells whether a host name outside names that holds a
// plain name still exists (a vanished holder hands its name on; aliases are
// never handed on).
// ids receives each entry's id in the table, noName for an entry that got
// no name. Valid 8.3 names are claimed before aliases are made, in host order.
void assignDosNames(DirNames& table, const HostNames& names,
                    const std::function<bool(std::string_view)>& isPresent, std::vector<uint32_t>& ids);
// Gives one more host name its DOS name among names that all stay (an
// archive's members, one by one in archive order): the entry it already
// has, else its plain name unless that is held, else an alias. The same
// as assignDosNames with a batch of one name and isPresent always true;
// noName when no alias is left.
uint32_t assignDosName(DirNames& table, std::string_view host);
