// The key codes every program reads (named with the key type in the
// platform, whose decoder makes them), and the case folding the programs
// apply to typed letters.
#pragma once

#include "platform/keycodes.h"

// A lower-case letter's key as its capital; every other key unchanged.
constexpr KeyCode foldKey(KeyCode key) {
  return key >= 'a' && key <= 'z' ? static_cast<KeyCode>(key - 'a' + 'A') : key;
}
