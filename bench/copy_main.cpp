// Copies one host file through the copy engine as the Copy command does:
// the source's directory as drive C:, the target directory as drive D:, and
// copyFile with the buffer the bounded arena allows.
// Usage: benchprog_copy SOURCE_DIR NAME TARGET_DIR
#include <cstdio>
#include <cstdlib>
#include <string>

#include "filecmds/copyengine.h"
#include "platform/arena.h"
#include "platform/dos.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: %s SOURCE_DIR NAME TARGET_DIR\n", argv[0]);
    return 2;
  }
  std::string drives = std::string("C=") + argv[1] + ";D=" + argv[3];
  setenv("VELTRANO_DRIVES", drives.c_str(), 1);
  dosInitDrives();
  arenaReset();
  std::string name = argv[2];
  if (!copyFile("C:\\" + name, "D:\\" + name, 0, 0, true)) {
    fprintf(stderr, "copy failed\n");
    return 1;
  }
  return 0;
}
