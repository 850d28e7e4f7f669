// The runner's picture of the game: its options and the PNG it writes.
#include "app/SimRunner.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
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

std::optional<SimOptions> parse(std::vector<std::string> args, std::string* error = nullptr) {
    std::string e;
    auto r = parseSimOptions(args, &e);
    if (error) *error = e;
    return r;
}

struct Picture {
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    // Pixels lie row by row, three bytes each, and are packed as 0xRRGGBB. In a picture 400 wide,
    // (10, 290) starts at byte (290 * 400 + 10) * 3 = 348030. There is no range check, so the
    // tests assert the size first.
    int32_t at(int x, int y) const {
        const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3;
        return rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2];
    }
    // Counts exact colour matches only; a blended shade of the same colour is not included.
    int32_t count(int32_t c) const {
        int32_t n = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                n += at(x, y) == c;
        return n;
    }
};

Picture load(const std::string& path) {
    Picture p;
    int n = 0;
    // Asking for 3 channels makes the decoder deliver RGB whatever the file stores, which is what
    // the w * h * 3 copy relies on. The decoder owns its buffer until stbi_image_free, so the
    // pixels are copied out first.
    unsigned char* d = stbi_load(path.c_str(), &p.w, &p.h, &n, 3);
    if (d) {
        p.rgb.assign(d, d + static_cast<size_t>(p.w) * static_cast<size_t>(p.h) * 3);
        stbi_image_free(d);
    }
    return p;
}

std::string tempDir() {
    // mkdtemp writes the chosen name into its argument, so this has to be a writable array and not
    // a string literal.
    char tmpl[] = "/tmp/zelvor-shot-XXXXXX";
    const char* d = mkdtemp(tmpl);
    return d ? d : "/tmp";
}

TEST(SimShotOptions, ParseAndRefuse) {
    auto o = parse({"--shot", "a.png", "--shot-size", "640x360", "--shot-view", "diagram", "--shot-at",
                    "12,34", "--shot-zoom", "8"});
    ASSERT_TRUE(o);
    EXPECT_EQ(o->shotFile, "a.png");
    EXPECT_EQ(o->shotW, 640);
    EXPECT_EQ(o->shotH, 360);
    EXPECT_TRUE(o->shotDiagram);
    ASSERT_TRUE(o->shotAt);
    EXPECT_EQ(o->shotAt->first, 12);
    EXPECT_EQ(o->shotAt->second, 34);
    EXPECT_EQ(o->shotZoom, 8);
    // With no arguments the parser still succeeds, and what is read here are the defaults.
    auto d = parse({});
    ASSERT_TRUE(d);
    EXPECT_EQ(d->shotW, 1280);
    EXPECT_EQ(d->shotH, 720);
    EXPECT_FALSE(d->shotDiagram);

    struct Case {
        std::vector<std::string> args;
        const char* reason;
    };
    // 0x720 is read as width 0 by height 720, not as a hexadecimal number, and fails on the lower
    // limit; 99999 fails on the upper one.
    const Case cases[] = {
        {{"--shot", "map.bmp"}, "--shot takes a file name ending in .png"},
        {{"--shot-size", "1280"}, "--shot-size takes WxH, each 16 to 16384 pixels"},
        {{"--shot-size", "0x720"}, "--shot-size takes WxH, each 16 to 16384 pixels"},
        {{"--shot-size", "99999x720"}, "--shot-size takes WxH, each 16 to 16384 pixels"},
        {{"--shot-view", "3d"}, "--shot-view takes map or diagram"},
        {{"--shot-at", "-1,5"}, "--shot-at takes X,Y in meshes"},
        {{"--shot-at", "5"}, "--shot-at takes X,Y in meshes"},
        {{"--shot-zoom", "0"}, "--shot-zoom takes pixels per mesh, 1 to 4096"},
        {{"--shot"}, "--shot needs a value"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(parse(c.args, &error)) << c.reason;
        EXPECT_EQ(error, c.reason);
    }
}

// The small network after a run: the map with its track, the diagram in
// black and white, and a view put on the map's south-west corner.
TEST(SimShot, WritesThePictureOfTheGame) {
    const std::string dir = tempDir();
    // Each call plays the same game afresh, with the same seed, map and two hours, and appends
    // only the picture options. Differences between the pictures therefore come from the view and
    // not from the game.
    auto run = [&](std::vector<std::string> extra) {
        std::vector<std::string> args = {"--new",   "free", "--map",  "256", "--network", "small",
                                         "--hours", "2",    "--seed", "3",   "--report",  "none"};
        args.insert(args.end(), extra.begin(), extra.end());
        auto o = parse(args);
        EXPECT_TRUE(o);
        std::ostringstream out, err;
        EXPECT_EQ(runSim(*o, out, err), 0) << err.str();
    };
    run({"--shot", dir + "/map.png", "--shot-size", "400x300"});
    const Picture map = load(dir + "/map.png");
    ASSERT_EQ(map.w, 400);
    ASSERT_EQ(map.h, 300);
    // The limits are loose on purpose of scale: of 120000 pixels, over 100 must be pure white and
    // over 30000 the rice colour.
    EXPECT_GT(map.count(0xFFFFFF), 100);           // the rail bands
    EXPECT_GT(map.count(0x66DD33), 400 * 300 / 4); // rice fields around them

    run({"--shot", dir + "/diagram.png", "--shot-size", "400x300", "--shot-view", "diagram"});
    const Picture dia = load(dir + "/diagram.png");
    ASSERT_EQ(dia.w, 400);
    // More than half the diagram, 60000 pixels, must be black, and not one pixel may keep the rice
    // colour of the map view.
    EXPECT_GT(dia.count(0x000000), 400 * 300 / 2);
    EXPECT_GT(dia.count(0xFFFFFF), 50);
    EXPECT_EQ(dia.count(0x66DD33), 0);

    // The three probes below need the corner to fall between columns 10 and 300 and between rows
    // 50 and 290. Rows count downwards, so row 50 lies north of row 290.
    run({"--shot", dir + "/corner.png", "--shot-size", "400x300", "--shot-at", "0,0", "--shot-zoom", "16"});
    const Picture corner = load(dir + "/corner.png");
    ASSERT_EQ(corner.w, 400);
    EXPECT_EQ(corner.at(10, 290), 0x000066);  // beyond the map's south-west corner
    EXPECT_NE(corner.at(300, 50), 0x000066);  // on the map
    EXPECT_EQ(corner.at(300, 290), 0x000066); // south of it

    // A folder that cannot be written is a failure with the reason.
    auto o = parse({"--new", "empty", "--hours", "0", "--report", "none", "--shot", "/proc/none/x.png"});
    ASSERT_TRUE(o);
    std::ostringstream out, err;
    EXPECT_EQ(runSim(*o, out, err), 1);
    EXPECT_NE(err.str().find("could not be written to /proc/none/x.png"), std::string::npos) << err.str();
    // The files go first because rmdir removes only an empty folder.
    std::remove((dir + "/map.png").c_str());
    std::remove((dir + "/diagram.png").c_str());
    std::remove((dir + "/corner.png").c_str());
    rmdir(dir.c_str());
}

} // namespace
