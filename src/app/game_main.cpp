// The desktop game: the command line, the window and its loop.
#include "game/MainCanvas.h"
#include "platform/Settings.h"
#include "shell/Options.h"
#include "shell/Shell.h"
#include "shell/OnlineSettings.h"
#include "shell/WindowSettings.h"

#include <cstdio>
#include <string>
#include <vector>

#ifndef ZELVOR_VERSION
// Fallback for builds that do not define the version, so that --version still has a string to
// print.
#define ZELVOR_VERSION "unknown"
#endif

namespace {

const char* kUsage =
    "usage: zelvor [-wWIDTH] [-hHEIGHT] [-xX] [-yY] [-p] [-a[OPACITY]] [-c] [-t] [-sN] [-X FILE]\n"
    "       zelvor --help | --version\n"
    "-w -h   client size of the window in game pixels (at least 320 x 240)\n"
    "-x -y   window position\n"
    "-p      popup window (no frame, no caption)\n"
    "-a[n]   translucent window, opacity 0..255 (default 128)\n"
    "-c      black is transparent\n"
    "-t      utility window\n"
    "-sN     N screen pixels per game pixel, 1 to 3 (default from the\n"
    "        display_scale setting, else from the screen's density)\n"
    "-X FILE the 3D viewer for a terrain file\n"
    "The window's size and position are remembered in\n"
    "$XDG_CONFIG_HOME/zelvor/zelvor.conf (default ~/.config/zelvor/zelvor.conf);\n"
    "the command line wins over them.\n"
    "exit status: 0 the window was closed, 1 the window could not be opened.\n";

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> given(argv + 1, argv + argc);
    // Looks through the whole command line before settings are read or a window is opened, so
    // --help or --version works in any position and exits with 0; if both are given, the first one
    // wins.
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
    // A failed load is only reported; the game still starts with whatever the settings object
    // holds.
    if (!settings.load(settingsPath, &message)) std::fprintf(stderr, "zelvor: %s\n", message.c_str());

    ShellOptions options = parseOptions(withRememberedWindow(settings, given, displayBounds()));
    // A scale of 0 means none was chosen: the display_scale setting fills it in, and without that
    // setting the 0 is passed on to the shell. With -s2 the setting is not consulted.
    if (options.scale == 0) options.scale = settings.displayScale().value_or(0);
    for (const std::string& note : options.notes)
        std::fprintf(stderr, "zelvor: %s\n", note.c_str());
    Shell shell(options);
    std::string error;
    if (!shell.open(&error)) {
        std::fprintf(stderr, "zelvor: %s\n", error.c_str());
        return 1;
    }
    shell.canvas().m_iAutosaveDays = settings.autosaveDays();
    const std::string serviceNote =
        applyOnlineSettings(shell.canvas(), shell.platform().httpOptions(),
                            [&](const std::string& key) { return settings.get(key); });
    if (!serviceNote.empty()) std::fprintf(stderr, "zelvor: %s\n", serviceNote.c_str());
    const int status = shell.run();
    // The order of these tests matters: settings that are damaged are not written back, and the
    // save is tried only once rememberWindow has returned true. A failed save prints its message
    // but leaves the exit status as the run returned it.
    if (remembersWindow(options) && !settings.damaged() &&
        rememberWindow(settings, shell.window(), shell.scale()) && !settings.save(settingsPath, &message))
        std::fprintf(stderr, "zelvor: %s\n", message.c_str());
    return status;
}
