// A real window on the virtual display, driven pass by pass.
#pragma once

#include "game/MainCanvas.h"
#include "shell/Options.h"
#include "shell/Shell.h"

#include <SDL2/SDL_opengl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

// Keeps the tests' viewer socket away from the user's own.
inline void useTestSocket() {
    static const std::string path = [] {
        char tmpl[] = "/tmp/zelvor-shell-test-XXXXXX";
        const char* d = mkdtemp(tmpl);
        return std::string(d ? d : "/tmp") + "/viewer.sock";
    }();
    setenv("ZELVOR_VIEWER_SOCKET", path.c_str(), 1);
}

// Pixel colours of a GL read-back as 0xRRGGBB, rows from the top.
struct ReadBack {
    int32_t w = 0, h = 0;
    std::vector<uint8_t> rgb;
    void grab(int32_t width, int32_t height) {
        w = width;
        h = height;
        rgb.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 3, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    }
    int32_t at(int32_t x, int32_t y) const {
        const size_t i =
            (static_cast<size_t>(h - 1 - y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3;
        return rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2];
    }
};

// The GL driver's libraries stay loaded to the end of the process, so that
// what they keep until exit can be told apart from leaks of ours.
inline void pinDriverLibraries() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        const size_t slash = line.find('/');
        if (slash == std::string::npos || line.find(".so") == std::string::npos) continue;
        const std::string path = line.substr(slash);
        if (path.find("dri") != std::string::npos || path.find("GLX") != std::string::npos ||
            path.find("gallium") != std::string::npos || path.find("LLVM") != std::string::npos)
            dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    }
}

inline std::unique_ptr<Shell> openShell(std::vector<std::string> args) {
    useTestSocket();
    auto shell = std::make_unique<Shell>(parseOptions(args));
    std::string error;
    if (!shell->open(&error)) {
        ADD_FAILURE() << error;
        return nullptr;
    }
    pinDriverLibraries();
    return shell;
}

// Runs passes until the title screen has been painted.
inline bool reachTitle(Shell& s) {
    for (int i = 0; i < 200; ++i) {
        s.iterate(5);
        if (s.canvas().m_iState == screen::title && s.graphics2D().width() > 0 && s.frames() > 0) return true;
    }
    return false;
}
