// One command of VELTRANO over every file of its left window, in an 80 x 25
// pseudo-terminal: Tag All, then the command's keys, timed from the key
// that starts the work to the screen that shows it done. Used by
// bench/smallfiles_bench.sh beside cp, mv, rm and setfattr.
//
//   benchpty_smallfiles OPERATION FILES DIR CHECKDIR -- PROGRAM ARGS...
//
// OPERATION: copy, move, delete or attrib (Shift-F1, set the archive bit).
// FILES is how many files the left window holds; CHECKDIR is the host
// directory whose state tells the command is done when the progress line
// came and went between two reads of the terminal: the destination holds
// FILES files (copy, move), the source none (delete), or the last file of
// the source has its archive bit back (attrib: the script cleared them all).
// Prints the milliseconds of the command and the program's peak memory in
// KB.
#include <dirent.h>
#include <sys/xattr.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "ptybench.h"
#include "support/pty.h"

namespace {

struct Operation {
  const char* name;
  std::string key;
  const char* verb;        // the question: "<verb> N tagged files or Current file?"
  const char* confirm;     // the second question's text before its answer
  const char* answer;      // Enter to take the offered destination, y for Yes
  const char* progress;    // the message line while files go by
};

const std::vector<Operation>& operations() {
  static const std::vector<Operation> all = {
      {"copy", "c", "Copy", "files to", "\r", "Copying file"},
      {"move", "m", "Move", "files to", "\r", "Moving file"},
      {"delete", "d", "Delete", "files from", "y", "Deleting file"},
      {"attrib", keys::shiftF(1), "Set archive bit of", "files from", "y", "Setting archive bit of file"},
  };
  return all;
}

// Regular entries of dir, and the name of the last one in directory order.
int countFiles(const std::string& dir, std::string& last) {
  int count = 0;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      if (e->d_name[0] == '.') continue;
      ++count;
      last = e->d_name;
    }
    closedir(d);
  }
  return count;
}

bool finishedOnDisk(const std::string& operation, int files, const std::string& checkDir) {
  std::string last;
  const int count = countFiles(checkDir, last);
  if (operation == "copy" || operation == "move") return count == files;
  if (operation == "delete") return count == 0;
  // Without a stored attribute a file has the archive bit.
  char value[16] = {};
  const ssize_t n = getxattr((checkDir + "/" + last).c_str(), "user.DOSATTRIB", value, sizeof value - 1);
  return n < 0 || std::string(value) != "0x0";
}

bool fail(const char* what, const Pty& pty) {
  std::fprintf(stderr, "%s\n%s\n", what, pty.screenText().c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 7 || std::string(argv[5]) != "--") {
    std::fprintf(stderr, "usage: %s copy|move|delete|attrib FILES DIR CHECKDIR -- PROGRAM ARGS...\n", argv[0]);
    return 2;
  }
  const Operation* op = nullptr;
  for (const Operation& candidate : operations()) {
    if (candidate.name == std::string(argv[1])) op = &candidate;
  }
  if (op == nullptr) {
    std::fprintf(stderr, "unknown operation %s\n", argv[1]);
    return 2;
  }
  const std::string files = argv[2];
  const std::string dir = argv[3];
  const std::string checkDir = argv[4];
  const std::vector<std::string> command(argv + 6, argv + argc);
  using Clock = std::chrono::steady_clock;

  Pty pty = Pty::spawn(command, {.rows = 25, .cols = 80, .cwd = dir});
  if (!pty.waitForText("left:", 30000)) return fail("no first screen", pty) ? 0 : 1;
  pty.type("t");
  pty.type(op->key);
  // With the bar on <PARENT>, a directory, the tagged files are taken
  // without the question between them and the current file.
  const std::string question = std::string(op->verb) + " " + files + " tagged files or Current file?";
  const std::string confirm = std::string(op->verb) + " " + files + " " + op->confirm;
  if (!pty.waitUntil([&] { return pty.contains(question) || pty.contains(confirm); }, 10000)) {
    return fail("no question", pty) ? 0 : 1;
  }
  if (pty.contains(question)) pty.type("t");
  if (!pty.waitForText(confirm, 10000)) return fail("no confirmation", pty) ? 0 : 1;

  // The message line names the files as they go; the command is done when
  // it has shown them and is gone again. A command quicker than the
  // terminal's reads may show its last frame only: the disk tells then.
  const auto start = Clock::now();
  pty.type(op->answer);
  bool seen = false;
  const bool done = pty.waitUntil(
      [&] {
        if (pty.contains(op->progress)) {
          seen = true;
          return false;
        }
        return seen || finishedOnDisk(op->name, std::stoi(files), checkDir);
      },
      600000);
  const auto end = Clock::now();
  if (!done) return fail(seen ? "the command never ended" : "no progress line", pty) ? 0 : 1;
  const long peak = peakKb(pty.pid());
  pty.type("qy");
  if (!pty.waitForExit(10000)) return fail("did not quit", pty) ? 0 : 1;
  std::printf("%.1f %ld\n", std::chrono::duration<double, std::milli>(end - start).count(), peak);
  return 0;
}
