// Running command lines through the command interpreter: the one way the
// main program starts another program, the shell to DOS, and the hand-back
// of screen and directory when the program ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// commandBuffer, shared with the archive routes of the file commands.
#include "filecmds/archivers.h"

// The product name in the return prompt.
constexpr const char* productName = "VELTRANO";

// Empties the command buffer (tests).
void resetCommandState();

// The case rule of every command line built for another program: the
// command as configured or typed (editcmd, listcmd, extcmd lines, menu
// entries, archiver commands) keeps its case, since Linux programs and
// options tell "less -r" from "LESS -R"; only a DOS path that VELTRANO puts
// into the line goes in capitals (it reaches the program as its host path
// anyway). Appends dosPath so.
void appendDosPath(std::string& commandLine, std::string_view dosPath);

// How runCommand runs a command line; combine them with |.
enum RunFlags : unsigned {
  runPlain = 0,
  runReturnPrompt = 1,  // ask "Press any key to return to VELTRANO" afterwards
  runRepaint = 2,       // draw the whole screen anew afterwards
  runInActiveDir = 4,   // make the active window's directory current first
  runThroughSwap = 8,   // through swapExec, which reports a failed start
};

// Hands the screen over, runs commandLine with `interpreter -c` as the
// flags say, clears treeValid and takes the screen back.
void runCommand(const std::string& commandLine, unsigned flags);

// Lets the archive routes of the file commands, which stand below this
// folder, run their archiver commands with the screen handed over as
// runCommand hands it, as argument lists (execProgram), never through the
// interpreter. Called at start-up.
void installArchiverRunner();

// The text runCommand prints for a DOS EXEC error code.
std::string execFailureText(int code);

// Ctrl-D: the interpreter runs interactively in the active window's
// directory; afterwards the screen is repainted.
void shellToDos();

// The user's screen back, and the start-up directory current, or the active
// window's directory with stayInActiveDir.
void returnToDos(bool stayInActiveDir);
