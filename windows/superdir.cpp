#include "windows/state.h"
#include "windows/superdir.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <strings.h>

#include "platform/dos.h"
#include "screen/screen.h"
#include "store/store.h"
#include "ui/dialogs.h"
#include "ui/glyphs.h"
#include "ui/keys.h"
#include "windows/context.h"
#include "windows/directory.h"
#include "windows/display.h"
#include "windows/sorting.h"

DirEntry dirTable[dirTableSize];
int16_t dirCount = 0;
int16_t treeValid = 0;

void resetTreeState() {
  for (DirEntry& entry : dirTable) entry = DirEntry{};
  dirCount = 0;
  treeValid = 0;
}

namespace {

// Every entry, the volume label included: the root's label is listed like
// a file when it matches the mask.
constexpr uint8_t walkAttributes = 0x3F;
// A pattern is a DOS path and "*.*"; longer ones would not fit the pending
// list, and DOS could not enter such a directory anyway.
constexpr size_t patternMax = 63;
// Each level adds at least two characters ("A\") to a pattern of at most 63,
// so no walk goes deeper than this.
constexpr int depthLimit = 32;

struct PendingDir {
  char pattern[patternMax + 1];
  int16_t depth;
  int16_t group;  // directories in its sibling group
};

struct Walk {
  PendingDir pending[maxPendingDirs];
  int pendingCount = 0;
  // Per depth: directories of the current sibling group still to come.
  int16_t siblings[depthLimit] = {};
  char previous[patternMax + 1] = {};  // pattern of the directory visited last
  bool collect = false;                // files go into the active window
};
Walk walk;

// Pre: the sibling counter of `depth` already counts this directory out.
void makeTreeLine(DirEntry& entry, const char* pattern, int depth) {
  const int pathLength = static_cast<int>(std::strlen(pattern)) - 3;
  const int previousLength = std::max(0, static_cast<int>(std::strlen(walk.previous)) - 3);
  // The backslash before the directory's own name; at depth 1 the name
  // starts right after the root's backslash.
  int start = 3;
  if (depth > 1) {
    start = pathLength - 2;
    while (start > 0 && pattern[start] != '\\') --start;
  }
  std::string line = "  ";
  bool shared = true;  // still on the part the previous directory shares
  for (int j = 0; j < pathLength; ++j) {
    const char c = pattern[j];
    if (j >= start) {
      if (c != '\\') line += c;
      continue;
    }
    shared = shared && j < previousLength && c == walk.previous[j];
    if (!shared || j >= 3 * depth) continue;
    // Three columns per level: the level's own branch, or the line of an
    // ancestor's group that goes on below.
    const int level = j / 3 + 1;
    const bool more = walk.siblings[level] != 0;
    if (j % 3 == 0) {
      if (level == depth)
        line += glyphChar(more ? singleRightTee : singleBottomLeft);
      else
        line += more ? glyphChar(singleVertical) : ' ';
    } else {
      line += level == depth ? glyphChar(singleHorizontal) : ' ';
    }
  }
  line.resize(treeLineWidth, ' ');
  copyText(entry.treeLine, sizeof entry.treeLine, line);
}

void collectFile(int16_t dirIndex, const DosSearchRec& found) {
  WindowState& state = activeState();
  if (!matchMask(fileMask.c_str(), found.name)) return;
  if (state.lastIndex + 1 >= storeMaxfiles() - 1) {
    ++state.unlisted;
    return;
  }
  FileRecord record = listedRecord(found);
  record.dirIndex = static_cast<uint8_t>(dirIndex);
  ++state.lastIndex;
  putRecord(activeWindow, state.lastIndex, record);
  addBytes(state.dirBytes, found.size);
}

// Queues a subdirectory for a later visit; false when it cannot be.
bool queueChild(const char* pattern, const char* name, int depth) {
  if (walk.pendingCount >= maxPendingDirs) return false;
  std::string child(pattern, std::strlen(pattern) - 3);
  child += name;
  child += "\\*.*";
  if (child.size() > patternMax) return false;
  PendingDir& entry = walk.pending[walk.pendingCount++];
  copyText(entry.pattern, sizeof entry.pattern, child);
  entry.depth = static_cast<int16_t>(depth);
  return true;
}

void visit(const char* pattern, int depth, int group) {
  if (dirCount >= maxTreeDirs) return;
  const int16_t index = ++dirCount;
  DirEntry& entry = dirTable[index];
  entry.treeLine[0] = 0;
  copyText(entry.dirPath, sizeof entry.dirPath, pattern);
  entry.dirPath[std::strlen(pattern) - 3] = 0;  // keeps the closing backslash
  if (depth == 0) {
    if (std::strlen(entry.dirPath) > 3) entry.dirPath[std::strlen(entry.dirPath) - 1] = 0;
    std::string line = " ";
    line.append(pattern, 3);
    line.resize(treeLineWidth, ' ');
    copyText(entry.treeLine, sizeof entry.treeLine, line);
  } else {
    entry.dirPath[std::strlen(entry.dirPath) - 1] = 0;
    if (walk.siblings[depth] == 0) walk.siblings[depth] = static_cast<int16_t>(group);
    --walk.siblings[depth];
    makeTreeLine(entry, pattern, depth);
  }

  const int firstChild = walk.pendingCount;
  DosSearchRec found;
  for (uint16_t error = dosFindFirst(pattern, walkAttributes, found); error == dosOk; error = dosFindNext(found)) {
    const bool dot = std::strcmp(found.name, ".") == 0 || std::strcmp(found.name, "..") == 0;
    // Only a plain directory is entered: hidden, system, read-only or
    // archive bits keep it (and its files) out of the walk, and so does a
    // link, which would show files twice or repeat a tree for ever.
    if (found.attrib == attrDirectory && !dot && !found.link && queueChild(pattern, found.name, depth + 1))
      continue;
    if (walk.collect && !(found.attrib & attrDirectory)) collectFile(index, found);
  }
  // Taken from the end of the list, the children come in ascending order.
  PendingDir* first = walk.pending + firstChild;
  PendingDir* last = walk.pending + walk.pendingCount;
  std::sort(first, last, [](const PendingDir& a, const PendingDir& b) { return strcasecmp(a.pattern, b.pattern) > 0; });
  for (PendingDir* child = first; child != last; ++child) child->group = static_cast<int16_t>(last - first);
}

}  // namespace

