// The window on a virtual display: size and style from the command line,
// input as the game's raw input, and what a paint puts on the screen.
#include "ShellFixture.h"

#include "view2d/KzGrph.h"

#include <SDL2/SDL_shape.h>
#include <SDL2/SDL_syswm.h>

#include <cstdio>
#include <fstream>

#ifdef ZELVOR_HAVE_XTEST
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#endif

namespace {

// Each row opens a new shell with its own arguments, and the traced argument list tells which row
// failed. The rows pin how options combine: a bare -a means opacity 128 of 255, and -t asks for a
// utility window but loses that when -a is given too.
TEST(Window, OpensAsTheCommandLineSays) {
    const struct {
        std::vector<std::string> args;
        int w, h;
        bool borderless, utility;
        const char* caption;
        float opacity;
    } cases[] = {
        {{}, 768, 432, false, false, "ZELVOR", 1.0f},
        {{"-p", "-w1280", "-h720"}, 1280, 720, true, false, "ZELVOR", 1.0f},
        {{"-a"}, 768, 432, false, false, "ZELVOR", 128 / 255.0f},
        {{"-t", "-a"}, 768, 432, false, false, "ZELVOR", 128 / 255.0f},
        {{"-t"}, 768, 432, false, true, "ZELVOR", 1.0f},
        {{"-Xterrain.xml", "-w640", "-h480"}, 640, 480, false, false, "3D Viewer", 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        auto shell = openShell(c.args);
        ASSERT_TRUE(shell);
        // The loop has to run a few turns before the checks, so that the window's first events are
        // handled and the canvas has its size.
        for (int i = 0; i < 5; ++i)
            shell->iterate(5);
        int w = 0, h = 0;
        SDL_GetWindowSize(shell->window(), &w, &h);
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
        EXPECT_EQ(shell->canvas().m_iWndW, c.w);
        EXPECT_EQ(shell->canvas().m_iWndH, c.h);
        const Uint32 flags = SDL_GetWindowFlags(shell->window());
        EXPECT_EQ((flags & SDL_WINDOW_BORDERLESS) != 0, c.borderless);
        EXPECT_EQ((flags & SDL_WINDOW_UTILITY) != 0, c.utility);
        EXPECT_STREQ(SDL_GetWindowTitle(shell->window()), c.caption);
        float opacity = 0;
        SDL_GetWindowOpacity(shell->window(), &opacity);
        // The window system may round the opacity. One step of 1/255 is about 0.004, so 0.01
        // allows two steps and still tells 128/255 from 1.
        EXPECT_NEAR(opacity, c.opacity, 0.01f);
        // The GL context has what the 3D views need.
        int depth = 0, dbl = 0;
        SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depth);
        SDL_GL_GetAttribute(SDL_GL_DOUBLEBUFFER, &dbl);
        // GL may grant a deeper buffer than was asked for, so the depth is checked as a minimum
        // and not as an exact value.
        EXPECT_GE(depth, 16);
        EXPECT_EQ(dbl, 1);
    }
}

TEST(Window, PositionIsCentredOrAsGiven) {
    // Filled while the first shell is still open and read after it is gone, so it lives outside
    // the block. The block closes the first window before the second opens.
    SDL_DisplayMode dm{};
    {
        auto shell = openShell({"-x40", "-y30"});
        ASSERT_TRUE(shell);
        shell->iterate(5);
        int x = 0, y = 0;
        SDL_GetWindowPosition(shell->window(), &x, &y);
        EXPECT_EQ(x, 40);
        EXPECT_EQ(y, 30);
        ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &dm), 0);
    }
    auto shell = openShell({"-p"});
    ASSERT_TRUE(shell);
    shell->iterate(5);
    int x = 0, y = 0;
    SDL_GetWindowPosition(shell->window(), &x, &y);
    // The free width is halved but the free height is quartered, so the window sits above the
    // middle. On a 1920 x 1080 display, 768 x 432 lands at x = 576, y = 162.
    EXPECT_EQ(x, (dm.w - 768) / 2);
    EXPECT_EQ(y, (dm.h - 432) / 4);
}

