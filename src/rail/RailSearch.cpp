// Searches over the segment table by point, line, rectangle and mesh. They
// scan the table in index order (or from the top down where the first hit
// matters that way), rejecting a segment by its bounding box before any exact
// test.
#include <algorithm>

#include "land/Map.h"
#include "rail/Rail.h"
#include "runtime/KzJLib.h"

namespace {

// No masking happens here, so a reference that may carry kRev has to go through ix first, or it
// would index far past the columns.
inline size_t at(int32_t n) {
    return static_cast<size_t>(n);
}
// Masking would turn -1 into 16383, so the sign has to be tested before this is called, as
// getCrossM does through isValid.
inline int32_t ix(int32_t nb) {
    return nb & Rail::kMask;
}

// The segment's plan bounding box contains (y, x); false for free slots,
// whose points are -1 (off the map) or equal.
inline bool boxHas(int32_t i, int32_t y, int32_t x) {
    const int32_t fy = Rail::m_iFY[at(i)], ty = Rail::m_iTY[at(i)];
    if (y < std::min(fy, ty) || y > std::max(fy, ty)) return false;
    const int32_t fx = Rail::m_iFX[at(i)], tx = Rail::m_iTX[at(i)];
    return x >= std::min(fx, tx) && x <= std::max(fx, tx);
}

// The bounding boxes of the segment and of the rectangle meet.
inline bool boxMeets(int32_t i, int32_t y0, int32_t x0, int32_t y1, int32_t x1) {
    const int32_t fy = Rail::m_iFY[at(i)], ty = Rail::m_iTY[at(i)];
    if (std::max(fy, ty) < y0 || std::min(fy, ty) > y1) return false;
    const int32_t fx = Rail::m_iFX[at(i)], tx = Rail::m_iTX[at(i)];
    return std::max(fx, tx) >= x0 && std::min(fx, tx) <= x1;
}

// The crossing of segment i with a plan segment, as an integer point.
bool crossPoint(int32_t i, int32_t fy, int32_t fx, int32_t ty, int32_t tx, int32_t& y, int32_t& x) {
    const std::vector<int64_t> p = KzJLib::getCrossOfSegment(
        Rail::m_iFY[at(i)], Rail::m_iFX[at(i)], Rail::m_iTY[at(i)], Rail::m_iTX[at(i)], fy, fx, ty, tx);
    // p holds a common denominator followed by the y and x numerators. A short result or a zero
    // denominator counts as no crossing and leaves y and x unset, so callers may read them only
    // after true.
    if (p.size() < 3 || p[0] == 0) return false;
    // Integer division drops the fraction (7 / 2 gives 3), so the point can lie slightly off both
    // lines.
    y = static_cast<int32_t>(p[1] / p[0]);
    x = static_cast<int32_t>(p[2] / p[0]);
    return true;
}

} // namespace

// Runs from the top down, so callers that take the first hit, such as searchIndex and
// getRB_rzyxwv, get the highest index. The results are plain indexes without kRev.
std::vector<int32_t> Rail::getAll_RZYX(int32_t z, int32_t y, int32_t x) {
    std::vector<int32_t> out;
    for (int32_t i = size() - 1; i >= 0; --i)
        if (boxHas(i, y, x) && isPointOnLine(i, z, y, x)) out.push_back(i);
    return out;
}

std::vector<int32_t> Rail::getAll_RYX(int32_t y, int32_t x) {
    std::vector<int32_t> out;
    const int32_t s = size();
    for (int32_t i = 0; i < s; ++i)
        if (boxHas(i, y, x) && isPointOnLine(i, y, x)) out.push_back(i);
    return out;
}

// Gives references that lead away from the point: the plain index where the from-point lies here,
// the index with kRev where the to-point does. The two ends of a valid segment differ in plan, so
// it appears at most once.
std::vector<int32_t> Rail::getAll_StartEnd(int32_t z, int32_t y, int32_t x) {
    std::vector<int32_t> out;
    const int32_t s = size();
    for (int32_t i = 0; i < s; ++i) {
        // Coordinates alone are not enough: a free slot may still hold equal points that match, so
        // isValid has the last word.
        if (m_iFY[at(i)] == y && m_iFX[at(i)] == x && m_iFZ[at(i)] == z && isValid(i))
            out.push_back(i);
        else if (m_iTY[at(i)] == y && m_iTX[at(i)] == x && m_iTZ[at(i)] == z && isValid(i))
            out.push_back(i | kRev);
    }
    return out;
}

