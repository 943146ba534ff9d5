#include "platform/keydecoder.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "platform/cp437.h"

namespace {

// Keys with BIOS scan codes that differ by modifier.
enum KeyId { kUp, kDown, kLeft, kRight, kHome, kEnd, kPgUp, kPgDn, kIns, kDel, kF1 };

// Scan codes of each key plain, with Shift, Ctrl and Alt, as the PC
// keyboard gives them (the grey cursor keys ignore Shift).
constexpr uint8_t scanCodes[][4] = {
    {0x48, 0x48, 0x8D, 0x98},  // Up
    {0x50, 0x50, 0x91, 0xA0},  // Down
    {0x4B, 0x4B, 0x73, 0x9B},  // Left
    {0x4D, 0x4D, 0x74, 0x9D},  // Right
    {0x47, 0x47, 0x77, 0x97},  // Home
    {0x4F, 0x4F, 0x75, 0x9F},  // End
    {0x49, 0x49, 0x84, 0x99},  // PgUp
    {0x51, 0x51, 0x76, 0xA1},  // PgDn
    {0x52, 0x52, 0x92, 0xA2},  // Ins
    {0x53, 0x53, 0x93, 0xA3},  // Del
    {0x3B, 0x54, 0x5E, 0x68},  // F1
    {0x3C, 0x55, 0x5F, 0x69},  // F2
    {0x3D, 0x56, 0x60, 0x6A},  // F3
    {0x3E, 0x57, 0x61, 0x6B},  // F4
    {0x3F, 0x58, 0x62, 0x6C},  // F5
    {0x40, 0x59, 0x63, 0x6D},  // F6
    {0x41, 0x5A, 0x64, 0x6E},  // F7
    {0x42, 0x5B, 0x65, 0x6F},  // F8
    {0x43, 0x5C, 0x66, 0x70},  // F9
    {0x44, 0x5D, 0x67, 0x71},  // F10
    {0x85, 0x87, 0x89, 0x8B},  // F11
    {0x86, 0x88, 0x8A, 0x8C},  // F12
};

// Scan codes of Alt with the letters a-z and the digits 1-9, 0.
constexpr uint8_t altLetterScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                       0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                       0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

constexpr uint8_t shiftBit = 1, altBit = 2, ctrlBit = 4;

// Modifier bits from a CSI modifier parameter (1 + bits; caps and num lock
// and the rarer modifiers are ignored).
uint8_t modifierBits(int param) { return param > 1 ? static_cast<uint8_t>((param - 1) & 7) : 0; }

KeyCode extendedKey(int key, uint8_t mods) {
  int column = (mods & ctrlBit) ? 2 : (mods & altBit) ? 3 : (mods & shiftBit) ? 1 : 0;
  return static_cast<KeyCode>(scanCodes[key][column] << 8);
}

int altCharKey(int ch) {
  if (ch >= 'a' && ch <= 'z') return altLetterScan[ch - 'a'] << 8;
  if (ch >= 'A' && ch <= 'Z') return altLetterScan[ch - 'A'] << 8;
  if (ch >= '1' && ch <= '9') return (0x78 + ch - '1') << 8;
  if (ch == '0') return keyAlt0;
  if (ch == '-') return keyAltMinus;
  if (ch == '=') return keyAltEquals;
  return -1;
}

// A character key with modifiers, as the kitty protocol and modifyOtherKeys
// report it: code is the Unicode value of the unshifted key. Returns -1 for
// keys with no PC code.
int characterKey(int code, uint8_t mods) {
  bool ctrl = mods & ctrlBit, alt = mods & altBit, shift = mods & shiftBit;
  switch (code) {
    case keyEnter: return ctrl ? keyCtrlEnter : keyEnter;
    case keyTab: return shift ? keyShiftTab : ctrl ? keyCtrlTab : keyTab;
    case keyEsc: return keyEsc;
    case keyBackspace:
    case keyCtrlBackspace: return ctrl ? keyCtrlBackspace : alt ? keyAltBackspace : keyBackspace;
    case 57414: return ctrl ? keyCtrlEnter : keyEnter;  // keypad Enter
    default: break;
  }
  if (alt) {
    int key = altCharKey(code);
    if (key >= 0) return key;
  }
  if (code >= 'a' && code <= 'z') return ctrl ? code - 'a' + 1 : shift ? code - 32 : code;
  if (code >= 'A' && code <= 'Z') return ctrl ? code - 'A' + 1 : code;
  if (ctrl) {
    switch (code) {
      case '@': case '2': case ' ': return keyCtrl2;
      case '[': return keyEsc;
      case '\\': return 28;
      case ']': return 29;
      case '^': case '6': return 30;
      case '_': case '-': return 31;
      default: break;
    }
  }
  if (code < 32 || code >= 57344) return -1;  // kitty's private keys
  int ch = unicodeToCp437(static_cast<char32_t>(code));
  return ch >= 32 ? ch : -1;
}

// Numbered keys ESC [ n ~. Returns the key id, or -1.
int tildeKey(int number, TermFlavour flavour, uint8_t& mods) {
  switch (number) {
    case 1: case 7: return kHome;
    case 2: return kIns;
    case 3: return kDel;
    case 4: case 8: return kEnd;
    case 5: return kPgUp;
    case 6: return kPgDn;
    case 11: case 12: case 13: case 14: case 15: return kF1 + number - 11;
    case 17: case 18: case 19: case 20: case 21: return kF1 + 5 + number - 17;
    default: break;
  }
  // Beyond F10 the terminals disagree: the Linux console numbers Shift-F1
  // to F8 from 25, rxvt counts Shift-F1 and F2 as F11 and F12.
  static constexpr int shifted[] = {23, 24, 25, 26, 28, 29, 31, 32, 33, 34};
  for (int i = 0; i < 10; ++i) {
    if (shifted[i] != number) continue;
    if (flavour == TermFlavour::linux) {
      if (i < 2) return kF1 + 10 + i;  // F11, F12
      mods |= shiftBit;
      return kF1 + i - 2;
    }
    if (flavour == TermFlavour::xterm && i < 2) return kF1 + 10 + i;
    mods |= shiftBit;
    return kF1 + i;
  }
  return -1;
}

// Keys named by a final letter: ESC [ A, ESC O P, ESC [ 1;5D ...
int letterKey(char final) {
  switch (final) {
    case 'A': return kUp;
    case 'B': return kDown;
    case 'C': return kRight;
    case 'D': return kLeft;
    case 'H': return kHome;
    case 'F': return kEnd;
    case 'P': case 'Q': case 'R': case 'S': return kF1 + final - 'P';
    default: return -1;
  }
}

struct Decoding {
  KeyDecoder& decoder;
  std::vector<InputEvent>& out;
  void key(int code) {
    if (code >= 0) out.push_back(InputEvent{.key = static_cast<KeyCode>(code)});
  }
  void mouse(int row, int col, int8_t wheel = 0) {
    out.push_back(InputEvent{.isMouse = true,
                             .mouse = {.row = row < 0 ? 0 : row,
                                       .col = col < 0 ? 0 : col,
                                       .buttons = decoder.mouseButtons,
                                       .wheel = wheel}});
  }
};

constexpr uint8_t buttonBits[3] = {mouseLeft, mouseMiddle, mouseRight};

// One mouse report: button code as xterm encodes it (low two bits the
// button, +32 for motion, +64 for the wheel), release known or not.
void mouseReport(Decoding& d, int code, bool release, int row, int col) {
  int button = code & 3;
  if (code & 64) {
    // Wheel up and down; 2 and 3 are the sideways wheel, which no list uses.
    if (button < 2 && !release) d.mouse(row, col, button == 0 ? -1 : 1);
    return;
  }
  uint8_t& held = d.decoder.mouseButtons;
  if (button == 3) {
    held = 0;  // X10 release, or motion with no button down
  } else if (release) {
    held = static_cast<uint8_t>(held & ~buttonBits[button]);
  } else {
    held |= buttonBits[button];
  }
  d.mouse(row, col);
}

constexpr size_t needMore = 0;
constexpr size_t maxSequence = 64;
constexpr int pasteStart = 200;
constexpr std::string_view pasteEnd = "\x1b[201~";

// One character at s[0], a byte 80h-FFh: UTF-8, or Latin-1 where the
// terminal's locale is not UTF-8. Returns the bytes it takes, or needMore
// when s ends inside it; code is its code page 437 code, -1 when the code
// page lacks it or the bytes are no character.
size_t highChar(std::string_view s, bool utf8, int& code) {
  code = -1;
  auto lead = static_cast<uint8_t>(s[0]);
  if (!utf8) {
    code = unicodeToCp437(lead);
    return 1;
  }
  size_t length = lead >= 0xF0 && lead < 0xF5 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (length == 0 || lead >= 0xF5) return 1;  // not a lead byte
  char32_t ch = lead & (0x3F >> (length - 1));
  for (size_t k = 1; k < length; ++k) {
    if (k >= s.size()) return needMore;
    auto next = static_cast<uint8_t>(s[k]);
    if ((next & 0xC0) != 0x80) return 1;
    ch = (ch << 6) | (next & 0x3F);
  }
  bool overlong = (length == 3 && ch < 0x800) || (length == 4 && ch < 0x10000);
  if (!overlong) code = unicodeToCp437(ch);
  return length;
}

// The text of a paste: characters of code page 437 without the control
// characters, so that no line end or Esc of it can act as a key.
std::string pasteText(std::string_view bytes, bool utf8) {
  std::string text;
  for (size_t i = 0; i < bytes.size() && text.size() < maxPaste;) {
    const auto lead = static_cast<uint8_t>(bytes[i]);
    if (lead < 0x80) {
      if (lead >= 0x20 && lead != 0x7F) text += static_cast<char>(lead);
      ++i;
      continue;
    }
    int code = -1;
    const size_t used = highChar(bytes.substr(i), utf8, code);
    if (used == needMore) break;  // a character cut short by the paste's end
    if (code >= 0) text += static_cast<char>(code);
    i += used;
  }
  return text;
}

// Inside a paste: its bytes up to the end marker, which makes the paste
// event. Returns the bytes used, or needMore when the marker has not come
// yet (a part of it at the end waits for the rest). Time never ends a
// paste: what follows its start is text until the terminal ends it.
size_t decodePaste(Decoding& d, std::string_view s) {
  KeyDecoder& decoder = d.decoder;
  const size_t end = s.find(pasteEnd);
  size_t take = end == std::string_view::npos ? s.size() : end;
  if (end == std::string_view::npos) {
    // Keep back what could be the start of the marker.
    for (size_t keep = std::min(s.size(), pasteEnd.size() - 1); keep > 0; --keep)
      if (pasteEnd.substr(0, keep) == s.substr(s.size() - keep)) {
        take = s.size() - keep;
        break;
      }
  }
  // Bytes past what a paste keeps are dropped, four to a character at most.
  const size_t room = maxPaste * 4 - std::min(decoder.pasted.size(), maxPaste * 4);
  decoder.pasted.append(s.substr(0, std::min(take, room)));
  if (end == std::string_view::npos) return take == 0 ? needMore : take;
  d.out.push_back(InputEvent{.isPaste = true, .paste = pasteText(decoder.pasted, decoder.utf8)});
  decoder.pasting = false;
  decoder.pasted.clear();
  return end + pasteEnd.size();
}

// Pre: s[0] is ESC and s[1] is '['. Returns the bytes used, or needMore.
size_t decodeCsi(Decoding& d, std::string_view s) {
  size_t j = 2;
  if (j >= s.size()) return needMore;
  if (s[j] == '[') {  // Linux console F1-F5: ESC [ [ A..E
    if (j + 1 >= s.size()) return needMore;
    char f = s[j + 1];
    if (f >= 'A' && f <= 'E') d.key(extendedKey(kF1 + f - 'A', 0));
    return j + 2;
  }
  if (s[j] == 'M') {  // X10 mouse: three bytes, each value + 32
    if (j + 3 >= s.size()) return needMore;
    int code = static_cast<uint8_t>(s[j + 1]) - 32;
    int col = static_cast<uint8_t>(s[j + 2]) - 33;
    int row = static_cast<uint8_t>(s[j + 3]) - 33;
    mouseReport(d, code, false, row, col);
    return j + 4;
  }
  char prefix = 0;
  if (s[j] == '<' || s[j] == '>' || s[j] == '?' || s[j] == '=') prefix = s[j++];
  // Parameters: numbers separated by ';', sub-parameters after ':' (kitty)
  // are skipped.
  int params[4] = {0, 0, 0, 0};
  int count = 0;
  bool sub = false;
  bool any = false;
  for (;; ++j) {
    // Past any real sequence: drop it, at the same byte however it was read.
    if (j >= maxSequence) return j;
    if (j >= s.size()) return needMore;
    char c = s[j];
    if (c >= '0' && c <= '9') {
      any = true;
      if (!sub && count < 4 && params[count] < 100000) params[count] = params[count] * 10 + (c - '0');
    } else if (c == ';') {
      if (count < 4) ++count;
      sub = false;
    } else if (c == ':') {
      sub = true;
    } else {
      break;
    }
  }
  if (any || count > 0) ++count;
  char final = s[j];
  size_t used = j + 1;
  if (static_cast<uint8_t>(final) < 0x20 || final == 0x7F) return j;  // broken: drop it
  if (prefix == '<') {
    if (final == 'M' || final == 'm') mouseReport(d, params[0], final == 'm', params[2] - 1, params[1] - 1);
    return used;
  }
  if (prefix) return used;  // replies to queries we never make
  uint8_t mods = modifierBits(count >= 2 ? params[1] : 1);
  switch (final) {
    case '~':
      if (params[0] == pasteStart) {
        d.decoder.pasting = true;
        d.decoder.pasted.clear();
      } else if (params[0] == 27 && count >= 3) {  // modifyOtherKeys: 27;mods;code
        d.key(characterKey(params[2], modifierBits(params[1])));
      } else {
        int key = tildeKey(params[0], d.decoder.flavour, mods);
        if (key >= 0) d.key(extendedKey(key, mods));
      }
      return used;
    case 'u': d.key(characterKey(params[0], mods)); return used;
    case 'Z': d.key(keyShiftTab); return used;
    // rxvt: Shift ($), Ctrl (^) and Ctrl-Shift (@) on numbered keys.
    case '$': case '^': case '@': {
      uint8_t rxvtMods = final == '$' ? shiftBit : ctrlBit;
      int key = tildeKey(params[0], d.decoder.flavour, rxvtMods);
      if (key >= 0) d.key(extendedKey(key, rxvtMods));
      return used;
    }
    case 'a': case 'b': case 'c': case 'd':  // rxvt Shift-arrows
      d.key(extendedKey(letterKey(static_cast<char>(final - 32)), 0));
      return used;
    default: {
      int key = letterKey(final);
      if (key >= 0) d.key(extendedKey(key, mods));
      return used;
    }
  }
}

// Pre: s[0] is ESC and s[1] is 'O'.
size_t decodeSs3(Decoding& d, std::string_view s) {
  size_t j = 2;
  int mods = 0;
  // Old xterms put the modifier here: ESC O 5 P.
  for (; j < s.size() && s[j] >= '0' && s[j] <= '9'; ++j)
    if (mods < 100000) mods = mods * 10 + (s[j] - '0');  // a long run of digits means nothing
  if (j >= s.size()) return needMore;
  char final = s[j];
  if (final >= 'a' && final <= 'd') {  // rxvt Ctrl-arrows
    d.key(extendedKey(letterKey(static_cast<char>(final - 32)), ctrlBit));
  } else if (final == 'M') {
    d.key(13);  // keypad Enter
  } else if (final >= 'j' && final <= 'y') {
    static constexpr char keypad[] = "*+,-./0123456789";
    d.key(keypad[final - 'j']);
  } else {
    int key = letterKey(final);
    if (key >= 0) d.key(extendedKey(key, modifierBits(mods)));
  }
  return j + 1;
}

// Pre: s[0] is 80h-FFh. A character outside code page 437 is dropped.
size_t decodeHigh(Decoding& d, std::string_view s) {
  int code = -1;
  const size_t used = highChar(s, d.decoder.utf8, code);
  if (code >= 0) d.key(code);
  return used;
}

size_t decodeOne(Decoding& d, std::string_view s) {
  auto b = static_cast<uint8_t>(s[0]);
  if (b == 0x1B) {
    if (s.size() < 2) return needMore;
    char next = s[1];
    if (next == '[') return decodeCsi(d, s);
    if (next == 'O') return decodeSs3(d, s);
    int alt = altCharKey(next);
    if (alt >= 0) {
      d.key(alt);
      return 2;
    }
    d.key(keyEsc);
    return 1;
  }
  if (b >= 0x80) return decodeHigh(d, s);
  switch (b) {
    case 0x00: d.key(keyCtrl2); break;  // Ctrl-@, as the PC keyboard's Ctrl-2
    case 0x7F: case 0x08: d.key(keyBackspace); break;
    default: d.key(b); break;
  }
  return 1;
}

// Decodes what is pending. When the time for the sequence is up, an
// unfinished one gives up its first byte: a lone ESC becomes Esc, a broken
// UTF-8 lead byte is dropped, and the rest is decoded afresh; ESC O and
// ESC [ alone are Alt-O and Alt-[.
void decodePending(KeyDecoder& decoder, std::vector<InputEvent>& out, bool timeUp) {
  Decoding d{decoder, out};
  size_t i = 0;
  while (i < decoder.pending.size()) {
    std::string_view rest(decoder.pending.data() + i, decoder.pending.size() - i);
    if (decoder.pasting) {
      const size_t used = decodePaste(d, rest);
      if (used == needMore) break;
      i += used;
      continue;
    }
    size_t used = decodeOne(d, rest);
    if (used == needMore) {
      if (!timeUp) break;
      if (rest == "\x1bO" || rest == "\x1b[") {
        // Nothing followed: Alt-O or Alt-[, not a sequence.
        d.key(rest[1] == 'O' ? keyAltO : keyAltLeftBracket);
        used = 2;
      } else {
        if (rest[0] == 0x1B) d.key(keyEsc);
        used = 1;
      }
    }
    i += used;
  }
  decoder.pending.erase(0, i);
}

}  // namespace

