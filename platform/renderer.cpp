/*
 * Turns a CellGrid of code page 437 characters and PC text attributes into ANSI escape output,
 * sending only the cells that differ from what the terminal already shows. The Renderer carries
 * that knowledge between frames: a copy of the shown grid, the attribute in effect, the cursor
 * position (-1 when unknown) and the cursor's visibility. Each frame's output therefore assumes
 * all earlier output was written. moveCursor picks the shortest way to reach a cell and
 * attributeSgr the smallest colour change, while a terminal smaller than the grid gets a centred
 * notice until it grows back.
 */
#include "platform/renderer.h"

#include <algorithm>

#include "platform/cp437.h"

namespace {

// The VGA's 16 text colours.
constexpr uint8_t vgaPalette[16][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

// PC colours put blue in bit 0 and red in bit 2; ANSI the other way round.
int ansiColour(int pc) { return ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2); }

// Builds one SGR sequence: the first part opens it with ESC [, later parts join with ";", and
// attributeSgr adds the closing m.
void appendPart(std::string& out, const std::string& part) {
  out += out.empty() ? "\x1b[" : ";";
  out += part;
}

// With truecolor the VGA RGB triple is sent. Without it, foregrounds 8-15 use the bright codes
// 90-97 (colour 12 gives 90 + ansiColour(4) = 91) and a background uses 40-47.
std::string colourPart(int colour, bool background, bool truecolor) {
  if (truecolor) {
    const uint8_t* rgb = vgaPalette[colour];
    return std::string(background ? "48;2;" : "38;2;") + std::to_string(rgb[0]) + ';' +
           std::to_string(rgb[1]) + ';' + std::to_string(rgb[2]);
  }
  if (background) return std::to_string(40 + ansiColour(colour));
  return std::to_string(colour < 8 ? 30 + ansiColour(colour) : 90 + ansiColour(colour - 8));
}

std::string number(int n) { return std::to_string(n); }

// Pre: the terminal cursor is at (r.row, r.col) or r.row is -1.
void moveCursor(Renderer& r, std::string& out, int row, int col) {
  if (r.row == row && r.col == col) return;
  // The absolute form leaves out parameters equal to 1, so (0,0) is ESC[H and (4,0) is ESC[5H;
  // every relative candidate must beat it.
  std::string best = "\x1b[" + (row == 0 && col == 0 ? "" : number(row + 1) + (col == 0 ? "" : ";" + number(col + 1))) + "H";
  // Relative moves need a known position; a row or column of -1 leaves only the absolute form.
  if (r.row >= 0 && r.col >= 0) {
    std::string vertical;
    int down = row - r.row;
    if (down > 0) {
      vertical = down <= 3 ? std::string(static_cast<size_t>(down), '\n') : "\x1b[" + number(down) + "B";
    } else if (down < 0) {
      vertical = "\x1b[" + (down == -1 ? "" : number(-down)) + "A";
    }
    auto forward = [](int n) { return "\x1b[" + (n == 1 ? "" : number(n)) + "C"; };
    std::vector<std::string> horizontal;
    int right = col - r.col;
    if (right == 0) {
      // An empty candidate lets a purely vertical move compete.
      horizontal.emplace_back();
    } else if (right > 0) {
      horizontal.push_back(forward(right));
      // On the same row, sending the cells in between again can be
      // shorter, when they already show in the current colours.
      if (down == 0 && r.attr >= 0) {
        // Reprinting is only valid when every cell passed already has r.attr, since no colour
        // change is sent; one mismatch drops this candidate.
        std::string cells;
        for (int c = r.col; c < col; ++c) {
          const Cell& cell = r.shown.at(row, c);
          if (cell.attr != r.attr) {
            cells.clear();
            break;
          }
          cells += r.utf8 ? cp437Utf8(cell.ch) : std::string(1, cp437Ascii(cell.ch));
        }
        if (!cells.empty()) horizontal.push_back(cells);
      }
    } else {
      // Leftward moves offer backspaces or ESC[nD, and the length test below picks the shorter.
      horizontal.push_back(std::string(static_cast<size_t>(-right), '\b'));
      horizontal.push_back("\x1b[" + (right == -1 ? "" : number(-right)) + "D");
    }
    // Carriage return plus a forward move is a further candidate for any column change.
    if (right != 0) horizontal.push_back(col == 0 ? "\r" : "\r" + forward(col));
    for (const std::string& h : horizontal) {
      // The strict comparison keeps the absolute form on ties. From (2,10) to (2,12), ESC[3;13H
      // has 7 bytes and ESC[2C has 4, while reprinting two plain ASCII cells that share r.attr
      // takes 2, so the reprint wins.
      if (vertical.size() + h.size() < best.size()) best = vertical + h;
    }
  }
  out += best;
  r.row = row;
  r.col = col;
}

std::string tooSmallFrame(Renderer& r, const CellGrid& grid) {
  // The notice is drawn once; later frames send nothing until repaintAll asks again.
  if (r.tooSmallShown && !r.repaintAll) return {};
  std::string text = "Terminal too small: needs " + number(grid.cols) + " x " + number(grid.rows) + ", has " +
                     number(r.termCols) + " x " + number(r.termRows);
  if (static_cast<int>(text.size()) > r.termCols) text.resize(static_cast<size_t>(r.termCols));
  std::string out = "\x1b[0m\x1b[2J\x1b[?25l";
  // Centres the notice: on an 80x24 terminal a 50-character text goes to row 23/2+1 = 12, column
  // 30/2+1 = 16.
  out += "\x1b[" + number((r.termRows - 1) / 2 + 1) + ";" + number((r.termCols - static_cast<int>(text.size())) / 2 + 1) + "H";
  out += text;
  r.tooSmallShown = true;
  r.repaintAll = false;
  // The clear has reset the colours and hidden the cursor, and the cursor's place is unknown, so
  // all three are recorded as such.
  r.attr = attrReset;
  r.row = r.col = -1;
  r.cursorShown = 0;
  return out;
}

}  // namespace

