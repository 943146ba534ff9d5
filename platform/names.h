// The name mapper of the DOS file services: host names (UTF-8, any length,
// any case) seen as 8.3 DOS names in capitals and code page 437, with
// VFAT-style aliases ("MYREPO~1.TXT") for names that do not fit. Aliases
// stay with their host names for the life of the process.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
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

// --- 8.3 names ----------------------------------------------------------------
// A character DOS accepts in a file name (wildcards excluded).
bool isDosNameChar(uint8_t c);
// True when name (CP437, any case) is a valid 8.3 name: 1-8 characters, and
// optionally a dot and 1-3 characters.
bool isValid83(const std::string& name);
// A name typed or built by a program, as DOS reads it: upper case, the base
// cut to 8 characters and the extension to 3, a trailing dot dropped. With
// wildcards, * and ? are accepted. False for an empty base, several dots or a
// character DOS refuses.
bool normalizeDosName(const std::string& in, bool wildcards, std::string& out);
// The 11-character FCB form of a name or a pattern ("*" fills its field with
// "?"); "." and ".." keep their dots.
std::string fcbForm(const std::string& name);
// DOS search matching: pattern and name in FCB form, "?" matching anything,
// the blank padding included.
bool fcbMatch(const std::string& patternFcb, const std::string& nameFcb);

// --- Per-directory name tables ----------------------------------------------------
// Who holds a DOS name in one host directory.
struct NameClaim {
  std::string host;
  bool alias = false;
};
struct DirNames {
  DirNames() = default;
  // Moved whole, never copied: dosOf points into owner.
  DirNames(DirNames&&) = default;
  DirNames& operator=(DirNames&&) = default;

  // Host name -> its DOS name, the key of its claim in owner: claims are
  // replaced but never dropped, so the key stays where it is, and a large
  // directory does not hold every DOS name twice.
  std::unordered_map<std::string, const std::string*> dosOf;
  std::unordered_map<std::string, NameClaim> owner;  // DOS name -> holder
  // Next alias number to try for a basis ("MYREPO.TXT"), so that many long
  // names sharing a prefix do not search from ~1 every time.
  std::unordered_map<std::string, uint32_t> nextAlias;
  // Modification time of the directory when it was last read whole;
  // scanned is false until it was.
  bool scanned = false;
  int64_t stampSec = 0;
  int64_t stampNsec = 0;
};

// All directories met in this run, by host path.
struct NameTables {
  std::unordered_map<std::string, DirNames> dirs;
};
extern NameTables nameTables;
void namesReset();

// Gives DOS names to host names of one directory. names: the entries in host
// order; isPresent tells whether a host name outside names that holds a
// plain name still exists (a vanished holder hands its name on; aliases are
// never handed on).
// dosNames receives one name per entry, "" for an entry that got none.
// Valid 8.3 names are claimed before aliases are made, in host order.
void assignDosNames(DirNames& table, const std::vector<std::string>& names,
                    const std::function<bool(const std::string&)>& isPresent,
                    std::vector<std::string>& dosNames);
// The alias of a host name for number n ("MYREPO~1.TXT").
std::string aliasFor(const std::string& host, uint32_t n);
// The basis key of a host name's aliases (basis and extension).
std::string aliasBasis(const std::string& host);
