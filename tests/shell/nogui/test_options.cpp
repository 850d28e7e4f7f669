// The command line and the key numbers.
#include "shell/KeyTable.h"
#include "shell/Options.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Turns argument lists into window options, checks the results, then checks the number each SDL
// scancode gets. The option tests go through one small helper and look at parsed values, at
// positions worked out for a given screen size, and at the notes that report corrected input. The
// key test compares chosen keys with a table, then walks the whole scancode range for clashes. No
// window is opened.
ShellOptions parse(std::vector<std::string> a) {
    return parseOptions(a);
}

TEST(Options, DefaultsGiveACentredFramedWindow) {
    const ShellOptions o = parse({});
    EXPECT_EQ(o.width, 768);
    EXPECT_EQ(o.height, 432);
    EXPECT_FALSE(o.popup || o.alpha || o.colorKey || o.tool);
    EXPECT_STREQ(o.caption(), "ZELVOR");
    // With no position given, half the spare width goes to the left, (1600 - 768) / 2 = 416, but
    // just a quarter of the spare height goes above, (1200 - 432) / 4 = 192.
    EXPECT_EQ(o.positionX(1600), (1600 - 768) / 2);
    EXPECT_EQ(o.positionY(1200), (1200 - 432) / 4);
    EXPECT_TRUE(o.notes.empty());
}

TEST(Options, ExamplesOfTheCommandLine) {
    const ShellOptions popup = parse({"-p", "-w1280", "-h720"});
    EXPECT_TRUE(popup.popup);
    EXPECT_EQ(popup.width, 1280);
    EXPECT_EQ(popup.height, 720);

    const ShellOptions alpha = parse({"-a"});
    EXPECT_TRUE(alpha.alpha && alpha.layered());
    EXPECT_EQ(alpha.opacity, 128);

    const ShellOptions keyed = parse({"-a200", "-c"});
    EXPECT_EQ(keyed.opacity, 200);
    EXPECT_TRUE(keyed.colorKey);

    const ShellOptions tool = parse({"-t", "-a"});
    // Opacity wins over the tool style: with both given the window is layered and toolWindow()
    // turns false, though "-t" alone makes it true.
    EXPECT_TRUE(tool.layered());
    EXPECT_FALSE(tool.toolWindow());
    EXPECT_TRUE(parse({"-t"}).toolWindow());

    const ShellOptions viewer = parse({"-Xterrain.xml"});
    EXPECT_EQ(viewer.sXML, "terrain.xml");
    EXPECT_STREQ(viewer.caption(), "3D Viewer");

    const ShellOptions placed = parse({"-x10", "-y-20"});
    // A given position is used as it stands, whatever the screen size, and may be negative.
    EXPECT_EQ(placed.positionX(1600), 10);
    EXPECT_EQ(placed.positionY(1200), -20);
}

TEST(Options, ValuesStayInTheirToken) {
    // A "-" inside a file name is part of the name, not another option.
    const ShellOptions o =
        parse({"-Cstations-a.csv", "-D/home/u/tokyo-transit/line.dxf", "-X", "my-map.xml"});
    EXPECT_EQ(o.sCSV, "stations-a.csv");
    EXPECT_EQ(o.sDXF, "/home/u/tokyo-transit/line.dxf");
    EXPECT_EQ(o.sXML, "my-map.xml");
    EXPECT_FALSE(o.alpha || o.tool);
    // Several options in one token, values in the next token, stray words.
    const ShellOptions m = parse({"-p-w1000", "-h", "600", "game", "-q", "-"});
    // The stray word, the unknown "-q" and the lone "-" must not disturb the options around them.
    EXPECT_TRUE(m.popup);
    EXPECT_EQ(m.width, 1000);
    EXPECT_EQ(m.height, 600);
    // Names with blanks stay whole.
    EXPECT_EQ(parse({"-XMy Maps/a b.xml"}).sXML, "My Maps/a b.xml");
}

TEST(Options, BadNumbersAreCorrectedAndReported) {
    const ShellOptions o = parse({"-w", "-h0", "-a999"});
    EXPECT_EQ(o.width, ShellOptions::kMinWidth);
    EXPECT_EQ(o.height, ShellOptions::kMinHeight);
    EXPECT_EQ(o.opacity, 255);
    EXPECT_EQ(o.notes.size(), 3u);
    // The number is too big for 32 bits, so it has to end at the upper limit and not wrap round to
    // some small or negative width.
    EXPECT_EQ(parse({"-w99999999999"}).width, ShellOptions::kMaxSide);
    EXPECT_EQ(parse({"-w1024px"}).width, 1024); // the number stops at the first non-digit
    // "-x" without a number means 0, which differs from leaving it out: that would centre the
    // window.
    EXPECT_EQ(parse({"-x"}).positionX(1000), 0);
}

TEST(KeyTable, KeysOfTheGameSlots) {
    // Keypad Enter is the main Enter plus 256, 28 + 256 = 284, which keeps the two keys apart.
    const struct {
        SDL_Scancode sc;
        int32_t key;
    } cases[] = {
        {SDL_SCANCODE_UP, 328},        {SDL_SCANCODE_DOWN, 336},  {SDL_SCANCODE_LEFT, 331},
        {SDL_SCANCODE_RIGHT, 333},     {SDL_SCANCODE_RETURN, 28}, {SDL_SCANCODE_KP_ENTER, 284},
        {SDL_SCANCODE_KP_DIVIDE, 309}, {SDL_SCANCODE_KP_0, 82},   {SDL_SCANCODE_KP_MULTIPLY, 55},
        {SDL_SCANCODE_APOSTROPHE, 40}, {SDL_SCANCODE_F11, 87},    {SDL_SCANCODE_KP_MINUS, 74},
        {SDL_SCANCODE_3, 4},           {SDL_SCANCODE_F12, 88},    {SDL_SCANCODE_KP_PLUS, 78},
        {SDL_SCANCODE_KP_1, 79},       {SDL_SCANCODE_KP_9, 73},   {SDL_SCANCODE_F1, 59},
        {SDL_SCANCODE_F9, 67},         {SDL_SCANCODE_SPACE, 57},  {SDL_SCANCODE_ESCAPE, 1},
        {SDL_SCANCODE_A, 30},          {SDL_SCANCODE_UNKNOWN, 0}, {SDL_SCANCODE_AUDIOPLAY, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(keyNumberOf(c.sc), c.key) << static_cast<int>(c.sc);
    // Values on either side of the scancode range must give 0, the answer for a key without a
    // number.
    EXPECT_EQ(keyNumberOf(static_cast<SDL_Scancode>(-5)), 0);
    EXPECT_EQ(keyNumberOf(static_cast<SDL_Scancode>(SDL_NUM_SCANCODES + 3)), 0);
    // No two positions share a number except the two keys of one position.
    std::map<int32_t, int> seen;
    // Keys that give 0 are left out of the count, as many scancodes may share it.
    for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc)
        if (int32_t k = keyNumberOf(static_cast<SDL_Scancode>(sc))) ++seen[k];
    for (const auto& [k, n] : seen)
        EXPECT_EQ(n, k == 43 ? 2 : 1) << k;
    for (const auto& [k, n] : seen)
        EXPECT_LT(k, 512);
}

} // namespace
