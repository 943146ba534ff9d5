#include "adapters/archivers.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>

#include "adapters/toolrun.h"
#include "platform/archives.h"
#include "platform/dos.h"
#include "platform/names.h"

namespace {

// arc asks questions on a terminal and loops on an exhausted input; it
// gets an endless "n" and this long to finish.
constexpr int arcTimeLimitSeconds = 300;
// zip's exit code when -u found nothing newer to take.
constexpr int zipNothingToDo = 12;

// --- Words and paths --------------------------------------------------------

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

std::string lowerAscii(std::string text) {
  for (char& c : text) c = lowerAscii(c);
  return text;
}

// Compared without copies: names are matched against every member.
bool equalNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lowerAscii(x) == lowerAscii(y); });
}

bool hasDrive(const std::string& word) {
  return word.size() >= 2 && word[1] == ':' && std::isalpha(static_cast<unsigned char>(word[0]));
}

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

// A word as a host path: a DOS path that the command line kept (it names
// nothing yet) goes through the drive map.
std::string hostPathOf(const std::string& word) {
  if (!hasDrive(word)) return word;
  std::string host;
  return dosToHostPath(word, host) == dosOk ? host : word;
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

// The entry of dir named name, the exact spelling first, else any case.
std::string findNoCase(const std::string& dir, const std::string& name) {
  struct stat st;
  if (lstat((dir + "/" + name).c_str(), &st) == 0) return name;
  for (const std::string& entry : entriesOf(dir))
    if (equalNoCase(entry, name)) return entry;
  return {};
}

// The file a word names, in any case; "" when there is none.
std::string existingFile(const std::string& word) {
  const std::string path = hostPathOf(word);
  if (path.empty()) return {};
  const std::string found = findNoCase(dirName(path), baseName(path));
  if (found.empty()) return {};
  return path.find('/') == std::string::npos ? found : dirName(path) + "/" + found;
}

void removeTree(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return;
  if (S_ISDIR(st.st_mode))
    for (const std::string& entry : entriesOf(path)) removeTree(path + "/" + entry);
  if (S_ISDIR(st.st_mode)) rmdir(path.c_str());
  else unlink(path.c_str());
}

// A private folder inside dir, so that what is made there reaches its
// place by a rename; "" when dir takes none.
std::string makeStage(const std::string& dir) {
  std::string pattern = (dir.empty() ? std::string(".") : dir) + "/.veltrano-XXXXXX";
  if (!mkdtemp(pattern.data())) return {};
  return absolute(pattern);
}

// Removes the stage folder however the step ends.
struct StageGuard {
  std::string path;
  ~StageGuard() {
    if (!path.empty()) removeTree(path);
  }
};

bool copyContents(const std::string& from, const std::string& to) {
  std::ifstream in(from, std::ios::binary);
  std::ofstream out(to, std::ios::binary | std::ios::trunc);
  if (!in || !out) return false;
  out << in.rdbuf();
  out.flush();
  return static_cast<bool>(out) && !in.bad();
}

void complain(const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); }

void echoOutput(const ToolResult& result) {
  if (!result.output.empty()) std::fputs(result.output.c_str(), stderr);
  if (!result.errors.empty()) std::fputs(result.errors.c_str(), stderr);
}

// --- Listing ------------------------------------------------------------------

std::string lastComponent(const std::string& member) {
  const size_t slash = member.find_last_of("/\\");
  return slash == std::string::npos ? member : member.substr(slash + 1);
}

bool isFolderMember(const std::string& member) { return !member.empty() && member.back() == '/'; }

// An archive's members and the names a listing shows for them, worked out
// at the first need and kept: one call names many members of one archive.
struct Listing {
  const std::vector<std::string>& members;
  std::vector<std::string> shown;
  bool shownMade = false;
};

const std::vector<std::string>& shownNames(Listing& listing) {
  if (!listing.shownMade) listing.shown = memberDosNames(listing.members);
  listing.shownMade = true;
  return listing.shown;
}

