/*
 * Draws models made of integer vertices through fixed-function OpenGL, one by one, gathered into
 * quad batches or recorded in display lists. Pictures are first decoded to RGBA pixels without GL
 * and then uploaded as textures. A frame runs begin(), viewport and projection, setCamera(),
 * addLight() and then the drawing: setting a projection resets the camera, and GL fixes a light's
 * position under the camera of that moment. Lighting, texturing and blending are switched on for
 * the shapes that need them and off again afterwards, so the next shape starts from the plain
 * state.
 */
#include "view3d/Scene3D.h"

#include "view2d/BMP.h"

#include <GL/gl.h>

#include <algorithm>
#include <climits>
#include <cmath>

// Static, so all Graphics3D objects share one window size: that of the last setViewport() call.
int32_t Graphics3D::m_iSY = 0;
int32_t Graphics3D::m_iSX = 0;

// Replaces this vector by this x v. All three results are worked out before any is stored, because
// each needs the old components; (1,0,0) x (0,1,0) gives (0,0,1).
void Vector3D::cross(const Vector3D& v) {
    const float x = m_y * v.m_z - m_z * v.m_y, y = m_z * v.m_x - m_x * v.m_z, z = m_x * v.m_y - m_y * v.m_x;
    m_x = x;
    m_y = y;
    m_z = z;
}

// Chains translation, the rotations in list order, then scale. Matrix products do not commute, so
// another order would place the object elsewhere.
math3d::Mat4 Transform::matrix() const {
    math3d::Mat4 m = math3d::translate(m_fTranslateX, m_fTranslateY, m_fTranslateZ);
    // Rotations lie in groups of four values; an incomplete group at the end is ignored, and an
    // empty list means no rotation.
    for (size_t i = 0; i + 3 < m_fRotate.size(); i += 4)
        m = math3d::multiply(
            m, math3d::rotate(m_fRotate[i], m_fRotate[i + 1], m_fRotate[i + 2], m_fRotate[i + 3]));
    return math3d::multiply(m, math3d::scale(m_fScaleX, m_fScaleY, m_fScaleZ));
}

math3d::Mat4 Transform::lookAt(const Vector3D& p, const Vector3D& l, const Vector3D& u) {
    return math3d::lookAt(p.m_x, p.m_y, p.m_z, l.m_x, l.m_y, l.m_z, u.m_x, u.m_y, u.m_z);
}

// --- textures ----------------------------------------------------------------

namespace {
// Smallest power of two not below v: 48 gives 64, 64 stays 64, and 0 or less gives 1. v must not
// exceed 2^30, the largest power of two an int32_t holds.
int32_t roundUp(int32_t v) {
    int32_t p = 1;
    while (p < v)
        p <<= 1;
    return p;
}
} // namespace

// tc is an optional transparent colour (r, g, b); cc an optional replacement (r, g, b to find,
// then r, g, b to put in its place). An invalid picture returns false and leaves out untouched.
bool decodeTexture(const BMP& bmp, const int32_t* tc, const int32_t* cc, TexturePixels& out) {
    if (!bmp.isValid()) return false;
    const int32_t w = bmp.getWidth(), h = bmp.getHeight();
    out.srcW = w;
    out.srcH = h;
    out.w = roundUp(w);
    out.h = roundUp(h);
    // Filled with zeros, so the padding beside and below the picture has alpha 0 and fails the
    // alpha test in drawPrimitive().
    out.rgba.assign(static_cast<size_t>(out.w) * static_cast<size_t>(out.h) * 4, 0);
    const int32_t key = tc ? (tc[0] << 16 | tc[1] << 8 | tc[2]) : -1;
    // GL rows run bottom-up: the picture's bottom row goes to GL row
    // (rounded height - height), so the picture fills the top of the texture.
    for (int32_t y = 0; y < h; ++y) {
        // With height 48 rounded to 64, picture row 0 goes to GL row 63 and row 47 to GL row 16;
        // GL rows 0 to 15 stay padding.
        const int32_t glRow = out.h - 1 - y;
        for (int32_t x = 0; x < w; ++x) {
            int32_t c = bmp.getRGB(x, y);
            uint8_t a = 255;
            // Tested before the replacement below, so the key is matched against the picture's own
            // colour, and a colour that cc turns into the key stays opaque.
            if (tc && c == key) a = 0;
            if (cc && c == (cc[0] << 16 | cc[1] << 8 | cc[2])) c = cc[3] << 16 | cc[4] << 8 | cc[5];
            uint8_t* p =
                &out.rgba[(static_cast<size_t>(glRow) * static_cast<size_t>(out.w) + static_cast<size_t>(x)) *
                          4];
            p[0] = static_cast<uint8_t>(c >> 16);
            p[1] = static_cast<uint8_t>(c >> 8);
            p[2] = static_cast<uint8_t>(c);
            p[3] = a;
        }
    }
    return true;
}

