#include "launch/archivemember.h"

#include "filecmds/archivetransfer.h"
#include "filecmds/transfer.h"
#include "platform/dos.h"
#include "windows/display.h"
#include "windows/state.h"

namespace {

// The program wrote to the copy: its date and time are no longer the
// member's.
bool copyChanged(const MemberCopy& copy) {
  DosSearchRec found;
  if (dosFindFirst(copy.directory + copy.name, attrReadOnly | attrHidden | attrSystem | attrArchive, found) != dosOk)
    return false;
  dosFindClose(found);
  return found.date != copy.date || found.time != copy.time;
}

}  // namespace

MemberCopy memberCopyOf(const FileRecord& record) {
  MemberCopy copy;
  const WindowState& state = activeState();
  if (state.archiveType == archiveNone) return copy;
  copy.active = true;
  copy.archive = state.path;
  copy.directory = temporaryDirectory();
  copy.name = fileNameOf(record);
  copy.type = state.archiveType;
  copy.date = record.date;
  copy.time = record.time;
  return copy;
}

// The copy comes out under the member's real name; it is then given the
// name the listing shows, which the program line, the put-back (the
// archivers take a file named like a member's listed name for that member)
// and the clean-up use.
bool extractMember(const MemberCopy& copy, std::string& reason) {
  ArchiverOutcome outcome;
  const bool out = extractMemberTo(copy.archive, copy.type, copy.directory, copy.name, outcome);
  reason = outcome.reason;
  return out;
}

bool putMemberBack(const MemberCopy& copy) {
  const std::string path = copy.directory + copy.name;
  ArchiverOutcome outcome;
  std::string refused;
  if (!archiveWritable(copy.archive, refused)) {
    if (!copyChanged(copy)) return true;
    outcome.fail(refused);
  } else {
    ArchiverCommand command = archiverCommand(copy.type, archiverAdd, 'u');
    command.append(copy.archive);
    command.append(path);
    if (runArchiverNoting(command, true, outcome)) return true;
  }
  showArchiverMessage("Kept " + path + ": " + outcome.reason);
  return false;
}

void removeMemberCopy(const MemberCopy& copy) { dosDelete(copy.directory + copy.name); }

void reportExtractFailure(const std::string& reason) {
  showArchiverMessage(reason);
  backToActiveWindow(activeState().cursorRow);
}
