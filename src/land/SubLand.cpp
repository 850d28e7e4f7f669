/*
 * Finds which meshes a point, a segment or a track piece touches, splits 3D segments at mesh
 * lines, and computes powers of two in fractional steps. Positions are divided by the mesh size
 * that Sub::init stores, and the map sizes stored there clip most of the mesh lists.
 * getUseMeshRail builds a rectangle and hands each side to getUseMeshLine, divisionMesh moves from
 * line to line with nextLine, and pow_2_16 builds on pow_2_8, which builds on pow_2.
 */
#include "land/SubLand.h"

#include <algorithm>
#include <utility>
#include <cstdlib>

#include "game/Sub.h"
#include "runtime/KzJLib_arrays.h"
#include "runtime/KzJLib_math.h"

void Sub::init(int32_t y, int32_t x, int32_t ms) {
    m_iMY = y;
    m_iMX = x;
    m_iMS = ms;
    // A mesh size that does not divide a block would give no block at all.
    m_iBM = ms > 0 && ms <= 800 ? 800 / ms : 1;
    // Rounded up so that a partly filled block at the far edge still counts: with 8 meshes to a
    // block, 1001 meshes need 126 blocks.
    m_iBY = (y + m_iBM - 1) / m_iBM;
    m_iBX = (x + m_iBM - 1) / m_iBM;
}

int32_t Sub::getVY4(int32_t d4) {
    return d4 == 1 ? 1 : (d4 == 3 ? -1 : 0);
}
int32_t Sub::getVX4(int32_t d4) {
    return d4 == 0 ? 1 : (d4 == 2 ? -1 : 0);
}
// Only the exact values 90 and 270 give a step here, so angles must already be reduced to 0 to
// 359; 450 would give 0.
int32_t Sub::getVY360(int32_t d) {
    return d == 90 ? 1 : (d == 270 ? -1 : 0);
}
int32_t Sub::getVX360(int32_t d) {
    return d == 0 ? 1 : (d == 180 ? -1 : 0);
}

namespace {
bool onMap(int32_t my, int32_t mx) {
    return my >= 0 && mx >= 0 && my < Sub::m_iMY && mx < Sub::m_iMX;
}
int32_t ms() {
    // The fallback of 1 keeps the divisions by mesh size from dividing by zero.
    return Sub::m_iMS > 0 ? Sub::m_iMS : 1;
}
} // namespace

std::vector<int32_t> SubLand::RtoM(int32_t y, int32_t x) {
    const int32_t s = ms();
    const int32_t my = y / s, mx = x / s;
    const bool onRow = y > 0 && y % s == 0;
    const bool onCol = x > 0 && x % s == 0;
    std::vector<int32_t> r{my, mx};
    if (onRow) r.insert(r.end(), {my - 1, mx});
    if (onCol) r.insert(r.end(), {my, mx - 1});
    if (onRow && onCol) r.insert(r.end(), {my - 1, mx - 1});
    return r;
}

std::vector<int32_t> SubLand::extendMesh9(int32_t my, int32_t mx) {
    static constexpr int32_t kOrder[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1},
                                             {0, 1},   {1, -1}, {1, 0},  {1, 1}};
    std::vector<int32_t> r;
    r.reserve(18);
    // The centre is added without a map test; only the neighbours are clipped.
    r.push_back(my);
    r.push_back(mx);
    for (const auto& d : kOrder) {
        const int32_t y = my + d[0], x = mx + d[1];
        if (onMap(y, x)) {
            r.push_back(y);
            r.push_back(x);
        }
    }
    return r;
}

std::vector<int32_t> SubLand::extendMesh9(const std::vector<int32_t>& yx) {
    std::vector<int32_t> r;
    r.reserve(yx.size() * 9);
    for (size_t i = 0; i + 1 < yx.size(); i += 2) {
        const auto e = extendMesh9(yx[i], yx[i + 1]);
        r.insert(r.end(), e.begin(), e.end());
    }
    return KzJLib::eraseRepeat2(r);
}