// Decodes and uploads in one go, so a GL context must be current. Returns null when the bytes are
// not a valid picture.
std::shared_ptr<Texture> Object3D::createInstance(const std::vector<uint8_t>& bytes, const int32_t* tc,
                                                  const int32_t* cc) {
    BMP bmp(bytes);
    TexturePixels px;
    if (!decodeTexture(bmp, tc, cc, px)) return nullptr;
    return Texture::fromPixels(px);
}

// The GL name belongs to this object and is deleted with it, which needs the context to be current
// still. Name 0 means nothing was uploaded.
Texture::~Texture() {
    if (m_iTex) {
        const GLuint t = m_iTex;
        glDeleteTextures(1, &t);
    }
}

std::shared_ptr<Texture> Texture::fromPixels(const TexturePixels& px) {
    auto t = std::make_shared<Texture>();
    t->upload(px);
    return t;
}

// A second upload keeps the GL name and replaces the image, so the name stays valid for whoever
// already uses it.
void Texture::upload(const TexturePixels& px) {
    if (!m_iTex) {
        GLuint n = 0;
        glGenTextures(1, &n);
        m_iTex = n;
    }
    m_iTexW = px.w;
    m_iTexH = px.h;
    glBindTexture(GL_TEXTURE_2D, m_iTex);
    // Unpack settings are global GL state, so they are set here rather than assumed. RGBA rows are
    // multiples of 4 bytes and tightly packed, which matches alignment 4 and row length 0.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, px.w, px.h, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.rgba.data());
    glBindTexture(GL_TEXTURE_2D, 0);
}

// --- primitives -----------------------------------------------------------------

Primitive::Primitive(int32_t type, int32_t param, int32_t n) : m_iPrimitiveType(type) {
    // A negative count becomes an empty primitive. The arrays are sized here once from the count
    // and the vertices per face; vertices start at zero and colours at white.
    m_iCnt = std::max(0, n);
    const size_t cnt = static_cast<size_t>(m_iCnt);
    m_vertex.assign(cnt * static_cast<size_t>(verticesPer()) * 3, 0);
    // Colour per face wins if both flags are given. With neither, m_color stays empty and the
    // drawing code picks the default.
    if (param & COLOR_PER_FACE)
        m_color.assign(cnt, 0xFFFFFF);
    else if (param & COLOR_PER_PRIMITIVE)
        m_color.assign(1, 0xFFFFFF);
    if ((param & NORMAL_PER_FACE) && (type == PRIMITIVE_TRIANGLES || type == PRIMITIVE_QUADS))
        m_normal.assign(cnt * 3, 0);
    // Compared with the whole mask, so a flag that shares just some of its bits does not count.
    if ((param & TEXTURE_COORD_PER_VERTEX) == TEXTURE_COORD_PER_VERTEX &&
        (type == PRIMITIVE_TRIANGLES || type == PRIMITIVE_QUADS))
        m_texOrg.assign(cnt * static_cast<size_t>(verticesPer()) * 2, 0);
}

int32_t Primitive::verticesPer() const {
    switch (m_iPrimitiveType) {
    case PRIMITIVE_LINES:
        return 2;
    case PRIMITIVE_TRIANGLES:
        return 3;
    case PRIMITIVE_QUADS:
        return 4;
    default:
        return 1;
    }
}

