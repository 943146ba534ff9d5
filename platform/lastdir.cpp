/*
 * Writes the host path of a DOS directory to the file that VELTRANO_LASTDIR names, creating or
 * truncating it with mode 0600.
 */
#include "platform/lastdir.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/dos.h"

bool writeLastDirectory(const std::string& dosPath) {
  const char* file = std::getenv("VELTRANO_LASTDIR");
  if (file == nullptr || *file == 0) return true;
  std::string hostPath;
  if (dosToHostPath(dosPath, hostPath) != dosOk) return false;
  const int fd = ::open(file, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  // No line end: the shell's $(cat ...) takes the path exactly as written.
  size_t done = 0;
  while (done < hostPath.size()) {
    const ssize_t n = ::write(fd, hostPath.data() + done, hostPath.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A zero or failed write stops the loop. The short count, or a failed close, then makes the
    // result false.
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  const bool ok = done == hostPath.size();
  return ::close(fd) == 0 && ok;
}
