#include "adapters/archivers.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <unordered_map>
#include <unordered_set>

#include "adapters/toolrun.h"
#include "platform/archives.h"
#include "platform/dos.h"
#include "platform/dosfs.h"
#include "platform/names.h"

namespace {

// arc asks questions on a terminal and loops on an exhausted input; it
// gets an endless "n" and this long to finish.
constexpr int arcTimeLimitSeconds = 300;
// zip's exit code when -u found nothing newer to take.
constexpr int zipNothingToDo = 12;
// unzip's exit code for warnings only: everything was extracted.
constexpr int unzipWarnings = 1;
// Member names handed to one extraction run at most, so that a long
// explicit list never passes the system's limit for arguments.
constexpr size_t namesPerRun = 512;
// ZIP local header: general purpose flags, bit 0 for an encrypted member.
constexpr uint64_t zipFlagsOffset = 6;
constexpr uint16_t zipEncryptedFlag = 0x0001;

// --- Messages ------------------------------------------------------------------

// Every failure is one sentence for the user; the first one written is the
// first line VELTRANO shows.
void complain(const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); }

// What a tool said, after the adapter's own sentence: its first lines,
// without blank ones and without lhasa's report of each file that came
// out well.
constexpr int toolLinesShown = 20;

void echoOutput(const ToolResult& result) {
  std::string line;
  int shown = 0;
  for (char c : result.output + "\n") {
    if (c != '\n' && c != '\r') {
      line += c;
      continue;
    }
    const bool wellDone = line.find("\t- Melt") != std::string::npos || line.find("\t- Extract") != std::string::npos;
    if (!wellDone && line.find_first_not_of(" \t") != std::string::npos && shown++ < toolLinesShown)
      complain("  " + line);
    line.clear();
  }
}

bool isFullDiskError(int error) { return error == ENOSPC || error == EFBIG || error == EDQUOT; }

// Why a tool failed, in a few words.
std::string toolFailure(const std::string& tool, const ToolResult& result) {
  if (result.missing) return tool + ": program not found";
  const std::string& out = result.output;
  if (out.find("No space left") != std::string::npos || out.find("File too large") != std::string::npos ||
      out.find("disk full") != std::string::npos)
    return "the disk is full";
  if (result.timedOut) return tool + " did not finish";
  return tool + " failed";
}

const char* toolName(ArchiveTool tool, bool packing) {
  switch (tool) {
    case ArchiveTool::zip:
      return packing ? "zip" : "unzip";
    case ArchiveTool::lzh:
      return packing ? "jlha" : "lhasa";
    case ArchiveTool::arc:
      return "arc";
  }
  return "";
}

// --- Words and paths --------------------------------------------------------

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

std::string lowerAscii(std::string text) {
  for (char& c : text) c = lowerAscii(c);
  return text;
}

bool hasDrive(const std::string& word) {
  return word.size() >= 2 && word[1] == ':' && std::isalpha(static_cast<unsigned char>(word[0]));
}

// A word that is a path, never a name a window shows.
bool isPathWord(const std::string& word) { return word.find_first_of("/\\:") != std::string::npos; }

bool isAllWord(const std::string& word) { return word == "*.*" || word == "*"; }

