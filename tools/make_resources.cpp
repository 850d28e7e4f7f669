// Writes the game's resource bitmaps: our own procedural pictures of roads,
// house and office walls, paddy fields and the platform, as 24-bit Windows
// bitmaps of 64 x 64 pixels. Run at build time; no picture is committed.
//
//   make_resources OUTDIR
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// Paints ten small pictures from formulas and writes them as uncompressed bitmaps. main walks a
// table that pairs a file name with a Painter, and writeBmp calls the painter once per pixel while
// it lays out the file in memory, then writes it in one go. road and wall are the shared shapes
// behind eight of the pictures, and grain roughens the flat colours. A colour depends on the
// pixel's position alone, so a repeated run gives the same bytes.
constexpr int kSide = 64;
using Painter = std::function<uint32_t(int x, int y)>; // y from the top; 0xRRGGBB

// Writes the low byte first, as the format wants, by shifting, so the result does not depend on
// the byte order of the build machine.
void put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& b, uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

bool writeBmp(const std::string& path, const Painter& paint) {
    // A row is 192 bytes, already a multiple of four, so no padding is written. A kSide that is
    // not a multiple of four would need it. The pixels take 12288 bytes and the file 12342.
    const uint32_t stride = kSide * 3, size = stride * kSide;
    std::vector<uint8_t> b;
    b.push_back('B');
    b.push_back('M');
    put32(b, 54 + size);
    put32(b, 0);
    put32(b, 54);
    put32(b, 40);
    put32(b, kSide);
    put32(b, kSide);
    put16(b, 1);
    put16(b, 24);
    put32(b, 0);
    put32(b, size);
    put32(b, 2835);
    put32(b, 2835);
    put32(b, 0);
    put32(b, 0);
    for (int row = kSide - 1; row >= 0; --row) // bottom-up
        for (int x = 0; x < kSide; ++x) {
            const uint32_t c = paint(x, row);
            b.push_back(static_cast<uint8_t>(c));
            b.push_back(static_cast<uint8_t>(c >> 8));
            b.push_back(static_cast<uint8_t>(c >> 16));
        }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
    // The file is closed even after a short write, because fclose stands first. Its result counts
    // too, since buffered data may fail to reach the disk only then.
    return std::fclose(f) == 0 && ok;
}

// A little grain so that flat colours do not look printed.
uint32_t grain(uint32_t c, int x, int y) {
    // Hashes the position to 0..7, which shifts the colour by -4 to +3. Unsigned arithmetic lets
    // the products wrap without undefined behaviour.
    const int n = static_cast<int>(
        ((static_cast<uint32_t>(x) * 73856093u) ^ (static_cast<uint32_t>(y) * 19349663u)) & 7u);
    auto ch = [&](int s) {
        // Without the limits a channel of 255 could become 258 and spill into the next one. All
        // three channels move by the same amount, so the brightness changes and hardly the hue.
        int v = static_cast<int>((c >> s) & 255) + n - 4;
        return static_cast<uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v) << s;
    };
    return ch(16) | ch(8) | ch(0);
}

constexpr uint32_t kAsphalt = 0x5A5A60, kLine = 0xE8E8E0, kVerge = 0x77AA22;

// Roads: lanes along x through the middle, 40 px of asphalt.
bool inLaneX(int y) {
    return y >= 12 && y < 52;
}
bool inLaneY(int x) {
    return x >= 12 && x < 52;
}

// An arm that is switched off leaves verge up to the middle square, which is asphalt in every
// shape. There hx and hy both hold, so the dashes stop before the crossing.
uint32_t road(int x, int y, bool e, bool w, bool n, bool s) {
    const bool hx = inLaneX(y) && ((x >= 32 && e) || (x < 32 && w) || inLaneY(x));
    const bool hy = inLaneY(x) && ((y < 32 && n) || (y >= 32 && s) || inLaneX(y));
    if (!hx && !hy) return grain(kVerge, x, y);
    const bool dash = (hx && !hy && (y == 31 || y == 32) && (x / 6) % 2 == 0) ||
                      (hy && !hx && (x == 31 || x == 32) && (y / 6) % 2 == 0);
    return dash ? kLine : grain(kAsphalt, x, y);
}

// Splits the picture into cols by rows cells with one window each; both must be 1 to 64, or a cell
// size becomes zero. A roof of 0 means none, so pure black cannot be a roof colour.
uint32_t wall(int x, int y, uint32_t face, uint32_t window, int cols, int rows, uint32_t roof) {
    if (roof && y < 6) return grain(roof, x, y);
    const int cw = kSide / cols, rh = kSide / rows;
    const int cx = x % cw, cy = y % rh;
    // For 3 columns and 2 rows a cell is 21 x 32, and the window covers 5 to 15 across and 8 to 25
    // down.
    if (cx >= cw / 4 && cx < cw - cw / 4 && cy >= rh / 4 && cy < rh - rh / 5) return window;
    return grain(face, x, y);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_resources OUTDIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    struct Item {
        const char* name;
        Painter p;
    } items[] = {
        {"road_h.bmp", [](int x, int y) { return road(x, y, true, true, false, false); }},
        {"road_l.bmp", [](int x, int y) { return road(x, y, true, false, true, false); }},
        {"road_t.bmp", [](int x, int y) { return road(x, y, true, true, false, true); }},
        {"road_c.bmp", [](int x, int y) { return road(x, y, true, true, true, true); }},
        {"house1.bmp", [](int x, int y) { return wall(x, y, 0xE8DCC0, 0x405070, 3, 2, 0x8A3A2A); }},
        {"house3.bmp", [](int x, int y) { return wall(x, y, 0xD8D0C8, 0x4A5A78, 4, 3, 0); }},
        {"office2.bmp", [](int x, int y) { return wall(x, y, 0xB8BCC4, 0x2A4A70, 6, 3, 0); }},
        {"office3.bmp", [](int x, int y) { return wall(x, y, 0xA8B0BC, 0x305888, 8, 4, 0); }},
        {"tanbo.bmp",
         [](int x, int y) {
             // Rows of young rice in shallow water.
             return (x % 6 < 2) ? grain(0x6AA830, x, y) : grain(0x5A8A9A, x, y);
         }},
        {"platform.bmp",
         [](int x, int y) {
             // The explicit type is needed: a plain literal would be an int, and the lambda's two
             // returns would then disagree on its result type.
             if (y >= 4 && y < 7) return uint32_t{0xE8C820}; // the warning line
             return grain(y < 4 ? 0xD8D8D0 : 0xB4B0A8, x, y);
         }},
    };
    // OUTDIR must already exist, since fopen creates no directories. The first failure ends the
    // run with 1, and files written before it stay.
    for (const Item& it : items)
        if (!writeBmp(dir + "/" + it.name, it.p)) {
            std::fprintf(stderr, "make_resources: cannot write %s/%s\n", dir.c_str(), it.name);
            return 1;
        }
    return 0;
}
