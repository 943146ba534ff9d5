#include "launch/appsmenu.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "config/appmenu.h"
#include "config/textlines.h"
#include "filecmds/transfer.h"
#include "launch/archivemember.h"
#include "launch/runcommand.h"
#include "platform/cmdline.h"
#include "platform/dos.h"
#include "platform/names.h"
#include "screen/screen.h"
#include "store/record.h"
#include "store/store.h"
#include "swap/swapexec.h"
#include "ui/dialogs.h"
#include "ui/keys.h"
#include "windows/context.h"
#include "windows/directory.h"
#include "windows/display.h"
#include "windows/movement.h"
#include "windows/state.h"
#include "windows/superdir.h"

MenuHooks menuHooks;

namespace {

// The parameters typed for an entry, and its default response expanded.
constexpr int responseLength = 115;
constexpr int responseWidth = 40;
// A menu command with its parameters.
constexpr size_t commandLimit = 128;
constexpr int passwordLength = 8;

// A command that does not fit is refused: cut, it would be another command.
const char* const tooLongMessage = "Command line too long to run.  Press any key to continue.";
const char* const listFileMessage = "Unable to write the list file qzlist.dat.  Press any key to continue.";
// The parent line of an archive listing names no member to extract.
const char* const notMemberMessage = "No archive member under the bar.  Press any key to continue.";

// --- Placeholders ---------------------------------------------------------------

// The codes after a marker: ":" drive, "\" directory, "^" name, ".^"
// extension; end is the index after the last one read.
struct Codes {
  bool drive = false, dir = false, name = false, ext = false;
  size_t end = 0;
  bool any() const { return drive || dir || name; }
};

Codes readCodes(const std::string& text, size_t from) {
  Codes codes;
  size_t i = from;
  auto next = [&](char c) { return i < text.size() && text[i] == c; };
  if (next(':')) {
    codes.drive = true;
    ++i;
  }
  if (next('\\')) {
    codes.dir = true;
    ++i;
  }
  if (next('^')) {
    codes.name = true;
    ++i;
    // A dot without the "^" after it is taken and stands for nothing.
    if (next('.')) {
      ++i;
      if (next('^')) {
        codes.ext = true;
        ++i;
      }
    }
  }
  codes.end = i;
  return codes;
}

// The first marker outside the names an expansion has put in already: a
// directory may be called "A@B" too.
size_t findMarker(const std::string& text, char marker) {
  bool inName = false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == fileNameMark) inName = !inName;
    else if (!inName && text[i] == marker) return i;
  }
  return std::string::npos;
}

// The DOS directory that holds the record of the active window: the
// temporary directory for an archive member, the walked directory of a
// super directory's entry, else the window's path.
std::string fileDirectory(const FileRecord& record) {
  const WindowState& state = activeState();
  if (state.archiveType != 0) return tempDir;
  if (state.path[0] == 0) return dirTable[record.dirIndex].dirPath;
  return state.path;
}

// The codes' text in DOS form ("C:\DOS\README.TXT"). A file without an
// extension gets no dot: "README." would name no host file.
std::string dosText(const Codes& codes, const std::string& dir, const FileRecord& record) {
  std::string out;
  bool backslash = false;
  if (codes.drive) out += dir.substr(0, 2);
  if (codes.dir) {
    const std::string rest = dir.size() > 2 ? dir.substr(2) : std::string();
    out += rest;
    backslash = rest.empty() || rest.back() != '\\';
  }
  if (codes.name) {
    if (backslash) out += '\\';
    out += trimRight(record.name);
  }
  if (codes.ext) {
    const std::string ext(trimRight(record.ext));
    if (!ext.empty()) out += '.' + ext;
  }
  return out;
}

