// The code page 437 characters that frames, boxes, menus and bars are drawn
// with, named once for every program.
#pragma once

#include <cstdint>

enum : uint8_t {
  singleVertical = 0xB3,
  singleHorizontal = 0xC4,
  singleTopLeft = 0xDA,
  singleTopRight = 0xBF,
  singleBottomLeft = 0xC0,
  singleBottomRight = 0xD9,
  singleUpTee = 0xC1,
  singleRightTee = 0xC3,  // the branch of a tree line that has more below
  doubleVertical = 0xBA,
  doubleHorizontal = 0xCD,
  doubleTopLeft = 0xC9,
  doubleTopRight = 0xBB,
  doubleBottomLeft = 0xC8,
  doubleBottomRight = 0xBC,
  doubleUpTeeSingle = 0xCF,  // a single line standing on a double frame
  fullBlock = 0xDB,
  rightHalfBlock = 0xDE,
  leftHalfBlock = 0xDD,
};

// A glyph as a character of a text that is built before it is drawn.
constexpr char glyphChar(uint8_t glyph) { return static_cast<char>(glyph); }
