#include "view2d/Graphics.h"

#include "view2d/GlyphCache.h"

#include <algorithm>
#include <cmath>

int32_t Frame::m_iSizeY = 0;
int32_t Frame::m_iSizeX = 0;

namespace {

int64_t floorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

uint32_t blend(uint32_t dst, uint32_t src, uint32_t a) {
    if (a >= 255) return src;
    uint32_t out = 0;
    for (int sh = 0; sh < 24; sh += 8) {
        int32_t d = static_cast<int32_t>((dst >> sh) & 0xFF), s = static_cast<int32_t>((src >> sh) & 0xFF);
        int32_t v = d + ((s - d) * static_cast<int32_t>(a) + 127) / 255;
        out |= static_cast<uint32_t>(v) << sh;
    }
    return out;
}

} // namespace

void Graphics::_wm_size(int32_t y, int32_t x) {
    m_iSizeY = y;
    m_iSizeX = x;
    m_bStale = true;
}

void Graphics::lock() {
    if (!m_bStale && m_iBufX == m_iSizeX && m_iBufY == m_iSizeY) return;
    // A new buffer starts from what the window showed: the old picture where
    // it still fits, the window's white elsewhere.
    const int32_t nx = std::max(0, m_iSizeX), ny = std::max(0, m_iSizeY);
    std::vector<uint32_t> next(static_cast<size_t>(nx) * static_cast<size_t>(ny), 0xFFFFFFu);
    for (int32_t y = 0; y < std::min(ny, m_iBufY); ++y)
        std::copy_n(m_pixels.begin() + static_cast<ptrdiff_t>(y) * m_iBufX, std::min(nx, m_iBufX),
                    next.begin() + static_cast<ptrdiff_t>(y) * nx);
    m_pixels.swap(next);
    m_iBufX = nx;
    m_iBufY = ny;
    m_bStale = false;
}

void Graphics::unlock(bool) {
    if (m_present) m_present(*this);
}

int32_t Graphics::getPixel(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || x >= m_iBufX || y >= m_iBufY) return -1;
    return static_cast<int32_t>(
        m_pixels[static_cast<size_t>(y) * static_cast<size_t>(m_iBufX) + static_cast<size_t>(x)]);
}

void Graphics::setPixel(int32_t x, int32_t y, int32_t color) {
    const int32_t keep = m_iColor;
    m_iColor = color & 0xFFFFFF;
    plot(x, y);
    m_iColor = keep;
}

void Graphics::hspan(int32_t x0, int32_t x1, int32_t y) {
    if (y < 0 || y >= m_iBufY) return;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, m_iBufX);
    if (x0 >= x1) return;
    uint32_t* row = m_pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(m_iBufX);
    std::fill(row + x0, row + x1, static_cast<uint32_t>(m_iColor));
}

// Every pixel of the line from (x1, y1) to (x2, y2): along the major axis one
// pixel per step, the minor coordinate rounded with ties going to the larger
// value. The rule depends only on the exact line, not on the direction it is
// drawn in, so drawing to the end and back sets the same pixels plus both
// ends. With last false the end point (x2, y2) is left out.
void Graphics::thinLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool last) {
    if (m_pixels.empty()) return;
    const int64_t dx = int64_t{x2} - x1, dy = int64_t{y2} - y1;
    if (dx == 0 && dy == 0) {
        if (last) plot(x1, y1);
        return;
    }
    if (std::llabs(dx) >= std::llabs(dy)) {
        const bool fwd = x1 <= x2;
        const int64_t xa = fwd ? x1 : x2, ya = fwd ? y1 : y2, xb = fwd ? x2 : x1, yb = fwd ? y2 : y1;
        const int64_t n = xb - xa, m = yb - ya;
        const int64_t lo = std::max<int64_t>(xa, 0), hi = std::min<int64_t>(xb, m_iBufX - 1);
        for (int64_t x = lo; x <= hi; ++x) {
            if (!last && x == x2) continue;
            const int64_t y = ya + floorDiv(2 * (x - xa) * m + n, 2 * n);
            plot(static_cast<int32_t>(x), static_cast<int32_t>(std::clamp<int64_t>(y, -1, m_iBufY)));
        }
    } else {
        const bool fwd = y1 <= y2;
        const int64_t ya = fwd ? y1 : y2, xa = fwd ? x1 : x2, yb = fwd ? y2 : y1, xb = fwd ? x2 : x1;
        const int64_t n = yb - ya, m = xb - xa;
        const int64_t lo = std::max<int64_t>(ya, 0), hi = std::min<int64_t>(yb, m_iBufY - 1);
        for (int64_t y = lo; y <= hi; ++y) {
            if (!last && y == y2) continue;
            const int64_t x = xa + floorDiv(2 * (y - ya) * m + n, 2 * n);
            plot(static_cast<int32_t>(std::clamp<int64_t>(x, -1, m_iBufX)), static_cast<int32_t>(y));
        }
    }
}

