// The main program's exit codes and the reset of all its program-wide
// state; the context its windows and commands share is windows/context.h.
#pragma once

#include "windows/context.h"

// Exit codes of the start-up.
constexpr int exitNoConfigFile = 1;
constexpr int exitNoTempDir = 5;
constexpr int exitNothingToDo = 20;

// Every piece of program-wide state back to its start value, layer by
// layer: screen and mouse, dialogs (with the main program's hooks), the
// context, the record store (forgotten, not released), both windows, the
// sort, the directory tree, the command buffer, the command-bar highlight,
// the main loop's held button and the start-up hooks. The program starts
// with it; tests start each case with it.
void resetProgramState();
