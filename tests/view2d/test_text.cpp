// Text in the 2D buffer: fonts, glyph placement and the wrapping rules.
#include "game/MainCanvas.h"
#include "platform/MemoryPlatform.h"
#include "view2d/DJFont.h"
#include "view2d/GlyphCache.h"
#include "view2d/Graphics.h"
#include "view2d/KzGrph.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(DJFont, SizesFollowTheSmallerWindowSide) {
    // The smaller side is divided by 10, 15 and 20 and rounded down to an even number, with a
    // floor of 8. A side of 300 gives 30, 20 and 15, which becomes 14; 432 gives 43, which becomes
    // 42.
    struct Case {
        int32_t w, h, medium, small, tiny;
    } cases[] = {
        {640, 480, 48, 32, 24},
        {300, 300, 30, 20, 14},
        {768, 432, 42, 28, 20},
        // A tiny window keeps a readable size instead of a height of 0.
        {100, 60, 8, 8, 8},
        {0, 0, 8, 8, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h);
        // The sizes are static members that getFont reads at each call, so they must be set before
        // it and keep their values after the test.
        Frame::m_iSizeX = c.w;
        Frame::m_iSizeY = c.h;
        EXPECT_EQ(DJFont::getFont(DJFont::STYLE_PLAIN | DJFont::SIZE_MEDIUM).getHeight(), c.medium);
        EXPECT_EQ(DJFont::getFont(DJFont::STYLE_BOLD | DJFont::SIZE_SMALL).getHeight(), c.small);
        EXPECT_EQ(DJFont::getFont(DJFont::SIZE_TINY).getHeight(), c.tiny);
    }
    Frame::m_iSizeX = 1000;
    Frame::m_iSizeY = 500;
    EXPECT_EQ(DJFont::getFont(DJFont::SIZE_MEDIUM, 4, 1).getHeight(), 100); // min(2000, 1000)
    // The two extra arguments scale the height as a fraction while the width stays 1000. Half of
    // 500 is 250, a tenth of that is 25, and rounding to even gives 24.
    EXPECT_EQ(DJFont::getFont(DJFont::SIZE_MEDIUM, 1, 2).getHeight(), 24);  // min(250, 1000)
    // A zero divisor must not fail; the width alone then decides, 1000 / 10.
    EXPECT_EQ(DJFont::getFont(DJFont::SIZE_MEDIUM, 1, 0).getHeight(), 100);
}

TEST(DJFont, MiddleSizesAreMadeTwoPixelsSmallerAndBold) {
    // Heights 14, 20 and 22 are made smaller while 12 and 24 are not. getHeight() still reports
    // the requested size, so layout does not depend on what was made.
    const struct {
        int32_t n, made;
        bool bold;
    } cases[] = {{12, 12, false}, {14, 12, true},  {20, 18, true},
                 {22, 20, true},  {24, 24, false}, {30, 30, false}};
    for (const auto& c : cases) {
        DJFont f(c.n);
        EXPECT_EQ(f.getHeight(), c.n);
        EXPECT_EQ(f.createdHeight(), c.made) << c.n;
        EXPECT_EQ(f.bold(), c.bold) << c.n;
    }
}

TEST(MainCanvasFonts, SelectionFollowsTheSettingOnlyInTheGame) {
    MemoryPlatform platform;
    MainCanvas mc{platform};
    EXPECT_FALSE(mc.initFont()); // no window size yet
    mc._wm_size(480, 640);
    ASSERT_TRUE(mc.initFont());
    mc.m_iState = screen::title;
    mc.m_sba[sba::fontSize] = 2;
    EXPECT_EQ(mc.getFontSize(), 48); // menus always use the medium font
    mc.m_iState = screen::game;
    // Standard and small size for settings 0, 1 and 2 at a smaller side of 480. The last has the
    // same value twice: there is no step below the tiny font.
    const int32_t expected[3][2] = {{48, 32}, {32, 24}, {24, 24}};
    for (int8_t s = 0; s < 3; ++s) {
        mc.m_sba[sba::fontSize] = s;
        EXPECT_EQ(mc.getFontSize(), expected[s][0]) << int{s};
        EXPECT_EQ(mc.getFontSizeSmall(), expected[s][1]) << int{s};
    }
    mc.m_sba[sba::fontSize] = 1;
    mc.setFontStandard();
    EXPECT_EQ(mc.m_tug.getFont().getHeight(), 32);
    mc.setFontSmall();
    EXPECT_EQ(mc.m_tug.getFont().getHeight(), 24);
}