std::vector<size_t> membersNamed(Listing& listing, const std::string& word) {
  const std::vector<std::string>& members = listing.members;
  std::vector<size_t> found;
  if (isAllWord(word)) {
    for (size_t i = 0; i < members.size(); ++i)
      if (!isFolderMember(members[i])) found.push_back(i);
    return found;
  }
  for (size_t i = 0; i < members.size(); ++i)
    if (members[i] == word) return {i};
  const std::vector<std::string>& listed = shownNames(listing);
  const std::string upper = dosUpperCase(word);
  for (size_t i = 0; i < members.size(); ++i)
    if (listed[i] == upper) return {i};
  for (size_t i = 0; i < members.size(); ++i)
    if (equalNoCase(members[i], word)) return {i};
  return {};
}

std::string memberNameFor(ArchiveTool tool, Listing& listing, const std::string& hostFile) {
  const std::vector<std::string>& members = listing.members;
  const std::string name = baseName(hostFile);
  for (const std::string& member : members)
    if (equalNoCase(member, name)) return member;
  // A file named like the name a listing shows for a member (an alias) is
  // that member's copy.
  const std::vector<std::string>& listed = shownNames(listing);
  for (size_t i = 0; i < members.size(); ++i)
    if (!listed[i].empty() && equalNoCase(listed[i], name)) return members[i];
  std::string inFolder;
  int count = 0;
  for (const std::string& member : members)
    if (equalNoCase(lastComponent(member), name)) {
      inFolder = member;
      ++count;
    }
  if (count == 1) return inFolder;
  if (tool == ArchiveTool::arc && !isValid83(name)) {
    std::string dos;
    if (dosFromHostPath(hostFile, dos) == dosOk) return dos.substr(dos.find_last_of('\\') + 1);
  }
  return name;
}

// --- Placing extracted files ------------------------------------------------

int64_t mtimeOf(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_mtime) : 0;
}

// Moves a completely extracted file into dir under name, over a file of
// that name in any case (which keeps its spelling). With onlyNewer an
// existing file stays unless the extracted one is newer. A folder or a
// read-only file of that name is never replaced.
bool placeFile(const std::string& staged, const std::string& dir, const std::string& name, bool onlyNewer) {
  std::string target = findNoCase(dir, name);
  if (target.empty()) target = name;
  const std::string path = dir + "/" + target;
  struct stat st;
  if (stat(path.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) return false;
    if (onlyNewer && mtimeOf(staged) <= static_cast<int64_t>(st.st_mtime)) return true;
    if (access(path.c_str(), W_OK) != 0) {
      complain(path + ": read-only, not replaced");
      return false;
    }
  }
  if (rename(staged.c_str(), path.c_str()) != 0) {
    complain(path + ": " + std::strerror(errno));
    return false;
  }
  return true;
}

// Every regular file below dir with its path relative to dir.
void stagedFiles(const std::string& dir, const std::string& prefix, std::vector<std::string>& out) {
  for (const std::string& entry : entriesOf(dir)) {
    const std::string path = dir + "/" + entry;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) stagedFiles(path, prefix + entry + "/", out);
    else if (S_ISREG(st.st_mode)) out.push_back(prefix + entry);
  }
}

// --- Steps ------------------------------------------------------------------

// The member a file in the stage came from, "" for none: lhasa keeps
// folders and writes names stored in capitals in lower case; unzip -j and
// arc keep the last part of the name only.
std::string memberOfStaged(const std::vector<std::string>& members, const std::string& staged, ArchiveTool tool) {
  for (const std::string& member : members) {
    std::string path = member;
    std::replace(path.begin(), path.end(), '\\', '/');
    if (tool == ArchiveTool::lzh ? equalNoCase(path, staged) : equalNoCase(lastComponent(path), staged))
      return member;
  }
  return {};
}

std::vector<std::string> wantedMembers(const std::vector<std::string>& members, const std::vector<std::string>& words,
                                       bool& unmatched) {
  std::vector<std::string> wanted;
  std::set<size_t> seen;
  Listing listing{members};
  unmatched = false;
  for (const std::string& word : words) {
    const std::vector<size_t> found = membersNamed(listing, word);
    if (found.empty()) {
      complain(word + ": no such member");
      unmatched = true;
    }
    for (size_t i : found)
      if (seen.insert(i).second) wanted.push_back(members[i]);
  }
  return wanted;
}

