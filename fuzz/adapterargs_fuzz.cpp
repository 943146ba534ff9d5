// The archiver adapters' handling of their words: member names one a line,
// a line "--", then the words of a PKUNZIP line after its option. Each word
// selects at most one member; every member a word selects reaches each tool
// as exactly that member, never as an option, a pattern or a list file;
// and no member comes out anywhere but inside the stage.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "adapters/archivers.h"

namespace {

void check(bool ok) {
  if (!ok) abort();
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < text.size() && out.size() < 200) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// unzip's pattern as a literal name: "[c]" is c, "\\" a backslash; any
// other wildcard character or a leading "-" fails the check.
std::string literalOfPattern(const std::string& pattern) {
  check(pattern.empty() || pattern[0] != '-');
  std::string name;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '[') {
      check(i + 2 < pattern.size() && pattern[i + 2] == ']');
      name += pattern[i + 1];
      i += 2;
    } else if (c == '\\') {
      check(i + 1 < pattern.size() && pattern[i + 1] == '\\');
      name += '\\';
      ++i;
    } else {
      check(c != '*' && c != '?');
      name += c;
    }
  }
  return name;
}

bool isInside(const std::string& path) {
  if (path.empty()) return true;  // nothing comes out
  if (path[0] == '/') return false;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> all = lines(std::string(reinterpret_cast<const char*>(data), size));
  std::vector<std::string> members, words;
  bool afterMembers = false;
  for (const std::string& line : all) {
    if (!afterMembers && line == "--") afterMembers = true;
    else (afterMembers ? words : members).push_back(line);
  }

  // The words as PKUNZIP takes them: what is not the target directory is
  // a name, and no name is empty.
  std::vector<std::string> args = {"-x", "/a/x.zip"};
  args.insert(args.end(), words.begin(), words.end());
  ArchiverCall call;
  std::string error;
  check(parseArchiverCall("pkunzip", args, call, error));
  for (const std::string& name : call.names) check(!name.empty());

  for (const std::string& word : call.names) {
    const std::vector<size_t> found = membersNamed(members, word);
    check(found.size() <= 1);
    if (found.empty()) continue;
    const std::string& member = members[found[0]];
    for (ArchiveTool tool : {ArchiveTool::zip, ArchiveTool::lzh, ArchiveTool::arc}) {
      check(isInside(stagedPathOf(tool, member)));
      const std::vector<std::string> out = extractCommand(tool, "/a/x.zip", "/s", {member});
      const std::vector<std::string> gone = removeCommand(tool, "/a/x.zip", "/s", {member});
      const std::vector<std::string> in = addCommand(tool, ArchiveAction::update, "/a/x.zip", "/s", {member});
      switch (tool) {
        case ArchiveTool::zip:
          // unzip: the member, then "-d" and the stage; zip: "./" makes
          // it a path, and -nw keeps wildcards literal.
          check(out.size() == 7 && literalOfPattern(out[4]) == member && out[5] == "-d");
          check(gone.back() == "./" + member && in.back() == "./" + member);
          break;
        case ArchiveTool::lzh:
          // After the archive, lhasa and jlha read names only.
          check(out[2] == "/a/x.zip" && out[3] == member && gone[2] == "/a/x.zip" && gone.back() == member);
          break;
        case ArchiveTool::arc:
          check(out.back() == "./" + member && gone.back() == "./" + member && in.back() == "./" + member);
          break;
      }
    }
  }
  return 0;
}
