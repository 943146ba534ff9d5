// The command bar: twelve labels on screen row 0, the highlighted one's
// description on the message row. Tab, Shift-Tab and the pointer move the
// highlight; Enter and a click give the highlighted command's hot key, which
// the main loop dispatches like the typed key.
#pragma once

#include <cstdint>

#include "platform/console.h"

constexpr int commandBarRow = 0;
constexpr int commandCount = 12;

struct CommandBarEntry {
  const char* label;
  const char* description;  // without the centring blanks
  int16_t column;
  KeyCode hotKey;
};
extern const CommandBarEntry commandBar[commandCount];

// Index of the highlighted command; 0 at start-up, kept over a reconfigure.
extern int16_t currentCommand;

// Draws every label and the highlight; keeps activeRow and leaves the output
// window on the active window.
void drawCommandBar();
// Un-highlights the current command, highlights command n and shows its
// description on the message row; ends on the active window at activeRow.
void selectCommand(int n);
// Writes the current command's description over the message row.
void showCommandDescription();

// For the window key reader, after each mouse poll (buttons as mousePoll
// reported them): the pointer on row 0 selects the command under it, and a
// left click alone there returns its hot key. Returns 0 otherwise.
KeyCode commandBarMouse(int buttons);
// Enter in the main loop: the highlighted command's hot key.
KeyCode currentCommandKey();
