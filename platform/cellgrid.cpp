/*
 * Reshapes the cell memory and reads a row back, cell by cell through CellGrid::at, either as raw
 * code page 437 bytes or as UTF-8 text.
 */
#include "platform/cellgrid.h"

#include "platform/cp437.h"

void resizeGrid(CellGrid& grid, int rows, int cols) {
  grid.rows = rows;
  grid.cols = cols;
  grid.cells.assign(static_cast<size_t>(rows) * cols, Cell{});
  grid.dirtyRows.assign(static_cast<size_t>(rows), 1);
  // The cursor is pulled back inside the new grid: a cursor on row 49, after shrinking to 25 rows,
  // lands on row 24.
  if (grid.cursorRow >= rows) grid.cursorRow = rows - 1;
  if (grid.cursorCol >= cols) grid.cursorCol = cols - 1;
}

std::string gridRowBytes(const CellGrid& grid, int row) {
  std::string bytes;
  bytes.reserve(static_cast<size_t>(grid.cols));
  for (int col = 0; col < grid.cols; ++col) bytes += static_cast<char>(grid.at(row, col).ch);
  return bytes;
}

std::string gridRowText(const CellGrid& grid, int row) {
  std::string text;
  for (int col = 0; col < grid.cols; ++col) text += cp437Utf8(grid.at(row, col).ch);
  return text;
}
