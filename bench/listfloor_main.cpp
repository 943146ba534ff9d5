// The floor under a directory listing on this machine: a bare loop of the
// system calls a listing cannot do without, timed over several runs.
//
//   benchprog_listfloor RUNS DIR
//
// names + status: getdents64 and fstatat for every entry, on one thread
// and on every processor (the status calls shared out as a listing does);
// stored attributes: one getxattrat of user.DOSATTRIB per entry, on every
// processor, as a listing reads them after its first screen. Medians in ms.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "ptybench.h"

namespace {

#ifndef SYS_getxattrat
#define SYS_getxattrat 464
#endif
struct XattrArgs {
  uint64_t value;
  uint32_t size;
  uint32_t flags;
};

std::vector<std::string> readNames(int dirFd) {
  std::vector<std::string> names;
  alignas(8) char buffer[32768];
  lseek(dirFd, 0, SEEK_SET);
  for (;;) {
    long got = syscall(SYS_getdents64, dirFd, buffer, sizeof buffer);
    if (got <= 0) return names;
    for (long at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
      at += entry->d_reclen;
      names.emplace_back(entry->d_name);
    }
  }
}

enum class Call { status, storedAttribute };

// Every name, shared out among `threads` threads in chunks as a listing
// does; each thread has its own descriptor of the directory.
void callEach(int dirFd, const std::vector<std::string>& names, unsigned threads, Call call) {
  std::atomic<size_t> next{0};
  auto work = [&] {
    int fd = openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat st;
    char value[256];
    for (size_t from; (from = next.fetch_add(256)) < names.size();) {
      for (size_t i = from; i < std::min(from + 256, names.size()); ++i) {
        if (call == Call::status) {
          fstatat(fd, names[i].c_str(), &st, 0);
        } else {
          XattrArgs args{reinterpret_cast<uintptr_t>(value), sizeof value, 0};
          syscall(SYS_getxattrat, fd, names[i].c_str(), 0, "user.DOSATTRIB", &args, sizeof args);
        }
      }
    }
    close(fd);
  };
  std::vector<std::thread> helpers;
  for (unsigned i = 1; i < threads; ++i) helpers.emplace_back(work);
  work();
  for (std::thread& helper : helpers) helper.join();
}

template <typename Loop>
double medianMs(int runs, Loop loop) {
  std::vector<double> times;
  for (int run = 0; run <= runs; ++run) {
    auto start = std::chrono::steady_clock::now();
    loop();
    auto end = std::chrono::steady_clock::now();
    if (run > 0) times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
  }
  return median(times);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s RUNS DIR\n", argv[0]);
    return 2;
  }
  int runs = std::stoi(argv[1]);
  int dirFd = open(argv[2], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) {
    std::perror(argv[2]);
    return 1;
  }
  unsigned processors = std::max(std::thread::hardware_concurrency(), 1u);
  std::vector<std::string> names = readNames(dirFd);
  double oneThread = medianMs(runs, [&] { callEach(dirFd, readNames(dirFd), 1, Call::status); });
  double shared = medianMs(runs, [&] { callEach(dirFd, readNames(dirFd), processors, Call::status); });
  double stored = medianMs(runs, [&] { callEach(dirFd, names, processors, Call::storedAttribute); });
  std::printf("floor      names + status %6.1f ms on 1 thread, %6.1f ms on %u; stored attributes %6.1f ms on %u\n",
              oneThread, shared, processors, stored, processors);
  close(dirFd);
}
