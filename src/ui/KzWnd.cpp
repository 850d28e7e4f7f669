/*
 * Keeps windows and their text items in fixed static tables, hands out table indices as handles,
 * and paints them through the context in KzW_Text::m_tug. init must run before the first add,
 * because zeroed tables read as occupied, not free. In the second layer, recompute and
 * _wm_size_main turn virtual values into pixels; painting and hit tests read the pixels, so a
 * changed virtual value has no effect until one of them runs. A window's row in m_iaT lists the
 * text slots it holds, and KzWnd2::erase gives them back. The highlight is a colour exchange, so
 * it must be undone before the position moves.
 */
#include "ui/KzWnd.h"

#include "view2d/KzGrph.h"

#include <algorithm>

int32_t KzW_Text::m_iaY[kMax], KzW_Text::m_iaX[kMax], KzW_Text::m_iaW[kMax], KzW_Text::m_iaV[kMax];
int32_t KzW_Text::m_iaFC[kMax], KzW_Text::m_iaBC[kMax];
J_String KzW_Text::m_sa[kMax];
KzGrph* KzW_Text::m_tug = nullptr;

int32_t KzWnd::m_iaY[kMax], KzWnd::m_iaX[kMax], KzWnd::m_iaW[kMax], KzWnd::m_iaV[kMax];
int32_t KzWnd::m_iaC[kMax];
int32_t KzWnd::m_iaT[kMax * kItems];

int32_t KzW_Text2::m_iaVY[kMax], KzW_Text2::m_iaVX[kMax], KzW_Text2::m_iaVW[kMax], KzW_Text2::m_iaVV[kMax];
int32_t KzW_Text2::m_iaFS[kMax];
// With an extent of 480 one screen unit is one pixel, so geometry can be computed before the first
// _wm_size.
int32_t KzW_Text2::m_iRY = 480, KzW_Text2::m_iRX = 480;

int32_t KzWnd2::m_ia2Pos[kMax];
int32_t KzWnd2::m_iaVY[kMax], KzWnd2::m_iaVX[kMax], KzWnd2::m_iaVW[kMax], KzWnd2::m_iaVV[kMax];
int32_t KzWnd2::m_iaF[kMax];
uint8_t KzWnd2::m_baShown[kMax];
int32_t KzWnd2::m_iRY = 480, KzWnd2::m_iRX = 480;
int32_t KzWnd2::m_iFont = 12;

// --- KzW_Text ---------------------------------------------------------------

void KzW_Text::init() {
    for (int32_t t = 0; t < kMax; ++t) {
        m_iaY[t] = m_iaX[t] = m_iaW[t] = m_iaV[t] = 0;
        m_iaFC[t] = -1;
        m_iaBC[t] = -1;
        m_sa[t] = J_String();
    }
}

// Takes the lowest free slot and returns its index, or -1 when all 1024 are in use. An erased
// index is handed out again, so an index kept after erase may name a different text.
int32_t KzW_Text::add(int32_t y, int32_t x, int32_t w, int32_t v, int32_t fc, int32_t bc, const J_String& s) {
    for (int32_t t = 0; t < kMax; ++t) {
        if (m_iaFC[t] != -1) continue;
        m_iaY[t] = y;
        m_iaX[t] = x;
        m_iaW[t] = w;
        m_iaV[t] = v;
        // A text drawn in "no colour" would read as a free slot.
        m_iaFC[t] = fc == -1 ? 0 : fc;
        m_iaBC[t] = bc;
        m_sa[t] = s;
        return t;
    }
    return -1;
}