// Records what KzGrph hands to the context.
class Recorder : public Graphics {
  public:
    // Keeps the raw bytes, since wrapping is decided by bytes.
    struct Text {
        std::string bytes;
        int32_t x, y, color;
    };
    std::vector<Text> texts;
    std::vector<std::vector<int32_t>> fills;
    // Nothing is passed on to the base class, so these tests need no sized or locked surface.
    void drawString(const int8_t* b, int32_t n, int32_t x, int32_t y) override {
        texts.push_back(
            {std::string(reinterpret_cast<const char*>(b), static_cast<size_t>(n)), x, y, m_iColor});
    }
    void fillRect(int32_t x, int32_t y, int32_t w, int32_t h) override {
        fills.push_back({x, y, w, h, m_iColor});
    }
};

struct Wrap : ::testing::Test {
    Recorder rec;
    KzGrph tug;
    void SetUp() override {
        tug.setGraphics(&rec);
        tug.setFont(DJFont(20));
    }
    // Each drawString call is one line. Lengths are counted in characters, so a full-width one
    // counts once.
    std::vector<int32_t> charsPerLine() const {
        std::vector<int32_t> out;
        for (const auto& t : rec.texts)
            out.push_back(J_String(t.bytes.c_str()).length());
        return out;
    }
};

TEST_F(Wrap, FullWidthTextBreaksByBytes) {
    const J_String& s = J_String::lit("あいうえおかきくけこさし"); // 12 full-width
    // 100 pixels hold ten bytes, five full-width characters, and 60 pixels hold exactly three
    // lines. One pixel less, as tested below, drops the third line instead of cutting it.
    tug.drawStringML(s, 5, 7, 100, 60);
    EXPECT_EQ(charsPerLine(), (std::vector<int32_t>{5, 5, 2}));
    ASSERT_EQ(rec.texts.size(), 3u);
    EXPECT_EQ(rec.texts[1].y, 27);
    EXPECT_EQ(rec.texts[2].y, 47);
    EXPECT_EQ(rec.texts[2].x, 5);
    rec.texts.clear();
    tug.drawStringML(s, 5, 7, 100, 59); // room for two lines only
    EXPECT_EQ(charsPerLine(), (std::vector<int32_t>{5, 5}));
}

TEST_F(Wrap, FullWidthCharacterThatWouldOverflowStartsTheNextLine) {
    // Nine digits leave one byte free and the last character needs two, so it moves down whole.
    tug.drawStringML(J_String::lit("123456789漢"), 0, 0, 100, 100); // 10 bytes per line
    ASSERT_EQ(rec.texts.size(), 2u);
    EXPECT_EQ(rec.texts[0].bytes, "123456789");
    EXPECT_EQ(J_String(rec.texts[1].bytes.c_str()), J_String::lit("漢"));
}

TEST_F(Wrap, TextThatFitsOrNoWidthIsOneLine) {
    tug.drawStringML(J_String::lit("あいうえお"), 0, 0, 50, 0); // 100 px wide: wraps, but no height
    // Width 0 means no wrapping, and a text that fits its width exactly is not wrapped either; in
    // both cases the height of 0 is not looked at.
    tug.drawStringML(J_String::lit("あいうえお"), 0, 0, 0, 0);
    tug.drawStringML(J_String::lit("あいうえお"), 0, 0, 100, 0);
    ASSERT_EQ(rec.texts.size(), 2u); // the first had no height to wrap into
    // A box narrower than one character still makes progress.
    rec.texts.clear();
    // Five pixels hold no byte at all, so each line takes one character regardless; without that
    // minimum the wrapping could not advance.
    tug.drawStringML(J_String::lit("漢字"), 0, 0, 5, 100);
    EXPECT_EQ(charsPerLine(), (std::vector<int32_t>{1, 1}));
}