// Scales the vector at a[i..i+2] to length 4096, the fixed-point form of 1 that drawPrimitive()
// divides out again: (3,4,0) becomes (2458,3277,0). A zero vector has no direction and is left as
// it is.
void Primitive::normalize(std::vector<int32_t>& a, size_t i) {
    const int64_t x = a[i], y = a[i + 1], z = a[i + 2];
    const double l = std::sqrt(static_cast<double>(x * x + y * y + z * z));
    if (l == 0) return;
    a[i] = static_cast<int32_t>(std::lround(static_cast<double>(x) * 4096 / l));
    a[i + 1] = static_cast<int32_t>(std::lround(static_cast<double>(y) * 4096 / l));
    a[i + 2] = static_cast<int32_t>(std::lround(static_cast<double>(z) * 4096 / l));
}

// Cross product of the edges from the face's first vertex to its second and third, so the vertex
// order decides which way the normal points. A quad's fourth vertex is not looked at. (0,0,0),
// (100,0,0), (100,100,0) gives (0,0,4096). Does nothing for primitives made without normals.
void Primitive::createNormal(int32_t e) {
    if (m_normal.empty()) return;
    const size_t v = static_cast<size_t>(e) * static_cast<size_t>(verticesPer()) * 3;
    const int64_t ax = m_vertex[v], ay = m_vertex[v + 1], az = m_vertex[v + 2];
    const int64_t bx = m_vertex[v + 3] - ax, by = m_vertex[v + 4] - ay, bz = m_vertex[v + 5] - az;
    const int64_t cx = m_vertex[v + 6] - ax, cy = m_vertex[v + 7] - ay, cz = m_vertex[v + 8] - az;
    const size_t n = static_cast<size_t>(e) * 3;
    // Scaled down first so the products fit: only the direction counts.
    double nx = static_cast<double>(by * cz - bz * cy), ny = static_cast<double>(bz * cx - bx * cz),
           nz = static_cast<double>(bx * cy - by * cx);
    const double l = std::sqrt(nx * nx + ny * ny + nz * nz);
    // The three points coincide or lie on one line; straight up stands in, which avoids a division
    // by zero.
    if (l == 0) {
        m_normal[n] = m_normal[n + 1] = 0;
        m_normal[n + 2] = 4096;
        return;
    }
    m_normal[n] = static_cast<int32_t>(std::lround(nx * 4096 / l));
    m_normal[n + 1] = static_cast<int32_t>(std::lround(ny * 4096 / l));
    m_normal[n + 2] = static_cast<int32_t>(std::lround(nz * 4096 / l));
}

// Returns the three minima, then the three maxima. Without vertices the start values remain, so
// each minimum is greater than its maximum; check for that before using the result as a size.
std::array<int32_t, 6> Primitive::extent() const {
    std::array<int32_t, 6> e = {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN, INT32_MIN};
    for (size_t i = 0; i + 2 < m_vertex.size(); i += 3)
        for (size_t k = 0; k < 3; ++k) {
            e[k] = std::min(e[k], m_vertex[i + k]);
            e[k + 3] = std::max(e[k + 3], m_vertex[i + k]);
        }
    return e;
}

// --- the rendering context ---------------------------------------------------------

Graphics3D::Graphics3D(float r, float g, float b) {
    begin(r, g, b);
}

void Graphics3D::begin(float r, float g, float b) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Faces are drawn from both sides, so the vertex order of a polygon does not decide whether it
    // is seen.
    glDisable(GL_CULL_FACE);
    glEnable(GL_LIGHT0);
    // The scale in an object's matrix also changes the length of its normals; GL has to bring them
    // back to 1 or the brightness would vary with size.
    glEnable(GL_NORMALIZE);
    // Only the lights given light the scene: no global ambient term.
    const float none[4] = {0, 0, 0, 1};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, none);
    // A lit face's material is ambient 0.2 and diffuse 0.8 times its colour,
    // no specular, shininess 0, no emission. The colour is given per face as
    // the current colour and both factors are folded into the light, which
    // gives the same products without a material change per face.
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, none);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, none);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 0);
    const float black[4] = {0, 0, 0, 1};
    glLightfv(GL_LIGHT0, GL_SPECULAR, black);
    clear(r, g, b);
    // renderObject3D() pushes and multiplies whichever matrix stack is selected, so modelview must
    // be the one left current.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void Graphics3D::clear(float r, float g, float b) {
    glClearColor(r, g, b, 0);
    glClearDepth(1.0);
    // glClear() obeys the depth mask: with depth writes off, the old depth values would stay.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void Graphics3D::setViewport(int32_t w, int32_t h) {
    m_iSX = w;
    m_iSY = h;
    m_vp = {0, 0, w, h};
    glViewport(0, 0, w, h);
}

