// The file viewer on arbitrary file contents and keys: whatever the bytes,
// every movement, search and mode switch stays inside the 8 KB window, the
// text area keeps its colour, and the percentage never passes 100.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "main/program.h"
#include "platform/dos.h"
#include "screen/screen.h"
#include "ui/keys.h"
#include "viewer/viewer.h"

namespace {

void check(bool ok) {
  if (!ok) abort();
}

// Drive C: on a directory of its own, made once.
std::string driveDir() {
  static std::string dir = [] {
    char pattern[] = "/tmp/viewerfuzzXXXXXX";
    check(mkdtemp(pattern) != nullptr);
    setenv("VELTRANO_DRIVES", (std::string("C=") + pattern).c_str(), 1);
    dosInitDrives();
    std::atexit([] {
      unlink((std::string(getenv("VELTRANO_DRIVES") + 2) + "/fuzz.txt").c_str());
      rmdir(getenv("VELTRANO_DRIVES") + 2);
    });
    return std::string(pattern);
  }();
  return dir;
}

// One byte per key: the viewer's commands, and what the search editor
// takes after F.
constexpr KeyCode commands[16] = {keyUp,  keyDown, keyPgUp, keyPgDn, keyHome, keyEnd, keyLeft,  keyRight,
                                  0x7300, 'h',     'a',     'f',     keyEnter, 'e',   'N',      ' '};

}  // namespace

// Byte 0: how many keys follow (0 to 63); byte 1: how many times the rest
// is repeated to make the file (1 to 64, so files pass the 8 KB window);
// then the keys; the rest is the file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t keyCount = std::min<size_t>(data[0] % 64, size - 2);
  const int copies = 1 + data[1] % 64;
  std::vector<KeyCode> keys;
  for (size_t i = 0; i < keyCount; ++i) keys.push_back(commands[data[2 + i] % 16]);
  keys.push_back(keyEsc);
  const std::string body(reinterpret_cast<const char*>(data + 2 + keyCount), size - 2 - keyCount);
  {
    std::ofstream file(driveDir() + "/fuzz.txt", std::ios::binary | std::ios::trunc);
    for (int i = 0; i < copies; ++i) file << body;
  }

  resetProgramState();
  consoleOpenHeadless(25);
  resetScreenState();
  initScreen();
  mouseInit();
  consoleScriptKeys(keys);
  viewFile("C:\\FUZZ.TXT");

  const CellGrid& grid = consoleGrid();
  for (int row = 1; row <= 23; ++row)
    for (int col = 0; col < 80; ++col) check(grid.at(row, col).attr == color(colorAppsText));
  const std::string status = gridRowBytes(grid, 24);
  check(status.substr(70) == "% through ");
  check(std::atoi(status.substr(67, 3).c_str()) <= 100);
  check(mouse.mouseHoldMode == 0);
  consoleClose();
  return 0;
}
