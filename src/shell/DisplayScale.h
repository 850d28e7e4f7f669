// The display scale: the game's picture shown at 1, 2 or 3 screen pixels per
// game pixel, so that its fixed-pitch text stays sharp on a dense screen.
//
// The game sees only game pixels: its client size is the window's divided by
// the scale (rounded down; the few screen pixels left over at the right and
// bottom edges stay black), and the pointer is divided the same way before
// the game sees it. Nothing here needs a window.
#pragma once

#include <cstdint>

namespace displayscale {

constexpr int32_t kMin = 1, kMax = 3;
// The screen density the game's pixels were drawn for.
constexpr float kBaseDpi = 96.0f;

// The scale for a screen of this density (dots per inch; 0 or less when it
// is unknown) and size in screen pixels: the whole number nearest the
// density's factor, rounding 1.75 up and 1.5 down, so a screen a little
// denser than usual keeps single pixels; never so large that the smallest
// game window would not fit on the screen.
int32_t forDisplay(float dpi, int32_t screenW, int32_t screenH);

// Screen pixels to game pixels and back. Division rounds towards minus
// infinity, so that a pointer just left of or above the window (while a
// button is held) stays outside the game's picture too.
int32_t toGame(int32_t screen, int32_t scale);
int32_t toScreen(int32_t game, int32_t scale);

} // namespace displayscale
