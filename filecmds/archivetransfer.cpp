#include "filecmds/archivetransfer.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <unordered_set>

#include "config/textlines.h"
#include "filecmds/copyengine.h"
#include "filecmds/transfer.h"
#include "platform/dos.h"
#include "platform/landing.h"
#include "platform/names.h"
#include "screen/screen.h"
#include "store/store.h"
#include "ui/dialogs.h"
#include "windows/archive.h"
#include "windows/context.h"
#include "windows/directory.h"
#include "windows/superdir.h"

namespace {

// Every file of the window is tagged: the archiver can be given the whole
// archive or "*.*". Equal byte totals alone would also hold for one tagged
// empty file among others, so the files are counted too. A listing cut at
// maxfiles is not every file: the tagged ones are named then.
bool allTagged(bool tagged) {
  const WindowState& state = activeState();
  if (!tagged || state.unlisted > 0 || state.taggedBytes != state.dirBytes) return false;
  bool all = true;
  for (int i = 0; i <= state.lastIndex && all; ++i) {
    FileRecord record;
    getRecord(activeWindow, i, record);
    all = record.tagged || (record.attrib & attrDirectory);
  }
  return all;
}

// The names behind the batch's head; an abort ends the loop after the name
// in hand and drops the line not yet complete. False when aborted.
bool batchNames(ArchiverBatch& batch, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    batch.append(name);
    if (checkAbort()) {
      batch.drop();
      return false;
    }
  }
  batch.finish();
  return true;
}

std::vector<std::string> selectedNames(bool tagged, int currentIndex) {
  std::vector<std::string> names;
  forEachSelected(tagged, currentIndex, [&](const FileRecord& record) {
    names.push_back(fileNameOf(record));
    return true;
  });
  return names;
}

// The head alone, which takes the whole archive or every file; false when
// aborted first.
bool runWhole(ArchiverBatch& batch) {
  if (checkAbort()) return false;
  batch.pending = batch.head;
  batch.finish();
  return true;
}

// A new ZIP archive gets the zipcoment file as its comment.
bool zipCommentDue(const std::string& archive, int type) {
  return type == archiveZip && !settings.zipcoment.empty() && !pathExists(archive);
}

// Makes dir (with its closing backslash) the current drive and directory.
bool enterDirectory(const std::string& dir) {
  if (dir.size() < 2 || dir[1] != ':') return false;
  const int drive = (dir[0] & ~0x20) - 'A';
  return dosSelectDrive(drive) == dosOk && dosGetDrive() == drive && dosChDir(withoutBackslash(dir)) == dosOk;
}

void backToWindowDirectory() {
  enterDosDirectory(activeState().path[0] != 0 ? activeState().path : dirTable[1].dirPath);
}

std::string stemOf(const FileRecord& record) {
  return std::string(trimRight(std::string_view(record.name, 8)));
}

// The copy engine's question about an existing file.
std::string lastPart(const std::string& realName) {
  const size_t slash = realName.find_last_of("/\\");
  return slash == std::string::npos ? realName : realName.substr(slash + 1);
}

// Where the selected members of the archive come out in dir: the host name
// each one takes there. A member lands on the last part of its real name;
// a later member whose host name an earlier one of the same run takes
// comes out under its DOS name, so that neither replaces the other. A
// member the archive no longer lists keeps its DOS name.
std::vector<std::string> landingNames(const std::string& archive, int type, const std::vector<std::string>& names,
                                      size_t& memberCount) {
  std::vector<ListedMember> members;
  listedMembers(archive, type, members);
  memberCount = members.size();
  std::map<std::string, std::string> realOf;
  for (const ListedMember& member : members) realOf.emplace(member.dosName, member.realName);
  std::vector<std::string> landing;
  std::unordered_set<std::string> taken;
  for (const std::string& name : names) {
    const auto real = realOf.find(upperCase(name));
    std::string host = real == realOf.end() ? name : lastPart(real->second);
    if (taken.count(hostNameKey(host))) host = name;
    taken.insert(hostNameKey(host));
    landing.push_back(host);
  }
  return landing;
}

