/*
 * Derives a nominal font size from a window side, then the pixel height and weight for its glyphs.
 */
#include "view2d/DJFont.h"

#include "view2d/Graphics.h"

#include <algorithm>

// Dividing before doubling keeps sizes even. Type byte 1 with s = 480 gives 32; the default case
// with s = 100 gives 4, raised to 8.
int32_t DJFont::nominalSize(int32_t type, int32_t s) {
    int32_t n;
    switch ((type >> 8) & 0xFF) {
    case 2:
        n = (s / 20) * 2;
        break;
    case 1:
        n = (s / 30) * 2;
        break;
    default:
        n = (s / 40) * 2;
        break;
    }
    return std::max(n, kMinSize);
}

DJFont DJFont::getFont(int32_t type) {
    return DJFont(nominalSize(type, std::min(Frame::getWidth(), Frame::getHeight())));
}

DJFont DJFont::getFont(int32_t type, int32_t wi, int32_t he) {
    int32_t s = Frame::getWidth();
    if (he > 0) s = std::min(static_cast<int32_t>(int64_t{Frame::getHeight()} * wi / he), s);
    return DJFont(nominalSize(type, s));
}

void DJFont::create(int32_t nominal) {
    m_iSize = nominal;
    if (nominal >= 14 && nominal < 24) {
        m_iCreated = nominal - 2;
        m_bBold = true;
    } else {
        m_iCreated = nominal;
        m_bBold = false;
    }
}
