// The palette the VGA BIOS loads when it sets mode 13h: the 16 colours of
// the text modes, 16 greys, 216 hues in nine rings, and 8 black entries.

#pragma once

#include "display/display.h"

PaletteSnapshot Mode13DefaultPalette();
