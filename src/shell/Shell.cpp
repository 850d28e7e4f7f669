/*
 * Runs the game in an SDL window with an OpenGL context. After open() has built window, context
 * and game in that order, run() repeats iterate(): wait for input or the next tick, hand on the
 * events, poll the viewer link, run the game's timer, then paint if asked. The 2D picture is drawn
 * in memory and shown as a texture by present2D, while 3D views draw through OpenGL directly; both
 * end in swap(), whose frame count tells paint() whether anything was shown. The game works in
 * game pixels, and the shell multiplies by m_scale for the screen.
 */
#include "shell/Shell.h"

#include "game/MainCanvas.h"
#include "platform/PosixFiles.h"
#include "shell/DisplayScale.h"
#include "shell/KeyTable.h"
#include "shell/Screenshot.h"
#include "view2d/GlyphCache.h"
#include "view2d/IApplication.h"

#include <SDL2/SDL_opengl.h>
#include <SDL2/SDL_shape.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

Shell::Shell(ShellOptions options) : m_options(std::move(options)) {}

// Takes down in reverse order of use and also copes with an open() that failed halfway, since each
// handle is tested first. The game goes while the platform pointer is still set, and textures are
// deleted while their context is current.
Shell::~Shell() {
    m_link.close();
    m_mc.reset();
    IApplication::setPlatform(nullptr);
    if (m_context) {
        SDL_GL_MakeCurrent(m_window, m_context);
        if (m_texture) glDeleteTextures(1, &m_texture);
        // The glyph textures die with the context, so the cache must not keep their names.
        GlyphCache::instance().forgetTextures();
        SDL_GL_DeleteContext(m_context);
    }
    if (m_window) SDL_DestroyWindow(m_window);
    if (m_sdl) SDL_Quit();
}

// On failure returns false with SDL's message added to the reason; what was already created stays
// for the destructor to release.
bool Shell::open(std::string* error) {
    auto fail = [&](const std::string& what) {
        if (error) *error = what + ": " + SDL_GetError();
        return false;
    };
    // Closing the window is a question to the game, not an automatic quit.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return fail("cannot start SDL");
    m_sdl = true;

    // Double-buffered RGBA with a 16-bit depth buffer for the fixed-function
    // 3D views; no alpha, stencil or accumulation planes.
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    SDL_DisplayMode dm{};
    // Stand in for the screen size if the desktop mode cannot be read.
    int screenW = m_options.width, screenH = m_options.height;
    if (SDL_GetDesktopDisplayMode(0, &dm) == 0) {
        screenW = dm.w;
        screenH = dm.h;
    }
    // The scale the player chose, else the one the screen's density asks for.
    float dpi = 0;
    // A density of 0 stands for unknown when the scale is chosen.
    if (SDL_GetDisplayDPI(0, nullptr, &dpi, nullptr) != 0) dpi = 0;
    m_scale = m_options.scale > 0 ? m_options.scale : displayscale::forDisplay(dpi, screenW, screenH);
    // The options give the client size in game pixels; the window is that
    // many screen pixels times the scale, placed as its own size asks.
    ShellOptions placed = m_options;
    // With 640 x 480 game pixels and scale 2 the window becomes 1280 x 960, and the position is
    // worked out from that larger size.
    placed.width = m_options.width * m_scale;
    placed.height = m_options.height * m_scale;
    const int x = placed.positionX(screenW), y = placed.positionY(screenH);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN;
    flags |= m_options.popup ? SDL_WINDOW_BORDERLESS : SDL_WINDOW_RESIZABLE;
    if (m_options.toolWindow()) flags |= SDL_WINDOW_UTILITY;
    if (m_options.colorKey) {
        // A shaped window: black pixels of the picture are cut out of it.
        m_window = SDL_CreateShapedWindow(m_options.caption(), x, y, placed.width, placed.height,
                                          flags & ~SDL_WINDOW_RESIZABLE);
        if (!m_window)
            std::fprintf(stderr,
                         "zelvor: this window system cannot cut black out of the window (%s); "
                         "the window stays opaque\n",
                         SDL_GetError());
    }
    // Also reached when the shaped window could not be made; the game then runs in an ordinary
    // one.
    if (!m_window) m_window = SDL_CreateWindow(m_options.caption(), x, y, placed.width, placed.height, flags);
    if (!m_window) return fail("cannot create the window");
    SDL_SetWindowMinimumSize(m_window, ShellOptions::kMinWidth * m_scale, ShellOptions::kMinHeight * m_scale);

    m_context = SDL_GL_CreateContext(m_window);
    if (!m_context) return fail("cannot create the OpenGL context");
    SDL_GL_MakeCurrent(m_window, m_context);
    SDL_GL_SetSwapInterval(0); // the tick paces the frames, not the display

    // Opacity 255 gives 1.0 and 128 about 0.5. A refusal is reported and the window stays opaque.
    if (m_options.alpha &&
        SDL_SetWindowOpacity(m_window, static_cast<float>(m_options.opacity) / 255.0f) != 0)
        std::fprintf(stderr, "zelvor: the window system cannot make the window translucent (%s)\n",
                     SDL_GetError());
    // Text input is switched on only while the game asks for a text.
    SDL_StopTextInput();

    m_platform.setWindow(m_window);
    // Set before the canvas is constructed, so the platform is already there for code run by its
    // constructor.
    IApplication::setPlatform(&m_platform);
    m_mc = std::make_unique<MainCanvas>(m_platform);
    m_mc->setStartFile(m_options.sCSV, m_options.sDXF, m_options.sXML);
    // Lets a long tick show its progress. Pumping only queues the events; they are handled by the
    // next iterate(), so no input reaches the game in the middle of its tick.
    m_platform.m_paintNow = [this] {
        paint();
        SDL_PumpEvents(); // keeps the window responsive to the window system meanwhile
    };
    m_g.m_present = [this](Graphics& g) { present2D(g); };
    m_gl.m_swap = [this] { swap(); };

    std::string why;
    // The game is playable without the viewer link, so a failure here is reported and does not
    // stop the start.
    if (!m_link.listen(ViewerLinkServer::defaultPath(), &why))
        std::fprintf(stderr, "zelvor: viewer link not available: %s\n", why.c_str());

    // Comes last because it needs the context, the canvas and both graphics objects. It gives them
    // their first size and marks the window for painting.
    resized();
    return true;
}

