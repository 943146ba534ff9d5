// The cell memory: the text screen as the PC adapter holds it, rows of
// (code page 437 character, PC attribute) cells, plus the hardware cursor.
// The screen library writes cells here directly; the renderer turns the
// grid into terminal output; the headless console keeps one for the tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

struct CellGrid {
  int rows = 25;
  int cols = 80;
  std::vector<Cell> cells = std::vector<Cell>(25 * 80);
  int cursorRow = 0;
  int cursorCol = 0;
  bool cursorVisible = false;
  // Rows touched since the renderer last sent the grid; lets a frame skip
  // untouched rows without comparing them.
  std::vector<uint8_t> dirtyRows = std::vector<uint8_t>(25, 1);

  Cell& at(int row, int col) { return cells[static_cast<size_t>(row) * cols + col]; }
  const Cell& at(int row, int col) const { return cells[static_cast<size_t>(row) * cols + col]; }
  void touch(int row) { dirtyRows[static_cast<size_t>(row)] = 1; }
  void set(int row, int col, Cell cell) {
    at(row, col) = cell;
    touch(row);
  }
};

// Resizes the grid to rows x cols, blanking every cell in attribute 07h and
// marking every row dirty.
void resizeGrid(CellGrid& grid, int rows, int cols);

// The characters of one row as text (code page 437 bytes) and, for tests,
// as UTF-8.
std::string gridRowBytes(const CellGrid& grid, int row);
std::string gridRowText(const CellGrid& grid, int row);
