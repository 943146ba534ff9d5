// The installer's option form: every setting of the command list file on
// one screen, edited field by field, with the 29 feature switches below.
#pragma once

#include <cstddef>
#include <string>

#include "config/settings.h"
#include "platform/console.h"

// Items 1 to 18 are the options in the order of the form's two columns;
// items 19 to 47 the feature switches for bits 0 to 28 of off=.
constexpr int optionItems = 18;
constexpr int extcmdItem = 4;
constexpr int firstSwitchItem = optionItems + 1;
constexpr int lastItem = optionItems + featureCount;

struct Installer {
  Settings settings = defaultSettings(ConfigVariant::installer);
  // The file as the header names it (as typed, or COMLIST.TXT) and the DOS
  // path it is read from and written to.
  std::string fileName = "COMLIST.TXT";
  std::string filePath = "COMLIST.TXT";
  int item = 1;
  size_t extcmdIndex = 0;  // the extcmd entry the form shows and edits
};
extern Installer qzinst;

// Reads the file named (or COMLIST.TXT) into qzinst, leaving the drive
// and directory current as they were; an empty extcmd list gets one entry.
// argument: the first command-line argument, or null.
void loadInstaller(const char* argument);

// Clears the screen and draws the whole form with the current values.
void drawForm();

// How the form was left.
enum class FormEnd { quit, done };

// The form's loop from item 1 and extcmd entry 0: edits items until F5
// (quit) or F9 (done). F1 shows the item's help page and F3 the colour
// screen, then the form is drawn again on the same item.
FormEnd runForm();

// Edits one item and returns the key that left it (the loop's step).
KeyCode editItem(int item);

// After F9: writes the file; on failure says so on the form, whose values
// all stay, and returns false.
bool saveInstaller();
