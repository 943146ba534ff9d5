// The set-up the core fixtures share: DOS drives mapped onto test
// directories, the record store, a headless console with both windows laid
// out as at start-up, and the state a start-up run begins from; each piece
// undone again in TearDown.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "main/program.h"
#include "main/startup.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "screen/screen.h"
#include "store/record.h"
#include "store/store.h"
#include "windows/directory.h"
#include "windows/display.h"
#include "windows/sorting.h"
#include "windows/state.h"
#include "windows/superdir.h"

// Maps drives onto host directories ("C=/host/c;D=/host/d"), as the
// platform reads them at start.
inline void mapDrives(const std::string& drives) {
  setenv("VELTRANO_DRIVES", drives.c_str(), 1);
  dosInitDrives();
}

// The same, with C:\ the current directory.
inline void mapDrivesFromC(const std::string& drives) {
  mapDrives(drives);
  dosSelectDrive(2);
  dosChDir("C:\\");
}

// The record store in extended memory, its messages dropped.
inline void openExtendedStore(int16_t maxfiles = mainDefaultMaxfiles) {
  resetStoreState();
  storeHooks.print = [](const char*) {};
  allocateStore(StoreKind::EXTENDED, maxfiles);
}

// A headless console of the given height with both windows laid out as
// start-up lays them out, and the drive table filled.
inline void openWindowScreen(int rows) {
  consoleOpenHeadless(rows);
  resetScreenState();
  initScreen();
  layoutWindows();
  fillDriveTable();
  fullScreenWindow();
  screen.textAttr = color(colorNormalFile);
}

// The program's state as before a start-up, and a headless console of the
// given height for the terminal; the start-up takes the screen without
// asking.
inline void prepareStartup(int rows) {
  resetProgramState();
  startupHooks.openScreen = [] { return true; };
  consoleOpenHeadless(rows);
  resetScreenState();
}

// Undoes the store, the console and the drive map.
inline void closeStoreAndScreen() {
  releaseStore();
  resetStoreState();
  consoleClose();
  unsetenv("VELTRANO_DRIVES");
}

// Removes a test's host directory, first leaving it if the program went
// into it.
inline void removeTestDirectory(const std::filesystem::path& dir) {
  std::error_code ignored;
  std::filesystem::current_path("/", ignored);
  std::filesystem::remove_all(dir, ignored);
}

// A window's entries in store order, as file names.
inline std::vector<std::string> windowNames(int window) {
  std::vector<std::string> all;
  for (int i = 0; i <= windows[window].lastIndex; ++i) {
    FileRecord r;
    getRecord(window, i, r);
    char name[13];
    unpackName(r, name);
    all.push_back(name);
  }
  return all;
}

// The store index of a window's entry of that file name, or -1.
inline int windowIndexOf(int window, const std::string& name) {
  for (int i = 0; i <= windows[window].lastIndex; ++i) {
    FileRecord r;
    getRecord(window, i, r);
    char text[13];
    unpackName(r, text);
    if (name == text) return i;
  }
  return -1;
}
