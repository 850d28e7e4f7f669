// The timetable editors of the platform and junction windows: a cursor over
// the 144 ten-minute slots of the day, a range opened by the first choice
// and filled by the second, and groups of the same length laid again and
// again after it.
#include "game/MainCanvas.h"

#include "rail/Bunki.h"
#include "stations/DiaCode.h"
#include "stations/Form.h"
#include "ui/KzWnd.h"
#include "view2d/KzGrph.h"

#include <algorithm>

namespace {

// Edits a day of slots through four shared fields: the cursor m_iDiaPos, the range start m_iDiaPF
// (-1 when none is open), the step m_iDiaPS, and m_bDiaC, set once a group has been laid.
// runDiaEditor turns keys and pointer into cursor moves and choices, and chooseDia writes the
// slots to Form or Bunki. With a range open the cursor may run past 143, so slots are wrapped
// before use. paintDiaEditor also stores the chart geometry that getDiaPos_Mouse needs.
constexpr int32_t F = KzWnd2::kFont;
constexpr int32_t kSlots = 144;

// The second modulo is for negative input, where % keeps the sign: -1 becomes 143.
int32_t wrap(int32_t s) {
    return ((s % kSlots) + kSlots) % kSlots;
}

} // namespace

// The order of the labels fixes the number k that chooseDia receives, 1 to 5 for a platform and 1
// or 2 for a junction.
void MainCanvas::createDiaWindows() {
    // Beside the object window that opens them.
    m_iWndFormDia = KzWnd2::add(F | 18, F | 64, F | 4, F | 4, 0);
    for (const char* s : {"停車　　", "折り返し", "15秒停車", "５分停車", "通過　　"})
        KzWnd2::addTextChoice(m_iWndFormDia, J_String::lit(s));
    KzWnd2::setFrame(m_iWndFormDia, 0xFFFFFF);
    m_iWndBunkiDia = KzWnd2::add(F | 18, F | 64, F | 4, F | 4, 0);
    for (const char* s : {"直進　", "カーブ"})
        KzWnd2::addTextChoice(m_iWndBunkiDia, J_String::lit(s));
    KzWnd2::setFrame(m_iWndBunkiDia, 0xFFFFFF);
}

// Starts with no open range and single steps, so nothing from an earlier session carries over.
void MainCanvas::openDiaEditor(bool bunki) {
    m_iDiaPos = wrap(getDiaTime());
    m_iDiaPF = -1;
    m_iDiaPS = 1;
    m_bDiaC = false;
    (bunki ? m_bBunkiDia : m_bFormDia) = 1;
    KzWnd2::startCmd(bunki ? m_iWndBunkiDia : m_iWndFormDia);
    m_bRepaint = 1;
}

void MainCanvas::closeDiaEditor() {
    KzWnd2::endCmd(m_iWndFormDia);
    KzWnd2::endCmd(m_iWndBunkiDia);
    m_bFormDia = m_bBunkiDia = 0;
    m_iDiaPF = -1;
    m_bRepaint = 1;
}

// dir is -1 or 1. Once a group longer than one slot is laid, the cursor moves by whole groups and
// stays within one day from the start, so the range remains a multiple of the group.
void MainCanvas::moveDiaCursor(int32_t dir) {
    m_bRepaint = 1;
    if (m_iDiaPS > 1) {
        const int32_t n = m_iDiaPos + dir * m_iDiaPS;
        if (n >= m_iDiaPF && n < m_iDiaPF + kSlots) m_iDiaPos = n;
        return;
    }
    if (dir < 0) {
        m_iDiaPos = m_iDiaPos <= 0 ? kSlots - 1 : m_iDiaPos - 1;
        return;
    }
    // Without a range the cursor goes round from 143 to 0. With one it counts on past 143, up to
    // 143 slots after the start.
    if (m_iDiaPF < 0)
        m_iDiaPos = wrap(m_iDiaPos + 1);
    else if (m_iDiaPos + 1 < m_iDiaPF + kSlots)
        ++m_iDiaPos;
}