void KzW_Text::put(int32_t t, int32_t wy, int32_t wx) {
    if (!isUsed(t) || !m_tug) return;
    KzGrph& g = *m_tug;
    const int32_t y = wy + m_iaY[t], x = wx + m_iaX[t];
    const int32_t h = g.getFont().getHeight();
    // The width is half the font height per byte, not a measured width: 6 bytes at height 12 give
    // 36 pixels.
    const int32_t p = h * m_sa[t].byteLength() / 2;
    const int32_t fc = m_iaFC[t], bc = m_iaBC[t];
    // The sign test must come first: -1 has all bits set, so "no background" would otherwise pass
    // as underlined.
    if (bc >= 0 && (bc & kUnderline)) {
        g.setColor(bc & 0xFFFFFF);
        g.drawLine(x + 1, y + h - 1, x + p, y + h - 1);
    }
    if (fc & kUnderline) {
        g.setColor(fc & 0xFFFFFF);
        g.drawLine(x, y + h - 2, x + p - 1, y + h - 2);
    }
    if (bc >= 0) {
        g.setColor(bc & 0xFFFFFF);
        if (bc & kShadow) {
            // The shadow offset is one pixel up to a font height of 47 and grows from there, with
            // 2 at 48.
            const int32_t d = std::max(1, h / 24);
            g.drawStringML(m_sa[t], x + d, y + d, m_iaV[t], m_iaW[t]);
            g.drawStringML(m_sa[t], x, y + d, m_iaV[t], m_iaW[t]);
            g.drawStringML(m_sa[t], x + d, y, m_iaV[t], m_iaW[t]);
        } else {
            g.fillRect(x, y, p, h);
        }
    }
    // The foreground goes on last so that it lies over the shadow copies or the box. The mask
    // strips the flag bits from the colour.
    g.setColor(fc & 0xFFFFFF);
    g.drawStringML(m_sa[t], x, y, m_iaV[t], m_iaW[t]);
}

void KzW_Text::setBC(int32_t t, int32_t c) {
    if (isUsed(t)) m_iaBC[t] = c;
}
void KzW_Text::setFC(int32_t t, int32_t c) {
    // Storing -1 would free the slot while a window still lists it, so it becomes black, as in
    // add.
    if (isUsed(t)) m_iaFC[t] = c == -1 ? 0 : c;
}
void KzW_Text::setX(int32_t t, int32_t x) {
    if (isUsed(t)) m_iaX[t] = x;
}
// The flags travel with the colours. A shadow flag moved to the foreground has no effect in put,
// so a shadowed text whose foreground carries no flags is drawn on a plain box while exchanged.
void KzW_Text::swapColor(int32_t t) {
    if (!isUsed(t)) return;
    const int32_t fc = m_iaFC[t];
    m_iaFC[t] = m_iaBC[t] < 0 ? 0 : m_iaBC[t];
    m_iaBC[t] = fc;
}

// --- KzWnd ------------------------------------------------------------------

void KzWnd::init() {
    for (int32_t n = 0; n < kMax; ++n) {
        m_iaY[n] = m_iaX[n] = m_iaW[n] = m_iaV[n] = 0;
        m_iaC[n] = kFree;
    }
    std::fill(std::begin(m_iaT), std::end(m_iaT), -1);
    KzW_Text::init();
}

// Returns the lowest free window index, or -1 when all 256 are taken. A colour equal to the free
// mark is stored as transparent, otherwise the new window would count as free at once.
int32_t KzWnd::add(int32_t y, int32_t x, int32_t w, int32_t v, int32_t c) {
    for (int32_t n = 0; n < kMax; ++n) {
        if (m_iaC[n] != kFree) continue;
        m_iaY[n] = y;
        m_iaX[n] = x;
        m_iaW[n] = w;
        m_iaV[n] = v;
        m_iaC[n] = c == kFree ? -1 : c;
        // Each window has its own run of 256 entries, so window 3 uses 768 to 1023. The run must
        // start out empty because countText stops at the first -1.
        std::fill(m_iaT + n * kItems, m_iaT + (n + 1) * kItems, -1);
        return n;
    }
    return -1;
}