// Height is ignored, so rails that end above one another at the same plan point are all returned.
std::vector<int32_t> Rail::getAll_StartEnd(int32_t y, int32_t x) {
    std::vector<int32_t> out;
    const int32_t s = size();
    for (int32_t i = 0; i < s; ++i) {
        if (m_iFY[at(i)] == y && m_iFX[at(i)] == x && isValid(i))
            out.push_back(i);
        else if (m_iTY[at(i)] == y && m_iTX[at(i)] == x && isValid(i))
            out.push_back(i | kRev);
    }
    return out;
}

// The opposite sense to getAll_StartEnd: these references arrive at the point. Segment 5 with its
// to-point here comes back as 5, where getAll_StartEnd gives 5 | kRev = 16389.
std::vector<int32_t> Rail::searchRailEnd(int32_t z, int32_t y, int32_t x) {
    std::vector<int32_t> out;
    for (int32_t i = size() - 1; i >= 0; --i) {
        if (m_iTY[at(i)] == y && m_iTX[at(i)] == x && m_iTZ[at(i)] == z && isValid(i))
            out.push_back(i);
        else if (m_iFY[at(i)] == y && m_iFX[at(i)] == x && m_iFZ[at(i)] == z && isValid(i))
            out.push_back(i | kRev);
    }
    return out;
}

// Both points only have to lie on the segment, not be its ends. Since segments are straight, the
// whole stretch between them then lies on it too.
int32_t Rail::searchIndex(int32_t fz, int32_t fy, int32_t fx, int32_t tz, int32_t ty, int32_t tx) {
    for (int32_t n : getAll_RZYX(fz, fy, fx))
        if (isPointOnLine(n, tz, ty, tx)) return n;
    return -1;
}

// The corners are sorted only for the box test, so the line may be given in either direction.
std::vector<int32_t> Rail::getAll_Cross(int32_t fy, int32_t fx, int32_t ty, int32_t tx) {
    std::vector<int32_t> out;
    const int32_t y0 = std::min(fy, ty), y1 = std::max(fy, ty), x0 = std::min(fx, tx), x1 = std::max(fx, tx);
    const int32_t s = size();
    int32_t y, x;
    for (int32_t i = 0; i < s; ++i)
        if (boxMeets(i, y0, x0, y1, x1) && isValid(i) && crossPoint(i, fy, fx, ty, tx, y, x))
            out.push_back(i);
    return out;
}

std::vector<int32_t> Rail::getAll_Cross(int32_t fy, int32_t fx, int32_t ty, int32_t tx, int32_t lo,
                                        int32_t hi) {
    std::vector<int32_t> out;
    const int32_t y0 = std::min(fy, ty), y1 = std::max(fy, ty), x0 = std::min(fx, tx), x1 = std::max(fx, tx);
    const int32_t s = size();
    int32_t y, x;
    for (int32_t i = 0; i < s; ++i) {
        if (!boxMeets(i, y0, x0, y1, x1) || !isValid(i) || !crossPoint(i, fy, fx, ty, tx, y, x)) continue;
        // The band, inclusive at both limits, applies to the segment's own height at the crossing,
        // not to its end points.
        const int32_t z = getZ(i, y, x);
        if (z >= lo && z <= hi) out.push_back(i);
    }
    return out;
}

namespace {

// Segments met by at least two edges of the rectangle (south, west, east,
// north), each once, in order of first meeting.
template <class Cross>
std::vector<int32_t> region(int32_t fy, int32_t fx, int32_t ty, int32_t tx, Cross cross) {
    std::vector<int32_t> all;
    const int32_t edges[4][4] = {{fy, fx, fy, tx}, {fy, fx, ty, fx}, {fy, tx, ty, tx}, {ty, fx, ty, tx}};
    for (const auto& e : edges) {
        const std::vector<int32_t> c = cross(e[0], e[1], e[2], e[3]);
        // One edge lists a segment at most once, so two entries mean two different edges. Track
        // that ends inside the rectangle meets one edge and is dropped; track wholly inside meets
        // none.
        all.insert(all.end(), c.begin(), c.end());
    }
    return KzJLib::getManyList(all, 2);
}

} // namespace

