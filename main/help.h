// The commands help screen (H): a full-screen summary of the function and
// control keys, shown until a key or a click.
#pragma once

constexpr int helpContentLines = 20;
constexpr int helpLineWidth = 78;

// The texts between the frame characters of the help screen's content
// lines, 76 characters each.
extern const char* const helpContent[helpContentLines];

void showCommandHelp();
