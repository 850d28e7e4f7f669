#include "ui/KzWnd.h"

#include "view2d/Graphics.h"
#include "view2d/KzGrph.h"

#include <gtest/gtest.h>

namespace {

constexpr int32_t F = KzWnd2::kFont;

class Windows : public ::testing::Test {
  protected:
    void SetUp() override {
        KzWnd2::init();
        KzWnd2::setTextFont(24);
        KzWnd2::_wm_size(720, 960, 24);
    }
    static int32_t fc(int32_t n, int32_t i) { return KzW_Text::m_iaFC[KzWnd::getText(n, i)]; }
};

TEST_F(Windows, VirtualGeometryBecomesPixels) {
    // 20 screen units before the centre of a 720-pixel client.
    const int32_t n = KzWnd2::add(0x5000 | 20, 0x4000 | 0x2000 | 12, F | 24, 240, -1);
    EXPECT_EQ(KzWnd::m_iaY[n], 360 - 20 * 720 / 480);
    EXPECT_EQ(KzWnd::m_iaX[n], 480 + 24);
    EXPECT_EQ(KzWnd::m_iaW[n], 48);
    EXPECT_EQ(KzWnd::m_iaV[n], 480);
    // A text of 10 bytes is one font high and 60 font units wide.
    KzWnd2::addText(n, F | 0, F | 0, 0xFFFFFF, 0, "0123456789");
    const int32_t t = KzWnd::getText(n, 0);
    EXPECT_EQ(KzW_Text::m_iaW[t], 24);
    EXPECT_EQ(KzW_Text::m_iaV[t], 120);
    // A new client size and font are applied to windows and texts alike.
    KzWnd2::setTextFont(12);
    KzWnd2::_wm_size(480, 480, 12);
    EXPECT_EQ(KzWnd::m_iaY[n], 240 - 20);
    EXPECT_EQ(KzW_Text::m_iaV[t], 60);
}

TEST_F(Windows, ChoiceRowsGrowTheWindow) {
    const int32_t n = KzWnd2::add(0, 0, F | 4, F | 4, 0);
    for (const char* s : {"a", "bb", "cccccccc"})
        KzWnd2::addTextChoice(n, s);
    const int32_t third = KzWnd::getText(n, 2);
    EXPECT_EQ(KzW_Text2::m_iaVY[third], F | 28);
    EXPECT_EQ(KzWnd2::m_iaVW[n], F | 42);
    EXPECT_EQ(KzWnd2::m_iaVV[n], F | (6 * 8 + 4));
    EXPECT_EQ(KzWnd::getTextCount(n), 3);
}

TEST_F(Windows, HighlightWrapsAndSurvivesReopening) {
    const int32_t n = KzWnd2::add(0, 0, F | 4, F | 4, 0);
    for (const char* s : {"one", "two", "three"})
        KzWnd2::addTextChoice(n, s);
    KzWnd2::startCmd(n);
    EXPECT_EQ(fc(n, 0), 0); // black on white
    KzWnd2::cmdUp(n);
    EXPECT_EQ(KzWnd2::getPos(n), 2);
    EXPECT_EQ(fc(n, 0), 0xFFFFFF);
    EXPECT_EQ(fc(n, 2), 0);
    KzWnd2::cmdDown(n);
    EXPECT_EQ(KzWnd2::getPos(n), 0);
    // Hiding twice or showing twice does not undo the exchange.
    KzWnd2::endCmd(n);
    KzWnd2::endCmd(n);
    EXPECT_EQ(fc(n, 0), 0xFFFFFF);
    KzWnd2::cmdDown(n);
    KzWnd2::startCmd(n);
    KzWnd2::startCmd(n);
    EXPECT_EQ(KzWnd2::getPos(n), 1);
    EXPECT_EQ(fc(n, 1), 0);
    EXPECT_EQ(fc(n, 0), 0xFFFFFF);
}

TEST_F(Windows, WindowWithoutItemsIgnoresTheHighlight) {
    const int32_t n = KzWnd2::add(0, 0, 100, 100, 0);
    KzWnd2::startCmd(n);
    KzWnd2::cmdUp(n);
    KzWnd2::cmdDown(n);
    KzWnd2::endCmd(n);
    EXPECT_FALSE(KzWnd2::cmdSet(n, 10, 10));
    EXPECT_EQ(KzWnd2::getPos(n), 0);
    // Operations on a missing window change nothing either.
    for (int32_t bad : {-1, 256, 255}) {
        KzWnd2::startCmd(bad);
        KzWnd2::cmdUp(bad);
        KzWnd2::erase(bad);
        EXPECT_EQ(KzWnd2::searchTextIndex(bad, 0, 0), -1);
    }
    for (int32_t t = 0; t < KzW_Text::kMax; ++t)
        ASSERT_EQ(KzW_Text::m_iaFC[t], -1) << t;
}

TEST_F(Windows, ExchangeOfATextWithoutBackgroundKeepsItsSlot) {
    const int32_t n = KzWnd2::add(0, 0, 100, 100, 0);
    KzWnd2::addText(n, 0, 0, 0xFFFFFF, -1, "x");
    KzWnd2::startCmd(n);
    const int32_t t = KzWnd::getText(n, 0);
    EXPECT_TRUE(KzW_Text::isUsed(t));
    EXPECT_EQ(KzW_Text2::add(0, 0, 1, 1, 1, -1, "y"), t + 1); // the slot is not handed out again
}

TEST_F(Windows, PointerPicksTheItemUnderIt) {
    const int32_t n = KzWnd2::add(F | 24, F | 24, F | 4, F | 4, 0);
    for (const char* s : {"one", "two"})
        KzWnd2::addTextChoice(n, s);
    // Rows start 2 font units (4 pixels) below the top and are 13 units (26 pixels) apart.
    const int32_t top = 48, left = 48;
    EXPECT_EQ(KzWnd2::searchTextIndex(n, top + 4 + 2, left + 4 + 1), 0);
    EXPECT_EQ(KzWnd2::searchTextIndex(n, top + 30 + 2, left + 4 + 1), 1);
    EXPECT_TRUE(KzWnd2::cmdSet(n, top + 30 + 2, left + 5));
    EXPECT_FALSE(KzWnd2::cmdSet(n, top + 30 + 2, left + 5)); // already highlighted
    EXPECT_FALSE(KzWnd2::cmdSet(n, 0, 0));                   // outside the window
    EXPECT_EQ(KzWnd2::getPos(n), 1);
}

TEST_F(Windows, TablesRefuseWhenFull) {
    int32_t last = 0;
    for (int i = 0; i < KzWnd::kMax; ++i)
        last = KzWnd2::add(0, 0, 1, 1, 0);
    EXPECT_EQ(last, KzWnd::kMax - 1);
    EXPECT_EQ(KzWnd2::add(0, 0, 1, 1, 0), -1);
    for (int i = 0; i < KzWnd::kItems + 5; ++i)
        KzWnd2::addText(0, 0, 0, 1, 0, "a");
    EXPECT_EQ(KzWnd::countText(0), KzWnd::kItems);
    // 1024 texts are shared by all windows.
    for (int w = 1; w <= 4; ++w)
        for (int i = 0; i < KzWnd::kItems; ++i)
            KzWnd2::addText(w, 0, 0, 1, 0, "a");
    EXPECT_EQ(KzWnd::countText(3), KzWnd::kItems);
    EXPECT_EQ(KzWnd::countText(4), 0);
}

// Drawing: the box, the highlighted row and the frame's open corners, read
// back from the memory surface.
TEST_F(Windows, DrawsBoxRowsAndFrame) {
    Graphics g;
    g._wm_size(200, 200);
    g.lock();
    KzGrph tug;
    tug.setFont(DJFont(24));
    tug.setGraphics(&g);
    KzW_Text::m_tug = &tug;
    KzWnd2::_wm_size(200, 200, 24);
    const int32_t n = KzWnd2::add(F | 12, F | 12, F | 4, F | 4, 0x102030);
    KzWnd2::setFrame(n, 0xFFFFFF);
    KzWnd2::addTextChoice(n, "A");
    KzWnd2::addTextChoice(n, "B");
    KzWnd2::startCmd(n);
    KzWnd2::put(n);
    KzW_Text::m_tug = nullptr;
    const int32_t X = 24, Y = 24;
    const int32_t dev = Graphics::getColorOfRGB(0x10, 0x20, 0x30);
    EXPECT_EQ(g.getPixel(X, Y), dev);
    EXPECT_EQ(g.getPixel(X + 1, Y + 1), dev);       // the frame leaves corners open
    EXPECT_EQ(g.getPixel(X + 5, Y + 1), 0xFFFFFF);  // top frame line
    EXPECT_EQ(g.getPixel(X + 1, Y + 10), 0xFFFFFF); // left frame line
    // The first row (highlighted) has a white box, the second a black one;
    // sample the right edge of each box, where the glyph leaves the box.
    const int32_t rowX = X + 4, row0 = Y + 4, row1 = Y + 30;
    EXPECT_EQ(g.getPixel(rowX + 11, row0 + 1), 0xFFFFFF);
    EXPECT_EQ(g.getPixel(rowX + 11, row1 + 1), 0);
}

} // namespace
