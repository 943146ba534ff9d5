// A member of an archive listing used as a file by run, edit and list and by
// the application menu's entries: the program works on a copy in the
// temporary directory, extracted before, put back afterwards when the
// program changed it (whatever the dates of copy and member say), and
// deleted.
#pragma once

#include <string>

#include "filecmds/archivers.h"
#include "platform/dosstamp.h"
#include "store/record.h"

struct MemberCopy {
  bool active = false;  // the active window lists an archive
  std::string archive;
  std::string directory;  // the temporary directory, closing backslash included
  std::string name;       // as the listing shows it
  // The copy's DOS path in this program once extracted: its host name is
  // the listed name in lower case, which another process (the archiver
  // putting it back) reads as directory + name, but this program may have
  // given that DOS name to an earlier file of the directory.
  std::string local;
  int type = archiveNone;
  // The copy as it came out, to tell whether the program changed it: not
  // by its DOS date, which may read older than the member's (a member
  // dated ahead by a wrong clock) or alike (a change within two seconds).
  DosFileStamp stamp;
  bool stamped = false;
};

// The copy of the active window's record; not active outside archive listings.
MemberCopy memberCopyOf(const FileRecord& record);

// Extracts the member into the temporary directory under its listed name
// (extractMemberTo), replacing a file of that name left there; local is
// then the copy's DOS path, and stamp what the copy is. False, with the
// reason, when no copy came out (a damaged or encrypted member, a missing
// temporary directory, a left-over file that cannot be replaced): nothing
// may then run on the copy or be put back.
bool extractMember(MemberCopy& copy, std::string& reason);
// Puts a changed copy back into the archive, in place of the member. True
// when the copy may go: it is unchanged (no archiver runs), or it went
// back. Otherwise (a changed copy and a read-only archive, or a failing
// archiver) a message names the copy, which stays where it is.
bool putMemberBack(const MemberCopy& copy);
void removeMemberCopy(const MemberCopy& copy);
// A member put back may have changed its size and date: the active
// (archive) window is read again, with the bar on the entry of that name.
void rereadArchiveWindow(const std::string& name);

// The message line for an extraction that failed, with its reason; waits
// for a key, then leaves the output window on the active window's bar.
void reportExtractFailure(const std::string& reason);
