// The directory windows' tests: a temporary directory mapped as drive C:,
// a headless 25-row console, the record store in extended memory and
// both windows laid out as at start-up.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "drivefixture.h"
#include "main/program.h"
#include "main/startup.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "screen/screen.h"
#include "store/store.h"
#include "support/testdir.h"
#include "windows/directory.h"
#include "windows/display.h"
#include "windows/movement.h"
#include "windows/sorting.h"
#include "windows/state.h"

namespace fs = std::filesystem;

// A local date and time, as DOS would stamp it.
struct Stamp {
  int year = 2020, month = 6, day = 15, hour = 12, minute = 0;
};

class WindowTest : public ::testing::Test {
 protected:
  fs::path driveC;

  void SetUp() override {
    driveC = freshTestDirectory("windows");
    mapDrives("C=" + driveC.string());
    resetProgramState();
    program.currentYear = 2026;
    openStore();
    openWindowScreen(25);
  }

  void TearDown() override {
    closeStoreAndScreen();
    unsetenv("VELTRANO_LABELS");
    std::error_code ignored;
    fs::remove_all(driveC, ignored);
  }

  static void openStore(int16_t maxfiles = mainDefaultMaxfiles) { openExtendedStore(maxfiles); }

  void makeFile(const std::string& relative, size_t size, Stamp stamp = {}) {
    fs::path path = driveC / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << std::string(size, 'x');
    setModified(path, stamp.year, stamp.month, stamp.day, stamp.hour, stamp.minute);
  }

  void makeDir(const std::string& relative) { fs::create_directories(driveC / relative); }

  // Reads a path into a window and draws both windows as start-up does.
  static void show(const char* path, int window = 0) {
    loadWindow(path, window, 0);
    activeWindow = static_cast<int16_t>(window);
    refreshScreen(window, refreshDrawLeft | refreshDrawRight);
  }

  static FileRecord record(int window, int index) {
    FileRecord r;
    getRecord(window, index, r);
    return r;
  }

  static std::string nameOf(int window, int index) {
    char name[13];
    unpackName(record(window, index), name);
    return name;
  }

  // The window's entries in store order, as file names.
  static std::vector<std::string> names(int window) { return windowNames(window); }

  static int indexOf(int window, const std::string& name) { return windowIndexOf(window, name); }

  // The bar on the named entry of the active window.
  static void barOn(const std::string& name) {
    const int index = indexOf(activeWindow, name);
    ASSERT_GE(index, 0) << name;
    gotoIndex(index, 1);
  }

  // Screen text of a row (code page 437 bytes) from a column.
  static std::string text(int row, int column, int length) {
    return gridRowBytes(consoleGrid(), row).substr(static_cast<size_t>(column), static_cast<size_t>(length));
  }

  // The 38 cells of a window's list row.
  static std::string listRow(int window, int row) {
    return text(windows[window].topRow + row, windows[window].left, lineWidth);
  }

  static Cell cell(int row, int column) { return consoleGrid().at(row, column); }

  // Puts records straight into a window: files of the given names, in order.
  static void putFiles(int window, const std::vector<std::string>& fileNames, int32_t size = 100) {
    int index = 0;
    for (const std::string& name : fileNames) {
      FileRecord r;
      packName(r, name.c_str());
      r.size = size;
      r.attrib = attrArchive;
      putRecord(window, index++, r);
    }
    WindowState& state = windows[window];
    std::snprintf(state.path, sizeof state.path, "C:\\");
    state.lastIndex = static_cast<int16_t>(index - 1);
    state.top = 0;
    state.cursorRow = 0;
  }
};
