// The command list file (COMLIST.TXT): the Settings it fills, the values
// that stand when a key is absent, its reader and the installer's writer.
//
// The main program and the installer hold their own Settings; the two
// differ in field sizes, defaults and a few reading rules, so a Settings
// carries the variant it was made for and the reader follows it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/colors.h"
#include "ui/keys.h"

// Where the main program keeps its directory listings ("memory=").
enum class StoreKind : int16_t { EXTENDED = 0, EXPANDED = 1, DOS = 2, DISK = 3 };

enum class ConfigVariant : uint8_t { mainProgram, installer };

// The order is the one the installer's form cycles through.
enum class SortOrder : uint8_t { NOSORT, BYEXT, BYSIZE, BYDATE, BYNAME, BYPATH };
// The main program only asks whether it is EGA; the installer offers all three.
enum class VideoChoice : uint8_t { MDA, CGA, EGA };

// The words of memory=, sortorder= and video= as the command list file is
// written with them and the installer's form shows them, blank-padded to
// one width; indexed by the value.
constexpr const char* memoryWords[] = {"EXTENDED", "EXPANDED", "DOS     ", "DISK    "};
constexpr const char* sortWords[] = {"NOSORT", "BYEXT ", "BYSIZE", "BYDATE", "BYNAME", "BYPATH"};
constexpr const char* videoWords[] = {"MDA", "CGA", "EGA"};

constexpr int featureCount = 29;
// Bits 0 to 28 of off=.
constexpr uint32_t allFeaturesMask = (1u << featureCount) - 1;

// The keys that call the switchable features, by bit of off= (the key is
// compared after case folding to capitals). Ctrl-X (24) and Ctrl-Enter (10)
// also call Execute and are switched off with it.
constexpr std::array<KeyCode, featureCount> featureKeys = {
    'C',         // 0 Copy
    'M',         // 1 Move
    'D',         // 2 Delete
    'X',         // 3 Execute
    'P',         // 4 Pick
    'L',         // 5 List
    'E',         // 6 Edit
    keyIns,      // 7 Ins: make new directory
    keyDel,      // 8 Del: remove directory
    keyF3,       // 9 F3: show directory on left
    keyF4,       // 10 F4: show directory on right
    keyF5,       // 11 F5: new path for left
    keyF6,       // 12 F6: new path for right
    keyShiftF1,  // 13 Shift-F1: set archive bit
    keyShiftF2,  // 14 Shift-F2: clear archive bit
    keyShiftF3,  // 15 Shift-F3: hide files
    keyShiftF4,  // 16 Shift-F4: unhide files
    keyShiftF5,  // 17 Shift-F5: protect files
    keyShiftF6,  // 18 Shift-F6: un-protect files
    keyCtrlK,    // 19 Ctrl-K: convert archives
    keyCtrlB,    // 20 Ctrl-B: backup files
    keyCtrlD,    // 21 Ctrl-D: shell to DOS
    keyCtrlN,    // 22 Ctrl-N: rename
    keyCtrlQ,    // 23 Ctrl-Q: quit to current directory
    keyShiftF10, // 24 Shift-F10: set file mask
    keyAltP,     // 25 Alt-P: print directory
    'S',         // 26 Super directory
    keyCtrlF1,   // 27 Ctrl-F1: set system bit
    keyCtrlF2,   // 28 Ctrl-F2: clear system bit
};

// Field sizes in characters (without the NUL), by variant where they differ.
constexpr size_t mainTempdirSize = 13;  // closing backslash included
constexpr size_t installerTempdirSize = 63;
constexpr size_t arcextSize = 13;
constexpr size_t commandSize = 63;  // listcmd, editcmd, packcmd, unpackcmd
constexpr size_t dirSize = 63;      // leftdir, rightdir
constexpr size_t mainAppsSize = 63;
constexpr size_t installerAppsSize = 79;
constexpr size_t zipcomentSize = 63;
constexpr size_t filemaskSize = 13;
constexpr size_t extcmdSize = 128;
constexpr size_t mainExtcmdLimit = 32;
constexpr size_t installerExtcmdLimit = 99;

constexpr int16_t mainDefaultMaxfiles = 2499;
constexpr int16_t installerDefaultMaxfiles = 2500;

// A line of the file holds at most this many characters; the rest of a
// longer line is read as the next line.
constexpr size_t commandListLineSize = 128;

struct Settings {
  ConfigVariant variant = ConfigVariant::mainProgram;

  VideoChoice video = VideoChoice::CGA;
  std::string tempdir = "C:\\qztemp\\";
  std::string arcext = "ARC";
  std::string listcmd;
  std::string editcmd = "ED";
  std::string packcmd = "PACK";
  std::string unpackcmd = "UNPACK";
  SortOrder sortorder = SortOrder::NOSORT;
  std::string leftdir;
  std::string rightdir;
  uint32_t off = 0;
  std::vector<std::string> extcmd;
  std::string apps;
  std::string zipcoment;
  bool minimize = false;
  ColorTable colors = defaultColors;
  bool menu_on = false;
  std::string filemask = "*.*";
  int16_t maxfiles = mainDefaultMaxfiles;
  StoreKind memory = StoreKind::EXTENDED;

  // Main program only: off= spread over the feature table. featureOff[i]
  // is 1 when bit i switched feature i off; activeFeatures counts the rest.
  std::array<uint16_t, featureCount> featureOff = {};
  int16_t activeFeatures = featureCount;

  bool operator==(const Settings&) const = default;
};

// The values that stand when the file does not set a key.
Settings defaultSettings(ConfigVariant variant);

// Main program, before every reading (start-up and RECONFIGURE): no feature
// switched off, memory EXTENDED, no start-up directories, maxfiles 2499.
// Everything else keeps what an earlier reading set.
void resetForReading(Settings& settings);

// Reads the file through the DOS file services. A file that cannot be
// opened changes nothing. The extcmd list is emptied once the file is open.
// leftdir and rightdir are checked by making them current (see
// parseSettingLine); the reader leaves the last tested drive and directory
// current.
void readCommandList(const std::string& path, Settings& settings);

// Applies the lines of a file's contents, as readCommandList does once the
// file is open (the extcmd list is emptied first).
void readCommandListText(std::string_view text, Settings& settings);

// Applies one prepared line (line end and trailing blanks removed).
// Unrecognised lines change nothing.
void parseSettingLine(std::string_view line, Settings& settings);

// The first extcmd entry whose line would not fit on a line of the file, and
// by how many characters; index -1 when every entry fits. The form holds
// more of an entry than its line does, so the installer refuses to write
// such a list rather than cut it.
struct ExtcmdExcess {
  int index = -1;
  size_t excess = 0;
};
ExtcmdExcess firstExtcmdTooLong(const Settings& settings);

// The file's contents as the installer writes them: only values that differ
// from the defaults, CR LF line ends.
std::string commandListText(const Settings& settings);

// Creates or truncates the file and writes commandListText. Returns 0 or
// the DOS error code of the failed call.
uint16_t writeCommandList(const std::string& path, const Settings& settings);