TEST(Window, ColourKeyCutsBlackOutWhereTheWindowSystemCan) {
    auto shell = openShell({"-a200", "-c"});
    ASSERT_TRUE(shell);
    ASSERT_TRUE(reachTitle(*shell));
    float opacity = 0;
    SDL_GetWindowOpacity(shell->window(), &opacity);
    EXPECT_NEAR(opacity, 200 / 255.0f, 0.01f);
    EXPECT_TRUE(SDL_IsShapedWindow(shell->window()));
}

TEST(Window, ResizeIsTheSizeMessage) {
    auto shell = openShell({});
    ASSERT_TRUE(shell);
    ASSERT_TRUE(reachTitle(*shell));
    SDL_SetWindowSize(shell->window(), 1000, 600);
    // The new size reaches the canvas only through events handled in the loop, so this waits for
    // the width. After 50 turns it gives up, and the checks below fail instead of hanging.
    for (int i = 0; i < 50 && shell->canvas().m_iWndW != 1000; ++i)
        shell->iterate(5);
    MainCanvas& mc = shell->canvas();
    EXPECT_EQ(mc.m_iWndW, 1000);
    EXPECT_EQ(mc.m_iWndH, 600);
    // The font follows the window: a height of 600 gives 60, a tenth of it.
    EXPECT_EQ(mc.getFontSize(), 60);
    for (int i = 0; i < 10; ++i)
        shell->iterate(5);
    // The drawing buffer is checked only after ten more turns, since it need not have the new size
    // at the moment the canvas fields change.
    EXPECT_EQ(shell->graphics2D().width(), 1000);
    EXPECT_EQ(shell->graphics2D().height(), 600);
}

// Everything but the type, state and scancode stays zero, the keysym's sym included, so tests
// built on this show that the key number comes from the scancode alone.
SDL_Event keyEvent(Uint32 type, SDL_Scancode sc) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = sc;
    return e;
}

// Events go straight to handleEvent, with no loop turn in between. No tick can clear or age the
// input between two checks, so the order of the steps below matters.
TEST(Input, EventsBecomeTheRawInputOfTheGame) {
    auto shell = openShell({});
    ASSERT_TRUE(shell);
    ASSERT_TRUE(reachTitle(*shell));
    MainCanvas& mc = shell->canvas();
    shell->handleEvent(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_KP_ENTER));
    shell->handleEvent(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_KP_ENTER)); // auto-repeat
    // The table holds a count of key-down events, not a flag: the repeat makes it 2, and one
    // release puts it back to 0 whatever the count was.
    EXPECT_EQ(mc.m_btaKey[284], 2);
    EXPECT_EQ(mc.m_bForceNextFrame, 1);
    shell->handleEvent(keyEvent(SDL_KEYUP, SDL_SCANCODE_KP_ENTER));
    EXPECT_EQ(mc.m_btaKey[284], 0);
    for (int i = 0; i < 300; ++i)
        shell->handleEvent(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_F1));
    // The count stops at 255. If it wrapped like a byte, 300 presses would leave 44, and after 256
    // of them a held key would look released.
    EXPECT_EQ(mc.m_btaKey[59], 255);
    // The space bar also cycles the declutter level.
    for (int expected : {1, 2, 0}) {
        shell->handleEvent(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_SPACE));
        EXPECT_EQ(mc.m_iPutChar, expected);
    }

    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_RIGHT;
    shell->handleEvent(e);
    EXPECT_EQ(mc.m_iMouseR, 1);
    e.type = SDL_MOUSEBUTTONUP;
    shell->handleEvent(e);
    // The press stays until a tick has seen it; the release follows then.
    EXPECT_EQ(mc.m_iMouseR, 1);
    // Called by hand in place of a tick's end: it turns the press that has been seen into the
    // release value -1. A click shorter than one tick is therefore not lost.
    mc.mouseTail(0);
    EXPECT_EQ(mc.m_iMouseR, -1);
    e = {};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 123;
    e.motion.y = 45;
    // Both buttons start as long held, but the motion event's state names only the left one. The
    // right count must drop to 0, which covers a release that the window was never told about.
    mc.m_iMouseL = 300;
    mc.m_iMouseR = 300;
    e.motion.state = SDL_BUTTON_LMASK;
    shell->handleEvent(e);
    EXPECT_EQ(mc.m_iMouseX, 123);
    EXPECT_EQ(mc.m_iMouseY, 45);
    EXPECT_EQ(mc.m_bMouseMove, 1);
    EXPECT_EQ(mc.m_iMouseL, 300); // still held
    EXPECT_EQ(mc.m_iMouseR, 0);   // not held any more
    e = {};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = 3;
    shell->handleEvent(e);
    e.wheel.y = -1;
    e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    shell->handleEvent(e);
    // Wheel steps add up until they are read, and the flipped direction is not applied: 3 + (-1) =
    // 2. Negating the flipped step would give 4.
    EXPECT_EQ(mc.m_iMouseWheel, 2);

    // The viewer records no keys.
    mc.m_b3DView = 1;
    shell->handleEvent(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_UP));
    EXPECT_EQ(mc.m_btaKey[328], 0);
}