std::vector<int32_t> SubLand::getUseMeshLine(int32_t fy, int32_t fx, int32_t ty, int32_t tx) {
    const int64_t dy = int64_t{ty} - fy, dx = int64_t{tx} - fx;
    // One sample per unit of the longer axis. A segment of zero length has n = 0, so the loop
    // never runs and meshAt never divides by zero.
    const int64_t n = std::max(std::llabs(dy), std::llabs(dx));
    const int32_t s = ms();
    std::vector<int32_t> r;
    // 64-bit products: one segment may span a whole 8192-mesh map.
    auto meshAt = [&](int64_t i) {
        const int64_t y = fy + dy * i / n, x = fx + dx * i / n;
        return std::pair<int32_t, int32_t>{static_cast<int32_t>(y / s), static_cast<int32_t>(x / s)};
    };
    int32_t py = -1, px = -1;
    for (int64_t i = 0; i < n;) {
        const std::pair<int32_t, int32_t> m = meshAt(i);
        if (onMap(m.first, m.second) && !(m.first == py && m.second == px)) {
            r.push_back(m.first);
            r.push_back(m.second);
            py = m.first;
            px = m.second;
        }
        // Both coordinates move one way only, so the samples that follow in
        // the same mesh are a run: the next mesh is found by halving instead
        // of sampling every unit of a long piece.
        int64_t lo = i + 1, hi = n;
        // Finds the first later sample in a different mesh, or n if there is none. With a mesh
        // size of 100, going from x = 50 to 250 on one row, i jumps from 0 to 50 to 150 and gives
        // columns 0, 1 and 2.
        while (lo < hi) {
            const int64_t mid = lo + (hi - lo) / 2;
            if (meshAt(mid) != m)
                hi = mid;
            else
                lo = mid + 1;
        }
        i = lo;
    }
    return r;
}

std::vector<int32_t> SubLand::getUseMeshRail(int32_t fy, int32_t fx, int32_t ty, int32_t tx, int32_t len) {
    const int32_t s = ms();
    std::vector<int32_t> r;
    if (fy == ty && fx == tx) {
        // One unit back reaches the neighbouring mesh only from a mesh line: at size 100, x = 300
        // gives columns 3 and 2, while 350 gives 3 twice and the repeat is dropped.
        const int32_t pts[4][2] = {{fy, fx}, {fy, fx - 1}, {fy - 1, fx}, {fy - 1, fx - 1}};
        for (const auto& p : pts) {
            const int32_t my = p[0] / s, mx = p[1] / s;
            if (onMap(my, mx)) r.insert(r.end(), {my, mx});
        }
        return KzJLib::eraseRepeat2(r);
    }
    const std::vector<int32_t> u = KzJLib::getVector_Len(ty - fy, tx - fx, len);
    const int32_t y0 = fy - u[0], x0 = fx - u[1], y1 = ty + u[0], x1 = tx + u[1];
    const std::vector<int32_t> p = KzJLib::getPolygon_LineD(y0, x0, y1, x1, len + 19);
    if (p.size() < 8) return r; // shortened to nothing
    for (int k = 0; k < 4; ++k) {
        // The remainder joins the last corner to the first. Each side leaves out its end point,
        // which the next side covers as its start.
        const int a = 2 * k, b = 2 * ((k + 1) % 4);
        const auto e = getUseMeshLine(p[a], p[a + 1], p[b], p[b + 1]);
        r.insert(r.end(), e.begin(), e.end());
    }
    return KzJLib::eraseRepeat2(r);
}

namespace {
int32_t sign(int64_t v) {
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}
// The nearest line (multiple of s) strictly beyond c in direction dir.
int64_t nextLine(int64_t c, int32_t dir, int32_t s) {
    // Division truncates toward zero, so each sign of c needs its own formula. With s = 100, both
    // 200 and 250 go up to 300, while 200 goes down to 100 and -150 down to -200.
    if (dir > 0) return (c >= 0 ? c / s + 1 : -((-c - 1) / s)) * s; // floor(c/s)+1
    // ceil(c/s)-1, the largest multiple below c
    return (c > 0 ? (c - 1) / s : -((-c) / s) - 1) * s;
}
} // namespace

