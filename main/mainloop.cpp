#include "main/mainloop.h"

#include <cstring>
#include <string>

#include "filecmds/archivers.h"
#include "filecmds/dircmds.h"
#include "filecmds/fileops.h"
#include "filecmds/transfer.h"
#include "launch/appsmenu.h"
#include "launch/runcommand.h"
#include "launch/runfile.h"
#include "main/clock.h"
#include "main/help.h"
#include "main/menus.h"
#include "main/program.h"
#include "main/startup.h"
#include "platform/dos.h"
#include "screen/screen.h"
#include "store/store.h"
#include "ui/dialogs.h"
#include "ui/keys.h"
#include "windows/commandbar.h"
#include "windows/directory.h"
#include "windows/display.h"
#include "windows/entering.h"
#include "windows/movement.h"
#include "windows/sorting.h"
#include "windows/state.h"
#include "windows/superdir.h"

namespace {

// A command of the dispatch table gets its key and the current index (top
// plus the bar's row of the active window) as they were when it was read.
struct CommandRow {
  KeyCode key;
  void (*run)(KeyCode key, int index);
};

// Delete, and the attribute changes where the window lists no archive;
// the bar then goes back to the index it was on.
void fileOperation(KeyCode key, int index) {
  if (key != 'D' && activeState().archiveType != 0) return;
  fileOperationCommand(key);
  gotoIndex(index, 1);
}

// Members of a read-only archive are not edited (that would put them
// back), nor taken out to be run, listed or named to a menu entry: with
// the window on such an archive these commands say so instead. The parent
// line still opens as ever; a command for the whole window is refused
// wherever the bar is.
enum ArchiveScope : bool { wholeWindow = false, onMember = true };
bool refusedInReadOnlyArchive(const char* text, int index, ArchiveScope scope) {
  if (!isReadOnlyArchive(activeState().archiveType)) return false;
  if (scope == onMember) {
    FileRecord record;
    getRecord(activeWindow, index, record);
    if (isDirectoryOrDrive(record)) return false;
  }
  const int row = activeRow();
  messageLine(text, true);
  backToActiveWindow(row);
  return true;
}

void toggleAndAdvance(KeyCode, int index) {
  toggleTag(activeRow());
  FileRecord record;
  getRecord(activeWindow, index, record);
  if (!(record.attrib & (uint8_t{attrDirectory} | uint8_t{attrDriveMark}))) moveDown();
}

// Every command of the main program, one row per key. A module that brings
// new commands adds its rows here.
const CommandRow commandTable[] = {
    {keyUp, [](KeyCode, int) { moveUp(); }},
    {keyDown, [](KeyCode, int) { moveDown(); }},
    {keyPgUp, [](KeyCode, int) { pageUp(); }},
    {keyPgDn, [](KeyCode, int) { pageDown(); }},
    {keyHome, [](KeyCode, int) { goHome(); }},
    {keyEnd, [](KeyCode, int) { goEnd(); }},
    {keyLeft, [](KeyCode, int) { activateWindow(0); }},
    {keyRight, [](KeyCode, int) { activateWindow(1); }},
    {keyTab, [](KeyCode, int) { selectCommand((currentCommand + 1) % commandCount); }},
    {keyShiftTab,
     [](KeyCode, int) { selectCommand((currentCommand + commandCount - 1) % commandCount); }},
    {'B', [](KeyCode, int) { sortCommand(sortByPath); }},
    {keyF7, [](KeyCode, int) { sortCommand(sortByName); }},
    {keyF8, [](KeyCode, int) { sortCommand(sortByExt); }},
    {keyShiftF7, [](KeyCode, int) { sortCommand(sortBySize); }},
    {keyShiftF8, [](KeyCode, int) { sortCommand(sortByDate); }},
    {keyAltS, [](KeyCode, int) { unsortedCommand(); }},
    {'I', [](KeyCode, int) { invertCommand(); }},
    {keyF9, [](KeyCode, int) { toggleTag(activeRow()); }},
    {keyF10, toggleAndAdvance},
    {'T', [](KeyCode, int) { tagAll(); }},
    {'U', [](KeyCode, int) { untagAll(); }},
    {'G', [](KeyCode, int) { goToName(); }},
    {'S', [](KeyCode, int) { superDirectoryCommand(); }},
    {'A',
     [](KeyCode, int index) {
       if (!refusedInReadOnlyArchive(listedOnlyArchiveMessage, index, wholeWindow)) appsMenuCommand();
     }},
    {'P', [](KeyCode, int) { pickCommand(); }},
    {keyF3, [](KeyCode key, int index) { enterEntry(index, key); }},
    {keyF4, [](KeyCode key, int index) { enterEntry(index, key); }},
    {keyF5, [](KeyCode key, int) { enterNewPath(key); }},
    {keyF6, [](KeyCode key, int) { enterNewPath(key); }},
    {'C', [](KeyCode, int) { transferCommand(transferCopy); }},
    {'M', [](KeyCode, int) { transferCommand(transferMove); }},
    {keyCtrlB, [](KeyCode, int) { transferCommand(transferBackUp); }},
    {keyCtrlK, [](KeyCode, int) { transferCommand(transferConvert); }},
    {'H', [](KeyCode, int) { showCommandHelp(); }},
    {keyShiftF9, [](KeyCode, int) { showClock(); }},
    {keyShiftF10, [](KeyCode, int) { fileMaskCommand(); }},
    {'D', fileOperation},
    {keyShiftF1, fileOperation},
    {keyShiftF2, fileOperation},
    {keyShiftF3, fileOperation},
    {keyShiftF4, fileOperation},
    {keyShiftF5, fileOperation},
    {keyShiftF6, fileOperation},
    {keyCtrlF1, fileOperation},
    {keyCtrlF2, fileOperation},
    {keyIns, [](KeyCode, int) { makeDirectory(); }},
    {keyDel, [](KeyCode, int) { removeDirectory(); }},
    {keyCtrlN,
     [](KeyCode, int) {
       if (activeState().archiveType == 0) renameEntry();
     }},
    {keyAltP, [](KeyCode, int) { printListing(); }},
    {'X',
     [](KeyCode, int index) {
       if (!refusedInReadOnlyArchive(listedOnlyArchiveMessage, index, onMember)) runOrOpen(index);
     }},
    {'E',
     [](KeyCode, int index) {
       if (!refusedInReadOnlyArchive(readOnlyArchiveMessage, index, onMember)) editCommand(index);
     }},
    {'L',
     [](KeyCode, int index) {
       if (!refusedInReadOnlyArchive(listedOnlyArchiveMessage, index, onMember)) listCommand(index);
     }},
    {keyCtrlD, [](KeyCode, int) { shellToDos(); }},
    {keyCtrlR, [](KeyCode, int index) { refreshSide(index); }},
    {keyAltR, [](KeyCode, int) { refreshAll(); }},
    {keyCtrlT, [](KeyCode, int) { toggleLineMode(); }},
    {keyEsc, [](KeyCode, int) { quitCommand(false); }},
    {'Q', [](KeyCode, int) { quitCommand(false); }},
    {keyCtrlQ, [](KeyCode, int) { quitCommand(true); }},
    // Like every full-screen program of a terminal: back to the shell until
    // fg.
    {keyCtrlZ, [](KeyCode, int) { consoleStop(); }},
};

struct MouseRepeat {
  bool held = false;
  WheelRepeat wheel;  // the lines a wheel notch still has to move
};
MouseRepeat mouseRepeat;

}  // namespace

