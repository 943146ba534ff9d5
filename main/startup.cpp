#include "main/startup.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "launch/runcommand.h"
#include "main/program.h"
#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/lastdir.h"
#include "platform/names.h"
#include "screen/screen.h"
#include "store/store.h"
#include "ui/dialogs.h"
#include "windows/directory.h"
#include "windows/display.h"
#include "windows/sorting.h"
#include "windows/state.h"
#include "windows/superdir.h"

namespace {

// Start-up lines are code page 437, as on the PC's screen, where even the
// control codes other than line ends and tabs show as pictures; the
// terminal reads UTF-8.
void printStdout(const char* text) {
  std::string out;
  for (const char* c = text; *c; ++c) {
    const auto code = static_cast<uint8_t>(*c);
    if (code == '\n' || code == '\t' || code == '\r' || (code >= 0x20 && code < 0x7F))
      out += *c;
    else
      out += cp437Utf8(code);
  }
  std::fputs(out.c_str(), stdout);
  std::fflush(stdout);
}

void exitProgram(int code) { std::exit(code); }

void print(const std::string& text) { startupHooks.print(text.c_str()); }

// The terminal is taken over once; a reconfigure finds it handed back to
// the user and takes it again.
bool terminalOpened = false;

bool openTerminal() {
  if (terminalOpened) {
    consoleResume();
    return true;
  }
  terminalOpened = consoleOpenTerminal();
  return terminalOpened;
}

std::string drivePath(int drive, const std::string& dir) {
  return std::string(1, static_cast<char>('A' + drive)) + ":\\" + dir;
}

void makeCurrent(int drive, const std::string& dir) {
  dosSelectDrive(drive);
  dosChDir("\\" + dir);
}

// A drive's root has no directory entry for a search to find; it exists
// when its drive answers.
bool isExistingRoot(const std::string& name) {
  int drive = dosGetDrive();
  if (name.size() == 2 && name[1] == ':') drive = (name[0] & ~0x20) - 'A';
  else if (!name.empty() && name != "\\") return false;
  DosFreeSpace space;
  return drive >= 0 && dosGetFreeSpace(drive, space) == dosOk;
}

// The temporary directory, found by a search with the directory attribute,
// or made: archives are unpacked and lists are written there.
bool makeTempDir() {
  const std::string name = tempDir.substr(0, tempDir.empty() ? 0 : tempDir.size() - 1);
  DosSearchRec found;
  if (dosFindFirst(name, attrDirectory, found) == dosOk) {
    dosFindClose(found);
    return true;
  }
  if (isExistingRoot(name)) return true;
  print("\nMaking VELTRANO temporary subdirectory " + name + "\n");
  if (dosMkDir(name) == dosOk) return true;
  print("\nUnable to make temporary directory " + name + ". Program halted.\n");
  startupHooks.exit(exitNoTempDir);
  return false;
}


// The start-up directories of both windows, the right one first. A value
// beginning with a star asks for the super directory of the drive whose
// letter follows; the one directory table serves only one of them, the
// left one.
void loadStartWindows() {
  const std::string& right = settings.rightdir;
  const std::string& left = settings.leftdir;
  if (!right.empty() && right[0] != '*') loadWindow(right.c_str(), 1, 0);
  if (!right.empty() && right[0] == '*' && (left.empty() || left[0] != '*')) showDriveSuperDirectory(1, right[1]);
  if (left.empty()) {
    loadWindow(drivePath(program.startDrive - 1, program.startDir).c_str(), 0, 0);
  } else if (left[0] == '*') {
    showDriveSuperDirectory(0, left[1]);
  } else {
    loadWindow(left.c_str(), 0, 0);
  }
}

}  // namespace

StartupHooks startupHooks = {printStdout, exitProgram, openTerminal};

void resetStartupHooks() { startupHooks = {printStdout, exitProgram, openTerminal}; }

