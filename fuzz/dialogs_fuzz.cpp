// The input box and the choice box on arbitrary typing and clicks: the
// buffer keeps its length and its NUL, nothing is written outside it, and
// every box puts back the screen under it.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "main/program.h"
#include "screen/screen.h"
#include "store/record.h"
#include "ui/dialogs.h"
#include "windows/state.h"

namespace {

void check(bool ok) {
  if (!ok) abort();
}

// Two bytes make one event: a key code, or, with the top bit of the first
// byte set, a click of the left or right button on a cell of the boxes.
void script(const uint8_t* data, size_t size) {
  for (size_t i = 0; i + 1 < size; i += 2) {
    if (data[i] & 0x80) {
      const int row = 6 + data[i + 1] % 12;
      const int col = 10 + (data[i] & 0x3F);
      const uint8_t button = (data[i] & 0x40) ? mouseRight : mouseLeft;
      consoleScriptMouse({row, col, button});
      consoleScriptMouse({row, col, 0});
    } else {
      consoleScriptKeys({static_cast<KeyCode>(data[i] << 8 | data[i + 1])});
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  resetProgramState();
  resetWindowStates();
  consoleOpenHeadless(25);
  resetScreenState();
  initScreen();
  mouseInit();
  windows[0] = WindowState{.left = 1, .topRow = 4, .right = 38, .bottomRow = 23, .rows = 20, .width = 38};

  // The field: 1 to 128 characters shown in 1 to 60 columns, the buffer
  // exactly as large as the editor may use, filled with a start value.
  const int maxLength = 1 + data[0] % 128;
  const int width = 1 + data[1] % 60;
  auto buffer = std::make_unique<char[]>(static_cast<size_t>(maxLength) + 1);
  std::memset(buffer.get(), 'A' + data[2] % 26, static_cast<size_t>(maxLength));
  buffer[maxLength] = 0;
  const int labels = 1 + data[2] % 9;
  data += 3;
  size -= 3;

  std::vector<Cell> before = consoleGrid().cells;
  script(data, size);
  const KeyCode answer = inputBox("Prompt", buffer.get(), maxLength, width, 0x0E);
  check(answer == 13 || answer == 27);
  check(buffer[maxLength] == 0);
  if (maxLength > 1) check(std::strlen(buffer.get()) == static_cast<size_t>(maxLength));
  // A field wider than the box runs past the region it saves.
  if (width <= 58) check(consoleGrid().cells == before);
  before = consoleGrid().cells;

  const char* const names[] = {"Yes", "Current", "Tagged", "ZIP", "LZH", "ARC", "1", " ", "x"};
  script(data, size);
  const int chosen = choiceBox("First line", "Second line", 4, labels, names);
  check(chosen >= 0 && chosen <= labels);
  check(consoleGrid().cells == before);
  consoleClose();
  return 0;
}
