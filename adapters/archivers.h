// The archiver programs PKZIP, PKUNZIP, LHARC, PACK and UNPACK as VELTRANO
// calls them, carried out with Debian's zip, unzip, lhasa, jlha and arc.
// One program acts by the name it was started under. It never asks a
// question, finds files and members without regard to case, maps the short
// names a listing shows back to the real members, and changes nothing when
// a step fails: an archive is replaced only by a checked new copy, a file
// is replaced only by a completely extracted one, and a file moved into an
// archive is deleted only once the archive lists it.
#pragma once

#include <string>
#include <vector>

enum class ArchiveTool { zip, lzh, arc };
enum class ArchiveAction { add, update, move, remove, extract, extractNewer };

struct ArchiverCall {
  ArchiveTool tool = ArchiveTool::zip;
  ArchiveAction action = ArchiveAction::extract;
  std::string archive;
  // Where extracted files go; "" for the current directory.
  std::string directory;
  // Files to add or members to extract or delete, as given: names, paths,
  // "*.*", and "@LIST" for a file that names one file a line.
  std::vector<std::string> names;
};

// The call a command line stands for; program is the name the adapter was
// started under (any case, with or without its directory). False, with the
// reason in error, for a line the program does not take.
bool parseArchiverCall(const std::string& program, const std::vector<std::string>& args, ArchiverCall& call,
                       std::string& error);

// Carries the call out. 0 on success; otherwise 1, with the reason on
// standard error.
int runArchiverCall(const ArchiverCall& call);

// --- The parts, for the tests -------------------------------------------------
// The real member names in archive order; ok false when the archive cannot
// be read.
std::vector<std::string> listMembers(ArchiveTool tool, const std::string& archive, bool& ok);
// The members a word names: its real name, its name as the listing shows it
// (alias included), either without regard to case, or "*.*" for all.
std::vector<size_t> membersNamed(const std::vector<std::string>& members, const std::string& word);
// The member a file goes in as: an existing member of the same name (any
// case), the member whose listed name (alias) the file has, or the one
// member with that name in a folder of the archive;
// otherwise the file's own name (for ARC, which holds 8.3 names only, its
// DOS name when it has no 8.3 name of its own).
std::string memberNameFor(ArchiveTool tool, const std::vector<std::string>& members, const std::string& hostFile);

// The Debian tool's command for a step. Paths are as the step sees them.
std::vector<std::string> addCommand(ArchiveTool tool, ArchiveAction action, const std::string& archive,
                                    const std::vector<std::string>& members);
std::vector<std::string> removeCommand(ArchiveTool tool, const std::string& archive,
                                       const std::vector<std::string>& members);
std::vector<std::string> extractCommand(ArchiveTool tool, const std::string& archive, const std::string& stage,
                                        const std::vector<std::string>& members);
