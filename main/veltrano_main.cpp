// VELTRANO, the two-window file manager.
#include "main/mainloop.h"
#include "main/program.h"
#include "main/startup.h"
#include "platform/dos.h"
#include "windows/display.h"
#include "windows/state.h"

int main(int argc, char** argv) {
  resetProgramState();
  dosInitDrives();
  if (!findConfigFile(argc, argv)) return exitNoConfigFile;
  configureAndStart();
  backToActiveWindow(activeState().cursorRow);
  dosSetCriticalErrorHandler(criticalErrorHandler);
  mainLoop();
}
