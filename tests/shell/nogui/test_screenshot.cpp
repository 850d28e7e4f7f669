// Screenshots: where they go, what they are called, what they hold.
#include "platform/PosixFiles.h"
#include "shell/Screenshot.h"
#include "view2d/Graphics.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <unistd.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace {

// Checks the default picture folder and then the PNG files written from a small painted canvas.
// The folder test changes environment variables of the whole process and puts back those that were
// set. The file test paints known colours, saves twice with one fixed time, decodes the first
// picture and compares pixels, and ends with two saves that must fail with a reason.
TEST(Screenshot, PicturesFolderFollowsTheDesktopSetting) {
    const char* old = std::getenv("XDG_PICTURES_DIR");
    // The value is copied because a later setenv may invalidate the pointer from getenv; the
    // pointer itself is then just tested for null, which tells unset from empty.
    const std::string keep = old ? old : "";
    const char* oldHome = std::getenv("HOME");
    const std::string home = oldHome ? oldHome : "";
    setenv("XDG_PICTURES_DIR", "/srv/pics", 1);
    EXPECT_EQ(posixfiles::defaultPictureDir(), "/srv/pics/zelvor");
    setenv("XDG_PICTURES_DIR", "", 1); // empty counts as unset
    setenv("HOME", "/home/player", 1);
    EXPECT_EQ(posixfiles::defaultPictureDir(), "/home/player/Pictures/zelvor");
    if (oldHome) setenv("HOME", home.c_str(), 1);
    if (old)
        setenv("XDG_PICTURES_DIR", keep.c_str(), 1);
    else
        unsetenv("XDG_PICTURES_DIR");
}

TEST(Screenshot, WritesThePictureUnderATimeStampedName) {
    char tmpl[] = "/tmp/zelvor-shots-XXXXXX";
    const std::string base = mkdtemp(tmpl);
    const std::string dir = base + "/zelvor"; // made on the first shot
    Graphics g;
    // The height comes first here: the decoded picture is 40 wide and 30 high.
    g._wm_size(30, 40);
    g.lock();
    g.setColor(Graphics::getColorOfRGB(0x12, 0x34, 0x56));
    g.fillRect(0, 0, 40, 30);
    g.setColor(Graphics::getColorOfRGB(0xFF, 0, 0));
    g.fillRect(5, 7, 1, 1);

    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 18;
    t.tm_hour = 23;
    t.tm_min = 45;
    t.tm_sec = 6;
    // -1 lets mktime work out daylight saving itself, so the local time stays 23:45:06 in any time
    // zone.
    t.tm_isdst = -1;
    const std::time_t now = std::mktime(&t);
    std::string error;
    const std::string first = writeScreenshot(g, dir, now, &error);
    EXPECT_EQ(first, dir + "/zelvor-20261218-234506.png") << error;
    // The same second gives the same name, so the second picture gets "-2" and the first is not
    // overwritten.
    const std::string second = writeScreenshot(g, dir, now, &error);
    EXPECT_EQ(second, dir + "/zelvor-20261218-234506-2.png");

    int w = 0, h = 0, n = 0;
    // The last argument asks for three channels whatever the file holds, which the pixel offsets
    // below rely on.
    unsigned char* px = stbi_load(first.c_str(), &w, &h, &n, 3);
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 30);
    EXPECT_EQ(px[0], 0x12);
    EXPECT_EQ(px[1], 0x34);
    EXPECT_EQ(px[2], 0x56);
    // Row 7, column 5 of a 40-pixel row: (7 * 40 + 5) * 3 = 855.
    const size_t red = (7 * 40 + 5) * 3;
    EXPECT_EQ(px[red], 0xFF);
    EXPECT_EQ(px[red + 1], 0);
    stbi_image_free(px);
    // No temporary file is left beside the pictures.
    EXPECT_FALSE(posixfiles::exists(first + ".tmp"));

    // Nothing painted yet, or a folder that cannot be made: no file, a reason.
    Graphics empty;
    EXPECT_EQ(writeScreenshot(empty, dir, now, &error), "");
    EXPECT_FALSE(error.empty());
    // No folder can be made under /proc, not even by root.
    EXPECT_EQ(writeScreenshot(g, "/proc/zelvor", now, &error), "");
    EXPECT_FALSE(error.empty());

    // rmdir removes empty folders only, so the pictures go first and the outer folder last.
    unlink(first.c_str());
    unlink(second.c_str());
    rmdir(dir.c_str());
    rmdir(base.c_str());
}

} // namespace