// Resets the view to identity as well, so setCamera() has to follow. A height of 0 counts as 1 to
// avoid dividing by zero.
void Graphics3D::setPerspectiveView(float zNear, float zFar, int32_t width, int32_t height) {
    m_proj = math3d::perspective(30.0, static_cast<double>(width) / std::max(1, height), zNear, zFar);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(m_proj.data());
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    m_view = math3d::identity();
}

// Centres the origin and maps one unit to one pixel when the viewport has the same even size: 800
// x 600 spans -400 to 400 and -300 to 300. The halves are integer divisions, so an odd size loses
// one unit. Resets the view like setPerspectiveView().
void Graphics3D::setParallelView(int32_t width, int32_t height) {
    m_proj = math3d::ortho(-(width / 2), width / 2, -(height / 2), height / 2, 0, 32767);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(m_proj.data());
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    m_view = math3d::identity();
}

void Graphics3D::setCamera(const math3d::Mat4& view) {
    m_view = view;
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(m_view.data());
}

// Both modes write to the same GL light, each to its own part, so one ambient and one directional
// light can act together and a second of the same mode replaces the first. Ambient 0xFF8000 at
// intensity 1 becomes about (0.2, 0.1, 0).
void Graphics3D::addLight(const Light& l) {
    if (l.m_iMode == Light::AMBIENT) {
        // The material's ambient factor 0.2 is carried here (see begin()).
        const float f = 0.2f * l.m_fIntensity;
        const float a[4] = {f * static_cast<float>((l.m_iColor >> 16) & 255) / 255.0f,
                            f * static_cast<float>((l.m_iColor >> 8) & 255) / 255.0f,
                            f * static_cast<float>(l.m_iColor & 255) / 255.0f, 1.0f};
        glLightfv(GL_LIGHT0, GL_AMBIENT, a);
        m_bLightAMBIENT = true;
        m_fLightAMBIENT = l.m_fIntensity;
        m_iLightAMBIENT = l.m_iColor;
    } else {
        // And the diffuse factor 0.8.
        const float f = 0.8f * l.m_fIntensity;
        // The directional light is white: its strength comes from the intensity alone.
        const float d[4] = {f, f, f, f};
        glLightfv(GL_LIGHT0, GL_DIFFUSE, d);
        // A light at infinity, opposite to the travel direction; set under
        // the camera so that it stays fixed in the world.
        const float p[4] = {-l.m_v.m_x, -l.m_v.m_y, -l.m_v.m_z, 0.0f};
        glLightfv(GL_LIGHT0, GL_POSITION, p);
        m_bLightDIRECTIONAL = true;
        m_fLightDIRECTIONAL = l.m_fIntensity;
        m_vLightDIRECTIONAL = l.m_v;
    }
}

// Clears the flags and nothing else; GL keeps the light values until addLight() sets them anew.
void Graphics3D::flushBuffer() {
    m_bLightAMBIENT = m_bLightDIRECTIONAL = false;
}