std::vector<int32_t> Rail::getAll_Region(int32_t fy, int32_t fx, int32_t ty, int32_t tx) {
    return region(fy, fx, ty, tx,
                  [](int32_t a, int32_t b, int32_t c, int32_t d) { return getAll_Cross(a, b, c, d); });
}

// The band is tested at each edge separately. With a band of 0 to 50, a slope that enters at 40
// and leaves at 60 scores one edge and is left out.
std::vector<int32_t> Rail::getAll_Region(int32_t fy, int32_t fx, int32_t ty, int32_t tx, int32_t lo,
                                         int32_t hi) {
    return region(fy, fx, ty, tx, [lo, hi](int32_t a, int32_t b, int32_t c, int32_t d) {
        return getAll_Cross(a, b, c, d, lo, hi);
    });
}

std::vector<int32_t> Rail::getAllM_main(int32_t my, int32_t mx, int32_t lo, int32_t hi) {
    const int32_t ms = Map::m_ms;
    return getAll_Region(my * ms, mx * ms, (my + 1) * ms, (mx + 1) * ms, lo, hi);
}

// Returns the two border points of the mesh as y, x, y, x, in the order of the edges rather than
// of travel, or an empty list. The sense bit of n makes no difference.
std::vector<int32_t> Rail::getCrossM(int32_t n, int32_t my, int32_t mx) {
    if (!isValid(n)) return {};
    const int32_t ms = Map::m_ms;
    const int32_t fy = my * ms, fx = mx * ms, ty = (my + 1) * ms, tx = (mx + 1) * ms;
    const int32_t edges[4][4] = {{fy, fx, fy, tx}, {fy, fx, ty, fx}, {fy, tx, ty, tx}, {ty, fx, ty, tx}};
    std::vector<int32_t> pts;
    for (const auto& e : edges) {
        int32_t y, x;
        if (!crossPoint(ix(n), e[0], e[1], e[2], e[3], y, x)) continue;
        // A corner belongs to two edges, so the same point can turn up twice and must count once.
        bool seen = false;
        for (size_t k = 0; k + 1 < pts.size(); k += 2)
            seen = seen || (pts[k] == y && pts[k + 1] == x);
        if (!seen) pts.insert(pts.end(), {y, x});
    }
    // Four values are two distinct points. Track that merely touches a corner leaves one point and
    // yields nothing.
    if (pts.size() != 4) return {};
    return pts;
}

// The edge count in getAllM_main can be satisfied by a single corner; getCrossM removes those
// segments by asking for two distinct points.
std::vector<int32_t> Rail::getAllM(int32_t my, int32_t mx, int32_t lo, int32_t hi) {
    std::vector<int32_t> out;
    for (int32_t n : getAllM_main(my, mx, lo, hi))
        if (!getCrossM(n, my, mx).empty()) out.push_back(n);
    return out;
}

std::vector<int32_t> Rail::getAllM(int32_t my, int32_t mx, bool be) {
    std::vector<int32_t> out;
    // The band spans the full int16 range of the height columns, so height excludes nothing here.
    for (int32_t n : getAllM(my, mx, -32768, 32767))
        if (isElevated(n) == be) out.push_back(n);
    return out;
}

std::vector<int32_t> Rail::getAllR(int32_t y, int32_t x, bool be) {
    std::vector<int32_t> out;
    for (int32_t i = size() - 1; i >= 0; --i)
        if (boxHas(i, y, x) && isPointOnLine(i, y, x) && isElevated(i) == be) out.push_back(i);
    return out;
}

