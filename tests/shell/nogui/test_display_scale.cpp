// The display scale without a window: the default from the screen, the
// pointer mapped back to game pixels, and the option that sets it.
#include "shell/DisplayScale.h"
#include "shell/Options.h"

#include <gtest/gtest.h>

namespace {

TEST(DisplayScale, FromTheScreensDensityAndSize) {
    const struct {
        float dpi;
        int32_t w, h, scale;
    } cases[] = {
        {0, 1920, 1080, 1},                                               // density unknown
        {-1, 1920, 1080, 1},                                              // a broken answer
        {96, 1920, 1080, 1},  {120, 1920, 1080, 1}, {144, 2560, 1440, 1}, // 1.5: single pixels stay
        {168, 2560, 1440, 2}, {192, 3840, 2160, 2}, {250, 3840, 2160, 2},
        {264, 3840, 2160, 3}, {288, 3840, 2160, 3}, {600, 7680, 4320, 3}, // never above 3
        {288, 800, 600, 2},                   // 3 would not fit the smallest window
        {192, 600, 400, 1},   {288, 0, 0, 3}, // screen size unknown: density alone
    };
    for (const auto& c : cases)
        EXPECT_EQ(displayscale::forDisplay(c.dpi, c.w, c.h), c.scale)
            << c.dpi << " dpi " << c.w << "x" << c.h;
}

TEST(DisplayScale, ThePointerMapsBackExactly) {
    for (int32_t scale = 1; scale <= 3; ++scale)
        for (int32_t x = -5; x < 50; ++x) {
            // Every screen pixel of a game pixel is that game pixel.
            for (int32_t k = 0; k < scale; ++k)
                ASSERT_EQ(displayscale::toGame(x * scale + k, scale), x) << scale << ": " << x << "+" << k;
            EXPECT_EQ(displayscale::toScreen(x, scale), x * scale);
        }
    // A click at (2x, 2y) is the game's (x, y).
    EXPECT_EQ(displayscale::toGame(2 * 383, 2), 383);
    EXPECT_EQ(displayscale::toGame(2 * 215 + 1, 2), 215);
    EXPECT_EQ(displayscale::toGame(-1, 2), -1);
}

TEST(DisplayScale, TheOption) {
    EXPECT_EQ(parseOptions({}).scale, 0);
    EXPECT_EQ(parseOptions({"-s2"}).scale, 2);
    EXPECT_EQ(parseOptions({"-p-s3-w640"}).scale, 3);
    const ShellOptions high = parseOptions({"-s4"});
    EXPECT_EQ(high.scale, 3);
    ASSERT_EQ(high.notes.size(), 1u);
    EXPECT_EQ(high.notes[0], "display scale 4 is not 1, 2 or 3; using 3");
    EXPECT_EQ(parseOptions({"-s"}).scale, 1);
}

} // namespace