void buildTree(const char* root) {
  std::string pattern(root, std::min<size_t>(std::strlen(root), 3));
  pattern += "*.*";
  std::fill(std::begin(walk.siblings), std::end(walk.siblings), int16_t{0});
  walk.siblings[0] = 1;
  walk.pendingCount = 0;
  dirCount = 0;
  walk.previous[0] = 0;
  dirTable[0].dirPath[0] = 0;
  dosSelectDrive(pattern[0] - 'A');

  char current[patternMax + 1];
  copyText(current, sizeof current, pattern);
  visit(current, 0, 1);
  for (;;) {
    std::memcpy(walk.previous, current, sizeof current);
    if (walk.pendingCount == 0) break;
    const PendingDir next = walk.pending[--walk.pendingCount];
    std::memcpy(current, next.pattern, sizeof current);
    visit(current, next.depth, next.group);
  }
}

namespace {

// Fills the window with the super directory of the drive and makes it the
// active window.
void listSuperDirectory(int window, char drive, int redraw) {
  WindowState& state = windows[window];
  if (redraw && activeState().lastIndex >= 0) drawLine(color(colorNormalFile), activeWindow, currentIndex());
  activeWindow = static_cast<int16_t>(window);

  state.lastIndex = -1;
  startListing(state);
  state.path[0] = 0;
  const char root[] = {drive, ':', '\\', 0};
  walk.collect = true;
  buildTree(root);
  walk.collect = false;
  readVolumeLabel(drive - 'A', state);

  sortWindow(window);
  state.lastRow = 0;
  state.showsMenu = 0;
  readFreeSpace(drive - 'A', state);

  if (redraw) {
    drawWindow(window);
    activateWindow(window);
    drawScrollBar(window, 0);
  }
}

}  // namespace

void showSuperDirectory(int window, int redraw, int ask) {
  const WindowState& state = windows[window];
  activeState().cursorRow = static_cast<int16_t>(activeRow());
  char drive = state.path[0] != 0 ? state.path[0] : superDirectoryDrive();
  if (ask) {
    drive = askDrive("Display Super directory of which drive?");
    if (drive == 0) return;
  }
  listSuperDirectory(window, drive, redraw);
}

void showDriveSuperDirectory(int window, char driveLetter) {
  activeState().cursorRow = static_cast<int16_t>(activeRow());
  listSuperDirectory(window, driveLetter, 0);
}

char askDrive(const char* question) {
  char letters[driveTableSize][2] = {};
  const char* labels[driveTableSize];
  int count = 0;
  for (int drive = 0; drive < driveTableSize; ++drive) {
    if (!driveTable[drive]) continue;
    letters[count][0] = static_cast<char>('A' + drive);
    labels[count] = letters[count];
    ++count;
  }
  const int choice = choiceBox(question, "", 7, count, labels);
  return choice == 0 ? 0 : letters[choice - 1][0];
}


const char* treeLineAt(int index) { return dirTable[index].treeLine; }

void drawTreeList(int window, ListLine lineAt) {
  WindowState& state = windows[window];
  setOutputToWindow(window);
  screen.textAttr = color(colorAppsText);
  clearWindow();
  int row = 0;
  for (int index = state.top; index <= state.lastIndex && row < state.rows; ++index, ++row) {
    gotoXY(0, row);
    putString(screen.textAttr, lineAt(index));
  }
  state.lastRow = static_cast<int16_t>(row - 1);
  // Clearing and scrolling elsewhere expect the Normal File colour.
  screen.textAttr = color(colorNormalFile);
}

void superDirectoryCommand() {
  if (isFeatureOff(activeWindow == 0 ? keyF5 : keyF6)) return;
  const WindowState& other = windows[1 - activeWindow];
  // One directory table serves one super directory at a time.
  if (!isSuperDirectory(other)) showSuperDirectory(activeWindow, 1, 1);
}

void drawSuperTitle(int window, int index) {
  FileRecord record;
  getRecord(window, index, record);
  const std::string text = std::string("*") + dirTable[record.dirIndex].dirPath;
  drawTitle(window, text.c_str());
}