#ifdef ZELVOR_HAVE_XTEST
// Takes the whole way from the X server through SDL to the key table, where the test above starts
// at handleEvent. Return is 28 and the keypad's Enter 284, which is 28 + 256, so the two stay
// apart.
TEST(Input, ARealKeyPressArrivesAsItsKeyNumber) {
    auto shell = openShell({});
    ASSERT_TRUE(shell);
    ASSERT_TRUE(reachTitle(*shell));
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo reads this version to know the layout of the struct and fails if it is
    // not filled in first.
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(shell->window(), &info));
    Display* dpy = info.info.x11.display;
    // Fake keys go to whichever window has the focus, and a bare virtual display may have no
    // window manager to give it. The sync and the loop turns below let the focus change arrive
    // before the first key.
    XSetInputFocus(dpy, info.info.x11.window, RevertToParent, CurrentTime);
    XSync(dpy, False);
    for (int i = 0; i < 10; ++i)
        shell->iterate(5);
    MainCanvas& mc = shell->canvas();
    const struct {
        KeySym sym;
        int32_t key;
    } keys[] = {{XK_Up, 328}, {XK_KP_Enter, 284}, {XK_F7, 65}, {XK_KP_Add, 78}, {XK_Return, 28}};
    for (const auto& k : keys) {
        const KeyCode code = XKeysymToKeycode(dpy, k.sym);
        // XKeysymToKeycode returns 0 when the keyboard map has no such key, and there would then
        // be nothing to press.
        ASSERT_NE(code, 0) << k.key;
        XTestFakeKeyEvent(dpy, code, True, 0);
        XSync(dpy, False);
        for (int i = 0; i < 50 && mc.m_btaKey[k.key] == 0; ++i)
            shell->iterate(5);
        // The wait ends at the first turn that shows the key, so the count should still be 1. The
        // release that follows keeps a held key from repeating into the next row.
        EXPECT_EQ(mc.m_btaKey[k.key], 1) << k.key;
        XTestFakeKeyEvent(dpy, code, False, 0);
        XSync(dpy, False);
        for (int i = 0; i < 50 && mc.m_btaKey[k.key] != 0; ++i)
            shell->iterate(5);
        EXPECT_EQ(mc.m_btaKey[k.key], 0) << k.key;
    }
}
#endif

TEST(Close, OnTheTitleScreenTheWindowGoesAtOnce) {
    auto shell = openShell({});
    ASSERT_TRUE(shell);
    ASSERT_TRUE(reachTitle(*shell));
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    // The close event must carry the real window's ID, as one from the window system would. It
    // goes through the queue, so it is iterate that handles it and then returns false.
    e.window.windowID = SDL_GetWindowID(shell->window());
    SDL_PushEvent(&e);
    bool running = true;
    for (int i = 0; i < 20 && running; ++i)
        running = shell->iterate(5);
    EXPECT_FALSE(running);
    EXPECT_TRUE(shell->quitting());
}

