// The renderer's frames: bytes and time of a full repaint of an 80x50
// screen, against a frame where one line changed and a frame where one
// directory window scrolled.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/renderer.h"

namespace {

// Two framed windows of listing lines in several colours, like the main
// screen.
CellGrid sampleScreen(int rows) {
  CellGrid grid;
  resizeGrid(grid, rows, 80);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < 80; ++c) {
      bool frame = r == 2 || r == rows - 2 || c == 0 || c == 39 || c == 40 || c == 79;
      uint8_t ch = frame ? 0xCD : static_cast<uint8_t>('A' + (r * 7 + c) % 26);
      uint8_t attr = frame ? 0x1F : (c % 13 < 8 ? 0x1E : 0x17);
      grid.at(r, c) = Cell{ch, attr};
    }
  }
  return grid;
}

Renderer tallTerminal() {
  Renderer renderer;
  renderer.termRows = 50;
  return renderer;
}

// One frame per iteration, each after change has altered the grid; the
// last frame's size is reported.
template <typename Change>
void renderFrames(benchmark::State& state, Renderer& renderer, CellGrid& grid, Change change) {
  size_t bytes = 0;
  for (auto _ : state) {
    change();
    std::string frame = renderFrame(renderer, grid);
    bytes = frame.size();
    benchmark::DoNotOptimize(frame);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

void FullRepaint(benchmark::State& state) {
  Renderer renderer = tallTerminal();
  CellGrid grid = sampleScreen(50);
  renderFrames(state, renderer, grid, [&] { renderer.repaintAll = true; });
}
BENCHMARK(FullRepaint);

void OneLineChange(benchmark::State& state) {
  Renderer renderer = tallTerminal();
  CellGrid grid = sampleScreen(50);
  renderFrame(renderer, grid);
  const char* names[2] = {"README   TXT      1234 12-01-93  4:56p", "VELTRANO EXE     98765 01-02-94 11:12a"};
  int turn = 0;
  renderFrames(state, renderer, grid, [&] {
    const char* name = names[turn++ & 1];
    for (int i = 0; name[i]; ++i) grid.set(10, 1 + i, Cell{static_cast<uint8_t>(name[i]), 0x70});
  });
}
BENCHMARK(OneLineChange);

void WindowScroll(benchmark::State& state) {
  Renderer renderer = tallTerminal();
  CellGrid grid = sampleScreen(50);
  renderFrame(renderer, grid);
  int line = 0;
  renderFrames(state, renderer, grid, [&] {
    // The left window's interior moves up one line and a new line enters.
    for (int r = 3; r < 47; ++r) {
      for (int c = 1; c < 39; ++c) grid.at(r, c) = grid.at(r + 1, c);
      grid.touch(r);
    }
    ++line;
    for (int c = 1; c < 39; ++c) grid.set(47, c, Cell{static_cast<uint8_t>('A' + (line + c) % 26), 0x17});
  });
}
BENCHMARK(WindowScroll);

}  // namespace
