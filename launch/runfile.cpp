#include "launch/runfile.h"

#include <cstring>
#include <string>
#include <string_view>

#include "config/textlines.h"
#include "filecmds/transfer.h"
#include "filecmds/archivers.h"
#include "launch/archivemember.h"
#include "launch/runcommand.h"
#include "platform/dos.h"
#include "platform/exec.h"
#include "platform/names.h"
#include "screen/screen.h"
#include "store/record.h"
#include "store/store.h"
#include "ui/dialogs.h"
#include "ui/keys.h"
#include "viewer/viewer.h"
#include "windows/context.h"
#include "windows/directory.h"
#include "windows/display.h"
#include "windows/entering.h"
#include "windows/movement.h"
#include "windows/state.h"
#include "windows/superdir.h"

namespace {

// The command line typed for a program: 119 characters in a field of 40.
constexpr int parameterLength = 119;
constexpr int parameterWidth = 40;
// A program's command line as DOS passes it.
constexpr size_t maxProgramLine = 127;

bool hasListing() {
  const WindowState& state = activeState();
  return state.lastIndex >= 0 && !state.showsMenu;
}

// The file's directory with its closing backslash: the window's path, or
// for a super directory the walked directory that holds the entry.
std::string directoryOf(const FileRecord& record) {
  std::string dir = activeState().path;
  dir += dirTable[record.dirIndex].dirPath;
  if (dir.empty() || dir.back() != '\\') dir += '\\';
  return dir;
}

// Exactly COM, EXE or BAT: looking the padded extension up in "COM EXE BAT"
// would take .OM and .XE files for programs too.
bool isProgramExtension(const FileRecord& record) {
  for (const char* ext : {"COM", "EXE", "BAT"})
    if (std::memcmp(record.ext, ext, 3) == 0) return true;
  return false;
}

// The program path and the command line typed for it; false on Esc.
bool askCommandLine(const std::string& programPath, const std::string& fileName) {
  commandBuffer = programPath;
  const std::string prompt = "Enter command line for " + fileName + ": ";
  char line[parameterLength + 1];
  std::memset(line, ' ', parameterLength);
  line[parameterLength] = 0;
  fullScreenWindow();
  if (inputBox(prompt.c_str(), line, parameterLength, parameterWidth, color(colorHighlightedText)) != keyEnter) {
    commandBuffer.clear();
    backToActiveWindow(activeState().cursorRow);
    activateWindow(activeWindow);
    return false;
  }
  trimRight(line);
  const std::string tail = std::string(" ") + line;
  if (commandBuffer.size() < maxProgramLine) commandBuffer += tail.substr(0, maxProgramLine - commandBuffer.size());
  return true;
}

// The last extcmd line holding "^." and the extension (compared
// case-sensitively), every "^" replaced by the file's path without
// extension. An expansion that does not fit the buffer is refused: cut,
// it would hand the program a different file.
void expandExtensionCommand(const std::string& programPath, const FileRecord& record) {
  std::string ext = record.ext;
  ext.erase(ext.find_last_not_of(' ') + 1);
  const std::string key = "^." + ext;
  const std::string stem = programPath.substr(0, programPath.find(' '));
  for (auto line = settings.extcmd.rbegin(); line != settings.extcmd.rend(); ++line) {
    if (line->find(key) == std::string::npos) continue;
    std::string expanded;
    for (char c : *line) {
      if (c == '^') expanded += stem;
      else expanded += c;
    }
    if (expanded.size() < commandBufferSize) commandBuffer = expanded;
    return;
  }
}

// The first line of a directory listing: "<PARENT>", or "<DRIVES>" in a root.
bool isListingLine(const FileRecord& record) {
  return (record.attrib & attrDirectory) &&
         (std::memcmp(record.name, "<PARENT>", 8) == 0 || std::memcmp(record.name, "<DRIVES>", 8) == 0);
}

}  // namespace

