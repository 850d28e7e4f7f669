// A small retained-geometry layer over the fixed-function GL pipeline:
// textures, primitives (lines, triangles, quads) and groups of them, the
// transform applied to one drawn object, lights and the rendering context.
//
// Geometry is plain data until it is drawn, so models can be built and
// checked without a window; only Graphics3D, Texture uploads and display
// lists touch GL, and they do so in the thread that owns the context.
//
// World units: x east, y north, z up; R decimetres across and height
// decimetres up. Colours 0xRRGGBB. Normals fixed point, 4096 = 1.0.
#pragma once

#include "view3d/Math3D.h"

#include <cstdint>
#include <memory>
#include <vector>

class BMP;

struct Vector3D {
    float m_x = 0, m_y = 0, m_z = 0;
    Vector3D() = default;
    Vector3D(float x, float y, float z) : m_x(x), m_y(y), m_z(z) {}
    // this = this x v
    void cross(const Vector3D& v);
    float getX() const { return m_x; }
    float getY() const { return m_y; }
    float getZ() const { return m_z; }
};

class Transform {
  public:
    float m_fTranslateX = 0, m_fTranslateY = 0, m_fTranslateZ = 0;
    std::vector<float> m_fRotate; // angle, x, y, z per rotation
    float m_fScaleX = 1, m_fScaleY = 1, m_fScaleZ = 1;

    void translate(float x, float y, float z) {
        m_fTranslateX += x;
        m_fTranslateY += y;
        m_fTranslateZ += z;
    }
    void rotate(float x, float y, float z, float angle) {
        m_fRotate.insert(m_fRotate.end(), {angle, x, y, z});
    }
    void scale(float x, float y, float z) {
        m_fScaleX = x;
        m_fScaleY = y;
        m_fScaleZ = z;
    }
    // Translate, every rotation in order, then scale.
    math3d::Mat4 matrix() const;
    // The camera: multiplies the current model-view matrix by the look-at
    // matrix and returns that matrix.
    static math3d::Mat4 lookAt(const Vector3D& position, const Vector3D& look, const Vector3D& up);
};

class Light {
  public:
    static constexpr int32_t AMBIENT = 128;
    static constexpr int32_t DIRECTIONAL = 129;
    int32_t m_iMode = AMBIENT;
    float m_fIntensity = 1;
    int32_t m_iColor = 0xFFFFFF;
    Vector3D m_v; // direction the light travels
    void setMode(int32_t m) { m_iMode = m; }
    void setColor(int32_t c) { m_iColor = c; }
    void setIntensity(float i) { m_fIntensity = i; }
    void setVector(const Vector3D& v) { m_v = v; }
};

// A texture's pixels as sent: RGBA rows of the rounded size, bottom row
// first (GL's order), the picture in the top rows.
struct TexturePixels {
    int32_t w = 0, h = 0;       // rounded up to powers of two
    int32_t srcW = 0, srcH = 0; // the bitmap's own size
    std::vector<uint8_t> rgba;
};

// Decodes a validated bitmap. tc: the transparent colour (alpha 0 where a
// pixel equals it), or null; cc: six numbers, colour (r, g, b) replaced by
// (r, g, b), or null. False for a refused bitmap.
bool decodeTexture(const BMP& bmp, const int32_t* tc, const int32_t* cc, TexturePixels& out);

class Object3D {
  public:
    static constexpr int32_t TYPE_PRIMITIVE = 6;
    static constexpr int32_t TYPE_GROUP = 7;
    virtual ~Object3D() = default;
    uint32_t m_iTex = 0;
    int32_t m_iTexH = 0, m_iTexW = 0;
    int32_t m_iType = TYPE_PRIMITIVE;

    // A texture from bitmap bytes (tc and cc as decodeTexture); null when
    // the bytes are not a bitmap we accept. Needs the GL context.
    static std::shared_ptr<class Texture> createInstance(const std::vector<uint8_t>& bytes,
                                                         const int32_t* tc = nullptr,
                                                         const int32_t* cc = nullptr);
};

class Texture : public Object3D {
  public:
    ~Texture() override;
    // Uploads pixels into a fresh texture name (the context must be current).
    static std::shared_ptr<Texture> fromPixels(const TexturePixels& px);
    // Replaces the pixels of this texture (same size or not).
    void upload(const TexturePixels& px);
};

class DrawableObject3D : public Object3D {
  public:
    static constexpr int32_t BLEND_NORMAL = 0;
    static constexpr int32_t BLEND_ALPHA = 32;
    static constexpr int32_t BLEND_ADD = 64;
    int32_t m_iBlendMode = BLEND_NORMAL;
    int32_t m_iCnt = 0;
    float m_fTransparency = 100;
    void setBlendMode(int32_t m) { m_iBlendMode = m; }
    void setTransparency(float t) { m_fTransparency = t; }
};

class Primitive : public DrawableObject3D {
  public:
    static constexpr int32_t PRIMITIVE_LINES = 2;
    static constexpr int32_t PRIMITIVE_TRIANGLES = 3;
    static constexpr int32_t PRIMITIVE_QUADS = 4;
    static constexpr int32_t PRIMITIVE_POINT_SPRITES = 5;
    static constexpr int32_t NORMAL_NONE = 0;
    static constexpr int32_t NORMAL_PER_FACE = 0x200;
    static constexpr int32_t COLOR_PER_PRIMITIVE = 0x400;
    static constexpr int32_t COLOR_PER_FACE = 0x800;
    static constexpr int32_t TEXTURE_COORD_PER_VERTEX = 0x3000;

