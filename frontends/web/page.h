// The C++ side of the web page: what the advert's machine hands the page
// and how it gives the browser back control. The JavaScript side is in
// page.js; these are the only calls between the two.

#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "frontends/render/picture_scaler.h"
#include "frontends/texts/texts.h"

namespace page {

// Shows w x h RGBA pixels (row-major, 4 bytes each) as the page's canvas,
// which is that size, where they changed: the part `changed`, the rest
// being as last shown. Called at most once per animation frame, with the
// newest picture.
void Present(const uint8_t* rgba, int w, int h, const PictureRect& changed);

// Whether the page scales the picture itself, on the GPU: then it takes
// the source picture and the scaler's taps (PlanScaling, PresentSource)
// instead of a canvas of pixels (Present).
bool ScalesItself();

// The picture's place in a canvas of canvasW x canvasH and the taps of its
// columns and rows, 4 bytes each (the first source pixel, low byte then
// high, the step to the second, the second's weight out of 256), for a
// source of sourceW x sourceH.
void PlanScaling(int canvasW, int canvasH, const PictureRect& rect, const uint8_t* columns,
                 const uint8_t* rows, int sourceW, int sourceH);

// Shows the source picture, sourceW x sourceH palette indices, through its
// 256 colors (RGBA, 4 bytes each), as last planned.
void PresentSource(const uint8_t* indices, int sourceW, int sourceH, const uint8_t* colors);

// Returns at the browser's next animation frame, the page having gone on
// meanwhile: the only place the program lets go of control.
void WaitForAnimationFrame();

// Returns after `milliseconds`, the page having gone on meanwhile, with no
// animation frame asked for: for waits when nothing moves.
void WaitMilliseconds(double milliseconds);

// Whether the key (its KeyboardEvent.code, and whether Ctrl or Meta is
// held) is the browser's own, which the page leaves to it: the page's one
// rule, also for the keys before the program runs.
bool BrowsersKey(const char* code, bool ctrl, bool meta);

// The program takes the page's keys from now on. Returns the code (as
// KeyboardEvent.code names it) of a key pressed before, "Space" for a tap,
// or "" when none came.
std::string Started();

// Returns once the page's user asks for the advert to play.
void WaitForPlay();

// Whether the end screen's user has done nothing for a while (a minute:
// no key, tap or pointer movement), so that it may rest.
bool RestDue();

// Returns once the user does something again, the page having gone on
// meanwhile with nothing asked of it.
void RestUntilActivity();

// Hands the page text the program wrote to standard output, as UTF-8.
void StandardOutput(const char* utf8, size_t size);

// Tells the page that the program has ended, with its exit code.
void Ended(int code);

// Tells the page of a mistake in its address (such as a bad step number).
void Refused(const char* message);

// The words the page was given for the advert, as a texts file gives them
// (from its address, or carried in the page where advert-make wrote it),
// not yet checked; nothing where it was given none.
std::optional<BoardTexts> GivenTexts();

}  // namespace page
