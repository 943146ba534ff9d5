// The commands help screen (H): a full-screen summary of the function and
// control keys, shown until a key or a click.
#pragma once

constexpr int helpContentLines = 20;
constexpr int helpLineWidth = 78;

// The texts between the frame characters of the help screen's content
// lines, 76 characters each.
extern const char* const helpContent[helpContentLines];

// The help screen on the full screen: rows 0 to 24 in every line mode.
void drawCommandHelp();
// Shows it until a key or a click, then repaints both windows and the
// command bar.
void showCommandHelp();