// Unlike getAll_Region, this leaves the decision to a rectangle test on the whole segment instead
// of counting crossed edges. The cheap box and type checks come first.
std::vector<int32_t> Rail::getAllR(int32_t fy, int32_t fx, int32_t ty, int32_t tx, bool be) {
    std::vector<int32_t> out;
    const int32_t y0 = std::min(fy, ty), y1 = std::max(fy, ty), x0 = std::min(fx, tx), x1 = std::max(fx, tx);
    for (int32_t i = size() - 1; i >= 0; --i) {
        if (!boxMeets(i, y0, x0, y1, x1) || !isValid(i) || isElevated(i) != be) continue;
        if (KzJLib::isLineInRectangle2_yx(fy, fx, ty, tx, m_iFY[at(i)], m_iFX[at(i)], m_iTY[at(i)],
                                          m_iTX[at(i)]))
            out.push_back(i);
    }
    return out;
}

std::vector<int32_t> Rail::searchMP(int32_t my, int32_t mx) {
    const int32_t ms = Map::m_ms;
    // The rectangle is drawn in by 2 on each side, so track that only runs along the mesh border
    // or clips its very corner is not found. With a mesh size of 100, mesh row 3 is searched from
    // 302 to 398. Track below height 0 at an edge does not count there.
    return getAll_Region(my * ms + 2, mx * ms + 2, (my + 1) * ms - 2, (mx + 1) * ms - 2, 0, 32767);
}

std::vector<int32_t> Rail::searchMP(int32_t my, int32_t mx, bool be) {
    std::vector<int32_t> out;
    for (int32_t n : searchMP(my, mx))
        if (isElevated(n) == be) out.push_back(n);
    return out;
}

int32_t Rail::searchIndexM(int32_t my, int32_t mx) {
    const std::vector<int32_t> r = searchMP(my, mx);
    if (r.empty()) return -1;
    if (r.size() == 1) return r[0];
    // Several hits are coded as minus the count minus one: two give -3, three give -4. This stays
    // clear of -1 for no hit, and callers must test the sign before using the result as an index.
    return -static_cast<int32_t>(r.size()) - 1;
}

// Finds the segment through the point that is parallel to (w, v) and returns it in the sense that
// runs against that direction. Both vectors are reduced by their common divisor so that length
// drops out: (6, 4) and a segment vector (9, 6) both become (3, 2), giving n | kRev.
int32_t Rail::getRB_rzyxwv(int32_t z, int32_t y, int32_t x, int32_t w, int32_t v) {
    const int32_t g = KzJLib::getGCD(w, v);
    const int32_t rw = w / g, rv = v / g;
    for (int32_t n : getAll_RZYX(z, y, x)) {
        const int32_t vy = getVectorY(n), vx = getVectorX(n);
        const int32_t h = KzJLib::getGCD(vy, vx);
        if (vy / h == rw && vx / h == rv) return n | kRev;
        if (vy / h == -rw && vx / h == -rv) return n;
    }
    return -1;
}

// Collects the directions in which track leaves the point, as a flat list of reduced y, x pairs.
// Vectors (4, 2) and (10, 5) both reduce to (2, 1) and are listed once.
std::vector<int32_t> Rail::getAllDVYX(int32_t z, int32_t y, int32_t x) {
    std::vector<int32_t> out;
    auto put = [&out](int32_t vy, int32_t vx) {
        const int32_t g = KzJLib::getGCD(vy, vx);
        vy /= g;
        vx /= g;
        for (size_t k = 0; k + 1 < out.size(); k += 2)
            if (out[k] == vy && out[k + 1] == vx) return;
        out.insert(out.end(), {vy, vx});
    };
    for (int32_t n : getAll_RZYX(z, y, x)) {
        const int32_t vy = getVectorY(n), vx = getVectorX(n);
        // At the to-point no track continues forwards, and at the from-point none continues
        // backwards; a point in between gets both directions.
        if (!isEnd(n, y, x)) put(vy, vx);
        if (!isStart(n, y, x)) put(-vy, -vx);
    }
    return out;
}

std::vector<int32_t> Rail::getAllDVYX(int32_t n) {
    if (!isValid(n)) return {};
    // The sense bit is masked off so that the from-to direction comes first for either sense: a
    // vector (6, 4) gives 3, 2, -3, -2.
    const int32_t vy = getVectorY(ix(n)), vx = getVectorX(ix(n));
    const int32_t g = KzJLib::getGCD(vy, vx);
    return {vy / g, vx / g, -vy / g, -vx / g};
}
