// Host file helpers the archiver adapters share: their messages, paths,
// stage folders, and placing extracted files in a destination without
// writing through a link or replacing what must stay.
#pragma once

#include <sys/types.h>

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/names.h"

// Every failure is one sentence for the user; the first one written is the
// first line VELTRANO shows.
void complain(const std::string& text);
bool isFullDiskError(int error);

std::string currentDirectory();
// A relative host path made absolute from the current directory.
std::string absolute(const std::string& path);
bool isDirectory(const std::string& path);
// The names in a folder, sorted, without "." and "..".
std::vector<std::string> entriesOf(const std::string& dir);
// Removes a file, or a folder with everything in it; links are removed,
// never followed.
void removeTree(const std::string& path);
// The process's file creation mask (read, not changed), and the mode a new
// file gets by it: 0666 less the mask.
mode_t creationMask();
mode_t newFileMode();
// Read-only as DOS sees it (the owner's write bit) or as the system does.
bool isReadOnly(const std::string& path);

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
// folder or a read-only file is never replaced. With exact, only a file of
// exactly that name is replaced (its case twin stays apart). False,
// reported, when the file could not go in.
bool placeFile(const std::string& staged, Destination& dest, const std::string& name, bool onlyNewer, bool exact);

// The folders of a member's path made inside the destination, each a real
// folder (never a link that could lead outside); false when one cannot be.
bool makeFoldersFor(const std::string& dir, const std::string& relative);
