// The arithmetic of the 3D views that needs no GL: the camera of each view
// mode, the light of the time of day, the visible range and the colour
// rules. The paint and the tick both use it, and tests check it directly.
#pragma once

#include "view3d/Math3D.h"

#include <cstdint>

class MainCanvas;

namespace view3d {

struct Camera {
    math3d::Mat4 proj = math3d::identity(), view = math3d::identity();
    math3d::Viewport vp;
    bool perspective = false;
    double zNear = 0, zFar = 0;
    double eye[3] = {}, target[3] = {};
    // Extent of the parallel views (model units across the window).
    int32_t ew = 0, eh = 0;
};

// The camera of the current view mode for a w x h window.
Camera computeCamera(const MainCanvas& mc, int32_t w, int32_t h);

struct DayLight {
    int32_t color = 0xFFFFFF;
    float ambient = 1.5f, directional = 0;
    float dir[3] = {0, 2, -3}; // the direction the light travels
    float sky[3] = {0, 0.1f, 0.2f};
};
DayLight dayLight(int64_t clock);

// Put areas to draw: rows and columns, inclusive; empty when to < from.
struct AreaRange {
    int32_t fy = 0, fx = 0, ty = -1, tx = -1;
};
AreaRange visibleAreas(const Camera& cam, int32_t meshSize);

int32_t groundColor(int32_t mapType);

// Whether any part of the box x0..x1, y0..y1, z0..z1 can be in the
// camera's view volume (false only when all its corners lie beyond one of
// its planes).
bool boxVisible(const Camera& cam, double x0, double y0, double z0, double x1, double y1, double z1);

} // namespace view3d
