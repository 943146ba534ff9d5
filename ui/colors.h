// The colour slots: fifteen attributes, read from the command list, that
// every drawing routine takes its colours from. Each program keeps its own
// table (the main program's is in its settings) and points the shared
// drawing routines at it.
#pragma once

#include <array>
#include <cstdint>

enum ColorSlot : int {
  colorMenuLine = 0,        // command-bar labels, the menu bar and menu lines
  colorMenuSelect = 1,      // the highlighted command and menu item
  colorActionKey = 2,       // the hot-key letter of a command-bar label
  colorNormalMessage = 3,   // message line, descriptions, dialog frames
  colorHighlightedText = 4, // message and prompt texts, input fields
  colorNormalFile = 5,      // file lines; clearing and scrolling
  colorSelectedFile = 6,    // the line under the selection bar
  colorMarkedFile = 7,      // tagged lines; the viewer's key bar and status
  colorSelectedMarked = 8,  // the selection bar on a tagged line
  colorWindowBorders = 9,   // frames and the scroll-bar track
  colorAppsText = 10,       // application menu, directory tree, viewer
  colorAppsSelect = 11,     // the highlighted entry there
  colorSelectionBoxes = 12, // buttons of the boxes, the viewer's search
  colorMouse = 13,          // the mouse pointer
  colorScrollBar = 14,      // the scroll-bar thumb
};

// Slots 0 to 14 (the installer also keeps slot 15, which no key sets).
constexpr int colorSlots = 15;
using ColorTable = std::array<uint8_t, colorSlots + 1>;
constexpr ColorTable defaultColors = {
    0x70, 0x1F, 0x71, 0x07, 0x0E, 0x17, 0x0E, 0x1F, 0x4E, 0x70, 0x0E, 0x1F, 0x4F, 0x2E, 0x0F, 0x07};

// The table the shared drawing routines read; defaultColors until the
// program points it at its own.
extern const ColorTable* palette;
inline uint8_t color(ColorSlot slot) { return (*palette)[slot]; }
