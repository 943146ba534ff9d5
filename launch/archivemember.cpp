#include "launch/archivemember.h"

#include "filecmds/archivetransfer.h"
#include "filecmds/transfer.h"
#include "platform/dos.h"
#include "windows/directory.h"
#include "windows/display.h"
#include "windows/movement.h"
#include "windows/state.h"

namespace {

// The program wrote to the copy or put another file in its place. A copy
// that is gone holds nothing to put back.
bool copyChanged(const MemberCopy& copy) {
  DosFileStamp now;
  const uint16_t err = dosFileStamp(copy.local, now);
  if (err == errFileNotFound) return false;
  return !copy.stamped || err != dosOk || now != copy.stamp;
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
  return copy;
}

bool extractMember(MemberCopy& copy, std::string& reason) {
  ArchiverOutcome outcome;
  const bool out = extractMemberTo(copy.archive, copy.type, copy.directory, copy.name, outcome, copy.local);
  reason = outcome.reason;
  copy.stamped = out && dosFileStamp(copy.local, copy.stamp) == dosOk;
  return out;
}

bool putMemberBack(const MemberCopy& copy) {
  if (!copyChanged(copy)) return true;
  const std::string path = copy.directory + copy.name;
  ArchiverOutcome outcome;
  std::string refused;
  if (!archiveWritable(copy.archive, refused)) {
    outcome.fail(refused);
  } else {
    // Added, not updated: an update takes only a copy dated after the
    // member, and would skip this change "successfully" when the member is
    // dated ahead or within the same two seconds. An existing member of
    // the name is replaced.
    ArchiverCommand command = archiverCommand(copy.type, archiverAdd, 'a');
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