// The selected members that may come out into dir: the copy engine's
// question for each one whose host name an entry of dir holds, Esc or No
// leaving it out; with ask false (a back up, which replaces only older
// files) all of them. everything: every member of the archive is selected
// and none was left out.
std::vector<std::string> membersToExtract(const std::string& archive, int type, const std::string& dir, bool tagged,
                                          int currentIndex, bool ask, bool& everything) {
  const std::vector<std::string> names = selectedNames(tagged, currentIndex);
  size_t memberCount = 0;
  const std::vector<std::string> landing = landingNames(archive, type, names, memberCount);
  // The destination is read once for all of them, not once a member.
  const std::vector<std::string> existing =
      ask ? dosPathsOfHostNames(dir, landing) : std::vector<std::string>(names.size());
  std::vector<std::string> wanted;
  for (size_t i = 0; i < names.size(); ++i) {
    if (existing[i].empty() || askOverwrite(existing[i])) wanted.push_back(names[i]);
  }
  everything = allTagged(tagged) && wanted.size() == names.size() && memberCount == names.size();
  return wanted;
}

// Back up's rule for one file: copied only over an older one.
bool olderOrMissing(const std::string& destination, const FileRecord& record) {
  DosSearchRec found;
  if (dosFindFirst(destination, attrReadOnly | attrHidden | attrSystem | attrArchive, found) != dosOk) return true;
  dosFindClose(found);
  return found.date < record.date || (found.date == record.date && found.time < record.time);
}

// The current member renamed on the way: out into the temporary directory
// under its own name, then copied to the name typed by the copy engine,
// which asks before it replaces a file and keeps the member's date.
void extractRenamed(const std::string& archive, int type, const std::string& destination, int currentIndex, int kind,
                    ArchiverOutcome& outcome) {
  FileRecord record;
  getRecord(activeWindow, currentIndex, record);
  const std::string name = fileNameOf(record);
  const std::string temp = temporaryDirectory();
  if (kind == transferBackUp && !olderOrMissing(destination, record)) return;
  std::string copy;
  if (!extractMemberTo(archive, type, temp, name, outcome, copy)) return;
  copyFile(copy, destination, record.date, record.time, kind == transferBackUp);
  dosDelete(copy);
}

// One archive converted through the empty temporary directory; skipped
// when it is no archive or the directory is not usable or not empty.
// Every entry of a directory (with its closing backslash), hidden ones and
// folders included.
constexpr uint8_t everyEntry = attrReadOnly | attrHidden | attrSystem | attrDirectory | attrArchive;

std::vector<DosSearchRec> entriesIn(const std::string& dir) {
  std::vector<DosSearchRec> entries;
  DosSearchRec found;
  for (uint16_t err = dosFindFirst(dir + "*.*", everyEntry, found); err == dosOk; err = dosFindNext(found))
    if (std::strcmp(found.name, ".") != 0 && std::strcmp(found.name, "..") != 0) entries.push_back(found);
  return entries;
}

// Empties a directory of what a conversion left there, folders included.
// A link goes itself, to a folder or to a file alike: the search shows it
// as what it leads to, which is never entered or changed (a read-only
// file's attribute would be cleared on the file the link names).
void emptyDirectory(const std::string& dir) {
  for (const DosSearchRec& entry : entriesIn(dir)) {
    const std::string path = dir + entry.name;
    if (dosIsLink(path)) {
      dosDeleteLink(path);
    } else if (entry.attrib & attrDirectory) {
      emptyDirectory(path + "\\");
      dosRmDir(path);
    } else {
      if (entry.attrib & attrReadOnly) dosSetAttr(path, entry.attrib & ~attrReadOnly);
      dosDelete(path);
    }
  }
}

// ZIP and LZH keep the members' folders through a conversion: the
// extraction makes them ("-d") and the move takes the whole tree ("-r").
// Tarballs are only ever converted from, and give their folders too.
bool keepsFolders(int type) { return type == archiveZip || type == archiveLzh || type == archiveTar; }