// A pen of width d with round ends: every pixel whose centre lies within d/2
// of the segment. An even width has no middle row, so its band is shifted by
// half a pixel up and left: a horizontal line of width 2 covers rows y-1, y.
void Graphics::wideLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t d) {
    if (m_pixels.empty()) return;
    const double off = (d % 2 == 0) ? -0.5 : 0.0;
    const double ax = x1 + off, ay = y1 + off, bx = x2 + off, by = y2 + off;
    const double r = d / 2.0, r2 = r * r + 1e-9;
    const double ex = bx - ax, ey = by - ay, len = std::sqrt(ex * ex + ey * ey);
    const int32_t top = std::max(0, static_cast<int32_t>(std::floor(std::min(ay, by) - r)));
    const int32_t bottom = std::min(m_iBufY - 1, static_cast<int32_t>(std::ceil(std::max(ay, by) + r)));
    for (int32_t py = top; py <= bottom; ++py) {
        double lo = INFINITY, hi = -INFINITY;
        auto disk = [&](double cx, double cy) {
            const double h = r2 - (py - cy) * (py - cy);
            if (h < 0) return;
            const double s = std::sqrt(h);
            lo = std::min(lo, cx - s);
            hi = std::max(hi, cx + s);
        };
        disk(ax, ay);
        disk(bx, by);
        if (len > 0) {
            // The band between the ends: 0 <= t <= len and |s| <= r, both
            // linear in x on this row.
            const double ux = ex / len, uy = ey / len;
            double a = -INFINITY, b = INFINITY;
            auto limit = [&](double k, double c, double from, double to) { // from <= k*x + c <= to
                if (std::fabs(k) < 1e-12) {
                    if (c < from - 1e-9 || c > to + 1e-9) b = -INFINITY;
                    return;
                }
                double p = (from - c) / k, q = (to - c) / k;
                if (p > q) std::swap(p, q);
                a = std::max(a, p);
                b = std::min(b, q);
            };
            limit(ux, -ax * ux + (py - ay) * uy, 0, len);
            limit(uy, -ax * uy - (py - ay) * ux, -r - 1e-9, r + 1e-9);
            if (a <= b) {
                lo = std::min(lo, a);
                hi = std::max(hi, b);
            }
        }
        if (lo > hi) continue;
        const double l = std::max(lo, -1.0), h = std::min(hi, static_cast<double>(m_iBufX));
        hspan(static_cast<int32_t>(std::ceil(l - 1e-9)), static_cast<int32_t>(std::floor(h + 1e-9)) + 1, py);
    }
}

void Graphics::drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t d) {
    if (d <= 1)
        thinLine(x1, y1, x2, y2, true);
    else
        wideLine(x1, y1, x2, y2, d);
}

void Graphics::drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    thinLine(x1, y1, x2, y2, true);
}

