#include "windows/sorting.h"

#include <algorithm>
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

uint8_t fold(char c) { return static_cast<uint8_t>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c); }

// A record's place under one rule as one number: two records compare under
// the rule exactly as their keys compare, so the quicksort compares two
// integers where it would compare fields byte by byte. The key's bytes, most
// significant first: whether the record is a file (directories first), then
// the fields the rule reads, text folded to lower case; the last two bytes
// hold the record's index and take no part in comparing.
struct SortKey {
  uint64_t high = 0;
  uint64_t low = 0;

  int index() const { return static_cast<int>(low & 0xFFFF); }
  void setIndex(int index) { low = (low & ~uint64_t{0xFFFF}) | static_cast<uint16_t>(index); }
};

int compareKeys(const SortKey& x, const SortKey& y) {
  if (x.high != y.high) return x.high < y.high ? -1 : 1;
  const uint64_t a = x.low >> 16;
  const uint64_t b = y.low >> 16;
  return a == b ? 0 : a < b ? -1 : 1;
}

SortKey keyOf(int16_t key, const FileRecord& record, int index) {
  uint8_t bytes[14] = {};
  size_t at = 0;
  const auto put = [&](uint8_t byte) { bytes[at++] = byte; };
  const auto putText = [&](const char* text, int length) {
    for (int i = 0; i < length; ++i) put(fold(text[i]));
  };
  put(isDirectory(record) ? 0 : 1);
  switch (key) {
    case sortByName:
      putText(record.name, 8);
      putText(record.ext, 3);
      break;
    case sortByExt:
      putText(record.ext, 3);
      putText(record.name, 8);
      break;
    case sortBySize: {
      // Signed order as unsigned: the sign bit flipped.
      const uint64_t size = static_cast<uint64_t>(record.size) ^ (uint64_t{1} << 63);
      for (int shift = 56; shift >= 0; shift -= 8) put(static_cast<uint8_t>(size >> shift));
      break;
    }
    case sortByDate: {
      // Newest first: the complements of date and time ascending.
      const auto date = static_cast<uint16_t>(~record.date);
      const auto time = static_cast<uint16_t>(~record.time);
      for (uint16_t field : {date, time}) {
        put(static_cast<uint8_t>(field >> 8));
        put(static_cast<uint8_t>(field));
      }
      break;
    }
    case sortByPath:
      put(record.dirIndex);
      putText(record.name, 8);
      putText(record.ext, 3);
      break;
    default:
      break;
  }
  SortKey sortKey;
  for (size_t i = 0; i < 8; ++i) sortKey.high = sortKey.high << 8 | bytes[i];
  for (size_t i = 8; i < 14; ++i) sortKey.low = sortKey.low << 8 | bytes[i];
  sortKey.low = sortKey.low << 16 | static_cast<uint16_t>(index);
  return sortKey;
}

void exchange(int window, int i, int j) {
  FileRecord first;
  FileRecord second;
  getRecord(window, i, first);
  getRecord(window, j, second);
  putRecord(window, i, second);
  putRecord(window, j, first);
}

// One sort of one window's records, held in memory as their keys: one read
// and at most one write of each record in the store, where the sort would
// read two records a comparison. The direction the rules follow, and the
// pivot they compare with.
struct SortRun {
  std::vector<SortKey>& keys;
  bool invert;
  SortKey pivot{};

  // The rule for a record against the pivot: negative when it belongs
  // before it.
  int rule(int index) const {
    const SortKey& key = keys[static_cast<size_t>(index)];
    return invert ? compareKeys(pivot, key) : compareKeys(key, pivot);
  }

  void exchange(int i, int j) { std::swap(keys[static_cast<size_t>(i)], keys[static_cast<size_t>(j)]); }

  bool inOrder(int lo, int hi);
  void sortRange(int lo, int hi);
  void sortRangeNone(int lo, int hi);
};