void convertOne(const std::string& source, const std::string& destination, const FileRecord& record, int newType,
                ArchiverOutcome& outcome) {
  const int sourceType = archiveKindOf(source.c_str());
  const std::string temp = temporaryDirectory();
  if (sourceType == archiveNone || !enterDirectory(temp)) return;
  if (!entriesIn(temp).empty()) return;
  const std::string target = destination + stemOf(record) + "." + upperCase(archiveExtension(newType));
  // The new archive never goes into a file that holds its name already.
  if (pathExists(target)) {
    outcome.fail(target + " already exists: " + fileNameOf(record) + " not converted.");
    return;
  }

  ArchiverCommand out = archiverCommand(sourceType, archiverExtract, 'x');
  if (keepsFolders(sourceType) && keepsFolders(newType)) out.append("-d");
  out.append(source);
  if (runArchiverNoting(out, false, outcome)) {
    // Every file there, each under its own host name.
    ArchiverCommand in = archiverCommand(newType, archiverAdd, 'm');
    if (keepsFolders(sourceType) && keepsFolders(newType)) in.append("-r");
    in.append(target);
    in.append("*.*");
    runArchiverNoting(in, false, outcome);
  }
  // What a failed step left behind came from this extraction alone (the
  // directory was empty); the source archive still holds it.
  emptyDirectory(temp);

  uint16_t handle = 0;
  if (dosOpen(target, openWrite, handle) == dosOk) {
    dosSetFileTime(handle, record.time, record.date);
    dosClose(handle);
  }
}

}  // namespace

bool runArchiverNoting(const ArchiverCommand& command, bool changeDirectory, ArchiverOutcome& outcome) {
  // A path this program names by an alias it gave earlier might name
  // another file for the archiver.
  for (size_t i = 1; i < command.words.size(); ++i) {
    const std::string& word = command.words[i];
    if (word.size() >= 2 && word[1] == ':' && !dosPathReadsAlike(word)) {
      outcome.fail(word + ": its short name changed in this run; restart VELTRANO to use it.");
      return false;
    }
  }
  ArchiverResult result{false, "No archiver program can run."};
  if (runArchiverCommand) result = runArchiverCommand(command, changeDirectory);
  outcome.note(result);
  return result.ok;
}

std::string temporaryDirectory() { return withBackslash(upperCase(settings.tempdir)); }

bool pathExists(const std::string& path) {
  uint8_t attrib = 0;
  return dosGetAttr(path, attrib) == dosOk;
}

bool directoryExists(const std::string& dir) {
  const std::string path = withoutBackslash(dir);
  if (path.size() == 2 && path[1] == ':') return dosDriveExists((path[0] & ~0x20) - 'A');
  uint8_t attrib = 0;
  return dosGetAttr(path, attrib) == dosOk && (attrib & attrDirectory);
}

std::vector<std::string> filesIn(const std::string& dir) {
  std::vector<std::string> names;
  DosSearchRec found;
  for (uint16_t err = dosFindFirst(dir + "*.*", attrReadOnly | attrArchive, found); err == dosOk;
       err = dosFindNext(found))
    if (!(found.attrib & attrDirectory)) names.emplace_back(found.name);
  return names;
}

bool extractMemberTo(const std::string& archive, int type, const std::string& dir, const std::string& name,
                     ArchiverOutcome& outcome, std::string& copy) {
  copy.clear();
  if (!directoryExists(dir)) {
    outcome.fail("Directory " + dir + " not found: nothing extracted.");
    return false;
  }
  // A file left there under the copy's host name would pass for the
  // member. Other copies there (a menu entry's) keep theirs: names are
  // compared as host names, which no alias history can mix up.
  const std::string host = dosLowerCase(name);
  const std::string left = dosPathOfHostName(dir, host);
  if (!left.empty() && dosDelete(left) != dosOk) {
    outcome.fail("Unable to replace " + left + ": nothing extracted.");
    return false;
  }
  dosForgetNamesIfEmpty(dir);
  ArchiverCommand command = archiverCommand(type, archiverExtract, 'x');
  command.append(archive);
  command.append(dir);
  command.append(name);
  // The new file is found on the host alone: its real name, shown here
  // briefly, would otherwise hold an alias and push the copy's own name
  // onto another.
  const DirSnapshot before = dosSnapshot(dir);
  if (!runArchiverNoting(command, true, outcome)) return false;
  if (dosNameNewEntry(before, host)) copy = dosPathOfHostName(dir, host);
  if (!copy.empty()) return true;
  dosRemoveNewFiles(before);
  outcome.fail("Unable to extract " + name + " from the archive.");
  return false;
}