// The codes' text as the program that reads the list file opens it: the
// host directory for the drive and directory codes, the host name (without
// its last extension when the extension code is missing) for the name.
std::string hostText(const Codes& codes, const std::string& dir, const FileRecord& record) {
  std::string dosFile = dir;
  if (dosFile.empty() || dosFile.back() != '\\') dosFile += '\\';
  dosFile += fileNameOf(record);
  std::string hostFile;
  if (dosToHostPath(dosFile, hostFile) != dosOk) return dosText(codes, dir, record);
  const size_t slash = hostFile.find_last_of('/');
  const std::string hostDir = hostFile.substr(0, slash == 0 ? 1 : slash);
  std::string name = hostFile.substr(slash + 1);
  if (!codes.name) return hostDir;
  if (!codes.ext) {
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0) name.erase(dot);
  }
  if (!codes.drive && !codes.dir) return name;
  return hostDir + (hostDir.back() == '/' ? "" : "/") + name;
}

std::string withoutMarks(std::string text) {
  std::erase(text, fileNameMark);
  return text;
}

// The text between the first two marks, "" when there are none.
std::string firstMarkedName(const std::string& text) {
  const size_t open = text.find(fileNameMark);
  if (open == std::string::npos) return {};
  const size_t close = text.find(fileNameMark, open + 1);
  return text.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
}

// Characters that go on a name or a path, so that a name found next to
// them is only a part of another word.
bool continuesName(char c) { return isDosNameChar(static_cast<uint8_t>(c)) || c == '.' || c == '\\' || c == ':'; }

// The parameters as typed, with the current file's name from the default
// response marked where it still stands as a word of its own: a file name
// reaches the interpreter quoted even after the user has edited the line.
std::string markOfferedName(const std::string& parameters, const std::string& name) {
  if (name.empty()) return parameters;
  for (size_t at = parameters.find(name); at != std::string::npos; at = parameters.find(name, at + 1)) {
    const size_t end = at + name.size();
    if ((at == 0 || !continuesName(parameters[at - 1])) && (end == parameters.size() || !continuesName(parameters[end])))
      return parameters.substr(0, at) + markFileName(name) + parameters.substr(end);
  }
  return parameters;
}

// A "!" with at least one code after it: the command names the tagged files.
bool namesTaggedFiles(const std::string& text) {
  const size_t bang = findMarker(text, '!');
  return bang != std::string::npos && readCodes(text, bang + 1).any();
}

// --- Archive members ------------------------------------------------------------

// The archivers run in the active window's directory; the entry's command,
// its list file and whatever runs after it keep the directory the entry
// made current.
struct KeptDirectory {
  int drive = dosGetDrive();
  std::string dir;
  KeptDirectory() { dosGetCurDir(drive, dir); }
  ~KeptDirectory() {
    dosSelectDrive(drive);
    dosChDir("\\" + dir);
  }
  KeptDirectory(const KeptDirectory&) = delete;
  KeptDirectory& operator=(const KeptDirectory&) = delete;
};

// The members of an archive listing that an entry hands its program, as
// copies in the temporary directory. When the entry is done with them,
// whether it ran or was refused, every copy is removed; after a run each
// one is first put back (putBack), since the program may have changed it.
struct MemberCopies {
  std::vector<MemberCopy> copies;

  // Extracts the record's member unless its copy is out already. False,
  // with the message shown, when no copy came out.
  bool add(const FileRecord& record) {
    MemberCopy copy = memberCopyOf(record);
    for (const MemberCopy& out : copies)
      if (out.name == copy.name) return true;
    const KeptDirectory kept;
    std::string failure;
    if (!extractMember(copy, failure)) {
      reportExtractFailure(failure);
      return false;
    }
    copies.push_back(copy);
    return true;
  }

  // After the run. True when the archive took copies back: a read-only
  // archive takes none, and a copy the archiver refused stays, named.
  bool putBack() {
    if (copies.empty()) return false;
    std::string refused;
    const bool writable = archiveWritable(copies.front().archive, refused);
    bool wentBack = false;
    {
      const KeptDirectory kept;
      for (const MemberCopy& copy : copies)
        if (putMemberBack(copy)) {
          removeMemberCopy(copy);
          wentBack = writable;
        }
    }
    copies.clear();
    return wentBack;
  }

  // An entry that did not run leaves nothing to put back.
  ~MemberCopies() {
    if (copies.empty()) return;
    const KeptDirectory kept;
    for (const MemberCopy& copy : copies) removeMemberCopy(copy);
  }
};

