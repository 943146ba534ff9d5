// The main program's exit codes and the reset of all its program-wide
// state; the context its windows and commands share is windows/context.h.
#pragma once

#include "windows/context.h"

// Exit codes of the start-up.
constexpr int exitNoConfigFile = 1;
constexpr int exitNoTempDir = 5;
constexpr int exitNothingToDo = 20;

// Context, window state, dialogs and their hooks, command-bar highlight and
// start-up hooks back to their start values.
void resetProgramState();
