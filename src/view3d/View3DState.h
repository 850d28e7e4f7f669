// What the 3D views keep between frames: the shared models, the ground
// slots of the put areas and the GL objects made from them.
#pragma once

#include "view3d/Models3D.h"
#include "view3d/Scene3D.h"
#include "view3d/View3D.h"

#include <array>
#include <map>
#include <memory>
#include <vector>

// One put area's static content, drawn through one display list: the
// ground tile, the road pieces, buildings, station buildings and paddy
// fields (the PutObj of its slot).
struct GroundSlot {
    int32_t area = -1;      // the area held (row * put-area columns + column)
    uint64_t signature = 0; // of the map types and heights it was built from
    bool shaded = false;
    bool sea = false;
    int32_t zmin = 0, zmax = 0; // of everything in it, for culling                                  // holds
                                // sea: the sea plane is drawn under it
    std::shared_ptr<Primitive> ground;                 // 64 quads
    std::array<std::shared_ptr<Primitive>, 4> roads{}; // straight, curve, T, crossing
    struct Item {
        int32_t id;      // building model, or -1 the station box
        int32_t storeys; // stacked copies 100 apart
        float x, y, z, a;
    };
    std::vector<Item> items; // buildings, station boxes and paddy fields
    DisplayList dl;
};

struct View3DState {
    bool active = false; // a window has painted a 3D frame
    bool prepared = false;
    Models3D models;
    bool modelsShaded = false;
    std::array<TexturePixels, 10> texPixels{};
    std::array<bool, 10> texLoaded{};
    bool texUploaded = false;
    std::unique_ptr<Graphics3D> g3d;
    std::vector<GroundSlot> slots = std::vector<GroundSlot>(MainCanvas::kGroundSlots);
    view3d::Camera cam;      // of the last tick's preparation
    view3d::Camera paintCam; // of the last frame drawn
    view3d::AreaRange range;
    int32_t ms = 100;
    // The track of the put list, the platforms and yards in range: static
    // between edits, so one list, renewed when its sources change.
    DisplayList trackDL;
    uint64_t trackSig = 0;
    int64_t trackTriangles = 0;
    QuadBatch trackFlat, trackLit;
    struct Placed {
        const Primitive* p;
        math3d::Mat4 m;
    };
    std::vector<Placed> trackTextured; // the platforms' pieces
    int64_t trainTriangles = 0;
    int32_t drawnAreas = 0; // ground areas drawn in the last frame
    // Train body textures by type and colour.
    std::map<int64_t, std::shared_ptr<Texture>> trainTex;
    int64_t triangles = 0; // drawn in the last frame, for the benchmark
};
