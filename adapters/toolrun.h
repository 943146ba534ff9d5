// Running Debian's archivers from the adapters: argument vectors, never a
// shell, standard input that can never make a tool wait, an optional time
// limit, and captured output where the adapter must read it.
#pragma once

#include <string>
#include <vector>

struct ToolRun {
  std::vector<std::string> argv;
  std::string cwd;             // "" runs in the current directory
  bool answerNo = false;       // standard input an endless "n" (arc asks questions), else /dev/null
  int timeLimitSeconds = 0;    // 0: none; past it the tool is killed and the run failed
  bool captureOutput = false;  // standard output into ToolResult::output, else to ours
  bool captureErrors = false;  // standard error into ToolResult::errors, else to ours
};

struct ToolResult {
  bool started = false;
  bool timedOut = false;
  int exitCode = -1;  // -1 when killed by a signal or not started
  std::string output;
  std::string errors;

  bool ok() const { return started && !timedOut && exitCode == 0; }
};

ToolResult runTool(const ToolRun& run);