// Every tagged member of the active window's archive, extracted for the
// list file, which then names the copies. False when one did not come out.
bool extractTagged(MemberCopies& members) {
  const WindowState& state = activeState();
  for (int index = 0; index <= state.lastIndex; ++index) {
    FileRecord record;
    getRecord(activeWindow, index, record);
    if (record.tagged && !members.add(record)) return false;
  }
  return true;
}

}  // namespace

int expandCurrentFile(const std::string& text, std::string& output, size_t limit, bool markName) {
  output = text;
  const WindowState& state = activeState();
  if (state.lastIndex < 0) return expansionUnchanged;
  const size_t at = findMarker(text, '@');
  if (at == std::string::npos) return expansionUnchanged;
  const Codes codes = readCodes(text, at + 1);
  if (!codes.any()) return expansionUnchanged;
  FileRecord record;
  getRecord(activeWindow, state.top + state.cursorRow, record);
  const std::string replacement = dosText(codes, fileDirectory(record), record);
  const std::string after = text.substr(codes.end);
  if (replacement.size() + visibleLength(after) + visibleLength(text) > limit) return expansionUnchanged;
  output = text.substr(0, at) + (markName ? markFileName(replacement) : replacement) + after;
  return expansionSubstituted;
}

int expandTaggedList(const std::string& text, std::string& output) {
  output = text;
  const size_t bang = findMarker(text, '!');
  if (bang == std::string::npos) return expansionUnchanged;
  const Codes codes = readCodes(text, bang + 1);
  if (!codes.any()) return expansionUnchanged;

  const int drive = dosGetDrive();
  std::string dir;
  dosGetCurDir(drive, dir);
  std::string listPath = std::string(1, static_cast<char>('A' + drive)) + ":\\" + dir;
  if (listPath.back() != '\\') listPath += '\\';
  listPath += "qzlist.dat";
  uint16_t handle = 0;
  if (dosCreate(listPath, 0, handle) != dosOk) return expansionUnchanged;

  const WindowState& state = activeState();
  int lines = 0;
  bool failed = false;
  for (int index = 0; index <= state.lastIndex && !failed; ++index) {
    FileRecord record;
    getRecord(activeWindow, index, record);
    if (!record.tagged) continue;
    const std::string name = hostText(codes, fileDirectory(record), record);
    // A host name holding a line end would read as two names, perhaps of
    // files that were never tagged.
    if (name.find_first_of("\r\n") != std::string::npos) {
      failed = true;
      break;
    }
    const std::string line = name + "\n";
    uint16_t done = 0;
    failed = dosWrite(handle, line.data(), static_cast<uint16_t>(line.size()), done) != dosOk || done != line.size();
    ++lines;
  }
  failed = dosClose(handle) != dosOk || failed;
  if (failed || lines == 0) dosDelete(listPath);
  if (failed) {
    messageLine(listFileMessage, true);
    return expansionRefused;
  }
  if (lines == 0) return expansionUnchanged;
  output = text.substr(0, bang) + markFileName(listPath) + text.substr(codes.end);
  return expansionSubstituted;
}

