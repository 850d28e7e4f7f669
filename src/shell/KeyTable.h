// Physical keys as the game's key numbers: the PC keyboard's scan code, plus
// 256 for the extended keys (arrows, the keypad's Enter and "/", ...). The
// key slots of the game are defined on these numbers.
#pragma once

#include <SDL2/SDL_scancode.h>

#include <cstdint>

// 0 for keys that have no number.
int32_t keyNumberOf(SDL_Scancode sc);
