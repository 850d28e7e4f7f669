/*
 * Encodes the current picture as PNG and writes it under a name made from the local time,
 * returning the path, or an empty string with *error set.
 */
#include "shell/Screenshot.h"

#include "platform/PosixFiles.h"
#include "view2d/Graphics.h"
#include "view2d/PngImage.h"

#include <cstdio>

std::string writeScreenshot(const Graphics& g, const std::string& dir, std::time_t now, std::string* error) {
    const std::vector<uint8_t> png = encodePNG(g);
    // Checked before any directory is created, so a missing picture leaves nothing on disk.
    if (png.empty()) {
        *error = "there is no picture yet";
        return {};
    }
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string path;
    // Several pictures within one second share a stamp: the first has no suffix, the next ones get
    // "-2", "-3" and so on.
    for (int n = 1; n < 1000; ++n) {
        char name[64];
        if (n > 1)
            std::snprintf(name, sizeof name, "/zelvor-%s-%d.png", stamp, n);
        else
            std::snprintf(name, sizeof name, "/zelvor-%s.png", stamp);
        path = dir + name;
        if (!posixfiles::exists(path)) break;
    }
    if (!posixfiles::makeDirs(dir)) {
        *error = "cannot create " + dir;
        return {};
    }
    const Platform::FileError e = posixfiles::writeFileAtomic(path, png.data(), png.size());
    if (!e.ok()) {
        *error = e.message.empty() ? "cannot write " + path : e.message;
        return {};
    }
    return path;
}