bool findConfigFile(int argc, char** argv) {
  constexpr uint8_t anyFile = attrReadOnly | attrHidden | attrSystem | attrArchive;
  DosSearchRec found;
  if (argc > 1 && argv[1][0] != 0) {
    const std::string argument = argv[1];
    program.configPath = dosUpperCase(argument);
    // The host file of that name, as qzinst opens and makes it.
    const std::string dosPath = dosPathOfArgument(argument);
    if (dosFindFirst(dosPath, anyFile, found) != dosOk) {
      print("\n" + program.configPath + " \x11\xCD\xCD Command List file not found\n");
      startupHooks.exit(exitNoConfigFile);
      return false;
    }
    dosFindClose(found);
    program.configPath = dosPath;
    return true;
  }
  if (dosFindFirst("COMLIST.TXT", anyFile, found) == dosOk) {
    dosFindClose(found);
    program.configPath = "COMLIST.TXT";
  }
  return true;
}

bool configureAndStart() {
  resetForReading(settings);
  program.startWithApps = 0;
  program.currentYear = static_cast<int16_t>(dosGetDate().year);

  const int drive = dosGetDrive();
  program.startDrive = static_cast<int16_t>(drive + 1);
  dosGetCurDir(drive, program.startDir);
  fillDriveTable();
  makeCurrent(drive, program.startDir);

  for (WindowState& state : windows) {
    state.path[0] = 0;
    state.top = 0;
    state.cursorRow = 0;
  }

  if (!program.configPath.empty()) {
    readCommandList(program.configPath, settings);
    if (settings.activeFeatures == 0) {
      if (settings.apps.empty()) {
        print("Configuration file shows all features deactivated\n");
        print("and no current application menu. Nothing to do!\n");
        startupHooks.exit(exitNothingToDo);
        return false;
      }
      program.startWithApps = 1;
    }
  }
  sortState.key = static_cast<int16_t>(settings.sortorder);
  mouse.pointerAttr = color(colorMouse);
  if (settings.video == VideoChoice::EGA) screen.tallMode = 1;

  // The screen is taken over only after every start-up line is written, so
  // that they stay readable on the terminal's own screen; initScreen, which
  // needs the terminal, moves there from before the temporary directory.
  if (!makeTempDir()) return false;
  appMenu = emptyAppMenu(MenuVariant::mainProgram);
  if (!settings.apps.empty()) readAppMenu(settings.apps, appMenu);
  allocateStore(settings.memory, settings.maxfiles);
  print("\n\t\tReading Directories....Please Wait");
  // Ends the line on the terminal's own screen, where the shell resumes.
  print("\n");
  if (!startupHooks.openScreen()) {
    releaseStore();
    print("Unable to open the terminal. Program halted.\n");
    startupHooks.exit(exitNoTerminal);
    return false;
  }
  initScreen();
  mouseInit();
  setCursorVisible(false);
  layoutWindows();

  fullScreenWindow();
  screen.textAttr = color(colorNormalFile);
  // From here on every key is taken by the main loop's reader, which
  // completes the listings first: a large directory's stored attributes
  // need not hold up its first screen.
  listingState.deferStoredAttrs = true;
  loadStartWindows();
  activeWindow = 0;
  if (settings.activeFeatures != 0)
    refreshScreen(0, refreshDrawBoth | refreshCommandBar);
  showPointer();
  return true;
}

void criticalErrorHandler(int, uint16_t) {
  program.diskError = 1;
  messageLine("Disk error.  Press any key to continue.", true);
  fullScreenWindow();
}

void quitProgram(bool stayInActiveDir) {
  returnToDos(stayInActiveDir);
  if (stayInActiveDir) {
    const int drive = dosGetDrive();
    std::string dir;
    dosGetCurDir(drive, dir);
    writeLastDirectory(drivePath(drive, dir));
  }
  consoleClose();
  releaseStore();
  startupHooks.exit(0);
}
