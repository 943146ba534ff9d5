/*
 * Holds both windows' state and the active window, and resets them.
 */
#include "windows/state.h"

WindowState windows[2];
int16_t activeWindow = 0;

void resetWindowStates() {
  windows[0] = WindowState{};
  windows[1] = WindowState{};
  activeWindow = 0;
}
