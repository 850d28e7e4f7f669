// The 3D views in a real window: a small fixed world built with the
// player's acts, drawn by the quarter and perspective views, and read back
// at pixels whose places come from the camera's own transforms.
#include "ShellFixture.h"

#include "game/Sub.h"
#include "land/Map.h"
#include "rail/Rail.h"
#include "stations/Station.h"
#include "trains/Train.h"
#include "view3d/View3D.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int32_t kW = 320, kH = 240;
constexpr int32_t kZ = Map::kDefaultHeight;
constexpr int32_t kTrackY = 3200;

struct World {
    std::unique_ptr<Shell> shell;
    int32_t train = -1;
};

int channel(int32_t c, int s) {
    return (c >> s) & 255;
}
bool near(int32_t a, int32_t b, int tol = 10) {
    for (int s : {0, 8, 16})
        if (std::abs(channel(a, s) - channel(b, s)) > tol) return false;
    return true;
}

// A 64 x 64-mesh world of vacant lots at noon: one straight ground track
// along y = 3200, a platform on it with a station building beside, a
// standing two-car train on the platform and a house north of the line.
World makeWorld() {
    World w;
    w.shell = openShell({"-w320", "-h240"});
    if (!w.shell || !reachTitle(*w.shell)) return w;
    MainCanvas& mc = w.shell->canvas();
    mc.clearRailTables();
    mc.m_swa[swa::gridUnit] = 10;
    mc.setMeshSize(100);
    EXPECT_TRUE(mc.setMapSize(64, 64));
    mc.m_bEmptyLand = true;
    mc.createMap(Sub::m_iBY, Sub::m_iBX);
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 64; ++x)
            Map::setTyp(y, x, Map::kVacantLot);
    mc.setFund(100000000000);
    Map::m_rfy = Map::m_rfx = 0;
    Map::m_rty = Map::getRYMax();
    Map::m_rtx = Map::getRXMax();
    const auto r =
        mc.layTrack(MainCanvas::TrackTool::Ground, kZ, kTrackY, 1000, kZ, kTrackY, 5400, 0, 11, true);
    EXPECT_EQ(r.outcome, MainCanvas::TrackOutcome::Built);
    EXPECT_TRUE(mc.buildStation(33, 30).done);
    EXPECT_TRUE(mc.buildForm(false, kZ, kTrackY, 2600, kTrackY, 3400).done);
    EXPECT_GE(mc.constructBuilding(28, 36, Map::kHouse1, -1), 0);
    EXPECT_TRUE(mc.buyTrain_main(3, 2, 0));
    w.train = Train::toIndex(0);
    mc.m_sdwa[sdwa::cursorZ] = kZ;
    mc.m_sdwa[sdwa::cursorRY] = kTrackY;
    mc.m_sdwa[sdwa::cursorRX] = 3000;
    EXPECT_TRUE(mc.placeTrain(w.train, 0, 1));
    mc.m_iState = screen::game;
    mc.m_sba[sba::pause] = 1;                      // paused: the train stands
    mc.m_la[la::clock] = 7808400000 + 3 * 3600000; // 12:00
    mc.m_swa[swa::zoom] = 6;
    mc.m_swa[swa::heading] = 315;
    mc.m_sba[sba::viewMode] = 2;
    mc.m_iVA = 8000;
    mc.m_la[la::viewFineY] = int64_t{kTrackY} * 1000;
    mc.m_la[la::viewFineX] = 3600 * 1000;
    mc.m_iPutChar = 2; // no cursor, no labels
    Rail::renewPutList();
    return w;
}

