// The menu file reader on arbitrary bytes, in both programs, then the menu
// editor's writer on what it read. Field sizes must hold and no written
// line may pass the line limit.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "config/appmenu.h"

namespace {

void check(bool ok) {
  if (!ok) abort();
}

void checkMenu(const AppMenu& menu) {
  check(menu.lastIndex >= -1 && menu.lastIndex < menuRecordCount(menu));
  for (int r = 0; r <= menu.lastIndex; ++r) {
    const MenuEntry& e = menu.records[r];
    check(e.name.size() == menuNameSize);
    check(e.directory.size() <= menuDirectorySize && e.command.size() <= menuCommandSize);
    check(e.prompt.size() <= menuPromptSize && e.defaultResponse.size() <= menuResponseSize);
    check(e.password.size() <= menuPasswordSize);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  AppMenu m = emptyAppMenu(MenuVariant::mainProgram);
  readAppMenuText(text, m);
  checkMenu(m);

  AppMenu e = emptyAppMenu(MenuVariant::menuEditor);
  readAppMenuText(text, e);
  checkMenu(e);
  std::string written = appMenuText(e);
  std::string_view rest = written;
  while (!rest.empty()) {
    size_t end = rest.find("\r\n");
    check(end != std::string_view::npos && end <= menuLineSize);
    rest.remove_prefix(end + 2);
  }
  AppMenu again = emptyAppMenu(MenuVariant::menuEditor);
  readAppMenuText(written, again);
  checkMenu(again);
  return 0;
}