TEST(ViewerLink, MessagesReachTheGameThroughTheSocket) {
    auto shell = openShell({"-w640", "-h480"});
    ASSERT_TRUE(shell);
    ASSERT_TRUE(shell->viewerLink().listening());
    ASSERT_TRUE(reachTitle(*shell));
    MainCanvas& mc = shell->canvas();
    std::string error;
    ASSERT_TRUE(sendViewerLink(shell->viewerLink().path(), "t:99,", &error)) << error;
    for (int i = 0; i < 10; ++i)
        shell->iterate(5);
    EXPECT_NE(mc.m_la[la::clock], 99); // not before the game
    // The state is set by hand instead of starting a game. The first message was sent on the title
    // screen and must not have moved the clock; from here on messages count.
    mc.m_iState = screen::game;
    mc.m_swa[swa::meshSize] = 100;
    ASSERT_TRUE(
        sendViewerLink(shell->viewerLink().path(), std::string("t:123,p:1;500;700;30;90,") + '\0', &error));
    // Waits for the p: part, whose text is kept without its prefix. Its third number, 700, shows
    // up in the fine view position as 700000.
    for (int i = 0; i < 20 && mc.m_sCopyData.empty(); ++i)
        shell->iterate(5);
    EXPECT_EQ(mc.m_sCopyData, "1;500;700;30;90,");
    EXPECT_EQ(mc.m_la[la::viewFineY], 700000);
}

// --- pictures -----------------------------------------------------------------

void savePpm(const ReadBack& rb, const std::string& path) {
    // Binary mode keeps a colour byte of 0x0A from being written as a line end on systems that
    // translate those. Each pixel goes out as red, green, blue: the casts cut 0x0A1630 into 0A,
    // 16, 30.
    std::ofstream f(path, std::ios::binary);
    f << "P6\n" << rb.w << " " << rb.h << "\n255\n";
    for (int32_t y = 0; y < rb.h; ++y)
        for (int32_t x = 0; x < rb.w; ++x) {
            const int32_t c = rb.at(x, y);
            f.put(static_cast<char>(c >> 16)).put(static_cast<char>(c >> 8)).put(static_cast<char>(c));
        }
}

TEST(Paint, TitleScreenOnTheWindow) {
    auto shell = openShell({});
    ASSERT_TRUE(shell);
    ReadBack rb;
    // The picture is taken before the swap because the back buffer's contents are undefined after
    // it. Every frame overwrites rb, so the last one drawn on the way to the title is what gets
    // checked.
    shell->m_beforeSwap = [&] { rb.grab(768, 432); };
    ASSERT_TRUE(reachTitle(*shell));
    ASSERT_EQ(rb.w, 768);
    EXPECT_EQ(rb.at(0, 0), 0x0A1630);
    EXPECT_EQ(rb.at(767, 431), 0x1C2A1C);
    if (const char* out = std::getenv("ZELVOR_SCREENSHOT")) savePpm(rb, out);
}

