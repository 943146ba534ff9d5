// The input decoder meets arbitrary terminal bytes: it must decode them in
// any split into reads to the same events, never hold bytes past its time
// limit (but for an unfinished paste), never let a control character into
// a paste, and never report a mouse cell at a negative position.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/keydecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // The first byte picks the terminal and where the input is cut.
  auto flavour = static_cast<TermFlavour>(data[0] % 3);
  bool utf8 = data[0] & 4;
  std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  size_t cut = data[0] % bytes.size();

  KeyDecoder whole;
  whole.flavour = flavour;
  whole.utf8 = utf8;
  std::vector<InputEvent> expected;
  decoderFeed(whole, bytes, 1000, expected);
  decoderExpire(whole, 2000, expected);

  KeyDecoder split = KeyDecoder{};
  split.flavour = flavour;
  split.utf8 = utf8;
  std::vector<InputEvent> got;
  decoderFeed(split, bytes.substr(0, cut), 1000, got);
  decoderFeed(split, bytes.substr(cut), 1001, got);
  decoderExpire(split, 2000, got);

  // Only an unfinished paste may keep bytes: the start of its end marker.
  const auto holdsTooMuch = [](const KeyDecoder& d) { return !d.pending.empty() && !(d.pasting && d.pending.size() < 6); };
  if (holdsTooMuch(whole) || holdsTooMuch(split) || got != expected) std::abort();
  for (const InputEvent& event : got) {
    if (event.isPaste && event.paste.size() > maxPaste) std::abort();
    for (const char c : event.paste)
      if (static_cast<uint8_t>(c) < 0x20 || c == 0x7F) std::abort();  // a control character would act as a key
  }
  for (const InputEvent& event : got) {
    if (event.isMouse && (event.mouse.row < 0 || event.mouse.col < 0)) std::abort();
  }
  return 0;
}
