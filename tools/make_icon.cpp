// Draws the game's application icon and writes it as PNG files, one per
// size: make_icon OUTDIR SIZE... writes OUTDIR/SIZExSIZE/apps/NAME.png.
//
// The picture is a town skyline behind a red train on a track, on a rounded
// square. Each pixel is the average of 4x4 samples of the picture, so the
// small sizes stay smooth. The PNG uses stored (uncompressed) deflate
// blocks: the files are small anyway and no compression library is needed.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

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

uint32_t crc32(const uint8_t* d, size_t n, uint32_t c = 0) {
    c = ~c;
    for (size_t i = 0; i < n; ++i) {
        c ^= d[i];
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

void put32(std::vector<uint8_t>& o, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8)
        o.push_back(static_cast<uint8_t>(v >> s));
}

void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    put32(out, static_cast<uint32_t>(data.size()));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    put32(out, crc32(body.data(), body.size()));
}

std::vector<uint8_t> png(int size, const std::vector<uint8_t>& rgba) {
    std::vector<uint8_t> raw;
    for (int y = 0; y < size; ++y) {
        raw.push_back(0); // no filter
        raw.insert(raw.end(), rgba.begin() + static_cast<size_t>(y) * size * 4,
                   rgba.begin() + static_cast<size_t>(y + 1) * size * 4);
    }
    // zlib stream of stored blocks.
    std::vector<uint8_t> z{0x78, 0x01};
    for (size_t pos = 0; pos < raw.size() || pos == 0;) {
        const size_t n = std::min<size_t>(65535, raw.size() - pos);
        const bool last = pos + n == raw.size();
        z.push_back(last ? 1 : 0);
        z.push_back(static_cast<uint8_t>(n));
        z.push_back(static_cast<uint8_t>(n >> 8));
        z.push_back(static_cast<uint8_t>(~n));
        z.push_back(static_cast<uint8_t>(~n >> 8));
        z.insert(z.end(), raw.begin() + pos, raw.begin() + pos + n);
        pos += n;
        if (last) break;
    }
    uint32_t a = 1, b = 0;
    for (uint8_t c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    put32(z, (b << 16) | a);

    std::vector<uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> ihdr;
    put32(ihdr, static_cast<uint32_t>(size));
    put32(ihdr, static_cast<uint32_t>(size));
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0}); // 8-bit RGBA
    chunk(out, "IHDR", ihdr);
    chunk(out, "IDAT", z);
    chunk(out, "IEND", {});
    return out;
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
        const std::vector<uint8_t> file = png(size, render(size));
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f || std::fwrite(file.data(), 1, file.size(), f) != file.size() || std::fclose(f) != 0) {
            std::perror(path.c_str());
            return 1;
        }
    }
    return 0;
}
