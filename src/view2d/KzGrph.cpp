/*
 * Forwards drawing calls to the current 2D context, turning 0xRRGGBB colours into device order and
 * (y, x) point lists into separate x and y arrays. Without a context nothing is drawn, though the
 * font is still remembered because wrapping measures with it. Shadowed or boxed text sets its own
 * colours and goes through the wrapping code, which cuts the string by byte width and draws it
 * line by line.
 */
#include "view2d/KzGrph.h"

#include "runtime/KzJLib_math.h"

#include <algorithm>

void KzGrph::setColor(int32_t c) {
    // getColorOfRGB masks each argument to eight bits, so the bare shifts are enough: 0x123456
    // becomes 0x563412.
    if (m_g) m_g->setColor(Graphics::getColorOfRGB(c >> 16, c >> 8, c));
}

void KzGrph::setFont(const DJFont& f) {
    m_f = f;
    if (m_g) m_g->setFont(f);
    m_iAscent = 0;
}

void KzGrph::setPixel(int32_t x, int32_t y, int32_t color) {
    if (m_g) m_g->setPixel(x, y, Graphics::getColorOfRGB(color >> 16, color >> 8, color));
}

void KzGrph::setPixel(int32_t x, int32_t y) {
    if (m_g) m_g->setPixel(x, y);
}

void KzGrph::drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (m_g) m_g->drawLine(x1, y1, x2, y2);
}

void KzGrph::drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t d) {
    if (m_g) m_g->drawLine(x1, y1, x2, y2, d);
}

void KzGrph::drawRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (m_g) m_g->drawRect(x, y, w, h);
}

void KzGrph::fillRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (m_g) m_g->fillRect(x, y, w, h);
}

void KzGrph::drawString(const J_String& s, int32_t x, int32_t y) {
    if (m_g) m_g->drawString(s, x, y + m_iAscent);
}

namespace {
// Splits (y, x) pairs into the context's x and y lists; the drawing calls
// take at most 16 points, so the lists live on the stack.
constexpr size_t kMaxPoints = 16;
// An odd trailing value is ignored, and points past the sixteenth are dropped so the callers'
// fixed arrays cannot overflow.
size_t splitPairs(const std::vector<int32_t>& a, int32_t* xs, int32_t* ys) {
    const size_t n = std::min(a.size() / 2, kMaxPoints);
    for (size_t i = 0; i < n; ++i) {
        ys[i] = a[2 * i];
        xs[i] = a[2 * i + 1];
    }
    return n;
}
} // namespace

void KzGrph::drawPolyline(const std::vector<int32_t>& a) {
    if (!m_g || a.size() < 2) return;
    int32_t xs[kMaxPoints], ys[kMaxPoints];
    const size_t n = splitPairs(a, xs, ys);
    m_g->drawPolyline(xs, ys, static_cast<int32_t>(n));
}

void KzGrph::fillPolygon(const std::vector<int32_t>& a) {
    if (!m_g || a.size() < 2) return;
    int32_t xs[kMaxPoints], ys[kMaxPoints];
    const size_t n = splitPairs(a, xs, ys);
    m_g->fillPolygon(xs, ys, static_cast<int32_t>(n));
}

void KzGrph::drawLineD(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t d) {
    // getPolygon_LineD takes y before x, unlike this method.
    fillPolygon(KzJLib::getPolygon_LineD(y1, x1, y2, x2, d));
}

void KzGrph::drawStringEx(const J_String& str, int32_t x, int32_t y, int32_t v, int32_t w, int32_t iFC,
                          int32_t iBC) {
    const int32_t fh = m_f.getHeight();
    if (iBC >= 0x1000000) {
        // The offset grows with the font, 2 pixels at height 32; the shadow goes first so the text
        // covers it.
        const int32_t d = std::max(1, fh / 16);
        setColor(iBC & 0xFFFFFF);
        drawStringML(str, x + d, y + d, v, w);
    } else if (iBC != -1) {
        setColor(iBC);
        fillRect(x, y, fh * str.byteLength() / 2, fh);
    }
    setColor(iFC);
    drawStringML(str, x, y, v, w);
}

int32_t KzGrph::getCountOfByte(const J_String& str, int32_t sc, int32_t nb) {
    const int32_t len = str.length();
    int32_t bytes = 0, count = 0;
    for (int32_t i = std::max(sc, 0); i < len; ++i) {
        const int32_t w = str.charAt(i) >= 256 ? 2 : 1;
        // A double-byte character is never split: with nb 5, three of them give 2.
        if (bytes + w > nb) break;
        bytes += w;
        ++count;
    }
    return count;
}

void KzGrph::drawStringML(const J_String& str, int32_t x, int32_t y, int32_t v, int32_t w) {
    const int32_t fh = m_f.getHeight();
    if (v == 0 || fh <= 0 || str.byteLength() * fh / 2 <= v) {
        drawString(str, x, y);
        return;
    }
    // With font height 16, v 100 and w 40, 30 single-byte characters need 240 pixels, so lines
    // hold 12 bytes; left runs 40, 24, 8, and the last 6 characters are not drawn.
    const int32_t n = 2 * v / fh;
    const int32_t len = str.length();
    for (int32_t i = 0, left = w; i < len && left >= fh; left -= fh, y += fh) {
        // A box narrower than one character still shows one per line rather
        // than nothing at all.
        const int32_t c = std::max(1, getCountOfByte(str, i, n));
        drawString(str.substring(i, i + c), x, y);
        i += c;
    }
}
