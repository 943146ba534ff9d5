// VELTRANO, the two-window file manager.
#include "main/dialogs.h"
#include "main/mainloop.h"
#include "main/program.h"
#include "main/startup.h"
#include "platform/dos.h"
#include "store/record.h"
#include "windows/display.h"

int main(int argc, char** argv) {
  dosInitDrives();
  if (!findConfigFile(argc, argv)) return exitNoConfigFile;
  configureAndStart();
  backToActiveWindow(activeState().cursorRow);
  dosSetCriticalErrorHandler(criticalErrorHandler);
  mainLoop();
}
