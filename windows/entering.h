// Entering an entry of a window (a subdirectory, the parent line, the
// drive-list line, a drive, an archive file) and typing a new path for the
// left or right window. A path that one window already shows is never
// loaded into the other: the bar moves to the window that shows it.
#pragma once

#include "platform/console.h"

// F3 shows the entry in the left window, F4 in the right one. index is an
// entry of the active window.
void enterEntry(int index, KeyCode key);
// F5 asks for a new path for the left window, F6 for the right one.
void enterNewPath(KeyCode key);
