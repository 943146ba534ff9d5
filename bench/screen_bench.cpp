// A directory window's full repaint through the screen library (one
// putString per line, as the window painter does) against copying the same
// cells straight into the grid, which is the floor any library could reach;
// and a one-line scroll of the window.
#include <benchmark/benchmark.h>

#include <cstring>

#include "screen/screen.h"

namespace {

constexpr int top = 4, bottom = 47, left = 1, right = 38;
constexpr char line[] = "FILENAME EXT    123456 01-02-93  12:34p";

void setUp() {
  consoleOpenHeadless(50);
  resetScreenState();
  initScreen();
  setWindow(left, top, right, bottom);
}

void BM_RepaintWindowPutString(benchmark::State& state) {
  setUp();
  for (auto _ : state) {
    for (int y = 0; y <= bottom - top; ++y) {
      gotoXY(0, y);
      putString(0x1E, line);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * (bottom - top + 1) * (right - left + 1));
}
BENCHMARK(BM_RepaintWindowPutString);

void BM_RepaintWindowDirectCells(benchmark::State& state) {
  setUp();
  CellGrid& grid = consoleGrid();
  const size_t width = right - left + 1;
  for (auto _ : state) {
    for (int row = top; row <= bottom; ++row) {
      for (size_t i = 0; i < width; ++i)
        grid.at(row, left + static_cast<int>(i)) = Cell{static_cast<uint8_t>(line[i]), 0x1E};
      grid.touch(row);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * (bottom - top + 1) * (right - left + 1));
}
BENCHMARK(BM_RepaintWindowDirectCells);

void BM_ScrollWindowOneLine(benchmark::State& state) {
  setUp();
  for (auto _ : state) {
    scrollUp(left, top, right, bottom, 0x1E);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ScrollWindowOneLine);

}  // namespace