void Graphics::drawRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (w <= 0 || h <= 0) return;
    const int32_t r = static_cast<int32_t>(std::min<int64_t>(int64_t{x} + w, INT32_MAX));
    const int32_t b = static_cast<int32_t>(std::min<int64_t>(int64_t{y} + h, INT32_MAX));
    hspan(x, r, y);
    hspan(x, r, b - 1);
    for (int32_t yy = std::max(y + 1, 0); yy < std::min(b - 1, m_iBufY); ++yy) {
        plot(x, yy);
        plot(r - 1, yy);
    }
}

void Graphics::fillRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (w <= 0 || h <= 0) return;
    const int32_t r = static_cast<int32_t>(std::min<int64_t>(int64_t{x} + w, INT32_MAX));
    const int32_t b = static_cast<int32_t>(std::min<int64_t>(int64_t{y} + h, INT32_MAX));
    for (int32_t yy = std::max(y, 0); yy < std::min(b, m_iBufY); ++yy)
        hspan(x, r, yy);
}

// Open: each segment leaves out its end point, so the last point itself is
// not drawn.
void Graphics::drawPolyline(const int32_t* xs, const int32_t* ys, int32_t n) {
    if (!xs || !ys) return;
    for (int32_t i = 0; i + 1 < n; ++i)
        thinLine(xs[i], ys[i], xs[i + 1], ys[i + 1], false);
}

// Alternate (even-odd) fill sampled at pixel centres; no outline.
void Graphics::fillPolygon(const int32_t* xs, const int32_t* ys, int32_t n) {
    if (!xs || !ys || n < 3 || m_pixels.empty()) return;
    int32_t top = ys[0], bottom = ys[0], left = xs[0], right = xs[0];
    for (int32_t i = 1; i < n; ++i) {
        top = std::min(top, ys[i]);
        bottom = std::max(bottom, ys[i]);
        left = std::min(left, xs[i]);
        right = std::max(right, xs[i]);
    }
    if (right < 0 || left > m_iBufX) return;
    top = std::max(top, 0);
    bottom = std::min(bottom, m_iBufY);
    // Track along a row or a column of the map is an upright rectangle: the
    // pixel centres inside it are the columns left .. right - 1 of the rows
    // top .. bottom - 1.
    if (n == 4) {
        const bool a = xs[0] == xs[1] && ys[1] == ys[2] && xs[2] == xs[3] && ys[3] == ys[0];
        const bool b = ys[0] == ys[1] && xs[1] == xs[2] && ys[2] == ys[3] && xs[3] == xs[0];
        if (a || b) {
            const int32_t x0 = std::max(left, 0), x1 = std::min(right, m_iBufX);
            if (x0 >= x1) return;
            const uint32_t c = static_cast<uint32_t>(m_iColor);
            for (int32_t py = top; py < bottom; ++py) {
                uint32_t* row = m_pixels.data() + static_cast<size_t>(py) * static_cast<size_t>(m_iBufX);
                std::fill(row + x0, row + x1, c);
            }
            return;
        }
    }
    // The map draws thousands of polygons a paint, so the crossings are
    // stepped row by row in exact integers. At the centre yc = py + 0.5 of
    // a row an edge from (x0, y0) to (x1, y1), y0 < y1, crosses at
    // x = x0 + (yc - y0) dx / dy, and the span starts at ceil(x - 0.5) =
    // ceil(N / D) with N = 2 x0 dy - dy + (2 (py - y0) + 1) dx, D = 2 dy; N
    // grows by 2 dx a row. Being exact, the order of the edge's points does
    // not matter.
    constexpr int32_t kMaxEdges = 64;
    struct Edge {
        int32_t lo, hi; // rows lo .. hi - 1
        int64_t q, r, d, sq, sr;
    } edges[kMaxEdges];
    auto floorDiv = [](int64_t a, int64_t b) {
        int64_t q = a / b;
        if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
        return q;
    };
    int32_t ne = 0;
    for (int32_t i = 0; i < n && ne < kMaxEdges; ++i) {
        const int32_t j = i + 1 == n ? 0 : i + 1;
        if (ys[i] == ys[j]) continue;
        const bool up = ys[i] < ys[j];
        const int64_t x0 = up ? xs[i] : xs[j], y0 = up ? ys[i] : ys[j];
        const int64_t x1 = up ? xs[j] : xs[i], y1 = up ? ys[j] : ys[i];
        const int64_t dy = y1 - y0, dx = x1 - x0, d = 2 * dy;
        Edge& e = edges[ne++];
        e.lo = static_cast<int32_t>(std::max<int64_t>(y0, top));
        e.hi = static_cast<int32_t>(y1);
        const int64_t nn = 2 * x0 * dy - dy + (2 * (e.lo - y0) + 1) * dx;
        e.d = d;
        e.q = floorDiv(nn, d);
        e.r = nn - e.q * d;
        e.sq = floorDiv(2 * dx, d);
        e.sr = 2 * dx - e.sq * d;
    }
    int64_t cross[kMaxEdges];
    for (int32_t py = top; py < bottom; ++py) {
        int32_t nc = 0;
        for (int32_t k = 0; k < ne; ++k) {
            Edge& e = edges[k];
            if (py < e.lo || py >= e.hi) continue;
            const int64_t x = e.q + (e.r > 0 ? 1 : 0);
            e.q += e.sq;
            e.r += e.sr;
            if (e.r >= e.d) {
                ++e.q;
                e.r -= e.d;
            }
            int32_t m = nc++;
            for (; m > 0 && cross[m - 1] > x; --m)
                cross[m] = cross[m - 1];
            cross[m] = x;
        }
        for (int32_t k = 0; k + 1 < nc; k += 2) {
            const int64_t l = std::max<int64_t>(cross[k], -1),
                          r = std::min<int64_t>(cross[k + 1], m_iBufX + 1);
            hspan(static_cast<int32_t>(l), static_cast<int32_t>(r), py);
        }
    }
}

