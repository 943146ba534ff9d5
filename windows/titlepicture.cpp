// The title picture of a window without a listing: three stepped panels on a
// blue ground, drawn as text rows with a parallel row of colour letters.
#include <cstring>

#include "windows/titlepicture.h"

namespace {

// Colour letters of the table: ground, panel, shadow, panel edge over the
// ground, panel edge over a shadow.
constexpr uint8_t colourOf(char letter) {
  switch (letter) {
    case 'R': return 0x4F;  // white on red
    case 's': return 0x01;  // blue on black
    case 'h': return 0x14;  // red on blue
    case 'k': return 0x04;  // red on black
    default: return 0x1F;   // white on blue
  }
}

struct PictureRow {
  const char* text;     // 30 code page 437 characters
  const char* colours;  // 30 colour letters
};

// Row 16 gets the program name and version, row 17 the free line.
constexpr PictureRow pictureRows[titleRows] = {
    {"                              ", "                              "},
    {"                     Go Ahead!", "                              "},
    {"                              ", "                              "},
    {"                   Programs   ", "                RRRRRRRRRRRRR "},
    {"                      _     \xDF ", "                RRRRRRRRRRRRh "},
    {"                     (_)\xF8     ", "               sssssssssssss  "},
    {"                Archives      ", "             RRRRRRRRRRRRRsRR "},
    {"                   _     \xDF    ", "             RRRRRRRRRRRRksRR "},
    {"                  (_)\xF8        ", "            sssssssssssss sRR "},
    {"               DOS            ", "          RRRRRRRRRRRRRsRRsR  "},
    {"                _     \xDF       ", "          RRRRRRRRRRRRksRRsR  "},
    {"               (_)\xF8           ", "          RRRRRRRRRRRRRsRRsR  "},
    {"                              ", "          RRRRRRRRRRRRRss     "},
    {"                \xBA             ", "          RRRRRRRRRRRRRss     "},
    {"             \xDF     \xDF          ", "          RRRhRRRRRhRRR       "},
    {"                              ", "                              "},
    {"          VELTRANO  ...       ", "                              "},
    {"        Files at your command ", "                              "},
};

std::array<std::array<Cell, titleCols>, titleRows> buildPicture() {
  std::array<std::array<Cell, titleCols>, titleRows> picture{};
  for (int row = 0; row < titleRows; ++row)
    for (int col = 0; col < titleCols; ++col)
      picture[row][col] = Cell{static_cast<uint8_t>(pictureRows[row].text[col]),
                               colourOf(pictureRows[row].colours[col])};
  // The version comes from the one version string.
  for (int i = 0; i < 3 && versionString[i]; ++i)
    picture[16][20 + i].ch = static_cast<uint8_t>(versionString[i]);
  return picture;
}

}  // namespace

const std::array<std::array<Cell, titleCols>, titleRows> titlePicture = buildPicture();
