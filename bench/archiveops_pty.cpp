// One command of VELTRANO over every member its archive window lists, in an
// 80 x 25 pseudo-terminal: F5 with the archive's path, Tag All, then Copy
// (to the other window's directory) or Delete, timed from the key that
// starts the work to the screen drawn again after it. Used by
// bench/archive_ops_bench.sh beside unzip, lhasa and zip -d.
//
//   benchpty_archiveops copy COUNT ARCHIVE DIR -- PROGRAM ARGS...
//   benchpty_archiveops delete COUNT ARCHIVE HOSTARCHIVE LAST -- PROGRAM ARGS...
//
// COUNT is how many members the window lists; ARCHIVE the DOS path typed
// into the new-path box. The command is done when no archiver runs any
// more and the disk shows it: the host directory DIR holds COUNT entries,
// or the host archive no longer holds the name LAST (the member deleted
// last, however many runs it takes). Prints the milliseconds of the
// command and VELTRANO's peak memory in KB.
#include <dirent.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ptybench.h"
#include "support/pty.h"

namespace {

int entriesIn(const std::string& dir) {
  int count = 0;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) count += std::string(e->d_name) != "." && std::string(e->d_name) != "..";
    closedir(d);
  }
  return count;
}

bool holds(const std::string& path, const std::string& name) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return bytes.find(name) != std::string::npos;
}

// The program has a child process running (the archiver).
bool hasChild(pid_t pid) {
  std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
  std::string first;
  return static_cast<bool>(children >> first);
}

bool fail(const char* what, const Pty& pty) {
  std::fprintf(stderr, "%s\n%s\n", what, pty.screenText().c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string operation = argc > 1 ? argv[1] : "";
  const bool copy = operation == "copy";
  const int dashes = copy ? 5 : 6;
  if (argc < dashes + 2 || std::string(argv[dashes]) != "--") {
    std::fprintf(stderr, "usage: %s copy COUNT ARCHIVE DIR -- PROGRAM ARGS...\n"
                 "       %s delete COUNT ARCHIVE HOSTARCHIVE LAST -- PROGRAM ARGS...\n", argv[0], argv[0]);
    return 2;
  }
  if (!copy && operation != "delete") {
    std::fprintf(stderr, "unknown operation %s\n", operation.c_str());
    return 2;
  }
  const std::string count = argv[2];
  const std::string archive = argv[3];
  const std::string check = argv[4];
  const std::string last = copy ? "" : argv[5];
  const std::vector<std::string> command(argv + dashes + 1, argv + argc);
  using Clock = std::chrono::steady_clock;

  Pty pty = Pty::spawn(command, {.rows = 25, .cols = 80});
  if (!pty.waitForText("left:", 30000)) return fail("no first screen", pty) ? 0 : 1;
  pty.type(keys::f(5));
  if (!pty.waitForText("Enter new path", 10000)) return fail("no path box", pty) ? 0 : 1;
  pty.type(archive + "\r");
  if (!pty.waitForText("<PARENT>", 60000)) return fail("no archive window", pty) ? 0 : 1;
  pty.settle(200);
  pty.type("t");
  pty.type(copy ? "c" : "d");
  const std::string verb = copy ? "Copy" : "Delete";
  const std::string question = verb + " " + count + " tagged files or Current file?";
  const std::string confirm = verb + " " + count + (copy ? " files to" : " files from");
  if (!pty.waitUntil([&] { return pty.contains(question) || pty.contains(confirm); }, 10000))
    return fail("no question", pty) ? 0 : 1;
  if (pty.contains(question)) pty.type("t");
  if (!pty.waitForText(confirm, 10000)) return fail("no confirmation", pty) ? 0 : 1;

  const auto start = Clock::now();
  pty.type(copy ? "\r" : "y");
  const bool done = pty.waitUntil(
      [&] {
        if (hasChild(pty.pid())) return false;
        return copy ? entriesIn(check) >= std::stoi(count) : !holds(check, last);
      },
      600000);
  const auto end = Clock::now();
  if (!done) return fail("the command never ended", pty) ? 0 : 1;
  const long peak = peakKb(pty.pid());
  pty.settle(200);
  pty.type("qy");
  if (!pty.waitForExit(10000)) return fail("did not quit", pty) ? 0 : 1;
  std::printf("%.1f %ld\n", std::chrono::duration<double, std::milli>(end - start).count(), peak);
  return 0;
}
