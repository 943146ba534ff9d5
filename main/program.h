// The program-wide state of the main program: its settings, the colour
// slots, the feature switches, where it started and where it keeps its
// temporary files, the application menu, and the title picture shown in a
// window without a listing. Tests put it all back with resetProgramState.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "config/appmenu.h"
#include "config/settings.h"
#include "platform/cellgrid.h"
#include "platform/console.h"

// The command list's values (main-program variant), read at start-up and at
// each reconfigure.
extern Settings settings;

// The colour slots colors0 to colors14: every drawing routine takes its
// attributes from here (colors[5] is Normal File).
inline std::array<uint8_t, colorSlots + 1>& colors = settings.colors;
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

// Exit codes of the start-up.
constexpr int exitNoConfigFile = 1;
constexpr int exitNoTempDir = 5;
constexpr int exitNothingToDo = 20;

// The feature switches: featureKeys (config/settings.h) in bit order, with
// settings.featureOff and settings.activeFeatures. Returns true, after the
// deactivation message and a key or click, when key is switched off.
bool isFeatureOff(KeyCode key);

constexpr const char* versionString = "2.0";

// The title picture: 30 x 18 cells, its ground white on blue, with the
// program name and version on row 16.
constexpr int titleCols = 30;
constexpr int titleRows = 18;
extern const std::array<std::array<Cell, titleCols>, titleRows> titlePicture;

// Settings, colours, feature switches, program state, application menu and
// command-bar highlight back to their start values.
void resetProgramState();
