// The main program's own tests: a headless 25-row console with a mouse,
// default settings, and both windows laid out as start-up lays them out
// (without listings), window 0 active.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "main/program.h"
#include "main/startup.h"
#include "platform/console.h"
#include "screen/screen.h"
#include "store/record.h"
#include "ui/dialogs.h"
#include "windows/commandbar.h"
#include "windows/display.h"
#include "windows/state.h"

class MainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetProgramState();
    consoleOpenHeadless(25);
    resetScreenState();
    initScreen();
    mouseInit();
    layoutWindows();
    screen.textAttr = color(colorNormalFile);
    backToActiveWindow(0);
  }
  void TearDown() override { consoleClose(); }

  static std::string row(int r) { return gridRowBytes(consoleGrid(), r); }
  static Cell cell(int r, int c) { return consoleGrid().at(r, c); }
  static void keys(const std::vector<KeyCode>& codes) { consoleScriptKeys(codes); }
  static void type(const std::string& text) {
    std::vector<KeyCode> codes;
    for (char c : text) codes.push_back(static_cast<uint8_t>(c));
    consoleScriptKeys(codes);
  }
  // A left click: press and release at one cell.
  static void click(int r, int c, uint8_t buttons = mouseLeft) {
    consoleScriptMouse({r, c, buttons});
    consoleScriptMouse({r, c, 0});
  }
  // The grid's rows as text, to compare a screen before and after a box.
  static std::vector<Cell> cells() { return consoleGrid().cells; }
};
