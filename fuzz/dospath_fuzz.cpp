// The DOS path parser on arbitrary paths over a small scratch disk: no path
// ever leads outside its drive's host directory, full paths come out in
// capitals, and directory paths keep to 63 characters.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/dos.h"

namespace {

// Host directory of the scratch disk; it stays empty until the first input, so the fuzz entry uses
// that to build the disk exactly once.
std::string root;

void check(bool ok) {
  if (!ok) abort();
}

void removeDisk() {
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
}

// Drive C: maps to root/c and D: to root/d, while root/outside belongs to no drive. A path that
// climbed out of a drive would land beside them and fail inside().
void makeDisk() {
  char pattern[] = "/tmp/dospathfuzzXXXXXX";
  if (!mkdtemp(pattern)) abort();
  root = pattern;
  std::filesystem::create_directories(root + "/c/Long Name Dir/sub");
  std::filesystem::create_directories(root + "/c/abc/def");
  std::filesystem::create_directories(root + "/d");
  std::filesystem::create_directories(root + "/outside");
  for (const char* file : {"/c/x.txt", "/c/abc/readme", "/c/README", "/d/f.dat"})
    if (FILE* f = fopen((root + file).c_str(), "w")) fclose(f);
  std::string drives = "C=" + root + "/c;D=" + root + "/d";
  setenv("VELTRANO_DRIVES", drives.c_str(), 1);
  if (chdir((root + "/c/abc").c_str()) != 0) abort();
  dosInitDrives();
  atexit(removeDisk);
}

// Matches the drive's top itself or anything under top plus a slash. The slash keeps root/cx from
// passing as inside root/c.
bool inside(const std::string& host) {
  for (const char* drive : {"/c", "/d"}) {
    std::string top = root + drive;
    if (host == top || host.compare(0, top.size() + 1, top + "/") == 0) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (root.empty()) makeDisk();
  std::string path(reinterpret_cast<const char*>(data), size);
  std::string full, host;
  if (dosFullPath(path, full) == dosOk) {
    check(full.size() >= 3 && full[1] == ':' && full[2] == '\\');
    check(full.find("\\\\") == std::string::npos);
    for (char c : full) check(c < 'a' || c > 'z');
    // The last backslash ends the directory part: for "C:\ABC\DEF" the cut is 6, so the check
    // bounds the directory part and leaves the final name out.
    size_t cut = full.rfind('\\');
    check(cut <= 63);
  }
  if (dosToHostPath(path, host) == dosOk) check(inside(host));
  DosSearchRec rec;
  int found = 0;
  // The search takes every attribute bit the mask 0x3F holds and stops after 50 matches, so a
  // wildcard over the disk stays short.
  for (uint16_t err = dosFindFirst(path, 0x3F, rec); err == dosOk && found < 50; err = dosFindNext(rec))
    ++found;
  // Closed even when the first search failed, so no search state carries into the next input.
  dosFindClose(rec);
  if (dosChDir(path) == dosOk) {
    std::string dir;
    check(dosGetCurDir(dosGetDrive(), dir) == dosOk && dir.size() <= 60);
  }
  // Every input starts from the same current directories.
  check(dosChDir("C:\\ABC") == dosOk && dosChDir("D:\\") == dosOk && dosSelectDrive(2) == dosOk);
  return 0;
}
