/*
 * Holds the main program's settings, start-up facts and application menu as shared globals, and
 * checks whether a command key's feature has been switched off.
 */
#include "windows/context.h"

#include "ui/dialogs.h"

Settings settings = defaultSettings(ConfigVariant::mainProgram);
ProgramState program;
AppMenu appMenu = emptyAppMenu(MenuVariant::mainProgram);

bool isFeatureOff(KeyCode key) {
  for (int i = 0; i < featureCount; ++i) {
    if (featureKeys[i] != key) continue;
    // Only the first featureKeys entry equal to key decides; a key that is in no entry is never
    // reported off.
    if (!settings.featureOff[i]) return false;
    messageLine("This feature has been deactivated.  Press any key to continue.", true);
    return true;
  }
  return false;
}

void resetContext() {
  settings = defaultSettings(ConfigVariant::mainProgram);
  program = ProgramState{};
  appMenu = emptyAppMenu(MenuVariant::mainProgram);
  palette = &settings.colors;
}
