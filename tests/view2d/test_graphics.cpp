// Pixel rules of the 2D back buffer.
#include "view2d/Graphics.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <utility>

namespace {

constexpr int32_t kInk = 0x123456;
constexpr int32_t kWhite = 0xFFFFFF;

// A locked buffer of the given size, white, drawing in kInk.
struct Canvas {
    Graphics g;
    Canvas(int32_t w, int32_t h) {
        g._wm_size(h, w);
        g.lock();
        g.setColor(kInk);
    }
    bool ink(int32_t x, int32_t y) const { return g.getPixel(x, y) == kInk; }
    std::set<std::pair<int32_t, int32_t>> inked() const {
        std::set<std::pair<int32_t, int32_t>> s;
        for (int32_t y = 0; y < g.height(); ++y)
            for (int32_t x = 0; x < g.width(); ++x)
                if (ink(x, y)) s.insert({x, y});
        return s;
    }
};

TEST(Graphics, LineSetsBothEndsAndTheSamePixelsInEitherDirection) {
    const int32_t lines[][4] = {{2, 3, 17, 3},  {5, 1, 5, 18},   {1, 1, 18, 18}, {2, 2, 17, 7},
                                {3, 15, 14, 2}, {1, 10, 18, 11}, {4, 4, 5, 17},  {9, 9, 9, 9}};
    for (const auto& l : lines) {
        SCOPED_TRACE(::testing::Message() << l[0] << "," << l[1] << " - " << l[2] << "," << l[3]);
        Canvas a(20, 20), b(20, 20);
        a.g.drawLine(l[0], l[1], l[2], l[3]);
        b.g.drawLine(l[2], l[3], l[0], l[1]);
        EXPECT_TRUE(a.ink(l[0], l[1]));
        EXPECT_TRUE(a.ink(l[2], l[3]));
        EXPECT_EQ(a.inked(), b.inked());
        // One pixel per step along the longer axis: no gaps, no doubles.
        const size_t steps = static_cast<size_t>(std::max(std::abs(l[2] - l[0]), std::abs(l[3] - l[1]))) + 1;
        EXPECT_EQ(a.inked().size(), steps);
    }
}

TEST(Graphics, LineRoundsToTheNearestRowWithTiesDownward) {
    Canvas c(20, 20);
    c.g.drawLine(0, 0, 4, 1); // y = x / 4: 0, 0.25, 0.5, 0.75, 1
    EXPECT_TRUE(c.ink(1, 0));
    EXPECT_TRUE(c.ink(2, 1)); // the tie goes to the larger row
    EXPECT_TRUE(c.ink(3, 1));
}

TEST(Graphics, ClippedLineKeepsThePixelsOfTheWholeLine) {
    // The same line drawn in a big buffer and, shifted, in a small one that
    // cuts it off on every side.
    Canvas big(300, 300), small(100, 100);
    big.g.drawLine(0, 30, 290, 170);
    small.g.drawLine(-100, -70, 190, 70);
    for (int32_t y = 0; y < 100; ++y)
        for (int32_t x = 0; x < 100; ++x)
            ASSERT_EQ(small.ink(x, y), big.ink(x + 100, y + 100)) << x << "," << y;
    // Far outside: nothing drawn, no crash.
    Canvas c(10, 10);
    c.g.drawLine(-2000000000, 5, 2000000000, 6);
    for (int32_t x = 0; x < 10; ++x)
        EXPECT_TRUE(c.ink(x, 6)) << x;
    EXPECT_EQ(c.inked().size(), 10u);
    c.g.drawLine(5, -2000000000, 6, 2000000000, 3);
    EXPECT_TRUE(c.ink(5, 0));
    EXPECT_FALSE(c.ink(0, 0));
}

TEST(Graphics, WideLineHasItsWidthInRowsAndRoundEnds) {
    for (int32_t d : {2, 3, 4, 5}) {
        SCOPED_TRACE(d);
        Canvas c(40, 40);
        c.g.drawLine(10, 20, 30, 20, d);
        int32_t rows = 0;
        for (int32_t y = 0; y < 40; ++y)
            rows += c.ink(20, y) ? 1 : 0;
        EXPECT_EQ(rows, d);
        EXPECT_TRUE(c.ink(10, 20));
        EXPECT_TRUE(c.ink(30, 20));
        // Round ends reach beyond the end points along the line, not at the
        // corners of the band.
        EXPECT_TRUE(c.ink(10 - (d - 1) / 2, 20));
        EXPECT_FALSE(c.ink(10 - d / 2 - 1, 20 - d / 2));
    }
}

TEST(Graphics, RectanglesExcludeTheirRightAndBottomEdges) {
    Canvas frame(20, 20), fill(20, 20);
    frame.g.drawRect(2, 3, 5, 4);
    fill.g.fillRect(2, 3, 5, 4);
    for (auto [x, y] : {std::pair{2, 3}, {6, 3}, {2, 6}, {6, 6}}) {
        EXPECT_TRUE(frame.ink(x, y)) << x << "," << y;
        EXPECT_TRUE(fill.ink(x, y)) << x << "," << y;
    }
    EXPECT_FALSE(frame.ink(7, 3));
    EXPECT_FALSE(frame.ink(2, 7));
    EXPECT_FALSE(frame.ink(4, 5)); // hollow
    EXPECT_EQ(frame.inked().size(), 14u);
    EXPECT_EQ(fill.inked().size(), 20u);
    fill.g.fillRect(0, 0, 0, 5);
    fill.g.fillRect(0, 0, 5, -1);
    EXPECT_EQ(fill.inked().size(), 20u);
}

TEST(Graphics, PolygonFillsPixelCentresInsideWithoutOutline) {
    Canvas sq(20, 20), tri(20, 20), bow(20, 20);
    const int32_t sx[] = {0, 10, 10, 0}, sy[] = {0, 0, 10, 10};
    sq.g.fillPolygon(sx, sy, 4);
    EXPECT_EQ(sq.inked().size(), 100u);
    EXPECT_TRUE(sq.ink(9, 9));
    EXPECT_FALSE(sq.ink(10, 5));
    const int32_t tx[] = {0, 8, 0}, ty[] = {0, 0, 8};
    tri.g.fillPolygon(tx, ty, 3);
    EXPECT_EQ(tri.inked().size(), 28u);
    // Overlapping loops cancel out (alternate fill): an outer square with an
    // inner one drawn in the same polygon leaves a hole.
    const int32_t bx[] = {0, 12, 12, 0, 0, 3, 3, 9, 9, 3, 3, 0};
    const int32_t by[] = {0, 0, 12, 12, 0, 3, 9, 9, 3, 3, 0, 0};
    bow.g.fillPolygon(bx, by, 12);
    EXPECT_TRUE(bow.ink(1, 6));
    EXPECT_FALSE(bow.ink(6, 6));
}

TEST(Graphics, PolylineLeavesOutItsLastPoint) {
    Canvas c(20, 20);
    const int32_t xs[] = {1, 10, 10}, ys[] = {1, 1, 10};
    c.g.drawPolyline(xs, ys, 3);
    EXPECT_TRUE(c.ink(1, 1));
    EXPECT_TRUE(c.ink(10, 1));
    EXPECT_TRUE(c.ink(10, 9));
    EXPECT_FALSE(c.ink(10, 10));
    EXPECT_EQ(c.inked().size(), 18u);
}

TEST(Graphics, NewBufferKeepsThePictureWhereItStillFits) {
    Canvas c(10, 10);
    c.g.fillRect(0, 0, 10, 10);
    c.g.unlock(true);
    c.g._wm_size(5, 20);
    c.g.lock();
    EXPECT_EQ(c.g.width(), 20);
    EXPECT_EQ(c.g.height(), 5);
    EXPECT_EQ(c.g.getPixel(9, 4), kInk);
    EXPECT_EQ(c.g.getPixel(10, 0), kWhite);
    EXPECT_EQ(c.g.getPixel(20, 0), -1);
}

TEST(Graphics, UnlockHandsTheBufferToTheWindow) {
    Canvas c(4, 4);
    int shown = 0;
    c.g.m_present = [&](Graphics& g) {
        ++shown;
        EXPECT_EQ(g.getPixel(1, 1), kInk);
    };
    c.g.setPixel(1, 1);
    c.g.setPixel(2, 2, 0x0000FF);
    c.g.unlock(true);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(c.g.getPixel(2, 2), 0x0000FF);
    EXPECT_EQ(c.g.getColor(), kInk);
}

} // namespace