std::string attributeSgr(int from, uint8_t to, bool truecolor) {
  std::string out;
  // attrUnknown means the terminal's colours are not known, so a reset opens the sequence; any
  // negative from sends both colours.
  if (from == attrUnknown) appendPart(out, "0");
  bool known = from >= 0;
  // The attribute bits are 0-3 foreground, 4-6 background and 7 blink. Going from 0x07 to 0x1F
  // without truecolor gives ESC[97;44m, and equal attributes give an empty string.
  int fg = to & 0x0F, bg = (to >> 4) & 7;
  bool blink = to & 0x80;
  if (!known || (from & 0x0F) != fg) appendPart(out, colourPart(fg, false, truecolor));
  if (!known || ((from >> 4) & 7) != bg) appendPart(out, colourPart(bg, true, truecolor));
  bool wasBlinking = known && (from & 0x80);
  if (blink != wasBlinking) appendPart(out, blink ? "5" : "25");
  if (!out.empty()) out += 'm';
  return out;
}

std::string renderFrame(Renderer& r, CellGrid& grid) {
  if (r.termRows < grid.rows || r.termCols < grid.cols) {
    // Nothing is drawn here, so the dirty marks are dropped; the full repaint after the terminal
    // grows covers those rows.
    std::fill(grid.dirtyRows.begin(), grid.dirtyRows.end(), 0);
    return tooSmallFrame(r, grid);
  }
  // Leaving the notice forces a full repaint, since the screen holds only the notice.
  if (r.tooSmallShown) {
    r.tooSmallShown = false;
    r.repaintAll = true;
  }
  std::string out;
  if (r.shown.rows != grid.rows || r.shown.cols != grid.cols) r.repaintAll = true;
  if (r.repaintAll) {
    out += "\x1b[0m\x1b[2J";  // also blanks what lies beyond the grid
    r.attr = attrReset;
    r.row = r.col = -1;
    // Copying the grid gives shown the new size; the loop below then sends every cell anyway.
    r.shown = grid;
  }
  int rows = std::min(grid.rows, r.termRows);
  int cols = std::min(grid.cols, r.termCols);
  for (int row = 0; row < rows; ++row) {
    // Outside a full repaint, only rows marked dirty are examined, and within them only cells that
    // differ from shown.
    if (!r.repaintAll && !grid.dirtyRows[static_cast<size_t>(row)]) continue;
    for (int col = 0; col < cols; ++col) {
      const Cell& cell = grid.at(row, col);
      if (!r.repaintAll && cell == r.shown.at(row, col)) continue;
      moveCursor(r, out, row, col);
      out += attributeSgr(r.attr, cell.attr, r.truecolor);
      r.attr = cell.attr;
      if (r.utf8) {
        out += cp437Utf8(cell.ch);
      } else {
        out += cp437Ascii(cell.ch);
      }
      r.shown.at(row, col) = cell;
      // In the last column the cursor stays put or waits to wrap, by
      // terminal; either way its place is no longer known.
      r.col = col + 1 < r.termCols ? col + 1 : -1;
      // Losing the column makes the row unknown too, so the next move uses the absolute form.
      if (r.col < 0) r.row = -1;
    }
  }
  std::fill(grid.dirtyRows.begin(), grid.dirtyRows.end(), 0);
  r.repaintAll = false;
  // The cursor is shown only when the grid wants it and it lies inside the terminal.
  bool cursorOnScreen = grid.cursorVisible && grid.cursorRow < r.termRows && grid.cursorCol < r.termCols;
  if (cursorOnScreen) {
    moveCursor(r, out, grid.cursorRow, grid.cursorCol);
    // The show and hide sequences are sent only when the visibility last recorded differs.
    if (r.cursorShown != 1) out += "\x1b[?25h";
  } else if (r.cursorShown != 0) {
    out += "\x1b[?25l";
  }
  r.cursorShown = cursorOnScreen ? 1 : 0;
  return out;
}
