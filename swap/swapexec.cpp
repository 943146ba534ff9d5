#include "swap/swapexec.h"

#include <string>

#include "platform/cmdline.h"
#include "platform/exec.h"

int swapExec(const char* programPath, const char* tail, uint8_t& code, const char*) {
  // File-name marks are no characters of the DOS line: they are not counted.
  std::string line(tail);
  line.resize(visibleOffset(line, maxCommandTail));
  // "/C" is how DOS interpreters take a line; the host's take it after -c.
  if (line.size() >= 2 && line[0] == '/' && (line[1] == 'C' || line[1] == 'c'))
    line.erase(0, line.size() > 2 && line[2] == ' ' ? 3 : 2);
  const uint16_t error = execCommandLine(programPath, line, code);
  if (error == 0) return swapDone;
  code = static_cast<uint8_t>(error);
  return swapExecFailed;
}
