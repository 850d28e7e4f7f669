// The 3D paint path of the running game and the model work the tick does for
// it. The tick (checkPutObj) renews the ground tiles and the per-area
// objects of every visible put area that changed; the paint replays their
// display lists and draws the moving things (trains) and the track.
#include "view3d/View3D.h"

#include "game/MainCanvas.h"
#include "land/Building.h"
#include "land/Map.h"
#include "platform/Platform.h"
#include "rail/Rail.h"
#include "stations/FoBuild.h"
#include "stations/Station.h"
#include "trains/Train.h"
#include "view2d/BMP.h"
#include "view2d/KzGrph.h"
#include "view3d/Models3D.h"
#include "view3d/Scene3D.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

namespace {
constexpr double kDeg = std::numbers::pi / 180.0;
constexpr int32_t kSlots = MainCanvas::kGroundSlots;
} // namespace

// --- pure parts -------------------------------------------------------------------

namespace view3d {

int32_t groundColor(int32_t t) {
    static constexpr int32_t kFixed[] = {0x000099, 0x336699, 0xDDCC66, 0xAA9933,
                                         0x80BB33, 0x449955, 0x77A518, 0x666666};
    if (t >= 0 && t <= 7) return kFixed[t];
    if (t >= 8 && t <= 23) return 0x77AA22;
    switch (t) {
    case 24:
        return 0xDDCC66;
    case 25:
        return 0xBBBB66;
    case 26:
        return 0x66AA33;
    case 37:
        return 0xBBAA99;
    case 38:
        return 0xAAAAAA;
    default:
        break;
    }
    if (t >= 27 && t <= 36) return 0x99CC66;
    if (t >= 39 && t <= 48) return 0xBBBBBB;
    return 0x000099;
}

DayLight dayLight(int64_t clock) {
    DayLight l;
    const int64_t t = ((clock % 86400000) + 86400000) % 86400000;
    const int64_t d = 43200000 - t;
    const int64_t e = std::max<int64_t>(0, 32400000 - std::llabs(d));
    const double s = std::sin(static_cast<double>(e) * 90.0 / 32400000.0 * kDeg);
    const int64_t m = std::llabs(61200000 - t) / 60000;
    l.color = m < 120 ? static_cast<int32_t>(0xFFC387 + (m / 2) * 256 + m) : 0xFFFFFF;
    l.ambient = static_cast<float>(1.5 + s);
    l.directional = static_cast<float>(s);
    l.dir[0] = static_cast<float>(-static_cast<double>(d) / 3600000.0);
    l.dir[1] = 2;
    l.dir[2] = -3;
    l.sky[0] = static_cast<float>(0.8 * s);
    l.sky[1] = static_cast<float>(0.8 * s + 0.1);
    l.sky[2] = static_cast<float>(0.8 * s + 0.2);
    if (m < 120) {
        l.sky[0] += static_cast<float>(120 - m) / 240.0f;
        l.sky[1] += static_cast<float>(120 - m) / 480.0f;
    }
    for (float& c : l.sky)
        c = std::min(1.0f, c);
    return l;
}

Camera computeCamera(const MainCanvas& mc, int32_t w, int32_t h) {
    Camera c;
    c.vp = {0, 0, w, h};
    if (w <= 0 || h <= 0) return c;
    const int32_t mode = mc.m_sba[sba::viewMode];
    // The figures of the views are laid out for the 100 dm mesh; other mesh
    // sizes scale the whole camera, so a zoom shows the same meshes at any
    // mesh size.
    const double k = mc.m_swa[swa::meshSize] > 0 ? mc.m_swa[swa::meshSize] / 100.0 : 1.0;
    int32_t ew = static_cast<int32_t>(mc.m_swa[swa::zoom] * 120 * k), eh = ew;
    if (w > h)
        ew = ew * w / h;
    else
        eh = eh * h / w;
    c.ew = ew;
    c.eh = eh;
    const bool riding = mc.m_iTrainView > 0 && Train::isArrange(mc.m_iLockTrain);
    c.perspective = mode >= 4;
    c.zNear = riding || mc.m_b3DView ? 1 : 250 * k;
    c.zFar = 10000 * k;
    c.proj = c.perspective ? math3d::perspective(30.0, static_cast<double>(w) / h, c.zNear, c.zFar)
                           : math3d::ortho(-(ew / 2), ew / 2, -(eh / 2), eh / 2, 0, 32767 * k);
    const double th = mc.m_swa[swa::heading] * kDeg;
    if (riding && mode >= 4) {
        // The seat: 1/32 of the way from the end point of the first (or, for
        // the rear view, the last) car towards its other point.
        const int32_t ti = mc.m_iLockTrain;
        const bool rear = mc.m_iTrainView == 2;
        const int32_t rs = rear ? Train::m_re[static_cast<size_t>(ti)] : Train::m_rs[static_cast<size_t>(ti)];
        const size_t a = static_cast<size_t>(rs) * 2 + (rear ? 1 : 0),
                     b = static_cast<size_t>(rs) * 2 + (rear ? 0 : 1);
        const double ax = Train_rs::m_ax[a], ay = Train_rs::m_ay[a], az = Train_rs::m_az[a];
        const double bx = Train_rs::m_ax[b], by = Train_rs::m_ay[b], bz = Train_rs::m_az[b];
        const double sx = ax + (bx - ax) / 32, sy = ay + (by - ay) / 32, sz = az + (bz - az) / 32;
        const double yaw = std::atan2(ay - by, ax - bx) + mc.m_iVR * kDeg;
        const double hl = std::hypot(ax - bx, ay - by);
        const double pitch = std::atan2(az - bz, std::max(1.0, hl));
        c.eye[0] = sx + std::sin(yaw) * mc.m_iVH;
        c.eye[1] = sy - std::cos(yaw) * mc.m_iVH;
        c.eye[2] = sz + mc.m_iVV;
        c.target[0] = c.eye[0] + 1000 * std::cos(yaw);
        c.target[1] = c.eye[1] + 1000 * std::sin(yaw);
        c.target[2] = c.eye[2] - mc.m_iVA / 10.0 + 750 + 1000 * std::sin(pitch);
    } else {
        c.target[0] = static_cast<double>(mc.m_la[la::viewFineX]) / 1000.0;
        c.target[1] = static_cast<double>(mc.m_la[la::viewFineY]) / 1000.0;
        c.target[2] = static_cast<double>(mc.m_lMCZ) / 1000.0;
        double hx = std::cos(th) * 13856 * k, hy = std::sin(th) * 13856 * k, hz = mc.m_iVA * k;
        if (mode >= 4) {
            hx = hx * mc.m_swa[swa::zoom] / 80;
            hy = hy * mc.m_swa[swa::zoom] / 80;
            hz = hz * mc.m_swa[swa::zoom] / 96;
        }
        c.eye[0] = c.target[0] + hx;
        c.eye[1] = c.target[1] + hy;
        c.eye[2] = c.target[2] + hz;
    }
    c.view = math3d::lookAt(c.eye[0], c.eye[1], c.eye[2], c.target[0], c.target[1], c.target[2], 0, 0, 1);
    return c;
}

AreaRange visibleAreas(const Camera& cam, int32_t ms) {
    AreaRange r;
    if (ms <= 0 || cam.vp.w <= 0) return r;
    double cx, cy, rad;
    if (cam.perspective) {
        // Everything within the far plane of the eye, on the side it looks.
        const double dx = cam.target[0] - cam.eye[0], dy = cam.target[1] - cam.eye[1];
        const double l = std::max(1.0, std::hypot(dx, dy));
        rad = cam.zFar * 0.55;
        cx = cam.eye[0] + dx / l * rad * 0.9;
        cy = cam.eye[1] + dy / l * rad * 0.9;
    } else {
        // The window's rectangle laid on the ground, seen at the camera's
        // pitch: its depth stretches by 1 / sin(pitch).
        const double dz = cam.eye[2] - cam.target[2];
        const double hd = std::hypot(cam.eye[0] - cam.target[0], cam.eye[1] - cam.target[1]);
        const double sp = std::max(0.2, dz / std::max(1.0, std::hypot(dz, hd)));
        rad = std::hypot(cam.ew / 2.0, cam.eh / 2.0 / sp);
        cx = cam.target[0];
        cy = cam.target[1];
    }
    const double area = 8.0 * ms;
    const int32_t cay = static_cast<int32_t>(std::floor(cy / area)),
                  cax = static_cast<int32_t>(std::floor(cx / area));
    // The slot table holds a 49 x 49 window of areas.
    r.fy = std::max(cay - 24, static_cast<int32_t>(std::floor((cy - rad) / area)));
    r.ty = std::min(cay + 24, static_cast<int32_t>(std::floor((cy + rad) / area)));
    r.fx = std::max(cax - 24, static_cast<int32_t>(std::floor((cx - rad) / area)));
    r.tx = std::min(cax + 24, static_cast<int32_t>(std::floor((cx + rad) / area)));
    return r;
}

} // namespace view3d

double MainCanvas::get3DPosX() const {
    return std::cos(m_swa[swa::heading] * kDeg) * 13856;
}
double MainCanvas::get3DPosY() const {
    return std::sin(m_swa[swa::heading] * kDeg) * 13856;
}

bool view3d::boxVisible(const Camera& cam, double x0, double y0, double z0, double x1, double y1, double z1) {
    const math3d::Mat4 m = math3d::multiply(cam.proj, cam.view);
    int out[6] = {};
    for (int i = 0; i < 8; ++i) {
        const double x = (i & 1) ? x1 : x0, y = (i & 2) ? y1 : y0, z = (i & 4) ? z1 : z0;
        double c[4];
        for (int r = 0; r < 4; ++r)
            c[r] = m[static_cast<size_t>(r)] * x + m[static_cast<size_t>(4 + r)] * y +
                   m[static_cast<size_t>(8 + r)] * z + m[static_cast<size_t>(12 + r)];
        for (int k = 0; k < 3; ++k) {
            if (c[k] < -c[3]) ++out[2 * k];
            if (c[k] > c[3]) ++out[2 * k + 1];
        }
    }
    for (int k = 0; k < 6; ++k)
        if (out[k] == 8) return false;
    return true;
}