ToolRun toolRun(ArchiveTool tool, std::vector<std::string> argv, const std::string& cwd) {
  ToolRun run;
  run.argv = std::move(argv);
  run.cwd = cwd;
  run.captureOutput = tool != ArchiveTool::zip;
  run.captureErrors = tool != ArchiveTool::zip;
  if (tool == ArchiveTool::arc) {
    run.answerNo = true;
    run.timeLimitSeconds = arcTimeLimitSeconds;
  }
  return run;
}

// The archive's members; false, with the reason on standard error, when
// the archive cannot be read.
bool readMembers(const ArchiverCall& call, const std::string& archive, std::vector<std::string>& members) {
  bool ok = false;
  members = listMembers(call.tool, archive, ok);
  if (!ok) complain(call.archive + ": cannot read the archive, nothing changed");
  return ok;
}

int extract(const ArchiverCall& call) {
  const std::string archive = absolute(call.archive);
  std::vector<std::string> members;
  if (!readMembers(call, archive, members)) return 1;
  bool unmatched = false;
  const std::vector<std::string> wanted = wantedMembers(members, call.names, unmatched);
  if (!call.names.empty() && wanted.empty()) return 1;
  const std::string dir = call.directory.empty() ? currentDirectory() : absolute(call.directory);
  StageGuard stage{makeStage(dir)};
  if (stage.path.empty()) {
    complain(dir + ": cannot write there");
    return 1;
  }
  // arc refuses long paths: it reads the archive through a link beside
  // the folder it extracts into.
  const std::string into = stage.path + "/files";
  const std::string link = stage.path + "/in";
  if (mkdir(into.c_str(), 0700) != 0 ||
      (call.tool == ArchiveTool::arc && symlink(archive.c_str(), link.c_str()) != 0)) {
    complain(dir + ": cannot write there");
    return 1;
  }
  ToolRun run = toolRun(call.tool, extractCommand(call.tool, call.tool == ArchiveTool::arc ? "../in" : archive, into, wanted),
                        call.tool == ArchiveTool::arc ? into : "");
  run.captureOutput = true;
  run.captureErrors = true;
  const ToolResult result = runTool(run);
  // A damaged archive leaves nothing behind: no file on disk is replaced
  // by a copy that may be broken.
  if (!result.ok()) {
    echoOutput(result);
    complain(call.archive + ": extraction failed, nothing changed");
    return 1;
  }
  std::vector<std::string> files;
  stagedFiles(into, "", files);
  bool placedAll = true;
  for (const std::string& file : files) {
    const std::string member = memberOfStaged(wanted.empty() ? members : wanted, file, call.tool);
    // lhasa takes member names as patterns: only the members asked for go.
    if (member.empty() && call.tool == ArchiveTool::lzh) continue;
    placedAll &= placeFile(into + "/" + file, dir, lastComponent(member.empty() ? file : member),
                           call.action == ArchiveAction::extractNewer);
  }
  return placedAll && !unmatched ? 0 : 1;
}

struct FileToAdd {
  std::string path;
  std::string member;
};

