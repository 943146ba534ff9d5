// The input decoder: bytes from the terminal and the time they arrived in,
// BIOS key codes and mouse events out. It knows the sequences of xterm,
// tmux/screen, rxvt and the Linux console, the kitty keyboard protocol
// (CSI u), xterm's modifyOtherKeys (CSI 27;m;k~), and SGR and X10 mouse
// reports. A lone Esc is told from the start of a sequence by time: it is
// held until escDelayMs pass without the sequence going on, so the answer
// never depends on how the bytes were split into reads.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"

// A key, a mouse event, or a bracketed paste: its text in code page 437
// with line ends and other control characters dropped.
struct InputEvent {
  bool isMouse = false;
  KeyCode key = 0;
  MouseEvent mouse;
  bool isPaste = false;
  std::string paste;
  bool operator==(const InputEvent&) const = default;
};

// The most of one paste that is kept: far more than any field holds.
constexpr size_t maxPaste = 4096;

// Which terminal sends the keys; they differ only in the few sequences that
// mean different keys on different terminals (ESC [ 23~ to 34~).
enum class TermFlavour : uint8_t { xterm, rxvt, linux };

struct KeyDecoder {
  int escDelayMs = 25;
  bool utf8 = true;  // else bytes 80h-FFh are Latin-1
  TermFlavour flavour = TermFlavour::xterm;
  std::string pending;       // bytes of an unfinished sequence
  uint64_t lastByteMs = 0;   // when the last pending byte arrived
  uint8_t mouseButtons = 0;  // held buttons, from press and release reports
  bool pasting = false;      // inside a bracketed paste
  std::string pasted;        // its bytes so far
};

// Decodes bytes that arrived at nowMs, appending complete keys and mouse
// events to out.
void decoderFeed(KeyDecoder& decoder, std::string_view bytes, uint64_t nowMs,
                 std::vector<InputEvent>& out);
// Ends an unfinished sequence whose time is up (a lone Esc becomes Esc).
void decoderExpire(KeyDecoder& decoder, uint64_t nowMs, std::vector<InputEvent>& out);
// Milliseconds until decoderExpire has something to do, or -1 when nothing
// is pending.
int decoderTimeoutMs(const KeyDecoder& decoder, uint64_t nowMs);
// The time limit from the VELTRANO_ESCDELAY setting (default 25 ms).
int escDelayFromEnv();

// Decoded input waiting for the program. Motion that changes no button
// folds into the motion just before it, so a program busy elsewhere does
// not come back to a backlog of moves; presses, releases and wheel
// notches, and where they happened, are all kept.
struct InputQueue {
  std::deque<InputEvent> events;
  uint8_t lastButtons = 0;  // buttons after the last mouse event queued
  bool lastIsMotion = false;
};
void queueInput(InputQueue& queue, const InputEvent& event);
