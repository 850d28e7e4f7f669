#include <gtest/gtest.h>

#include <limits>

#include "runtime/KzJLib.h"

using V32 = std::vector<int32_t>;
using V64 = std::vector<int64_t>;

namespace {

// The point a homogeneous triple stands for, or a marker when w = 0.
std::pair<int64_t, int64_t> pointOf(const V64& h) {
    if (h.size() != 3 || h[0] == 0) return {std::numeric_limits<int64_t>::min(), 0};
    return {h[1] / h[0], h[2] / h[0]};
}

TEST(KzJLibLines, PointEquationPassesThroughBothEnds) {
    const V32 segs[][2] = {{{0, 0}, {10, 10}}, {{0, 10}, {0, 0}}, {{-7, 3}, {5, -9}}, {{4, 4}, {4, 9}}};
    for (const auto& s : segs) {
        const V64 e = KzJLib::getLineEquation_point_yx(s[0][0], s[0][1], s[1][0], s[1][1]);
        EXPECT_GE(e[0], 0);
        for (const V32& p : s)
            EXPECT_EQ(e[0] * p[0] + e[1] * p[1] + e[2], 0);
    }
    EXPECT_EQ(KzJLib::getLineEquation_point_yx(0, 10, 0, 0), (V64{10, 0, 0}));
    EXPECT_EQ(KzJLib::getLineEquation_slant_yx(2, 3, 4, 5), (V64{4, 5, -23}));
}

TEST(KzJLibLines, IntersectionOfLines) {
    const V64 a = KzJLib::getLineEquation_point_yx(0, 0, 10, 0);
    // Parallel and distinct, both along an axis and slanted: no point at
    // infinity for a caller to divide by.
    EXPECT_TRUE(KzJLib::getPointOfIntersection(a, KzJLib::getLineEquation_point_yx(0, 5, 10, 5)).empty());
    // The same line from other points is identical, not parallel.
    EXPECT_EQ(KzJLib::getPointOfIntersection(a, KzJLib::getLineEquation_point_yx(3, 0, 13, 0)),
              (V64{0, 0, 0}));
    EXPECT_TRUE(KzJLib::getPointOfIntersection(KzJLib::getLineEquation_point_yx(0, 0, 2, 3),
                                               KzJLib::getLineEquation_point_yx(1, 0, 3, 3))
                    .empty());
    EXPECT_EQ(KzJLib::getPointOfIntersection(a, a), (V64{0, 0, 0}));
    const V64 p = KzJLib::getPointOfIntersection(a, KzJLib::getLineEquation_point_yx(3, -5, 3, 5));
    EXPECT_EQ(pointOf(p), std::make_pair(int64_t{3}, int64_t{0}));
}

TEST(KzJLibLines, LongLinesDoNotWrap) {
    // Two 670 km lines crossing at (2,000,000, 2,000,000): the raw products
    // reach 7.2e19, beyond int64.
    const V64 p =
        KzJLib::getCrossOfSegment(500000, -1000000, 3500000, 5000000, 3500000, -1000000, 500000, 5000000);
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(pointOf(p), std::make_pair(int64_t{2000000}, int64_t{2000000}));
}

TEST(KzJLibSegments, Crossings) {
    EXPECT_EQ(pointOf(KzJLib::getCrossOfSegment(0, 0, 10, 10, 0, 10, 10, 0)),
              std::make_pair(int64_t{5}, int64_t{5}));
    EXPECT_TRUE(KzJLib::getCrossOfSegment(0, 0, 10, 0, 0, 5, 10, 5).empty()); // parallel
    EXPECT_TRUE(KzJLib::getCrossOfSegment(0, 0, 1, 1, 0, 10, 10, 0).empty()); // lines cross beyond the first
    // Shared end points come first, tested f0=f1, f0=t1, t0=f1, t0=t1: a
    // reversed copy of a segment shares both ends and yields its start.
    EXPECT_EQ(KzJLib::getCrossOfSegment(0, 0, 10, 10, 10, 10, 0, 0), (V64{1, 0, 0}));
    EXPECT_EQ(KzJLib::getCrossOfSegment(0, 0, 10, 10, 10, 10, 20, 0), (V64{1, 10, 10}));
    EXPECT_EQ(KzJLib::getCrossOfSegment(V32{0, 0, 10, 10}, V32{0, 10, 10, 0}),
              KzJLib::getCrossOfSegment(0, 0, 10, 10, 0, 10, 10, 0));
}

TEST(KzJLibRectangles, EdgesCrossedInOrder) {
    // A horizontal line through the square meets the left, then the right edge.
    const V64 c = KzJLib::getCrossOfRect(0, 0, 10, 10, 5, -5, 5, 15);
    ASSERT_EQ(c.size(), 6u);
    EXPECT_EQ(pointOf(V64(c.begin(), c.begin() + 3)), std::make_pair(int64_t{5}, int64_t{0}));
    EXPECT_EQ(pointOf(V64(c.begin() + 3, c.end())), std::make_pair(int64_t{5}, int64_t{10}));
    EXPECT_TRUE(KzJLib::getCrossOfRect(0, 0, 10, 10, 2, 2, 8, 8).empty());
}

TEST(KzJLibRectangles, SegmentTests) {
    struct Case {
        V32 seg;
        bool quick, full, cross;
    };
    // Rectangle (0,0)-(10,10).
    const Case cases[] = {
        {{2, 2, 8, 8}, true, true, false},       // wholly inside
        {{-5, 5, 15, 5}, true, true, true},      // through it
        {{-5, -5, -1, 20}, false, false, false}, // both below
        {{12, 3, 30, 8}, false, false, false},   // both above
        {{-5, 5, 5, 20}, true, false, false},    // passes the corner outside: only the quick test says yes
        {{5, 5, 20, 5}, true, true, true},       // from inside out
    };
    for (const Case& c : cases) {
        const auto& s = c.seg;
        SCOPED_TRACE(testing::Message() << s[0] << "," << s[1] << " " << s[2] << "," << s[3]);
        EXPECT_EQ(KzJLib::isLineInRectangle_yx(0, 0, 10, 10, s[0], s[1], s[2], s[3]), c.quick);
        EXPECT_EQ(KzJLib::isLineInRectangle2_yx(0, 0, 10, 10, s[0], s[1], s[2], s[3]), c.full);
        EXPECT_EQ(KzJLib::isCrossOfRectangle(0, 0, 10, 10, s[0], s[1], s[2], s[3]), c.cross);
        // Corners given the other way round describe the same rectangle.
        EXPECT_EQ(KzJLib::isLineInRectangle2_yx(10, 10, 0, 0, s[0], s[1], s[2], s[3]), c.full);
    }
}

TEST(KzJLibRectangles, PointTests) {
    EXPECT_TRUE(KzJLib::isPointInRectangle(V32{5, 10}, V32{10, 10}, V32{0, 0}));
    EXPECT_FALSE(KzJLib::isPointInRectangle(V32{5, 11}, V32{0, 0}, V32{10, 10}));
    EXPECT_TRUE(KzJLib::isPointInRectangle_yx(0, 0, 0, 0, 0, 0));
    EXPECT_TRUE(KzJLib::isPointInRectangle_zyx(3, 1, 1, 5, 0, 0, 0, 2, 2));
    EXPECT_FALSE(KzJLib::isPointInRectangle_zyx(6, 1, 1, 5, 0, 0, 0, 2, 2));
    EXPECT_TRUE(KzJLib::isPointInCircle(3, 4, 0, 0, 5));
    EXPECT_FALSE(KzJLib::isPointInCircle(3, 4, 0, 0, 4));
}

TEST(KzJLibLines, FootOfPerpendicularAndPointOnLine) {
    EXPECT_EQ(pointOf(KzJLib::getPointOfSlant(V32{5, 5}, V32{0, 0}, V32{0, 10})),
              std::make_pair(int64_t{0}, int64_t{5}));
    EXPECT_EQ(pointOf(KzJLib::getPointOfSlant(7, -3, 0, 0, 10, 10)), std::make_pair(int64_t{2}, int64_t{2}));
    struct Case {
        V32 p;
        bool on;
    };
    // Segment (0,0)-(10,5).
    const Case cases[] = {{{2, 1}, true},  {{10, 5}, true},
                          {{0, 0}, true},  {{12, 6}, false}, // beyond the end
                          {{1, 0}, false}, {{3, 1}, false}}; // the foot of (3,1) is not a whole point
    for (const Case& c : cases)
        EXPECT_EQ(KzJLib::isPointOnLine(c.p, V32{0, 0}, V32{10, 5}), c.on) << c.p[0] << "," << c.p[1];
    EXPECT_TRUE(KzJLib::isPointOnLine(4, 4, 4, 4, 4, 4)); // a zero-length segment holds its point
    EXPECT_FALSE(KzJLib::isPointOnLine(4, 5, 4, 4, 4, 4));
}

TEST(KzJLibLines, SideOfDirectedLine) {
    // Seen along a line running north, points to the east are negative.
    EXPECT_EQ(KzJLib::getCrossPointVector2(0, 5, 0, 0, 10, 0), -50);
    EXPECT_EQ(KzJLib::getCrossPointVector2(0, -5, 0, 0, 10, 0), 50);
    EXPECT_EQ(KzJLib::getCrossPointVector2(20, 0, 0, 0, 10, 0), 0);
    // 1.6e19 does not fit: the sign must survive.
    EXPECT_GT(KzJLib::getCrossPointVector2(2000000000, -2000000000, -2000000000, -2000000000, 2000000000,
                                           2000000000),
              0);
    EXPECT_LT(KzJLib::getCrossPointVector2(-2000000000, 2000000000, -2000000000, -2000000000, 2000000000,
                                           2000000000),
              0);
}

TEST(KzJLibPolygon, ConvexContainment) {
    const V32 square{0, 0, 0, 10, 10, 10, 10, 0};
    V32 reversed{10, 0, 10, 10, 0, 10, 0, 0};
    // A polygon with an extra corner in the middle of its first side.
    const V32 five{0, 0, 0, 5, 0, 10, 10, 10, 10, 0};
    struct Case {
        int32_t y, x;
        bool in;
    };
    const Case cases[] = {
        {5, 5, true},   {0, 5, true},   {0, 0, true},   {10, 10, true}, {15, 5, false},
        {-1, 5, false}, {0, 20, false}, {20, 0, false}, {0, -3, false}, {10, 11, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.y << "," << c.x);
        EXPECT_EQ(KzJLib::isPointInPolygon(c.y, c.x, square, 0, 4), c.in);
        EXPECT_EQ(KzJLib::isPointInPolygon(c.y, c.x, reversed, 0, 4), c.in);
        EXPECT_EQ(KzJLib::isPointInPolygon(c.y, c.x, five, 0, 5), c.in);
    }
    // On the boundary, beyond the first side's extent but on the second side.
    EXPECT_TRUE(KzJLib::isPointInPolygon(0, 8, five, 0, 5));
}

TEST(KzJLibPolygon, StoredAtAnOffsetAndDegenerate) {
    // Car shapes sit at 8 values per car; the second car here is the square.
    V32 cars(8, -1);
    cars.insert(cars.end(), {0, 0, 0, 10, 10, 10, 10, 0});
    EXPECT_TRUE(KzJLib::isPointInPolygon(5, 5, cars, 8, 4));
    // All corners -1: a collapsed polygon holds only its own point.
    EXPECT_FALSE(KzJLib::isPointInPolygon(5, 5, cars, 0, 4));
    EXPECT_TRUE(KzJLib::isPointInPolygon(-1, -1, cars, 0, 4));
    // A flat "polygon" along a line holds its segment only.
    const V32 flat{0, 0, 0, 10};
    EXPECT_TRUE(KzJLib::isPointInPolygon(0, 4, flat, 0, 2));
    EXPECT_FALSE(KzJLib::isPointInPolygon(0, 14, flat, 0, 2));
    EXPECT_FALSE(KzJLib::isPointInPolygon(1, 4, flat, 0, 2));
    // Asking for more corners than stored is refused, not read past the end.
    EXPECT_FALSE(KzJLib::isPointInPolygon(5, 5, cars, 8, 5));
    EXPECT_FALSE(KzJLib::isPointInPolygon(5, 5, cars, -2, 4));
}

} // namespace
