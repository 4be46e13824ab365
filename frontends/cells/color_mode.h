// The ways the terminal's picture is coloured (cell_picture.h): the VGA's
// palette indices, the terminal's palette redefined as the DAC's changes;
// 24-bit colours; the nearest of the 256 colours most terminals have (the
// 6 x 6 x 6 cube and the grey ramp); or the nearest of the 16 that every
// colour terminal has. Its own header, so that the command line can name
// them without the encoder.

#pragma once

enum class ColorMode { kPalette, kDirect, kCube256, kBasic16 };
