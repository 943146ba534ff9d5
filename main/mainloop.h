// The main loop: each key code, typed, clicked or chosen, is normalised,
// checked against the feature switches and dispatched to its command.
#pragma once

#include "platform/console.h"

// Lower-case letters as capitals, Space as Tab, Ctrl-Enter and Ctrl-X as X.
KeyCode normaliseKey(KeyCode key);

// Forgets a held button's repeat (tests).
void resetMainLoopState();

// Waits for the next key or mouse action and returns its key code: the
// command bar's and the windows' mouse actions, Enter as the highlighted
// command's hot key.
KeyCode windowKeyReader();

// One pass of the loop after the key is read: normalise, check the feature
// switches, dispatch. Keys without a command are ignored.
void runCommandKey(KeyCode key);

// Runs for the rest of the program; the first key is A when the program
// starts straight into the application menu.
[[noreturn]] void mainLoop();

// Commands carried out by the loop itself.
void fileMaskCommand();
void toggleLineMode();
void refreshAll();
void quitCommand(bool stayInActiveDir);