// Whether every record of the range belongs at or before the next one:
// each record in turn is the pivot for the record before it.
bool SortRun::inOrder(int lo, int hi) {
  if (hi <= lo) return true;
  pivot = keys[static_cast<size_t>(hi)];
  for (int k = hi - 1; k >= lo; --k) {
    if (rule(k) > 0) return false;
    pivot = keys[static_cast<size_t>(k)];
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
    pivot = keys[static_cast<size_t>(hi)];
    if (headInOrder) {
      if (rule(hi - 1) <= 0) return;
      if (rule(lo) > 0) {
        exchange(lo, hi);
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
      if (j > i) exchange(i, j);
    } while (j > i);
    exchange(i, hi);
    if (hi - i > i - lo) {
      sortRange(lo, i - 1);
      lo = i + 1;
    } else {
      sortRange(i + 1, hi);
      hi = i - 1;
    }
  }
}

// The "none" rule only tells directories from everything else, so the
// quicksort's steps can be followed without its scans: a pivot that is not a
// directory stays where it is (everything compares 0 or less with it) and the
// range shrinks by one; a directory pivot changes place with the first
// non-directory before it, leaving only directories (an unchanged range) on
// its left. Same exchanges, same order, in linear time rather than quadratic
// for a directory of plain files.
template <typename IsDirectory, typename Exchange>
void noneRuleSteps(int lo, int hi, IsDirectory directory, Exchange exchange) {
  while (hi > lo) {
    if (!directory(hi)) {
      --hi;
      continue;
    }
    int i = lo;
    while (i < hi && directory(i)) ++i;
    if (i == hi) return;
    exchange(i, hi);
    lo = i + 1;
  }
}

void SortRun::sortRangeNone(int lo, int hi) {
  // A directory's key starts with a zero byte.
  noneRuleSteps(
      lo, hi, [&](int i) { return keys[static_cast<size_t>(i)].high >> 56 == 0; },
      [&](int i, int j) { exchange(i, j); });
}

// Where no two keys tie, only one order is sorted, wherever the quicksort
// would take its steps: a faster sort finds it. Sorts keys so and says
// true, or puts them back in their first order and says false when two
// tie, for the quicksort's own steps to place the tie.
bool sortUntied(std::vector<SortKey>& keys, bool invert) {
  auto before = [invert](const SortKey& x, const SortKey& y) {
    return (invert ? compareKeys(y, x) : compareKeys(x, y)) < 0;
  };
  // A window sorted again by its own rule is looked through once.
  if (!std::is_sorted(keys.begin(), keys.end(), before)) std::sort(keys.begin(), keys.end(), before);
  auto tied = [](const SortKey& x, const SortKey& y) { return compareKeys(x, y) == 0; };
  if (std::adjacent_find(keys.begin(), keys.end(), tied) == keys.end()) return true;
  std::vector<SortKey> first(keys.size());
  for (const SortKey& key : keys) first[static_cast<size_t>(key.index())] = key;
  keys.swap(first);
  return false;
}

// Sorts keys made for the current rule as the quicksort would leave them.
void sortKeys(std::vector<SortKey>& keys) {
  SortRun run{keys, sortState.invert != 0};
  const int last = static_cast<int>(keys.size()) - 1;
  // Rules that read the whole name leave no two records of a listing tied
  // unless an archive holds a member twice.
  const bool wholeName = sortState.key == sortByName || sortState.key == sortByExt || sortState.key == sortByPath;
  if (sortState.key == sortNone) {
    run.sortRangeNone(0, last);
  } else if (!wholeName || !sortUntied(keys, run.invert)) {
    run.sortRange(0, last);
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

}  // namespace

std::vector<int> sortedOrder(const std::vector<FileRecord>& records) {
  std::vector<SortKey> keys;
  keys.reserve(records.size());
  for (const FileRecord& record : records) keys.push_back(keyOf(sortState.key, record, static_cast<int>(keys.size())));
  sortKeys(keys);
  std::vector<int> order(records.size());
  for (size_t i = 0; i < keys.size(); ++i) order[i] = keys[i].index();
  return order;
}

void sortWindow(int window) {
  const int last = windows[window].lastIndex;
  FileRecord record;
  if (sortState.key == sortNone) {
    // One byte a record is all the rule reads; the records change places in
    // the store.
    std::vector<uint8_t> directory(static_cast<size_t>(std::max(last + 1, 0)));
    for (int i = 0; i <= last; ++i) {
      getRecord(window, i, record);
      directory[static_cast<size_t>(i)] = isDirectory(record) ? 1 : 0;
    }
    noneRuleSteps(
        0, last, [&](int i) { return directory[static_cast<size_t>(i)] != 0; },
        [&](int i, int j) {
          exchange(window, i, j);
          std::swap(directory[static_cast<size_t>(i)], directory[static_cast<size_t>(j)]);
        });
    return;
  }
  // Only the keys are held in memory, not the records.
  std::vector<SortKey> keys;
  keys.reserve(static_cast<size_t>(std::max(last + 1, 0)));
  for (int i = 0; i <= last; ++i) {
    getRecord(window, i, record);
    keys.push_back(keyOf(sortState.key, record, i));
  }
  sortKeys(keys);
  // Each record moves once, round the cycles of the new order: the first
  // record of a cycle waits aside while the others move up behind it. A
  // place filled is marked by its key naming the place itself.
  FileRecord waiting;
  for (int start = 0; start <= last; ++start) {
    if (keys[static_cast<size_t>(start)].index() == start) continue;
    getRecord(window, start, waiting);
    int at = start;
    for (int from = keys[static_cast<size_t>(at)].index(); from != start; from = keys[static_cast<size_t>(at)].index()) {
      getRecord(window, from, record);
      putRecord(window, at, record);
      keys[static_cast<size_t>(at)].setIndex(at);
      at = from;
    }
    putRecord(window, at, waiting);
    keys[static_cast<size_t>(at)].setIndex(at);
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
