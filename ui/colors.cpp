/*
 * Holds the one table pointer the shared drawing routines read, starting at defaultColors.
 */
#include "ui/colors.h"

const ColorTable* palette = &defaultColors;