bool runMenuEntry(int index) {
  if (index < 1 || index > appMenu.lastIndex) return false;
  const MenuEntry entry = appMenu.records[index];
  const WindowState& active = activeState();
  bool usesFile = false;
  std::string parameters;
  if (entry.askParameters) {
    std::string offered;
    usesFile = expandCurrentFile(entry.defaultResponse, offered, responseLength) == expansionSubstituted;
    const std::string shown = withoutMarks(offered);
    char buffer[responseLength + 1];
    std::memset(buffer, ' ', responseLength);
    std::memcpy(buffer, shown.data(), std::min<size_t>(shown.size(), responseLength));
    buffer[responseLength] = 0;
    const std::string prompt = entry.prompt.empty() ? "Enter parameters for application:" : entry.prompt;
    if (inputBox(prompt.c_str(), buffer, responseLength, responseWidth, color(colorHighlightedText)) != keyEnter) {
      backToActiveWindow(active.cursorRow);
      activateWindow(activeWindow);
      return false;
    }
    trimRight(buffer);
    parameters = markOfferedName(buffer, firstMarkedName(offered));
  }

  const std::string& directory = entry.directory;
  if (!directory.empty() && directory[0] != '.') enterDosDirectory(directory);

  if (equalsNoCase(entry.command, "readmenu")) {
    appMenu.records[0].directory = entry.defaultResponse;
    readAppMenu(entry.defaultResponse, appMenu);
    return false;
  }

  const bool inArchive = active.archiveType != archiveNone;
  MemberCopies members;
  if (inArchive && namesTaggedFiles(entry.command) && !extractTagged(members)) return false;
  std::string listed, line;
  if (expandTaggedList(entry.command, listed) == expansionRefused) return false;
  usesFile |= expandCurrentFile(listed, line, responseLength) == expansionSubstituted;
  const size_t withParameters = visibleLength(line) + (parameters.empty() ? 0 : 1 + visibleLength(parameters));
  // The interpreter's "/C " goes before the line in the executor's tail.
  const size_t executorLimit = maxCommandTail - 3;
  if (visibleLength(line) >= commandBufferSize || (!parameters.empty() && withParameters > commandLimit) ||
      (settings.minimize && withParameters > executorLimit)) {
    messageLine(tooLongMessage, true);
    return false;
  }
  if (!parameters.empty()) line += " " + parameters;

  if (usesFile && inArchive) {
    FileRecord record;
    getRecord(activeWindow, active.top + active.cursorRow, record);
    if (record.attrib & attrDirectory) {
      messageLine(notMemberMessage, true);
      return false;
    }
    if (!members.add(record)) return false;
  }

  commandBuffer = line;
  setCursorVisible(true);
  backToActiveWindow(active.cursorRow);
  const bool enterWindowDirectory = !directory.empty() && directory[0] == '.';
  runCommand(commandBuffer, (enterWindowDirectory ? runInActiveDir : runPlain) |
                                (settings.minimize ? runThroughSwap : runPlain));
  setCursorVisible(false);
  commandBuffer.clear();
  // The bar's member, though the entry named only tagged ones.
  FileRecord current;
  getRecord(activeWindow, active.top + active.cursorRow, current);
  if (!members.putBack()) return false;
  rereadArchiveWindow(fileNameOf(current));
  return true;
}

// --- The chooser ----------------------------------------------------------------

