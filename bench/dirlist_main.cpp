// Lists a host directory through the DOS search as a directory window reads
// it: find first / find next over "*.*" with attribute 37h, taking each
// entry's name, attributes, date, time and size, and printing one line per
// entry as `ls -l` does. Usage: benchprog_dirlist DIRECTORY
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/dos.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
    return 2;
  }
  std::string drives = std::string("C=") + argv[1];
  setenv("VELTRANO_DRIVES", drives.c_str(), 1);
  dosInitDrives();
  DosSearchRec rec;
  long count = 0;
  int64_t bytes = 0;
  for (uint16_t err = dosFindFirst("C:\\*.*", 0x37, rec); err == dosOk; err = dosFindNext(rec)) {
    printf("%-12s %02X %10lld %04d-%02d-%02d %02d:%02d\n", rec.name, rec.attrib, static_cast<long long>(rec.size),
           1980 + (rec.date >> 9), (rec.date >> 5) & 15, rec.date & 31, rec.time >> 11, (rec.time >> 5) & 63);
    bytes += rec.size;
    ++count;
  }
  fprintf(stderr, "%ld entries, %lld bytes\n", count, static_cast<long long>(bytes));
  return 0;
}
