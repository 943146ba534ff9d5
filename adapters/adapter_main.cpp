// PKZIP, PKUNZIP, LHARC, PACK and UNPACK: one program that acts by the
// name it was started under (see archivers.h).
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "adapters/archivers.h"
#include "adapters/toolrun.h"
#include "platform/dos.h"

int main(int argc, char** argv) {
  // Started with standard input (or output) closed, the pipes to the tools
  // would take those numbers and be closed under them.
  for (int fd = 0; fd <= 2; ++fd)
    if (fcntl(fd, F_GETFD) < 0) open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
  // A full disk (or a file size limit) is a failed write to report, not
  // the end of the program with its stage left behind.
  signal(SIGXFSZ, SIG_IGN);
  catchStopSignals();
  // List files and DOS paths name drives: the drive map comes from the
  // environment VELTRANO passed on.
  dosInitDrives();
  const std::vector<std::string> args(argv + 1, argv + argc);
  ArchiverCall call;
  std::string error;
  if (!parseArchiverCall(argc > 0 ? argv[0] : "", args, call, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  const int status = runArchiverCall(call);
  // Stopped: the tool is ended and the stages are gone; the signal ends
  // the program as it would have.
  if (const int sig = stopSignal()) {
    std::fprintf(stderr, "Interrupted: the archive command was stopped\n");
    std::fflush(stderr);
    signal(sig, SIG_DFL);
    raise(sig);
  }
  return status;
}
