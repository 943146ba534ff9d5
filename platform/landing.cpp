#include "platform/landing.h"

#include <dirent.h>

#include "platform/dos.h"
#include "platform/names.h"

namespace {

// A host name as the DOS names compare it; bytes without a code page 437
// form are compared as they stand, ASCII letters in either case.
std::string folded(const std::string& host) {
  std::string cp437;
  if (hostToCp437(host, cp437)) return dosUpperCase(cp437);
  std::string text = host;
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return text;
}

}  // namespace

std::string dosPathOfHostName(const std::string& dir, const std::string& hostName) {
  std::string hostDir;
  if (hostName.empty() || dosToHostPath(dir, hostDir) != dosOk) return {};
  while (hostDir.size() > 1 && hostDir.back() == '/') hostDir.pop_back();
  DIR* d = opendir(hostDir.c_str());
  if (!d) return {};
  const std::string wanted = folded(hostName);
  std::string found;
  while (const dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name == hostName) {
      found = name;
      break;
    }
    if (found.empty() && name != "." && name != ".." && folded(name) == wanted) found = name;
  }
  closedir(d);
  std::string dosPath;
  if (found.empty() || dosFromHostPath(hostDir + "/" + found, dosPath) != dosOk) return {};
  return dosPath;
}

void dosForgetNamesIfEmpty(const std::string& dir) {
  std::string hostDir;
  if (dosToHostPath(dir, hostDir) != dosOk) return;
  while (hostDir.size() > 1 && hostDir.back() == '/') hostDir.pop_back();
  DIR* d = opendir(hostDir.c_str());
  if (!d) return;
  bool empty = true;
  while (const dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") empty = false;
  }
  closedir(d);
  if (empty) nameTables.dirs.erase(hostDir);
}
