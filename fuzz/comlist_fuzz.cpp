// The command list reader on arbitrary bytes, in both programs, then the
// installer's writer on whatever it read. Field sizes must hold and no
// written line may pass the line limit.
//
// leftdir= and rightdir= lines change the current directory, and the host
// working directory follows it: run the fuzzer with absolute corpus paths,
// and with VELTRANO_DRIVES mapping a few scratch directories.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "config/settings.h"
#include "platform/dos.h"

namespace {

void check(bool ok) {
  if (!ok) abort();
}

void checkLines(std::string_view text) {
  while (!text.empty()) {
    size_t end = text.find("\r\n");
    check(end != std::string_view::npos && end <= commandListLineSize);
    check(text.substr(0, end).find_first_of("\r\n") == std::string_view::npos);
    text.remove_prefix(end + 2);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool drives = (dosInitDrives(), true);
  (void)drives;
  std::string_view text(reinterpret_cast<const char*>(data), size);

  Settings m = defaultSettings(ConfigVariant::mainProgram);
  readCommandListText(text, m);
  check(m.tempdir.size() <= mainTempdirSize && m.tempdir.back() == '\\');
  check(m.arcext.size() <= arcextSize && m.filemask.size() <= filemaskSize);
  for (const std::string* command : {&m.listcmd, &m.editcmd, &m.packcmd, &m.unpackcmd})
    check(command->size() <= commandSize);
  check(m.apps.size() <= mainAppsSize && m.zipcoment.size() <= zipcomentSize);
  check(m.leftdir.size() <= dirSize && m.rightdir.size() <= dirSize);
  check(m.extcmd.size() <= mainExtcmdLimit);
  for (const std::string& e : m.extcmd) check(e.size() <= extcmdSize);
  check(m.maxfiles >= 100);
  check(m.activeFeatures >= 0 && m.activeFeatures <= featureCount);

  Settings i = defaultSettings(ConfigVariant::installer);
  readCommandListText(text, i);
  check(i.tempdir.size() <= installerTempdirSize && i.apps.size() <= installerAppsSize);
  check(i.extcmd.size() <= installerExtcmdLimit);
  std::string written = commandListText(i);
  checkLines(written);
  Settings again = defaultSettings(ConfigVariant::installer);
  readCommandListText(written, again);
  return 0;
}