bool KzWnd::attach(int32_t n, int32_t t) {
    // countText reports an index outside the tables as full, so this one test also keeps the write
    // below inside the array.
    const int32_t i = countText(n);
    if (i >= kItems) return false;
    m_iaT[n * kItems + i] = t;
    return true;
}

void KzWnd::addText(int32_t n, int32_t y, int32_t x, int32_t fc, int32_t bc, const J_String& s) {
    // A full window is refused before a text slot is taken; a text added first could not be
    // attached and would stay occupied with no window listing it.
    if (!isUsed(n) || countText(n) >= kItems) return;
    // The size is what remains of the window: in a window 100 high, a text at y 20 becomes 80
    // high.
    const int32_t t = KzW_Text::add(y, x, m_iaW[n] - y, m_iaV[n] - x, fc, bc, s);
    if (t >= 0) attach(n, t);
}

int32_t KzWnd::countText(int32_t n) {
    if (n < 0 || n >= kMax) return kItems;
    for (int32_t i = 0; i < kItems; ++i)
        if (m_iaT[n * kItems + i] == -1) return i;
    return kItems;
}

int32_t KzWnd::getText(int32_t n, int32_t i) {
    // The result is also -1 for an empty entry. The setters below pass it on unchecked, relying on
    // KzW_Text::isUsed to reject it.
    if (!isUsed(n) || i < 0 || i >= kItems) return -1;
    return m_iaT[n * kItems + i];
}

void KzWnd::put(int32_t n) {
    if (!isUsed(n) || !KzW_Text::m_tug) return;
    KzGrph& g = *KzW_Text::m_tug;
    const int32_t c = m_iaC[n];
    // A transparent window skips the fill but still draws its texts. They go in list order, so a
    // later item covers an earlier one where they overlap.
    if (c >= 0) {
        g.setColor(c & 0xFFFFFF);
        if (c & kBottomQuarter)
            g.fillRect(m_iaX[n], m_iaY[n] + 3 * m_iaW[n] / 4, m_iaV[n], m_iaW[n] / 4);
        else
            g.fillRect(m_iaX[n], m_iaY[n], m_iaV[n], m_iaW[n]);
    }
    for (int32_t i = 0; i < kItems; ++i) {
        const int32_t t = m_iaT[n * kItems + i];
        if (t == -1) break;
        KzW_Text::put(t, m_iaY[n], m_iaX[n]);
    }
}

void KzWnd::setY(int32_t n, int32_t y) {
    // This moves the pixel row alone. In the second layer the next _wm_size_main overwrites it
    // from the virtual value.
    if (isUsed(n)) m_iaY[n] = y;
}
void KzWnd::setString(int32_t n, int32_t i, const J_String& s) {
    const int32_t t = getText(n, i);
    if (KzW_Text::isUsed(t)) KzW_Text::m_sa[t] = s;
}
void KzWnd::setTextFC(int32_t n, int32_t i, int32_t c) {
    KzW_Text::setFC(getText(n, i), c);
}
void KzWnd::setTextBC(int32_t n, int32_t i, int32_t c) {
    KzW_Text::setBC(getText(n, i), c);
}
void KzWnd::setTextX(int32_t n, int32_t i, int32_t x) {
    KzW_Text::setX(getText(n, i), x);
}
void KzWnd::swapTextColor(int32_t n, int32_t i) {
    KzW_Text::swapColor(getText(n, i));
}

// --- KzW_Text2 --------------------------------------------------------------

void KzW_Text2::init() {
    KzW_Text::init();
    for (int32_t t = 0; t < kMax; ++t)
        m_iaVY[t] = m_iaVX[t] = m_iaVW[t] = m_iaVV[t] = m_iaFS[t] = 0;
}

int32_t KzW_Text2::add(int32_t y, int32_t x, int32_t w, int32_t v, int32_t fc, int32_t bc,
                       const J_String& s) {
    // The virtual numbers land in the pixel tables first; recompute replaces them once the font
    // size is stored.
    const int32_t t = KzW_Text::add(y, x, w, v, fc, bc, s);
    if (t < 0) return t;
    m_iaVY[t] = y;
    m_iaVX[t] = x;
    m_iaVW[t] = w;
    m_iaVV[t] = v;
    m_iaFS[t] = KzWnd2::m_iFont;
    recompute(t);
    return t;
}