bool sameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// The regular files the words name, "*.*" being every regular file of the
// current directory that is not hidden; the archive itself never.
std::vector<std::string> filesNamed(const std::vector<std::string>& words, const std::string& archive) {
  std::vector<std::string> paths;
  auto take = [&](const std::string& word) {
    const std::string path = existingFile(word);
    if (path.empty()) {
      complain(word + ": not found");
      return;
    }
    if (isRegularFile(path) && !sameFile(path, archive)) paths.push_back(absolute(path));
  };
  for (const std::string& word : words) {
    if (isAllWord(word)) {
      for (const std::string& entry : entriesOf("."))
        if (entry[0] != '.' && isRegularFile(entry) && !sameFile(entry, archive)) paths.push_back(absolute(entry));
    } else if (word.size() > 1 && word[0] == '@') {
      std::ifstream list(hostPathOf(word.substr(1)));
      if (!list) complain(word.substr(1) + ": cannot read the list");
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

std::vector<FileToAdd> filesToAdd(const ArchiverCall& call, const std::vector<std::string>& members) {
  std::vector<FileToAdd> files;
  std::set<std::string> taken;
  Listing listing{members};
  for (const std::string& path : filesNamed(call.names, call.archive)) {
    const std::string member = memberNameFor(call.tool, listing, path);
    if (taken.insert(lowerAscii(member)).second) files.push_back({path, member});
  }
  return files;
}

// A folder of symbolic links named like the members, so that each tool
// takes every file under the member name chosen for it (the tools follow
// links and take the target's time).
bool makeLinkFarm(const std::string& farm, const std::vector<FileToAdd>& files) {
  for (const FileToAdd& file : files) {
    const std::string link = farm + "/" + file.member;
    for (size_t slash = file.member.find('/'); slash != std::string::npos; slash = file.member.find('/', slash + 1))
      mkdir((farm + "/" + file.member.substr(0, slash)).c_str(), 0700);
    if (symlink(file.path.c_str(), link.c_str()) != 0) {
      complain(file.path + ": " + std::strerror(errno));
      return false;
    }
  }
  return true;
}

// jlha stores a name written in capitals in lower case: members are
// looked for without regard to case.
bool lists(const std::vector<std::string>& listing, const std::string& member) {
  for (const std::string& name : listing)
    if (equalNoCase(name, member)) return true;
  return false;
}

bool listsAll(ArchiveTool tool, const std::string& archive, const std::vector<FileToAdd>& files) {
  bool ok = false;
  const std::vector<std::string> now = listMembers(tool, archive, ok);
  if (!ok) return false;
  for (const FileToAdd& file : files)
    if (!lists(now, file.member)) return false;
  return true;
}

mode_t newFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// jlha and arc write beside the archive and leave backups; they work on a
// copy in a stage folder next to it, which replaces the archive by a
// rename only once the copy has been checked.
struct WorkCopy {
  StageGuard stage;
  std::string copy;
  mode_t mode = 0;
};

bool startWorkCopy(const std::string& archive, WorkCopy& work) {
  work.stage.path = makeStage(dirName(archive));
  if (work.stage.path.empty()) {
    complain(archive + ": cannot write beside the archive");
    return false;
  }
  work.copy = work.stage.path + "/" + baseName(archive);
  struct stat st;
  if (stat(archive.c_str(), &st) != 0) {
    work.mode = newFileMode();
    return true;
  }
  work.mode = st.st_mode & 07777;
  if (!copyContents(archive, work.copy)) {
    complain(archive + ": cannot copy the archive");
    return false;
  }
  return true;
}

bool finishWorkCopy(const std::string& archive, const WorkCopy& work) {
  if (chmod(work.copy.c_str(), work.mode) != 0 || rename(work.copy.c_str(), archive.c_str()) != 0) {
    complain(archive + ": " + std::strerror(errno));
    return false;
  }
  return true;
}

// jlha exits with 0 whatever happened (and complains about a new archive
// that does not exist yet): the fresh listing of its work tells instead.
bool toolSucceeded(ArchiveTool tool, const ToolResult& result, bool nothingToDoIsFine) {
  if (tool == ArchiveTool::zip && nothingToDoIsFine && result.started && !result.timedOut &&
      result.exitCode == zipNothingToDo)
    return true;
  return result.ok();
}

int addFiles(const ArchiverCall& call) {
  const std::string archive = absolute(call.archive);
  std::vector<std::string> members;
  if (isRegularFile(archive) && !readMembers(call, archive, members)) return 1;
  const std::vector<FileToAdd> files = filesToAdd(call, members);
  if (files.empty()) return 0;
  std::vector<std::string> names;
  for (const FileToAdd& file : files) names.push_back(file.member);

  WorkCopy work;
  std::string target = archive;
  if (call.tool == ArchiveTool::zip) {
    const char* tmp = std::getenv("TMPDIR");
    work.stage.path = makeStage(tmp && *tmp ? tmp : "/tmp");
  } else if (startWorkCopy(archive, work)) {
    target = work.copy;
  } else {
    return 1;
  }
  const std::string farm = work.stage.path + "/files";
  if (work.stage.path.empty() || mkdir(farm.c_str(), 0700) != 0 || !makeLinkFarm(farm, files)) {
    complain(call.archive + ": cannot prepare the files, nothing changed");
    return 1;
  }
  // The tools run in the farm; arc refuses long paths, so the work copy
  // beside the farm is named relatively.
  const std::string named = call.tool == ArchiveTool::arc ? "../" + baseName(target) : target;
  const ToolResult result = runTool(toolRun(call.tool, addCommand(call.tool, call.action, named, names), farm));
  if (!toolSucceeded(call.tool, result, call.action == ArchiveAction::update) ||
      (call.tool != ArchiveTool::zip && !listsAll(call.tool, target, files))) {
    echoOutput(result);
    complain(call.archive + ": adding failed, nothing changed");
    return 1;
  }
  if (call.tool != ArchiveTool::zip && !finishWorkCopy(archive, work)) return 1;
  if (call.action != ArchiveAction::move) return 0;

  // Moving: a file goes only once the archive lists it.
  bool ok = false;
  const std::vector<std::string> now = listMembers(call.tool, archive, ok);
  int status = 0;
  for (const FileToAdd& file : files) {
    if (ok && lists(now, file.member)) {
      unlink(file.path.c_str());
    } else {
      complain(file.path + ": not in the archive, kept");
      status = 1;
    }
  }
  return status;
}

int removeMembers(const ArchiverCall& call) {
  const std::string archive = absolute(call.archive);
  std::vector<std::string> members;
  if (!readMembers(call, archive, members)) return 1;
  bool unmatched = false;
  const std::vector<std::string> doomed = wantedMembers(members, call.names, unmatched);
  if (doomed.empty()) return unmatched ? 1 : 0;
  if (call.tool == ArchiveTool::zip) {
    const ToolResult result = runTool(toolRun(call.tool, removeCommand(call.tool, archive, doomed), ""));
    return result.ok() ? 0 : 1;
  }
  WorkCopy work;
  if (!startWorkCopy(archive, work)) return 1;
  const ToolResult result =
      runTool(toolRun(call.tool, removeCommand(call.tool, baseName(work.copy), doomed), work.stage.path));
  std::vector<std::string> now;
  bool listed = false;
  if (toolSucceeded(call.tool, result, false)) now = listMembers(call.tool, work.copy, listed);
  bool gone = listed;
  for (const std::string& member : doomed)
    if (lists(now, member)) gone = false;
  if (!gone) {
    echoOutput(result);
    complain(call.archive + ": deleting failed, nothing changed");
    return 1;
  }
  return finishWorkCopy(archive, work) && !unmatched ? 0 : 1;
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

bool isExtraction(ArchiveAction action) {
  return action == ArchiveAction::extract || action == ArchiveAction::extractNewer;
}

// The word after the archive of an extraction is the target directory when
// it names one: a path VELTRANO built ends in a separator or has a drive or
// is absolute; a member name is none of these.
bool isDirectoryWord(const std::string& word) {
  if (word.empty()) return false;
  const char last = word.back();
  if (last == '/' || last == '\\') return true;
  if (word[0] != '/' && !hasDrive(word)) return false;
  return isDirectory(hostPathOf(word));
}

}  // namespace

bool parseArchiverCall(const std::string& program, const std::vector<std::string>& args, ArchiverCall& call,
                       std::string& error) {
  const std::string name = lowerAscii(baseName(program));
  const Program* found = nullptr;
  for (const Program& p : programs)
    if (name == p.name) found = &p;
  if (!found) {
    error = "started as " + name + ": not an archiver of VELTRANO";
    return false;
  }
  call = ArchiverCall{};
  call.tool = found->tool;
  size_t next = 0;
  if (found->tool == ArchiveTool::lzh) {
    // LHARC's command is a bare letter; without one it extracts newer
    // files only.
    call.action = ArchiveAction::extractNewer;
    if (!args.empty() && args[0].size() == 1 && actionOfOption(args[0], true, call.action)) next = 1;
    else if (!args.empty() && args[0].size() == 1 && actionOfOption(args[0], false, call.action)) next = 1;
    // Switches ("-c"); a host path starts with a slash, so DOS's slash
    // switches cannot be told from it and are not taken.
    while (next < args.size() && args[next].size() > 1 && args[next][0] == '-') ++next;
  } else {
    if (args.empty() || args[0].size() != 2 || args[0][0] != '-' ||
        !actionOfOption(args[0].substr(1), found->packs, call.action)) {
      error = std::string(found->name) + ": unknown or missing option";
      return false;
    }
    next = 1;
  }
  if (next >= args.size()) {
    error = std::string(found->name) + ": no archive named";
    return false;
  }
  call.archive = hostPathOf(args[next++]);
  if (isExtraction(call.action) && next < args.size() && isDirectoryWord(args[next]))
    call.directory = hostPathOf(args[next++]);
  call.names.assign(args.begin() + static_cast<long>(next), args.end());
  if ((call.action == ArchiveAction::remove || !isExtraction(call.action)) && call.names.empty()) {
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
  // A damaged archive is not worked on at all.
  ok = walkArchiveFile(type, archive, found) == WalkResult::complete;
  std::vector<std::string> names;
  if (ok)
    for (const ArchiveMember& member : found) names.push_back(member.name);
  return names;
}

std::vector<size_t> membersNamed(const std::vector<std::string>& members, const std::string& word) {
  Listing listing{members};
  return membersNamed(listing, word);
}

std::string memberNameFor(ArchiveTool tool, const std::vector<std::string>& members, const std::string& hostFile) {
  Listing listing{members};
  return memberNameFor(tool, listing, hostFile);
}

std::vector<std::string> addCommand(ArchiveTool tool, ArchiveAction action, const std::string& archive,
                                    const std::vector<std::string>& members) {
  std::vector<std::string> argv;
  switch (tool) {
    case ArchiveTool::zip:
      // -nw: a member name is never a pattern.
      argv = {"zip", "-q", "-nw"};
      if (action == ArchiveAction::update) argv.push_back("-u");
      break;
    case ArchiveTool::lzh:
      // Level-0 headers; "a0" and deleting afterwards for a move, since
      // jlha's own "m" deletes before it knows the outcome.
      argv = {"jlha", action == ArchiveAction::update ? "u0" : "a0"};
      break;
    case ArchiveTool::arc:
      argv = {"arc", action == ArchiveAction::update ? "u" : "a"};
      break;
  }
  argv.push_back(archive);
  argv.insert(argv.end(), members.begin(), members.end());
  return argv;
}

std::vector<std::string> removeCommand(ArchiveTool tool, const std::string& archive,
                                       const std::vector<std::string>& members) {
  std::vector<std::string> argv;
  switch (tool) {
    case ArchiveTool::zip:
      argv = {"zip", "-q", "-nw", "-d"};
      break;
    case ArchiveTool::lzh:
      argv = {"jlha", "d"};
      break;
    case ArchiveTool::arc:
      argv = {"arc", "d"};
      break;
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
      argv = {"unzip", "-qq", "-o", "-j", archive};
      // unzip takes member names as patterns; a backslash quotes.
      for (const std::string& member : members) {
        std::string quoted;
        for (char c : member) {
          if (c == '*' || c == '?' || c == '[' || c == ']' || c == '\\') quoted += '\\';
          quoted += c;
        }
        argv.push_back(quoted);
      }
      argv.insert(argv.end(), {"-d", stage});
      return argv;
    case ArchiveTool::lzh:
      // lhasa matches a name stored in capitals in its lower-case form.
      argv = {"lhasa", "xqfw=" + stage, archive};
      for (const std::string& member : members) {
        argv.push_back(member);
        if (lowerAscii(member) != member) argv.push_back(lowerAscii(member));
      }
      return argv;
    case ArchiveTool::arc:
      // Run inside the stage, where arc puts what it extracts.
      argv = {"arc", "xo", archive};
      break;
  }
  argv.insert(argv.end(), members.begin(), members.end());
  return argv;
}
