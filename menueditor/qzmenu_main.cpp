// QZMENU, the application menu editor: qzmenu [menu file], APPSMENU.TXT in
// the current directory by default.
#include <cstdio>
#include <optional>
#include <string>

#include "menueditor/menueditor.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/programoptions.h"

namespace {

const ProgramDescription qzmenuProgram = {
    .name = "qzmenu",
    .bit = forQzmenu,
    .argument = "MENU-FILE",
    .summary = "The editor of VELTRANO's application menu files.",
    .argumentHelp = "The menu file to edit; APPSMENU.TXT in the current directory when none is given.",
};

}  // namespace

int main(int argc, char** argv) {
  // When the options give a status, the run ends with it before any drive setup or file reading;
  // an empty optional goes on to edit.
  if (std::optional<int> status = takeProgramOptions(argc, argv, qzmenuProgram)) return *status;
  dosInitDrives();
  // The menu is read before the terminal is opened; an empty argument stands for no argument,
  // which openMenuFile takes as APPSMENU.TXT.
  openMenuFile(argc > 1 ? argv[1] : "");
  if (!consoleOpenTerminal()) {
    std::fputs("qzmenu: needs a terminal\n", stderr);
    return exitNoTerminal;
  }
  const int status = runMenuEditor();
  // Only reached after a terminal was opened, so the no-terminal return skips it.
  consoleClose();
  return status;
}