int Shell::run() {
    while (iterate(100)) {
    }
    return 0;
}

// Milliseconds until the game's next tick is due, or 0 when it wants to run at once: a forced
// frame, a pending repaint, a state before the title, or m_b2IME being 1.
int32_t Shell::waitTime() {
    MainCanvas& mc = *m_mc;
    if (mc.m_bForceNextFrame || mc.m_bRepaint || mc.m_iState < screen::title || MainCanvas::m_b2IME == 1)
        return 0;
    const int32_t p = mc.m_sba[sba::tickPeriod] > 0 ? mc.m_sba[sba::tickPeriod] : 16;
    // The tick runs once p - 1 ms have passed since its mark.
    const int32_t due =
        static_cast<int32_t>(mc.m_dwCount + static_cast<uint32_t>(p - 1) - m_platform.timeGetTime());
    return std::clamp(due, 0, p);
}

// One round of the main loop; returns false once the game is to end. An event cuts the wait short,
// and wm_timer is called in any case, so the game itself decides whether its tick is due.
bool Shell::iterate(int32_t maxWaitMs) {
    SDL_Event e;
    const int32_t wait = std::min(waitTime(), std::max(0, maxWaitMs));
    const bool got = wait > 0 ? SDL_WaitEventTimeout(&e, wait) != 0 : SDL_PollEvent(&e) != 0;
    if (got) {
        handleEvent(e);
        // Empties the queue before the tick, so the game sees all input so far; stops early once
        // an event has ended the game.
        while (!m_quit && SDL_PollEvent(&e))
            handleEvent(e);
    }
    if (m_quit) return false;
    m_link.poll([this](const uint8_t* data, size_t n) { applyViewerLink(*m_mc, data, n); });
    m_mc->wm_timer();
    // A quit asked for during the tick ends the loop after this round, which still paints.
    if (m_platform.quitRequested()) m_quit = true;
    if (m_platform.takeRepaintRequest() || m_exposed) paint();
    // Typing changes the entry without a repaint request from the game, so the field is redrawn on
    // its own.
    if (m_platform.entryOpen() && m_platform.takeEntryChanged()) drawTextEntry();
    return !m_quit;
}

