/*
 * Gives the in-process archive walks a reader over an open descriptor, and writes one member's
 * data into a file it creates itself. writeMemberFile passes data.readData a callback that pwrites
 * each piece at its offset and tracks the furthest byte written. It then sets the length, mode and
 * time. On any failure the file is unlinked and the cause is reported as a full disk, an errno, or
 * damage to the member.
 */
#include "adapters/memberwrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "adapters/hostfiles.h"
#include "adapters/toolrun.h"

ArchiveInput archiveInputOf(int fd, uint64_t size) {
  ArchiveInput input;
  input.size = size;
  input.read = [fd](uint64_t offset, uint8_t* buffer, size_t count) {
    // A stop signal makes every read return zero bytes, which ends the walk; EINTR is retried only
    // while no stop has been noted.
    if (stopSignal()) return size_t{0};
    ssize_t done;
    do done = pread(fd, buffer, count, static_cast<off_t>(offset));
    while (done < 0 && errno == EINTR && !stopSignal());
    // A read error also comes back as zero bytes, so the walk cannot tell it from a short archive.
    return done < 0 ? size_t{0} : static_cast<size_t>(done);
  };
  return input;
}

bool writeMemberFile(int dirFd, const std::string& name, const ArchiveMember& member, const TarMemberData& data,
                     mode_t mode, const std::function<std::string()>& shown, bool& diskFull,
                     const std::function<void()>& written) {
  // O_EXCL makes the name ours, so the unlink below can only remove a file this call made; 0600
  // holds until the fchmod once the data is whole.
  const int fd = openat(dirFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    const int openError = errno;
    diskFull = isFullDiskError(openError);
    complain(shown() + " could not be extracted: " + (diskFull ? "the disk is full" : std::strerror(openError)));
    return false;
  }
  uint64_t end = 0;
  int writeError = 0;
  std::string error;
  const bool read = data.readData(
      [&](uint64_t offset, const void* bytes, size_t size) {
        for (size_t done = 0; done < size;) {
          if (stopSignal()) return false;
          const ssize_t put = pwrite(fd, static_cast<const char*>(bytes) + done, size - done,
                                     static_cast<off_t>(offset + done));
          if (put < 0 && errno == EINTR) continue;
          if (put <= 0) {
            // A pwrite that writes nothing is counted as ENOSPC so that the loop cannot spin.
            writeError = put < 0 ? errno : ENOSPC;
            return false;
          }
          done += static_cast<size_t>(put);
        }
        // Pieces at 0–100 and 200–300 leave end at 300, whatever order they came in.
        end = std::max<uint64_t>(end, offset + size);
        if (written) written();
        return true;
      },
      error);
  const uint64_t size = data.sizeKnown ? member.size : end;
  // A sparse member's last hole is made by the length; the data written
  // already make the file that long otherwise.
  bool ok = read && end <= size && (end == size || ftruncate(fd, static_cast<off_t>(size)) == 0);
  // A false readData leaves writeError 0 unless the callback set it, which is how damage is told
  // from a write error below.
  if (read && !ok && !writeError) writeError = errno ? errno : EIO;
  if (ok) {
    fchmod(fd, mode);
    if (data.mtimeSet) {
      const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(data.mtime), data.mtimeNsec}};
      futimens(fd, times);
    }
  }
  // A failed close counts only when everything before it succeeded, since it may be the first
  // report of a delayed write error.
  if (close(fd) != 0 && ok) {
    ok = false;
    writeError = errno;
  }
  if (ok) return true;
  unlinkat(dirFd, name.c_str(), 0);
  if (stopSignal()) return false;
  if (writeError) {
    diskFull = isFullDiskError(writeError);
    complain(shown() + " could not be extracted: " + (diskFull ? "the disk is full" : std::strerror(writeError)));
  } else {
    complain(shown() + " is damaged: skipped");
    if (!error.empty()) complain("  " + error);
  }
  return false;
}