// Frees the slot but leaves any window entry naming it, so the caller has to clear that entry, as
// KzWnd2::erase does.
void KzW_Text2::erase(int32_t t) {
    if (t < 0 || t >= kMax) return;
    m_iaFC[t] = -1;
    m_iaBC[t] = -1;
    m_sa[t] = J_String();
}

void KzW_Text2::setFS(int32_t t, int32_t fs) {
    if (!isUsed(t)) return;
    m_iaFS[t] = fs;
    recompute(t);
}

void KzW_Text2::setFS(int32_t fs) {
    // Stores the size without touching pixels; the geometry changes at the next recompute, for
    // example through _wm_size. The overload for one text recomputes at once.
    for (int32_t t = 0; t < kMax; ++t)
        m_iaFS[t] = fs;
}

void KzW_Text2::_wm_size(int32_t h, int32_t w) {
    m_iRY = h;
    m_iRX = w;
    for (int32_t t = 0; t < kMax; ++t)
        if (isUsed(t)) recompute(t);
}

void KzW_Text2::recompute(int32_t t) {
    if (!isUsed(t)) return;
    const int32_t fs = m_iaFS[t];
    // Text positions are relative to their window, so the negate and centre flags are not applied:
    // the last argument stays false.
    m_iaY[t] = KzWnd2::toPixels(m_iaVY[t], m_iRY, fs, false);
    m_iaX[t] = KzWnd2::toPixels(m_iaVX[t], m_iRX, fs, false);
    m_iaW[t] = KzWnd2::toPixels(m_iaVW[t], m_iRY, fs, false);
    m_iaV[t] = KzWnd2::toPixels(m_iaVV[t], m_iRX, fs, false);
}

bool KzW_Text2::isRegion(int32_t t, int32_t y, int32_t x) {
    if (!isUsed(t)) return false;
    return y >= m_iaY[t] && y < m_iaY[t] + m_iaW[t] && x >= m_iaX[t] && x < m_iaX[t] + m_iaV[t];
}

// --- KzWnd2 -----------------------------------------------------------------

int32_t KzWnd2::toPixels(int32_t v, int32_t r, int32_t fs, bool window) {
    // Examples: 12 font units at font size 24 give 24 pixels, and 240 screen units on an extent of
    // 960 give 480.
    const int32_t num = v & 0xFFF;
    int32_t p = (v & kFont) ? num * fs / 12 : num * r / 480;
    if (window) {
        // The sign is applied before centring, so a centred, negated 100 on an extent of 480 gives
        // -100 + 240 = 140.
        if (v & kNeg) p = -p;
        if (v & kCentre) p += r / 2;
    }
    return p;
}

void KzWnd2::init() {
    KzWnd::init();
    for (int32_t n = 0; n < kMax; ++n) {
        m_ia2Pos[n] = 0;
        m_iaVY[n] = m_iaVX[n] = m_iaVW[n] = m_iaVV[n] = 0;
        m_iaF[n] = -1;
        m_baShown[n] = 0;
    }
    m_iRY = m_iRX = 480;
    KzW_Text2::init();
    KzW_Text2::m_iRY = KzW_Text2::m_iRX = 480;
}

int32_t KzWnd2::add(int32_t y, int32_t x, int32_t w, int32_t v, int32_t c) {
    const int32_t n = KzWnd::add(y, x, w, v, c);
    if (n < 0) return n;
    m_ia2Pos[n] = 0;
    m_baShown[n] = 0;
    m_iaVY[n] = y;
    m_iaVX[n] = x;
    m_iaVW[n] = w;
    m_iaVV[n] = v;
    m_iaF[n] = -1;
    _wm_size_main(n);
    return n;
}

