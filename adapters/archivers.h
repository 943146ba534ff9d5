// The archiver programs PKZIP, PKUNZIP, LHARC, PACK and UNPACK as VELTRANO
// calls them, carried out with Debian's zip, unzip, lhasa, jlha and arc.
// One program acts by the name it was started under; its words arrive as
// VELTRANO built them, without a shell. It never asks a question. A member
// name selects exactly the member a listing shows under that name (never
// a pattern, an option or a list file), and no name reaches a tool where
// it could be read as one. Nothing is written outside the destination, and
// a failed step changes nothing: an archive is replaced only by a checked
// and synced new copy, a file only by a completely extracted one, and a
// file moved into an archive is deleted only once the archive lists it.
//
// Exit status 0 when everything asked was done. Otherwise non-zero, and the
// first line on standard error is one sentence for the user naming the
// problem ("README.TXT is encrypted: skipped"); what the tool said follows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class ArchiveTool { zip, lzh, arc };
enum class ArchiveAction { add, update, move, remove, extract, extractNewer };

struct ArchiverCall {
  ArchiveTool tool = ArchiveTool::zip;
  ArchiveAction action = ArchiveAction::extract;
  std::string archive;      // host path
  std::string archiveWord;  // as given, for messages
  // Where extracted files go, as a host path; "" for the current directory.
  std::string directory;
  std::string directoryWord;  // as given; "" when none was
  // Files to add or members to extract or delete, as given: names, paths,
  // "*.*" (adding only), and "@LIST" with a path for a file that names one
  // file a line.
  std::vector<std::string> names;
  // The switches of conversions and copies between archives (ZIP and LZH;
  // ARC holds plain names only): "-d" extracts with the members' folders;
  // "-r" with a move or update of "*.*" takes the whole tree of the current
  // directory, dot files included, each file under its path.
  bool keepFolders = false;
};

// The call a command line stands for; program is the name the adapter was
// started under (any case, with or without its directory). False, with the
// reason in error, for a line the program does not take.
bool parseArchiverCall(const std::string& program, const std::vector<std::string>& args, ArchiverCall& call,
                       std::string& error);

// Carries the call out: 0 on success, else 1 with the reason on standard
// error.
int runArchiverCall(const ArchiverCall& call);

// --- The parts, for the tests -------------------------------------------------
// The real member names in archive order; ok false when the archive cannot
// be read.
std::vector<std::string> listMembers(ArchiveTool tool, const std::string& archive, bool& ok);
// The member a word names, as an index: the member the listing shows under
// that name (an alias included, any case), else the member stored under
// exactly that name. Never more than one; none for a word that names none.
std::vector<size_t> membersNamed(const std::vector<std::string>& members, const std::string& word);
// The member a file goes in as: the member stored under the file's name,
// the member listed under it (an alias), the one member of that name in
// any case, or the one member with that name in a folder of the archive;
// otherwise the file's own name (for ARC, which holds 8.3 names only, its
// DOS name when it has no 8.3 name of its own).
std::string memberNameFor(ArchiveTool tool, const std::vector<std::string>& members, const std::string& hostFile);
// Where the tools put a member inside the folder they extract into: its
// path without empty, "." and ".." parts, or "" when nothing is left.
std::string stagedPathOf(ArchiveTool tool, const std::string& member);

// The Debian tool's command for a step. Paths are as the step sees them;
// members are exact stored names, each made safe for its tool here.
std::vector<std::string> addCommand(ArchiveTool tool, ArchiveAction action, const std::string& archive,
                                    const std::string& tempDir, const std::vector<std::string>& members);
std::vector<std::string> removeCommand(ArchiveTool tool, const std::string& archive, const std::string& tempDir,
                                       const std::vector<std::string>& members);
// lhasa is given no member names: the members wanted are copied into an
// archive of their own, which is extracted whole.
std::vector<std::string> extractCommand(ArchiveTool tool, const std::string& archive, const std::string& stage,
                                        const std::vector<std::string>& members);
