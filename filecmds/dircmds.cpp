#include "filecmds/dircmds.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "config/textlines.h"
#include "filecmds/transfer.h"
#include "platform/dos.h"
#include "platform/printer.h"
#include "screen/screen.h"
#include "store/store.h"
#include "ui/dialogs.h"
#include "ui/keys.h"
#include "windows/context.h"
#include "windows/directory.h"
#include "windows/display.h"
#include "windows/movement.h"
#include "windows/state.h"
#include "windows/superdir.h"

namespace {

// Both the new subdirectory's name and a new name are typed into a field
// of 12 characters shown 12 wide.
constexpr int nameField = 12;

// Asks for a name in the input box over the whole screen; the field starts
// blank. False on Esc.
bool askName(const std::string& prompt, char (&field)[nameField + 1]) {
  std::memset(field, ' ', nameField);
  field[nameField] = 0;
  fullScreenWindow();
  return inputBox(prompt.c_str(), field, nameField, nameField, color(colorHighlightedText)) == keyEnter;
}

// DOS makes and removes directories relative to the current drive and
// directory: those of the window.
void enterWindowDirectory(const WindowState& state) {
  if (state.path[0] >= 'A' && state.path[0] <= 'Z' && state.path[1] == ':') dosSelectDrive(state.path[0] - 'A');
  dosChDir(state.path);
}

// The changed directory listed again, drawn, with the bar; the tree must
// be walked again before it is shown.
void reloadAfterChange(int window) {
  treeValid = 0;
  char path[sizeof(WindowState::path)];
  std::memcpy(path, windows[window].path, sizeof path);
  loadWindow(path, window, 1);
}

bool print(const std::string& text) { return printerWrite(text.data(), static_cast<uint32_t>(text.size())) == dosOk; }

}  // namespace

void makeDirectory() {
  const int window = activeWindow;
  WindowState& state = windows[window];
  if (state.archiveType != 0 || state.path[0] == 0) return;
  state.cursorRow = static_cast<int16_t>(activeRow());
  const std::string prompt =
      std::string("New subdirectory for ") + state.volumeLabel + "-" + state.path + " :";
  char field[nameField + 1];
  if (askName(prompt, field)) {
    trimRight(field);
    enterWindowDirectory(state);
    if (dosMkDir(withBackslash(state.path) + field) != dosOk)
      messageLine("Unable to create subdirectory. Press a key to continue.", true);
    else
      reloadAfterChange(window);
  }
  backToActiveWindow(windows[activeWindow].cursorRow);
}

void removeDirectory() {
  const int window = activeWindow;
  WindowState& state = windows[window];
  if (state.lastIndex < 0) return;
  const int row = activeRow();
  state.cursorRow = static_cast<int16_t>(row);
  FileRecord record;
  getRecord(window, state.top + row, record);
  if (!(record.attrib & attrDirectory)) return;
  enterWindowDirectory(state);
  if (dosRmDir(withBackslash(state.path) + fileNameOf(record)) != dosOk) {
    messageLine("Unable to delete subdirectory. Press a key to continue.", true);
    backToActiveWindow(row);
    return;
  }
  reloadAfterChange(window);
}

void renameEntry() {
  const int window = activeWindow;
  WindowState& state = windows[window];
  if (state.lastIndex < 0) return;
  const int row = activeRow();
  state.cursorRow = static_cast<int16_t>(row);
  const int index = state.top + row;
  FileRecord record;
  getRecord(window, index, record);
  // A super directory's entry lives in the directory its dirIndex names;
  // an ordinary window's entries have dirIndex 0, whose path is empty.
  const std::string directory = withBackslash(std::string(state.path) + dirTable[record.dirIndex].dirPath);
  const std::string oldName = fileNameOf(record);
  const std::string oldPath = upperCase(directory + oldName);

  char field[nameField + 1];
  if (!askName("New name for " + oldPath + ": ", field)) {
    backToActiveWindow(row);
    return;
  }
  if (char* blank = std::strchr(field, ' ')) *blank = 0;
  const std::string newName = upperCase(field);
  // A refused rename (the name exists, an invalid name) leaves the entry
  // as it was, and the bar goes back to it.
  const bool renamed = dosRename(oldPath, upperCase(directory) + newName) == dosOk;
  // A renamed or moved directory leaves the walked tree naming one that is
  // gone.
  if (renamed && (record.attrib & attrDirectory)) treeValid = 0;

  refreshScreen(window, refreshReadWindow(window));
  gotoIndex(findByName((renamed ? newName : oldName).c_str(), 1, index), 1);
}

void printListing() {
  const int window = activeWindow;
  const WindowState& state = windows[window];
  const std::string title = state.path[0] != 0 ? std::string("Files in directory ") + state.path
                                                 : std::string("Files on drive ") + dirTable[1].dirPath[0];
  // After a failed write the printer raised its critical error once; the
  // rest of the job is dropped rather than failing line by line.
  bool ok = print(" " + title + " matching file mask " + fileMask + "\n\n");
  char line[lineBufferSize];
  for (int index = 0; ok && index <= state.lastIndex; ++index) {
    formatLine(window, index, line);
    ok = print(std::string(line) + "\n");
  }
  if (ok) {
    char footer[48];
    std::snprintf(footer, sizeof footer, "\n Directory size: %5ld\n\f", static_cast<long>(state.dirBytes));
    print(footer);
  }
  printerClose();
}
