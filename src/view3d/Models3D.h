// The shared 3D objects the views instance: building models by map type,
// road pieces, the station box, platform and yard pieces, the track models
// and piers, signals, train bodies, the sea plane, people, cars, cursors and
// markers. Shapes are integer polygon lists in model units: x and y across,
// z up, 100 units to the standard mesh of 100 dm.
//
// Building models are plain data (no GL), so they can be built and checked
// without a window; textures are attached when a context exists.
#pragma once

#include "view3d/Scene3D.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// A polygon list: per polygon its vertex count (3 or 4) and that many
// (x, y, z); one light flag per polygon (negative = shaded face); per
// polygon a colour, or texture coordinates (vertex count x 2, in texels).
struct PolyList {
    std::vector<int32_t> pol, lig, col, coo;
    int32_t count() const { return static_cast<int32_t>(lig.size()); }
    void quad(std::initializer_list<int32_t> v, int32_t light, int32_t colour);
    void tri(std::initializer_list<int32_t> v, int32_t light, int32_t colour);
    // A box with the given colours (-1 leaves the face out): top, sides,
    // bottom. Side faces are shaded, top and bottom flat.
    void box(int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1, int32_t z1, int32_t top,
             int32_t side, int32_t bottom);
};

// Up to four primitives from one polygon list: triangles and quads, flat and
// shaded, in that order in the group; empty ones are not made.
class Model {
  public:
    Model(const PolyList& p, bool shading);
    Model(const PolyList& p, bool shading, std::shared_ptr<Texture> tex);
    std::shared_ptr<Primitive> m_prTN, m_prQN, m_prTP, m_prQP;
    Group m_gr;
    // Colour polygon n (counted through the shaded triangles, then the
    // shaded quads; without shaded primitives the flat ones).
    void useColor(int32_t n, int32_t c);
    int32_t triangles() const;
    int32_t quads() const;
    std::array<int32_t, 6> extent() const;

  private:
    void build(const PolyList& p, bool shading, bool textured);
};

// The textures by role, as named in the resource folder.
inline constexpr const char* kTextureNames[10] = {"road_h.bmp", "road_l.bmp",  "road_t.bmp",  "road_c.bmp",
                                                  "house1.bmp", "house3.bmp",  "office2.bmp", "office3.bmp",
                                                  "tanbo.bmp",  "platform.bmp"};
// Texel size of every generated texture (the models' coordinates assume it).
inline constexpr int32_t kTextureSide = 64;

struct Models3D {
    bool m_bBuNorNow = false; // the building shading the models were built with
    std::array<std::shared_ptr<Texture>, 10> m_texMain{};
    std::array<std::unique_ptr<Model>, 25> m_modelBuilding{};
    std::unique_ptr<Model> m_moRoadH, m_moRoadL, m_moRoadT, m_moRoadC;
    std::shared_ptr<Primitive> m_prStBuild, m_prPlatform, m_prPfPillar, m_prYard, m_prYdPillar;
    std::shared_ptr<Primitive> m_prRail1, m_prRail2, m_prRailE, m_prRailH, m_prRailT, m_prPier;
    std::shared_ptr<Primitive> m_prAntenna, m_prSignalW, m_prSignalG, m_prSignalR;
    std::array<std::shared_ptr<Primitive>, 5> m_praTrain{};
    std::shared_ptr<Primitive> m_prTrainT, m_prSea, m_prPoleH, m_prPoleL, m_prPeople, m_prCar;
    std::shared_ptr<Primitive> m_prCursorMouse, m_prArrow, m_prSelectRegion, m_prGrid;
    Group m_grCursorR, m_grCursorM;
    Group m_grRailG, m_grRailE, m_grRailH, m_grRailT;
    std::array<Group, 5> m_graTrain{};

    // Every shape above; nor: face-shaded polygons get normals.
    void setPrimitiveBuilding(bool nor);
    // Cursors and markers for the mesh size ms (dm).
    void setPrimitiveCursor(int32_t ms);
    // Attaches the textures (after they were read) to the textured shapes.
    void attachTextures();
};

// The polygon list of building shape t (map type 25, 26, 27, 37, 38, 39 or
// 4); empty for any other type.
PolyList buildingShape(int32_t t);
// Which texture a textured map type uses (-1 = coloured).
int32_t buildingTexture(int32_t t);
// Model slot of map type t (0..24), -1 when the view draws it otherwise.
int32_t buildingModelIndex(int32_t t);
