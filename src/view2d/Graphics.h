// The 2D drawing context and its back buffer.
//
// Graphics draws into a window-sized buffer of 32-bit pixels in device order
// (0x00BBGGRR, which is R, G, B, 0 in memory and can go to GL as RGBA
// unchanged). The pixel rules are those of the desktop's classic 2D
// interface the layout was made for: a line sets both of its end pixels, the
// right and bottom edges of rectangles are exclusive, polygons are filled at
// pixel centres. The window shows the buffer after every paint; tests read
// it directly.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "runtime/J_String.h"
#include "view2d/DJFont.h"

// The client size of the window, for code without a controller at hand.
class Frame {
  public:
    static int32_t m_iSizeY, m_iSizeX;
    static int32_t getHeight() { return m_iSizeY; }
    static int32_t getWidth() { return m_iSizeX; }
    static void setSoftLabel(int32_t, const J_String&) {}
};

class Graphics {
  public:
    Graphics() = default;
    virtual ~Graphics() = default;
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    static int32_t getColorOfRGB(int32_t r, int32_t g, int32_t b) {
        return (r & 0xFF) | (g & 0xFF) << 8 | (b & 0xFF) << 16;
    }

    // The colour in device order (0x00BBGGRR).
    void setColor(int32_t c) { m_iColor = c & 0xFFFFFF; }
    int32_t getColor() const { return m_iColor; }

    virtual void drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t d);
    virtual void drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    virtual void drawRect(int32_t x, int32_t y, int32_t w, int32_t h);
    // n bytes of cp932 text with the top-left corner of its cell at (x, y).
    virtual void drawString(const int8_t* bytes, int32_t n, int32_t x, int32_t y);
    virtual void fillRect(int32_t x, int32_t y, int32_t w, int32_t h);
    virtual void lock();
    virtual void unlock(bool forced);
    virtual void setFont(const DJFont& f) { m_font = f; }
    virtual void setPixel(int32_t x, int32_t y, int32_t color);
    virtual void setPixel(int32_t x, int32_t y) { setPixel(x, y, m_iColor); }

    void drawString(const J_String& s, int32_t x, int32_t y);
    void drawPolyline(const int32_t* xs, const int32_t* ys, int32_t n);
    void fillPolygon(const int32_t* xs, const int32_t* ys, int32_t n);
    const DJFont& getFont() const { return m_font; }

    // Stores the window size; the back buffer is remade at the next lock.
    void _wm_size(int32_t y, int32_t x);

    // --- the surface ------------------------------------------------------
    int32_t width() const { return m_iBufX; }
    int32_t height() const { return m_iBufY; }
    const uint32_t* pixels() const { return m_pixels.data(); }
    // Device colour of a pixel; -1 outside the buffer.
    int32_t getPixel(int32_t x, int32_t y) const;
    // Called by unlock(true) to put the buffer on the screen.
    std::function<void(Graphics&)> m_present;

    int32_t m_iColor = 0;
    DJFont m_font;
    int32_t m_iSizeY = 0, m_iSizeX = 0;

  protected:
    // Text layout shared with the overlay: calls put(glyph code, pen x) for
    // every character, at most max characters. A lead byte without a trail
    // byte is a character of its own (drawn as a mark), never paired with
    // what follows the text.
    template <class Put>
    static void forEachChar(const int8_t* b, int32_t n, int32_t cellHeight, int32_t max, Put put);

  private:
    void plot(int32_t x, int32_t y) {
        if (static_cast<uint32_t>(x) < static_cast<uint32_t>(m_iBufX) &&
            static_cast<uint32_t>(y) < static_cast<uint32_t>(m_iBufY))
            m_pixels[static_cast<size_t>(y) * static_cast<size_t>(m_iBufX) + static_cast<size_t>(x)] =
                static_cast<uint32_t>(m_iColor);
    }
    void hspan(int32_t x0, int32_t x1, int32_t y); // x0 .. x1-1
    void thinLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool last);
    void wideLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t d);

    std::vector<uint32_t> m_pixels;
    int32_t m_iBufY = 0, m_iBufX = 0;
    bool m_bStale = true; // the buffer must be remade at the next lock
};

template <class Put>
void Graphics::forEachChar(const int8_t* b, int32_t n, int32_t cellHeight, int32_t max, Put put) {
    int64_t pen26 = 0; // 26.6 fixed point; half a cell per byte column
    int32_t count = 0;
    for (int32_t i = 0; i < n && count < max; ++count) {
        const uint8_t c = static_cast<uint8_t>(b[i]);
        if (c == 0) break;
        int32_t code = c, cols = 1;
        if (J_String::_isZen(c) && i + 1 < n && b[i + 1] != 0) {
            code = c << 8 | static_cast<uint8_t>(b[i + 1]);
            cols = 2;
        }
        put(code, static_cast<int32_t>((pen26 + 32) >> 6));
        pen26 += int64_t{cols} * cellHeight * 32;
        i += cols;
    }
}