void resetMainLoopState() { mouseRepeat = MouseRepeat{}; }

KeyCode windowKeyReader() {
  completeListings();
  activeState().cursorRow = static_cast<int16_t>(activeRow());
  if (KeyCode key = takeWheelKey(mouseRepeat.wheel)) return key;
  if (mouseRepeat.held) {
    // A button held on a repeating place gives one key per tick, not one per
    // pass of the main loop; a release ends the wait early.
    mouseRepeat.held = false;
    consoleWaitInput(mouseRepeatMs);
  }
  for (;;) {
    if (mouse.mousePresent) {
      int buttons = mousePoll();
      if (KeyCode key = commandBarMouse(buttons)) return key;
      if (KeyCode key = windowMouse()) {
        if (mouse.wheel != 0) repeatWheelKey(mouseRepeat.wheel, key);
        mouseRepeat.held = buttons != 0 && (key == keyUp || key == keyDown || key == keyPgUp || key == keyPgDn);
        return key;
      }
    }
    if (keyAvailable() || !mouse.mousePresent) {
      KeyCode key = readKey();
      return key == keyEnter ? currentCommandKey() : key;
    }
    consoleWaitInput(-1);
  }
}


KeyCode normaliseKey(KeyCode key) {
  if (key >= 'a' && key <= 'z') return static_cast<KeyCode>(key - 'a' + 'A');
  if (key == keySpace) return keyTab;
  if (key == keyCtrlEnter || key == keyCtrlX) return 'X';
  return key;
}

void runCommandKey(KeyCode key) {
  // Other: the pull-down menus give the key of the command chosen there.
  if (key == 'O' || key == 'o') key = pullDownMenus();
  key = normaliseKey(key);
  if (isFeatureOff(key)) return;
  const int index = currentIndex();
  for (const CommandRow& row : commandTable) {
    if (row.key == key) {
      row.run(key, index);
      return;
    }
  }
}

void mainLoop() {
  menuHooks = {[] { quitProgram(false); }, configureAndStart};
  if (program.startWithApps || settings.menu_on) runCommandKey('A');
  for (;;) runCommandKey(windowKeyReader());
}

void fileMaskCommand() {
  const int savedRow = activeRow();
  fullScreenWindow();
  const std::string prompt = "Enter new file mask (" + fileMask + "): ";
  char mask[13];
  std::memset(mask, ' ', 12);
  std::memcpy(mask, fileMask.data(), fileMask.size() < 12 ? fileMask.size() : 12);
  mask[12] = 0;
  const KeyCode answer = inputBox(prompt.c_str(), mask, 12, 12, color(colorHighlightedText));
  if (char* blank = std::strchr(mask, ' ')) *blank = 0;
  backToActiveWindow(savedRow);
  if (answer != keyEnter) return;
  for (char* c = mask; *c; ++c)
    if (*c >= 'a' && *c <= 'z') *c = static_cast<char>(*c - 'a' + 'A');
  fileMask = mask;
  refreshScreen(activeWindow, refreshReadBoth);
}

void toggleLineMode() {
  toggleTallMode();
  hidePointer();
  mouseInit();
  showPointer();
  for (WindowState& state : windows) {
    state.bottomRow = static_cast<int16_t>(screen.screenRows - 2);
    state.rows = static_cast<int16_t>(state.bottomRow - state.topRow + 1);
  }
  const int row = activeRow();
  backToActiveWindow(row);
  activeState().cursorRow = static_cast<int16_t>(row);
  refreshScreen(activeWindow, refreshDrawBoth | refreshCommandBar);
}

void refreshAll() {
  activeState().cursorRow = static_cast<int16_t>(activeRow());
  refreshScreen(activeWindow, refreshEverything);
}

void quitCommand(bool stayInActiveDir) {
  const char* const labels[] = {"Yes"};
  if (choiceBox("Do you really want to Quit VELTRANO?", "", 9, 1, labels) == 1)
    quitProgram(stayInActiveDir);
}
