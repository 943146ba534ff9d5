/*
 * Holds the host file helpers the archiver adapters share: messages to standard error, paths, the
 * creation mask, sorted folder listings, removal of a whole tree, and placing extracted files.
 * placeFile moves a staged file into a Destination and records each name it places there, so later
 * lookups in the same step see it. makeFoldersFor builds the parent folders of a member's path
 * before its file is placed.
 */
#include "adapters/hostfiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/names.h"

void complain(const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); }

bool isFullDiskError(int error) { return error == ENOSPC || error == EFBIG || error == EDQUOT; }

std::string currentDirectory() {
  char* cwd = getcwd(nullptr, 0);
  // When getcwd fails, "." is used, so callers still get a usable relative base.
  std::string here = cwd ? cwd : ".";
  free(cwd);
  return here;
}

std::string absolute(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  return currentDirectory() + "/" + path;
}

mode_t creationMask() {
  // A umask can only be read by setting it, so it is set to 0 and at once put back unchanged.
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

// For example, a mask of 022 gives 0644.
mode_t newFileMode() { return 0666 & ~creationMask(); }

bool isDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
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
  // lstat, not stat, so a link is unlinked itself and the tree it points to is never walked.
  if (lstat(path.c_str(), &st) != 0) return;
  if (S_ISDIR(st.st_mode)) {
    for (const std::string& entry : entriesOf(path)) removeTree(path + "/" + entry);
    rmdir(path.c_str());
  } else {
    unlink(path.c_str());
  }
}

bool isReadOnly(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return false;
  return !(st.st_mode & S_IWUSR) || access(path.c_str(), W_OK) != 0;
}

bool placeFile(const std::string& staged, Destination& dest, const std::string& name, bool onlyNewer, bool exact) {
  // With exact, only the same spelling counts. Otherwise existing may return an entry of another
  // case, or "" when there is none or case twins share the key.
  std::string target = exact ? (dest.names.count(name) ? name : std::string()) : dest.existing(name);
  // A name the destination did not hold goes in without a look, never
  // over anything that has come since.
  if (target.empty()) {
    if (renameat2(AT_FDCWD, staged.c_str(), AT_FDCWD, (dest.dir + "/" + name).c_str(), RENAME_NOREPLACE) == 0) {
      dest.add(name);
      return true;
    }
    // EEXIST means the name arrived after the Destination was read. EINVAL and ENOSYS mean
    // RENAME_NOREPLACE is not supported. Each of these falls through to the checked replace.
    if (errno != EEXIST && errno != EINVAL && errno != ENOSYS) {
      complain(name + " could not be written: " + std::strerror(errno));
      return false;
    }
    target = name;
  }
  const std::string path = dest.dir + "/" + target;
  struct stat st;
  if (lstat(path.c_str(), &st) == 0) {
    struct stat followed;
    // A link to a folder counts as a folder too, so it is never replaced.
    if (S_ISDIR(st.st_mode) || (S_ISLNK(st.st_mode) && stat(path.c_str(), &followed) == 0 && S_ISDIR(followed.st_mode))) {
      complain(target + " is a folder: not replaced");
      return false;
    }
    struct stat from;
    // Equal times keep the existing file. This returns true because nothing failed, and the staged
    // file stays where it is.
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

bool makeFoldersFor(const std::string& dir, const std::string& relative) {
  // Each slash ends a folder. "a/b/c.txt" makes dir/a and then dir/a/b; the last part is the file
  // and is not made.
  for (size_t slash = relative.find('/'); slash != std::string::npos; slash = relative.find('/', slash + 1)) {
    const std::string folder = dir + "/" + relative.substr(0, slash);
    struct stat st;
    // A failed mkdir is accepted only where lstat finds a real folder, so an existing link, even
    // one to a folder, gives false.
    if (mkdir(folder.c_str(), 0777) != 0 && (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))) return false;
  }
  return true;
}