TEST(Paint, PrimitivesAndTextInTheBufferAndOnTheScreen) {
    auto shell = openShell({"-w320", "-h240"});
    ASSERT_TRUE(shell);
    ASSERT_TRUE(reachTitle(*shell));
    Graphics& g = shell->graphics2D();
    ReadBack rb;
    shell->m_beforeSwap = [&] { rb.grab(320, 240); };
    KzGrph tug;
    tug.setGraphics(&g);
    g.lock();
    tug.setColor(0x204060);
    tug.fillRect(0, 0, 320, 240);
    tug.setColor(0xFF0000);
    tug.fillRect(10, 10, 50, 30); // x 10..59, y 10..39
    tug.setColor(0x00FF00);
    tug.drawRect(100, 10, 40, 40);
    tug.setColor(0xFFFF00);
    tug.drawLine(0, 100, 319, 100);
    tug.setColor(0x0000FF);
    tug.drawLineD(20, 150, 120, 150, 8);
    tug.setFont(DJFont(40));
    tug.setColor(0xFFFFFF);
    tug.drawString(J_String::lit("駅A"), 160, 120);
    // Unlocking with true presents the buffer, which runs the hook, so rb is filled when this
    // returns. No loop turn follows that could paint over it.
    g.unlock(true);
    ASSERT_EQ(rb.w, 320);
    // Points lie just inside and just outside each shape. Rectangles end at x + w - 1 and y + h -
    // 1, lines include their last point, and the line of thickness 8 at y = 150 covers rows 146 to
    // 153.
    const struct {
        int32_t x, y, rgb;
    } points[] = {
        {10, 10, 0xFF0000},  {59, 39, 0xFF0000},   {60, 39, 0x204060},  {59, 40, 0x204060},
        {100, 10, 0x00FF00}, {139, 49, 0x00FF00},  {140, 49, 0x204060}, {120, 30, 0x204060},
        {0, 100, 0xFFFF00},  {319, 100, 0xFFFF00}, {5, 101, 0x204060},  {70, 150, 0x0000FF},
        {70, 146, 0x0000FF}, {70, 153, 0x0000FF},  {70, 155, 0x204060},
    };
    for (const auto& p : points) {
        EXPECT_EQ(rb.at(p.x, p.y), p.rgb) << p.x << "," << p.y;
        EXPECT_EQ(g.getPixel(p.x, p.y), Graphics::getColorOfRGB(p.rgb >> 16, p.rgb >> 8, p.rgb))
            << p.x << "," << p.y;
    }
    // The text: white ink within its two cells, the same on the screen.
    int32_t white = 0, same = 0;
    for (int32_t y = 120; y < 160; ++y)
        for (int32_t x = 160; x < 220; ++x) {
            const int32_t c = g.getPixel(x, y);
            white += c == 0xFFFFFF;
            // The buffer keeps red in the low byte while rb has it in the high one, so the two are
            // swapped before comparing: 0x604020 in the buffer is 0x204060 on the screen.
            same += rb.at(x, y) == (((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF));
        }
    EXPECT_GT(white, 150);
    EXPECT_EQ(same, 40 * 60);
}

TEST(Paint, OverlayCoversTheSceneAndLaterPrimitivesCoverEarlier) {
    auto shell = openShell({"-w320", "-h240"});
    ASSERT_TRUE(shell);
    ASSERT_TRUE(reachTitle(*shell));
    Graphics_GL& gl = shell->graphicsGL();
    ReadBack rb;
    shell->m_beforeSwap = [&] { rb.grab(320, 240); };
    gl.lock();
    // A scene right at the near plane.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    // With both matrices at identity the vertices are clip coordinates: the quad fills the window,
    // and z = -0.999 gives a depth of about 0.0005. The overlay has to come out in front even of
    // that.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor3f(1, 0, 1);
    glBegin(GL_QUADS);
    glVertex3f(-1, -1, -0.999f);
    glVertex3f(1, -1, -0.999f);
    glVertex3f(1, 1, -0.999f);
    glVertex3f(-1, 1, -0.999f);
    glEnd();
    KzGrph tug;
    tug.setGraphics(&gl);
    // More primitives than the depth counter has room for before 0.
    for (int i = 0; i < 600; ++i) {
        // The last rectangle has i = 599, which is odd, so green must win. Blue would mean that an
        // earlier rectangle had covered a later one.
        tug.setColor(i % 2 ? 0x00FF00 : 0x0000FF);
        tug.fillRect(100, 100, 50, 50);
    }
    // Each filled rectangle takes one step of the counter, which ends at 100 and so has passed 0
    // on the way. Unlocking puts it back to -500 for the next frame.
    EXPECT_EQ(gl.m_iDSCnt, -500 + 600);
    tug.setColor(0xFF8000);
    tug.drawLine(0, 10, 319, 10);
    tug.drawRect(200, 20, 30, 30);
    tug.setColor(0xFFFFFF);
    tug.setFont(DJFont(40));
    tug.drawString(J_String::lit("駅"), 10, 150);
    gl.unlock(true);
    EXPECT_EQ(gl.m_iDSCnt, -500);
    ASSERT_EQ(rb.w, 320);
    EXPECT_EQ(rb.at(120, 120), 0x00FF00); // the 600th rectangle
    EXPECT_EQ(rb.at(50, 50), 0xFF00FF);   // the scene
    EXPECT_EQ(rb.at(0, 10), 0xFF8000);
    EXPECT_EQ(rb.at(319, 10), 0xFF8000);
    EXPECT_EQ(rb.at(200, 20), 0xFF8000);
    EXPECT_EQ(rb.at(229, 49), 0xFF8000);
    EXPECT_EQ(rb.at(230, 49), 0xFF00FF);
    int32_t white = 0;
    for (int32_t y = 150; y < 190; ++y)
        for (int32_t x = 10; x < 50; ++x)
            white += rb.at(x, y) == 0xFFFFFF;
    EXPECT_GT(white, 100);
}

// Starting at -500 leaves 500 steps before 0, which is why the test above draws 600 rectangles.
TEST(Paint, FirstOverlayPrimitivesTakeTheDepthsBeforeZero) {
    Graphics_GL gl; // no context needed to count
    gl.lock();
    EXPECT_EQ(gl.m_iDSCnt, -500);
}

} // namespace

