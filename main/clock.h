// The clock (Shift-F9): the date and time on the message row, kept running
// until a key or a click.
#pragma once

#include "platform/localtime.h"

constexpr int clockTextLength = 24;
constexpr int clockColumn = 10;

// "Sat Dec 12 15:19:14 2026": weekday, month, the day right-aligned in three
// columns, the time and the year. text holds clockTextLength + 1 bytes.
void formatClockText(const LocalTime& time, char* text);

// Rewrites, at clockColumn plus its position on the message row, every
// character of now that differs from shown, and makes shown equal to now.
void updateClockText(char* shown, const char* now);

void showClock();
