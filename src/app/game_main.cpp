// The desktop game: the command line, the window and its loop.
#include "platform/Settings.h"
#include "shell/Options.h"
#include "shell/Shell.h"

#include <cstdio>
#include <string>
#include <vector>

#ifndef ZELVOR_VERSION
#define ZELVOR_VERSION "unknown"
#endif

namespace {

const char* kUsage = "usage: zelvor [-wWIDTH] [-hHEIGHT] [-xX] [-yY] [-p] [-a[OPACITY]] [-c] [-t] [-X FILE]\n"
                     "       zelvor --help | --version\n"
                     "-w -h   client size of the window (at least 320 x 240)\n"
                     "-x -y   window position\n"
                     "-p      popup window (no frame, no caption)\n"
                     "-a[n]   translucent window, opacity 0..255 (default 128)\n"
                     "-c      black is transparent\n"
                     "-t      utility window\n"
                     "-X FILE the 3D viewer for a terrain file\n"
                     "The window's size and position are remembered in\n"
                     "$XDG_CONFIG_HOME/zelvor/zelvor.conf (default ~/.config/zelvor/zelvor.conf);\n"
                     "the command line wins over them.\n"
                     "exit status: 0 the window was closed, 1 the window could not be opened.\n";

// The remembered window, as options in front of the player's own, so that
// anything on the command line wins.
std::vector<std::string> rememberedWindow(const Settings& s) {
    std::vector<std::string> args;
    if (auto w = s.windowWidth()) args.push_back("-w" + std::to_string(*w));
    if (auto h = s.windowHeight()) args.push_back("-h" + std::to_string(*h));
    if (auto x = s.windowX()) args.push_back("-x" + std::to_string(*x));
    if (auto y = s.windowY()) args.push_back("-y" + std::to_string(*y));
    return args;
}

void rememberWindow(Settings& s, SDL_Window* window, const std::string& path) {
    if (!window || s.damaged()) return;
    // A maximised or full-screen window's size is the screen's, not the
    // player's choice for the next start.
    if (SDL_GetWindowFlags(window) & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MINIMIZED))
        return;
    int w = 0, h = 0, x = 0, y = 0;
    SDL_GetWindowSize(window, &w, &h);
    SDL_GetWindowPosition(window, &x, &y);
    s.setInt(Settings::kWindowWidth, w);
    s.setInt(Settings::kWindowHeight, h);
    s.setInt(Settings::kWindowX, x);
    s.setInt(Settings::kWindowY, y);
    std::string message;
    if (!s.save(path, &message)) std::fprintf(stderr, "zelvor: %s\n", message.c_str());
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> given(argv + 1, argv + argc);
    for (const std::string& a : given) {
        if (a == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (a == "--version") {
            std::printf("zelvor %s\n", ZELVOR_VERSION);
            return 0;
        }
    }
    const std::string settingsPath = Settings::defaultPath();
    Settings settings;
    std::string message;
    if (!settings.load(settingsPath, &message)) std::fprintf(stderr, "zelvor: %s\n", message.c_str());

    std::vector<std::string> args = rememberedWindow(settings);
    args.insert(args.end(), given.begin(), given.end());
    const ShellOptions options = parseOptions(args);
    for (const std::string& note : options.notes)
        std::fprintf(stderr, "zelvor: %s\n", note.c_str());
    Shell shell(options);
    std::string error;
    if (!shell.open(&error)) {
        std::fprintf(stderr, "zelvor: %s\n", error.c_str());
        return 1;
    }
    const int status = shell.run();
    // The viewer and the special window shapes are one-off starts; only the
    // plain game window is remembered.
    if (!options.viewer() && !options.popup && !options.layered())
        rememberWindow(settings, shell.window(), settingsPath);
    return status;
}