void Graphics::drawString(const J_String& s, int32_t x, int32_t y) {
    const int32_t n = s.byteLength();
    if (n == 0) return;
    drawString(s.getBytes().data(), n, x, y);
}

void Graphics::drawString(const int8_t* bytes, int32_t n, int32_t x, int32_t y) {
    if (!bytes || n <= 0 || m_pixels.empty()) return;
    const int32_t h = m_font.createdHeight();
    if (h <= 0 || y >= m_iBufY || y + 2 * h < 0) return;
    GlyphCache& cache = GlyphCache::instance();
    if (!cache.available()) return;
    const int32_t base = y + GlyphCache::ascent(h);
    const uint32_t color = static_cast<uint32_t>(m_iColor);
    forEachChar(bytes, n, h, INT32_MAX, [&](int32_t code, int32_t pen) {
        const Glyph* g = cache.get(h, m_font.bold(), code);
        if (!g || g->width == 0) return;
        const int32_t gx = x + pen + g->left, gy = base - g->top;
        if (gx >= m_iBufX || gy >= m_iBufY || gx + g->width <= 0 || gy + g->rows <= 0) return;
        for (int32_t r = std::max(0, -gy); r < g->rows && gy + r < m_iBufY; ++r) {
            const uint8_t* a = g->alpha.data() + static_cast<size_t>(r) * static_cast<size_t>(g->width);
            uint32_t* row = m_pixels.data() + static_cast<size_t>(gy + r) * static_cast<size_t>(m_iBufX);
            // Only the inked part of the row; a glyph made elsewhere may
            // come without its spans.
            int32_t c0 = 0, c1 = g->width;
            if (g->span.size() == static_cast<size_t>(g->rows) * 2) {
                c0 = g->span[static_cast<size_t>(r) * 2];
                c1 = g->span[static_cast<size_t>(r) * 2 + 1];
            }
            c0 = std::max(c0, -gx);
            c1 = std::min(c1, m_iBufX - gx);
            for (int32_t c = c0; c < c1; ++c)
                if (a[c]) row[gx + c] = blend(row[gx + c], color, a[c]);
        }
    });
}
