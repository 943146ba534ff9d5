#include "filecmds/transfer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "config/textlines.h"
#include "filecmds/archivetransfer.h"
#include "filecmds/copyengine.h"
#include "filecmds/archivers.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/termination.h"
#include "screen/screen.h"
#include "store/store.h"
#include "ui/dialogs.h"
#include "ui/keys.h"
#include "windows/commandbar.h"
#include "windows/context.h"
#include "windows/directory.h"
#include "windows/display.h"
#include "windows/movement.h"
#include "windows/state.h"
#include "windows/superdir.h"

namespace {

struct KindWords {
  const char* verb;
  const char* progress;
};
constexpr KindWords kindWords[] = {
    {"Move", "Moving"},
    {"Copy", "Copying"},
    {"Back up", "Backing up"},
    {"Convert", "Converting"},
};

constexpr const char* copyingOnly =
    "Copying only. Use DELETE to remove a file from an archive. Press any key.";

constexpr int maxDestination = 63;
constexpr int destinationField = 55;
// Neither a directory nor a drive of the drive list can be transferred.
constexpr uint8_t notTransferable = attrDirectory | attrDriveMark;

// The destination offered: the other window's directory.
std::string defaultDestination(int other) {
  const WindowState& state = windows[other];
  if (state.lastIndex < 0 || state.path[0] == '<') return "A:\\";
  if (state.path[0] != 0) return withBackslash(state.path);
  return withBackslash(dirTable[1].dirPath);
}

// The progress word and " file " from column 1 of the message line; each
// file's path follows where they end.
int progressColumn(int kind) {
  return 1 + static_cast<int>(std::strlen(kindWords[kind].progress) + std::strlen(" file "));
}

void showProgressPath(int kind, const std::string& path) {
  fullScreenWindow();
  const int column = progressColumn(kind);
  gotoXY(column, messageRow);
  // Cut to the line: a long path would run on into the window frames. The
  // line is drawn for every file: no string is made for it.
  char shown[81];
  const size_t length = std::min(path.size(), static_cast<size_t>(80 - column));
  std::memcpy(shown, path.data(), length);
  shown[length] = 0;
  putString(color(colorHighlightedText), shown);
  const int end = column + static_cast<int>(length);
  if (end < 80) {
    std::memset(shown, ' ', static_cast<size_t>(80 - end));
    shown[80 - end] = 0;
    putString(color(colorNormalMessage), shown);
  }
}

// The files of one command that could not be moved, copied or backed up,
// said once at its end.
struct Tally {
  int files = 0;
  int failed = 0;
  uint16_t firstReason = dosOk;
  std::string firstName;
};

void countResult(Tally& tally, const std::string& fileName, uint16_t failure) {
  ++tally.files;
  // Keeping an existing file is the user's answer, not a failure.
  if (failure == dosOk || failure == copyDeclined) return;
  if (tally.failed++ == 0) {
    tally.firstReason = failure;
    tally.firstName = fileName;
  }
}

const char* failureText(uint16_t failure) {
  return failure == copyOntoItself ? "Cannot copy a file onto itself" : dosErrorText(failure);
}

void reportFailures(const Tally& tally, int kind) {
  // A program about to end waits for no key.
  if (tally.failed == 0 || terminationPending()) return;
  constexpr const char* participles[] = {"moved", "copied", "backed up"};
  char text[160];
  if (tally.files == 1)
    std::snprintf(text, sizeof text, "%s not %s: %s. Press any key.", tally.firstName.c_str(), participles[kind],
                  failureText(tally.firstReason));
  else
    std::snprintf(text, sizeof text, "%d of %d files not %s: %s. Press any key.", tally.failed, tally.files,
                  participles[kind], failureText(tally.firstReason));
  messageLine(text, true);
}

// Where a file goes. A file carried under its own DOS name (every tagged
// file, and the current file unless the user typed another name) lands on
// its own host name in the destination, under whatever alias that
// directory gives it, never on an entry there that happens to share the
// alias it has where it is. Only a name the user typed is looked up as DOS
// would look it up.
uint16_t targetOf(const std::string& source, const std::string& fileName, const std::string& destination,
                  bool tagged, std::string& target) {
  const std::string dir = tagged ? withBackslash(destination) : directoryPart(destination);
  if (!tagged && (dir.empty() || !equalsNoCase(destination.substr(dir.size()), fileName))) {
    target = destination;
    return dosOk;
  }
  return dosCarriedPath(source, dir, target);
}

// Back up copies a file only over an older one, never over a directory or
// a volume label. The destination is read as it stands now, file by file:
// what another program put there meanwhile is never replaced by an older
// copy.
bool backUpWanted(const std::string& destination, const FileRecord& record) {
  DosFileInfo found;
  if (dosGetEntryInfo(destination, found) != dosOk) return true;
  if (found.attrib & (attrVolume | attrDirectory)) return false;
  if (found.date > record.date) return false;
  return !(found.date == record.date && found.time >= record.time);
}

// One file: dosOk when it was transferred, or left alone as Back up or the
// user decided; else why it failed.
uint16_t transferOne(const std::string& source, const std::string& destination, const FileRecord& record,
                     int kind) {
  uint16_t failure = dosOk;
  switch (kind) {
    case transferMove: {
      // Across drives the source goes only after a complete copy. The
      // drives are folders of one host, where a move within a drive never
      // replaces a file: so a move across them asks first, as Copy does.
      const uint16_t err = dosRename(source, destination);
      if (err == errNotSameDevice) {
        if (!copyFile(source, destination, record.date, record.time, false, &failure)) return failure;
        return dosDelete(source);
      }
      uint8_t attrib = 0;
      if (err == errAccessDenied && dosGetAttr(destination, attrib) == dosOk) return errFileExists;
      return err;
    }
    case transferCopy:
      copyFile(source, destination, record.date, record.time, false, &failure);
      return failure;
    case transferBackUp:
      if (backUpWanted(destination, record)) copyFile(source, destination, record.date, record.time, true, &failure);
      return failure;
  }
  return failure;
}

// The archive type a conversion makes: the arcext type, ZIP or LZH;
// archiveNone for Esc.
int askArchiveType() {
  const char* const labels[] = {settings.arcext.c_str(), "ZIP", "LZH"};
  const int answer = choiceBox("Select archive type to convert to:  ", "", 1, 3, labels);
  return answer >= archiveArc && answer <= archiveLzh ? answer : archiveNone;
}

// The record's name with the extension of an archive type.
std::string withExtension(const FileRecord& record, int type) {
  std::string name = fileNameOf(record);
  name.erase(std::min(name.find('.'), name.size()));
  return name + "." + archiveExtension(type);
}

}  // namespace

