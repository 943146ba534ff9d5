#include "filecmds/fileops.h"

#include <cstdio>

#include "filecmds/archivetransfer.h"
#include "filecmds/transfer.h"
#include "filecmds/archivers.h"
#include "platform/dos.h"
#include "screen/screen.h"
#include "store/store.h"
#include "ui/dialogs.h"
#include "ui/keys.h"
#include "windows/context.h"
#include "windows/display.h"
#include "windows/state.h"

namespace {

struct Operation {
  KeyCode key;
  const char* verb;
  const char* progress;
  uint8_t setBits;
  uint8_t clearBits;
};

constexpr Operation operations[] = {
    {'D', "Delete", "Deleting", 0, 0},
    {keyShiftF1, "Set archive bit of", "Setting archive bit of", attrArchive, 0},
    {keyShiftF2, "Clear archive bit of", "Clearing archive bit of", 0, attrArchive},
    {keyShiftF3, "Hide", "Hiding", attrHidden, 0},
    {keyShiftF4, "Un-Hide", "Un-Hiding", 0, attrHidden},
    {keyShiftF5, "Protect", "Protecting", attrReadOnly, 0},
    {keyShiftF6, "Un-Protect", "Un-Protecting", 0, attrReadOnly},
    {keyCtrlF1, "Set system attribute ON for", "Setting system attribute ON for", attrSystem, 0},
    {keyCtrlF2, "Set system attribute OFF for", "Setting system attribute OFF for", 0, attrSystem},
};

const Operation* operationOf(KeyCode key) {
  for (const Operation& op : operations)
    if (op.key == key) return &op;
  return nullptr;
}

// The path in colors4, then blanks to the end of the line; a path too long
// for the line is cut at column 79 rather than wrapping onto the windows.
// Two strings, not a character at a time: the line is drawn for every
// file, and files may go by by the thousand.
void showProgressPath(int column, const std::string& path) {
  gotoXY(column, messageRow);
  const size_t room = column < 79 ? static_cast<size_t>(79 - column) : 0;
  const std::string shown = path.substr(0, room);
  putString(color(colorHighlightedText), shown.c_str());
  putString(color(colorNormalMessage), std::string(80 - screen.curX, ' ').c_str());
}

// Yes to the question about the files: tagged names the directory they are
// listed from ("SuperDir" for a super directory), current the file's path.
bool confirmed(const Operation& op, bool tagged, int count, const std::string& sourceDir,
               const std::string& currentPath) {
  char first[80];
  char second[96];
  if (tagged) {
    std::snprintf(first, sizeof first, "%s %d files from", op.verb, count);
    std::snprintf(second, sizeof second, "%s?", sourceDir.empty() ? "SuperDir" : sourceDir.c_str());
  } else {
    std::snprintf(first, sizeof first, "%s file", op.verb);
    std::snprintf(second, sizeof second, "%s?", currentPath.c_str());
  }
  const char* const labels[] = {"Yes"};
  return choiceBox(first, second, 1, 1, labels) == 1;
}

}  // namespace

void fileOperationCommand(KeyCode key) {
  const Operation* op = operationOf(key);
  const int window = activeWindow;
  WindowState& state = windows[window];
  // An archive listing's members are deleted by the archiver; their
  // attributes are not the disk's to change.
  const bool members = state.archiveType != 0;
  if (!op || state.lastIndex < 0 || (members && op->key != 'D')) return;
  const int savedRow = activeRow();
  if (isReadOnlyArchive(state.archiveType)) {
    messageLine(readOnlyArchiveMessage, true);
    backToActiveWindow(savedRow);
    return;
  }
  state.cursorRow = static_cast<int16_t>(savedRow);
  const int current = state.top + savedRow;
  FileRecord record;
  getRecord(window, current, record);

  const int count = countTagged(window);
  const SelectionMode mode = chooseSelection(op->verb, count, record, attrDirectory);
  const std::string sourceDir = sourceDirectory(window);
  const bool tagged = mode == selectTagged;
  if (mode == selectNothing || !confirmed(*op, tagged, count, sourceDir, recordPath(sourceDir, record))) {
    backToActiveWindow(savedRow);
    return;
  }

  // A read-only archive is refused before anything runs.
  std::string refused;
  if (members && !archiveWritable(state.path, refused)) {
    showArchiverMessage(refused);
    backToActiveWindow(savedRow);
    return;
  }

  const int column = writeProgressLine(op->progress);
  const int first = tagged ? 0 : current;
  const int last = tagged ? state.lastIndex : current;
  // Members go to the archiver in batches: its delete command and the
  // archive's path, then the names.
  ArchiverBatch batch;
  if (members) {
    batch.head = archiverCommand(state.archiveType, archiverAdd, 'd');
    batch.head.append(state.path);
  }
  bool aborted = false;
  const DosCommandScope scope;
  for (int index = first; index <= last && !aborted; ++index) {
    getRecord(window, index, record);
    if (tagged && !record.tagged) continue;
    const std::string path = recordPath(sourceDir, record);
    showProgressPath(column, path);
    // A file that cannot be deleted or changed (read-only, gone) keeps its
    // state; the others are still done.
    if (members)
      batch.append(fileNameOf(record));
    else if (op->key == 'D')
      dosDelete(path);
    else
      setFileAttribute(key, index, path);
    aborted = checkAbort();
  }
  // Files go by faster than the terminal is written while polling; the
  // last one's line reaches it before the window is read again.
  consoleFlush();
  // After an abort the line of names being collected is not run.
  if (aborted) batch.drop();
  else batch.finish();
  batch.outcome.show();

  const int repaint = members ? refreshLineMode | refreshDrawBoth | refreshCommandBar : refreshCommandBar;
  refreshScreen(window, repaint | refreshReadWindow(window));
}

void setFileAttribute(KeyCode key, int index, const std::string& path) {
  const Operation* op = operationOf(key);
  FileRecord record;
  getRecord(activeWindow, index, record);
  if (!op || (record.attrib & attrDirectory)) return;
  const uint8_t attrib = static_cast<uint8_t>((record.attrib | op->setBits) & ~op->clearBits);
  // The archive-extension mark is the program's own and never reaches DOS.
  if (dosSetAttr(path, static_cast<uint8_t>(attrib & ~attrArchiveMark)) != dosOk) return;
  record.attrib = attrib;
  putRecord(activeWindow, index, record);
}
