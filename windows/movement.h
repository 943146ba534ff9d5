// Moving the selection bar, tagging, and the key reader of the main loop,
// which turns mouse actions over the windows into key codes.
#pragma once

#include "platform/console.h"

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
// Waits for the next key or mouse action and returns a key code.
KeyCode windowKeyReader();
