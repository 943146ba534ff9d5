// The form programs' field editor on arbitrary typing: the buffer keeps its
// length, holds only what it started with or what the program's key set
// takes, nothing is drawn outside the field, and the editor ends on one of
// its keys.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "screen/screen.h"
#include "ui/fieldeditor.h"

namespace {

void check(bool ok) {
  if (!ok) abort();
}

bool typeable(uint8_t ch, FieldKeys keys, bool numeric) {
  if (numeric) return ch >= '0' && ch <= '9';
  if (keys == FieldKeys::installer) return ch >= 32 && ch <= 126;
  return ch != 0 && ch != 8 && ch != 9 && ch != 10 && ch != 13 && ch != 14 && ch != 21 && ch != 27;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  consoleOpenHeadless(25);
  resetScreenState();
  screen.formVariant = true;
  initScreen();

  // 1 to 128 characters shown in 1 to 80 columns (a field past the screen's
  // edge is refused), a start value with periods in it, either program.
  const int maxLength = 1 + data[0] % 128;
  const int width = 1 + data[1] % 80;
  const int column = data[2] % 80;
  const uint8_t mode = data[3] & (fieldNumeric | fieldCapitals);
  const FieldKeys keys = (data[3] & 4) ? FieldKeys::menuEditor : FieldKeys::installer;
  const int row = data[4] % 25;
  std::string buffer;
  for (int i = 0; i < maxLength; ++i) buffer.push_back(i % 5 == data[4] % 5 ? '.' : static_cast<char>('1' + i % 9));
  const std::string start = buffer;
  data += 5;
  size -= 5;
  std::vector<KeyCode> typed;
  for (size_t i = 0; i + 1 < size; i += 2) typed.push_back(static_cast<KeyCode>(data[i] << 8 | data[i + 1]));
  consoleScriptKeys(typed);

  const std::vector<Cell> before = consoleGrid().cells;
  const KeyCode key = editField(buffer, maxLength, width, column, row, mode, 0x4F, keys);
  check(buffer.size() == static_cast<size_t>(maxLength));
  const bool refused = column + width > 80;
  if (refused) {
    check(key == 27 && buffer == start && consoleGrid().cells == before);
  } else {
    for (size_t i = 0; i < buffer.size(); ++i) {
      const auto ch = static_cast<uint8_t>(buffer[i]);
      check(ch == static_cast<uint8_t>(start[i]) || ch == ' ' || typeable(ch, keys, mode & fieldNumeric));
      if (mode & fieldCapitals) check(!(ch >= 'a' && ch <= 'z'));
    }
    const int shown = width < maxLength ? width : maxLength;
    for (int r = 0; r < 25; ++r)
      for (int c = 0; c < 80; ++c)
        if (r != row || c < column || c >= column + shown) check(consoleGrid().at(r, c) == before[r * 80 + c]);
  }
  consoleClose();
  return 0;
}
