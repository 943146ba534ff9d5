// Numeric settings of the platform from the environment.
#pragma once

// The decimal value of the variable, clamped to [low, high]; `fallback` when
// it is unset, empty or not a number.
long envKnob(const char* name, long fallback, long low, long high);
