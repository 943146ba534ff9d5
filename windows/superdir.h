// The super directory and the directory tree: one walk of a disk from its
// root fills the directory table (one tree line and one path per directory)
// and, for a super directory, one window with the files of every directory
// walked. Both share the one table, so only one window at a time can be a
// super directory.
#pragma once

#include <cstdint>

#include "store/record.h"
#include "windows/state.h"

constexpr int dirTableSize = 100;
// Directories recorded by one walk; further directories are not visited.
constexpr int maxTreeDirs = 99;
// Directories waiting to be visited; those found beyond are not entered.
constexpr int maxPendingDirs = 50;
constexpr int treeLineWidth = 38;

struct DirEntry {
  char treeLine[treeLineWidth + 1];  // blanks, line drawing and the name, padded to 38
  char dirPath[64];                  // "C:\" for the root, else "C:\DOS\UTIL"
};

// Entry 0 is never a directory: its empty dirPath lets an ordinary window's
// entries (dirIndex 0) form their paths as a super directory's do. Entries
// 1 to dirCount hold the last walk's directories in walking order.
extern DirEntry dirTable[dirTableSize];
extern int16_t dirCount;
// Set by the tree picker once it has walked a hard disk; cleared when a
// directory is made or removed and after another program has run.
extern int16_t treeValid;

// A super directory lists without a path of its own.
inline bool isSuperDirectory(const WindowState& state) { return state.path[0] == 0 && state.lastIndex >= 0; }
// Its drive: the root of the directory table's walk.
inline char superDirectoryDrive() { return dirTable[1].dirPath[0]; }

// Empty table, treeValid clear (tests).
void resetTreeState();

// Makes the window a super directory. With ask the user picks the drive;
// otherwise it is the first letter of the window's path, or, for a window
// that already is a super directory, the drive of the table's root.
void showSuperDirectory(int window, int redraw, int ask);
// Start-up's "*D" values: the super directory of the drive with that
// letter, without asking and without drawing.
void showDriveSuperDirectory(int window, char driveLetter);
// Walks the disk from root ("C:\"), filling the directory table.
void buildTree(const char* root);
// Paints list lines from the window's top into its interior in colors10,
// up to its lastIndex; sets lastRow. The lines are the table's tree lines,
// or what lineAt gives for an index (the application menu's names).
using ListLine = const char* (*)(int index);
const char* treeLineAt(int index);
void drawTreeList(int window, ListLine lineAt = treeLineAt);

// Offers the drives of the drive table as one-letter buttons under the
// question; the letter chosen, 0 for Esc.
char askDrive(const char* question);

// The "S" command of the main loop.
void superDirectoryCommand();

// A super directory's title line: "*" and the directory of the entry at
// index, centred in colors9. Leaves the output window and cursor as found.
void drawSuperTitle(int window, int index);