void decoderFeed(KeyDecoder& decoder, std::string_view bytes, uint64_t nowMs,
                 std::vector<InputEvent>& out) {
  if (bytes.empty()) return;
  decoder.pending.append(bytes);
  decoder.lastByteMs = nowMs;
  decodePending(decoder, out, false);
}

void decoderExpire(KeyDecoder& decoder, uint64_t nowMs, std::vector<InputEvent>& out) {
  if (!decoder.pending.empty() && decoderTimeoutMs(decoder, nowMs) == 0) decodePending(decoder, out, true);
}

int decoderTimeoutMs(const KeyDecoder& decoder, uint64_t nowMs) {
  if (decoder.pending.empty() || decoder.pasting) return -1;
  uint64_t deadline = decoder.lastByteMs + static_cast<uint64_t>(decoder.escDelayMs);
  return nowMs >= deadline ? 0 : static_cast<int>(deadline - nowMs);
}

int escDelayFromEnv() {
  const char* text = std::getenv("VELTRANO_ESCDELAY");
  if (!text || !*text) return 25;
  char* end = nullptr;
  long ms = std::strtol(text, &end, 10);
  if (*end != '\0' || ms < 0 || ms > 10000) return 25;
  return static_cast<int>(ms);
}

void queueInput(InputQueue& queue, const InputEvent& event) {
  if (!event.isMouse) {
    queue.events.push_back(event);
    return;
  }
  bool motion = event.mouse.buttons == queue.lastButtons && event.mouse.wheel == 0;
  queue.lastButtons = event.mouse.buttons;
  if (motion && queue.lastIsMotion && !queue.events.empty() && queue.events.back().isMouse) {
    queue.events.back() = event;
    return;
  }
  queue.events.push_back(event);
  queue.lastIsMotion = motion;
}