void Graphics3D::drawPrimitive(const Primitive& p) {
    const int32_t type = p.m_iPrimitiveType;
    if (type == Primitive::PRIMITIVE_POINT_SPRITES || p.m_iCnt == 0) return;
    // Texture coordinates without an uploaded texture do not stop the drawing: the shape then
    // appears in its plain colours.
    const bool tex = p.hasTexture() && p.m_iTex != 0;
    if (tex) {
        glBindTexture(GL_TEXTURE_2D, p.m_iTex);
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_GREATER, 0.5f);
        // upload() supplies no mipmaps, while GL's default minifying filter expects them; without
        // this line the texture would be incomplete and not be applied. The parameters belong to
        // the bound texture, hence after the bind.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glEnable(GL_TEXTURE_2D);
    }
    const bool lit = p.hasNormals();
    if (lit) glEnable(GL_LIGHTING);
    const int32_t per = p.verticesPer();
    // With a single entry, index 0 is right whether the colour was meant per face or for the whole
    // primitive.
    const bool perFace = p.m_color.size() > 1;
    // The first and last texel map to 0 and 1: with size 64, column 63 gives 63/63 = 1, and row 0
    // gives (64 - 0 - 1)/63 = 1, the top. A side of 1 divides by 1 instead of 0.
    const float tw = static_cast<float>(std::max(1, p.m_iTexW - 1)),
                th = static_cast<float>(std::max(1, p.m_iTexH - 1));
    auto colour = [&](int32_t i) {
        return p.m_color.empty() ? 0xFFFFFF : p.m_color[perFace ? static_cast<size_t>(i) : 0];
    };
    glBegin(type == Primitive::PRIMITIVE_LINES       ? GL_LINES
            : type == Primitive::PRIMITIVE_TRIANGLES ? GL_TRIANGLES
                                                     : GL_QUADS);
    for (int32_t i = 0; i < p.m_iCnt; ++i) {
        const int32_t c = colour(i);
        const float r = static_cast<float>((c >> 16) & 255) / 255.0f,
                    g = static_cast<float>((c >> 8) & 255) / 255.0f, b = static_cast<float>(c & 255) / 255.0f;
        if (lit) {
            // The face's material follows its colour (see begin()).
            const size_t n = static_cast<size_t>(i) * 3;
            glNormal3f(static_cast<float>(p.m_normal[n]) / 4096.0f,
                       static_cast<float>(p.m_normal[n + 1]) / 4096.0f,
                       static_cast<float>(p.m_normal[n + 2]) / 4096.0f);
            glColor3f(r, g, b);
        } else if (type == Primitive::PRIMITIVE_QUADS && p.m_iBlendMode != 0) {
            // GL does not allow these state changes between glBegin() and glEnd(), so each blended
            // quad gets a block of its own.
            glEnd();
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            // A see-through quad is tested against the depth buffer but not written to it, so it
            // does not hide what is drawn behind it later.
            glDepthMask(GL_FALSE);
            glColor4f(r, g, b, p.m_fTransparency / 100.0f);
            glBegin(GL_QUADS);
        } else if (!p.m_color.empty() || type == Primitive::PRIMITIVE_QUADS) {
            // Lines and triangles without colours skip this and keep GL's current colour; quads
            // without colours become white.
            glColor3f(r, g, b);
        }
        for (int32_t k = 0; k < per; ++k) {
            const size_t v = (static_cast<size_t>(i) * static_cast<size_t>(per) + static_cast<size_t>(k)) * 3;
            if (tex) {
                const size_t t =
                    (static_cast<size_t>(i) * static_cast<size_t>(per) + static_cast<size_t>(k)) * 2;
                // Texel rows count from the top of the picture.
                glTexCoord2f(static_cast<float>(p.m_texOrg[t]) / tw,
                             static_cast<float>(p.m_iTexH - p.m_texOrg[t + 1] - 1) / th);
            }
            glVertex3i(p.m_vertex[v], p.m_vertex[v + 1], p.m_vertex[v + 2]);
        }
        // Must test the same condition as the blended branch above, so that blocks stay paired and
        // depth writes come back on. The block reopened here is closed by the next blended quad or
        // by the glEnd() after the loop.
        if (!lit && type == Primitive::PRIMITIVE_QUADS && p.m_iBlendMode != 0) {
            glEnd();
            glDepthMask(GL_TRUE);
            glDisable(GL_BLEND);
            glBegin(GL_QUADS);
        }
    }
    glEnd();
    if (lit) glDisable(GL_LIGHTING);
    if (tex) {
        glDisable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, 0);
        glDisable(GL_ALPHA_TEST);
    }
}

// The object's matrix is applied on top of the camera and popped afterwards, so it does not leak
// into the next object.
void Graphics3D::renderObject3D(const Primitive& p, const math3d::Mat4& m) {
    glPushMatrix();
    glMultMatrixd(m.data());
    drawPrimitive(p);
    glPopMatrix();
}

void Graphics3D::renderObject3D(const Group& g, const math3d::Mat4& m) {
    for (const auto& p : g.m_oa)
        renderObject3D(*p, m);
}

// A null transform draws under the matrix already current.
void Graphics3D::renderObject3D(const Primitive& p, const Transform* t) {
    if (t)
        renderObject3D(p, t->matrix());
    else
        drawPrimitive(p);
}

