// Draws the game's application icon and writes it as PNG files, one per
// size: make_icon OUTDIR SIZE... writes OUTDIR/SIZExSIZE/apps/NAME.png.
//
// The picture is a town skyline behind a red train on a track, on a rounded
// square. Each pixel is the average of 4x4 samples of the picture, so the
// small sizes stay smooth.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace {

struct Rgba {
    double r, g, b, a;
};

bool inRect(double u, double v, double x0, double y0, double x1, double y1) {
    return u >= x0 && u < x1 && v >= y0 && v < y1;
}

// The picture on the unit square, (0,0) top left.
Rgba sample(double u, double v) {
    // Rounded square with a corner radius of 0.18.
    const double r = 0.18, m = 0.02;
    double cx = std::fmin(std::fmax(u, m + r), 1 - m - r), cy = std::fmin(std::fmax(v, m + r), 1 - m - r);
    if (u < m || v < m || u > 1 - m || v > 1 - m || std::hypot(u - cx, v - cy) > r) return {0, 0, 0, 0};
    // Sky getting lighter towards the horizon, green ground below it.
    Rgba c{0.20 + 0.35 * v, 0.45 + 0.30 * v, 0.80, 1};
    if (v > 0.70) c = {0.22, 0.55, 0.25, 1};
    // Town: three blocks of different heights with lit windows.
    const double towers[3][3] = {{0.10, 0.30, 0.28}, {0.32, 0.52, 0.14}, {0.56, 0.86, 0.34}};
    for (const auto& t : towers)
        if (inRect(u, v, t[0], t[2], t[1], 0.70)) {
            c = {0.30, 0.33, 0.40, 1};
            double wu = std::fmod((u - t[0]) * 20, 1.0), wv = std::fmod((v - t[2]) * 20, 1.0);
            if (wu > 0.35 && wu < 0.75 && wv > 0.35 && wv < 0.75) c = {0.98, 0.86, 0.40, 1};
        }
    // The train: a red body with a cream band and a dark window row.
    if (inRect(u, v, 0.14, 0.50, 0.80, 0.72)) {
        c = {0.80, 0.12, 0.12, 1};
        if (v > 0.61 && v < 0.64) c = {0.96, 0.92, 0.80, 1};
        if (v > 0.53 && v < 0.59 && std::fmod((u - 0.14) * 12, 1.0) > 0.2) c = {0.12, 0.16, 0.24, 1};
    }
    // Sleepers and the two rails.
    if (v > 0.74 && v < 0.82 && std::fmod(u * 10, 1.0) < 0.45) c = {0.45, 0.30, 0.18, 1};
    if ((v > 0.74 && v < 0.76) || (v > 0.80 && v < 0.82)) c = {0.80, 0.80, 0.82, 1};
    return c;
}

std::vector<uint8_t> render(int size) {
    std::vector<uint8_t> px(static_cast<size_t>(size) * size * 4);
    const int ss = 4;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            double r = 0, g = 0, b = 0, a = 0;
            for (int j = 0; j < ss; ++j)
                for (int i = 0; i < ss; ++i) {
                    Rgba c = sample((x + (i + 0.5) / ss) / size, (y + (j + 0.5) / ss) / size);
                    r += c.r * c.a;
                    g += c.g * c.a;
                    b += c.b * c.a;
                    a += c.a;
                }
            uint8_t* p = &px[(static_cast<size_t>(y) * size + x) * 4];
            auto chan = [&](double premul) {
                return static_cast<uint8_t>(a > 0 ? std::lround(255 * premul / a) : 0);
            };
            p[0] = chan(r);
            p[1] = chan(g);
            p[2] = chan(b);
            p[3] = static_cast<uint8_t>(std::lround(255 * a / (ss * ss)));
        }
    return px;
}

bool makeDirs(const std::string& dir) {
    for (size_t p = 1; p != std::string::npos;) {
        p = dir.find('/', p + 1);
        std::string cur = dir.substr(0, p);
        if (::mkdir(cur.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: make_icon OUTDIR NAME SIZE...\n");
        return 2;
    }
    const std::string outDir = argv[1], name = argv[2];
    for (int i = 3; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        if (size < 8 || size > 1024) {
            std::fprintf(stderr, "make_icon: bad size %s\n", argv[i]);
            return 2;
        }
        const std::string dir = outDir + "/" + std::to_string(size) + "x" + std::to_string(size) + "/apps";
        if (!makeDirs(dir)) {
            std::perror(dir.c_str());
            return 1;
        }
        const std::string path = dir + "/" + name + ".png";
        const std::vector<uint8_t> px = render(size);
        if (!stbi_write_png(path.c_str(), size, size, 4, px.data(), size * 4)) {
            std::fprintf(stderr, "make_icon: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
