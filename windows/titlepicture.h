// The title picture shown in a window without a listing: 30 x 18 cells,
// its ground white on blue, with the program name and version on row 16.
#pragma once

#include <array>

#include "platform/cellgrid.h"

constexpr const char* versionString = "2.0";

constexpr int titleCols = 30;
constexpr int titleRows = 18;
extern const std::array<std::array<Cell, titleCols>, titleRows> titlePicture;