void executeFile() {
  if (!hasListing()) return;
  WindowState& state = activeState();
  state.cursorRow = static_cast<int16_t>(activeRow());
  commandBuffer.clear();
  FileRecord record;
  getRecord(activeWindow, state.top + activeRow(), record);
  const std::string fileName = fileNameOf(record);
  MemberCopy member = memberCopyOf(record);
  const std::string dir = member.active ? member.directory : directoryOf(record);
  std::string programPath = dir + record.name;

  // A file the host may execute is a program too, named by its full path.
  bool isProgram = isProgramExtension(record);
  if (!isProgram && execIsProgramFile(dir + fileName)) {
    isProgram = true;
    programPath = dir + fileName;
  }
  if (isProgram) {
    if (!askCommandLine(programPath, fileName)) return;
  } else if (record.ext[0] != ' ') {
    expandExtensionCommand(programPath, record);
  }
  if (commandBuffer.empty()) return;

  const std::string programLine = commandBuffer;
  commandBuffer.clear();
  std::string failure;
  if (member.active && !extractMember(member, failure)) {
    refreshScreen(activeWindow, refreshLineMode | refreshDrawBoth | refreshCommandBar);
    reportExtractFailure(failure);
    return;
  }
  setCursorVisible(true);
  runCommand(programLine, runReturnPrompt | runInActiveDir | (settings.minimize ? runThroughSwap : runPlain));
  setCursorVisible(false);
  if (member.active && putMemberBack(member)) removeMemberCopy(member);
  if (member.active) rereadArchiveWindow(fileNameOf(record));
  refreshScreen(activeWindow, refreshLineMode | refreshDrawBoth | refreshCommandBar);
}

void editOrListFile(bool edit) {
  if (!hasListing()) return;
  // Without a list program the file goes to the built-in viewer.
  const bool builtIn = !edit && settings.listcmd.empty();
  WindowState& state = activeState();
  state.cursorRow = static_cast<int16_t>(activeRow());
  FileRecord record;
  getRecord(activeWindow, state.top + activeRow(), record);
  // A drive of the drive list, the parent line and the drive-list line name
  // no file, and their lines ("C:\DIR\<PARENT>", "<DRIVES>\[C]") would be
  // read by the interpreter as redirections.
  if ((record.attrib & attrDriveMark) || isListingLine(record)) return;

  const int keptTreeValid = treeValid;
  MemberCopy member = memberCopyOf(record);
  // An edit could not go back into a read-only archive: refused before
  // anything runs.
  std::string failure;
  if (member.active && edit && !archiveWritable(member.archive, failure)) {
    reportExtractFailure(failure);
    return;
  }
  if (member.active && !extractMember(member, failure)) {
    // The archiver's run cleared the tree's validity; looking changes no disk.
    if (!edit) treeValid = static_cast<int16_t>(keptTreeValid);
    refreshScreen(activeWindow, refreshDrawBoth | refreshCommandBar);
    reportExtractFailure(failure);
    return;
  }
  commandBuffer = builtIn ? std::string() : (edit ? settings.editcmd : settings.listcmd) + " ";
  appendDosPath(commandBuffer, member.active ? member.local : directoryOf(record) + fileNameOf(record));

  if (builtIn)
    viewFile(commandBuffer.c_str());
  else
    runCommand(commandBuffer, runReturnPrompt | runInActiveDir);
  commandBuffer.clear();
  if (member.active) {
    if (!edit) treeValid = static_cast<int16_t>(keptTreeValid);
    if (!edit || putMemberBack(member)) removeMemberCopy(member);
    if (edit) rereadArchiveWindow(fileNameOf(record));
  }
  refreshScreen(activeWindow, refreshDrawBoth | refreshCommandBar);
}

void runOrOpen(int index) {
  if (!hasListing()) return;
  FileRecord record;
  getRecord(activeWindow, index, record);
  if (isDirectoryOrDrive(record) || opensAsArchive(record)) {
    enterEntry(index, activeWindow == 0 ? keyF3 : keyF4);
    return;
  }
  executeFile();
}

void editCommand(int index) {
  if (!hasListing()) return;
  editOrListFile(true);
  refreshSide(index);
}

void listCommand(int index) {
  if (!hasListing()) return;
  FileRecord record;
  getRecord(activeWindow, index, record);
  if (!isDirectoryOrDrive(record)) editOrListFile(false);
}
