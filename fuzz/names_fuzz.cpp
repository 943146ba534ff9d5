// The name mapper on arbitrary host names: one name per line. Every entry
// gets a distinct valid 8.3 name, and the names hold in a second reading in
// another order.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/names.h"

namespace {

// Aborts, so the fuzzer records the input as a failure.
void check(bool ok) {
  if (!ok) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> names;
  std::unordered_set<std::string> seen;
  size_t start = 0;
  // At most 2000 names are read. A last line without a newline ends the loop, because start then
  // passes the text's end.
  while (start < text.size() && names.size() < 2000) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string name = text.substr(start, end - start);
    start = end + 1;
    // A directory holds each name once, never "." or "..", never a slash.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos || !seen.insert(name).second)
      continue;
    names.push_back(name);
  }
  DirNames table;
  auto none = [](std::string_view) { return false; };
  // Each call packs a fresh batch but uses the one table, so the second reading meets the names
  // the first one assigned. A member with noName becomes an empty string, and the later checks
  // reject it.
  auto assign = [&](const std::vector<std::string>& batch) {
    HostNames packed;
    for (const std::string& name : batch) packed.add(name);
    std::vector<uint32_t> ids;
    assignDosNames(table, packed, none, ids);
    std::vector<std::string> dos;
    for (uint32_t id : ids) dos.emplace_back(id == noName ? std::string_view() : namesDos(table, id));
    return dos;
  };
  std::vector<std::string> first = assign(names);
  std::unordered_set<std::string> unique;
  for (const std::string& dos : first) {
    check(!dos.empty() && isValid83(dos) && dosUpperCase(dos) == dos);
    check(unique.insert(dos).second);
    std::string again;
    check(normalizeDosName(dos, false, again) && again == dos);
    check(fcbForm(dos).size() == 11 && fcbMatch(fcbForm(dos), fcbForm(dos)));
  }
  std::vector<std::string> reversed(names.rbegin(), names.rend());
  std::vector<std::string> second = assign(reversed);
  // The second batch is in reverse order, so its position n-1-i holds names[i]. For names a and b
  // giving A and B, the batch b, a must give B then A.
  for (size_t i = 0; i < names.size(); ++i) check(second[names.size() - 1 - i] == first[i]);
  for (const std::string& name : names) {
    std::string cp;
    // The code page 437 round trip is checked only for names that convert.
    if (hostToCp437(name, cp)) check(cp437ToHost(cp) == name);
    std::string typed;
    if (normalizeDosName(name, true, typed)) check(fcbForm(typed).size() == 11);
  }
  return 0;
}
