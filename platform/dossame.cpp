/*
 * Resolves both DOS paths and compares the device and inode of their host files.
 */
#include "platform/dossame.h"

#include <sys/stat.h>

#include "platform/dosfs.h"

uint16_t dosSameFile(const std::string& first, const std::string& second, bool& same) {
  same = false;
  ResolvedPath a, b;
  if (uint16_t err = dosResolve(first, resolveQuiet, a)) return err;
  // The first resolve has already read the watches, so this second path of the same call skips
  // that.
  if (uint16_t err = dosResolve(second, resolveQuiet | resolveWatchesRead, b)) return err;
  // A missing path is not an error: same stays false.
  if (!a.exists || !b.exists) return dosOk;
  struct stat sa, sb;
  if (stat(hostPathOf(a).c_str(), &sa) != 0 || stat(hostPathOf(b).c_str(), &sb) != 0) return dosOk;
  same = sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  return dosOk;
}
