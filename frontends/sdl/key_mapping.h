// What the PC keyboard would have sent for a key of the window's keyboard.

#pragma once

#include <SDL_scancode.h>

#include <cstdint>

// The scan code (set 1) and E0h prefix of a host key, if the PC's keyboard
// has that key; with Ctrl held, Pause is Break.
bool PcKeyFor(SDL_Scancode host, uint8_t& scanCode, bool& extended, bool ctrlHeld = false);
