#include "view2d/Graphics_GL.h"

#include "view2d/GlyphCache.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace {

// A glyph's texture: its coverage as alpha, padded to powers of two so a
// plain 1.x context takes it.
uint32_t glyphTexture(Glyph& g) {
    if (g.glTexture) return g.glTexture;
    const int32_t tw = Graphics_GL::textureSide(g.width), th = Graphics_GL::textureSide(g.rows);
    std::vector<uint8_t> buf(static_cast<size_t>(tw) * static_cast<size_t>(th), 0);
    for (int32_t r = 0; r < g.rows; ++r)
        std::copy_n(g.alpha.begin() + static_cast<ptrdiff_t>(r) * g.width, g.width,
                    buf.begin() + static_cast<ptrdiff_t>(r) * tw);
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, tw, th, 0, GL_ALPHA, GL_UNSIGNED_BYTE, buf.data());
    g.glTexture = tex;
    return tex;
}

} // namespace

void Graphics_GL::begin() {
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_TEXTURE_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT |
                 GL_TRANSFORM_BIT | GL_VIEWPORT_BIT | GL_LINE_BIT);
    glViewport(0, m_iViewportY, m_iSizeX * m_iScale, m_iSizeY * m_iScale);
    // A line is as wide as a pixel of the picture.
    glLineWidth(static_cast<float>(m_iScale));
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // One unit per pixel, y up from the bottom edge: window row y is GL row
    // height - y.
    glOrtho(0, m_iSizeX, 0, m_iSizeY, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_CULL_FACE);
    glDisable(GL_FOG);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    const uint32_t c = static_cast<uint32_t>(m_iColor);
    glColor3ub(static_cast<GLubyte>(c & 0xFF), static_cast<GLubyte>(c >> 8), static_cast<GLubyte>(c >> 16));
    ++m_iDSCnt;
}

void Graphics_GL::end() {
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glPopAttrib();
}

void Graphics_GL::quad(int32_t x, int32_t y, int32_t w, int32_t h) {
    const float l = static_cast<float>(x), r = static_cast<float>(x + w);
    const float t = static_cast<float>(m_iSizeY - y), b = static_cast<float>(m_iSizeY - y - h);
    glBegin(GL_QUADS);
    glVertex2f(l, t);
    glVertex2f(l, b);
    glVertex2f(r, b);
    glVertex2f(r, t);
    glEnd();
}

void Graphics_GL::drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    begin();
    // Through the pixel centres; the line rule of GL leaves out the last
    // pixel, so both ends are set as points, like the 2D buffer's lines.
    const float ax = x1 + 0.5f, ay = m_iSizeY - y1 - 0.5f, bx = x2 + 0.5f, by = m_iSizeY - y2 - 0.5f;
    glBegin(GL_LINES);
    glVertex2f(ax, ay);
    glVertex2f(bx, by);
    glEnd();
    glBegin(GL_POINTS);
    glVertex2f(ax, ay);
    glVertex2f(bx, by);
    glEnd();
    end();
}

void Graphics_GL::drawRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (w <= 0 || h <= 0) return;
    // Four lines, top, left, right, bottom, on the same pixels as the 2D
    // buffer's frame.
    const int32_t sides[4][4] = {{x, y, w, 1}, {x, y, 1, h}, {x + w - 1, y, 1, h}, {x, y + h - 1, w, 1}};
    for (const auto& s : sides) {
        begin();
        quad(s[0], s[1], s[2], s[3]);
        end();
    }
}

void Graphics_GL::fillRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (w <= 0 || h <= 0) return;
    begin();
    quad(x, y, w, h);
    end();
}

void Graphics_GL::drawString(const int8_t* bytes, int32_t n, int32_t x, int32_t y) {
    if (!bytes || n <= 0 || y >= m_iSizeY) return;
    const int32_t fh = m_font.getHeight();
    GlyphCache& cache = GlyphCache::instance();
    if (fh <= 0 || !cache.available()) return;
    begin();
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // The outlines are scaled by the nominal font height, with the baseline
    // 0.85 heights below the top of the cell.
    const int32_t base = m_iSizeY - y - static_cast<int32_t>(std::lround(0.85 * fh));
    forEachChar(bytes, n, fh, kMaxChars, [&](int32_t code, int32_t pen) {
        Glyph* g = const_cast<Glyph*>(cache.get(fh, m_font.bold(), code));
        if (!g || g->width == 0) return;
        glBindTexture(GL_TEXTURE_2D, glyphTexture(*g));
        const float u = static_cast<float>(g->width) / static_cast<float>(Graphics_GL::textureSide(g->width));
        const float v = static_cast<float>(g->rows) / static_cast<float>(Graphics_GL::textureSide(g->rows));
        const float l = static_cast<float>(x + pen + g->left), t = static_cast<float>(base + g->top);
        const float r = l + static_cast<float>(g->width), b = t - static_cast<float>(g->rows);
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0);
        glVertex2f(l, t);
        glTexCoord2f(0, v);
        glVertex2f(l, b);
        glTexCoord2f(u, v);
        glVertex2f(r, b);
        glTexCoord2f(u, 0);
        glVertex2f(r, t);
        glEnd();
    });
    end();
}

void Graphics_GL::lock() {
    m_iDSCnt = kFirstDepth;
}

void Graphics_GL::unlock(bool) {
    glFlush();
    if (m_swap) m_swap();
    m_iDSCnt = kFirstDepth;
}
