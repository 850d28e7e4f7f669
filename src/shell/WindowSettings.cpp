/*
 * Turns the stored window size and position into start options, and writes them back from a live
 * window. displayBounds() supplies the screens against which withRememberedWindow() tests the
 * position. rememberWindow() does not look at the options, so callers ask remembersWindow() first.
 */
#include "shell/WindowSettings.h"

#include <algorithm>

namespace {

// Enough of the window on a screen to grab it and drag it back.
constexpr int kReachableW = 64, kReachableH = 32;

// One screen alone must show enough; parts on two screens are not added up. On a 1920 wide screen,
// an 800 wide window at x 1880 shows 40 and fails, at x 1850 it shows 70 and passes. Windows below
// the minimum must show fully in that direction.
bool reachable(const SDL_Rect& win, const std::vector<SDL_Rect>& displays) {
    for (const SDL_Rect& d : displays) {
        SDL_Rect both{};
        if (SDL_IntersectRect(&win, &d, &both) && both.w >= std::min(kReachableW, win.w) &&
            both.h >= std::min(kReachableH, win.h))
            return true;
    }
    return false;
}

} // namespace

std::vector<std::string> withRememberedWindow(const Settings& s, const std::vector<std::string>& args,
                                              const std::vector<SDL_Rect>& displays) {
    std::vector<std::string> out;
    const auto w = s.windowWidth(), h = s.windowHeight();
    auto x = s.windowX(), y = s.windowY();
    if (w) out.push_back("-w" + std::to_string(*w));
    if (h) out.push_back("-h" + std::to_string(*h));
    if (x && y && !displays.empty()) {
        const SDL_Rect win{*x, *y, w.value_or(ShellOptions().width), h.value_or(ShellOptions().height)};
        // Both coordinates go together, as one without the other would be half a position.
        if (!reachable(win, displays)) x = y = std::nullopt;
    }
    if (x) out.push_back("-x" + std::to_string(*x));
    if (y) out.push_back("-y" + std::to_string(*y));
    out.insert(out.end(), args.begin(), args.end());
    return out;
}

std::vector<SDL_Rect> displayBounds() {
    std::vector<SDL_Rect> out;
    // SDL counts subsystem starts, so the matching quit leaves video running if it was already up.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return out;
    const int n = SDL_GetNumVideoDisplays();
    for (int i = 0; i < n; ++i) {
        SDL_Rect r{};
        if (SDL_GetDisplayBounds(i, &r) == 0) out.push_back(r);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return out;
}

bool remembersWindow(const ShellOptions& o) {
    return !o.viewer() && !o.popup && !o.layered() && !o.tool;
}

bool rememberWindow(Settings& s, SDL_Window* window, int32_t scale) {
    if (!window) return false;
    if (SDL_GetWindowFlags(window) & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED | SDL_WINDOW_FULLSCREEN))
        return false;
    int w = 0, h = 0, x = 0, y = 0;
    SDL_GetWindowSize(window, &w, &h);
    SDL_GetWindowPosition(window, &x, &y);
    if (w <= 0 || h <= 0) return false;
    // Guards the divisions. At scale 2 a window of 1280 by 960 is stored as 640 by 480, while the
    // position stays in desktop coordinates.
    scale = std::max(1, scale);
    s.setInt(Settings::kWindowWidth, w / scale);
    s.setInt(Settings::kWindowHeight, h / scale);
    s.setInt(Settings::kWindowX, x);
    s.setInt(Settings::kWindowY, y);
    return true;
}
