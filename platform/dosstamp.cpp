/*
 * Resolves a DOS path and fills a DosFileStamp from a fresh host fstatat of the file it names,
 * returning the resolver's error, errFileNotFound or the mapped host error instead.
 */
#include "platform/dosstamp.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/dosfs.h"

uint16_t dosFileStamp(const std::string& path, DosFileStamp& stamp) {
  // Cleared first, so every error return leaves a zero stamp rather than fields of an earlier
  // reading.
  stamp = DosFileStamp{};
  ResolvedPath p;
  if (uint16_t err = dosResolve(path, 0, p)) return err;
  if (!p.exists || p.parts.empty() || !p.hasStatus) return errFileNotFound;
  // Read afresh: the look-up's status may be older than the last write.
  struct stat st;
  if (fstatat(hostAtFd(p), hostAtPath(p, p.hostName).c_str(), &st, 0) != 0)
    return dosHostError(errno, p.drive);
  stamp.device = st.st_dev;
  stamp.inode = st.st_ino;
  stamp.size = st.st_size;
  stamp.modified = st.st_mtim.tv_sec;
  stamp.modifiedNs = st.st_mtim.tv_nsec;
  stamp.changed = st.st_ctim.tv_sec;
  stamp.changedNs = st.st_ctim.tv_nsec;
  return dosOk;
}