void Graphics3D::renderObject3D(const Group& g, const Transform* t) {
    for (const auto& p : g.m_oa)
        renderObject3D(*p, t);
}

// --- batches ---------------------------------------------------------------------------

void QuadBatch::clear() {
    m_v.clear();
    m_n.clear();
    m_color.clear();
}

// Moves the quads into the batch's space on the CPU, so draw() can send them all in one block
// without a matrix change per object. Textured shapes and those not made of quads are skipped
// without notice.
void QuadBatch::add(const Primitive& p, const math3d::Mat4& m) {
    if (p.m_iPrimitiveType != Primitive::PRIMITIVE_QUADS || p.hasTexture()) return;
    const bool perFace = p.m_color.size() > 1;
    for (int32_t i = 0; i < p.m_iCnt; ++i) {
        m_color.push_back(p.m_color.empty() ? 0xFFFFFF : p.m_color[perFace ? static_cast<size_t>(i) : 0]);
        for (int k = 0; k < 4; ++k) {
            const size_t v = (static_cast<size_t>(i) * 4 + static_cast<size_t>(k)) * 3;
            const double x = p.m_vertex[v], y = p.m_vertex[v + 1], z = p.m_vertex[v + 2];
            // The matrix is stored by columns: element 4 * column + row, with the translation in
            // 12 to 14. The bottom row is not used, so m must not be a projection.
            for (int r = 0; r < 3; ++r)
                m_v.push_back(
                    static_cast<float>(m[static_cast<size_t>(r)] * x + m[static_cast<size_t>(4 + r)] * y +
                                       m[static_cast<size_t>(8 + r)] * z + m[static_cast<size_t>(12 + r)]));
        }
        if (m_bLit) {
            const size_t n = static_cast<size_t>(i) * 3;
            // A shape without normals is lit as if it faced straight up, whatever its matrix.
            double w[3] = {0, 0, 1};
            if (p.hasNormals()) {
                const double nx = p.m_normal[n], ny = p.m_normal[n + 1], nz = p.m_normal[n + 2];
                // Directions leave out the translation. The upper 3 x 3 part is right for
                // rotations and even scaling; the length, including the factor 4096, is divided
                // out below.
                for (int r = 0; r < 3; ++r)
                    w[r] = m[static_cast<size_t>(r)] * nx + m[static_cast<size_t>(4 + r)] * ny +
                           m[static_cast<size_t>(8 + r)] * nz;
            }
            const double l = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
            for (double c : w)
                m_n.push_back(static_cast<float>(l > 0 ? c / l : 0));
        }
    }
}

// Draws under the current camera. m_bLit must be the same as during add(), since m_n holds a
// normal per quad just when it was set then.
void QuadBatch::draw() const {
    if (m_color.empty()) return;
    if (m_bLit) glEnable(GL_LIGHTING);
    glBegin(GL_QUADS);
    for (size_t i = 0; i < m_color.size(); ++i) {
        const int32_t c = m_color[i];
        // Each cast keeps the low byte: 0x123456 >> 8 is 0x1234, which leaves 0x34 for green.
        glColor3ub(static_cast<GLubyte>(c >> 16), static_cast<GLubyte>(c >> 8), static_cast<GLubyte>(c));
        if (m_bLit) glNormal3fv(&m_n[i * 3]);
        for (size_t k = 0; k < 4; ++k)
            glVertex3fv(&m_v[(i * 4 + k) * 3]);
    }
    glEnd();
    if (m_bLit) glDisable(GL_LIGHTING);
}

// --- display lists -------------------------------------------------------------------

DisplayList::~DisplayList() {
    if (m_uiDL) glDeleteLists(m_uiDL, 1);
}

void DisplayList::call() {
    glCallList(m_uiDL);
}

// The list name is made on first use, and recording again replaces the old content. The commands
// also run while they are recorded, so the frame that builds the list needs no call(). GL lists
// cannot be nested: end() must come before another begin().
void DisplayList::begin() {
    if (!m_uiDL) m_uiDL = glGenLists(1);
    glNewList(m_uiDL, GL_COMPILE_AND_EXECUTE);
}

void DisplayList::end() {
    glEndList();
    // Marks the list as ready once recording has ended, and not if GL could supply no name.
    m_bDL = m_uiDL != 0;
}
