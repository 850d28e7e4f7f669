#include "shell/WindowSettings.h"

std::vector<std::string> withRememberedWindow(const Settings& s, const std::vector<std::string>& args) {
    std::vector<std::string> out;
    if (auto w = s.windowWidth()) out.push_back("-w" + std::to_string(*w));
    if (auto h = s.windowHeight()) out.push_back("-h" + std::to_string(*h));
    if (auto x = s.windowX()) out.push_back("-x" + std::to_string(*x));
    if (auto y = s.windowY()) out.push_back("-y" + std::to_string(*y));
    out.insert(out.end(), args.begin(), args.end());
    return out;
}

bool remembersWindow(const ShellOptions& o) {
    return !o.viewer() && !o.popup && !o.layered() && !o.tool;
}

bool rememberWindow(Settings& s, SDL_Window* window) {
    if (!window) return false;
    if (SDL_GetWindowFlags(window) & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED | SDL_WINDOW_FULLSCREEN))
        return false;
    int w = 0, h = 0, x = 0, y = 0;
    SDL_GetWindowSize(window, &w, &h);
    SDL_GetWindowPosition(window, &x, &y);
    if (w <= 0 || h <= 0) return false;
    s.setInt(Settings::kWindowWidth, w);
    s.setInt(Settings::kWindowHeight, h);
    s.setInt(Settings::kWindowX, x);
    s.setInt(Settings::kWindowY, y);
    return true;
}