namespace {

struct Chooser {
  int window = 0;
  int mode = chooserMenu;
  bool running = false;
  // A RECONFIGURE entry started the program afresh.
  bool reconfigured = false;
  // In the menu-only mode the menu is the whole program.
  bool menuOnly = false;
  int row = 0;  // the highlighted row
  // Where the pointer was last seen: the highlight follows it when it moves.
  int pointerRow = -1, pointerCol = -1;
};
Chooser chooser;

// What the window held before the chooser took it.
struct SavedWindow {
  int16_t lastIndex, top, cursorRow, lastRow;
  int16_t left, topRow, right, bottomRow, rows;
};

SavedWindow saveWindow(const WindowState& state) {
  return {state.lastIndex, state.top,   state.cursorRow, state.lastRow, state.left,
          state.topRow,    state.right, state.bottomRow, state.rows};
}

void restoreListing(WindowState& state, const SavedWindow& saved) {
  state.lastIndex = saved.lastIndex;
  state.top = saved.top;
  state.cursorRow = saved.cursorRow;
  state.lastRow = saved.lastRow;
}

void restoreRectangle(WindowState& state, const SavedWindow& saved) {
  state.left = saved.left;
  state.topRow = saved.topRow;
  state.right = saved.right;
  state.bottomRow = saved.bottomRow;
  state.rows = saved.rows;
}

const char* menuLineAt(int index) { return appMenu.records[index].name.c_str(); }

ListLine chooserLines() { return chooser.mode == chooserMenu ? menuLineAt : treeLineAt; }

WindowState& chooserState() { return windows[chooser.window]; }

// Paints one row of the list; the cursor stays on the highlighted row.
void paintRow(int row, uint8_t attribute) {
  const WindowState& state = chooserState();
  setOutputToWindow(chooser.window);
  gotoXY(0, row);
  putString(attribute, chooserLines()(state.top + row));
  gotoXY(0, chooser.row);
}

void drawChooserList() {
  drawTreeList(chooser.window, chooserLines());
  paintRow(chooser.row, color(colorAppsSelect));
}

void moveHighlight(int row) {
  paintRow(chooser.row, color(colorAppsText));
  chooser.row = row;
  paintRow(row, color(colorAppsSelect));
}

// The menu-only mode's window: columns 21 to 58 of a cleared screen.
void drawMenuOnlyScreen() {
  fullScreenWindow();
  screen.textAttr = color(colorAppsText);
  clearWindow();
  screen.textAttr = color(colorNormalFile);
  drawFrame(chooser.window);
}

// The key the mouse gives (0 for none) and the row the highlight should go
// to (-1 for none).
KeyCode mouseKey(int& target) {
  target = -1;
  if (!mouse.mousePresent) return 0;
  mousePoll();
  const WindowState& state = chooserState();
  const int row = mouse.mouseRow, col = mouse.mouseCol;
  const bool moved = row != chooser.pointerRow || col != chooser.pointerCol;
  chooser.pointerRow = row;
  chooser.pointerCol = col;
  const bool inFrame =
      col > state.left - 2 && col < state.right + 2 && row > state.topRow - 2 && row < state.bottomRow + 2;
  if (!inFrame) return 0;
  if (mouse.wheel != 0) {
    // A notch scrolls the list, the highlight keeping its row.
    scrollChooser(mouse.wheel * wheelLines);
    return 0;
  }
  const bool left = mouse.leftDown != 0;
  if (row < state.topRow) return left ? KeyCode{keyUp} : KeyCode{0};
  if (row > state.bottomRow) return left ? KeyCode{keyDown} : KeyCode{0};
  target = std::min(row - state.topRow, static_cast<int>(state.lastRow));
  if (left) return keyCtrlEnter;
  if (mouse.rightDown && !chooser.menuOnly) return keyEsc;
  // A pointer that rests where it is leaves the highlight to the keys.
  if (!moved) target = -1;
  return 0;
}

// Blocks until something may have changed: a key, a mouse report, or the
// next tick while a button held above or below the list scrolls it.
void waitForInput(bool scrolling) {
  if (keyAvailable()) return;
  consoleWaitInput(scrolling ? mouseRepeatMs : -1);
}

// Enter on a tree line: the directory in the window, unless the other
// window shows it. True when the chooser ends.
bool pickDirectory(int line) {
  if (line < 1) return false;
  const char* path = dirTable[line].dirPath;
  if (strcasecmp(path, windows[1 - chooser.window].path) == 0) return false;
  WindowState& state = chooserState();
  state.archiveType = 0;
  state.showsMenu = 0;
  char target[sizeof dirTable[0].dirPath];
  std::memcpy(target, path, sizeof target);
  loadWindow(target, chooser.window, 1);
  drawScrollBar(chooser.window, 0);
  return true;
}

enum class Outcome { stay, leave, ended };

bool passwordAccepted(const MenuEntry& entry) {
  if (entry.password.empty()) return true;
  char buffer[passwordLength + 1];
  std::memset(buffer, ' ', passwordLength);
  buffer[passwordLength] = 0;
  // Foreground and background alike: the typing stays invisible.
  const uint8_t hidden = static_cast<uint8_t>((color(colorHighlightedText) >> 4) * 17);
  inputBox("Enter password for this application:", buffer, passwordLength, passwordLength, hidden);
  trimRight(buffer);
  const bool accepted = dosUpperCase(buffer) == dosUpperCase(entry.password);
  std::memset(buffer, 0, sizeof buffer);
  return accepted;
}

// Enter on a menu line.
Outcome chooseEntry(int line, SavedWindow& saved) {
  const MenuEntry& entry = appMenu.records[line];
  if (entry.command.empty()) return Outcome::stay;
  if (!passwordAccepted(entry)) {
    setOutputToWindow(chooser.window);
    gotoXY(0, chooser.row);
    return Outcome::stay;
  }
  WindowState& state = chooserState();
  if (equalsNoCase(entry.command, "quit")) {
    const char* const labels[] = {"Yes"};
    if (choiceBox("Do you really want to Quit?", "", 9, 1, labels) == 1 && menuHooks.quit) menuHooks.quit();
    setOutputToWindow(chooser.window);
    gotoXY(0, chooser.row);
    return Outcome::stay;
  }
  if (equalsNoCase(entry.command, "reconfigure")) {
    state.showsMenu = 0;
    returnToDos(false);
    releaseStore();
    consoleSuspend();
    chooser.running = false;
    chooser.reconfigured = true;
    if (menuHooks.reconfigure) menuHooks.reconfigure();
    return Outcome::ended;
  }

  // The entry's placeholders name the file that was current when the
  // chooser started.
  const int16_t chooserLast = state.lastIndex;
  const int16_t chooserTop = state.top;
  state.cursorRow = saved.cursorRow;
  state.top = saved.top;
  state.lastIndex = saved.lastIndex;
  // The window read again under the menu is the listing to come back to;
  // the menu-only mode reads it again when it leaves.
  if (runMenuEntry(line) && chooser.window == activeWindow && !chooser.menuOnly) {
    saved.lastIndex = state.lastIndex;
    saved.top = state.top;
    saved.cursorRow = state.cursorRow;
    saved.lastRow = state.lastRow;
  }
  if (chooser.menuOnly)
    drawMenuOnlyScreen();
  else
    refreshScreen(activeWindow, refreshLineMode | refreshDrawBoth | refreshCommandBar);

  // A READMENU may have brought a menu of another length: the highlight
  // keeps its line where that line still exists.
  if (appMenu.lastIndex < 0) return Outcome::leave;
  state.lastIndex = appMenu.lastIndex;
  state.top = chooserTop;
  state.cursorRow = 0;
  const bool shorter = chooserLast > appMenu.lastIndex;
  if (shorter || chooserTop + chooser.row > state.lastIndex) {
    state.top = 0;
    chooser.row = 0;
  }
  drawChooserList();
  return Outcome::stay;
}

void leaveChooser(const SavedWindow& saved) {
  WindowState& state = chooserState();
  restoreListing(state, saved);
  state.showsMenu = 0;
  chooser.running = false;
  if (chooser.mode == chooserMenu && chooser.menuOnly) {
    restoreRectangle(state, saved);
    refreshScreen(chooser.window, refreshReadBoth | refreshCommandBar);
  }
  const int row = activeState().cursorRow;
  drawWindow(chooser.window);
  backToActiveWindow(row);
  activateWindow(activeWindow);
  drawScrollBar(chooser.window, 0);
  backToActiveWindow(activeState().cursorRow);
}

// A super directory or a drive list names no directory to make current.
void enterWindowDirectory(const WindowState& state) {
  if (state.path[0] != 0 && state.path[1] == ':') enterDosDirectory(state.path);
}

// The picker's tree: walked again unless the table still holds the
// chosen hard disk's tree. A super directory's entries name their
// directories by the table, so its walk is put back afterwards.
void prepareTree(char drive, char& superDrive) {
  superDrive = 0;
  for (const WindowState& state : windows)
    if (isSuperDirectory(state)) superDrive = superDirectoryDrive();
  if (drive < 'C' || drive != dirTable[1].dirPath[0] || !treeValid) {
    const char root[] = {drive, ':', '\\', 0};
    buildTree(root);
    treeValid = 1;
  }
  if (superDrive == drive) superDrive = 0;
  enterWindowDirectory(chooserState());
}

void restoreSuperTree(char superDrive) {
  if (superDrive == 0) return;
  const char root[] = {superDrive, ':', '\\', 0};
  buildTree(root);
  treeValid = 0;
  enterWindowDirectory(activeState());
}

}  // namespace

