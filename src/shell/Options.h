// The command line of the desktop game.
//
// Options are read token by token: a token that starts with "-" holds one
// or more options, each a letter with its value right after it ("-w1280",
// "-p-w1280"). A file name takes the rest of its token, so a "-" inside a
// name never starts another option.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct ShellOptions {
    std::string sCSV, sDXF, sXML;      // start files; empty = none
    bool alpha = false;                // -a: translucent window
    int32_t opacity = 128;             // 0 .. 255
    bool colorKey = false;             // -c: black is transparent
    int32_t height = 432, width = 768; // client size in game pixels
    std::optional<int32_t> x, y;       // window position; default from the screen
    bool popup = false;                // -p: no frame, no caption
    bool tool = false;                 // -t: utility window
    int32_t scale = 0;                 // -sN: screen pixels per game pixel, 1..3; 0 = from the display
    std::vector<std::string> notes;    // values that were corrected, for the user

    static constexpr int32_t kMinWidth = 320, kMinHeight = 240, kMaxSide = 16384;

    bool viewer() const { return !sXML.empty(); }
    const char* caption() const { return viewer() ? "3D Viewer" : "ZELVOR"; }
    bool layered() const { return alpha || colorKey; }
    // A translucent or colour-keyed window is never a utility window.
    bool toolWindow() const { return tool && !layered(); }
    // x = (screen width - width) / 2, y = (screen height - height) / 4 unless
    // given.
    int32_t positionX(int32_t screenW) const { return x ? *x : (screenW - width) / 2; }
    int32_t positionY(int32_t screenH) const { return y ? *y : (screenH - height) / 4; }
};

// args excludes the program name.
ShellOptions parseOptions(const std::vector<std::string>& args);
