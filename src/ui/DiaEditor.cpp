// The timetable editors of the platform and junction windows: a cursor over
// the 144 ten-minute slots of the day, a range opened by the first choice
// and filled by the second, and groups of the same length laid again and
// again after it.
#include "core/MainCanvas.h"

#include "rail/Bunki.h"
#include "stations/DiaCode.h"
#include "stations/Form.h"
#include "ui/KzWnd.h"

#include <algorithm>

namespace {

constexpr int32_t F = KzWnd2::kFont;
constexpr int32_t kSlots = 144;

int32_t wrap(int32_t s) {
    return ((s % kSlots) + kSlots) % kSlots;
}

} // namespace

void MainCanvas::createDiaWindows() {
    m_iWndFormDia = KzWnd2::add(F | 18, F | 4, F | 4, F | 4, 0);
    for (const char* s : {"停車　　", "折り返し", "15秒停車", "５分停車", "通過　　"})
        KzWnd2::addTextChoice(m_iWndFormDia, J_String::lit(s));
    KzWnd2::setFrame(m_iWndFormDia, 0xFFFFFF);
    m_iWndBunkiDia = KzWnd2::add(F | 18, F | 4, F | 4, F | 4, 0);
    for (const char* s : {"直進　", "カーブ"})
        KzWnd2::addTextChoice(m_iWndBunkiDia, J_String::lit(s));
    KzWnd2::setFrame(m_iWndBunkiDia, 0xFFFFFF);
}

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
    if (m_iDiaPF < 0)
        m_iDiaPos = wrap(m_iDiaPos + 1);
    else if (m_iDiaPos + 1 < m_iDiaPF + kSlots)
        ++m_iDiaPos;
}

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
        m_iDiaPos = wrap(m_iDiaPos);
        m_iDiaPF = -1;
        return;
    }
    if (!Form::isValid(m_iIdx)) return;
    if (!m_bDiaC) m_iDiaPS = len;
    int8_t slots[kSlots];
    Form::copyDia(m_iIdx, slots);
    for (int32_t i = 0; i < len; ++i) {
        int8_t code;
        if (k <= 2) {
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
    m_iDiaPF = wrap(m_iDiaPF + len);
    m_iDiaPos = m_iDiaPF + m_iDiaPS - 1;
    m_bDiaC = true;
}

void MainCanvas::runDiaEditor() {
    const int32_t w = m_bBunkiDia ? m_iWndBunkiDia : m_iWndFormDia;
    for (int slot : {2, 3})
        if (m_sbaKey[slot] == 1 || m_sbaKey[slot] == 2) moveDiaCursor(slot == 2 ? -1 : 1);
    const int32_t r = checkWndKey(w, true);
    if (r > 0) {
        chooseDia(r);
    } else if (r < 0) {
        m_bRepaint = 1;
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

bool MainCanvas::isDiaUsable(const int8_t* slots) {
    for (int32_t i = 0; i < kSlots; ++i)
        if (DiaCode::kind(slots[i]) >= DiaCode::kShortStop || (slots[i] & DiaCode::kDeparture)) return true;
    return false;
}

void MainCanvas::paintDiaEditor() {
    if (m_bFormDia) KzWnd2::put(m_iWndFormDia);
    if (m_bBunkiDia) KzWnd2::put(m_iWndBunkiDia);
}