int countTagged(int window) {
  int count = 0;
  FileRecord record;
  for (int i = 0; i <= windows[window].lastIndex; ++i) {
    getRecord(window, i, record);
    if (record.tagged) ++count;
  }
  return count;
}

SelectionMode chooseSelection(const char* verb, int taggedCount, const FileRecord& current,
                              uint8_t stopMask) {
  if (taggedCount == 0) return (current.attrib & stopMask) ? selectNothing : selectCurrent;
  if (current.attrib & attrDirectory) return selectTagged;
  char question[64];
  std::snprintf(question, sizeof question, "%s %d tagged files or Current file?", verb, taggedCount);
  const char* const labels[] = {"Tagged", "Current"};
  switch (choiceBox(question, "", 1, 2, labels)) {
    case 1:
      return selectTagged;
    case 2:
      return selectCurrent;
    default:
      return selectNothing;
  }
}

std::string withBackslash(std::string path) {
  if (!path.empty() && path.back() != '\\') path += '\\';
  return path;
}

std::string withoutBackslash(std::string path) {
  if (!path.empty() && path.back() == '\\') path.pop_back();
  return path;
}

std::string directoryPart(const std::string& path) {
  const size_t cut = path.find_last_of('\\');
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

std::string fileNameOf(const FileRecord& record) {
  char name[13];
  unpackName(record, name);
  return name;
}

int writeProgressLine(const char* progress) {
  fullScreenWindow();
  gotoXY(0, messageRow);
  for (int i = 0; i < 80; ++i) putChar(color(colorNormalMessage), ' ');
  gotoXY(1, messageRow);
  putString(color(colorNormalMessage), progress);
  putString(color(colorNormalMessage), " file ");
  return screen.curX;
}

std::string sourceDirectory(int window) { return withBackslash(windows[window].path); }

std::string recordPath(const std::string& sourceDir, const FileRecord& record) {
  const std::string dir = sourceDir.empty() ? withBackslash(dirTable[record.dirIndex].dirPath) : sourceDir;
  return dir + fileNameOf(record);
}

void transferPlain(const std::string& sourceDir, const std::string& destination, bool tagged,
                   int currentIndex, int kind) {
  Tally tally;
  const DosCommandScope scope;
  forEachSelected(tagged, currentIndex, [&](const FileRecord& record) {
    const std::string source = recordPath(sourceDir, record);
    const std::string fileName = fileNameOf(record);
    showProgressPath(kind, source);
    std::string target;
    uint16_t failure = targetOf(source, fileName, destination, tagged, target);
    if (failure == dosOk) failure = transferOne(source, target, record, kind);
    countResult(tally, fileName, failure);
    return !checkAbort();
  });
  // Files go by faster than the terminal is written while polling; the
  // last one's line reaches it before the windows are read again.
  consoleFlush();
  reportFailures(tally, kind);
}

namespace {

// Refuses with text on the message line; the bar goes back to row.
void refuse(const char* text, int row) {
  messageLine(text, true);
  backToActiveWindow(row);
}

}  // namespace

void transferCommand(int kind) {
  const int window = activeWindow;
  const int other = 1 - window;
  // A refused or cancelled transfer leaves with the output window back on
  // the active window at the bar's row; a transfer puts it back before the
  // repaint.
  OutputWindowKept kept;
  const int savedRow = kept.row();
  WindowState& state = windows[window];
  state.cursorRow = static_cast<int16_t>(savedRow);
  const int current = state.top + savedRow;
  FileRecord record;
  getRecord(window, current, record);
  const std::string fileName = fileNameOf(record);
  const int tagged = countTagged(window);
  const KindWords& words = kindWords[kind];
  // Members of a read-only archive are not moved out: that would delete
  // them.
  if (isReadOnlyArchive(state.archiveType) && kind == transferMove) {
    refuse(readOnlyArchiveMessage, savedRow);
    return;
  }

  const SelectionMode mode = chooseSelection(words.verb, tagged, record, notTransferable);
  if (mode == selectNothing) return;
  const std::string sourceDir = sourceDirectory(window);
  std::string offered = defaultDestination(other);
  int newType = archiveNone;
  if (kind == transferConvert) {
    newType = askArchiveType();
    if (newType == archiveNone) return;
  }
  char prompt[64];
  if (mode == selectTagged) {
    std::snprintf(prompt, sizeof prompt, "%s %d files to", words.verb, tagged);
  } else {
    std::snprintf(prompt, sizeof prompt, "%s %s to", words.verb, fileName.c_str());
    const std::string offeredName = kind == transferConvert ? withExtension(record, newType) : fileName;
    if (windows[other].archiveType == 0) offered += offeredName;
  }

  char buffer[maxDestination + 1];
  std::snprintf(buffer, sizeof buffer, "%-*.*s", maxDestination, maxDestination, offered.c_str());
  if (inputBox(prompt, buffer, maxDestination, destinationField, color(colorHighlightedText)) != keyEnter) return;
  if (char* blank = std::strchr(buffer, ' ')) *blank = 0;
  std::string destination = upperCase(buffer);
  // Conversions name only the directory the new archives go to.
  if (kind == transferConvert) destination = directoryPart(destination);

  writeProgressLine(words.progress);
  int modes = 0;
  if (!equalsNoCase(sourceDir, destination) || kind == transferConvert) {
    const std::string trimmed = withoutBackslash(destination);
    const bool sourcePlain = state.archiveType == 0;
    const bool destinationPlain = archiveKindOf(trimmed.c_str()) == 0 ||
                                  (mode == selectCurrent && archiveKindOf(fileName.c_str()) != 0);
    const bool taggedMode = mode == selectTagged;
    if (kind != transferConvert && !destinationPlain && isReadOnlyArchive(archiveKindOf(trimmed.c_str()))) {
      refuse(readOnlyArchiveMessage, savedRow);
      return;
    }
    modes = refreshLineMode | refreshDrawBoth | refreshCommandBar;
    if (kind == transferMove && !sourcePlain) messageLine(copyingOnly, true);
    // The archivers run in the directory of the entry under the bar.
    if (!(sourcePlain && destinationPlain && kind != transferConvert)) setActiveRow(savedRow);
    if (kind == transferConvert) {
      if (sourcePlain && destinationPlain) convertArchives(sourceDir, destination, taggedMode, current, newType);
    } else if (sourcePlain && destinationPlain) {
      transferPlain(sourceDir, destination, taggedMode, current, kind);
      modes = 0;
    } else if (sourcePlain) {
      addToArchive(sourceDir, trimmed, taggedMode, current, kind);
    } else {
      if (destinationPlain) extractToDirectory(state.path, destination, taggedMode, current, kind);
      else archiveToArchive(state.path, trimmed, taggedMode, current, kind);
    }
  }

  activeWindow = static_cast<int16_t>(window);
  if (equalsNoCase(destination, offered) && windows[other].path[0] != 0) modes |= refreshReadWindow(other);
  if (kind == transferMove) modes |= refreshReadWindow(window);
  kept.restore();
  if (modes != 0) {
    refreshScreen(window, modes);
    // Reading the other window puts the live bar row at 0; this window's
    // listing is unchanged, so its bar goes back where it was.
    const bool reread = (modes & refreshReadWindow(window) & (refreshReadLeft | refreshReadRight)) != 0;
    if (!reread && activeRow() != savedRow) moveBarTo(window, savedRow);
  }
  drawCommandBar();
}