// The first call only opens the range and ignores k; the second fills it.
void MainCanvas::chooseDia(int32_t k) {
    m_bRepaint = 1;
    if (m_iDiaPF < 0) {
        m_iDiaPF = wrap(m_iDiaPos);
        m_iDiaPos = m_iDiaPF;
        m_iDiaPS = 1;
        m_bDiaC = false;
        return;
    }
    // From the start to the cursor, through midnight when the cursor lies
    // before the start.
    const int32_t len = wrap(m_iDiaPos - m_iDiaPF) + 1;
    if (m_bBunkiDia) {
        for (int32_t i = 0; i < len; ++i)
            Bunki::setStraight(m_iBunkiIdx, wrap(m_iDiaPF + i), k == 1);
        // Junctions have no repeated groups, so the range closes after one fill.
        m_iDiaPos = wrap(m_iDiaPos);
        m_iDiaPF = -1;
        return;
    }
    if (!Form::isValid(m_iIdx)) return;
    // The first fill sets the group length; later ones keep it, even when the range covers several
    // groups.
    if (!m_bDiaC) m_iDiaPS = len;
    int8_t slots[kSlots];
    Form::copyDia(m_iIdx, slots);
    for (int32_t i = 0; i < len; ++i) {
        int8_t code;
        if (k <= 2) {
            // Each group ends in a departure: with groups of 3 and a range of 6, slots 2 and 5 of
            // the range get the flag.
            const bool last = (i + 1) % m_iDiaPS == 0;
            code = static_cast<int8_t>((k == 1 ? DiaCode::kStop : DiaCode::kTurnBack) |
                                       (last ? DiaCode::kDeparture : 0));
        } else {
            code = static_cast<int8_t>(k == 3   ? DiaCode::kShortStop
                                       : k == 4 ? DiaCode::kLongStop
                                                : DiaCode::kPass);
        }
        slots[wrap(m_iDiaPF + i)] = code;
    }
    Form::pasteDia(m_iIdx, slots);
    // The next group is opened right behind: start 10 with length 3 gives start 13 and cursor 15,
    // so another choice repeats the pattern.
    m_iDiaPF = wrap(m_iDiaPF + len);
    m_iDiaPos = m_iDiaPF + m_iDiaPS - 1;
    m_bDiaC = true;
}

void MainCanvas::runDiaEditor() {
    const int32_t w = m_bBunkiDia ? m_iWndBunkiDia : m_iWndFormDia;
    for (int slot : {2, 3})
        if (m_sbaKey[slot] == 1 || m_sbaKey[slot] == 2) moveDiaCursor(slot == 2 ? -1 : 1);
    // The pointer over the chart moves the cursor by whole steps towards it.
    if (m_bMouseMove) {
        m_bMouseMove = 0;
        const int32_t s = getDiaPos_Mouse(m_iMouseY, m_iMouseX);
        if (s >= 0) {
            // The shorter way round the day: from slot 2 to slot 142 is 140 forward, which becomes
            // -4.
            int32_t d = wrap(s - wrap(m_iDiaPos));
            if (d > kSlots / 2) d -= kSlots;
            // The division drops the remainder, so with steps of 3 a distance of 5 moves 3 and a
            // distance of 2 moves nothing.
            const int32_t n = m_iDiaPos + d / m_iDiaPS * m_iDiaPS;
            const bool inRange = m_iDiaPF < 0 ? true : n >= m_iDiaPF && n < m_iDiaPF + kSlots;
            if (inRange && n != m_iDiaPos) {
                m_iDiaPos = m_iDiaPF < 0 ? wrap(n) : n;
                m_bRepaint = 1;
            }
        }
    }
    const int32_t r = checkWndKey(w, true);
    if (r > 0) {
        chooseDia(r);
    } else if (r < 0) {
        m_bRepaint = 1;
        // Cancel goes back one stage at a time: first the repeated group, then the open range,
        // then the editor itself.
        if (m_iDiaPS > 1) {
            m_iDiaPS = 1;
            m_iDiaPos = m_iDiaPF;
            m_bDiaC = false;
        } else if (m_iDiaPF >= 0) {
            m_iDiaPos = m_iDiaPF;
            m_iDiaPF = -1;
        } else {
            closeDiaEditor();
        }
    }
}

// One slot is enough, either of a kind from kShortStop up or with the departure flag. slots must
// hold all 144 entries.
bool MainCanvas::isDiaUsable(const int8_t* slots) {
    for (int32_t i = 0; i < kSlots; ++i)
        if (DiaCode::kind(slots[i]) >= DiaCode::kShortStop || (slots[i] & DiaCode::kDeparture)) return true;
    return false;
}

int32_t MainCanvas::getDiaPos_Mouse(int32_t y, int32_t x) const {
    // Points left of or above the chart are refused before dividing, as rounding towards zero
    // would put them in the first cell.
    if (m_iDiaSizeX <= 0 || m_iDiaSizeY <= 0 || x < m_iDiaX0 || y < m_iDiaY0) return -1;
    const int32_t col = (x - m_iDiaX0) / m_iDiaSizeX, row = (y - m_iDiaY0) / m_iDiaSizeY;
    // Rows are in cell heights: 0 to 2 are the first band and 10 to 12 the second, with the gap
    // between refused. Row 11, column 5 is slot 77, or 12:50.
    if (col >= 72 || row > 12 || (row >= 3 && row <= 9)) return -1;
    return (row / 10) * 72 + col;
}

