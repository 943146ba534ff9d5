#include "filecmds/archivetransfer.h"

#include <algorithm>

#include "config/textlines.h"
#include "filecmds/transfer.h"
#include "filecmds/archivers.h"
#include "windows/context.h"
#include "platform/dos.h"
#include "screen/screen.h"
#include "store/store.h"
#include "windows/directory.h"
#include "windows/superdir.h"

namespace {

// Archivers never ask for a key afterwards, never repaint (the transfer
// command does) and never swap.
void runArchiver(bool changeDirectory) {
  if (runArchiverLine) runArchiverLine(commandBuffer, changeDirectory);
  commandBuffer.clear();
}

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

// The selected names behind the batch's head; an abort ends the loop after
// the file in hand and drops the command not yet run. False when aborted.
bool batchSelected(ArchiverBatch& batch, bool tagged, int currentIndex) {
  bool aborted = false;
  forEachSelected(tagged, currentIndex, [&](const FileRecord& record) {
    batch.append(fileNameOf(record));
    aborted = checkAbort();
    return !aborted;
  });
  if (aborted) commandBuffer.clear();
  else batch.finish();
  return !aborted;
}

// The whole archive in one command when everything is tagged, else the
// selected names in batches. False when aborted.
bool extractSelected(ArchiverBatch& batch, bool tagged, int currentIndex) {
  if (!allTagged(tagged)) return batchSelected(batch, tagged, currentIndex);
  if (checkAbort()) return false;
  commandBuffer = batch.head;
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

// One archive converted through the empty temporary directory; skipped
// when it is no archive or the directory is not usable or not empty.
void convertOne(const std::string& source, const std::string& destination, const FileRecord& record, int newType) {
  const int sourceType = archiveKindOf(source.c_str());
  const std::string temp = temporaryDirectory();
  if (sourceType == archiveNone || !enterDirectory(temp)) return;
  if (!filesIn(temp).empty()) return;

  buildArchiverCommand(commandBuffer, sourceType, archiverExtract, 'x');
  commandBuffer += source;
  runArchiver(false);
  const std::string target = destination + stemOf(record) + "." + upperCase(archiveExtension(newType));
  buildArchiverCommand(commandBuffer, newType, archiverAdd, 'm');
  commandBuffer += target + " *.*";
  runArchiver(false);
  // What a failed move left behind came from this extraction alone (the
  // directory was empty); the source archive still holds it.
  for (const std::string& name : filesIn(temp)) dosDelete(temp + name);

  uint16_t handle = 0;
  if (dosOpen(target, openWrite, handle) == dosOk) {
    dosSetFileTime(handle, record.time, record.date);
    dosClose(handle);
  }
}

}  // namespace

std::string temporaryDirectory() { return withBackslash(upperCase(settings.tempdir)); }

bool pathExists(const std::string& path) {
  uint8_t attrib = 0;
  return dosGetAttr(path, attrib) == dosOk;
}

std::vector<std::string> filesIn(const std::string& dir) {
  std::vector<std::string> names;
  DosSearchRec found;
  for (uint16_t err = dosFindFirst(dir + "*.*", attrReadOnly | attrArchive, found); err == dosOk;
       err = dosFindNext(found))
    if (!(found.attrib & attrDirectory)) names.emplace_back(found.name);
  return names;
}

bool renameExtracted(const std::string& dir, const std::vector<std::string>& before, const std::string& listedName,
                     const std::string& target) {
  std::string extracted = listedName;
  int fresh = 0;
  for (const std::string& name : filesIn(dir))
    if (std::find(before.begin(), before.end(), name) == before.end()) {
      extracted = name;
      ++fresh;
    }
  if (fresh != 1) extracted = listedName;
  if (equalsNoCase(dir + extracted, target)) return true;
  return dosRename(dir + extracted, target) == dosOk;
}

void ArchiverBatch::append(const std::string& name) {
  if (commandBuffer.size() > batchLimit) finish();
  if (commandBuffer.empty()) commandBuffer = head;
  commandBuffer += " " + name;
}

void ArchiverBatch::finish() {
  if (!commandBuffer.empty()) runArchiver(changeDirectory);
}

void extractToDirectory(const std::string& archivePath, const std::string& destination, bool tagged,
                        int currentIndex, int kind) {
  const std::string archive = withoutBackslash(archivePath);
  const std::string target = tagged ? destination : directoryPart(destination);
  ArchiverBatch batch;
  buildArchiverCommand(batch.head, activeState().archiveType, archiverExtract, kind == transferBackUp ? 'n' : 'x');
  batch.head += archive + " " + target;
  const std::vector<std::string> before = tagged ? std::vector<std::string>() : filesIn(target);
  const bool completed = extractSelected(batch, tagged, currentIndex);

  if (!tagged && completed) {
    FileRecord record;
    getRecord(activeWindow, currentIndex, record);
    renameExtracted(target, before, fileNameOf(record), destination);
  }
  backToWindowDirectory();
}

void addToArchive(const std::string& sourceDir, const std::string& archivePath, bool tagged, int currentIndex,
                  int kind) {
  (void)sourceDir;  // the archiver runs in the window's directory
  (void)kind;       // every kind updates; a move leaves the files in place
  const std::string archive = withoutBackslash(archivePath);
  const int type = archiveKindOf(archive.c_str());
  const bool commentDue = zipCommentDue(archive, type);
  ArchiverBatch batch;
  buildArchiverCommand(batch.head, type, archiverAdd, 'u');
  batch.head += archive;
  if (allTagged(tagged)) {
    commandBuffer = batch.head + " *.*";
    batch.finish();
  } else {
    batchSelected(batch, tagged, currentIndex);
  }
  if (commentDue) addZipComment(archive, settings.zipcoment);
}

void archiveToArchive(const std::string& sourceArchive, const std::string& destinationArchive, bool tagged,
                      int currentIndex, int kind) {
  const std::string temp = temporaryDirectory();
  ArchiverBatch out;
  buildArchiverCommand(out.head, activeState().archiveType, archiverExtract, kind == transferBackUp ? 'n' : 'x');
  out.head += withoutBackslash(sourceArchive) + " " + temp;
  extractSelected(out, tagged, currentIndex);

  // Without the temporary directory current the names below would be
  // those of whatever directory is: nothing is added or deleted then.
  if (!enterDirectory(temp)) {
    backToWindowDirectory();
    return;
  }
  const std::string archive = withoutBackslash(destinationArchive);
  const int type = archiveKindOf(archive.c_str());
  const bool commentDue = zipCommentDue(archive, type);
  ArchiverBatch in;
  buildArchiverCommand(in.head, type, archiverAdd, 'u');
  in.head += archive;
  in.changeDirectory = false;
  batchSelected(in, tagged, currentIndex);
  // The copies in the temporary directory, named by their full path.
  forEachSelected(tagged, currentIndex, [&](const FileRecord& record) {
    dosDelete(temp + fileNameOf(record));
    return true;
  });
  backToWindowDirectory();
  if (commentDue) addZipComment(archive, settings.zipcoment);
}

void convertArchives(const std::string& sourceDir, const std::string& destination, bool tagged, int currentIndex,
                     int newType) {
  const std::string source = tagged ? sourceDir : directoryPart(sourceDir);
  const std::string target = tagged ? withBackslash(destination) : directoryPart(destination);
  forEachSelected(tagged, currentIndex, [&](const FileRecord& record) {
    convertOne(recordPath(source, record), target, record, newType);
    return true;
  });
  backToWindowDirectory();
}
