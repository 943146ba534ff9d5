// PKZIP, PKUNZIP, LHARC, PACK and UNPACK: one program that acts by the
// name it was started under (see archivers.h).
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "adapters/archivers.h"
#include "platform/dos.h"

int main(int argc, char** argv) {
  // Started with standard input (or output) closed, the pipes to the tools
  // would take those numbers and be closed under them.
  for (int fd = 0; fd <= 2; ++fd)
    if (fcntl(fd, F_GETFD) < 0) open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
  // List files and untranslated words may hold DOS paths: the drive map
  // comes from the environment VELTRANO passed on.
  dosInitDrives();
  const std::vector<std::string> args(argv + 1, argv + argc);
  ArchiverCall call;
  std::string error;
  if (!parseArchiverCall(argc > 0 ? argv[0] : "", args, call, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  return runArchiverCall(call);
}
