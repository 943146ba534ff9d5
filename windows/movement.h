// Moving the selection bar, tagging, and the mouse actions over the
// windows, which the main loop's key reader turns into key codes.
#pragma once

#include "platform/console.h"

// One BIOS tick: the pace at which a held mouse button repeats or scrolls.
constexpr int mouseRepeatMs = 55;

void moveDown();
void moveUp();
void pageUp();
void pageDown();
void goHome();
void goEnd();
// Shows entry `index` of the active window, centred where possible.
void gotoIndex(int index, int withBar);
// Puts the bar on a row of a window (the mouse).
void moveBarTo(int window, int row);
// Index of an entry of the active window by file name: exact (case
// folded, directories and drives included) or, with exact 0, the first
// file whose name begins with `name`; `fallback` when nothing matches.
int findByName(const char* name, int exact, int fallback);
// The "G" command: incremental search by name.
void goToName();
// Tags or untags the entry on a row of the active window; 0 for a
// directory, the parent or drive-list line, or a drive.
int toggleTag(int row);
void tagAll();
void untagAll();
// Mouse actions over the windows, after a mousePoll: the key code they
// give (arrows and page keys from the scroll bar and the rows beside the
// interior, F3/F4/X/F10 from the bar), or 0 when the reader goes on.
KeyCode windowMouse();
// Reads the active window's directory again and puts the bar on entry
// index (Ctrl-R, and after an edit).
void refreshSide(int index);
