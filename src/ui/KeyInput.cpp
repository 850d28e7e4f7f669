// Folding the raw keys into the 20 logical key slots, the mouse counters'
// ageing, and the function keys.
#include "game/MainCanvas.h"

#include <algorithm>
#include <initializer_list>

namespace {

// Keys of each mask bit, by key number (scan code, plus 256 when extended).
struct MaskKeys {
    int bit;
    std::initializer_list<int> keys;
};
const MaskKeys kMaskKeys[] = {
    {17, {328}},   {19, {336}},   {16, {331}},        {18, {333}},       {20, {28, 284}},
    {21, {309}},   {0, {82}},     {10, {55, 40, 87}}, {11, {74, 4, 88}}, {22, {78}},
    {1, {79, 59}}, {2, {80, 60}}, {3, {81, 61}},      {4, {75, 62}},     {5, {76, 63}},
    {6, {77, 64}}, {7, {71, 65}}, {8, {72, 66}},      {9, {73, 67}},
};

// The mask bits of each slot.
const int32_t kSlotBits[20] = {
    1 << 17, 1 << 19, 1 << 16, 1 << 18, 1 << 20, (1 << 21) | 1, 1 << 10, 1 << 11, 1 << 21, 1 << 22,
    1 << 0,  1 << 1,  1 << 2,  1 << 3,  1 << 4,  1 << 5,        1 << 6,  1 << 7,  1 << 8,  1 << 9,
};

constexpr int kKeyShiftLeft = 42, kKeyShiftRight = 54;
constexpr int32_t kMouseCap = 4096;

} // namespace

void MainCanvas::inputKey(int32_t k, bool down) {
    if (m_b3DView) return; // the viewer takes no keys
    if (k <= 0 || k >= 512) return;
    if (down) {
        if (m_btaKey[k] < 255) ++m_btaKey[k];
        if (k == 57) {
            m_iPutChar = (m_iPutChar + 1) % 3;
            m_bRepaint = 1;
        }
    } else {
        m_btaKey[k] = 0;
    }
    m_bForceNextFrame = 1;
}

void MainCanvas::inputMouseMove(int32_t y, int32_t x, bool leftHeld, bool rightHeld) {
    if (!leftHeld) m_iMouseL = 0;
    if (!rightHeld) m_iMouseR = 0;
    m_iMouseX = x;
    m_iMouseY = y;
    m_bMouseMove = 1;
    m_bForceNextFrame = 1;
}

void MainCanvas::inputMouseButton(int32_t button, bool down) {
    const int32_t v = down ? 1 : -1;
    if (button == 0 && down) {
        // A press and its release can arrive before the next tick (a quick
        // tap): the press position must not wait for the tick to be taken.
        m_iMouseLY = m_iMouseY;
        m_iMouseLX = m_iMouseX;
        m_iMouseLRCY = m_sdwa[sdwa::centreRY];
        m_iMouseLRCX = m_sdwa[sdwa::centreRX];
        m_lMouseL3DY = m_la[la::viewFineY];
        m_lMouseL3DX = m_la[la::viewFineX];
    }
    if (button == 0) m_iMouseL = v;
    if (button == 1) {
        // Cancel is the right button's press: a release that arrives before
        // a tick has seen the press waits for the next tick.
        if (!down && m_iMouseR == 1)
            m_bMouseRUpPending = 1;
        else
            m_iMouseR = v;
        if (down) m_bMouseRUpPending = 0;
    }
    if (button == 2) m_iMouseM = v;
    m_bForceNextFrame = 1;
}

void MainCanvas::inputMouseWheel(int32_t notches) {
    // Pending notches are bounded so that a storm cannot overflow them.
    m_iMouseWheel = std::clamp(m_iMouseWheel + notches, -64, 64);
    m_bForceNextFrame = 1;
}

void MainCanvas::initKey() {
    std::copy(std::begin(kSlotBits), std::end(kSlotBits), m_iaKA);
}

int32_t MainCanvas::getKeypadState() const {
    int32_t mask = 0;
    for (const MaskKeys& mk : kMaskKeys)
        for (int k : mk.keys)
            if (m_btaKey[k] > 0) mask |= 1 << mk.bit;
    return mask;
}

bool MainCanvas::isShiftHeld() const {
    return m_btaKey[kKeyShiftLeft] > 0 || m_btaKey[kKeyShiftRight] > 0;
}