bool Shell::closeRequest() {
    // The game answers the question: nonzero lets the window go, zero keeps the game running.
    if (m_mc->wm_destroy()) m_quit = true;
    return m_quit;
}

void Shell::handleEvent(const SDL_Event& e) {
    // Events can only be handed on once open() has made the canvas.
    if (!m_mc) return;
    MainCanvas& mc = *m_mc;
    // The open text entry has first claim on keys and text; mouse and window events are not taken
    // by it and go on below.
    if (m_platform.entryEvent(e)) return;
    switch (e.type) {
    case SDL_QUIT:
        closeRequest();
        break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            closeRequest();
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            resized();
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            m_exposed = true;
            break;
        default:
            break;
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const int32_t k = keyNumberOf(e.key.keysym.scancode);
        // Holding the key down gives one picture, not one for each repeat. The 3D view is left out
        // because the screenshot is taken from the 2D picture in m_g. The key is still passed to
        // the game afterwards.
        if (e.type == SDL_KEYDOWN && !mc.m_b3DView && (k == kScreenshotKey || k == kPrintScreenKey) &&
            !e.key.repeat)
            saveScreenshot();
        mc.inputKey(k, e.type == SDL_KEYDOWN);
        break;
    }
    case SDL_MOUSEMOTION:
        // The game takes y before x, here as in the _wm_size calls with height before width.
        mc.inputMouseMove(displayscale::toGame(e.motion.y, m_scale),
                          displayscale::toGame(e.motion.x, m_scale), e.motion.state & SDL_BUTTON_LMASK,
                          e.motion.state & SDL_BUTTON_RMASK);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const bool down = e.type == SDL_MOUSEBUTTONDOWN;
        if (e.button.button == SDL_BUTTON_LEFT) mc.inputMouseButton(0, down);
        if (e.button.button == SDL_BUTTON_RIGHT) mc.inputMouseButton(1, down);
        if (e.button.button == SDL_BUTTON_MIDDLE) mc.inputMouseButton(2, down);
        break;
    }
    case SDL_MOUSEWHEEL: {
        // One notch per event, away from the user positive.
        int32_t y = e.wheel.y;
        // Undoes the reversal of "natural" scrolling, so the sign has the same meaning on every
        // desktop.
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
        if (y != 0) mc.inputMouseWheel(y > 0 ? 1 : -1);
        break;
    }
    default:
        break;
    }
}

// Brings the OpenGL viewport, both graphics objects and the game to the window's current size.
// Called at the start and after each size change.
void Shell::resized() {
    int w = 0, h = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(m_window, &w, &h);
    SDL_GL_GetDrawableSize(m_window, &dw, &dh);
    SDL_GL_MakeCurrent(m_window, m_context);
    glViewport(0, 0, dw, dh);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    // The game lays out and draws in game pixels.
    w = std::max(1, w / m_scale);
    h = std::max(1, h / m_scale);
    m_gl.m_iScale = m_scale;
    // OpenGL counts rows from the bottom, so the rows left over go below the picture: 721 - 360 *
    // 2 = 1.
    m_gl.m_iViewportY = std::max(0, dh - h * m_scale);
    MainCanvas& mc = *m_mc;
    mc._wm_size(h, w);
    Frame::m_iSizeY = h;
    Frame::m_iSizeX = w;
    m_g._wm_size(h, w);
    m_gl._wm_size(h, w);
    mc.initFont();
    mc.wm_size();
    // Asks for a paint in the next round, without relying on the window system to send an expose
    // event.
    m_exposed = true;
}

void Shell::saveScreenshot() {
    MainCanvas& mc = *m_mc;
    std::string error;
    const std::string path =
        writeScreenshot(m_g, posixfiles::defaultPictureDir(), std::time(nullptr), &error);
    // An empty path is the sign of failure, with the reason in error. The player gets a short
    // message and the terminal the details.
    if (path.empty()) {
        std::fprintf(stderr, "zelvor: the screenshot was not saved: %s\n", error.c_str());
        mc.putMsg("画像を保存できませんでした", 3000);
    } else {
        // Shows the file name without its folder; a path without a slash is shown whole.
        const size_t slash = path.rfind('/');
        mc.putMsg(J_String::fromUtf8("画像を保存しました ") +
                      J_String(path.substr(slash == std::string::npos ? 0 : slash + 1).c_str()),
                  5000);
    }
    // Makes waitTime() return 0, so the message appears without waiting out the tick period.
    mc.m_bRepaint = 1;
}

