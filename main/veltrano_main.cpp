// VELTRANO, the two-window file manager.
#include "main/mainloop.h"
#include "main/program.h"
#include "main/startup.h"
#include "platform/dos.h"
#include "platform/programoptions.h"
#include "windows/display.h"
#include "windows/state.h"

namespace {

const ProgramDescription veltranoProgram = {
    .name = "veltrano",
    .bit = forVeltrano,
    .argument = "COMMAND-LIST-FILE",
    .summary = "A fast, two-window, text-mode file manager.",
    .argumentHelp = "The command list file to read; COMLIST.TXT in the current directory when none is given.",
};

}  // namespace

int main(int argc, char** argv) {
  // When the options yield a status, the program ends with it and the file manager never starts.
  if (std::optional<int> status = takeProgramOptions(argc, argv, veltranoProgram)) return *status;
  // The dialog hooks and every program-wide state must hold their start values before any start-up
  // step reads them.
  resetProgramState();
  dosInitDrives();
  if (!findConfigFile(argc, argv)) return exitNoConfigFile;
  // Its false return goes unchecked because, by default, the exit hook has already ended the
  // program by then.
  configureAndStart();
  backToActiveWindow(activeState().cursorRow);
  // Installed only once the screen is up, because the handler writes its message line there.
  dosSetCriticalErrorHandler(criticalErrorHandler);
  mainLoop();
}
