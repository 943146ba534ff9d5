// From the command line to the first drawn screen, the critical-error
// handler, and the end of the program.
#pragma once

#include <cstdint>

// Where the start-up lines go, how the full-screen display opens and how the
// program ends. By default lines go to standard output (code page 437 shown
// as UTF-8), the display is the terminal and the end is exit(); tests put
// their own functions here (a headless console, an exit that returns, which
// makes the routines below return at once).
struct StartupHooks {
  void (*print)(const char* text);
  void (*exit)(int code);
  bool (*openScreen)();
};
extern StartupHooks startupHooks;
void resetStartupHooks();

// Exit code when there is no terminal to run on.
constexpr int exitNoTerminal = 2;

// The command list file to read: the one the first argument names (it
// must exist: exit 1 with a message otherwise), else COMLIST.TXT in the
// current directory when there is one. Returns false when the program ended.
bool findConfigFile(int argc, char** argv);

// Settings read, temporary directory made, record store allocated, screen
// taken over, both windows read and drawn. The start-up lines reach the
// terminal before the full-screen display opens; a second run (reconfigure)
// expects its caller to have handed the terminal back with consoleSuspend.
// Returns false when the program ended (tests only).
bool configureAndStart();

// Installed as the DOS critical-error handler once the screen is up.
void criticalErrorHandler(int drive, uint16_t error);

// After the quit question: screen and directory back to the user, the
// directory handed to the shell for Ctrl-Q, the store released, exit 0.
void quitProgram(bool stayInActiveDir);