void KzWnd2::addText(int32_t n, int32_t y, int32_t x, int32_t fc, int32_t bc, const J_String& s) {
    if (!isUsed(n) || countText(n) >= kItems) return;
    // Six font units per byte match the half-height width used in put. The limit keeps a long
    // text's number out of the flag bits.
    const int32_t width = std::min(0xFFF, 6 * s.byteLength());
    const int32_t t = KzW_Text2::add(y, x, kFont | 12, kFont | width, fc, bc, s);
    if (t >= 0) attach(n, t);
}

void KzWnd2::addTextChoice(int32_t n, const J_String& s) {
    if (!isUsed(n) || countText(n) >= kItems) return;
    const int32_t k = countText(n);
    const int32_t len = s.byteLength();
    // The comparison looks at the numbers alone, whatever their unit; growing a window rewrites
    // its size in font units. The 4 extra units leave 2 on either side of the text.
    if ((m_iaVV[n] & 0xFFF) < 6 * len) {
        m_iaVV[n] = kFont | std::min(0xFFF, 6 * len + 4);
        _wm_size_main(n);
    }
    // Rows are 13 units apart. For k = 2 the row starts at 28, its text ends at 40 and the window
    // becomes 42 high.
    if ((m_iaVW[n] & 0xFFF) < 13 * k + 16) {
        m_iaVW[n] = kFont | std::min(0xFFF, 13 * k + 16);
        _wm_size_main(n);
    }
    addText(n, kFont | std::min(0xFFF, 13 * k + 2), kFont | 2, 0xFFFFFF, 0, s);
}

void KzWnd2::swapShown(int32_t n) {
    // Calling this twice cancels out, so startCmd and endCmd guard it with m_baShown.
    swapTextColor(n, m_ia2Pos[n]);
}

void KzWnd2::cmdDown(int32_t n) {
    const int32_t count = getTextCount(n);
    if (count == 0) return;
    const bool shown = m_baShown[n];
    // The highlight is taken off the old item before the position changes; afterwards the exchange
    // would hit the wrong item. The last item wraps to the first.
    endCmd(n);
    m_ia2Pos[n] = m_ia2Pos[n] + 1 >= count ? 0 : m_ia2Pos[n] + 1;
    if (shown) startCmd(n);
}

void KzWnd2::cmdUp(int32_t n) {
    const int32_t count = getTextCount(n);
    if (count == 0) return;
    const bool shown = m_baShown[n];
    endCmd(n);
    // A position at the first item, or past the last, goes to the last item.
    m_ia2Pos[n] = m_ia2Pos[n] <= 0 || m_ia2Pos[n] >= count ? count - 1 : m_ia2Pos[n] - 1;
    if (shown) startCmd(n);
}

void KzWnd2::startCmd(int32_t n) {
    const int32_t count = getTextCount(n);
    if (count == 0 || m_baShown[n]) return;
    m_ia2Pos[n] = std::clamp(m_ia2Pos[n], 0, count - 1);
    swapShown(n);
    m_baShown[n] = 1;
}

void KzWnd2::endCmd(int32_t n) {
    if (!isUsed(n) || !m_baShown[n]) return;
    swapShown(n);
    m_baShown[n] = 0;
}

void KzWnd2::setPos(int32_t n, int32_t i) {
    const int32_t count = getTextCount(n);
    if (count == 0) return;
    const bool shown = m_baShown[n];
    endCmd(n);
    m_ia2Pos[n] = std::clamp(i, 0, count - 1);
    if (shown) startCmd(n);
}

bool KzWnd2::isRegion(int32_t n, int32_t y, int32_t x) {
    if (!isUsed(n)) return false;
    return y >= m_iaY[n] && y < m_iaY[n] + m_iaW[n] && x >= m_iaX[n] && x < m_iaX[n] + m_iaV[n];
}