TEST_F(Wrap, CountOfByteCountsWholeCharacters) {
    const J_String& s = J_String::lit("ab漢字c");
    // sc is a start counted in characters and nb a budget in bytes. Only characters that fit whole
    // count: three bytes cover a, b and half of the next, which gives 2. A start past the end
    // gives 0.
    const struct {
        int32_t sc, nb, count;
    } cases[] = {{0, 0, 0},  {0, 1, 1}, {0, 3, 2}, {0, 4, 3}, {0, 6, 4},
                 {0, 99, 5}, {2, 3, 1}, {4, 1, 1}, {9, 5, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(KzGrph::getCountOfByte(s, c.sc, c.nb), c.count) << c.sc << "/" << c.nb;
    // A lead byte at the end of the text counts as one byte on its own.
    const int8_t raw[] = {'a', static_cast<int8_t>(0x88)};
    EXPECT_EQ(KzGrph::getCountOfByte(J_String(J_String::Bytes(raw, raw + 2)), 0, 2), 2);
}

TEST_F(Wrap, ShadowAndBoxDecorations) {
    const J_String s("AB");
    // The 0x1000000 bit turns the last colour into a shadow. It is drawn first so that the text
    // covers it.
    tug.drawStringEx(s, 10, 20, 0, 0, 0xFFFFFF, 0x1000000 | 0x112233);
    ASSERT_EQ(rec.texts.size(), 2u);
    EXPECT_EQ(rec.texts[0].x, 11); // max(1, 20 / 16) to the right and down
    EXPECT_EQ(rec.texts[0].y, 21);
    EXPECT_EQ(rec.texts[0].color, 0x332211);
    EXPECT_EQ(rec.texts[1].x, 10);
    EXPECT_EQ(rec.texts[1].color, 0xFFFFFF);
    EXPECT_TRUE(rec.fills.empty());

    rec.texts.clear();
    tug.setFont(DJFont(48));
    // Without that bit the colour fills a box behind the text: two bytes at 24 pixels make it 48
    // wide.
    tug.drawStringEx(s, 10, 20, 0, 0, 0x000099, 0x00FF00);
    ASSERT_EQ(rec.fills.size(), 1u);
    EXPECT_EQ(rec.fills[0], (std::vector<int32_t>{10, 20, 48, 48, 0x00FF00}));
    ASSERT_EQ(rec.texts.size(), 1u);
    EXPECT_EQ(rec.texts[0].color, 0x990000);

    rec.texts.clear();
    rec.fills.clear();
    // -1 means no decoration, yet it has every bit set, the shadow bit too, so it has to be
    // recognised before that bit is tested.
    tug.drawStringEx(s, 10, 20, 0, 0, 0x000099, -1);
    EXPECT_TRUE(rec.fills.empty());
    ASSERT_EQ(rec.texts.size(), 1u);
    tug.drawStringEx(s, 0, 0, 0, 0, 0, 0x1000000 | 0x445566);
    // The list was not cleared, so entry 0 is the text of the call before and entry 1 is this
    // call's shadow.
    EXPECT_EQ(rec.texts[1].x, 3); // 48 / 16
}

TEST(KzGrph, ColourConversionToDeviceOrder) {
    Graphics g;
    KzGrph tug;
    tug.setGraphics(&g);
    // Red and blue trade places, and anything above the low 24 bits is dropped, as the last pair
    // shows.
    const int32_t cases[][2] = {
        {0x000099, 0x990000}, {0xFF0000, 0x0000FF}, {0x123456, 0x563412}, {0x7F123456, 0x563412}};
    for (const auto& c : cases) {
        tug.setColor(c[0]);
        EXPECT_EQ(g.getColor(), c[1]) << std::hex << c[0];
    }
    EXPECT_EQ(Graphics::getColorOfRGB(0x1FF, 0x102, -1), 0xFF02FF);
}

TEST(KzGrph, WideLineAsQuadrilateral) {
    Graphics g;
    g._wm_size(40, 40);
    g.lock();
    KzGrph tug;
    tug.setGraphics(&g);
    tug.setColor(0xFF0000);
    // Counting the red pixels of one column away from both ends gives the line's thickness.
    tug.drawLineD(5, 20, 35, 20, 6);
    int32_t rows = 0;
    for (int32_t y = 0; y < 40; ++y)
        rows += g.getPixel(20, y) == 0x0000FF ? 1 : 0;
    EXPECT_EQ(rows, 6);
    // The line stops square at its first point: column 5 is painted and column 4 is still white.
    EXPECT_EQ(g.getPixel(4, 20), 0xFFFFFF);
    EXPECT_EQ(g.getPixel(5, 20), 0x0000FF);
}

// Real glyphs: ink stays inside the cells of the text.
TEST(Glyphs, StringInkStaysInItsCellsAndFullWidthTakesTwoColumns) {
    ASSERT_TRUE(GlyphCache::instance().available()) << "no Japanese font found";
    Graphics g;
    g._wm_size(60, 120);
    g.lock();
    // At 30 pixels the letter's cell spans x 10 to 24 and the full-width cell x 25 to 54, both on
    // rows 10 to 39.
    g.setFont(DJFont(30)); // made at 30 px, plain
    g.setColor(0x000000);
    const J_String& s = J_String::lit("A漢");
    g.drawString(s, 10, 10);
    int32_t inkA = 0, inkKan = 0, outside = 0;
    for (int32_t y = 0; y < 60; ++y)
        for (int32_t x = 0; x < 120; ++x) {
            // Whatever is not pure white counts as ink, so partly covered edge pixels are checked
            // too.
            if (g.getPixel(x, y) == 0xFFFFFF) continue;
            if (x >= 10 && x < 25 && y >= 10 && y < 40)
                ++inkA;
            else if (x >= 25 && x < 55 && y >= 10 && y < 40)
                ++inkKan;
            else
                ++outside;
        }
    // The minimums matter: without them blank glyphs would also pass the check that no ink lies
    // outside.
    EXPECT_GT(inkA, 20);
    EXPECT_GT(inkKan, 60);
    EXPECT_EQ(outside, 0);
}

TEST(Glyphs, LoneLeadByteDrawsOneMarkAndNothingAfterTheText) {
    ASSERT_TRUE(GlyphCache::instance().available());
    Graphics a, b;
    for (Graphics* g : {&a, &b}) {
        g->_wm_size(40, 80);
        g->lock();
        g->setFont(DJFont(24));
        g->setColor(0);
    }
    // The text ends in the first half of a two-byte character, so drawing must not look for a
    // second byte past the given length.
    const int8_t lone[] = {'A', static_cast<int8_t>(0x88)};
    const int8_t paired[] = {'A', static_cast<int8_t>(0x88), static_cast<int8_t>(0x9F)};
    a.drawString(lone, 2, 0, 0);
    b.drawString(paired, 3, 0, 0);
    // The mark is one column wide: nothing beyond column 2 (x >= 24).
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 24; x < 80; ++x)
            ASSERT_EQ(a.getPixel(x, y), 0xFFFFFF) << x << "," << y;
    EXPECT_EQ(GlyphCache::toUnicode(0x889F), 0x4E9Cu); // 亜
    EXPECT_EQ(GlyphCache::toUnicode(0x5C), 0xA5u);     // shown as the yen sign
    EXPECT_EQ(GlyphCache::toUnicode(0xB1), 0xFF71u);   // half-width katakana
    // A code with no character maps to 0.
    EXPECT_EQ(GlyphCache::toUnicode(0xFFFF), 0u);
}

TEST(TitleScreen, BackgroundAndTitleArePainted) {
    MemoryPlatform platform;
    MainCanvas mc{platform};
    mc._wm_size(432, 768);
    // The start-up states run on the timer. The limit of five ticks makes a game that never
    // reaches the title fail at the assertion below instead of hanging.
    for (int i = 0; i < 5 && mc.m_iState < screen::title; ++i) {
        platform.advance(16);
        mc.wm_timer();
    }
    ASSERT_EQ(mc.m_iState, 2);
    Graphics g;
    g._wm_size(432, 768);
    mc.paint(g);
    ASSERT_EQ(g.width(), 768);
    EXPECT_EQ(g.getPixel(0, 0), Graphics::getColorOfRGB(0x0A, 0x16, 0x30));   // top of the sky
    EXPECT_EQ(g.getPixel(0, 431), Graphics::getColorOfRGB(0x1C, 0x2A, 0x1C)); // ground
    // The title's light ink in the middle of the upper half.
    int32_t light = 0;
    // The band covers rows 86 to 157. Counting pixels of the exact ink colour and asking for more
    // than 200 shows that a title is there without fixing its shape.
    for (int32_t y = 432 / 5; y < 432 / 5 + 72; ++y)
        for (int32_t x = 270; x < 500; ++x)
            light += g.getPixel(x, y) == Graphics::getColorOfRGB(0xF0, 0xF4, 0xFF);
    EXPECT_GT(light, 200);
    // Painting has used up the request to repaint.
    EXPECT_EQ(mc.m_bPaint, 0);
}

} // namespace
