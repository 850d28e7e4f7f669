/*
 * Builds line equations and intersects, projects and classifies integer points against segments,
 * rectangles and convex polygons. Lines and points travel as homogeneous triples, so the division
 * is put off until plain coordinates are needed. Segment crossing rests on line intersection, and
 * the rectangle edge tests rest on segment crossing; the point-on-line test rests on the
 * perpendicular foot. Products that can outgrow int64 are formed in 128 bits, then saturated or
 * scaled down. No state is kept between calls.
 */
#include "runtime/KzJLib_geometry.h"

#include <algorithm>
#include <limits>

#include "runtime/KzJLib_math.h"

namespace KzJLib {

namespace {
using i128 = __int128;
constexpr int64_t kMax64 = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin64 = std::numeric_limits<int64_t>::min();

bool fits64(i128 v) {
    return v >= kMin64 && v <= kMax64;
}

int64_t saturate64(i128 v) {
    return v > kMax64 ? kMax64 : (v < kMin64 ? kMin64 : static_cast<int64_t>(v));
}

i128 abs128(i128 v) {
    return v < 0 ? -v : v;
}

// Euclid's algorithm on magnitudes. A zero argument yields the other magnitude and two zeros yield
// 0, so the result must be checked before dividing by it.
i128 gcd128(i128 a, i128 b) {
    a = abs128(a);
    b = abs128(b);
    while (b != 0) {
        const i128 r = a % b;
        a = b;
        b = r;
    }
    return a;
}

// Distance between points that may lie far outside int32 (a far-off line
// intersection), saturating instead of wrapping.
int32_t length64(int64_t y0, int64_t x0, int64_t y1, int64_t x1) {
    // Widened before subtracting, because the difference of two far-apart int64 values can itself
    // overflow.
    const i128 dy = static_cast<i128>(y1) - y0, dx = static_cast<i128>(x1) - x0;
    constexpr i128 kBig = i128{1} << 32; // beyond this the squares leave int64 anyway
    if (abs128(dy) >= kBig || abs128(dx) >= kBig) return std::numeric_limits<int32_t>::max();
    return sqrt_sqw(saturate64(dy * dy + dx * dx));
}

// Takes int64 w and v because getPointOfSlant passes differences of int32 coordinates, which can
// need 33 bits. The constant term can then pass 2^63, hence the 128-bit sum.
std::vector<int64_t> slantEquation(int64_t y, int64_t x, int64_t w, int64_t v) {
    return {w, v, saturate64(-static_cast<i128>(w) * y - static_cast<i128>(v) * x)};
}

// The circle has the segment as its diameter, so a point already known to be on the segment's line
// is between the ends when it is inside. For (0, 0)-(0, 10) the centre is (0, 5) and the squared
// radius 25. The centre is truncated to whole units and the radius is measured to the f end.
bool inMidCircle(int64_t py, int64_t px, int32_t fy, int32_t fx, int32_t ty, int32_t tx) {
    const int64_t my = (int64_t{fy} + ty) / 2, mx = (int64_t{fx} + tx) / 2;
    return length64(my, mx, py, px) <= length64(my, mx, fy, fx);
}
} // namespace

std::vector<int64_t> getLineEquation_point_yx(int32_t y0, int32_t x0, int32_t y1, int32_t x1) {
    // For (0, 0) and (3, 4) this gives [4, -3, 0], and 4*3 - 3*4 = 0 confirms the second point.
    // With int32 inputs the constant term stays inside int64, so neither it nor its negation
    // overflows.
    int64_t a = int64_t{x1} - x0, b = int64_t{y0} - y1, c = int64_t{x0} * y1 - int64_t{x1} * y0;
    // Fixes the sign only when the first value is non-zero. For a line of constant x it is 0, and
    // the sign of b still depends on the order of the points, so triples cannot be compared
    // directly for equality.
    if (a < 0) {
        a = -a;
        b = -b;
        c = -c;
    }
    return {a, b, c};
}

std::vector<int64_t> getLineEquation_slant_yx(int32_t y, int32_t x, int32_t w, int32_t v) {
    return slantEquation(y, x, w, v);
}

std::vector<int64_t> getPointOfIntersection(const std::vector<int64_t>& a, const std::vector<int64_t>& b) {
    if (a.size() < 3 || b.size() < 3) return {};
    // This is the cross product of the two triples. The lines y = 2, [1, 0, -2], and x = 3, [0, 1,
    // -3], give [-1, -2, -3], which is the point (2, 3); w may therefore be negative, and callers
    // must divide by it with its sign.
    i128 w = static_cast<i128>(a[1]) * b[0] - static_cast<i128>(a[0]) * b[1];
    i128 y = static_cast<i128>(a[2]) * b[1] - static_cast<i128>(a[1]) * b[2];
    i128 x = static_cast<i128>(a[0]) * b[2] - static_cast<i128>(a[2]) * b[0];
    // Parallel distinct lines meet nowhere. Lines parallel to an axis leave
    // one of Y, X at 0, so w = 0 with any non-zero component is enough.
    if (w == 0 && (y != 0 || x != 0)) return {};
    if (!fits64(w) || !fits64(y) || !fits64(x)) {
        // Only very long lines get here. Dividing by the common factor keeps
        // the point exact; halving after that moves it negligibly.
        const i128 g = gcd128(gcd128(w, y), x);
        // The divisor cannot be 0 here, since at least one component is too large for int64 and so
        // non-zero.
        if (g > 1) {
            w /= g;
            y /= g;
            x /= g;
        }
        // The three are halved together to keep their ratios. A w that is tiny beside the others
        // can reach 0 this way, so callers test w even when the lines are not parallel.
        while (!fits64(w) || !fits64(y) || !fits64(x)) {
            w /= 2;
            y /= 2;
            x /= 2;
        }
    }
    return {static_cast<int64_t>(w), static_cast<int64_t>(y), static_cast<int64_t>(x)};
}

std::vector<int64_t> getCrossOfSegment(int32_t fy0, int32_t fx0, int32_t ty0, int32_t tx0, int32_t fy1,
                                       int32_t fx1, int32_t ty1, int32_t tx1) {
    // Shared ends are settled before any line arithmetic. Collinear segments that only touch at an
    // end would otherwise be dropped by the w = 0 test below.
    if (fy0 == fy1 && fx0 == fx1) return {1, fy0, fx0};
    if (fy0 == ty1 && fx0 == tx1) return {1, fy0, fx0};
    if (ty0 == fy1 && tx0 == fx1) return {1, ty0, tx0};
    if (ty0 == ty1 && tx0 == tx1) return {1, ty0, tx0};
    const std::vector<int64_t> p = getPointOfIntersection(getLineEquation_point_yx(fy0, fx0, ty0, tx0),
                                                          getLineEquation_point_yx(fy1, fx1, ty1, tx1));
    // Empty means parallel lines; w = 0 also covers identical lines and a segment of zero length,
    // whose equation is [0, 0, 0]. Collinear segments that overlap without sharing an end thus
    // report no crossing.
    if (p.empty() || p[0] == 0) return {};
    // In 128 bits: w = -1 with Y = INT64_MIN must not trap.
    const int64_t py = saturate64(static_cast<i128>(p[1]) / p[0]);
    const int64_t px = saturate64(static_cast<i128>(p[2]) / p[0]);
    // The truncated coordinates serve only this range test; the returned triple keeps the
    // fraction.
    if (!inMidCircle(py, px, fy0, fx0, ty0, tx0) || !inMidCircle(py, px, fy1, fx1, ty1, tx1)) return {};
    return p;
}

std::vector<int64_t> getCrossOfSegment(const std::vector<int32_t>& s0, const std::vector<int32_t>& s1) {
    if (s0.size() < 4 || s1.size() < 4) return {};
    return getCrossOfSegment(s0[0], s0[1], s0[2], s0[3], s1[0], s1[1], s1[2], s1[3]);
}

// Each crossed edge adds three values, and a segment through a corner is reported by both edges
// that meet there. For the rectangle (0, 0)-(10, 10), the segment (-5, -5)-(5, 5) yields two
// triples, both standing for (0, 0).
std::vector<int64_t> getCrossOfRect(int32_t rfy, int32_t rfx, int32_t rty, int32_t rtx, int32_t fy,
                                    int32_t fx, int32_t ty, int32_t tx) {
    const int32_t edges[4][4] = {
        {rfy, rfx, rfy, rtx}, {rfy, rfx, rty, rfx}, {rfy, rtx, rty, rtx}, {rty, rfx, rty, rtx}};
    std::vector<int64_t> out;
    for (const auto& e : edges) {
        const std::vector<int64_t> c = getCrossOfSegment(e[0], e[1], e[2], e[3], fy, fx, ty, tx);
        out.insert(out.end(), c.begin(), c.end());
    }
    return out;
}

// Stops at the first crossed edge. A segment lying wholly inside crosses none and gives false,
// which is why isLineInRectangle2_yx tests the end points as well.
bool isCrossOfRectangle(int32_t rfy, int32_t rfx, int32_t rty, int32_t rtx, int32_t fy, int32_t fx,
                        int32_t ty, int32_t tx) {
    const int32_t edges[4][4] = {
        {rfy, rfx, rfy, rtx}, {rfy, rfx, rty, rfx}, {rfy, rtx, rty, rtx}, {rty, rfx, rty, rtx}};
    for (const auto& e : edges)
        if (!getCrossOfSegment(e[0], e[1], e[2], e[3], fy, fx, ty, tx).empty()) return true;
    return false;
}

// True means only that the segment was not ruled out. With the rectangle (0, 0)-(10, 10), the
// segment (-6, 5)-(5, -6) passes outside the corner, yet no single side has both ends beyond it,
// so the answer is true.
bool isLineInRectangle_yx(int32_t rfy, int32_t rfx, int32_t rty, int32_t rtx, int32_t fy, int32_t fx,
                          int32_t ty, int32_t tx) {
    const int32_t y0 = std::min(rfy, rty), y1 = std::max(rfy, rty);
    const int32_t x0 = std::min(rfx, rtx), x1 = std::max(rfx, rtx);
    if (fy < y0 && ty < y0) return false;
    if (fy > y1 && ty > y1) return false;
    if (fx < x0 && tx < x0) return false;
    if (fx > x1 && tx > x1) return false;
    return true;
}

bool isLineInRectangle2_yx(int32_t rfy, int32_t rfx, int32_t rty, int32_t rtx, int32_t fy, int32_t fx,
                           int32_t ty, int32_t tx) {
    return isPointInRectangle_yx(fy, fx, rfy, rfx, rty, rtx) ||
           isPointInRectangle_yx(ty, tx, rfy, rfx, rty, rtx) ||
           isCrossOfRectangle(rfy, rfx, rty, rtx, fy, fx, ty, tx);
}

// The size of p decides how many components are compared: extra ones in f and t are ignored, and
// an empty p gives true.
bool isPointInRectangle(const std::vector<int32_t>& p, const std::vector<int32_t>& f,
                        const std::vector<int32_t>& t) {
    if (f.size() < p.size() || t.size() < p.size()) return false;
    for (size_t i = 0; i < p.size(); ++i)
        if (p[i] < std::min(f[i], t[i]) || p[i] > std::max(f[i], t[i])) return false;
    return true;
}

bool isPointInRectangle_yx(int32_t y, int32_t x, int32_t fy, int32_t fx, int32_t ty, int32_t tx) {
    return y >= std::min(fy, ty) && y <= std::max(fy, ty) && x >= std::min(fx, tx) && x <= std::max(fx, tx);
}

bool isPointInRectangle_zyx(int32_t z, int32_t y, int32_t x, int32_t fz, int32_t fy, int32_t fx, int32_t tz,
                            int32_t ty, int32_t tx) {
    return z >= std::min(fz, tz) && z <= std::max(fz, tz) && isPointInRectangle_yx(y, x, fy, fx, ty, tx);
}

// The length is a whole number, so the comparison with r has whole-unit precision.
bool isPointInCircle(int32_t y, int32_t x, int32_t cy, int32_t cx, int32_t r) {
    return getLength(y, x, cy, cx) <= r;
}

// The direction of f-t serves as the normal of a second line through p, and the two lines meet at
// the foot. For p = (3, 4) and the line (0, 0)-(0, 10) the result is [-100, 0, -400], which is (0,
// 4).
std::vector<int64_t> getPointOfSlant(int32_t y, int32_t x, int32_t fy, int32_t fx, int32_t ty, int32_t tx) {
    return getPointOfIntersection(getLineEquation_point_yx(fy, fx, ty, tx),
                                  slantEquation(y, x, int64_t{ty} - fy, int64_t{tx} - fx));
}

std::vector<int64_t> getPointOfSlant(const std::vector<int32_t>& p, const std::vector<int32_t>& f,
                                     const std::vector<int32_t>& t) {
    if (p.size() < 2 || f.size() < 2 || t.size() < 2) return {};
    return getPointOfSlant(p[0], p[1], f[0], f[1], t[0], t[1]);
}

bool isPointOnLine(int32_t y, int32_t x, int32_t fy, int32_t fx, int32_t ty, int32_t tx) {
    // Equal ends give no direction and would produce w = 0 below, so this case is decided by plain
    // comparison.
    if (fy == ty && fx == tx) return y == fy && x == fx;
    // The foot is taken on the unbounded line, so this box test is what limits the answer to the
    // segment.
    if (!isPointInRectangle_yx(y, x, fy, fx, ty, tx)) return false;
    const std::vector<int64_t> q = getPointOfSlant(y, x, fy, fx, ty, tx);
    if (q.size() < 3 || q[0] == 0) return false;
    // Both remainders must be 0, because integer division would otherwise truncate a fractional
    // foot to a whole point. For p = (0, 1) and the line (0, 0)-(1, 2) the foot is [-5, -2, -4],
    // or (0.4, 0.8), and the test fails.
    return q[1] % q[0] == 0 && q[2] % q[0] == 0 && q[1] / q[0] == y && q[2] / q[0] == x;
}

bool isPointOnLine(const std::vector<int32_t>& p, const std::vector<int32_t>& f,
                   const std::vector<int32_t>& t) {
    if (p.size() < 2 || f.size() < 2 || t.size() < 2) return false;
    return isPointOnLine(p[0], p[1], f[0], f[1], t[0], t[1]);
}

int64_t getCrossPointVector2(int32_t y, int32_t x, int32_t fy, int32_t fx, int32_t ty, int32_t tx) {
    // Each product can reach 2^64 with extreme int32 coordinates. For f = (0, 0), t = (0, 10) and
    // the point (5, 3) the value is 10*5 - 0*3 = 50: positive lies towards larger y when the line
    // runs towards +x.
    const i128 v = static_cast<i128>(int64_t{tx} - fx) * (int64_t{y} - fy) -
                   static_cast<i128>(int64_t{ty} - fy) * (int64_t{x} - fx);
    return saturate64(v); // only extreme coordinates saturate; the sign is kept
}

bool isPointInPolygon(int32_t y, int32_t x, const std::vector<int32_t>& pyx, int32_t idx, int32_t len) {
    // The range is checked in unsigned 64 bits so that 2 * len cannot wrap and let a bad index
    // through.
    if (idx < 0 || len < 1 || static_cast<uint64_t>(idx) + 2 * static_cast<uint64_t>(len) > pyx.size())
        return false;
    // Holds the side of the first edge that gives a non-zero answer; 0 means none has so far.
    // Either winding of the polygon works, because sides are compared only with each other.
    int32_t ref = 0;
    for (int32_t i = 0; i < len; ++i) {
        const size_t a = static_cast<size_t>(idx) + 2 * static_cast<size_t>(i);
        // The modulo joins the last point back to the first. In the square (0,0), (0,10), (10,10),
        // (10,0) the point (5, 5) gives 50 for each edge, while (5, 15) gives 50 and then -50 and
        // is rejected at the second edge.
        const size_t b = static_cast<size_t>(idx) + 2 * static_cast<size_t>((i + 1) % len);
        const int64_t side = getCrossPointVector2(y, x, pyx[a], pyx[a + 1], pyx[b], pyx[b + 1]);
        if (side == 0) {
            // On this edge's line: on the edge itself is on the boundary.
            // Beyond its ends the line says nothing here; for a convex
            // polygon another edge then sees the point outside.
            if (isPointInRectangle_yx(y, x, pyx[a], pyx[a + 1], pyx[b], pyx[b + 1])) return true;
            continue;
        }
        const int32_t s = side > 0 ? 1 : -1;
        if (ref == 0)
            ref = s;
        else if (s != ref)
            return false;
    }
    // A polygon collapsed onto a line or a point holds only its boundary.
    return ref != 0;
}

} // namespace KzJLib