std::string baseName(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  const size_t slash = p.find_last_of('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

std::string dirName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string currentDirectory() {
  char* cwd = getcwd(nullptr, 0);
  std::string here = cwd ? cwd : ".";
  free(cwd);
  return here;
}

std::string absolute(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  return currentDirectory() + "/" + path;
}

// A word as a host path: a DOS path (a drive or a backslash) through the
// drive map, anything else as it stands; "" for a DOS path that leads
// nowhere.
std::string hostPathOf(const std::string& word) {
  if (!hasDrive(word) && word.find('\\') == std::string::npos) return word;
  std::string host;
  return dosToHostPath(word, host) == dosOk ? host : std::string();
}

// A word as DOS reads it: code page 437 when it came as UTF-8.
std::string dosWordOf(const std::string& word) {
  std::string cp;
  return hostToCp437(word, cp) ? cp : word;
}

bool lexists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

bool isDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isRegularFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::vector<std::string> entriesOf(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

void removeTree(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return;
  if (S_ISDIR(st.st_mode)) {
    for (const std::string& entry : entriesOf(path)) removeTree(path + "/" + entry);
    rmdir(path.c_str());
  } else {
    unlink(path.c_str());
  }
}

// A private folder inside dir, so that what is made there reaches its
// place by a rename; "" when dir takes none.
std::string makeStage(const std::string& dir) {
  std::string pattern = (dir.empty() ? std::string(".") : dir) + "/.veltrano-XXXXXX";
  if (!mkdtemp(pattern.data())) return {};
  return absolute(pattern);
}

// Removes the stage folder however the step ends, a stop signal included:
// the tool is ended first and the step unwinds to here.
struct StageGuard {
  std::string path;
  StageGuard() = default;
  StageGuard(const StageGuard&) = delete;
  StageGuard& operator=(const StageGuard&) = delete;
  ~StageGuard() {
    if (!path.empty()) removeTree(path);
  }
};

bool syncPath(const std::string& path, int flags) {
  const int fd = open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = fsync(fd) == 0 || errno == EINVAL;
  close(fd);
  return ok;
}

// A copy of from at to, on the disk when it returns; false with errno set.
bool copyFile(const std::string& from, const std::string& to) {
  const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (out < 0) {
    close(in);
    return false;
  }
  std::vector<char> buffer(1 << 16);
  bool ok = true;
  for (;;) {
    if (stopSignal()) {
      ok = false;
      errno = EINTR;
      break;
    }
    const ssize_t got = read(in, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      ok = got == 0;
      break;
    }
    for (ssize_t done = 0; ok && done < got;) {
      const ssize_t put = write(out, buffer.data() + done, static_cast<size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      ok = put > 0;
      done += put > 0 ? put : 0;
    }
    if (!ok) break;
  }
  const int saved = errno;
  ok = ok && fsync(out) == 0;
  const int syncError = errno;
  close(in);
  close(out);
  errno = ok ? 0 : (saved ? saved : syncError);
  return ok;
}

// Read-only as DOS sees it (the owner's write bit) or as the system does.
bool isReadOnly(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return false;
  return !(st.st_mode & S_IWUSR) || access(path.c_str(), W_OK) != 0;
}

// --- Listing ------------------------------------------------------------------

std::string lastComponent(const std::string& member) {
  const size_t slash = member.find_last_of("/\\");
  return slash == std::string::npos ? member : member.substr(slash + 1);
}

bool isFolderMember(const std::string& member) {
  return member.empty() || member.back() == '/' || member.back() == '\\';
}

// An archive's members, the names a listing shows for them, and the
// lookups the words need, each made once: one call names many members.
struct Listing {
  explicit Listing(const std::vector<std::string>& names) : members(names) {}
  const std::vector<std::string>& members;
  std::vector<std::string> shown;
  std::unordered_map<std::string, size_t> byShown;  // DOS name -> first member
  std::unordered_map<std::string, size_t> byName;   // stored name -> first member
  std::unordered_map<std::string, std::vector<size_t>> byKey;      // without regard to case
  std::unordered_map<std::string, std::vector<size_t>> byLastKey;  // last part, the same
  bool made = false;
};

void makeLookups(Listing& listing) {
  if (listing.made) return;
  listing.made = true;
  listing.shown = memberDosNames(listing.members);
  for (size_t i = 0; i < listing.members.size(); ++i) {
    const std::string& name = listing.members[i];
    if (!listing.shown[i].empty()) listing.byShown.emplace(listing.shown[i], i);
    listing.byName.emplace(name, i);
    if (isFolderMember(name)) continue;
    listing.byKey[hostNameKey(name)].push_back(i);
    listing.byLastKey[hostNameKey(lastComponent(name))].push_back(i);
  }
}

// The one member a word names; npos for none.
size_t memberNamed(Listing& listing, const std::string& word) {
  makeLookups(listing);
  const auto shown = listing.byShown.find(dosUpperCase(dosWordOf(word)));
  if (shown != listing.byShown.end()) return shown->second;
  const auto stored = listing.byName.find(word);
  if (stored != listing.byName.end() && !isFolderMember(word)) return stored->second;
  return std::string::npos;
}

// Where a member can go: a name that makes no path outside the folder.
bool isSafeRelativePath(const std::string& path) {
  if (path.empty() || path[0] == '/') return false;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return path.find('\0') == std::string::npos;
}

// Whether another entry beside path has its name but for case: then a
// file's name is only ever its own exact spelling. Each folder is read
// once per call.
struct TwinFinder {
  std::unordered_map<std::string, std::unordered_map<std::string, int>> byFolder;
  bool hasTwin(const std::string& path) {
    const std::string dir = dirName(path);
    auto [it, fresh] = byFolder.try_emplace(dir);
    if (fresh)
      for (const std::string& entry : entriesOf(dir)) ++it->second[hostNameKey(entry)];
    const auto found = it->second.find(hostNameKey(baseName(path)));
    return found != it->second.end() && found->second > 1;
  }
};

std::string memberNameFor(ArchiveTool tool, Listing& listing, const std::string& hostFile, bool hasTwin) {
  makeLookups(listing);
  const std::string name = baseName(hostFile);
  auto usable = [&](size_t i) { return isSafeRelativePath(listing.members[i]); };
  if (const auto it = listing.byName.find(name); it != listing.byName.end() && usable(it->second))
    return listing.members[it->second];
  // A file named like the alias a listing shows for a member is that
  // member's copy.
  if (const auto it = listing.byShown.find(dosUpperCase(dosWordOf(name)));
      it != listing.byShown.end() && usable(it->second) &&
      hostNameKey(cp437ToHost(listing.shown[it->second])) != hostNameKey(lastComponent(listing.members[it->second])))
    return listing.members[it->second];
  // Else names are the same without regard to case, unless case is all
  // that tells the file from its twin.
  for (const auto* lookup : {&listing.byKey, &listing.byLastKey}) {
    const auto it = lookup->find(hostNameKey(name));
    if (!hasTwin && it != lookup->end() && it->second.size() == 1 && usable(it->second[0]))
      return listing.members[it->second[0]];
  }
  if (tool == ArchiveTool::arc && !isValid83(dosWordOf(name))) {
    std::string dos;
    if (dosFromHostPath(hostFile, dos) == dosOk) return cp437ToHost(dos.substr(dos.find_last_of('\\') + 1));
  }
  return name;
}

// The archive's members; false, with the reason on standard error, when
// the archive cannot be read.
bool readMembers(const ArchiverCall& call, const std::string& archive, std::vector<ArchiveMember>& members) {
  const int type = call.tool == ArchiveTool::zip ? archiveZip : call.tool == ArchiveTool::lzh ? archiveLzh : archiveArc;
  // A damaged archive is not worked on at all.
  if (isRegularFile(archive) && walkArchiveFile(type, archive, members) == WalkResult::complete) return true;
  complain("Archive " + call.archiveWord + " cannot be read");
  return false;
}

std::vector<std::string> namesOf(const std::vector<ArchiveMember>& members) {
  std::vector<std::string> names;
  names.reserve(members.size());
  for (const ArchiveMember& member : members) names.push_back(member.name);
  return names;
}

// The members the words name, each once, in archive order; a word that
// names none is reported and leaves unmatched set.
std::vector<size_t> wantedMembers(Listing& listing, const std::vector<std::string>& words, bool& unmatched) {
  std::vector<size_t> wanted;
  std::vector<bool> seen(listing.members.size());
  unmatched = false;
  for (const std::string& word : words) {
    const size_t found = memberNamed(listing, word);
    if (found == std::string::npos) {
      complain(word + " is not in the archive");
      unmatched = true;
    } else if (!seen[found]) {
      seen[found] = true;
      wanted.push_back(found);
    }
  }
  std::sort(wanted.begin(), wanted.end());
  return wanted;
}

ToolRun toolRun(ArchiveTool tool, std::vector<std::string> argv, const std::string& cwd) {
  ToolRun run;
  run.argv = std::move(argv);
  run.cwd = cwd;
  if (tool == ArchiveTool::arc) {
    run.answerNo = true;
    run.timeLimitSeconds = arcTimeLimitSeconds;
  }
  return run;
}

// --- Extracting -------------------------------------------------------------

bool isEncrypted(const std::string& archive, const ArchiveMember& member) {
  const int fd = open(archive.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  uint8_t flags[2] = {0, 0};
  const bool read = pread(fd, flags, 2, static_cast<off_t>(member.offset + zipFlagsOffset)) == 2;
  close(fd);
  return read && ((flags[0] | flags[1] << 8) & zipEncryptedFlag);
}

// The entries of the destination, found by exact name and without regard
// to case, kept current as files come in.
struct Destination {
  std::string dir;
  std::unordered_set<std::string> names;
  // Without regard to case: the entry, or "" where case twins share it.
  std::unordered_map<std::string, std::string> byKey;

  explicit Destination(const std::string& path) : dir(path) {
    for (const std::string& name : entriesOf(path)) add(name);
  }
  void add(const std::string& name) {
    if (!names.insert(name).second) return;
    const auto [it, fresh] = byKey.emplace(hostNameKey(name), name);
    if (!fresh) it->second.clear();
  }
  // The entry a file named name replaces: that name, else the one entry of
  // another case, which keeps its spelling; "" for none (case twins are
  // each only their own spelling).
  std::string existing(const std::string& name) const {
    if (names.count(name)) return name;
    const auto it = byKey.find(hostNameKey(name));
    return it == byKey.end() ? std::string() : it->second;
  }
};

// Moves a completely extracted file into the destination under name. With
// onlyNewer an existing file stays unless the extracted one is newer. A
// folder or a read-only file is never replaced. False, reported, when the
// file could not go in.
bool placeFile(const std::string& staged, Destination& dest, const std::string& name, bool onlyNewer) {
  std::string target = dest.existing(name);
  if (target.empty()) target = name;
  const std::string path = dest.dir + "/" + target;
  struct stat st;
  if (lstat(path.c_str(), &st) == 0) {
    struct stat followed;
    if (S_ISDIR(st.st_mode) || (S_ISLNK(st.st_mode) && stat(path.c_str(), &followed) == 0 && S_ISDIR(followed.st_mode))) {
      complain(target + " is a folder: not replaced");
      return false;
    }
    struct stat from;
    if (onlyNewer && stat(path.c_str(), &followed) == 0 && stat(staged.c_str(), &from) == 0 &&
        from.st_mtime <= followed.st_mtime)
      return true;
    if (isReadOnly(path)) {
      complain(target + " is read-only: not replaced");
      return false;
    }
  }
  if (rename(staged.c_str(), path.c_str()) != 0) {
    complain(target + " could not be written: " + std::strerror(errno));
    return false;
  }
  dest.add(target);
  return true;
}

// One member on its way out.
struct Outgoing {
  size_t index;
  std::string staged;  // where the tool puts it inside its folder
  size_t round = 0;    // members of one round never share a staged path
  bool failedRun = false;
};

// Whether the tool's output says that the file at path failed: arc warns
// "File NAME fails CRC check", lhasa ends the line of a file that did not
// come out well with anything but "- Melted" (or "- Extracted"), unzip
// names a bad file only to complain about it.
bool reportedBad(ArchiveTool tool, const std::string& output, const std::string& roundDir, const std::string& path) {
  const std::string needle = tool == ArchiveTool::arc ? "File " + path + " fails" : roundDir + "/" + path;
  for (size_t at = output.find(needle); at != std::string::npos; at = output.find(needle, at + 1)) {
    const std::string_view after = std::string_view(output).substr(at + needle.size());
    if (tool == ArchiveTool::arc) return true;
    if (tool == ArchiveTool::lzh) {
      if (after.substr(0, 3) != "\t- ") continue;
      const std::string_view word = after.substr(3);
      if (word.substr(0, 4) != "Melt" && word.substr(0, 7) != "Extract") return true;
    } else if (after.empty() || std::strchr(" \t\r\n", after[0])) {
      return true;
    }
  }
  return false;
}

int extract(const ArchiverCall& call) {
  const std::string archive = absolute(call.archive);
  std::vector<ArchiveMember> members;
  if (!readMembers(call, archive, members)) return 1;
  const std::string dir = call.directoryWord.empty() ? currentDirectory() : absolute(call.directory);
  if (call.directory.empty() ? !call.directoryWord.empty() : !isDirectory(dir)) {
    complain("Destination " + call.directoryWord + " does not exist");
    return 1;
  }
  const std::vector<std::string> names = namesOf(members);
  Listing listing(names);
  makeLookups(listing);
  bool failed = false;
  std::vector<size_t> wanted;
  if (call.names.empty()) {
    for (size_t i = 0; i < names.size(); ++i)
      if (!isFolderMember(names[i])) wanted.push_back(i);
  } else {
    wanted = wantedMembers(listing, call.names, failed);
    if (wanted.empty()) return 1;
  }
  const auto shownName = [&](size_t i) { return cp437ToHost(listing.shown[i]); };

  // Members that cannot come out safely are skipped: encrypted ones (no
  // one is asked for a password), names that leave nothing, and a file
  // whose path is also a folder of another member (a link there would
  // lead the other one outside).
  std::vector<Outgoing> out;
  std::unordered_set<std::string> folders;
  const auto keyOf = [&](const std::string& staged) {
    return call.tool == ArchiveTool::lzh ? lowerAscii(staged) : staged;
  };
  for (size_t i : wanted) {
    const std::string staged = stagedPathOf(call.tool, names[i]);
    if (call.tool == ArchiveTool::zip && isEncrypted(archive, members[i])) {
      complain(shownName(i) + " is encrypted: skipped");
      failed = true;
    } else if (staged.empty() || names[i].find('\0') != std::string::npos) {
      complain(shownName(i) + " has no usable name: skipped");
      failed = true;
    } else {
      out.push_back({i, staged});
      const std::string key = keyOf(staged);
      for (size_t slash = key.find('/'); slash != std::string::npos; slash = key.find('/', slash + 1))
        folders.insert(key.substr(0, slash));
    }
  }
  std::unordered_map<std::string, size_t> uses;
  std::vector<Outgoing> kept;
  size_t rounds = 0;
  for (Outgoing& o : out) {
    const std::string key = keyOf(o.staged);
    if (folders.count(key)) {
      complain(shownName(o.index) + " is also a folder in the archive: skipped");
      failed = true;
      continue;
    }
    o.round = uses[key]++;
    rounds = std::max(rounds, o.round + 1);
    kept.push_back(o);
  }
  if (kept.empty()) return failed ? 1 : 0;

  StageGuard stage;
  stage.path = makeStage(dir);
  const std::string link = stage.path + "/in";
  // arc refuses long paths: it reads the archive through a link in the
  // stage and runs in the folder it extracts into.
  if (stage.path.empty() || (call.tool == ArchiveTool::arc && symlink(archive.c_str(), link.c_str()) != 0)) {
    complain("Destination " + (call.directoryWord.empty() ? dir : call.directoryWord) + " cannot be written");
    return 1;
  }
  // The whole archive in one run when nothing is left out; else each round
  // names its members.
  const bool whole = call.names.empty() && kept.size() == wanted.size() && rounds == 1;
  std::vector<ToolResult> results(rounds);
  for (size_t r = 0; r < rounds; ++r) {
    const std::string into = stage.path + "/" + std::to_string(r);
    if (mkdir(into.c_str(), 0700) != 0) {
      complain("Destination " + call.directoryWord + " cannot be written");
      return 1;
    }
    std::vector<std::vector<size_t>> runs(1);
    if (!whole)
      for (size_t k = 0; k < kept.size(); ++k)
        if (kept[k].round == r) {
          if (runs.back().size() == namesPerRun) runs.emplace_back();
          runs.back().push_back(k);
        }
    for (const std::vector<size_t>& run : runs) {
      std::vector<std::string> asked;
      for (size_t k : run) asked.push_back(names[kept[k].index]);
      const bool arc = call.tool == ArchiveTool::arc;
      const ToolResult result =
          runTool(toolRun(call.tool, extractCommand(call.tool, arc ? "../in" : archive, into, asked), arc ? into : ""));
      if (result.interrupted) return 1;
      if (result.missing) {
        complain(toolFailure(toolName(call.tool, false), result));
        return 1;
      }
      // A tool that did not end by itself may have left any file half
      // written.
      if (!result.started || result.timedOut || result.exitCode < 0)
        for (size_t k = 0; k < kept.size(); ++k)
          if (kept[k].round == r && (whole || std::find(run.begin(), run.end(), k) != run.end()))
            kept[k].failedRun = true;
      results[r].output += result.output;
      if (!result.ok() && !(call.tool == ArchiveTool::zip && result.exitCode == unzipWarnings))
        results[r].exitCode = std::max(results[r].exitCode, std::max(result.exitCode, 1));
    }
  }

  // Into the destination in archive order; a later member that would take
  // the host name of an earlier one comes out under the name the listing
  // shows for it.
  Destination dest(dir);
  std::unordered_set<std::string> taken;
  const bool onlyNewer = call.action == ArchiveAction::extractNewer;
  bool toolSaid = false;
  for (const Outgoing& o : kept) {
    if (stopSignal()) return 1;
    const std::string into = stage.path + "/" + std::to_string(o.round);
    std::string staged = o.staged;
    if (call.tool == ArchiveTool::lzh && !lexists(into + "/" + staged)) staged = lowerAscii(staged);
    const std::string path = into + "/" + staged;
    const std::string shown = shownName(o.index);
    struct stat st;
    const bool there = lstat(path.c_str(), &st) == 0;
    const ToolResult& result = results[o.round];
    const bool bad = result.exitCode > 0 && reportedBad(call.tool, result.output, into, staged);
    if (there && S_ISLNK(st.st_mode)) {
      complain(shown + " is a link: skipped");
    } else if (o.failedRun || !there || !S_ISREG(st.st_mode)) {
      complain(shown + " could not be extracted: " + toolFailure(toolName(call.tool, false), result));
    } else if (bad || static_cast<uint64_t>(st.st_size) != members[o.index].size) {
      complain(shown + " is damaged: skipped");
    } else {
      std::string name = lastComponent(names[o.index]);
      if (name.empty() || name == "." || name == "..") name = lastComponent(staged);
      if (taken.count(hostNameKey(name))) name = cp437ToHost(dosLowerCase(listing.shown[o.index]));
      if (!taken.insert(hostNameKey(name)).second) complain(shown + " would replace another member's file: skipped");
      else if (placeFile(path, dest, name, onlyNewer)) continue;
    }
    failed = true;
    toolSaid = toolSaid || !result.output.empty();
  }
  if (failed && toolSaid)
    for (const ToolResult& result : results) echoOutput(result);
  return failed ? 1 : 0;
}

// --- Adding and deleting ----------------------------------------------------

struct FileToAdd {
  std::string path;
  std::string member;
};

bool sameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// The file a word names: a DOS path (drive or backslash) through the drive
// map, a host path as it stands, or a name in the current directory. A
// name in capitals, as VELTRANO writes the names its windows show, is
// first the file listed under that DOS name (an alias included), then the
// entry of exactly that host name; any other name the other way round. ""
// for none.
std::string fileNamed(const std::string& word) {
  if (word.empty()) return {};
  if (hasDrive(word) || word.find('\\') != std::string::npos) {
    const std::string host = hostPathOf(word);
    return !host.empty() && lexists(host) ? host : std::string();
  }
  if (word.find('/') != std::string::npos) return lexists(word) ? word : std::string();
  const std::string here = currentDirectory();
  const std::string dosWord = dosUpperCase(dosWordOf(word));
  const bool exact = lexists(word);
  if (exact && dosWord != dosWordOf(word)) return here + "/" + word;
  std::string dos;
  std::string host;
  if (normalizeDosName(dosWord, false, dos) && dos == dosWord && dosLookupName(here, dos, host))
    return here + "/" + host;
  return exact ? here + "/" + word : std::string();
}

// The regular files the words name, "*.*" being every regular file of the
// current directory that is not hidden; the archive itself never. A word
// that names nothing is reported and sets missing.
std::vector<std::string> filesNamed(const std::vector<std::string>& words, const std::string& archive, bool& missing) {
  std::vector<std::string> paths;
  missing = false;
  auto take = [&](const std::string& word) {
    const std::string path = fileNamed(word);
    if (path.empty() || !isRegularFile(path)) {
      complain("File " + word + " not found");
      missing = true;
    } else if (!sameFile(path, archive)) {
      paths.push_back(absolute(path));
    }
  };
  for (const std::string& word : words) {
    if (isAllWord(word)) {
      for (const std::string& entry : entriesOf("."))
        if (entry[0] != '.' && isRegularFile(entry) && !sameFile(entry, archive)) paths.push_back(absolute(entry));
    } else if (word.size() > 1 && word[0] == '@' && isPathWord(word.substr(1))) {
      // A list file is always named with its path; "@NOTES" is a file.
      std::ifstream list(hostPathOf(word.substr(1)));
      if (!list) {
        complain("List file " + word.substr(1) + " cannot be read");
        missing = true;
      }
      for (std::string line; std::getline(list, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (!line.empty()) take(line);
      }
    } else {
      take(word);
    }
  }
  return paths;
}

std::vector<FileToAdd> filesToAdd(const ArchiverCall& call, Listing& listing, bool& missing) {
  std::vector<FileToAdd> files;
  std::unordered_set<std::string> taken;
  TwinFinder twins;
  for (const std::string& path : filesNamed(call.names, call.archive, missing)) {
    std::string member = memberNameFor(call.tool, listing, path, twins.hasTwin(path));
    if (!isSafeRelativePath(member)) member = baseName(path);
    if (taken.insert(hostNameKey(member)).second) files.push_back({path, member});
  }
  return files;
}

// A folder of symbolic links named like the members, so that each tool
// takes every file under the member name chosen for it (the tools follow
// links and take the target's time). Member names were checked to stay
// inside it.
bool makeLinkFarm(const std::string& farm, const std::vector<FileToAdd>& files) {
  for (const FileToAdd& file : files) {
    for (size_t slash = file.member.find('/'); slash != std::string::npos; slash = file.member.find('/', slash + 1)) {
      const std::string folder = farm + "/" + file.member.substr(0, slash);
      struct stat st;
      if (mkdir(folder.c_str(), 0700) != 0 && (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))) return false;
    }
    if (symlink(file.path.c_str(), (farm + "/" + file.member).c_str()) != 0) return false;
  }
  return true;
}

// The names an archive now lists, without regard to case (jlha stores a
// name written in capitals in lower case); false when it cannot be read.
bool listedKeys(ArchiveTool tool, const std::string& archive, std::unordered_set<std::string>& keys) {
  const int type = tool == ArchiveTool::zip ? archiveZip : tool == ArchiveTool::lzh ? archiveLzh : archiveArc;
  std::vector<ArchiveMember> now;
  if (walkArchiveFile(type, archive, now) != WalkResult::complete) return false;
  for (const ArchiveMember& member : now) keys.insert(hostNameKey(member.name));
  return true;
}

bool listsAll(ArchiveTool tool, const std::string& archive, const std::vector<FileToAdd>& files) {
  std::unordered_set<std::string> keys;
  if (!listedKeys(tool, archive, keys)) return false;
  for (const FileToAdd& file : files)
    if (!keys.count(hostNameKey(file.member))) return false;
  return true;
}

mode_t newFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// Every tool works on a copy in a stage folder beside the archive (jlha
// and arc leave backups, zip its temporary file there), which replaces the
// archive by a rename only once it has been checked and synced.
struct WorkCopy {
  StageGuard stage;
  std::string copy;
  mode_t mode = 0;
};

// The archive as a tool may change it; false, reported, when the archive
// must stay as it is.
bool startWorkCopy(const ArchiverCall& call, const std::string& archive, WorkCopy& work) {
  if (lexists(archive) && isReadOnly(archive)) {
    complain("Archive " + call.archiveWord + " is read-only");
    return false;
  }
  work.stage.path = makeStage(dirName(archive));
  if (work.stage.path.empty()) {
    complain("Archive " + call.archiveWord + " not changed: its folder cannot be written");
    return false;
  }
  work.copy = work.stage.path + "/" + baseName(archive);
  struct stat st;
  if (stat(archive.c_str(), &st) != 0) {
    work.mode = newFileMode();
    return true;
  }
  work.mode = st.st_mode & 07777;
  if (!copyFile(archive, work.copy)) {
    if (stopSignal()) return false;
    complain("Archive " + call.archiveWord + " not changed: " +
             (isFullDiskError(errno) ? std::string("the disk is full") : std::strerror(errno)));
    return false;
  }
  return true;
}

// The DOS attributes other programs keep with a file (hidden, system,
// archive), carried over to the file that replaces it.
void keepDosAttributes(const std::string& from, const std::string& to) {
  char value[256];
  const ssize_t length = getxattr(from.c_str(), "user.DOSATTRIB", value, sizeof value);
  if (length > 0) setxattr(to.c_str(), "user.DOSATTRIB", value, static_cast<size_t>(length), 0);
}

bool finishWorkCopy(const ArchiverCall& call, const std::string& archive, const WorkCopy& work) {
  if (stopSignal()) return false;
  keepDosAttributes(archive, work.copy);
  if (chmod(work.copy.c_str(), work.mode) != 0 || !syncPath(work.copy, O_RDONLY) ||
      rename(work.copy.c_str(), archive.c_str()) != 0) {
    complain("Archive " + call.archiveWord + " not changed: " +
             (isFullDiskError(errno) ? std::string("the disk is full") : std::strerror(errno)));
    return false;
  }
  syncPath(dirName(archive), O_RDONLY | O_DIRECTORY);
  return true;
}

// jlha exits with 0 whatever happened (and complains about a new archive
// that does not exist yet): the fresh listing of its work tells instead.
bool toolSucceeded(ArchiveTool tool, const ToolResult& result, bool nothingToDoIsFine) {
  if (tool == ArchiveTool::zip && nothingToDoIsFine && result.started && !result.timedOut && !result.interrupted &&
      result.exitCode == zipNothingToDo)
    return true;
  return result.ok();
}

void reportToolFailure(const ArchiverCall& call, const ToolResult& result, bool packing) {
  if (result.interrupted) return;
  complain(result.missing ? toolFailure(toolName(call.tool, packing), result)
                          : "Archive " + call.archiveWord + " not changed: " +
                                toolFailure(toolName(call.tool, packing), result));
  echoOutput(result);
}

int addFiles(const ArchiverCall& call) {
  const std::string archive = absolute(call.archive);
  std::vector<ArchiveMember> members;
  if (lexists(archive) && !readMembers(call, archive, members)) return 1;
  const std::vector<std::string> names = namesOf(members);
  Listing listing(names);
  bool missing = false;
  const std::vector<FileToAdd> files = filesToAdd(call, listing, missing);
  if (files.empty()) return missing ? 1 : 0;
  std::vector<std::string> memberNames;
  for (const FileToAdd& file : files) memberNames.push_back(file.member);

  WorkCopy work;
  if (!startWorkCopy(call, archive, work)) return 1;
  const std::string farm = work.stage.path + "/files";
  if (mkdir(farm.c_str(), 0700) != 0 || !makeLinkFarm(farm, files)) {
    complain("Archive " + call.archiveWord + " not changed: the files cannot be prepared");
    return 1;
  }
  // The tools run in the farm; arc refuses long paths, so the work copy
  // beside the farm is named relatively.
  const std::string target = call.tool == ArchiveTool::arc ? "../" + baseName(work.copy) : work.copy;
  const ToolResult result =
      runTool(toolRun(call.tool, addCommand(call.tool, call.action, target, work.stage.path, memberNames), farm));
  const bool nothingNewer = call.tool == ArchiveTool::zip && result.exitCode == zipNothingToDo;
  if (!toolSucceeded(call.tool, result, call.action == ArchiveAction::update) ||
      (!nothingNewer && !listsAll(call.tool, work.copy, files))) {
    reportToolFailure(call, result, true);
    return 1;
  }
  if (!nothingNewer && !finishWorkCopy(call, archive, work)) return 1;
  if (call.action != ArchiveAction::move) return missing ? 1 : 0;

  // Moving: a file goes only once the archive lists it.
  int status = missing ? 1 : 0;
  std::unordered_set<std::string> keys;
  listedKeys(call.tool, archive, keys);
  for (const FileToAdd& file : files) {
    if (keys.count(hostNameKey(file.member))) {
      unlink(file.path.c_str());
    } else {
      complain(file.path + " is not in the archive: kept");
      status = 1;
    }
  }
  return status;
}

// An archive of no members, as zip leaves none when the last one goes.
bool writeEmptyZip(const std::string& path) {
  static const char endRecord[22] = {'P', 'K', 5, 6};
  std::ofstream out(path, std::ios::binary);
  out.write(endRecord, sizeof endRecord);
  out.flush();
  return static_cast<bool>(out);
}

int removeMembers(const ArchiverCall& call) {
  const std::string archive = absolute(call.archive);
  std::vector<ArchiveMember> members;
  if (!readMembers(call, archive, members)) return 1;
  const std::vector<std::string> names = namesOf(members);
  Listing listing(names);
  bool failed = false;
  std::vector<std::string> doomed;
  for (size_t i : wantedMembers(listing, call.names, failed)) {
    // arc reads wildcards in every name it is given.
    if (call.tool == ArchiveTool::arc && names[i].find_first_of("*?") != std::string::npos) {
      complain(cp437ToHost(listing.shown[i]) + " cannot be deleted: arc reads its name as a pattern");
      failed = true;
    } else {
      doomed.push_back(names[i]);
    }
  }
  if (doomed.empty()) return failed ? 1 : 0;
  WorkCopy work;
  if (!startWorkCopy(call, archive, work)) return 1;
  const std::string target = call.tool == ArchiveTool::zip ? work.copy : baseName(work.copy);
  const ToolResult result =
      runTool(toolRun(call.tool, removeCommand(call.tool, target, work.stage.path, doomed), work.stage.path));
  if (!toolSucceeded(call.tool, result, false)) {
    reportToolFailure(call, result, true);
    return 1;
  }
  if (call.tool == ArchiveTool::zip && !lexists(work.copy) && doomed.size() == names.size() &&
      !writeEmptyZip(work.copy)) {
    complain("Archive " + call.archiveWord + " not changed: the disk is full");
    return 1;
  }
  // Exactly the doomed members went: the rest are all still listed.
  std::vector<ArchiveMember> now;
  const int type = call.tool == ArchiveTool::zip ? archiveZip : call.tool == ArchiveTool::lzh ? archiveLzh : archiveArc;
  const bool listed = walkArchiveFile(type, work.copy, now) == WalkResult::complete;
  if (!listed || now.size() + doomed.size() != names.size()) {
    complain("Archive " + call.archiveWord + " not changed: " + toolFailure(toolName(call.tool, true), result));
    echoOutput(result);
    return 1;
  }
  return finishWorkCopy(call, archive, work) && !failed ? 0 : 1;
}

// --- Parsing ------------------------------------------------------------------

struct Program {
  const char* name;
  ArchiveTool tool;
  bool packs;
};
constexpr Program programs[] = {
    {"pkzip", ArchiveTool::zip, true},  {"pkunzip", ArchiveTool::zip, false}, {"lharc", ArchiveTool::lzh, true},
    {"pack", ArchiveTool::arc, true},   {"unpack", ArchiveTool::arc, false},
};

bool actionOfOption(const std::string& option, bool packs, ArchiveAction& action) {
  const std::string o = lowerAscii(option);
  struct Letter {
    const char* text;
    bool packs;
    ArchiveAction action;
  };
  static constexpr Letter letters[] = {
      {"a", true, ArchiveAction::add},      {"u", true, ArchiveAction::update},
      {"m", true, ArchiveAction::move},     {"d", true, ArchiveAction::remove},
      {"x", false, ArchiveAction::extract}, {"e", false, ArchiveAction::extract},
      {"n", false, ArchiveAction::extractNewer},
  };
  for (const Letter& l : letters)
    if (o == l.text && l.packs == packs) {
      action = l.action;
      return true;
    }
  return false;
}

// zip and arc read a leading "-" as an option and "@" as a list file;
// "./" in front makes every name a path to them, which they store without.
std::vector<std::string> withDotSlash(std::vector<std::string> argv, const std::vector<std::string>& members) {
  for (const std::string& member : members) argv.push_back("./" + member);
  return argv;
}

bool isExtraction(ArchiveAction action) {
  return action == ArchiveAction::extract || action == ArchiveAction::extractNewer;
}

}  // namespace

bool parseArchiverCall(const std::string& program, const std::vector<std::string>& args, ArchiverCall& call,
                       std::string& error) {
  const std::string name = lowerAscii(baseName(program));
  const Program* found = nullptr;
  for (const Program& p : programs)
    if (name == p.name) found = &p;
  if (!found) {
    error = "Started as " + name + ": not an archiver of VELTRANO";
    return false;
  }
  call = ArchiverCall{};
  call.tool = found->tool;
  size_t next = 0;
  if (found->tool == ArchiveTool::lzh) {
    // LHARC's command is a bare letter; without one it extracts newer
    // files only.
    call.action = ArchiveAction::extractNewer;
    if (!args.empty() && args[0].size() == 1 &&
        (actionOfOption(args[0], true, call.action) || actionOfOption(args[0], false, call.action)))
      next = 1;
    // Switches ("-c") come before the archive, which VELTRANO always names
    // with its path.
    while (next < args.size() && args[next].size() > 1 && args[next][0] == '-') ++next;
  } else {
    if (args.empty() || args[0].size() != 2 || args[0][0] != '-' ||
        !actionOfOption(args[0].substr(1), found->packs, call.action)) {
      error = std::string(found->name) + ": unknown or missing option";
      return false;
    }
    next = 1;
  }
  // An empty word is where a line held two blanks.
  while (next < args.size() && args[next].empty()) ++next;
  if (next >= args.size()) {
    error = std::string(found->name) + ": no archive named";
    return false;
  }
  call.archiveWord = args[next];
  call.archive = hostPathOf(args[next++]);
  if (call.archive.empty()) call.archive = call.archiveWord;
  // The target directory of an extraction is a path (a drive, a separator)
  // or empty; a member name the window shows is never either.
  if (isExtraction(call.action) && next < args.size() && (args[next].empty() || isPathWord(args[next]))) {
    call.directoryWord = args[next];
    call.directory = args[next].empty() ? std::string() : hostPathOf(args[next]);
    ++next;
  }
  for (; next < args.size(); ++next)
    if (!args[next].empty()) call.names.push_back(args[next]);
  if (!isExtraction(call.action) && call.names.empty()) {
    error = std::string(found->name) + ": no files named";
    return false;
  }
  return true;
}

int runArchiverCall(const ArchiverCall& call) {
  if (isExtraction(call.action)) return extract(call);
  if (call.action == ArchiveAction::remove) return removeMembers(call);
  return addFiles(call);
}

std::vector<std::string> listMembers(ArchiveTool tool, const std::string& archive, bool& ok) {
  const int type = tool == ArchiveTool::zip ? archiveZip : tool == ArchiveTool::lzh ? archiveLzh : archiveArc;
  std::vector<ArchiveMember> found;
  ok = walkArchiveFile(type, archive, found) == WalkResult::complete;
  return ok ? namesOf(found) : std::vector<std::string>();
}

std::vector<size_t> membersNamed(const std::vector<std::string>& members, const std::string& word) {
  Listing listing(members);
  const size_t found = memberNamed(listing, word);
  return found == std::string::npos ? std::vector<size_t>() : std::vector<size_t>{found};
}

std::string memberNameFor(ArchiveTool tool, const std::vector<std::string>& members, const std::string& hostFile) {
  Listing listing(members);
  TwinFinder twins;
  return memberNameFor(tool, listing, hostFile, twins.hasTwin(hostFile));
}

std::string stagedPathOf(ArchiveTool tool, const std::string& member) {
  std::string path = member;
  // Names from DOS archives separate folders with backslashes; arc holds
  // plain names only.
  if (tool != ArchiveTool::arc) std::replace(path.begin(), path.end(), '\\', '/');
  std::string staged;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(start, end - start);
    if (!part.empty() && part != "." && part != "..") staged += (staged.empty() ? "" : "/") + part;
    start = end + 1;
  }
  return staged;
}

std::vector<std::string> addCommand(ArchiveTool tool, ArchiveAction action, const std::string& archive,
                                    const std::string& tempDir, const std::vector<std::string>& members) {
  std::vector<std::string> argv;
  switch (tool) {
    case ArchiveTool::zip:
      // -nw: no name is a pattern; "./": none is an option; -b: the
      // temporary file stays in the stage.
      argv = {"zip", "-q", "-nw", "-b", tempDir};
      if (action == ArchiveAction::update) argv.push_back("-u");
      argv.push_back(archive);
      return withDotSlash(argv, members);
    case ArchiveTool::lzh:
      // Level-0 headers; "a0" and deleting afterwards for a move, since
      // jlha's own "m" deletes before it knows the outcome.
      argv = {"jlha", action == ArchiveAction::update ? "u0" : "a0"};
      break;
    case ArchiveTool::arc:
      argv = {"arc", action == ArchiveAction::update ? "u" : "a", archive};
      return withDotSlash(argv, members);
  }
  argv.push_back(archive);
  argv.insert(argv.end(), members.begin(), members.end());
  return argv;
}

std::vector<std::string> removeCommand(ArchiveTool tool, const std::string& archive, const std::string& tempDir,
                                       const std::vector<std::string>& members) {
  std::vector<std::string> argv;
  switch (tool) {
    case ArchiveTool::zip:
      return withDotSlash({"zip", "-q", "-nw", "-b", tempDir, "-d", archive}, members);
    case ArchiveTool::lzh:
      argv = {"jlha", "d"};
      break;
    case ArchiveTool::arc:
      return withDotSlash({"arc", "d", archive}, members);
  }
  argv.push_back(archive);
  argv.insert(argv.end(), members.begin(), members.end());
  return argv;
}

std::vector<std::string> extractCommand(ArchiveTool tool, const std::string& archive, const std::string& stage,
                                        const std::vector<std::string>& members) {
  std::vector<std::string> argv;
  switch (tool) {
    case ArchiveTool::zip:
      argv = {"unzip", "-qq", "-o", archive};
      // unzip reads member names as patterns and options: the wildcard
      // characters and a leading "-" go in brackets, a backslash is quoted.
      for (const std::string& member : members) {
        std::string pattern;
        for (size_t i = 0; i < member.size(); ++i) {
          const char c = member[i];
          if (c == '*' || c == '?' || c == '[' || (c == '-' && i == 0)) pattern += std::string("[") + c + "]";
          else if (c == '\\') pattern += "\\\\";
          else pattern += c;
        }
        argv.push_back(pattern);
      }
      argv.insert(argv.end(), {"-d", stage});
      return argv;
    case ArchiveTool::lzh:
      // lhasa matches a name stored in capitals in its lower-case form.
      // It reads "*" and "?" as wildcards: what else comes out stays in
      // the stage.
      argv = {"lhasa", "xfw=" + stage, archive};
      for (const std::string& member : members) {
        argv.push_back(member);
        if (lowerAscii(member) != member) argv.push_back(lowerAscii(member));
      }
      return argv;
    case ArchiveTool::arc:
      // Run inside the stage, where arc puts what it extracts.
      return withDotSlash({"arc", "xo", archive}, members);
  }
  return argv;
}
