// QZMENU, the application menu editor: qzmenu [menu file], APPSMENU.TXT in
// the current directory by default.
#include <cstdio>
#include <string>

#include "menueditor/menueditor.h"
#include "platform/console.h"
#include "platform/dos.h"

int main(int argc, char** argv) {
  dosInitDrives();
  openMenuFile(argc > 1 ? argv[1] : "");
  if (!consoleOpenTerminal()) {
    std::fputs("qzmenu: needs a terminal\n", stderr);
    return exitNoTerminal;
  }
  const int status = runMenuEditor();
  consoleClose();
  return status;
}
