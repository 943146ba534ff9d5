#include "launch/archivemember.h"

#include <vector>

#include "filecmds/archivetransfer.h"
#include "filecmds/transfer.h"
#include "platform/dos.h"
#include "ui/dialogs.h"
#include "windows/display.h"
#include "windows/state.h"

MemberCopy memberCopyOf(const FileRecord& record) {
  MemberCopy copy;
  const WindowState& state = activeState();
  if (state.archiveType == archiveNone) return copy;
  copy.active = true;
  copy.archive = state.path;
  copy.directory = temporaryDirectory();
  copy.name = fileNameOf(record);
  copy.type = state.archiveType;
  return copy;
}

// The copy comes out under the member's real name; it is then given the
// name the listing shows, which the program line, the put-back (the
// archivers take a file named like a member's listed name for that member)
// and the clean-up use. A file of that name is removed first, so that only
// the archiver can have put one there: a left-over copy must never pass for
// the member when the archive cannot be read.
bool extractMember(const MemberCopy& copy) {
  const std::string path = copy.directory + copy.name;
  dosDelete(path);
  if (pathExists(path)) return false;
  std::string line;
  buildArchiverCommand(line, copy.type, archiverExtract, 'x');
  const std::vector<std::string> before = filesIn(copy.directory);
  runArchiverLine(line + copy.archive + " " + copy.directory + " " + copy.name, /*changeDirectory=*/true);
  return renameExtracted(copy.directory, before, copy.name, path) && pathExists(path);
}

void putMemberBack(const MemberCopy& copy) {
  // A tarball or 7z archive takes nothing back: whatever the program did
  // to the copy stays out of the archive.
  if (isReadOnlyArchive(copy.type)) return;
  std::string line;
  buildArchiverCommand(line, copy.type, archiverAdd, 'u');
  runArchiverLine(line + copy.archive + " " + copy.directory + copy.name, /*changeDirectory=*/true);
}

void removeMemberCopy(const MemberCopy& copy) { dosDelete(copy.directory + copy.name); }

void reportExtractFailure(const MemberCopy& copy) {
  const std::string text = "Unable to extract " + copy.name + " from the archive.  Press any key to continue.";
  messageLine(text.c_str(), true);
  backToActiveWindow(activeState().cursorRow);
}