    Primitive(int32_t type, int32_t param, int32_t n);

    int32_t m_iPrimitiveType;
    std::vector<int32_t> m_vertex, m_color, m_normal, m_texOrg;
    std::shared_ptr<Texture> m_tex;

    int32_t getPrimitiveType() const { return m_iPrimitiveType; }
    int32_t size() const { return m_iCnt; }
    int32_t verticesPer() const;
    std::vector<int32_t>& getVertexArray() { return m_vertex; }
    std::vector<int32_t>& getColorArray() { return m_color; }
    std::vector<int32_t>& getNormalArray() { return m_normal; }
    std::vector<int32_t>& getTextureCoordArray() { return m_texOrg; }
    bool hasNormals() const { return !m_normal.empty(); }
    bool hasTexture() const { return !m_texOrg.empty(); }
    void setTexture(std::shared_ptr<Texture> t) {
        m_tex = std::move(t);
        m_iTex = m_tex ? m_tex->m_iTex : 0;
        m_iTexW = m_tex ? m_tex->m_iTexW : 0;
        m_iTexH = m_tex ? m_tex->m_iTexH : 0;
    }
    // Scales the vector at ary[index..index+2] to length 4096.
    static void normalize(std::vector<int32_t>& ary, size_t index);
    // Face normal of element e from its first three vertices, length 4096.
    void createNormal(int32_t e);
    // Extent of the vertices: min x, y, z, max x, y, z.
    std::array<int32_t, 6> extent() const;
};

class Group : public DrawableObject3D {
  public:
    static constexpr int32_t kMax = 256;
    Group() { m_iType = TYPE_GROUP; }
    std::vector<std::shared_ptr<Primitive>> m_oa;
    bool addElement(std::shared_ptr<Primitive> p) {
        if (!p || static_cast<int32_t>(m_oa.size()) >= kMax) return false;
        m_oa.push_back(std::move(p));
        return true;
    }
    Primitive* getElement(int32_t i) const { return m_oa[static_cast<size_t>(i)].get(); }
    int32_t getNumElements() const { return static_cast<int32_t>(m_oa.size()); }
};

// The rendering context. Keeps its own copies of the projection and camera
// matrices so that labels and picking project without asking GL.
class Graphics3D {
  public:
    // Depth test on, no culling, light 0 on; clears to the given colour.
    explicit Graphics3D(float r = 0.8f, float g = 0.9f, float b = 1.0f);
    // The frame's fixed state; the context may have been used by others
    // since the last frame.
    void begin(float r, float g, float b);
    void clear(float r, float g, float b);
    void setViewport(int32_t w, int32_t h);
    // 30 degrees vertical field of view, aspect width / height.
    void setPerspectiveView(float zNear, float zFar, int32_t width, int32_t height);
    void setParallelView(int32_t width, int32_t height);
    void setCamera(const math3d::Mat4& view);
    void addLight(const Light& light);
    void flushBuffer();
    void renderObject3D(const Primitive& p, const Transform* t);
    void renderObject3D(const Group& g, const Transform* t);
    // With a matrix already built (the per-instance placement).
    void renderObject3D(const Primitive& p, const math3d::Mat4& m);
    void renderObject3D(const Group& g, const math3d::Mat4& m);

    bool m_bLightAMBIENT = false, m_bLightDIRECTIONAL = false;
    float m_fLightAMBIENT = 0, m_fLightDIRECTIONAL = 0;
    int32_t m_iLightAMBIENT = 0;
    Vector3D m_vLightDIRECTIONAL;
    static int32_t m_iSY, m_iSX;

    math3d::Mat4 m_proj = math3d::identity();
    math3d::Mat4 m_view = math3d::identity();
    math3d::Viewport m_vp;

    static void drawPrimitive(const Primitive& p);
};

// Untextured quads of many placed primitives, moved into world space once,
// so static scenery goes to GL as one run instead of one per placement.
class QuadBatch {
  public:
    void clear();
    // The quads of p under the placement m (other primitives are ignored).
    void add(const Primitive& p, const math3d::Mat4& m);
    void draw() const;
    int64_t quads() const { return static_cast<int64_t>(m_color.size()); }
    bool m_bLit = false;

  private:
    std::vector<float> m_v, m_n;
    std::vector<int32_t> m_color;
};

// A GL display list that records on first use and replays after; content
// changes invalidate it.
class DisplayList {
  public:
    DisplayList() = default;
    ~DisplayList();
    DisplayList(const DisplayList&) = delete;
    DisplayList& operator=(const DisplayList&) = delete;
    bool valid() const { return m_bDL; }
    void invalidate() { m_bDL = false; }
    // Replays a valid list, else records and runs draw into it.
    template <class F> void run(F&& draw) {
        if (m_bDL) {
            call();
            return;
        }
        begin();
        draw();
        end();
    }
    uint32_t m_uiDL = 0;
    bool m_bDL = false;

  private:
    void call();
    void begin();
    void end();
};