J_String MainCanvas::diaTimeText() const {
    auto hm = [](int32_t minutes) { return createTimeString(minutes / 60 % 24, minutes % 60); };
    if (m_iDiaPF < 0) return hm(wrap(m_iDiaPos) * 10);
    // The end is the last minute of the cursor's slot: start 6 and cursor 8 cover 1:00 to 1:29.
    return hm(m_iDiaPF * 10) + "-" + hm(wrap(m_iDiaPos) * 10 + 9);
}

void MainCanvas::paintDiaEditor() {
    if (!m_bFormDia && !m_bBunkiDia) return;
    const int32_t H = m_iWndH, W = m_iWndW;
    if (H <= 0 || W <= 0) return;
    // Labels in the small font. 72 cells a band with three cells of margin
    // each side, bands ten cell heights apart, at the bottom of the screen
    // over at most half of it.
    const int32_t f = std::max(1, getFontSizeSmall());
    // With H = 480, W = 640 and f = 12, cx is 8 and cy is min(6, 14) = 6, which makes a box of 624
    // by 120.
    const int32_t cx = std::max(1, W / 80), cy = std::max(2, std::min(f / 2, (H / 2 - 3 * f) / 14));
    const int32_t boxW = 78 * cx, boxH = 14 * cy + 3 * f;
    const int32_t left = std::max(0, (W - boxW) / 2), top = std::max(0, H - boxH - f);
    m_iDiaSizeX = cx;
    m_iDiaSizeY = cy;
    m_iDiaX0 = left + 3 * cx;
    m_iDiaY0 = top + cy + 2 * f;
    setFontSmall();
    KzGrph& g = m_tug;
    g.setColor(0x000000);
    g.fillRect(left, top, boxW, boxH);
    g.setColor(0xFFFFFF);
    g.drawRect(left, top, boxW - 1, boxH - 1);
    g.drawString(diaTimeText(), left + cx, top + f / 6);
    auto cellY = [&](int32_t band) { return m_iDiaY0 + band * 10 * cy; };
    int8_t slots[kSlots] = {};
    if (m_bFormDia) Form::copyDia(m_iIdx, slots);
    for (int32_t s = 0; s < kSlots; ++s) {
        const int32_t x = m_iDiaX0 + (s % 72) * cx, y = cellY(s / 72);
        int32_t c;
        bool mark = false;
        if (m_bBunkiDia) {
            c = Bunki::isStraight(m_iBunkiIdx, s) ? 0x00FFFF : 0xFF00FF;
        } else {
            static constexpr int32_t kColours[5] = {0x00FFFF, 0xFF00FF, 0xFFFF00, 0xFF9900, 0x00FF00};
            // Kinds above 4 share the last colour.
            c = kColours[std::min(DiaCode::kind(slots[s]), 4)];
            mark = (slots[s] & DiaCode::kDeparture) != 0;
        }
        g.setColor(c);
        g.fillRect(x, y, cx, 3 * cy);
        if (mark) {
            g.setColor(0x000000);
            g.drawLine(x + cx - 1, y, x + cx - 1, y + 3 * cy - 1);
        }
    }
    g.setColor(0xFFFFFF);
    for (int32_t band = 0; band < 2; ++band) {
        const int32_t y = cellY(band);
        for (int32_t h = 0; h <= 12; h += 2)
            g.drawString(J_String() + static_cast<long long>(band * 12 + h), m_iDiaX0 + h * 6 * cx - cx / 2,
                         y - f - f / 6);
        g.drawLine(m_iDiaX0, y, m_iDiaX0 + 72 * cx, y);
        g.drawLine(m_iDiaX0, y + 4 * cy, m_iDiaX0 + 72 * cx, y + 4 * cy);
        // A cell is ten minutes, so lines fall every half hour, doubled every two hours under the
        // labels.
        for (int32_t k = 0; k <= 72; k += 3) {
            const int32_t x = m_iDiaX0 + k * cx;
            g.drawLine(x, y, x, y + 4 * cy);
            if (k % 12 == 0) g.drawLine(x + 1, y, x + 1, y + 4 * cy);
        }
    }
    // The open range: a black bar under each band it covers.
    g.setColor(0x000000);
    if (m_iDiaPF >= 0) {
        // The same length as in chooseDia, so the bar shows just what the next choice will fill.
        const int32_t len = wrap(m_iDiaPos - m_iDiaPF) + 1;
        for (int32_t i = 0; i < len; ++i) {
            const int32_t s = wrap(m_iDiaPF + i);
            g.fillRect(m_iDiaX0 + (s % 72) * cx, cellY(s / 72) + 3 * cy, cx, cy);
        }
    }
    const int32_t cs = wrap(m_iDiaPos);
    g.setColor(0x000000);
    g.drawRect(m_iDiaX0 + (cs % 72) * cx + 1, cellY(cs / 72) + 1, std::max(1, cx - 3), 3 * cy - 3);
    setFontStandard();
}
