// The main program's context as its windows and commands see it: the
// settings read from the command list, the colour slots and file mask they
// hold, the facts found at start-up, the application menu and the feature
// switches.
#pragma once

#include <cstdint>
#include <string>

#include "config/appmenu.h"
#include "config/settings.h"

// The command list's values (main-program variant), read at start-up and at
// each reconfigure.
extern Settings settings;

// The file mask in effect (at most 12 characters, default "*.*"); Shift-F10
// changes it.
inline std::string& fileMask = settings.filemask;
// The temporary directory with its closing backslash ("C:\qztemp\").
inline std::string& tempDir = settings.tempdir;

struct ProgramState {
  std::string configPath;  // command list file in use, "" for none
  int16_t startDrive = 0;  // drive current at start, 1 = A
  std::string startDir;    // its current directory then, "" at the root
  int16_t startWithApps = 0;
  int16_t diskError = 0;  // set by the critical-error handler
  // Today's year at start-up: file lines show later years as 80.
  int16_t currentYear = 1980;
};
extern ProgramState program;

// The application menu named by apps= (lastIndex -1 when there is none).
extern AppMenu appMenu;

// The feature switches: featureKeys (config/settings.h) in bit order, with
// settings.featureOff and settings.activeFeatures. Returns true, after the
// deactivation message and a key or click, when key is switched off.
bool isFeatureOff(KeyCode key);

// Settings, program state and application menu back to their start values;
// the shared drawing routines take their colours from the settings.
void resetContext();
