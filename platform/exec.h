// Program execution (DOS EXEC and the command interpreter) on the host:
// a DOS command line is translated into a host shell line and run as
// `interpreter -c LINE` in the current directory, which follows the DOS
// current directory; the lines VELTRANO builds for its own helper programs
// run as argument lists instead, which no name in them can turn into shell
// syntax. This is the only code that starts child processes for
// the programs' users.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The command interpreter: COMSPEC when set, else SHELL, else /bin/sh.
std::string execInterpreter();

// PATH as children get it: the archiver adapters' directory (the folder
// "adapters" beside the running program, else the installed private folder
// reached from the program's folder, when it exists) before the inherited
// PATH.
std::string execChildPath();

// Runs `interpreter -c LINE` with dosLine translated by hostCommandLine in the current
// directory, the terminal left as the caller set it, and waits for it.
// Returns 0 with the child's exit code in code, or the DOS EXEC error code
// when the interpreter could not be started (2 not found, 3 path not found,
// 5 access denied, 8 not enough memory, 11 bad format).
uint16_t execCommandLine(const std::string& interpreter, const std::string& dosLine, uint8_t& code);

// Runs a program with an argument list, never through the interpreter:
// words[0] is the program, looked for by name in execChildPath() (as
// written, then in lower case, then with .COM, .EXE and .BAT) or taken as
// its DOS or host path; every other word reaches it exactly as given, one
// argument each. Standard input is /dev/null, standard output stays as the
// caller left it, and standard error is read into errors (its first
// errorTextLimit bytes). Returns 0 with the exit code in code (128 plus the
// signal for a program ended by one), or the DOS EXEC error code when the
// program could not be started.
constexpr size_t errorTextLimit = 4096;
uint16_t execProgram(const std::vector<std::string>& words, uint8_t& code, std::string& errors);

// True when execProgram would start program (a words[0]) from the archiver
// adapters' folder: VELTRANO's own archivers, which take an argument list
// of any length.
bool execFindsAdapter(const std::string& program);

// True when the host file behind the DOS path is a regular file that the
// user may execute: such a file counts as a program as COM, EXE and BAT
// files do.
bool execIsProgramFile(const std::string& dosPath);
