/*
 * Extracts members of a tarball with two walks over the same input. The first collects names, so
 * that the words can be matched against the DOS names the window shows. The second walks the data
 * and writes each wanted regular file into a mkdtemp stage inside the destination, named by its
 * index, and placeFile then moves it into place. The member index is what ties the two walks
 * together, through the wanted and done vectors. A member that was wanted but never reached in the
 * second walk is reported as lost to damage.
 */
#include "adapters/tarextract.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <unordered_map>
#include <unordered_set>

#include "adapters/hostfiles.h"
#include "adapters/memberwrite.h"
#include "adapters/toolrun.h"
#include "platform/archives.h"
#include "platform/names.h"
#include "platform/tararchives.h"

namespace {

std::string lastComponent(const std::string& member) {
  std::string name = member;
  while (!name.empty() && (name.back() == '/' || name.back() == '\\')) name.pop_back();
  const size_t slash = name.find_last_of("/\\");
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

bool isFolderMember(const std::string& member) {
  return member.empty() || member.back() == '/' || member.back() == '\\';
}

// mask is the creation mask, read once an extraction.
mode_t fileModeOf(const TarMemberData& data, mode_t mask) {
  // A stored mode of 0 stands for 0666. With mask 022 this gives 0644, and a stored 0400 becomes
  // 0600 & ~022 = 0600.
  const mode_t perm = data.mode ? static_cast<mode_t>(data.mode) & 0777 : 0666;
  // The owner can always read and replace what came out.
  return (perm | S_IRUSR | S_IWUSR) & ~mask;
}

struct OpenArchive {
  int fd = -1;
  uint64_t size = 0;
  // The archive descriptor is closed on every return path, including the early ones.
  ~OpenArchive() {
    if (fd >= 0) close(fd);
  }
};

}  // namespace

bool isTarExtractor(const char* program) {
  std::string name = program ? program : "";
  const size_t slash = name.find_last_of('/');
  // "/usr/bin/UNTAR" is cut to "UNTAR", which matches because the comparison ignores case.
  if (slash != std::string::npos) name = name.substr(slash + 1);
  return strcasecmp(name.c_str(), tarExtractorName) == 0;
}

int extractTarball(const ArchiverCall& call) {
  OpenArchive archive;
  // O_NONBLOCK keeps the open from waiting on a FIFO, which the S_ISREG test then rejects.
  archive.fd = open(absolute(call.archive).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  struct stat st;
  if (archive.fd < 0 || fstat(archive.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    complain("Archive " + call.archiveWord + " cannot be read");
    return 1;
  }
  archive.size = static_cast<uint64_t>(st.st_size);
  const ArchiveInput input = archiveInputOf(archive.fd, archive.size);
  std::vector<std::string> names;
  const WalkResult listed = walkTarball(input, [&](const ArchiveMember& member) {
    names.push_back(member.name);
    return !stopSignal();
  });
  if (stopSignal()) return 1;
  if (listed == WalkResult::notArchive) {
    complain("Archive " + call.archiveWord + " cannot be read");
    return 1;
  }
  const std::string dir = call.directoryWord.empty() ? currentDirectory() : absolute(call.directory);
  // A destination word that did not resolve to a path fails here, as does a path that is no
  // directory.
  if (call.directory.empty() ? !call.directoryWord.empty() : !isDirectory(dir)) {
    complain("Destination " + call.directoryWord + " does not exist");
    return 1;
  }

  // The members asked for: every one that is no folder, or those the
  // words name, each word exactly one member (its name as the window
  // shows it, else its exact stored name).
  const std::vector<std::string> shown = memberDosNames(names);
  const auto shownName = [&](size_t i) { return cp437ToHost(shown[i]); };
  std::vector<bool> wanted(names.size(), false);
  size_t wantedCount = 0;
  bool failed = false;
  if (call.names.empty()) {
    // Whatever lay past the damage cannot come out; the rest does.
    if (listed == WalkResult::damaged) {
      complain("Archive " + call.archiveWord + " is damaged: the members after the damage are missing");
      failed = true;
    }
    for (size_t i = 0; i < names.size(); ++i)
      if (!isFolderMember(names[i])) wanted[i] = true;
  } else {
    // emplace keeps the first index when names repeat. Folders can be selected by their shown
    // name; the second walk then skips them as not files.
    std::unordered_map<std::string, size_t> byShown, byName;
    for (size_t i = 0; i < names.size(); ++i) {
      if (!shown[i].empty()) byShown.emplace(shown[i], i);
      if (!isFolderMember(names[i])) byName.emplace(names[i], i);
    }
    for (const std::string& word : call.names) {
      std::string dosWord;
      // A word is tried first as a shown DOS name (converted to CP437 where it can be, then
      // upper-cased) and only after that as an exact stored name.
      if (!hostToCp437(word, dosWord)) dosWord = word;
      const auto byDos = byShown.find(dosUpperCase(dosWord));
      const auto stored = byName.find(word);
      if (byDos != byShown.end()) {
        wanted[byDos->second] = true;
      } else if (stored != byName.end()) {
        wanted[stored->second] = true;
      } else {
        complain(word + " is not in the archive");
        failed = true;
      }
    }
  }
  for (bool w : wanted) wantedCount += w;
  // Nothing to extract exits at once, with 1 only if a word matched nothing or the archive was
  // damaged.
  if (wantedCount == 0) return failed ? 1 : 0;

  StageGuard stage;
  std::string pattern = dir + "/.veltrano-XXXXXX";
  if (!mkdtemp(pattern.data())) {
    complain("Destination " + (call.directoryWord.empty() ? dir : call.directoryWord) + " cannot be written");
    return 1;
  }
  // The guard gets the path only after mkdtemp has made the folder.
  stage.path = pattern;

  // In archive order. Flat, a later member that would take the host name
  // of an earlier one comes out under the name the window shows for it;
  // keeping folders (a conversion), each member is its own path.
  Destination dest(dir);
  std::unordered_map<std::string, Destination> subfolders;
  std::unordered_set<std::string> taken;
  const bool onlyNewer = call.action == ArchiveAction::extractNewer;
  const mode_t mask = creationMask();
  std::vector<bool> done(names.size(), false);
  bool diskFull = false;
  size_t index = 0;
  walkTarballData(input, [&](const ArchiveMember& member, TarMemberData& data) {
    const size_t i = index++;
    // Running past the first walk's count stops the walk, because the indexes would no longer
    // match names.
    if (i >= names.size() || stopSignal()) return false;
    if (!wanted[i]) return true;
    done[i] = true;
    const std::string label = shownName(i);
    std::string name = lastComponent(member.name);
    const std::string relative = call.keepFolders ? stagedPathOf(call.tool, member.name) : std::string();
    if (data.encrypted) {
      complain(label + " is encrypted: skipped");
    } else if (data.kind == TarMemberKind::link) {
      complain(label + " is a link: skipped");
    } else if (data.kind != TarMemberKind::file) {
      complain(label + " is not a file: skipped");
    } else if (name.empty() || name == "." || name == "..") {
      complain(label + " has no usable name: skipped");
    } else {
      Destination* into = &dest;
      if (call.keepFolders) {
        const size_t slash = relative.find_last_of('/');
        name = relative.substr(slash == std::string::npos ? 0 : slash + 1);
        if (slash != std::string::npos) {
          const std::string folder = relative.substr(0, slash);
          if (!makeFoldersFor(dir, relative)) {
            complain(label + " cannot go into its folder: skipped");
            failed = true;
            return true;
          }
          // Each folder's Destination is made once and reused for later members in it.
          into = &subfolders.try_emplace(folder, dir + "/" + folder).first->second;
        }
      } else if (taken.count(hostNameKey(name))) {
        // When "a/readme" and "b/readme" both come out flat, the second takes the lower-cased DOS
        // name the window shows for it.
        name = cp437ToHost(dosLowerCase(shown[i]));
      }
      // The index keeps staged names unique whatever the members are called.
      const std::string staged = stage.path + "/" + std::to_string(i);
      // The key is the relative path when folders are kept, else the host name key. A clash that
      // remains even after the fallback skips the member.
      if (!taken.insert(call.keepFolders ? relative : hostNameKey(name)).second) {
        complain(label + " would replace another member's file: skipped");
      } else if (writeMemberFile(AT_FDCWD, staged, member, data, fileModeOf(data, mask), [&] { return label; },
                                   diskFull)) {
        if (placeFile(staged, *into, name, onlyNewer, call.keepFolders)) return true;
        // When placeFile fails, the staged copy is removed and the member counts as failed.
        unlink(staged.c_str());
      } else {
        // A full disk stops the rest: each would fail the same way.
        if (diskFull || stopSignal()) {
          failed = true;
          return false;
        }
      }
    }
    // Every skip and every non-fatal failure ends here, so the walk goes on to the next member.
    failed = true;
    return true;
  });
  if (stopSignal()) return 1;
  // After a full disk the members not reached are not listed one by one, since the disk is already
  // reported.
  if (!diskFull)
    for (size_t i = 0; i < names.size(); ++i)
      if (wanted[i] && !done[i]) {
        complain(shownName(i) + " could not be extracted: the archive is damaged");
        failed = true;
      }
  return failed ? 1 : 0;
}