std::vector<int32_t> SubLand::divisionMesh(int32_t fz, int32_t fy, int32_t fx, int32_t tz, int32_t ty,
                                           int32_t tx) {
    const int32_t s = ms();
    const int64_t dy = int64_t{ty} - fy, dx = int64_t{tx} - fx, dz = int64_t{tz} - fz;
    const int32_t sy = sign(dy), sx = sign(dx);
    std::vector<int32_t> r{fz, fy, fx};
    int64_t cy = fy, cx = fx;
    // Each pass moves past one row or column line, so this ends.
    for (;;) {
        // Offsets are measured from the start point, not from the last crossing, so rounding does
        // not build up along the segment.
        const int64_t ry = sy != 0 ? nextLine(cy, sy, s) - fy : 0;
        const int64_t rx = sx != 0 ? nextLine(cx, sx, s) - fx : 0;
        const bool rowBeyond = sy == 0 || std::llabs(ry) > std::llabs(dy);
        const bool colBeyond = sx == 0 || std::llabs(rx) > std::llabs(dx);
        if (rowBeyond && colBeyond) {
            r.insert(r.end(), {tz, ty, tx});
            return r;
        }
        int64_t ny, nx, nz;
        // The nearer crossing comes first, compared by cross-multiplying to avoid fractions. From
        // (50, 50) to (150, 250) in y, x at size 100, the crossings are (75, 100), (100, 150) and
        // (125, 200). An exact corner takes the column branch and is added once, since nextLine
        // then looks strictly beyond it.
        const bool takeRow =
            !rowBeyond &&
            (dx == 0 || std::llabs(ry) * std::llabs(dx) < std::llabs(rx) * std::llabs(dy) || colBeyond);
        if (takeRow) {
            ny = fy + ry;
            nx = fx + dx * ry / dy;
            nz = fz + dz * ry / dy;
        } else {
            nx = fx + rx;
            ny = fy + dy * rx / dx;
            nz = fz + dz * rx / dx;
        }
        r.insert(r.end(), {static_cast<int32_t>(nz), static_cast<int32_t>(ny), static_cast<int32_t>(nx)});
        cy = ny;
        cx = nx;
        // When the last crossing is the end point itself, it is already in the list and must not
        // be added again.
        if (std::llabs(cy - fy) >= std::llabs(dy) && std::llabs(cx - fx) >= std::llabs(dx)) return r;
    }
}

int64_t SubLand::pow_2(int32_t n) {
    if (n < 0) return 1;
    // A shift of 62 is the largest whose result fits in a signed 64-bit integer.
    return int64_t{1} << std::min(n, 62);
}

int64_t SubLand::pow_2_8(int32_t n) {
    // Beyond 383 the product below no longer fits in 64 bits.
    n = std::min(n, 383);
    static constexpr int64_t kNum[8] = {1, 253, 44, 83, 239, 128, 37, 255};
    static constexpr int64_t kDen[8] = {1, 232, 37, 64, 169, 83, 22, 139};
    const int32_t r = n % 8;
    // The result carries a factor of 256 to keep fractional steps in integers: n = 8 gives 512,
    // and n = 9 gives 512 * 253 / 232 = 558. Negative n gives 256.
    const int64_t base = pow_2(n / 8) * 256;
    if (r <= 0) return base;
    return base * kNum[r] / kDen[r];
}

int64_t SubLand::pow_2_16(int32_t n) {
    n = std::min(n, 767);
    const int64_t p = pow_2_8(n / 2);
    if (n % 2 == 0) return p;
    // An odd n adds half an eighth step, on top of the same factor of 256: n = 17 takes 512 from
    // pow_2_8(8) and returns 534.
    return static_cast<int64_t>(static_cast<double>(p) * 1.0442737340927124);
}
