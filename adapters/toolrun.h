// Running Debian's archivers from the adapters: argument vectors, never a
// shell; each tool in a session of its own without a controlling terminal,
// so that nothing it does can wait for the user (unzip asks for passwords
// on /dev/tty even with standard input closed); an optional time limit;
// its output always captured, so that the adapter's own message comes
// first; and an end on SIGINT, SIGTERM and SIGHUP that takes the tool with
// it.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct ToolRun {
  std::vector<std::string> argv;
  std::string cwd;           // "" runs in the current directory
  bool answerNo = false;     // standard input an endless "n" (arc asks questions), else /dev/null
  int timeLimitSeconds = 0;  // 0: none; past it the tool is killed and the run failed
  // Called every tickMillis while the tool runs, so that a long run can
  // show it is going on.
  std::function<void()> tick;
  // Called with each piece of output as it comes, so that a tool's report
  // of every file done can be counted while it runs.
  std::function<void(std::string_view)> onOutput;
};
constexpr int tickMillis = 250;

struct ToolResult {
  bool started = false;
  bool missing = false;      // the program is not installed
  bool timedOut = false;
  bool interrupted = false;  // a stop signal ended the tool
  int exitCode = -1;         // -1 when killed by a signal or not started
  std::string output;        // standard output and standard error, as they came

  bool ok() const { return started && !timedOut && !interrupted && exitCode == 0; }
};

ToolResult runTool(const ToolRun& run);

// SIGINT, SIGTERM and SIGHUP are noted instead of ending the adapter at
// once: a running tool is ended and reaped, and the caller unwinds, which
// removes its stage folders. stopSignal() is the signal noted, 0 for none.
void catchStopSignals();
int stopSignal();
