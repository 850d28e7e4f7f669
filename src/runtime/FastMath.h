// Trigonometry in degrees and the rounding square roots the game logic uses.
//
// Everything is single precision on purpose: lengths, angles and directions
// computed here end up in the game state, so the same float arithmetic must
// give the same integers on every run.
#pragma once

#include <cstdint>

class FastMath {
  public:
    // The value of pi the game converts degrees with (not M_PI).
    static constexpr float PI = 3.14159265f;

    static float sin(float deg);
    static float cos(float deg);
    // Arguments outside [-1, 1] (a ratio rounded past 1) are clamped, so the
    // result is always a number: 0..180 for acos, -90..90 for asin.
    static float acos(float v);
    static float asin(float v);
    // The angle of the point (x = a, y = b) in degrees, -180..180.
    static float atan2(float a, float b);
    static float abs(float v);
    // 0 for negative arguments.
    static float sqrt(float v);
};

class Math {
  public:
    // (int)(sqrt(n) + 0.5) in single precision; 0 for n <= 0.
    static int32_t sqrt(int32_t n);
    // The same for 64-bit arguments; the result keeps 64 bits because the
    // root of a large int64 does not fit an int32.
    static int64_t sqrt(int64_t n);
    static float sqrt(float f);
    static double sqrt(double f);
};
