// The help page of each field of the menu editor's form (F1).
#pragma once

#include <span>
#include <string_view>

// The text lines of the field's page (1 to 7), without the box.
std::span<const std::string_view> menuHelpLines(int field);
// Draws the field's page as a box from row 3 down, in black on green.
void drawMenuHelp(int field);
