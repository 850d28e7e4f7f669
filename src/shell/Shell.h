// The desktop window around the game controller: the window and its GL
// context, the event pump, the ticks and the paints, all on the main thread.
//
// Between ticks the loop sleeps until the next input event or the next
// tick's due time. Input events only record the raw key and mouse state; the
// tick reads it. A paint requested by a tick is served right after it.
#pragma once

#include "shell/Options.h"
#include "shell/SdlPlatform.h"
#include "shell/ViewerLink.h"
#include "view2d/Graphics.h"
#include "view2d/Graphics_GL.h"

#include <SDL2/SDL.h>

#include <functional>
#include <memory>
#include <string>

class MainCanvas;

class Shell {
  public:
    explicit Shell(ShellOptions options);
    ~Shell();
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;

    // SDL, the window, the GL context, the controller and the first size.
    bool open(std::string* error);
    // Runs until the window is closed; the process's exit code.
    int run();
    // One pass of the loop, waiting at most maxWaitMs for an event; false
    // once the program should end.
    bool iterate(int32_t maxWaitMs);

    void handleEvent(const SDL_Event& e);
    // The window's size message.
    void resized();
    // The window's paint message.
    void paint();
    // The screenshot keys: F10, and Print Screen where the desktop leaves it
    // to the window.
    static constexpr int32_t kScreenshotKey = 68;
    static constexpr int32_t kPrintScreenKey = 311;
    // Writes the last picture into the pictures folder and says so in the
    // message window.
    void saveScreenshot();
    // Asks the close question; true when the window may go.
    bool closeRequest();

    SDL_Window* window() const { return m_window; }
    MainCanvas& canvas() { return *m_mc; }
    SdlPlatform& platform() { return m_platform; }
    Graphics& graphics2D() { return m_g; }
    Graphics_GL& graphicsGL() { return m_gl; }
    const ShellOptions& options() const { return m_options; }
    ViewerLinkServer& viewerLink() { return m_link; }
    bool quitting() const { return m_quit; }
    // Frames shown so far (2D presents and GL swaps).
    int64_t frames() const { return m_frames; }
    // Screen pixels per game pixel (1, 2 or 3), fixed when the window opens.
    int32_t scale() const { return m_scale; }

    // Runs just before every buffer swap, with the finished frame still in
    // the back buffer (tests read it back here).
    std::function<void()> m_beforeSwap;

  private:
    void present2D(Graphics& g);
    void swap();
    void drawTextEntry();
    void updateShape(const Graphics& g);
    int32_t waitTime();

    ShellOptions m_options;
    SdlPlatform m_platform;
    std::unique_ptr<MainCanvas> m_mc;
    Graphics m_g;
    Graphics_GL m_gl;
    ViewerLinkServer m_link;
    SDL_Window* m_window = nullptr;
    SDL_GLContext m_context = nullptr;
    bool m_sdl = false;
    bool m_quit = false;
    bool m_exposed = false;
    int64_t m_frames = 0;
    uint32_t m_texture = 0;
    int32_t m_texW = 0, m_texH = 0;
    uint32_t m_lastShape = 0;
    int32_t m_scale = 1;
};
