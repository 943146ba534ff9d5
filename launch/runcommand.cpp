#include "launch/runcommand.h"

#include <cstdio>

#include "config/textlines.h"
#include "platform/dos.h"
#include "platform/exec.h"
#include "screen/screen.h"
#include "store/record.h"
#include "store/store.h"
#include "swap/swapexec.h"
#include "windows/context.h"
#include "windows/directory.h"
#include "windows/display.h"
#include "windows/state.h"
#include "windows/superdir.h"

void appendDosPath(std::string& commandLine, std::string_view dosPath) { commandLine += upperCase(dosPath); }

void resetCommandState() { commandBuffer.clear(); }

namespace {

// While the terminal is handed over, text goes to the user's screen below
// whatever the child left there.
void printText(const std::string& text) {
  std::fputs(text.c_str(), stdout);
  std::fflush(stdout);
}

int driveOfPath(const char* path) { return (path[0] & ~0x20) - 'A'; }

// A drive list or an archive listing has no such directory; the current
// directory then stays as it was. index is the current entry's.
void enterActiveDirectory(int index) {
  const WindowState& state = activeState();
  const char* path = state.path;
  if (path[0] == 0) {
    if (state.lastIndex < 0) return;
    FileRecord record;
    getRecord(activeWindow, index, record);
    path = dirTable[record.dirIndex].dirPath;
    if (path[0] == 0) return;
  }
  dosSelectDrive(driveOfPath(path));
  dosChDir(path);
}

void runSwapped(const std::string& commandLine) {
  const std::string interpreter = execInterpreter();
  const std::string tail = "/C " + commandLine;
  uint8_t code = 0;
  if (swapExec(interpreter.c_str(), tail.c_str(), code, "mtmp1@") == swapExecFailed) printText(execFailureText(code));
}

}  // namespace

std::string execFailureText(int code) {
  std::string text = "DOS EXEC call failed.  Error is " + std::to_string(code) + ": ";
  switch (code) {
    case 1:
      return text + "Bad function.\n";
    case 2:
      return text + "Program file not found.\n";
    case 5:
      return text + "Access to program file denied.\n";
    case 8:
      return text + "Insufficient memory to run program.\n";
    case 10:
      return text + "Bad environment.\n";
    case 11:
      return text + "Bad format.\n";
    default:
      return text + "Unexpected error code #" + std::to_string(code) +
             " (decimal).\nConsult DOS technical reference manual.\n";
  }
}

namespace {

// The screen handed over to a child: the bar's row is the cursor's, which
// clearing the screen moves, so the entry is taken first. The child gets a
// cleared screen: not the terminal's own, with the start-up lines or an
// earlier program's output on it.
void handOver(unsigned flags) {
  const int index = currentIndex();
  hidePointer();
  fullScreenWindow();
  clearWindow();
  setLineMode();
  if (flags & runInActiveDir) enterActiveDirectory(index);
  setCursorVisible(true);
  consoleSuspend();
  consoleClearTerminal();
}

void takeBack(unsigned flags) {
  treeValid = 0;
  if (flags & runReturnPrompt) {
    // Keys and clicks are taken before the prompt shows, so none is lost;
    // the terminal no longer turns line feeds into new lines then.
    consoleListen();
    printText(std::string("\r\nPress any key to return to ") + productName + "\r\n");
    waitKeyOrClick();
  }

  consoleResume();
  showPointer();
  if (flags & runRepaint) refreshScreen(activeWindow, refreshLineMode | refreshDrawBoth | refreshCommandBar);
  setCursorVisible(false);
  hidePointer();
  mouseInit();
  showPointer();
}

// The first line of what a program wrote on its standard error.
std::string firstLine(const std::string& text) {
  const size_t start = text.find_first_not_of(" \t\r\n");
  if (start == std::string::npos) return {};
  const size_t end = text.find_first_of("\r\n", start);
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

ArchiverResult runArchiver(const ArchiverCommand& command, bool changeDirectory) {
  handOver(changeDirectory ? runInActiveDir : runPlain);
  uint8_t code = 0;
  std::string errors;
  const uint16_t err = execProgram(command.words, code, errors);
  takeBack(runPlain);
  ArchiverResult result;
  const std::string program = command.words.empty() ? std::string() : command.words[0];
  if (err == errFileNotFound) {
    result = {false, program + ": program not found."};
  } else if (err != dosOk) {
    result = {false, program + ": " + firstLine(execFailureText(err))};
  } else if (code != 0) {
    result.ok = false;
    result.reason = firstLine(errors);
    if (result.reason.empty()) result.reason = program + " failed with exit code " + std::to_string(code) + ".";
  }
  return result;
}

}  // namespace

void runCommand(const std::string& commandLine, unsigned flags) {
  handOver(flags);
  if (flags & runThroughSwap) {
    runSwapped(commandLine);
  } else {
    uint8_t code = 0;
    execCommandLine(execInterpreter(), commandLine, code);
  }
  takeBack(flags);
}

void installArchiverRunner() { runArchiverCommand = runArchiver; }

void shellToDos() { runCommand(execInterpreter(), runRepaint | runInActiveDir); }

void returnToDos(bool stayInActiveDir) {
  fullScreenWindow();
  screen.textAttr = 0x07;
  clearWindow();
  hidePointer();
  if (screen.screenRows != screen.originalRows || screen.screenCols != screen.originalCols) {
    screen.screenRows = screen.originalRows;
    screen.screenCols = screen.originalCols;
    setLineMode();
  }
  if (!stayInActiveDir) {
    dosSelectDrive(program.startDrive - 1);
    dosChDir("\\" + program.startDir);
  } else {
    enterDosDirectory(activeState().path);
  }
  setCursorVisible(true);
}