namespace {

TEST(TextEntry, TypedTextReachesTheGameAsCp932) {
    auto shell = openShell({});
    ASSERT_TRUE(shell);
    ASSERT_TRUE(reachTitle(*shell));
    MainCanvas& mc = shell->canvas();
    ReadBack rb;
    shell->m_beforeSwap = [&] { rb.grab(768, 432); };
    mc.m_sIME = J_String();
    // m_b2IME is a handshake: the game sets 1 to ask for an entry, the platform answers 2 once it
    // is open and 3 when the text is ready in m_sIME.
    MainCanvas::m_b2IME = 1;
    for (int i = 0; i < 20 && !shell->platform().entryOpen(); ++i)
        shell->iterate(5);
    ASSERT_TRUE(shell->platform().entryOpen());
    EXPECT_EQ(MainCanvas::m_b2IME, 2);
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::snprintf(e.text.text, sizeof e.text.text, "%s", "東京A");
    SDL_PushEvent(&e);
    // Keys typed into the entry are not the game's keys.
    SDL_Event k{};
    k.type = SDL_KEYDOWN;
    k.key.keysym.scancode = SDL_SCANCODE_BACKSPACE;
    // Queued behind the text, so the backspace finds 東京A and takes off the A. The order of the two
    // pushes decides the result.
    SDL_PushEvent(&k);
    for (int i = 0; i < 5; ++i)
        shell->iterate(5);
    EXPECT_EQ(shell->platform().entryText(), "東京");
    EXPECT_EQ(mc.m_btaKey[14], 0);
    // The entry line is on the screen: white across the top tenth.
    ASSERT_EQ(rb.w, 768);
    EXPECT_EQ(rb.at(700, 20), 0xFFFFFF);
    EXPECT_EQ(rb.at(0, 0), 0x000000); // its frame
    k.key.keysym.scancode = SDL_SCANCODE_RETURN;
    SDL_PushEvent(&k);
    for (int i = 0; i < 20 && MainCanvas::m_b2IME == 2; ++i)
        shell->iterate(5);
    EXPECT_EQ(MainCanvas::m_b2IME, 3);
    EXPECT_EQ(mc.m_sIME, J_String::lit("東京"));
    EXPECT_FALSE(shell->platform().entryOpen());
    // The field is static and outlives this shell, so a 3 left here would be seen by the next
    // test's game.
    MainCanvas::m_b2IME = 0;
}

} // namespace
