#include "main/program.h"

#include "launch/runcommand.h"
#include "main/mainloop.h"
#include "main/startup.h"
#include "screen/screen.h"
#include "store/store.h"
#include "ui/dialogs.h"
#include "windows/commandbar.h"
#include "windows/directory.h"
#include "windows/display.h"
#include "windows/sorting.h"
#include "windows/state.h"
#include "windows/superdir.h"

void resetProgramState() {
  resetScreenState();
  resetDialogState();
  // Dialogs hand the screen back to the command bar and the selection bar.
  dialogHooks.messageAnswered = [] { selectCommand(currentCommand); };
  dialogHooks.boxClosed = backToActiveWindow;
  resetContext();
  resetStoreState();
  resetWindowStates();
  resetSortState();
  resetTreeState();
  resetCommandState();
  currentCommand = 0;
  resetListingState();
  resetMainLoopState();
  resetStartupHooks();
  // The file commands' archive routes run their lines through runCommand.
  installArchiverRunner();
}
