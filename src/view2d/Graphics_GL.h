// The 2D context of the 3D view modes: the same primitives drawn with OpenGL
// over the scene that was rendered first.
//
// The overlay always covers the scene and later primitives cover earlier
// ones. That is done by drawing in order with the depth test off, so a busy
// screen never runs out of depth values; the depth counter is still kept per
// primitive. Polylines, polygons and single pixels are not part of the
// overlay: they go to the memory buffer, which is not shown in these modes.
#pragma once

#include "view2d/Graphics.h"

#include <functional>

class Graphics_GL : public Graphics {
  public:
    // Textures of the fixed-function pipeline need power-of-two sides.
    static int32_t textureSide(int32_t v) {
        int32_t p = 1;
        while (p < v)
            p <<= 1;
        return p;
    }
    using Graphics::drawLine;
    using Graphics::drawString;

    void drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
    void drawRect(int32_t x, int32_t y, int32_t w, int32_t h) override;
    void drawString(const int8_t* bytes, int32_t n, int32_t x, int32_t y) override;
    void fillRect(int32_t x, int32_t y, int32_t w, int32_t h) override;
    void lock() override;
    void unlock(bool forced) override;

    static constexpr int32_t kFirstDepth = -500;
    static constexpr int32_t kMaxChars = 256;
    int32_t m_iDSCnt = kFirstDepth;

    // Shows the finished frame (the window's buffer swap).
    std::function<void()> m_swap;
    // Screen pixels per pixel of this context, and the screen rows below
    // its picture (the window's rows left over by the scale).
    int32_t m_iScale = 1;
    int32_t m_iViewportY = 0;

  private:
    void begin();
    void end();
    void quad(int32_t x, int32_t y, int32_t w, int32_t h);
};
