// The form programs' screen on the headless console, where the installer,
// the menu editor and their field editor are tested, and readings of it.
#pragma once

#include <string>
#include <vector>

#include "screen/screen.h"

// A fresh 25-row headless console with the form programs' screen set up.
inline void openFormScreen() {
  consoleOpenHeadless(25);
  resetScreenState();
  screen.formVariant = true;
  initScreen();
}

// The characters of cells [col, col + length) of a row.
inline std::string cells(int row, int col, int length) {
  return gridRowBytes(consoleGrid(), row).substr(static_cast<size_t>(col), static_cast<size_t>(length));
}

// The keys that type text.
inline std::vector<KeyCode> keysOf(const std::string& text) { return {text.begin(), text.end()}; }
