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
#include <ctime>
#include <fstream>
#include <functional>
#include <unordered_map>
#include <unordered_set>

#include "adapters/hostfiles.h"
#include "adapters/lzhheaders.h"
#include "adapters/memberwrite.h"
#include "adapters/toolrun.h"
#include "platform/archives.h"
#include "platform/dos.h"
#include "platform/clock.h"
#include "platform/dosfs.h"
#include "platform/names.h"
#include "platform/tararchives.h"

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

// What a tool said, after the adapter's own sentence: its first lines,
// without blank ones and without lhasa's and zip's report of each file
// that came out or went in well.
constexpr int toolLinesShown = 20;

void echoOutput(const ToolResult& result) {
  std::string line;
  int shown = 0;
  for (char c : result.output + "\n") {
    if (c != '\n' && c != '\r') {
      line += c;
      continue;
    }
    const size_t start = line.find_first_not_of(' ');
    const bool wellDone = line.find("\t- Melt") != std::string::npos || line.find("\t- Extract") != std::string::npos ||
                          (start != std::string::npos && (line.compare(start, 8, "adding: ") == 0 ||
                                                          line.compare(start, 10, "updating: ") == 0));
    if (!wellDone && line.find_first_not_of(" \t") != std::string::npos && shown++ < toolLinesShown)
      complain("  " + line);
    line.clear();
  }
}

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

bool isRegularFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A private folder inside dir, so that what is made there reaches its
// place by a rename; "" when dir takes none.
std::string makeStage(const std::string& dir) {
  std::string pattern = (dir.empty() ? std::string(".") : dir) + "/.veltrano-XXXXXX";
  if (!mkdtemp(pattern.data())) return {};
  return absolute(pattern);
}

bool syncPath(const std::string& path, int flags) {
  const int fd = open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = fsync(fd) == 0 || errno == EINVAL;
  close(fd);
  return ok;
}

