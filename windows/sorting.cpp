#include "windows/sorting.h"

#include <cstring>
#include <utility>
#include <vector>

#include "platform/dos.h"
#include "screen/screen.h"
#include "store/store.h"
#include "windows/context.h"
#include "windows/display.h"
#include "windows/movement.h"
#include "windows/state.h"

SortState sortState;

void resetSortState() { sortState = SortState{}; }

const char* sortName(int key) {
  static const char* const names[] = {"none", "ext ", "size", "date", "name", "path"};
  return key >= 0 && key <= sortByPath ? names[key] : names[sortNone];
}

namespace {

bool isDirectory(const FileRecord& record) { return (record.attrib & attrDirectory) != 0; }

int fold(uint8_t c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

// Folded byte comparison of the stored, blank-padded fields.
int compareText(const char* x, const char* y, int length) {
  for (int i = 0; i < length; ++i) {
    int a = fold(static_cast<uint8_t>(x[i]));
    int b = fold(static_cast<uint8_t>(y[i]));
    if (a != b) return a < b ? -1 : 1;
  }
  return 0;
}

// "1" for a directory, "2" for anything else, before the compared field.
int comparePrefixed(const FileRecord& x, const FileRecord& y, bool byExt) {
  int kindX = isDirectory(x) ? 1 : 2;
  int kindY = isDirectory(y) ? 1 : 2;
  if (kindX != kindY) return kindX < kindY ? -1 : 1;
  int first = byExt ? compareText(x.ext, y.ext, 3) : compareText(x.name, y.name, 8);
  if (first != 0) return first;
  return byExt ? compareText(x.name, y.name, 8) : compareText(x.ext, y.ext, 3);
}

int directoriesFirst(const FileRecord& x, const FileRecord& y) {
  if (isDirectory(x) && !isDirectory(y)) return -1;
  if (isDirectory(y) && !isDirectory(x)) return 1;
  return 0;
}

int compareOrdered(int key, const FileRecord& x, const FileRecord& y) {
  switch (key) {
    case sortByName: return comparePrefixed(x, y, false);
    case sortByExt: return comparePrefixed(x, y, true);
    default: break;
  }
  int kinds = directoriesFirst(x, y);
  if (kinds != 0) return kinds;
  switch (key) {
    case sortBySize:
      if (x.size != y.size) return x.size < y.size ? -1 : 1;
      return 0;
    case sortByDate:
      if (x.date != y.date) return x.date > y.date ? -1 : 1;
      if (x.time != y.time) return x.time > y.time ? -1 : 1;
      return 0;
    case sortByPath:
      if (x.dirIndex != y.dirIndex) return x.dirIndex < y.dirIndex ? -1 : 1;
      if (int names = compareText(x.name, y.name, 8); names != 0) return names;
      return compareText(x.ext, y.ext, 3);
    default: return 0;
  }
}

void exchange(int window, int i, int j) {
  FileRecord first;
  FileRecord second;
  getRecord(window, i, first);
  getRecord(window, j, second);
  putRecord(window, i, second);
  putRecord(window, j, first);
}

// One sort of one window: the window the rules fetch from, the key and
// direction they follow, and the pivot they compare with.
struct SortRun {
  int window;
  int16_t key;
  bool invert;
  FileRecord pivot{};

  // The rule for a record against the pivot: negative when it belongs
  // before it.
  int ruleFor(const FileRecord& record) const {
    if (key == sortNone) return directoriesFirst(record, pivot);
    return invert ? compareOrdered(key, pivot, record) : compareOrdered(key, record, pivot);
  }

  int rule(int index) const {
    FileRecord record;
    getRecord(window, index, record);
    return ruleFor(record);
  }

  bool inOrder(int lo, int hi);
  void sortRange(int lo, int hi);
  void sortRangeNone(int lo, int hi) const;
};

// Whether every record of the range belongs at or before the next one.
// Each record is fetched once: the one just compared becomes the pivot for
// the record before it.
bool SortRun::inOrder(int lo, int hi) {
  if (hi <= lo) return true;
  getRecord(window, hi, pivot);
  FileRecord record;
  for (int k = hi - 1; k >= lo; --k) {
    getRecord(window, k, record);
    if (ruleFor(record) > 0) return false;
    pivot = record;
  }
  return true;
}

// The longer side is sorted by the loop rather than by a second recursive
// call: the same steps in the same order, with the stack bounded by the
// shorter sides. Where the records before the pivot are in order, the
// outcome of a pass is known without its scans, which would take quadratic
// time over a long list (a second sort by the same key, an inversion, one
// entry out of place, thousands of files of one size):
// - a pivot at or after the record before it stops no scan: every pass
//   only takes the last record off, so the range stays as it is;
// - a pivot before the first record stops both scans there: it changes
//   place with the first record, and the rest is again a range whose
//   records before its pivot are in order.
void SortRun::sortRange(int lo, int hi) {
  bool headInOrder = false;
  while (hi > lo) {
    if (!headInOrder) headInOrder = inOrder(lo, hi - 1);
    getRecord(window, hi, pivot);
    if (headInOrder) {
      if (rule(hi - 1) <= 0) return;
      if (rule(lo) > 0) {
        exchange(window, lo, hi);
        ++lo;
        continue;
      }
      headInOrder = false;
    }
    int i = lo;
    int j = hi;
    do {
      while (j > i && rule(i) <= 0) ++i;
      while (j > i && rule(j) >= 0) --j;
      if (j > i) exchange(window, i, j);
    } while (j > i);
    exchange(window, i, hi);
    if (hi - i > i - lo) {
      sortRange(lo, i - 1);
      lo = i + 1;
    } else {
      sortRange(i + 1, hi);
      hi = i - 1;
    }
  }
}

// The entry under a window's bar, found again after its window changed.
struct BarEntry {
  int index;
  char name[13];
};

BarEntry barEntry(int window) {
  const WindowState& state = windows[window];
  BarEntry entry{state.top + state.cursorRow, {}};
  FileRecord record;
  getRecord(window, entry.index, record);
  unpackName(record, entry.name);
  return entry;
}

// Runs `show` with `window` as the active window (findByName and gotoIndex
// work on the active one), then gives the bar back.
template <typename Show>
void asActive(int window, Show show) {
  int active = activeWindow;
  activeWindow = static_cast<int16_t>(window);
  setOutputToWindow(window);
  show();
  activeWindow = static_cast<int16_t>(active);
  backToActiveWindow(windows[active].cursorRow);
}

int otherWindow() { return 1 - activeWindow; }

// The "none" rule only tells directories from everything else, so the
// quicksort's steps can be followed without its scans: a pivot that is not a
// directory stays where it is (everything compares 0 or less with it) and the
// range shrinks by one; a directory pivot changes place with the first
// non-directory before it, leaving only directories (an unchanged range) on
// its left. Same exchanges, same order, in linear time rather than quadratic
// for a directory of plain files.
void SortRun::sortRangeNone(int lo, int hi) const {
  std::vector<uint8_t> directory(static_cast<size_t>(hi + 1));
  FileRecord record;
  for (int i = lo; i <= hi; ++i) {
    getRecord(window, i, record);
    directory[static_cast<size_t>(i)] = isDirectory(record) ? 1 : 0;
  }
  while (hi > lo) {
    if (!directory[static_cast<size_t>(hi)]) {
      --hi;
      continue;
    }
    int i = lo;
    while (i < hi && directory[static_cast<size_t>(i)]) ++i;
    if (i == hi) return;
    exchange(window, i, hi);
    std::swap(directory[static_cast<size_t>(i)], directory[static_cast<size_t>(hi)]);
    lo = i + 1;
  }
}

}  // namespace

void sortWindow(int window) {
  SortRun run{window, sortState.key, sortState.invert != 0};
  if (run.key == sortNone) {
    run.sortRangeNone(0, windows[window].lastIndex);
  } else {
    run.sortRange(0, windows[window].lastIndex);
  }
}

void sortCommand(int16_t key) {
  sortState.key = key;
  WindowState& active = windows[activeWindow];
  active.cursorRow = static_cast<int16_t>(activeRow());
  fullScreenWindow();
  for (int w = 0; w < 2; ++w) {
    gotoXY(windows[w].left + 32, windows[w].topRow - 2);
    putString(color(colorNormalMessage), sortName(key));
  }
  backToActiveWindow(active.cursorRow);

  int other = otherWindow();
  if (windows[other].lastIndex >= 0) {
    BarEntry entry = barEntry(other);
    sortWindow(other);
    asActive(other, [&] { gotoIndex(findByName(entry.name, 1, entry.index), 0); });
  }
  BarEntry entry = barEntry(activeWindow);
  sortWindow(activeWindow);
  gotoIndex(findByName(entry.name, 1, entry.index), 1);
}

void unsortedCommand() {
  sortState.key = sortNone;
  refreshScreen(activeWindow, refreshReadBoth);
}

void invertCommand() {
  sortState.invert = sortState.invert ? 0 : 1;
  windows[activeWindow].cursorRow = static_cast<int16_t>(activeRow());
  int mirrored[2];
  for (int w = 0; w < 2; ++w) {
    const WindowState& state = windows[w];
    mirrored[w] = state.lastIndex - state.top - state.cursorRow;
    for (int i = 0, j = state.lastIndex; i < j; ++i, --j) exchange(w, i, j);
  }
  int other = otherWindow();
  if (windows[other].lastIndex >= 0) asActive(other, [&] { gotoIndex(mirrored[other], 0); });
  gotoIndex(mirrored[activeWindow], 1);
}
