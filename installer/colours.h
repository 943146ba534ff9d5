// The installer's colour screen: the 128 colours of the palette, the 15
// colour topics, and a sample of VELTRANO's screen in the colours chosen.
#pragma once

#include "config/settings.h"

// Runs the colour screen over settings' colour slots until F3 (keep the
// colours) or F5 (every slot back as it was). The caller draws its own
// screen again afterwards.
//
// A slot read with the blink bit set (128 to 255) is marked at the palette
// cell of its low seven bits and keeps its value until an arrow key moves
// it; the move drops the blink bit, as the palette has no blinking colours.
void installColours(Settings& settings);