void Shell::paint() {
    // Cleared before painting, so a request that arises during the paint is kept for the next
    // round.
    m_exposed = false;
    MainCanvas& mc = *m_mc;
    SDL_GL_MakeCurrent(m_window, m_context);
    // swap() raises m_frames, so an unchanged count after the paint shows that nothing reached the
    // window.
    const int64_t before = m_frames;
    // All three conditions must hold for the 3D view; otherwise the 2D picture is drawn.
    if (mc.m_sba[sba::viewMode] >= 2 && mc.m_iState == screen::game && mc.has3DView())
        mc.paint(m_gl);
    else
        mc.paint(m_g);
    // A refused paint (before the title, during a text entry) still owes
    // the window a picture: the last one.
    if (m_frames == before && m_g.width() > 0) present2D(m_g);
    // The new frame has covered the entry field, so it is put back on top.
    if (m_platform.entryOpen()) drawTextEntry();
}

// Uploads the 2D picture to a texture and draws it as one rectangle, m_scale screen pixels to a
// game pixel. The OpenGL state of the 3D views is saved first and restored before the swap.
void Shell::present2D(Graphics& g) {
    const int32_t w = g.width(), h = g.height();
    if (w <= 0 || h <= 0) return;
    SDL_GL_MakeCurrent(m_window, m_context);
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(m_window, &dw, &dh);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    // The texture only grows: a smaller picture reuses it and fills its top left part. Nearest
    // filtering keeps the enlarged pixels sharp.
    if (!m_texture || m_texW < w || m_texH < h) {
        if (m_texture) glDeleteTextures(1, &m_texture);
        m_texW = Graphics_GL::textureSide(w);
        m_texH = Graphics_GL::textureSide(h);
        glGenTextures(1, &m_texture);
        glBindTexture(GL_TEXTURE_2D, m_texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, m_texW, m_texH, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    }
    glBindTexture(GL_TEXTURE_2D, m_texture);
    // The buffer's words are R, G, B, 0 in memory: RGBA bytes as they are.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, w);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, g.pixels());
    // Pixel store settings are client state, which glPushAttrib does not save. A row length left
    // at w would skew later uploads of another width.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // Whole screen pixels per game pixel from the top left corner; the few
    // left over at the right and bottom edges stay black.
    const int32_t sw = w * m_scale, sh = h * m_scale;
    if (sw < dw || sh < dh) {
        glViewport(0, 0, dw, dh);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // Puts the picture at the top: with 721 rows and a picture of 720 the viewport starts at row 1
    // from the bottom.
    glViewport(0, dh - sh, sw, sh);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Turns the y axis downwards, so one unit is one game pixel and the first row of the buffer
    // comes out at the top.
    glOrtho(0, w, h, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glEnable(GL_TEXTURE_2D);
    // The texture's colours are taken as they are, whatever drawing colour was last set.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    // The part of the texture in use: a picture 640 wide in a texture 1024 wide gives u = 0.625.
    const float u = static_cast<float>(w) / static_cast<float>(m_texW);
    const float v = static_cast<float>(h) / static_cast<float>(m_texH);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2i(0, 0);
    glTexCoord2f(0, v);
    glVertex2i(0, h);
    glTexCoord2f(u, v);
    glVertex2i(w, h);
    glTexCoord2f(u, 0);
    glVertex2i(w, 0);
    glEnd();
    // The matrices are put back by hand, since glPushAttrib saves the matrix mode but not their
    // contents.
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
    // Follows glPopAttrib, so the m_beforeSwap hook runs with the restored state.
    swap();
    if (m_options.colorKey) updateShape(g);
}

void Shell::swap() {
    glFlush();
    // Called while the finished frame is still in the back buffer, whose contents are undefined
    // after the swap.
    if (m_beforeSwap) m_beforeSwap();
    SDL_GL_SwapWindow(m_window);
    // Counts frames shown; paint() compares it to find out whether a paint was refused.
    ++m_frames;
}

void Shell::updateShape(const Graphics& g) {
    // The window may be an ordinary one even with colorKey set, when the shaped one could not be
    // created.
    if (!SDL_IsShapedWindow(m_window)) return;
    // Recomputing the shape walks every pixel; a few times a second keeps
    // the cut-outs current without slowing every frame.
    const uint32_t now = SDL_GetTicks();
    // Zero means no shape has been set yet. The unsigned difference stays right when the
    // millisecond counter wraps.
    if (m_lastShape != 0 && now - m_lastShape < 250) return;
    m_lastShape = now;
    // The shape is in screen pixels: each game pixel repeated scale times
    // across and down.
    const int32_t sw = g.width() * m_scale, sh = g.height() * m_scale;
    std::vector<uint32_t> scaled;
    const uint32_t* src = g.pixels();
    if (m_scale > 1) {
        scaled.resize(static_cast<size_t>(sw) * static_cast<size_t>(sh));
        // At scale 2 and width 640, screen pixel (5, 3) reads game pixel (2, 1), which is index 1
        // * 640 + 2 = 642.
        for (int32_t y = 0; y < sh; ++y)
            for (int32_t x = 0; x < sw; ++x)
                scaled[static_cast<size_t>(y) * sw + x] =
                    src[static_cast<size_t>(y / m_scale) * g.width() + x / m_scale];
        src = scaled.data();
    }
    // The surface borrows the pixels without copying them, so scaled has to live until
    // SDL_FreeSurface. The masks match the R, G, B, 0 byte order, and the alpha mask is 0 because
    // the fourth byte carries nothing.
    SDL_Surface* s = SDL_CreateRGBSurfaceFrom(const_cast<uint32_t*>(src), sw, sh, 32, sw * 4, 0x0000FF,
                                              0x00FF00, 0xFF0000, 0);
    if (!s) return;
    SDL_WindowShapeMode mode{};
    mode.mode = ShapeModeColorKey;
    // Pixels that are exactly black are cut out; a nearly black one stays visible.
    mode.parameters.colorKey = SDL_Color{0, 0, 0, 255};
    SDL_SetWindowShape(m_window, s, &mode);
    SDL_FreeSurface(s);
}

// The one-line entry at the top of the window: a tenth of its height, the
// text in the game's font, the IME's composition underlined after it.
void Shell::drawTextEntry() {
    MainCanvas& mc = *m_mc;
    // At least the font size plus 4, so the text fits in a low window too. A window 480 high with
    // a 16 pixel font gives max(48, 20) = 48.
    const int32_t w = mc.m_iWndW, h = std::max(mc.m_iWndH / 10, mc.getFontSize() + 4);
    m_g.lock();
    m_g.setFont(mc.getDJFont());
    const int32_t fh = mc.getFontSize();
    m_g.setColor(0xFFFFFF);
    m_g.fillRect(0, 0, w, h);
    m_g.setColor(0);
    m_g.drawRect(0, 0, w, h);
    const J_String text = J_String::fromUtf8(m_platform.entryText());
    const J_String comp = J_String::fromUtf8(m_platform.entryComposition());
    // Centres the line in the field: for height 48 and font 16, ty is 16 and tx is 4.
    const int32_t ty = (h - fh) / 2, tx = fh / 4;
    m_g.drawString(text, tx, ty);
    // A cp932 byte is taken as half the font height wide, so single-byte characters count as half
    // width and double-byte ones as full width. Three kanji at height 16 are 6 * 16 / 2 = 48
    // pixels.
    const int32_t cx = tx + text.byteLength() * m_g.getFont().createdHeight() / 2;
    if (!comp.isEmpty()) {
        m_g.drawString(comp, cx, ty);
        m_g.drawLine(cx, ty + fh, cx + comp.byteLength() * m_g.getFont().createdHeight() / 2, ty + fh);
    }
    // The caret stands after the composition, or right after the text when there is none.
    const int32_t caret = cx + comp.byteLength() * m_g.getFont().createdHeight() / 2;
    m_g.drawLine(caret, ty, caret, ty + fh - 1);
    m_g.unlock(true);
}
