/*
 * Picks a whole-number display scale from density and screen size, and converts coordinates
 * between screen and game pixels.
 */
#include "shell/DisplayScale.h"

#include "shell/Options.h"

#include <algorithm>
#include <cmath>

namespace displayscale {

int32_t forDisplay(float dpi, int32_t screenW, int32_t screenH) {
    int32_t s = kMin;
    // 168 dpi gives 1.75 + 0.25 = 2, while 144 dpi gives floor(1.75) = 1. NaN and infinity are
    // kept out because converting them to an integer is undefined.
    if (dpi > 0 && std::isfinite(dpi)) s = static_cast<int32_t>(std::floor(dpi / kBaseDpi + 0.25f));
    s = std::clamp(s, kMin, kMax);
    if (screenW > 0 && screenH > 0)
        while (s > kMin && (screenW < ShellOptions::kMinWidth * s || screenH < ShellOptions::kMinHeight * s))
            --s;
    return s;
}

int32_t toGame(int32_t screen, int32_t scale) {
    if (scale <= 1) return screen;
    const int32_t q = screen / scale;
    // C++ division truncates towards zero, so at scale 2 the screen position -1 would become 0,
    // inside the picture; the correction makes it -1.
    return (screen % scale != 0 && screen < 0) ? q - 1 : q;
}

int32_t toScreen(int32_t game, int32_t scale) {
    return scale <= 1 ? game : game * scale;
}

} // namespace displayscale