int32_t MainCanvas::m_scanKey(int32_t ms) {
    const int32_t mask = getKeypadState();
    for (int s = 0; s < 20; ++s) {
        if ((mask & m_iaKA[s]) == 0) {
            m_sbaKey[s] = 0;
            m_swaKey[s] = 0;
        } else if (m_sbaKey[s] == 0 && m_swaKey[s] == 0) {
            m_sbaKey[s] = 1;
            m_swaKey[s] = static_cast<int16_t>(std::min(ms, 32767));
        } else {
            const int32_t held = m_swaKey[s] + ms;
            if (held >= 192) {
                m_sbaKey[s] = 2;
                m_swaKey[s] = 160;
            } else {
                m_sbaKey[s] = 0;
                m_swaKey[s] = static_cast<int16_t>(held);
            }
        }
    }
    return mask;
}

void MainCanvas::mouseTail(int32_t e) {
    if (m_iMouseL == 1) {
        m_iMouseLY = m_iMouseY;
        m_iMouseLX = m_iMouseX;
        m_iMouseLRCY = m_sdwa[sdwa::centreRY];
        m_iMouseLRCX = m_sdwa[sdwa::centreRX];
        m_lMouseL3DY = m_la[la::viewFineY];
        m_lMouseL3DX = m_la[la::viewFineX];
    }
    if (m_bMouseRUpPending) {
        m_bMouseRUpPending = 0;
        m_iMouseR = -1;
    }
    for (int32_t* c : {&m_iMouseL, &m_iMouseR}) {
        if (*c > 0 && *c < kMouseCap)
            *c = std::min(*c + e, kMouseCap);
        else if (*c < 0 && *c > -kMouseCap)
            *c = std::max(*c - e, -kMouseCap);
    }
    if (!m_b3DView) {
        if (!m_bCursorM && !m_bCursorR)
            m_bCursorMap = 0;
        else if (m_iMouseL <= 0)
            m_bCursorMap = 1;
    }
    if (m_iMouseL < -1) m_bMouseClick = 0;
}

bool MainCanvas::isMouseClickL() const {
    return m_iMouseL == -1 && !m_bMouseClick && m_iMouseY == m_iMouseLY && m_iMouseX == m_iMouseLX;
}

void MainCanvas::checkFunctionKey(int32_t) {
    const bool shift = isShiftHeld();
    if (keyPressed(11) || (m_iMouseM == 1 && shift)) {
        if (m_iMouseM == 1 && shift) m_iMouseM = 0;
        changeStop();
    }
    if (keyPressed(12)) downSpeed();
    if (keyPressed(13)) upSpeed();
    if (shift) {
        for (; m_iMouseWheel > 0; --m_iMouseWheel)
            downSpeed();
        for (; m_iMouseWheel < 0; ++m_iMouseWheel)
            upSpeed();
    }
    // Zoom of the 2D map: the keys change the picture by at least a pixel
    // per mesh a press, a wheel notch away from the player zooms in.
    if (draws2D()) {
        if (m_sbaKey[14] == 1 || m_sbaKey[14] == 2) zoomIn();
        if (m_sbaKey[15] == 1 || m_sbaKey[15] == 2) zoomOut();
        for (; m_iMouseWheel != 0; m_iMouseWheel += m_iMouseWheel > 0 ? -1 : 1) {
            renewBlockSize((m_iMouseWheel > 0 ? -1 : 1) * (m_swa[swa::zoom] / 8 + 1));
            m_bRepaint = 1;
        }
    }
    // F6 (or the middle button without Shift) steps to the next view mode.
    if (m_sbaKey[16] == 1 || (m_iMouseM == 1 && !shift)) {
        if (m_iMouseM == 1) m_iMouseM = 0;
        change3D();
        m_bRepaint = 1;
    }
    const int step = m_sba[sba::viewMode] == 2 ? 45 : 1;
    if (m_sbaKey[18] == 1 || m_sbaKey[18] == 2) {
        m_swa[swa::heading] = static_cast<int16_t>((m_swa[swa::heading] + step) % 360);
        m_bRepaint = 1;
    }
    if (m_sbaKey[19] == 1 || m_sbaKey[19] == 2) {
        m_swa[swa::heading] = static_cast<int16_t>((m_swa[swa::heading] - step + 360) % 360);
        m_bRepaint = 1;
    }
}
