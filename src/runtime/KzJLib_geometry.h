// Line and segment geometry on integer (y, x) points, in 64-bit arithmetic.
//
// A line equation is an int64 triple [A, B, C] meaning A*y + B*x + C = 0. A
// homogeneous point is an int64 triple [w, Y, X] meaning (Y/w, X/w); w = 0 is
// a point at infinity. Results that may be nothing are empty vectors.
//
// Rectangle tests take the rectangle first (rfy, rfx, rty, rtx: two opposite
// corners in either order), then the segment (fy, fx, ty, tx).
#pragma once

#include <cstdint>
#include <vector>

namespace KzJLib {

// The line through two points: [x1 - x0, y0 - y1, x0*y1 - x1*y0], negated
// as a whole when the first value is negative.
std::vector<int64_t> getLineEquation_point_yx(int32_t y0, int32_t x0, int32_t y1, int32_t x1);
// The line through (y, x) whose normal is (w, v): [w, v, -w*y - v*x].
std::vector<int64_t> getLineEquation_slant_yx(int32_t y, int32_t x, int32_t w, int32_t v);
// The intersection [a1*b0 - a0*b1, a2*b1 - a1*b2, a0*b2 - a2*b0]; empty for
// parallel distinct lines (w = 0, the others not both 0), [0, 0, 0] for
// identical ones. The products are
// formed in 128 bits; when a component then does not fit int64 the triple is
// divided down until it does (the point it stands for is unchanged or, for
// points far off any map, moves by less than a part in 2^40).
std::vector<int64_t> getPointOfIntersection(const std::vector<int64_t>& a, const std::vector<int64_t>& b);

// The crossing of two segments as a homogeneous point, or empty. A shared end
// point (tested f0 = f1, f0 = t1, t0 = f1, t0 = t1) is [1, y, x]; otherwise the
// lines' intersection when it lies within both segments' midpoint circles.
std::vector<int64_t> getCrossOfSegment(int32_t fy0, int32_t fx0, int32_t ty0, int32_t tx0, int32_t fy1,
                                       int32_t fx1, int32_t ty1, int32_t tx1);
// The same with each segment as [fy, fx, ty, tx].
std::vector<int64_t> getCrossOfSegment(const std::vector<int32_t>& s0, const std::vector<int32_t>& s1);

// The segment's crossings with the rectangle's edges, in the order horizontal
// edge at rfy, vertical at rfx, vertical at rtx, horizontal at rty; appended
// as homogeneous triples.
std::vector<int64_t> getCrossOfRect(int32_t rfy, int32_t rfx, int32_t rty, int32_t rtx, int32_t fy,
                                    int32_t fx, int32_t ty, int32_t tx);
// Whether the segment crosses any edge of the rectangle.
bool isCrossOfRectangle(int32_t rfy, int32_t rfx, int32_t rty, int32_t rtx, int32_t fy, int32_t fx,
                        int32_t ty, int32_t tx);
// Quick rejection: false when both end points lie beyond the same side.
bool isLineInRectangle_yx(int32_t rfy, int32_t rfx, int32_t rty, int32_t rtx, int32_t fy, int32_t fx,
                          int32_t ty, int32_t tx);
// An end point lies in the rectangle or an edge is crossed.
bool isLineInRectangle2_yx(int32_t rfy, int32_t rfx, int32_t rty, int32_t rtx, int32_t fy, int32_t fx,
                           int32_t ty, int32_t tx);

// Every component of p between those of f and t, inclusive, in either order.
bool isPointInRectangle(const std::vector<int32_t>& p, const std::vector<int32_t>& f,
                        const std::vector<int32_t>& t);
bool isPointInRectangle_yx(int32_t y, int32_t x, int32_t fy, int32_t fx, int32_t ty, int32_t tx);
bool isPointInRectangle_zyx(int32_t z, int32_t y, int32_t x, int32_t fz, int32_t fy, int32_t fx, int32_t tz,
                            int32_t ty, int32_t tx);
// getLength from the centre <= r.
bool isPointInCircle(int32_t y, int32_t x, int32_t cy, int32_t cx, int32_t r);

// The foot of the perpendicular from p onto the line f-t, homogeneous
// (w = 0 when f = t). Points are [y, x].
std::vector<int64_t> getPointOfSlant(const std::vector<int32_t>& p, const std::vector<int32_t>& f,
                                     const std::vector<int32_t>& t);
std::vector<int64_t> getPointOfSlant(int32_t y, int32_t x, int32_t fy, int32_t fx, int32_t ty, int32_t tx);
// p lies in the bounding box of f and t and is exactly that foot; for f = t,
// p equals f.
bool isPointOnLine(const std::vector<int32_t>& p, const std::vector<int32_t>& f,
                   const std::vector<int32_t>& t);
bool isPointOnLine(int32_t y, int32_t x, int32_t fy, int32_t fx, int32_t ty, int32_t tx);

// (tx - fx)(y - fy) - (ty - fy)(x - fx): the side of (y, x) relative to the
// directed line f -> t.
int64_t getCrossPointVector2(int32_t y, int32_t x, int32_t fy, int32_t fx, int32_t ty, int32_t tx);

// Whether (y, x) lies in the convex polygon of len points stored as (y, x)
// pairs from the flat index idx of pyx. False when pyx does not hold them.
// The side of the point is taken for every edge, the closing one included;
// all non-zero sides must agree. A point on an edge's line counts as inside
// only when it lies within that edge's extent: a point on the line's
// extension beyond the polygon is outside.
bool isPointInPolygon(int32_t y, int32_t x, const std::vector<int32_t>& pyx, int32_t idx, int32_t len);

} // namespace KzJLib