// Runs passes until a 3D frame made from prepared models was shown, and
// reads it back before the swap.
bool drawFrame(Shell& s, ReadBack& rb, const std::function<void()>& beforeSwap = {}) {
    MainCanvas& mc = s.canvas();
    bool got = false;
    s.m_beforeSwap = [&] {
        if (mc.m_sba[sba::viewMode] < 2 || mc.m_bRepaint) return;
        rb.grab(kW, kH);
        if (beforeSwap) beforeSwap();
        got = true;
    };
    mc.m_bMouseMove = 0;
    for (int i = 0; i < 200 && !got; ++i) {
        mc.m_bRepaint = 1;
        s.iterate(5);
    }
    s.m_beforeSwap = nullptr;
    return got;
}

// Window pixel (from the top) of a world point under the view's camera.
bool pixelOf(const MainCanvas& mc, double x, double y, double z, int32_t& px, int32_t& py) {
    const view3d::Camera cam = view3d::computeCamera(mc, kW, kH);
    double o[3];
    if (!math3d::project(x, y, z, cam.view, cam.proj, cam.vp, o)) return false;
    px = static_cast<int32_t>(std::floor(o[0]));
    py = kH - 1 - static_cast<int32_t>(std::floor(o[1]));
    return px >= 0 && py >= 0 && px < kW && py < kH;
}

void shot(const ReadBack& rb, const char* name) {
    if (const char* dir = std::getenv("ZELVOR_SHOT_DIR")) {
        std::ofstream f(std::string(dir) + "/" + name + ".ppm", std::ios::binary);
        f << "P6\n" << rb.w << " " << rb.h << "\n255\n";
        for (int32_t y = 0; y < rb.h; ++y)
            for (int32_t x = 0; x < rb.w; ++x) {
                const int32_t c = rb.at(x, y);
                f.put(static_cast<char>(c >> 16)).put(static_cast<char>(c >> 8)).put(static_cast<char>(c));
            }
    }
}

} // namespace

TEST(View3D, QuarterViewsShowGroundAndTrackWhereTheCameraPutsThemInEveryHeading) {
    World w = makeWorld();
    ASSERT_TRUE(w.shell);
    MainCanvas& mc = w.shell->canvas();
    for (int16_t heading : {315, 45, 135, 225}) {
        SCOPED_TRACE(heading);
        mc.m_swa[swa::heading] = heading;
        ReadBack rb;
        ASSERT_TRUE(drawFrame(*w.shell, rb));
        shot(rb, ("quarter" + std::to_string(heading)).c_str());
        struct Probe {
            double x, y, z;
            int32_t rgb;
            const char* what;
        } probes[] = {
            {4200, kTrackY, kZ + 1, 0xB0A8A0, "track bed"},
            {3700, 3600, kZ, 0xAA9933, "vacant lot"},
            {3500, 2700, kZ, 0xAA9933, "vacant lot south"},
        };
        for (const Probe& p : probes) {
            int32_t px = 0, py = 0;
            ASSERT_TRUE(pixelOf(mc, p.x, p.y, p.z, px, py)) << p.what;
            EXPECT_TRUE(near(rb.at(px, py), p.rgb))
                << p.what << " at " << px << "," << py << ": " << std::hex << rb.at(px, py);
        }
    }
    // Turning by 180 degrees mirrors the picture about the view centre.
    int32_t ax = 0, ay = 0, bx = 0, by = 0;
    mc.m_swa[swa::heading] = 45;
    ASSERT_TRUE(pixelOf(mc, 3900, 3400, kZ, ax, ay));
    mc.m_swa[swa::heading] = 225;
    ASSERT_TRUE(pixelOf(mc, 3900, 3400, kZ, bx, by));
    EXPECT_NEAR(ax - kW / 2, -(bx - kW / 2), 2);
    EXPECT_NEAR(ay - kH / 2, -(by - kH / 2), 2);
}

