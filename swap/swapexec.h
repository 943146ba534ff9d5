// The swap-out executor. Each host process has memory of its own, so the
// child never needs the main program's memory and nothing is swapped out:
// swapExec starts the child and waits for it, and only results 0 and 3
// occur. The interface is the one the single-tasking executor has.
#pragma once

#include <cstdint>

// Results 1 (memory could not be shrunk) and 2 (the image could not be
// saved) belong to the image store and cannot happen here.
enum : int {
  swapDone = 0,        // the child ran; code is its exit code
  swapExecFailed = 3,  // EXEC refused the program; code is the DOS error
};

// The longest command tail DOS passes to a program.
constexpr int maxCommandTail = 127;

// Runs programPath with the command tail, cut to 127 characters. The tail
// is the interpreter's "/C " and a command line. swapFileName names the
// image's file where the image goes to disk; here there is no image.
int swapExec(const char* programPath, const char* tail, uint8_t& code, const char* swapFileName);