void ArchiverBatch::append(const std::string& name) {
  if (pending.line.size() > batchLimit) endLine();
  if (pending.empty()) pending = head;
  pending.append(name);
}

void ArchiverBatch::endLine() {
  if (pending.empty()) return;
  if (!archiverTakesAnyLength(pending.words.front())) {
    runArchiverNoting(pending, changeDirectory, outcome);
    pending = {};
    return;
  }
  if (!complete.empty() && complete.line.size() + pending.line.size() > joinedRunLimit) runComplete();
  if (complete.empty()) {
    complete = std::move(pending);
  } else {
    for (size_t i = head.words.size(); i < pending.words.size(); ++i) complete.append(pending.words[i]);
  }
  pending = {};
}

void ArchiverBatch::runComplete() {
  if (!complete.empty()) runArchiverNoting(complete, changeDirectory, outcome);
  complete = {};
}

void ArchiverBatch::finish() {
  endLine();
  runComplete();
}

void ArchiverBatch::drop() {
  pending = {};
  runComplete();
}

void extractToDirectory(const std::string& archivePath, const std::string& destination, bool tagged,
                        int currentIndex, int kind) {
  const std::string archive = withoutBackslash(archivePath);
  const int type = activeState().archiveType;
  const std::string target = tagged ? destination : directoryPart(destination);
  ArchiverOutcome outcome;
  // As a copy to a missing directory copies nothing, nothing comes out.
  if (!target.empty() && !directoryExists(target)) {
    outcome.fail("Directory " + target + " not found: nothing extracted.");
  } else if (!tagged && !equalsNoCase(target + selectedNames(false, currentIndex).front(), destination)) {
    extractRenamed(archive, type, destination, currentIndex, kind, outcome);
  } else {
    ArchiverBatch batch;
    batch.head = archiverCommand(type, archiverExtract, kind == transferBackUp ? 'n' : 'x');
    batch.head.append(archive);
    batch.head.append(target);
    bool everything = false;
    const std::vector<std::string> names =
        membersToExtract(archive, type, target, tagged, currentIndex, kind != transferBackUp, everything);
    if (everything) runWhole(batch);
    else if (!names.empty()) batchNames(batch, names);
    outcome = batch.outcome;
  }
  backToWindowDirectory();
  outcome.show();
}

void addToArchive(const std::string& sourceDir, const std::string& archivePath, bool tagged, int currentIndex,
                  int kind) {
  (void)sourceDir;  // the archiver runs in the window's directory
  (void)kind;       // every kind updates; a move leaves the files in place
  const std::string archive = withoutBackslash(archivePath);
  std::string refused;
  if (!archiveWritable(archive, refused)) {
    showArchiverMessage(refused);
    return;
  }
  // The archiver finds the files by these names in the window's directory.
  const std::vector<std::string> names = selectedNames(tagged, currentIndex);
  if (!dosNamesReadAlike(activeState().path, names)) {
    showArchiverMessage(std::string(activeState().path) + ": short names changed in this run; restart VELTRANO first.");
    return;
  }
  const int type = archiveKindOf(archive.c_str());
  const bool commentDue = zipCommentDue(archive, type);
  ArchiverBatch batch;
  batch.head = archiverCommand(type, archiverAdd, 'u');
  batch.head.append(archive);
  if (allTagged(tagged)) {
    batch.pending = batch.head;
    batch.pending.append("*.*");
    batch.finish();
  } else {
    batchNames(batch, names);
  }
  if (commentDue) addZipComment(archive, settings.zipcoment);
  batch.outcome.show();
}