TEST(View3D, PickingAtTheTrainsPixelReturnsThatTrain) {
    World w = makeWorld();
    ASSERT_TRUE(w.shell);
    MainCanvas& mc = w.shell->canvas();
    mc.m_swa[swa::heading] = 135; // from the north-west: the platform roof is behind the train
    Train::renewRZYX();
    const int32_t rs = Train::m_rs[static_cast<size_t>(w.train)];
    const double cx = (Train_rs::m_ax[rs * 2] + Train_rs::m_ax[rs * 2 + 1]) / 2.0;
    const double cy = (Train_rs::m_ay[rs * 2] + Train_rs::m_ay[rs * 2 + 1]) / 2.0;
    const double cz = (Train_rs::m_az[rs * 2] + Train_rs::m_az[rs * 2 + 1]) / 2.0;
    int32_t picked = -2, ground = -2;
    ReadBack rb;
    ASSERT_TRUE(drawFrame(*w.shell, rb, [&] {
        // The camera of the frame just drawn (the tick set the view
        // centre's height).
        int32_t px = 0, py = 0, gx = 0, gy = 0;
        ASSERT_TRUE(pixelOf(mc, cx, cy, cz + 38, px, py));
        ASSERT_TRUE(pixelOf(mc, 3700, 3600, kZ, gx, gy));
        picked = mc.pickTrain3D(px, py);
        ground = mc.pickTrain3D(gx, gy);
    }));
    shot(rb, "pick");
    EXPECT_EQ(picked, w.train);
    EXPECT_EQ(ground, -1);
}

