// QZINST, the full-screen installer of VELTRANO's command list file.
#include <cstdio>

#include "installer/form.h"
#include "platform/dos.h"
#include "platform/programoptions.h"
#include "screen/screen.h"

namespace {

const ProgramDescription qzinstProgram = {
    .name = "qzinst",
    .bit = forQzinst,
    .argument = "COMMAND-LIST-FILE",
    .summary = "The full-screen installer of VELTRANO's command list file.",
    .argumentHelp = "The command list file to edit; COMLIST.TXT in the current directory when none is given.",
};

}  // namespace

int main(int argc, char** argv) {
  // Options that end the run, such as a help request, return their status here before any drive or
  // screen setup.
  if (std::optional<int> status = takeProgramOptions(argc, argv, qzinstProgram)) return *status;
  dosInitDrives();
  // Without an argument loadInstaller gets a null pointer, so the file is read before the terminal
  // opens.
  loadInstaller(argc > 1 ? argv[1] : nullptr);
  if (!consoleOpenTerminal()) {
    std::fprintf(stderr, "qzinst: no terminal\n");
    return 1;
  }
  // The form programs' own screen: 25 rows of 80 columns.
  screen.formVariant = true;
  initScreen();
  // The fixed size is set after initScreen, so setLineMode and the form use 25 rows, whatever
  // initScreen chose.
  screen.screenRows = 25;
  screen.screenCols = 80;
  setLineMode();
  fullScreenWindow();
  drawForm();
  runForm();
  // The whole screen is cleared before the console closes.
  fullScreenWindow();
  screen.textAttr = 0x07;
  clearWindow();
  consoleClose();
  return 0;
}