void scrollChooser(int lines) {
  if (!chooser.running) return;
  WindowState& state = chooserState();
  const int maxTop = std::max(0, state.lastIndex - state.rows + 1);
  const int top = std::clamp(state.top + lines, 0, maxTop);
  const int by = top - state.top;
  if (by == 0) return;
  paintRow(chooser.row, color(colorAppsText));
  {
    const PointerHidden hidden;
    if (by == 1 || by == -1) {
      if (by == 1)
        scrollUp(state.left, state.topRow, state.right, state.bottomRow, color(colorAppsText));
      else
        scrollDown(state.left, state.topRow, state.right, state.bottomRow, color(colorAppsText));
      state.top = static_cast<int16_t>(top);
      paintRow(by == 1 ? state.rows - 1 : 0, color(colorAppsText));
    } else {
      state.top = static_cast<int16_t>(top);
      drawTreeList(chooser.window, chooserLines());
    }
  }
  chooser.row = std::min(chooser.row, static_cast<int>(state.lastRow));
  paintRow(chooser.row, color(colorAppsSelect));
}

void listChooser(int window, int mode) {
  WindowState& active = activeState();
  active.cursorRow = static_cast<int16_t>(activeRow());
  const int remembered = active.cursorRow;
  chooser = Chooser{};
  chooser.window = window;
  chooser.mode = mode;
  chooser.menuOnly = mode == chooserMenu && settings.activeFeatures == 0;

  char drive = 0;
  if (mode == chooserPicker) {
    drive = askDrive("Display directory of which drive?");
    backToActiveWindow(remembered);
    if (drive == 0) return;
  }
  WindowState& state = windows[window];
  SavedWindow saved = saveWindow(state);

  char superDrive = 0;
  if (mode == chooserPicker) {
    prepareTree(drive, superDrive);
    state.lastIndex = dirCount;
  } else {
    if (appMenu.lastIndex < 0) {
      // Without its menu the menu-only mode would leave an empty screen.
      if (chooser.menuOnly) refreshScreen(activeWindow, refreshDrawBoth | refreshCommandBar);
      backToActiveWindow(remembered);
      return;
    }
    state.lastIndex = appMenu.lastIndex;
    if (chooser.menuOnly) {
      state.left = 21;
      state.right = 58;
      state.topRow = 3;
      state.bottomRow = static_cast<int16_t>(screen.screenRows - 3);
      state.rows = static_cast<int16_t>(state.bottomRow - state.topRow + 1);
      updateHoldZones();
      drawMenuOnlyScreen();
    }
  }
  state.top = 0;
  state.cursorRow = 0;
  state.lastRow = 0;
  chooser.running = true;
  drawChooserList();
  state.showsMenu = 1;
  if (mouse.mousePresent) {
    chooser.pointerRow = mouse.mouseRow;
    chooser.pointerCol = mouse.mouseCol;
  }

  for (;;) {
    int target = -1;
    KeyCode key = mouseKey(target);
    const bool scrolling = key == keyUp || key == keyDown;
    if (keyAvailable()) key = readKey();
    if (chooser.menuOnly && key == keyEsc) key = 0;
    // A click chooses the line under the pointer, also where no motion
    // report has brought the highlight there first.
    if (key == keyCtrlEnter && target >= 0 && target != chooser.row) moveHighlight(target);
    const int line = state.top + chooser.row;
    switch (key) {
      case 0:
        if (target >= 0 && target != chooser.row) moveHighlight(target);
        break;
      case keyUp:
        if (chooser.row > 0) moveHighlight(chooser.row - 1);
        else scrollChooser(-1);
        break;
      case keyDown:
        if (line >= state.lastIndex) break;
        if (chooser.row < state.rows - 1) moveHighlight(chooser.row + 1);
        else scrollChooser(1);
        break;
      case keyEnter:
      case keyCtrlEnter:
        if (mode == chooserPicker) {
          if (pickDirectory(line)) {
            chooser.running = false;
            restoreSuperTree(superDrive);
            return;
          }
          break;
        }
        switch (chooseEntry(line, saved)) {
          case Outcome::stay:
            break;
          case Outcome::leave:
            leaveChooser(saved);
            return;
          case Outcome::ended:
            return;
        }
        break;
      case keyEsc:
      case 'Q':
      case 'q':
        leaveChooser(saved);
        restoreSuperTree(superDrive);
        return;
      default:
        break;
    }
    if (key == 0 || scrolling) waitForInput(scrolling);
  }
}

void appsMenuCommand() {
  // A program started afresh that opens with its menu opens with it again.
  do {
    listChooser(windows[1].lastIndex < 0 ? 1 : activeWindow, chooserMenu);
  } while (chooser.reconfigured && (program.startWithApps || settings.menu_on));
}

void pickCommand() { listChooser(activeWindow, chooserPicker); }
