#include "main/program.h"

#include "main/startup.h"
#include "store/store.h"
#include "ui/dialogs.h"
#include "windows/commandbar.h"
#include "windows/directory.h"
#include "windows/display.h"
#include "windows/state.h"

void resetProgramState() {
  resetContext();
  resetWindowStates();
  maxfiles = defaultMaxfiles;
  resetDialogState();
  // Dialogs hand the screen back to the command bar and the selection bar.
  dialogHooks.messageAnswered = [] { selectCommand(currentCommand); };
  dialogHooks.boxClosed = backToActiveWindow;
  currentCommand = 0;
  resetListingState();
  resetStartupHooks();
}
