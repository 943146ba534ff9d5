// The built-in file viewer as a program of its own, for bench/viewer_bench.sh:
// opens the terminal, shows the file named by the DOS path in the first
// argument (drives from VELTRANO_DRIVES) until Esc, and restores the
// terminal.
#include <cstdio>

#include "main/program.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "screen/screen.h"
#include "viewer/viewer.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DOS-PATH\n", argv[0]);
    return 2;
  }
  dosInitDrives();
  if (!consoleOpenTerminal()) return 1;
  initScreen();
  mouseInit();
  viewFile(argv[1]);
  consoleClose();
  return 0;
}