int32_t KzWnd2::searchTextIndex(int32_t n, int32_t y, int32_t x) {
    if (!isUsed(n)) return -1;
    const int32_t count = countText(n);
    for (int32_t i = 0; i < count; ++i)
        if (KzW_Text2::isRegion(m_iaT[n * kItems + i], y - m_iaY[n], x - m_iaX[n])) return i;
    // Where texts overlap, the lowest item index wins; -1 means no text lies under the point.
    return -1;
}

bool KzWnd2::cmdSet(int32_t n, int32_t y, int32_t x) {
    if (!isRegion(n, y, x)) return false;
    const int32_t i = searchTextIndex(n, y, x);
    // True is returned for a real change of item alone, so a pointer resting on the highlighted
    // item reports nothing.
    if (i < 0 || i == m_ia2Pos[n]) return false;
    setPos(n, i);
    return true;
}

void KzWnd2::erase(int32_t n) {
    if (!isUsed(n)) return;
    for (int32_t i = 0; i < kItems; ++i) {
        int32_t& t = m_iaT[n * kItems + i];
        if (t == -1) break;
        KzW_Text2::erase(t);
        t = -1;
    }
    m_iaC[n] = kFree;
    m_baShown[n] = 0;
    m_ia2Pos[n] = 0;
}

void KzWnd2::put(int32_t n) {
    if (!isUsed(n) || !KzW_Text::m_tug) return;
    KzWnd::put(n);
    if (m_iaF[n] < 0) return;
    KzGrph& g = *KzW_Text::m_tug;
    // The frame lies one pixel inside the window, over the texts, with open corners: at width 100
    // the top line runs from 2 to 97 and the right side is column 98.
    const int32_t X = m_iaX[n], Y = m_iaY[n], V = m_iaV[n], W = m_iaW[n];
    g.setColor(m_iaF[n] & 0xFFFFFF);
    g.drawLine(X + 2, Y + 1, X + V - 3, Y + 1);
    g.drawLine(X + 1, Y + 2, X + 1, Y + W - 3);
    g.drawLine(X + V - 2, Y + 2, X + V - 2, Y + W - 3);
    g.drawLine(X + 2, Y + W - 2, X + V - 3, Y + W - 2);
}

void KzWnd2::setTextFont(int32_t n, int32_t fs) {
    if (!isUsed(n)) return;
    const int32_t count = countText(n);
    for (int32_t i = 0; i < count; ++i)
        KzW_Text2::setFS(m_iaT[n * kItems + i], fs);
}

void KzWnd2::setTextFont(int32_t fs) {
    m_iFont = fs;
    KzW_Text2::setFS(fs);
}

void KzWnd2::_wm_size(int32_t h, int32_t w, int32_t fs) {
    m_iRY = h;
    m_iRX = w;
    m_iFont = fs;
    KzW_Text2::m_iRY = h;
    KzW_Text2::m_iRX = w;
    // The given font size applies to the windows and to texts added later. Existing texts are
    // recomputed with their own m_iaFS, so setTextFont has to change that beforehand.
    for (int32_t n = 0; n < kMax; ++n)
        if (isUsed(n)) _wm_size_main(n, fs);
    for (int32_t t = 0; t < KzW_Text::kMax; ++t)
        if (KzW_Text::isUsed(t)) KzW_Text2::recompute(t);
}

void KzWnd2::_wm_size_main(int32_t n, int32_t fs) {
    if (!isUsed(n)) return;
    // Positions honour the negate and centre flags, sizes ignore them, so a size cannot become
    // negative through a flag.
    m_iaY[n] = toPixels(m_iaVY[n], m_iRY, fs, true);
    m_iaX[n] = toPixels(m_iaVX[n], m_iRX, fs, true);
    m_iaW[n] = toPixels(m_iaVW[n], m_iRY, fs, false);
    m_iaV[n] = toPixels(m_iaVV[n], m_iRX, fs, false);
}