void archiveToArchive(const std::string& sourceArchive, const std::string& destinationArchive, bool tagged,
                      int currentIndex, int kind) {
  const std::string archive = withoutBackslash(destinationArchive);
  std::string refused;
  if (!archiveWritable(archive, refused)) {
    showArchiverMessage(refused);
    return;
  }
  const std::string temp = temporaryDirectory();
  if (!directoryExists(temp)) {
    showArchiverMessage("Directory " + temp + " not found: nothing extracted.");
    return;
  }
  // Everything in the temporary directory afterwards came from the source
  // archive, which still holds it: it can all go, whatever step failed.
  // Without the directory current, or with anything of the user's in it,
  // nothing runs.
  const bool usable = enterDirectory(temp);
  if (!usable || !entriesIn(temp).empty()) {
    backToWindowDirectory();
    showArchiverMessage("Directory " + temp + (usable ? " is not empty" : " cannot be used") + ": nothing copied.");
    return;
  }
  const std::string source = withoutBackslash(sourceArchive);
  const int sourceType = activeState().archiveType;
  const int type = archiveKindOf(archive.c_str());
  // Between ZIP and LZH (and out of tarballs) each member comes out under
  // its own path and goes in under the same one, as a conversion does.
  const bool folders = keepsFolders(sourceType) && keepsFolders(type);
  const std::vector<std::string> names = selectedNames(tagged, currentIndex);
  size_t memberCount = 0;
  const std::vector<std::string> landing = landingNames(source, sourceType, names, memberCount);
  // The copies are added by the DOS names they show there, which the
  // archiver, a process of its own, must read alike.
  dosForgetNamesIfEmpty(temp);
  ArchiverBatch out;
  out.head = archiverCommand(sourceType, archiverExtract, kind == transferBackUp ? 'n' : 'x');
  if (folders) out.head.append("-d");
  out.head.append(source);
  out.head.append(temp);
  if (allTagged(tagged) && memberCount == names.size()) runWhole(out);
  else batchNames(out, names);

  const bool commentDue = zipCommentDue(archive, type);
  ArchiverBatch in;
  in.head = archiverCommand(type, archiverAdd, 'u');
  in.changeDirectory = false;
  // The extraction ran in the window's directory: the names below are
  // those of the temporary directory only while it is current.
  if (!enterDirectory(temp)) {
    in.outcome.fail("Directory " + temp + " cannot be used: nothing copied.");
  } else if (folders) {
    // The whole tree the extraction left, dot files included, each file
    // under its path.
    in.head.append("-r");
    in.head.append(archive);
    if (!entriesIn(temp).empty()) {
      in.pending = in.head;
      in.pending.append("*.*");
      in.finish();
    }
  } else {
    // Each copy by the DOS name its host name has in the temporary
    // directory: the listing's alias belongs to the archive.
    in.head.append(archive);
    std::vector<std::string> copies;
    for (const std::string& host : landing) {
      const std::string copy = dosPathOfHostName(temp, host);
      if (!copy.empty()) copies.push_back(copy.substr(copy.find_last_of('\\') + 1));
    }
    if (!dosNamesReadAlike(temp, copies))
      in.outcome.fail(temp + ": short names changed in this run; restart VELTRANO first.");
    else if (!copies.empty())
      batchNames(in, copies);
  }
  emptyDirectory(temp);
  backToWindowDirectory();
  if (commentDue) addZipComment(archive, settings.zipcoment);
  ArchiverOutcome outcome = out.outcome;
  outcome.note({!in.outcome.failed, in.outcome.reason});
  outcome.show();
}

void convertArchives(const std::string& sourceDir, const std::string& destination, bool tagged, int currentIndex,
                     int newType) {
  const std::string source = tagged ? sourceDir : directoryPart(sourceDir);
  const std::string target = tagged ? withBackslash(destination) : directoryPart(destination);
  ArchiverOutcome outcome;
  if (!target.empty() && !directoryExists(target)) {
    outcome.fail("Directory " + target + " not found: nothing converted.");
  } else {
    forEachSelected(tagged, currentIndex, [&](const FileRecord& record) {
      convertOne(recordPath(source, record), target, record, newType, outcome);
      return true;
    });
  }
  backToWindowDirectory();
  outcome.show();
}
