// A window at display scale 2: the game works in game pixels, the screen
// shows each of them as 2 x 2 screen pixels, and the pointer maps back.
#include "ShellFixture.h"

#include "shell/WindowSettings.h"
#include "view2d/KzGrph.h"

namespace {

// The options give the size in game pixels: 320 x 240 at scale 2 opens a 640 x 480 window, while
// the canvas and the drawing buffer stay at 320 x 240.
TEST(Scale, TwoScreenPixelsPerGamePixel) {
    auto shell = openShell({"-s2", "-w320", "-h240"});
    ASSERT_TRUE(shell);
    ASSERT_TRUE(reachTitle(*shell));
    EXPECT_EQ(shell->scale(), 2);
    int w = 0, h = 0;
    SDL_GetWindowSize(shell->window(), &w, &h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    MainCanvas& mc = shell->canvas();
    EXPECT_EQ(mc.m_iWndW, 320);
    EXPECT_EQ(mc.m_iWndH, 240);
    Graphics& g = shell->graphics2D();
    EXPECT_EQ(g.width(), 320);

    // One game pixel, a one-pixel line and text in the buffer.
    ReadBack rb;
    // The grab is in screen pixels, twice the game size each way. Game pixel (10, 20) must
    // therefore fill x 20..21 and y 40..41, and the line at y = 100 rows 200 and 201.
    shell->m_beforeSwap = [&] { rb.grab(640, 480); };
    KzGrph tug;
    tug.setGraphics(&g);
    g.lock();
    tug.setColor(0x204060);
    tug.fillRect(0, 0, 320, 240);
    tug.setColor(0xFF0000);
    tug.fillRect(10, 20, 1, 1);
    tug.setColor(0xFFFF00);
    tug.drawLine(0, 100, 319, 100);
    tug.setFont(DJFont(20));
    tug.setColor(0xFFFFFF);
    tug.drawString(J_String::lit("駅A"), 100, 150);
    g.unlock(true);
    ASSERT_EQ(rb.w, 640);
    const struct {
        int32_t x, y, rgb;
    } points[] = {
        {20, 40, 0xFF0000},   {21, 41, 0xFF0000},   {19, 40, 0x204060},   {22, 40, 0x204060},
        {20, 42, 0x204060},   {0, 200, 0xFFFF00},   {639, 201, 0xFFFF00}, {0, 199, 0x204060},
        {639, 202, 0x204060}, {639, 479, 0x204060},
    };
    for (const auto& p : points)
        EXPECT_EQ(rb.at(p.x, p.y), p.rgb) << p.x << "," << p.y;
    // The text is the buffer's pixels, each 2 x 2 on the screen: as sharp
    // as at scale 1, never blended.
    int32_t same = 0;
    for (int32_t y = 150; y < 170; ++y)
        for (int32_t x = 100; x < 130; ++x) {
            const int32_t c = g.getPixel(x, y);
            const int32_t rgb = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
            // k walks the 2 x 2 block: k % 2 is the column and k / 2 the row, so k = 3 is (2x + 1,
            // 2y + 1). All 20 * 30 * 4 = 2400 screen pixels must match.
            for (int32_t k = 0; k < 4; ++k)
                same += rb.at(2 * x + k % 2, 2 * y + k / 2) == rgb;
        }
    EXPECT_EQ(same, 20 * 30 * 4);

    // The overlay of the 3D modes lands on the same screen pixels.
    Graphics_GL& gl = shell->graphicsGL();
    gl.lock();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    KzGrph ov;
    ov.setGraphics(&gl);
    ov.setColor(0x00FF00);
    ov.fillRect(10, 20, 1, 1);
    // Presenting the overlay runs the hook again, so from here rb holds this frame and no longer
    // the 2D buffer's.
    gl.unlock(true);
    EXPECT_EQ(rb.at(20, 40), 0x00FF00);
    EXPECT_EQ(rb.at(21, 41), 0x00FF00);
    EXPECT_EQ(rb.at(22, 40), 0x000000);
    EXPECT_EQ(rb.at(20, 42), 0x000000);

    // The pointer: a screen point is the game pixel under it.
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    // Screen coordinates are divided by the scale and rounded down, so both pixels of a pair give
    // the same game pixel: 20 and 21 give 10, and 639 gives 319, the last column.
    for (const auto& [sx, sy, gx, gy] : {std::array{20, 40, 10, 20}, std::array{21, 41, 10, 20},
                                         std::array{639, 479, 319, 239}, std::array{0, 1, 0, 0}}) {
        e.motion.x = sx;
        e.motion.y = sy;
        shell->handleEvent(e);
        EXPECT_EQ(mc.m_iMouseX, gx) << sx;
        EXPECT_EQ(mc.m_iMouseY, gy) << sy;
    }
}

// 701 x 501 at scale 2 holds 350 x 250 whole game pixels, which cover 700 x 500. Screen column 700
// and row 500 belong to no game pixel and must stay black even when the whole canvas is filled
// white.
TEST(Scale, AnOddWindowSizeLeavesABlackEdge) {
    auto shell = openShell({"-s2", "-w320", "-h240"});
    ASSERT_TRUE(shell);
    ASSERT_TRUE(reachTitle(*shell));
    SDL_SetWindowSize(shell->window(), 701, 501);
    MainCanvas& mc = shell->canvas();
    for (int i = 0; i < 50 && mc.m_iWndW != 350; ++i)
        shell->iterate(5);
    EXPECT_EQ(mc.m_iWndW, 350);
    EXPECT_EQ(mc.m_iWndH, 250);
    Graphics& g = shell->graphics2D();
    ReadBack rb;
    shell->m_beforeSwap = [&] { rb.grab(701, 501); };
    KzGrph tug;
    tug.setGraphics(&g);
    g.lock();
    tug.setColor(0xFFFFFF);
    tug.fillRect(0, 0, 350, 250);
    g.unlock(true);
    ASSERT_EQ(rb.w, 701);
    EXPECT_EQ(rb.at(0, 0), 0xFFFFFF);
    EXPECT_EQ(rb.at(699, 499), 0xFFFFFF);
    EXPECT_EQ(rb.at(700, 0), 0x000000);
    EXPECT_EQ(rb.at(0, 500), 0x000000);
}

TEST(Scale, TheRememberedSizeIsInGamePixels) {
    Settings s;
    {
        auto shell = openShell({"-s2", "-w400", "-h300"});
        ASSERT_TRUE(shell);
        shell->iterate(5);
        // Passing the scale lets the 800 x 600 window be stored as 400 x 300. Stored in screen
        // pixels, the size would double at the next start with -s2, to 1600 x 1200.
        ASSERT_TRUE(rememberWindow(s, shell->window(), shell->scale()));
    }
    EXPECT_EQ(s.windowWidth(), 400);
    EXPECT_EQ(s.windowHeight(), 300);
    auto shell = openShell(withRememberedWindow(s, {"-s2"}));
    ASSERT_TRUE(shell);
    int w = 0, h = 0;
    SDL_GetWindowSize(shell->window(), &w, &h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
}

} // namespace
