#include "launch/archivemember.h"

#include "filecmds/archivetransfer.h"
#include "filecmds/transfer.h"
#include "platform/dos.h"
#include "windows/directory.h"
#include "windows/display.h"
#include "windows/movement.h"
#include "windows/state.h"

namespace {

// The program wrote to the copy: its date and time are no longer the
// member's.
bool copyChanged(const MemberCopy& copy) {
  DosSearchRec found;
  if (dosFindFirst(copy.local, attrReadOnly | attrHidden | attrSystem | attrArchive, found) != dosOk)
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

bool extractMember(MemberCopy& copy, std::string& reason) {
  ArchiverOutcome outcome;
  const bool out = extractMemberTo(copy.archive, copy.type, copy.directory, copy.name, outcome, copy.local);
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
  showArchiverMessage("Kept " + copy.local + ": " + outcome.reason);
  return false;
}

void removeMemberCopy(const MemberCopy& copy) { dosDelete(copy.local); }

void rereadArchiveWindow(const std::string& name) {
  loadWindow(activeState().path, activeWindow, 0);
  gotoIndex(findByName(name.c_str(), 1, 0), 1);
}

void reportExtractFailure(const std::string& reason) {
  showArchiverMessage(reason);
  backToActiveWindow(activeState().cursorRow);
}
