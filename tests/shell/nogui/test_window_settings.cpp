// The remembered window and the command line.
#include "shell/WindowSettings.h"

#include <gtest/gtest.h>

namespace {

// Merges a remembered window from settings text with the command line and checks the options that
// result. withRememberedWindow returns an argument list, which parseOptions then reads like typed
// arguments. A typed option replaces just its own remembered value, and a position is checked
// against the screens when their areas are given.
TEST(WindowSettings, RememberedWindowUnlessTheCommandLineSaysOtherwise) {
    Settings s;
    ASSERT_TRUE(
        s.parse("window_width = 1000\nwindow_height = 600\nwindow_x = -20\nwindow_y = 40\n", nullptr));
    const struct {
        std::vector<std::string> args;
        int32_t w, h, x, y;
    } cases[] = {
        {{}, 1000, 600, -20, 40},
        {{"-w1280"}, 1280, 600, -20, 40},
        {{"-x", "5", "-h700"}, 1000, 700, 5, 40},
        {{"-p-w800-y0"}, 800, 600, -20, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const ShellOptions o = parseOptions(withRememberedWindow(s, c.args));
        EXPECT_EQ(o.width, c.w);
        EXPECT_EQ(o.height, c.h);
        EXPECT_EQ(o.positionX(1920), c.x);
        EXPECT_EQ(o.positionY(1080), c.y);
        EXPECT_TRUE(o.notes.empty());
    }
}

TEST(WindowSettings, PositionOutOfReachOfEveryScreenIsDropped) {
    Settings s;
    // Two screens side by side; the second covers x from 1920 up to 3200.
    const std::vector<SDL_Rect> two{{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
    const struct {
        const char* text;
        std::vector<SDL_Rect> displays;
        std::optional<int32_t> x, y;
    } cases[] = {
        {"window_x = 2500\nwindow_y = 100\n", two, 2500, 100},               // on the second screen
        {"window_x = 2500\nwindow_y = 100\n", {{0, 0, 1920, 1080}}, {}, {}}, // that screen is gone
        {"window_x = -740\nwindow_y = 10\n", two, {}, {}},                   // 28 px showing: too little
        {"window_x = -700\nwindow_y = 10\n", two, -700, 10},
        {"window_x = 100\nwindow_y = 1060\n", two, {}, {}},
        {"window_x = 2500\nwindow_y = 100\n", {}, 2500, 100}, // screens unknown: kept
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The settings object is reused, so each text names all four values and leaves none from
        // the case before.
        ASSERT_TRUE(s.parse(std::string("window_width = 768\nwindow_height = 432\n") + c.text, nullptr));
        const ShellOptions o = parseOptions(withRememberedWindow(s, {}, c.displays));
        // Both coordinates go together: at y = 1060 just 1080 - 1060 = 20 rows would show, and the
        // good x is dropped too. At x = -700, 768 - 700 = 68 columns show, which is enough.
        EXPECT_EQ(o.x, c.x);
        EXPECT_EQ(o.y, c.y);
    }
}

TEST(WindowSettings, NothingRememberedOrOutOfRangeGivesTheDefaults) {
    for (const char* text : {"", "window_width = 50\nwindow_height = 99999\nwindow_x = left\n"}) {
        Settings s;
        // Parsing succeeds even with unusable values; they are sorted out when the window is
        // restored.
        ASSERT_TRUE(s.parse(text, nullptr));
        const ShellOptions o = parseOptions(withRememberedWindow(s, {}));
        const ShellOptions d = parseOptions({});
        // A width of 50 falls back to the default and is not raised to the minimum, as a typed one
        // would be.
        EXPECT_EQ(o.width, d.width);
        EXPECT_EQ(o.height, d.height);
        EXPECT_FALSE(o.x);
        EXPECT_TRUE(o.notes.empty());
    }
}

TEST(WindowSettings, OnlyThePlainGameWindowIsRemembered) {
    // A size of its own still leaves a plain window; each option in the loop below does not.
    EXPECT_TRUE(remembersWindow(parseOptions({"-w900"})));
    for (const char* a : {"-p", "-a", "-c", "-t", "-Xmap.xml"})
        EXPECT_FALSE(remembersWindow(parseOptions({a}))) << a;
}

} // namespace
