// Sorting a window in the record store by one of six rules, and the sort
// commands. Ties land where a recursive quicksort over the records leaves
// them; the sort runs on the records' keys in memory, and each record
// moves once in the store.
#pragma once

#include <cstdint>
#include <vector>

#include "store/record.h"

enum : int16_t {
  sortNone = 0,
  sortByExt = 1,
  sortBySize = 2,
  sortByDate = 3,
  sortByName = 4,
  sortByPath = 5,
};

// One key and one invert flag for both windows.
struct SortState {
  int16_t key = sortNone;
  int16_t invert = 0;
};
extern SortState sortState;
void resetSortState();

// The header row's name of a sort key: "none", "ext ", "size", ...
const char* sortName(int key);

// Sorts records 0 to lastIndex of the window by the current key.
void sortWindow(int window);
// Where sortWindow would put records held in memory, for a listing made in
// memory before it goes to the store: the index in records of the record
// for each place.
std::vector<int> sortedOrder(const std::vector<FileRecord>& records);

// F7, F8, Shift-F7, Shift-F8, "B": sort both windows by the new key,
// keeping each bar on its entry.
void sortCommand(int16_t key);
// Alt-S: unsorted, both windows read again.
void unsortedCommand();
// "I": flip the invert flag and mirror both windows.
void invertCommand();
