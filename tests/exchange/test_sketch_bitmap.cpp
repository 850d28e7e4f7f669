// The bitmap under the map: read through the image decoder, its size
// checked before its pixels are allocated.
#include "ExchangeWorld.h"

namespace {

// A 24-bit bitmap of w x h pixels; the header may claim another size.
std::string bmp(int32_t w, int32_t h, int32_t claimW, int32_t claimH) {
    const int32_t row = (w * 3 + 3) & ~3;
    const int32_t data = row * h;
    std::string s(54 + static_cast<size_t>(data), '\0');
    auto put32 = [&](size_t at, int32_t v) {
        for (int i = 0; i < 4; ++i)
            s[at + size_t(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    s[0] = 'B';
    s[1] = 'M';
    put32(2, 54 + data);
    put32(10, 54);
    put32(14, 40);
    put32(18, claimW);
    put32(22, claimH);
    s[26] = 1;
    s[28] = 24;
    put32(34, data);
    for (int32_t i = 0; i < data; ++i)
        s[54 + size_t(i)] = static_cast<char>(i * 7);
    return s;
}

} // namespace

using SketchBitmap = ExchangeWorld;

TEST_F(SketchBitmap, ABitmapIsShownAndAHugeOneRefused) {
    putFile("a.bmp", bmp(3, 2, 3, 2));
    const auto r = mc.loadSketchBitmap("a.bmp");
    ASSERT_TRUE(r.ok) << r.reason;
    EXPECT_EQ(mc.m_iBMPWidth, 3);
    EXPECT_EQ(mc.m_iBMPHeight, 2);
    EXPECT_EQ(mc.m_aSketchRGBA.size(), 3u * 2u * 4u);
    EXPECT_TRUE(mc.m_bPutSBMP);

    for (const auto& [name, text] :
         {std::pair<std::string, std::string>{"huge.bmp", bmp(3, 2, 100000, 100000)},
          {"text.bmp", "not a picture"}}) {
        SCOPED_TRACE(name);
        putFile(name, text);
        const auto bad = mc.loadSketchBitmap(name);
        EXPECT_FALSE(bad.ok);
        EXPECT_FALSE(bad.reason.empty());
        EXPECT_EQ(mc.m_iBMPWidth, 3); // the old bitmap stays
    }
}