TEST(View3D, PerspectiveViewShowsSkyAboveTheHorizonAndLitGroundBelow) {
    World w = makeWorld();
    ASSERT_TRUE(w.shell);
    MainCanvas& mc = w.shell->canvas();
    mc.m_sba[sba::viewMode] = 4;
    mc.m_sba[sba::terrainShading] = 1; // terrain shading: the ground is lit
    mc.m_iVA = 1200;                   // the eye low, looking nearly level
    ReadBack rb;
    ASSERT_TRUE(drawFrame(*w.shell, rb));
    shot(rb, "perspective");
    const view3d::DayLight l = view3d::dayLight(mc.m_la[la::clock]);
    auto rgb = [](double r, double g, double b) {
        auto c = [](double v) { return static_cast<int32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
        return c(r) << 16 | c(g) << 8 | c(b);
    };
    const int32_t sky = rgb(l.sky[0], l.sky[1], l.sky[2]);
    EXPECT_TRUE(near(rb.at(kW / 2, 4), sky, 2)) << std::hex << rb.at(kW / 2, 4);
    // Level ground at noon: ambient 0.2 x 2.5 plus diffuse 0.8 x 1 x the
    // cosine between the up normal and the way back to the light.
    const double cosA = 3.0 / std::sqrt(4.0 + 9.0);
    const double f = 0.2 * l.ambient + 0.8 * l.directional * cosA;
    const int32_t c = view3d::groundColor(Map::kVacantLot);
    const int32_t lit = rgb(channel(c, 16) / 255.0 * f, channel(c, 8) / 255.0 * f, channel(c, 0) / 255.0 * f);
    int32_t px = 0, py = 0;
    ASSERT_TRUE(pixelOf(mc, 3400, 3450, kZ, px, py));
    EXPECT_TRUE(near(rb.at(px, py), lit, 4)) << std::hex << rb.at(px, py) << " wanted " << lit;
}

TEST(View3D, StationNamesStandOverTheirStations) {
    World w = makeWorld();
    ASSERT_TRUE(w.shell);
    MainCanvas& mc = w.shell->canvas();
    mc.m_swa[swa::heading] = 135;
    mc.m_iPutChar = 0;
    mc.m_sba[sba::showTrainNumbers] = mc.m_sba[sba::showRiders] = 0;
    mc.m_sba[sba::showRiderDetails] = 0;
    int32_t st = -1;
    for (int32_t i = 0; i < Station::size() && st < 0; ++i)
        if (Station::isValid(i)) st = i;
    ASSERT_GE(st, 0);
    const int32_t my = Station::m_y[static_cast<size_t>(st)], mx = Station::m_x[static_cast<size_t>(st)];
    auto whiteNear = [&](const ReadBack& rb, int32_t x, int32_t y) {
        int32_t n = 0;
        for (int32_t yy = std::max(0, y - 20); yy <= std::min(kH - 1, y + 4); ++yy)
            for (int32_t xx = std::max(0, x - 60); xx <= std::min(kW - 1, x + 60); ++xx)
                if (rb.at(xx, yy) == 0xFFFFFF) ++n;
        return n;
    };
    int32_t counts[2] = {};
    for (int on = 0; on < 2; ++on) {
        mc.m_sba[sba::showStationNames] = static_cast<int8_t>(on);
        ReadBack rb;
        int32_t px = 0, py = 0;
        ASSERT_TRUE(drawFrame(*w.shell, rb, [&] {
            ASSERT_TRUE(pixelOf(mc, (mx + 0.5) * 100, (my + 0.5) * 100, Map::getAZ(my, mx) + 200, px, py));
        }));
        counts[on] = whiteNear(rb, px, py);
    }
    EXPECT_EQ(counts[0], 0);
    EXPECT_GT(counts[1], 10);
}

TEST(View3D, RideAlongSitsInTheFirstCarAndTheViewKeyEndsAndResumesIt) {
    World w = makeWorld();
    ASSERT_TRUE(w.shell);
    MainCanvas& mc = w.shell->canvas();
    mc.m_iLockTrain = w.train;
    mc.startTrainView(0); // 0 is taken as the front view
    EXPECT_EQ(mc.m_iTrainView, 1);
    EXPECT_EQ(mc.m_sba[sba::viewMode], 4);
    ReadBack rb;
    ASSERT_TRUE(drawFrame(*w.shell, rb));
    shot(rb, "ride");
    const int32_t rs = Train::m_rs[static_cast<size_t>(w.train)];
    const double ax = Train_rs::m_ax[rs * 2], ay = Train_rs::m_ay[rs * 2], az = Train_rs::m_az[rs * 2];
    const double bx = Train_rs::m_ax[rs * 2 + 1], by = Train_rs::m_ay[rs * 2 + 1];
    const view3d::Camera cam = view3d::computeCamera(mc, kW, kH);
    EXPECT_TRUE(cam.perspective);
    EXPECT_EQ(cam.zNear, 1);
    EXPECT_NEAR(cam.eye[0], ax + (bx - ax) / 32, 1e-6);
    EXPECT_NEAR(cam.eye[1], ay + (by - ay) / 32, 1e-6);
    EXPECT_NEAR(cam.eye[2], az + 27, 1e-6);
    // Looking along the car, from its rear point towards its front point.
    const double hx = cam.target[0] - cam.eye[0], hy = cam.target[1] - cam.eye[1];
    EXPECT_NEAR(std::atan2(hy, hx), std::atan2(ay - by, ax - bx), 1e-9);
    // Sky above, and ground and track below: nothing of the own car.
    const view3d::DayLight l = view3d::dayLight(mc.m_la[la::clock]);
    const int32_t sky = static_cast<int32_t>(std::lround(l.sky[0] * 255)) << 16 |
                        static_cast<int32_t>(std::lround(l.sky[1] * 255)) << 8 |
                        static_cast<int32_t>(std::lround(l.sky[2] * 255));
    EXPECT_TRUE(near(rb.at(kW / 2, 2), sky, 2)) << std::hex << rb.at(kW / 2, 2);
    for (int32_t x : {4, kW / 2, kW - 4})
        EXPECT_FALSE(near(rb.at(x, kH - 2), sky, 20)) << x << " " << std::hex << rb.at(x, kH - 2);
    mc.change3D();
    EXPECT_EQ(mc.m_sba[sba::viewMode], 0);
    EXPECT_EQ(mc.m_iTrainView, -1);
    for (int k = 0; k < 4; ++k)
        mc.change3D();
    EXPECT_EQ(mc.m_sba[sba::viewMode], 4);
    mc.change3D();
    EXPECT_EQ(mc.m_iTrainView, 1);
}
