// The drawing wrapper the game draws through: colours in 0xRRGGBB, text with
// a shadow or a box, and word wrapping by cp932 byte widths (one byte is half
// a font height wide, a double-byte character a whole one).
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/J_String.h"
#include "view2d/DJFont.h"
#include "view2d/Graphics.h"

class Graphics3D;

class KzGrph {
  public:
    Graphics* m_g = nullptr;    // the context of the current paint
    Graphics3D* m_g3 = nullptr; // the 3D context
    DJFont m_f;
    int32_t m_iAscent = 0;

    void setGraphics(Graphics* g) {
        m_g = g;
        if (m_g) m_g->setFont(m_f);
    }

    void setColor(int32_t c);
    void setFont(const DJFont& f);
    const DJFont& getFont() const { return m_f; }
    void setPixel(int32_t x, int32_t y, int32_t color);
    void setPixel(int32_t x, int32_t y);

    void drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t d);
    void drawRect(int32_t x, int32_t y, int32_t w, int32_t h);
    void fillRect(int32_t x, int32_t y, int32_t w, int32_t h);
    void drawString(const J_String& s, int32_t x, int32_t y);

    // a holds (y, x) pairs.
    void drawPolyline(const std::vector<int32_t>& a);
    void fillPolygon(const std::vector<int32_t>& a);
    // A line of width d as the filled quadrilateral around it.
    void drawLineD(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t d);

    // Text in iFC wrapped into v x w. iBC >= 0x1000000: a drop shadow in
    // iBC & 0xFFFFFF first; another iBC other than -1: a box in iBC under it.
    void drawStringEx(const J_String& str, int32_t x, int32_t y, int32_t v, int32_t w, int32_t iFC,
                      int32_t iBC);
    // The same with the wrap height given before the wrap width.
    void drawStringExHW(const J_String& str, int32_t x, int32_t y, int32_t w, int32_t v, int32_t iFC,
                        int32_t iBC) {
        drawStringEx(str, x, y, v, w, iFC, iBC);
    }
    // One line when v is 0 or the text fits into v pixels; else lines of at
    // most 2v / font height bytes, one font height apart, while at least one
    // font height of w is left.
    void drawStringML(const J_String& str, int32_t x, int32_t y, int32_t v, int32_t w);
    // Characters from index sc that fit into nb bytes.
    static int32_t getCountOfByte(const J_String& str, int32_t sc, int32_t nb);
};