// A copy of from at to, on the disk when it returns; false with errno set.
// tick, when given, is called every tickMillis between pieces, so that a
// long copy can show it is going on.
bool copyFile(const std::string& from, const std::string& to, const std::function<void()>& tick = {}) {
  const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (out < 0) {
    close(in);
    return false;
  }
  std::vector<char> buffer(1 << 16);
  bool ok = true;
  uint64_t nextTick = clockMillis() + tickMillis;
  for (;;) {
    if (stopSignal()) {
      ok = false;
      errno = EINTR;
      break;
    }
    if (tick && clockMillis() >= nextTick) {
      tick();
      nextTick = clockMillis() + tickMillis;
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

// The name a listing shows for a member, as a host name.
std::string shownHostName(Listing& listing, size_t i) {
  makeLookups(listing);
  return cp437ToHost(listing.shown[i]);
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

// The facts of the member whose local header is at offset; null for none.
const ZipMemberFacts* zipFactsAt(const std::vector<ZipMemberFacts>& facts, uint64_t offset) {
  const auto f = std::lower_bound(facts.begin(), facts.end(), offset,
                                  [](const ZipMemberFacts& e, uint64_t at) { return e.offset < at; });
  return f != facts.end() && f->offset == offset ? &*f : nullptr;
}

// From the facts read once (readZipMemberFacts), else from its local
// header.
bool isEncrypted(int fd, const std::vector<ZipMemberFacts>& facts, const ArchiveMember& member) {
  if (const ZipMemberFacts* f = zipFactsAt(facts, member.offset); f && f->localRead)
    return f->flags & zipEncryptedFlag;
  uint8_t flags[2] = {0, 0};
  const bool read = pread(fd, flags, 2, static_cast<off_t>(member.offset + zipFlagsOffset)) == 2;
  return read && ((flags[0] | flags[1] << 8) & zipEncryptedFlag);
}

// An LZH archive at path of exactly the chosen members' headers and data,
// copied from the archive open on fd, and the end byte; false with errno.
bool copyLzhMembers(int fd, const std::vector<const ArchiveMember*>& chosen, const std::string& path) {
  const int out = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (out < 0) return false;
  std::vector<char> buffer(1 << 16);
  bool ok = fd >= 0;
  for (const ArchiveMember* member : chosen) {
    for (uint64_t at = member->offset; ok && at < member->end && !stopSignal();) {
      const size_t want = static_cast<size_t>(std::min<uint64_t>(buffer.size(), member->end - at));
      const ssize_t got = pread(fd, buffer.data(), want, static_cast<off_t>(at));
      ok = got > 0 && write(out, buffer.data(), static_cast<size_t>(got)) == got;
      at += got > 0 ? static_cast<uint64_t>(got) : 0;
    }
    if (!ok) break;
  }
  ok = ok && !stopSignal() && write(out, "", 1) == 1;
  const int saved = errno;
  ok = close(out) == 0 && ok;
  if (!ok && saved) errno = saved;
  if (!ok && !errno) errno = EIO;
  return ok;
}

// A line on the adapter's terminal, when it has one, once a step has run
// for half a second: the archive and how many of its members are done, so
// that a long run shows it is going on.
constexpr uint64_t progressAfterMillis = 500;

struct Progress {
  std::string archiveWord;
  size_t total = 0;
  size_t done = 0;
  uint64_t start = clockMillis();
  bool terminal = isatty(STDOUT_FILENO) != 0;
  bool shown = false;
  size_t shownDone = 0;

  // Whether the line is shown yet: a quick run shows none, and need not
  // count its members.
  bool due() const { return terminal && clockMillis() - start >= progressAfterMillis; }
  // Written again only when the count moved: a long member asks for it at
  // every piece of its data.
  void show() {
    if ((shown && done == shownDone) || !due()) return;
    std::printf("\r%s: %zu of %zu members", archiveWord.c_str(), std::min(done, total), total);
    std::fflush(stdout);
    shown = true;
    shownDone = done;
  }
  Progress() = default;
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;
  ~Progress() {
    if (shown) std::printf("\n");
  }
};

// The files a tool has put into a folder so far (not those in folders
// below it): the members done while it runs.
size_t filesIn(const std::string& dir) {
  size_t count = 0;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) count += e->d_type == DT_REG;
    closedir(d);
  }
  return count;
}

struct FileCloser {
  int fd = -1;
  explicit FileCloser(int opened) : fd(opened) {}
  FileCloser(const FileCloser&) = delete;
  FileCloser& operator=(const FileCloser&) = delete;
  ~FileCloser() {
    if (fd >= 0) close(fd);
  }
};

// One member on its way out.
struct Outgoing {
  size_t index;
  std::string staged;  // where the tool puts it inside its folder
  size_t round = 0;    // members of one round never share a staged path
  bool failedRun = false;
};

// The files the tool's output reports as bad, read once, as paths inside
// the round's folder: arc warns "File NAME fails CRC check", lhasa ends the
// line of a file that did not come out well with anything but "- Melted"
// (or "- Extracted"), unzip names a bad file only to complain about it.
std::unordered_set<std::string> reportedBad(ArchiveTool tool, const std::string& output, const std::string& roundDir,
                                            const std::unordered_set<std::string>& staged) {
  std::unordered_set<std::string> bad;
  const std::string prefix = roundDir + "/";
  size_t start = 0;
  while (start < output.size()) {
    size_t end = output.find_first_of("\r\n", start);
    if (end == std::string::npos) end = output.size();
    const std::string_view line = std::string_view(output).substr(start, end - start);
    start = end + 1;
    if (tool == ArchiveTool::arc) {
      const size_t file = line.find("File ");
      const size_t fails = line.rfind(" fails");
      if (file != std::string_view::npos && fails != std::string_view::npos && fails > file + 5)
        bad.emplace(line.substr(file + 5, fails - file - 5));
    } else if (tool == ArchiveTool::lzh) {
      const size_t mark = line.find("\t- ");
      const size_t at = line.substr(0, mark == std::string_view::npos ? 0 : mark).rfind(prefix);
      if (at == std::string_view::npos) continue;
      const std::string_view word = line.substr(mark + 3);
      if (word.substr(0, 4) != "Melt" && word.substr(0, 7) != "Extract")
        bad.emplace(line.substr(at + prefix.size(), mark - at - prefix.size()));
    } else {
      // unzip: a path followed by a blank or the end of the line; paths
      // may hold blanks, so each end that names a staged file counts.
      for (size_t at = line.find(prefix); at != std::string_view::npos; at = line.find(prefix, at + 1)) {
        const std::string_view rest = line.substr(at + prefix.size());
        for (size_t p = 0; p <= rest.size(); ++p)
          if (p == rest.size() || rest[p] == ' ' || rest[p] == '\t')
            if (const std::string candidate(rest.substr(0, p)); staged.count(candidate)) bad.insert(candidate);
      }
    }
  }
  return bad;
}

constexpr uint8_t dosReadOnly = 0x01;
// The years a DOS date holds.
constexpr int dosFirstYear = 1980;
constexpr int dosLastYear = 2107;

// The mode of a file that came out of an LZH member: the permission bits
// its header keeps, else what a new file gets, read-only when the header's
// attributes say so.
mode_t lzhFileMode(const LzhHeaderFacts& facts, mode_t newMode) {
  if (facts.hasMode) return facts.mode & 0777;
  return (facts.attributes & dosReadOnly) ? newMode & ~0222 : newMode;
}

mode_t lzhFileMode(int fd, const ArchiveMember& member, mode_t newMode) {
  LzhHeaderFacts facts;
  return readLzhHeaderFacts(fd, member, facts) ? lzhFileMode(facts, newMode) : newMode;
}

// Members left out of a run over the whole archive when more than this
// many bytes would come out for nothing.
constexpr uint64_t wholeRunSlack = uint64_t{64} << 20;

// A name that comes out exactly as stored, as a file of the folder members
// come out into: printable ASCII, no folder, nothing a tool would change.
bool isPlainName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (const char c : name)
    if (c < ' ' || c > '~' || c == '/' || c == '\\') return false;
  return true;
}

// How a member decoded in-process is written: its mode, and for ZIP the
// time unzip gives it (an LZH member keeps the library's).
struct HereMember {
  mode_t mode = 0;
  bool ownTime = false;
  int64_t mtime = 0;
};

// Members come out in-process (platform/tararchives.h) when the library
// decodes every member asked for (lzhDecodedHere, zipDecodedHere) and each
// is a plain name of its own that the destination holds in no case: each
// is written as a new file straight into the destination, never replacing
// nor through a link, with the mode and time the tool would give it. There
// is no stage to move files out of, and a file another program makes under
// a member's name meanwhile is left alone, the member named as not
// extracted. The tools do the rest, through the stage.
bool plainNamesFit(const std::string& dir, const std::vector<ArchiveMember>& members,
                   const std::vector<Outgoing>& kept) {
  const Destination dest(dir);
  std::unordered_set<std::string> keys;
  for (const Outgoing& o : kept) {
    const std::string& name = members[o.index].name;
    const std::string key = hostNameKey(name);
    if (!isPlainName(name) || !keys.insert(key).second || dest.byKey.count(key) || dest.names.count(name))
      return false;
  }
  return true;
}

// LZH: the library must read every header of the archive, as it reaches no
// member past one it does not. It takes only the methods it decodes, and
// headers of levels 1 and 2 only with the attributes byte of a plain file
// (not of a read-only file nor of a folder), nor the level-2 headers an
// OS-9 port writes two bytes short. how gets every member's.
bool lzhDecodedHere(int archiveFd, const std::vector<ArchiveMember>& members, std::vector<HereMember>& how) {
  constexpr uint8_t plainFileAttributes = 0x20;
  const mode_t fileMode = newFileMode();
  how.assign(members.size(), {fileMode});
  for (size_t i = 0; i < members.size(); ++i) {
    LzhHeaderFacts facts;
    if (!readLzhHeaderFacts(archiveFd, members[i], facts)) return false;
    const std::string_view method(facts.method, sizeof facts.method);
    if (method != "-lh0-" && method != "-lh5-" && method != "-lh6-" && method != "-lh7-") return false;
    if (facts.level > 2 || (facts.level > 0 && facts.attributes != plainFileAttributes) ||
        (facts.level == 2 && facts.os == 'K'))
      return false;
    how[i].mode = lzhFileMode(facts, fileMode);
  }
  return true;
}

// The time unzip gives a ZIP member: the extended timestamp field's,
// else the old Unix field's, else the DOS time as local time. False where
// that is not plain: a time of the fields past 2038 (or before 1970) is
// taken or not by the DOS date, an extended timestamp without a time beside
// a Unix field, a DOS time no clock shows.
bool zipFileTime(const ZipMemberFacts& facts, const ArchiveMember& member, int64_t& mtime) {
  constexpr uint32_t farTime = 0x80000000;
  if (facts.timestampField && !facts.timestampSet && facts.unixFieldSet) return false;
  const bool fieldSet = facts.timestampField ? facts.timestampSet : facts.unixFieldSet;
  const uint32_t fieldTime = facts.timestampField ? facts.timestamp : facts.unixFieldTime;
  if (fieldSet) {
    mtime = fieldTime;
    return !(fieldTime & farTime);
  }
  const int year = dosFirstYear + (member.date >> 9);
  const int month = (member.date >> 5) & 15;
  const int day = member.date & 31;
  const int hour = member.time >> 11;
  const int minute = (member.time >> 5) & 63;
  const int second = (member.time & 31) * 2;
  const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  const int monthDays[] = {31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1 || day > monthDays[month - 1] || hour > 23 || minute > 59 || second > 59)
    return false;
  mtime = dosUnpackTime(member.time, member.date);
  return true;
}

// ZIP: the library reads the central directory, as unzip does, and is
// matched to our members by name. Each member asked for must be stored or
// deflated, not encrypted, listed there once under the name of its local
// header, and made on a system whose attributes unzip reads plainly: on
// Unix the permission bits of a file (set-id and sticky bits dropped, the
// umask not applied; none at all is left to unzip) or a link (skipped), on
// the FAT, HPFS, NTFS and VFAT file systems a new file's mode, without the
// write bits when read-only. No member may have a Unicode path field, from
// which the library would take another name. The time is unzip's
// (zipFileTime). how gets the kept members'.
bool zipDecodedHere(const std::vector<ZipMemberFacts>& facts, const std::vector<ArchiveMember>& members,
                    const std::vector<Outgoing>& kept, std::vector<HereMember>& how) {
  constexpr uint16_t stored = 0;
  constexpr uint16_t deflated = 8;
  constexpr uint16_t strongEncryption = 0x0040;
  constexpr uint16_t maskedHeaders = 0x2000;
  constexpr uint8_t madeOnFat = 0;
  constexpr uint8_t madeOnUnix = 3;
  constexpr uint8_t madeOnHpfs = 6;
  constexpr uint8_t madeOnNtfs = 11;
  constexpr uint8_t madeOnVfat = 14;
  constexpr uint32_t dosVolumeOrFolder = 0x18;
  if (facts.size() != members.size()) return false;
  // The names listed more than once, found by sorting them.
  std::vector<std::string_view> names;
  names.reserve(facts.size());
  for (const ZipMemberFacts& f : facts) {
    if (f.unicodeName) return false;
    names.emplace_back(f.name);
  }
  std::sort(names.begin(), names.end());
  std::vector<std::string_view> twice;
  for (size_t i = 1; i < names.size(); ++i)
    if (names[i] == names[i - 1] && (twice.empty() || twice.back() != names[i])) twice.push_back(names[i]);
  const mode_t fileMode = newFileMode();
  how.assign(members.size(), {});
  for (const Outgoing& o : kept) {
    const ArchiveMember& member = members[o.index];
    const ZipMemberFacts* f = zipFactsAt(facts, member.offset);
    if (!f || f->name != member.name ||
        std::binary_search(twice.begin(), twice.end(), std::string_view(f->name)) ||
        !f->localRead || (f->method != stored && f->method != deflated) ||
        (f->flags & (zipEncryptedFlag | strongEncryption | maskedHeaders)))
      return false;
    const uint32_t unixMode = f->attributes >> 16;
    HereMember& here = how[o.index];
    if (f->madeOn == madeOnUnix) {
      // zip stores what it read from a pipe as a FIFO; unzip makes a file.
      // A link is named and skipped as the library reads it.
      const uint32_t type = unixMode & S_IFMT;
      if (type != S_IFLNK && ((type != S_IFREG && type != S_IFIFO) || (unixMode & 0777) == 0)) return false;
      here.mode = unixMode & 0777;
    } else if ((f->madeOn == madeOnFat || f->madeOn == madeOnHpfs || f->madeOn == madeOnNtfs ||
                f->madeOn == madeOnVfat) &&
               unixMode == 0 && !(f->attributes & dosVolumeOrFolder)) {
      here.mode = (f->attributes & dosReadOnly) ? fileMode & ~0222 : fileMode;
    } else {
      return false;
    }
    here.ownTime = true;
    if (!zipFileTime(*f, member, here.mtime)) return false;
  }
  return true;
}

// Writes the kept members (plainNamesFit and lzhDecodedHere or
// zipDecodedHere) into dir. unread when the library reached none of them:
// nothing was written, and the caller goes on through the stage.
enum class HereResult { extracted, failed, unread };

HereResult extractHere(const ArchiverCall& call, int archiveFd, const std::string& dir,
                       const std::vector<ArchiveMember>& members, const std::vector<Outgoing>& kept,
                       const std::vector<HereMember>& how, Listing& listing) {
  FileCloser destFile{open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  const int destFd = destFile.fd;
  if (destFd < 0 || faccessat(destFd, ".", W_OK | X_OK, 0) != 0) {
    complain("Destination " + (call.directoryWord.empty() ? dir : call.directoryWord) + " cannot be written");
    return HereResult::failed;
  }
  struct stat st;
  if (fstat(archiveFd, &st) != 0) return HereResult::unread;
  Progress progress;
  progress.archiveWord = call.archiveWord;
  progress.total = kept.size();
  std::vector<bool> reached(kept.size());
  size_t reachedCount = 0;
  // ZIP members by name (the library's offset is where its reading stood,
  // short of the local header after a data descriptor), which the library
  // visits in the order of their local headers, as ours: the next one kept
  // is looked at first, the rest by name (the map made the first time it is
  // needed). The library's offsets of LZH members are where their headers
  // start, as ours.
  const bool byName = call.tool == ArchiveTool::zip;
  std::unordered_map<std::string_view, size_t> named;
  size_t next = 0;
  bool failed = false;
  bool diskFull = false;
  const auto walk = byName ? walkZipData : walkLzhData;
  walk(archiveInputOf(archiveFd, static_cast<uint64_t>(st.st_size)),
       [&](const ArchiveMember& member, TarMemberData& data) {
         if (reachedCount == kept.size() || stopSignal()) return false;
         size_t k = kept.size();
         if (byName) {
           if (next < kept.size() && !reached[next] && members[kept[next].index].name == member.name) {
             k = next++;
           } else {
             if (named.empty())
               for (size_t n = 0; n < kept.size(); ++n) named.emplace(members[kept[n].index].name, n);
             if (const auto it = named.find(member.name); it != named.end() && !reached[it->second]) k = it->second;
             if (k != kept.size()) next = k + 1;
           }
         } else {
           while (next < kept.size() && members[kept[next].index].offset < member.offset) ++next;
           if (next == kept.size()) return false;
           if (members[kept[next].index].offset == member.offset) k = next++;
         }
         if (k == kept.size()) return true;
         const size_t index = kept[k].index;
         const ArchiveMember& ours = members[index];
         reached[k] = true;
         progress.done = reachedCount++;
         progress.show();
         if (how[index].ownTime) {
           data.mtimeSet = true;
           data.mtime = how[index].mtime;
           data.mtimeNsec = 0;
         }
         // Named only when something is said about it.
         const auto shown = [&] { return shownHostName(listing, index); };
         if (data.kind == TarMemberKind::link) {
           complain(shown() + " is a link: skipped");
         } else if (data.kind != TarMemberKind::file) {
           complain(shown() + " is not a file: skipped");
         } else if (member.size != ours.size) {
           complain(shown() + " is damaged: skipped");
         } else if (writeMemberFile(destFd, ours.name, member, data, how[index].mode, shown, diskFull,
                                    [&] { progress.show(); })) {
           return true;
         } else if (diskFull || stopSignal()) {
           // A full disk stops the rest: each would fail the same way.
           failed = true;
           return false;
         }
         failed = true;
         return true;
       });
  if (stopSignal()) return HereResult::failed;
  // Nothing written: the library may read less than the listing and the
  // tool do (a header CRC, damage it takes for the end).
  if (reachedCount == 0) return HereResult::unread;
  progress.done = kept.size();
  if (!diskFull)
    for (size_t k = 0; k < kept.size(); ++k)
      if (!reached[k]) {
        complain(shownHostName(listing, kept[k].index) + " could not be extracted: the archive is damaged");
        failed = true;
      }
  return failed ? HereResult::failed : HereResult::extracted;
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
  bool failed = false;
  std::vector<size_t> wanted;
  if (call.names.empty()) {
    for (size_t i = 0; i < names.size(); ++i)
      if (!isFolderMember(names[i])) wanted.push_back(i);
  } else {
    wanted = wantedMembers(listing, call.names, failed);
    if (wanted.empty()) return 1;
  }
  // The names a listing shows are made only when one is needed.
  const auto shownName = [&](size_t i) { return shownHostName(listing, i); };
  std::vector<bool> isWanted(names.size());
  for (size_t i : wanted) isWanted[i] = true;

  // Members that cannot come out safely are skipped: encrypted ones (no
  // one is asked for a password), names that leave nothing, and a file
  // whose path is also a folder of another member (a link there would
  // lead the other one outside). Every member is looked at, wanted or
  // not: a run over the whole archive is safe only when none of them
  // could do harm.
  const auto keyOf = [&](const std::string& staged) {
    return call.tool == ArchiveTool::lzh ? lowerAscii(staged) : staged;
  };
  // Open once: the ZIP flags and the LZH headers are read member by member.
  FileCloser archiveFile{open(archive.c_str(), O_RDONLY | O_CLOEXEC)};
  const int archiveFd = archiveFile.fd;
  // What a ZIP's headers say of each member, read once: whether it is
  // encrypted, and whether it can come out in-process.
  std::vector<ZipMemberFacts> zipFacts;
  struct stat archiveStat;
  if (archiveFd >= 0 && call.tool == ArchiveTool::zip && fstat(archiveFd, &archiveStat) == 0)
    readZipMemberFacts(archiveInputOf(archiveFd, static_cast<uint64_t>(archiveStat.st_size)), zipFacts);
  std::vector<std::string> stagedOf(names.size());
  std::vector<bool> usable(names.size());
  std::unordered_set<std::string> folders;        // of every member
  std::unordered_set<std::string> wantedFolders;  // of the wanted ones
  bool harmless = true;
  for (size_t i = 0; i < names.size(); ++i) {
    if (isFolderMember(names[i])) continue;
    stagedOf[i] = stagedPathOf(call.tool, names[i]);
    if (archiveFd >= 0 && call.tool == ArchiveTool::zip && isEncrypted(archiveFd, zipFacts, members[i])) {
      if (isWanted[i]) complain(shownName(i) + " is encrypted: skipped");
    } else if (stagedOf[i].empty() || names[i].find('\0') != std::string::npos) {
      if (isWanted[i]) complain(shownName(i) + " has no usable name: skipped");
      harmless = false;
    } else {
      usable[i] = true;
      const std::string key = keyOf(stagedOf[i]);
      for (size_t slash = key.find('/'); slash != std::string::npos; slash = key.find('/', slash + 1)) {
        folders.insert(key.substr(0, slash));
        if (isWanted[i]) wantedFolders.insert(key.substr(0, slash));
      }
      continue;
    }
    failed = failed || isWanted[i];
  }
  uint64_t wantedBytes = 0;
  uint64_t otherBytes = 0;
  size_t keptCount = 0;
  for (size_t i = 0; i < names.size(); ++i) {
    if (!usable[i]) continue;
    const std::string key = keyOf(stagedOf[i]);
    if (folders.count(key)) harmless = false;
    if (isWanted[i] && wantedFolders.count(key)) {
      usable[i] = false;
      complain(shownName(i) + " is also a folder in the archive: skipped");
      failed = true;
    } else if (isWanted[i]) {
      wantedBytes += members[i].size;
      ++keptCount;
    } else {
      otherBytes += members[i].size;
    }
  }
  if (keptCount == 0) return failed ? 1 : 0;
  // One run over the whole archive when everything is wanted, or when
  // naming the members would take several runs, each of which matches
  // every member against every name, and little would come out for
  // nothing.
  const bool whole = harmless && (call.names.empty() || (keptCount > namesPerRun &&
                                                         otherBytes <= std::max(wantedBytes, wholeRunSlack)));
  // Members whose staged paths meet go into rounds of their own folders.
  // Counted from the end: a run over the whole archive leaves the last
  // member of each path in round 0, as the tools overwrite.
  std::vector<Outgoing> kept;
  std::unordered_map<std::string, size_t> uses;
  size_t rounds = 0;
  for (size_t i = names.size(); i-- > 0;) {
    if (!usable[i] || (!whole && !isWanted[i])) continue;
    const size_t round = uses[keyOf(stagedOf[i])]++;
    rounds = std::max(rounds, round + 1);
    if (isWanted[i]) kept.push_back({i, stagedOf[i], round});
  }
  std::reverse(kept.begin(), kept.end());
  if (std::vector<HereMember> how;
      archiveFd >= 0 && call.tool != ArchiveTool::arc && plainNamesFit(dir, members, kept) &&
      (call.tool == ArchiveTool::lzh ? lzhDecodedHere(archiveFd, members, how)
                                     : zipDecodedHere(zipFacts, members, kept, how))) {
    const HereResult here = extractHere(call, archiveFd, dir, members, kept, how, listing);
    if (here != HereResult::unread) return here == HereResult::failed || failed ? 1 : 0;
  }

  StageGuard stage;
  stage.path = makeStage(dir);
  const std::string link = stage.path + "/in";
  // arc refuses long paths: it reads the archive through a link in the
  // stage and runs in the folder it extracts into.
  if (stage.path.empty() || (call.tool == ArchiveTool::arc && symlink(archive.c_str(), link.c_str()) != 0)) {
    complain("Destination " + (call.directoryWord.empty() ? dir : call.directoryWord) + " cannot be written");
    return 1;
  }
  std::vector<std::vector<size_t>> byRound(rounds);
  for (size_t k = 0; k < kept.size(); ++k) byRound[kept[k].round].push_back(k);
  Progress progress;
  progress.archiveWord = call.archiveWord;
  progress.total = kept.size();
  std::vector<ToolResult> results(rounds);
  for (size_t r = 0; r < rounds; ++r) {
    if (byRound[r].empty()) continue;
    const std::string into = stage.path + "/" + std::to_string(r);
    if (mkdir(into.c_str(), 0700) != 0) {
      complain("Destination " + call.directoryWord + " cannot be written");
      return 1;
    }
    const bool wholeRun = whole && r == 0;
    std::vector<std::vector<size_t>> runs(1);
    if (!wholeRun)
      for (size_t k : byRound[r]) {
        if (runs.back().size() == namesPerRun) runs.emplace_back();
        runs.back().push_back(k);
      }
    // lhasa takes names as patterns and a name stored in capitals in its
    // lower-case form, which a case twin also has: LZH members are copied
    // into an archive of their own, which comes out whole.
    std::string source = call.tool == ArchiveTool::arc ? "../in" : archive;
    if (call.tool == ArchiveTool::lzh && !wholeRun) {
      source = stage.path + "/" + std::to_string(r) + ".lzh";
      std::vector<const ArchiveMember*> chosen;
      for (size_t k : byRound[r]) chosen.push_back(&members[kept[k].index]);
      if (!copyLzhMembers(archiveFd, chosen, source)) {
        complain("Destination " + (call.directoryWord.empty() ? dir : call.directoryWord) + " cannot be written: " +
                 std::strerror(errno));
        return 1;
      }
      runs.assign(1, byRound[r]);
    }
    for (const std::vector<size_t>& run : runs) {
      std::vector<std::string> asked;
      if (source == archive || call.tool == ArchiveTool::arc)
        for (size_t k : run) asked.push_back(names[kept[k].index]);
      const std::vector<std::string> argv = extractCommand(call.tool, source, into, asked);
      const std::string cwd = call.tool == ArchiveTool::arc ? into : "";
      const size_t before = progress.done;
      const auto tick = [&] {
        if (!progress.due()) return;
        progress.done = before + filesIn(into);
        progress.show();
      };
      ToolResult result;
      if (call.tool == ArchiveTool::lzh) {
        // lhasa reports every file as it goes, a wake-up of the adapter
        // each; quiet, it names no file that failed either: a failed run
        // is made again aloud for its report.
        std::vector<std::string> quiet = argv;
        quiet[1].insert(1, "q");
        ToolRun tool = toolRun(call.tool, quiet, cwd);
        tool.tick = tick;
        result = runTool(tool);
        if (result.started && !result.timedOut && !result.interrupted && result.exitCode > 0) {
          tool.argv = argv;
          result = runTool(tool);
        }
      } else {
        ToolRun tool = toolRun(call.tool, argv, cwd);
        tool.tick = tick;
        result = runTool(tool);
      }
      progress.done = before + (wholeRun ? byRound[r].size() : run.size());
      if (result.interrupted) return 1;
      if (result.missing) {
        complain(toolFailure(toolName(call.tool, false), result));
        return 1;
      }
      // A tool that did not end by itself may have left any file half
      // written.
      if (!result.started || result.timedOut || result.exitCode < 0) {
        for (size_t k : wholeRun ? byRound[r] : run) kept[k].failedRun = true;
      }
      results[r].output += result.output;
      if (!result.ok() && !(call.tool == ArchiveTool::zip && result.exitCode == unzipWarnings))
        results[r].exitCode = std::max(results[r].exitCode, std::max(result.exitCode, 1));
    }
  }
  std::vector<std::unordered_set<std::string>> bad(rounds);
  for (size_t r = 0; r < rounds; ++r) {
    if (results[r].exitCode <= 0) continue;
    std::unordered_set<std::string> staged;
    for (size_t k : byRound[r]) staged.insert(kept[k].staged), staged.insert(lowerAscii(kept[k].staged));
    bad[r] = reportedBad(call.tool, results[r].output, stage.path + "/" + std::to_string(r), staged);
  }

  // Into the destination in archive order. Flat, a later member that would
  // take the host name of an earlier one comes out under the name the
  // listing shows for it; keeping folders, each member is its own path.
  Destination dest(dir);
  std::unordered_map<std::string, Destination> subfolders;
  std::unordered_set<std::string> taken;
  const bool onlyNewer = call.action == ArchiveAction::extractNewer;
  const mode_t fileMode = newFileMode();
  bool toolSaid = false;
  for (const Outgoing& o : kept) {
    if (stopSignal()) break;
    const std::string into = stage.path + "/" + std::to_string(o.round);
    std::string staged = o.staged;
    std::string path = into + "/" + staged;
    struct stat st;
    bool there = lstat(path.c_str(), &st) == 0;
    if (!there && call.tool == ArchiveTool::lzh && lowerAscii(staged) != staged) {
      staged = lowerAscii(staged);
      path = into + "/" + staged;
      there = lstat(path.c_str(), &st) == 0;
    }
    const std::string shown = shownName(o.index);
    const ToolResult& result = results[o.round];
    if (there && S_ISLNK(st.st_mode)) {
      complain(shown + " is a link: skipped");
    } else if (o.failedRun || !there || !S_ISREG(st.st_mode)) {
      complain(shown + " could not be extracted: " + toolFailure(toolName(call.tool, false), result));
    } else if (bad[o.round].count(staged) || static_cast<uint64_t>(st.st_size) != members[o.index].size) {
      complain(shown + " is damaged: skipped");
    } else {
      if (call.tool == ArchiveTool::lzh && archiveFd >= 0) {
        const mode_t mode = lzhFileMode(archiveFd, members[o.index], fileMode);
        if ((st.st_mode & 07777) != mode) chmod(path.c_str(), mode);
      }
      if (call.keepFolders) {
        const std::string relative = stagedPathOf(call.tool, names[o.index]);
        const size_t slash = relative.find_last_of('/');
        const std::string folder = slash == std::string::npos ? std::string() : relative.substr(0, slash);
        if (!taken.insert(relative).second) {
          complain(shown + " would replace another member's file: skipped");
        } else if (!makeFoldersFor(dir, relative)) {
          complain(shown + " cannot go into its folder: skipped");
        } else {
          Destination& folderDest = folder.empty() ? dest
                                             : subfolders.try_emplace(folder, dir + "/" + folder).first->second;
          if (placeFile(path, folderDest, relative.substr(slash + 1), onlyNewer, true)) continue;
        }
      } else {
        std::string name = lastComponent(names[o.index]);
        if (name.empty() || name == "." || name == "..") name = lastComponent(staged);
        if (taken.count(hostNameKey(name))) {
          makeLookups(listing);
          name = cp437ToHost(dosLowerCase(listing.shown[o.index]));
        }
        if (!taken.insert(hostNameKey(name)).second) complain(shown + " would replace another member's file: skipped");
        else if (placeFile(path, dest, name, onlyNewer, false)) continue;
      }
    }
    failed = true;
    toolSaid = toolSaid || !result.output.empty();
  }
  if (stopSignal()) return 1;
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

// Every regular file under dir, dot files included, as paths relative to
// it ("" for dir itself); links are not followed, the archive is left out.
void collectTree(const std::string& dir, const std::string& relative, const std::string& archive,
                 std::vector<FileToAdd>& files) {
  for (const std::string& entry : entriesOf(dir)) {
    const std::string path = dir + "/" + entry;
    const std::string member = relative.empty() ? entry : relative + "/" + entry;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) collectTree(path, member, archive, files);
    else if (S_ISREG(st.st_mode) && !sameFile(path, archive)) files.push_back({path, member});
  }
}

std::vector<FileToAdd> filesToAdd(const ArchiverCall& call, Listing& listing, bool& missing) {
  std::vector<FileToAdd> files;
  // The conversion moves everything the extraction left, folders kept.
  if (call.keepFolders && call.names.size() == 1 && isAllWord(call.names[0])) {
    collectTree(currentDirectory(), "", absolute(call.archive), files);
    return files;
  }
  std::unordered_set<std::string> taken;
  TwinFinder twins;
  for (const std::string& path : filesNamed(call.names, call.archive, missing)) {
    std::string member = memberNameFor(call.tool, listing, path, twins.hasTwin(path));
    if (!isSafeRelativePath(member)) member = baseName(path);
    if (taken.insert(hostNameKey(member)).second) files.push_back({path, member});
  }
  return files;
}

// A file's time clamped into what a DOS date can hold (1980 to 2107, local
// time), as zip does; true when it had to be.
bool clampedToDosRange(time_t when, time_t& clamped) {
  std::tm tm{};
  if (!localtime_r(&when, &tm)) return false;
  std::tm edge{};
  edge.tm_isdst = -1;
  if (tm.tm_year < dosFirstYear - 1900) {
    edge.tm_year = dosFirstYear - 1900, edge.tm_mday = 1;
  } else if (tm.tm_year > dosLastYear - 1900) {
    edge.tm_year = dosLastYear - 1900, edge.tm_mon = 11, edge.tm_mday = 31;
    edge.tm_hour = 23, edge.tm_min = 59, edge.tm_sec = 58;
  } else {
    return false;
  }
  clamped = mktime(&edge);
  return true;
}

// A folder of symbolic links named like the members, so that each tool
// takes every file under the member name chosen for it (the tools follow
// links and take the target's time and mode). A file dated outside the
// DOS range goes in as a copy dated at its edge: jlha refuses such a file
// with the whole batch, and zip and arc store a wrong date. Member names
// were checked to stay inside the farm.
bool makeLinkFarm(const std::string& farm, const std::vector<FileToAdd>& files) {
  for (const FileToAdd& file : files) {
    for (size_t slash = file.member.find('/'); slash != std::string::npos; slash = file.member.find('/', slash + 1)) {
      const std::string folder = farm + "/" + file.member.substr(0, slash);
      struct stat st;
      if (mkdir(folder.c_str(), 0700) != 0 && (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))) return false;
    }
    const std::string place = farm + "/" + file.member;
    struct stat st;
    time_t clamped = 0;
    if (stat(file.path.c_str(), &st) == 0 && clampedToDosRange(st.st_mtime, clamped)) {
      const timespec times[2] = {{clamped, 0}, {clamped, 0}};
      if (!copyFile(file.path, place) || chmod(place.c_str(), st.st_mode & 07777) != 0 ||
          utimensat(AT_FDCWD, place.c_str(), times, 0) != 0)
        return false;
    } else if (symlink(file.path.c_str(), place.c_str()) != 0) {
      return false;
    }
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
bool startWorkCopy(const ArchiverCall& call, const std::string& archive, WorkCopy& work,
                   const std::function<void()>& tick = {}) {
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
  if (!copyFile(archive, work.copy, tick)) {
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

// The permission bits of the files going in, by member, for the headers
// jlha writes without them.
std::unordered_map<std::string, mode_t> modesOf(const std::vector<FileToAdd>& files) {
  std::unordered_map<std::string, mode_t> modes;
  for (const FileToAdd& file : files) {
    struct stat st;
    if (stat(file.path.c_str(), &st) == 0) modes[hostNameKey(file.member)] = st.st_mode & 0777;
  }
  return modes;
}

// The files a tool reports done, counted from its output as it comes:
// zip's "adding:" and "updating:" lines, jlha's line for each file, arc's
// "Adding file:" and the like (arc writes its report in blocks, so its
// count lags behind).
struct FileReports {
  ArchiveTool tool = ArchiveTool::zip;
  std::string line;  // not yet ended
  size_t count = 0;

  bool reportsFile() const {
    switch (tool) {
      case ArchiveTool::zip: {
        const size_t start = line.find_first_not_of(' ');
        return start != std::string::npos &&
               (line.compare(start, 8, "adding: ") == 0 || line.compare(start, 10, "updating: ") == 0);
      }
      case ArchiveTool::lzh:
        return line.find("\t- ") != std::string::npos;
      case ArchiveTool::arc:
        return line.find("ing file:") != std::string::npos;
    }
    return false;
  }
  void take(std::string_view piece) {
    for (char c : piece) {
      if (c != '\n') {
        line += c;
        continue;
      }
      count += reportsFile();
      line.clear();
    }
  }
};

// The bytes of the regular files in a folder (not in folders below it).
uint64_t bytesIn(const std::string& dir) {
  uint64_t bytes = 0;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      struct stat st;
      if (e->d_type == DT_REG && fstatat(dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0)
        bytes += static_cast<uint64_t>(st.st_size);
    }
    closedir(d);
  }
  return bytes;
}

// How far a delete has come: the tool writes the members kept into a new
// archive in the stage, in archive order, skipping the others. A member is
// done once the new archive holds every kept byte up to and including it.
// The bytes a member takes in its archive: its header and data, up to the
// next member (ZIP and ARC) or to its end (LZH).
struct DeleteProgress {
  std::vector<uint64_t> keptUpTo;  // by member, in archive order
  uint64_t before = 0;             // the stage's bytes before the tool ran

  DeleteProgress(const std::vector<ArchiveMember>& members, const std::vector<bool>& doomed, uint64_t archiveSize) {
    uint64_t kept = 0;
    for (size_t i = 0; i < members.size(); ++i) {
      const ArchiveMember& m = members[i];
      const uint64_t next = m.end > m.offset ? m.end : i + 1 < members.size() ? members[i + 1].offset : archiveSize;
      if (!doomed[i] && next > m.offset) kept += next - m.offset;
      keptUpTo.push_back(kept);
    }
  }
  size_t done(uint64_t stageBytes) const {
    const uint64_t written = stageBytes > before ? stageBytes - before : 0;
    return static_cast<size_t>(std::upper_bound(keptUpTo.begin(), keptUpTo.end(), written) - keptUpTo.begin());
  }
};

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

  // The files the tool reports done, shown once the step has run for half
  // a second.
  Progress progress;
  progress.archiveWord = call.archiveWord;
  progress.total = files.size();
  FileReports reports;
  reports.tool = call.tool;
  WorkCopy work;
  if (!startWorkCopy(call, archive, work, [&] { progress.show(); })) return 1;
  const std::string farm = work.stage.path + "/files";
  if (mkdir(farm.c_str(), 0700) != 0 || !makeLinkFarm(farm, files)) {
    complain("Archive " + call.archiveWord + " not changed: the files cannot be prepared");
    return 1;
  }
  // The tools run in the farm; arc refuses long paths, so the work copy
  // beside the farm is named relatively.
  const std::string target = call.tool == ArchiveTool::arc ? "../" + baseName(work.copy) : work.copy;
  ToolRun run = toolRun(call.tool, addCommand(call.tool, call.action, target, work.stage.path, memberNames), farm);
  run.onOutput = [&](std::string_view piece) { reports.take(piece); };
  run.tick = [&] {
    progress.done = reports.count;
    progress.show();
  };
  const ToolResult result = runTool(run);
  const bool nothingNewer = call.tool == ArchiveTool::zip && result.exitCode == zipNothingToDo;
  if (!toolSucceeded(call.tool, result, call.action == ArchiveAction::update) ||
      (!nothingNewer && !listsAll(call.tool, work.copy, files))) {
    reportToolFailure(call, result, true);
    return 1;
  }
  if (call.tool == ArchiveTool::lzh && !addLzhModes(work.copy, modesOf(files))) {
    complain("Archive " + call.archiveWord + " not changed: " +
             (isFullDiskError(errno) ? std::string("the disk is full") : std::strerror(errno)));
    return 1;
  }
  if (!nothingNewer && !finishWorkCopy(call, archive, work)) return 1;
  progress.done = progress.total;
  progress.show();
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
  // The folders the move emptied go too, the deepest first.
  if (call.keepFolders) {
    std::vector<std::string> emptied;
    for (const FileToAdd& file : files)
      for (size_t slash = file.member.find('/'); slash != std::string::npos; slash = file.member.find('/', slash + 1))
        emptied.push_back(file.member.substr(0, slash));
    std::sort(emptied.begin(), emptied.end(), [](const std::string& a, const std::string& b) {
      return a.size() != b.size() ? a.size() > b.size() : a < b;
    });
    emptied.erase(std::unique(emptied.begin(), emptied.end()), emptied.end());
    for (const std::string& folder : emptied) rmdir(folder.c_str());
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
  std::vector<bool> isDoomed(names.size());
  for (size_t i : wantedMembers(listing, call.names, failed)) {
    // arc reads wildcards in every name it is given.
    if (call.tool == ArchiveTool::arc && names[i].find_first_of("*?") != std::string::npos) {
      complain(cp437ToHost(listing.shown[i]) + " cannot be deleted: arc reads its name as a pattern");
      failed = true;
    } else {
      doomed.push_back(names[i]);
      isDoomed[i] = true;
    }
  }
  if (doomed.empty()) return failed ? 1 : 0;
  // Every member is done once the tool has passed it, kept or not.
  Progress progress;
  progress.archiveWord = call.archiveWord;
  progress.total = names.size();
  struct stat archiveStat {};
  stat(archive.c_str(), &archiveStat);
  DeleteProgress passed(members, isDoomed, static_cast<uint64_t>(archiveStat.st_size));
  WorkCopy work;
  if (!startWorkCopy(call, archive, work, [&] { progress.show(); })) return 1;
  passed.before = bytesIn(work.stage.path);
  const std::string target = call.tool == ArchiveTool::zip ? work.copy : baseName(work.copy);
  ToolRun run = toolRun(call.tool, removeCommand(call.tool, target, work.stage.path, doomed), work.stage.path);
  run.tick = [&] {
    if (!progress.due()) return;
    // zip renames its new archive over the work copy as it ends: the count
    // never goes back.
    progress.done = std::max(progress.done, passed.done(bytesIn(work.stage.path)));
    progress.show();
  };
  const ToolResult result = runTool(run);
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
  if (!finishWorkCopy(call, archive, work)) return 1;
  progress.done = progress.total;
  progress.show();
  return failed ? 1 : 0;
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

// The switches of conversions and copies between archives: "-d" extracts
// with the members' folders, "-r" moves or updates a whole tree into the
// archive with its paths. ARC holds plain names only.
bool isFolderSwitch(const std::string& word) { return lowerAscii(word) == "-d" || lowerAscii(word) == "-r"; }

void noteFolderSwitch(const std::string& word, ArchiverCall& call) {
  const std::string w = lowerAscii(word);
  if (call.tool != ArchiveTool::arc && ((w == "-d" && isExtraction(call.action)) ||
                                        (w == "-r" && (call.action == ArchiveAction::move ||
                                                       call.action == ArchiveAction::update))))
    call.keepFolders = true;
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
    while (next < args.size() && args[next].size() > 1 && args[next][0] == '-') noteFolderSwitch(args[next++], call);
  } else {
    if (args.empty() || args[0].size() != 2 || args[0][0] != '-' ||
        !actionOfOption(args[0].substr(1), found->packs, call.action)) {
      error = std::string(found->name) + ": unknown or missing option";
      return false;
    }
    next = 1;
    while (next < args.size() && isFolderSwitch(args[next])) noteFolderSwitch(args[next++], call);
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
      // Not quiet: the "adding:" line of each file counts the progress.
      argv = {"zip", "-nw", "-b", tempDir};
      if (action == ArchiveAction::update) argv.push_back("-u");
      argv.push_back(archive);
      return withDotSlash(argv, members);
    case ArchiveTool::lzh:
      // Level-1 headers, which the adapter gives the files' permission
      // bits afterwards; "a1" and deleting afterwards for a move, since
      // jlha's own "m" deletes before it knows the outcome.
      argv = {"jlha", action == ArchiveAction::update ? "u1" : "a1"};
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
      // lhasa reads names as patterns and matches a name stored in
      // capitals in its lower-case form, which a case twin has too: the
      // members wanted come from an archive of their own, whole, and no
      // name is handed over.
      return {"lhasa", "xfw=" + stage, archive};
    case ArchiveTool::arc:
      // Run inside the stage, where arc puts what it extracts.
      return withDotSlash({"arc", "xo", archive}, members);
  }
  return argv;
}
