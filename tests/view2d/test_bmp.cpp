// The bitmap view refuses files whose header does not describe them.
#include "view2d/BMP.h"
#include "view2d/IApplication.h"
#include "platform/MemoryPlatform.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

namespace {

// Stores the low 32 bits of v, lowest byte first. The 64-bit parameter lets callers pass both
// INT32_MIN and 0xFFFFFFF0 unchanged. The offset is not checked, so b must already reach off + 3.
void put32(std::vector<uint8_t>& b, size_t off, int64_t v) {
    for (int i = 0; i < 4; ++i)
        b[off + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}
void put16(std::vector<uint8_t>& b, size_t off, int32_t v) {
    b[off] = static_cast<uint8_t>(v);
    b[off + 1] = static_cast<uint8_t>(v >> 8);
}

// A bitmap file with rows of `stride` bytes and the pixel bytes given, row 0
// first as stored (bottom-up unless the height is negative).
std::vector<uint8_t> makeBmp(int32_t w, int32_t h, int32_t bits, int32_t colors,
                             std::vector<uint8_t> pixels) {
    // An 8-bit image with colors 0 still gets 256 entries, 1024 bytes; a 24-bit one with 0 gets
    // none.
    const size_t palette = static_cast<size_t>(colors == 0 && bits == 8 ? 256 : colors) * 4;
    std::vector<uint8_t> b(54 + palette, 0);
    b[0] = 'B';
    b[1] = 'M';
    // The pixels start right behind the palette: with 4 colours, at 54 + 16 = 70.
    put32(b, 10, static_cast<int64_t>(54 + palette));
    put32(b, 14, 40);
    put32(b, 18, w);
    put32(b, 22, h);
    put16(b, 26, 1);
    put16(b, 28, bits);
    // The count is written as passed, so 0 stays 0 in the header even when 256 entries follow.
    put32(b, 46, colors);
    // Entry i reads back as red 3i, green 2i, blue i, each modulo 256, so the tests can work out a
    // colour from its index: entry 1 is 0x030201.
    for (size_t i = 0; i < palette / 4; ++i) {
        b[54 + 4 * i] = static_cast<uint8_t>(i);         // blue
        b[54 + 4 * i + 1] = static_cast<uint8_t>(i * 2); // green
        b[54 + 4 * i + 2] = static_cast<uint8_t>(i * 3); // red
    }
    b.insert(b.end(), pixels.begin(), pixels.end());
    // The total size is known only once the pixels are appended.
    put32(b, 2, static_cast<int64_t>(b.size()));
    return b;
}

TEST(BMP, ReadsPalettedAndTrueColourImages) {
    // 2 x 2 paletted, bottom-up, rows padded to 4 bytes.
    BMP p(makeBmp(2, 2, 8, 4, {1, 2, 0, 0, 3, 0, 0, 0}));
    ASSERT_TRUE(p.isValid()) << p.error();
    EXPECT_EQ(p.getRowStride(), 4);
    EXPECT_EQ(p.getPixelOffset(), 54 + 16);
    EXPECT_EQ(p.getIndex(0, 0), 3); // top row is the last one stored
    EXPECT_EQ(p.getIndex(1, 1), 2);
    // Column 0 of the bottom row holds index 1, the first pixel byte stored.
    EXPECT_EQ(p.getRGB(0, 1), 0x030201);
    p.setPalette(1, 0xAABBCC);
    EXPECT_EQ(p.getRGB(0, 1), 0xAABBCC);
    EXPECT_EQ(static_cast<uint8_t>(p.m_sba[54 + 4]), 0xCC); // blue first
    p.setPalette(4, 0xFFFFFF);                              // beyond the palette: ignored
    p.setPalette(-1, 0xFFFFFF);
    // The last entry still has its generated colour, so neither out-of-range write reached it.
    EXPECT_EQ(p.getPalette(3), 0x090603);

    // 3 x 1 true colour, top-down: 9 bytes padded to 12.
    BMP t(makeBmp(3, -1, 24, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0}));
    ASSERT_TRUE(t.isValid()) << t.error();
    EXPECT_TRUE(t.isTopDown());
    // The third pixel is the bytes 7, 8, 9, stored blue, green, red.
    EXPECT_EQ(t.getRGB(2, 0), 0x090807);
    // True colour pixels have no palette index, which is reported as -1.
    EXPECT_EQ(t.getIndex(0, 0), -1);
    EXPECT_EQ(t.getRGB(3, 0), 0);

    // An 8-bit file that lists no colours has the full palette.
    BMP full(makeBmp(4, 1, 8, 0, {255, 0, 0, 0}));
    ASSERT_TRUE(full.isValid());
    EXPECT_EQ(full.getColorsUsed(), 256);
    // 765 and 510 wrap to 0xFD and 0xFE, giving 0xFDFEFF.
    EXPECT_EQ(full.getRGB(0, 0), (255 * 3 & 0xFF) << 16 | (255 * 2 & 0xFF) << 8 | 255);
}

TEST(BMP, RefusesBrokenFilesWithoutReadingOutsideThem) {
    // 54 header bytes, 8 of palette and 8 of pixels make 70 with none to spare, so dropping one
    // byte or claiming a third row (12 pixel bytes) overruns the data.
    const auto good = makeBmp(4, 2, 8, 2, std::vector<uint8_t>(8, 1));
    // The unspoiled file has to pass, or a refusal below would not show that the spoiled field
    // caused it.
    ASSERT_TRUE(BMP(good).isValid());
    const struct {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> spoil;
    } cases[] = {
        {"empty", [](auto& b) { b.clear(); }},
        {"short header", [](auto& b) { b.resize(53); }},
        {"magic", [](auto& b) { b[1] = 'X'; }},
        {"core header", [](auto& b) { put32(b, 14, 12); }},
        {"header past the end", [](auto& b) { put32(b, 14, 4000); }},
        {"width 0", [](auto& b) { put32(b, 18, 0); }},
        {"negative width", [](auto& b) { put32(b, 18, -4); }},
        {"huge width", [](auto& b) { put32(b, 18, 0x7FFFFFFF); }},
        {"height 0", [](auto& b) { put32(b, 22, 0); }},
        {"most negative height", [](auto& b) { put32(b, 22, INT32_MIN); }},
        {"16 bits", [](auto& b) { put16(b, 28, 16); }},
        {"1 bit", [](auto& b) { put16(b, 28, 1); }},
        {"compressed", [](auto& b) { put32(b, 30, 1); }},
        {"planes", [](auto& b) { put16(b, 26, 2); }},
        {"palette too large", [](auto& b) { put32(b, 46, 300); }},
        {"palette past the end", [](auto& b) { put32(b, 46, 256); }},
        {"pixels inside the palette", [](auto& b) { put32(b, 10, 54); }},
        {"pixels past the end", [](auto& b) { put32(b, 10, 0xFFFFFFF0); }},
        {"one byte short", [](auto& b) { b.pop_back(); }},
        {"taller than the data", [](auto& b) { put32(b, 22, 3); }},
    };
    for (const auto& c : cases) {
        // Each case spoils its own copy, so faults do not add up.
        auto bytes = good;
        c.spoil(bytes);
        BMP bmp(bytes);
        EXPECT_FALSE(bmp.isValid()) << c.what;
        EXPECT_FALSE(bmp.error().empty()) << c.what;
        // A refused bitmap acts as an empty one: width 0, colour 0, and palette writes that leave
        // its bytes alone.
        EXPECT_EQ(bmp.getWidth(), 0) << c.what;
        EXPECT_EQ(bmp.getRGB(0, 0), 0) << c.what;
        const auto before = bmp.m_sba;
        bmp.setPalette(0, 0x123456);
        EXPECT_EQ(bmp.m_sba, before) << c.what;
    }
}

TEST(IApplication, LaunchOpensTheFirstArgumentThroughThePlatform) {
    MemoryPlatform p;
    EXPECT_TRUE(IApplication::launch(p, IApplication::LAUNCH_BROWSER, {J_String("http://127.0.0.1/")}));
    EXPECT_FALSE(IApplication::launch(p, IApplication::LAUNCH_BROWSER, {}));
    // The overload without a platform argument uses the one registered here.
    IApplication::setPlatform(&p);
    EXPECT_TRUE(IApplication::launch(7, {J_String("http://127.0.0.1/x")}));
    // p is local, so the registration is cleared before it goes out of scope; with none
    // registered, launch returns false.
    IApplication::setPlatform(nullptr);
    EXPECT_FALSE(IApplication::launch(1, {J_String("http://127.0.0.1/y")}));
    // Just the two successful launches reached the platform, in call order.
    EXPECT_EQ(p.urls, (std::vector<std::string>{"http://127.0.0.1/", "http://127.0.0.1/x"}));
}

} // namespace
