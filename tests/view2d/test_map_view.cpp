// The map view painted into the memory surface: small worlds built with the
// player's acts, pixels probed where the drawing rules put them.
#include "game/GameFixture.h"

#include "land/Map.h"
#include "passengers/Destination.h"
#include "passengers/Transfer.h"
#include "passengers/Traveler.h"
#include "rail/Heisoku.h"
#include "rail/Rail.h"
#include "stations/Station.h"
#include "trains/Train.h"
#include "trains/TrainPath.h"
#include "view2d/GlyphCache.h"
#include "view2d/Graphics.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int32_t kZ = Map::kDefaultHeight;

class MapView : public GameFixture {
  protected:
    static constexpr int32_t W = 640, H = 480;
    Graphics g;

    void SetUp() override {
        GameFixture::SetUp();
        mc._wm_size(H, W);
        mc.initFont();
        g._wm_size(H, W);
        mc.m_sba[sba::viewMode] = 1; // the 2D map
        mc.m_bCursorM = mc.m_bCursorR = 0;
        mc.m_bPutDateTime = 0; // the date and time windows cover the top right
    }

    // The view centred on R (cy, cx) at zoom divisor z.
    void view(int32_t cy, int32_t cx, int32_t z) {
        mc.m_sdwa[sdwa::cursorRY] = mc.m_sdwa[sdwa::centreRY] = cy;
        mc.m_sdwa[sdwa::cursorRX] = mc.m_sdwa[sdwa::centreRX] = cx;
        mc.m_swa[swa::zoom] = static_cast<int16_t>(z);
        mc.renewBlockSize(0);
    }
    void paint() { mc.paintGameInto(g); }

    // The rules of the conversions, written out: pixels per mesh B, mesh
    // size ms, the window centre.
    int32_t B() const { return mc.m_iBlockSize; }
    int32_t ms() const { return mc.m_swa[swa::meshSize]; }
    int32_t sx(int32_t rx) const {
        return static_cast<int32_t>(int64_t{rx} * B() / ms() -
                                    int64_t{mc.m_sdwa[sdwa::centreRX]} * B() / ms() + W / 2);
    }
    int32_t py(int32_t ry) const {
        return H -
               static_cast<int32_t>(int64_t{ry} * B() / ms() -
                                    int64_t{mc.m_sdwa[sdwa::centreRY]} * B() / ms() + H / 2) -
               1;
    }
    // 0xRRGGBB at a pixel.
    int32_t at(int32_t x, int32_t y) const {
        const int32_t d = g.getPixel(x, y);
        return (d & 0xFF) << 16 | (d & 0xFF00) | (d >> 16 & 0xFF);
    }
    int32_t countColour(int32_t c, int32_t x0, int32_t y0, int32_t x1, int32_t y1) const {
        int32_t n = 0;
        for (int32_t y = std::max(0, y0); y < std::min(H, y1); ++y)
            for (int32_t x = std::max(0, x0); x < std::min(W, x1); ++x)
                n += at(x, y) == c;
        return n;
    }

    void lay(MainCanvas::TrackTool tool, int32_t fy, int32_t fx, int32_t ty, int32_t tx) {
        const auto r = mc.layTrack(tool, kZ, fy, fx, kZ, ty, tx, 0, 11, true);
        ASSERT_EQ(r.outcome, MainCanvas::TrackOutcome::Built) << fy << "," << fx << " " << ty << "," << tx;
    }
};

// A straight ground track along a mesh boundary at 16 pixels a mesh: a
// white band of 3B/5 = 9 rows with a black centre line of 3B/10 = 4 rows,
// both drawn as the quadrilaterals of their width; the railway land beside
// it; the grid lines between the meshes.
TEST_F(MapView, StraightTrackIsAWhiteBandWithABlackCentre) {
    lay(MainCanvas::TrackTool::Ground, 5000, 5000, 5000, 7000);
    view(5000, 6000, 24);
    ASSERT_EQ(B(), 16); // (480 * 8 / 24) / 10
    paint();
    const int32_t x = sx(6000) + 5, y = py(5000);
    ASSERT_EQ(y, 239);
    // Band: half-width 4.5 from the line -> rows 235 .. 243; centre 237 .. 240.
    for (int32_t r : {235, 236, 241, 242, 243})
        EXPECT_EQ(at(x, r), 0xFFFFFF) << r;
    for (int32_t r : {237, 238, 239, 240})
        EXPECT_EQ(at(x, r), 0x000000) << r;
    // North of the band lies railway land (mesh row 50), south likewise
    // (row 49); the column x = sx(6000) is the grid line between meshes.
    EXPECT_EQ(at(x, 230), 0xC0B890);
    EXPECT_EQ(at(x, 250), 0xC0B890);
    EXPECT_EQ(at(sx(6000), 230), 0xBBAA44);
    // Beyond the ends the band stops.
    EXPECT_NE(at(sx(7000) + 20, 239), 0xFFFFFF);
    EXPECT_NE(at(sx(5000) - 20, 239), 0xFFFFFF);
}

// A curve is a chain of segments: on a diagonal piece the centre line runs
// through the converted points and the band lies either side of it.
TEST_F(MapView, CurvedChainFollowsItsSegments) {
    // East, then turning north in steps the laying tool allows (at most 27
    // degrees from the piece before).
    const int32_t pts[][2] = {{5000, 3000}, {5000, 5000}, {5400, 6000},
                              {6400, 7000}, {7400, 7400}, {8400, 7400}};
    for (size_t i = 0; i + 1 < std::size(pts); ++i)
        lay(MainCanvas::TrackTool::Ground, pts[i][0], pts[i][1], pts[i + 1][0], pts[i + 1][1]);
    view(7000, 6500, 24);
    paint();
    // On the 45-degree piece, at its middle: a pixel whose centre is 0.7 px
    // from the line is in the centre line, one 3.5 px off in the band.
    const int32_t x = sx(6500), y = py(5900);
    EXPECT_EQ(at(x, y), 0x000000);
    EXPECT_EQ(at(x + 2, y + 2), 0xFFFFFF);
    EXPECT_EQ(at(x - 3, y - 3), 0xFFFFFF);
    // On the northward piece the band is vertical: 9 columns, 4 black.
    const int32_t vx = sx(7400), vy = py(7800);
    EXPECT_EQ(at(vx, vy), 0x000000);
    EXPECT_EQ(at(vx - 4, vy), 0xFFFFFF);
    EXPECT_EQ(at(vx + 4, vy), 0xFFFFFF);
    EXPECT_NE(at(vx + 8, vy), 0xFFFFFF);
}

// Signals: a square of max(1, B/6) pixels, its corner B/10 up and left of
// the point B/8 along the rail from its start and B/5 to its left on
// screen; red at stop, green at proceed.
TEST_F(MapView, SignalsStandBesideTheStartOfTheirRail) {
    lay(MainCanvas::TrackTool::Ground, 5000, 3000, 5000, 9000);
    ASSERT_TRUE(mc.buildForm(false, kZ, 5000, 5000, 5000, 6000).done);
    ASSERT_TRUE(mc.setSignal(kZ, 5000, 6500)); // the player's own, between two rails
    view(5000, 6000, 24);
    paint();
    const int32_t b = B(), d = std::max(1, b / 6);
    int32_t seen = 0;
    for (int32_t n = 0; n < Rail::size(); ++n) {
        if (!Rail::isValid(n)) continue;
        for (int32_t rev = 0; rev < 2; ++rev) {
            const int32_t sig = rev ? Rail::m_iSE[n] : Rail::m_iSS[n];
            if (!Signal::isValid(sig)) continue;
            const int32_t st = Signal::getSt(sig);
            const int32_t fy = rev ? Rail::m_iTY[n] : Rail::m_iFY[n],
                          fx = rev ? Rail::m_iTX[n] : Rail::m_iFX[n];
            const int32_t ty = rev ? Rail::m_iFY[n] : Rail::m_iTY[n],
                          tx = rev ? Rail::m_iFX[n] : Rail::m_iTX[n];
            const double len = std::hypot(double(ty - fy), double(tx - fx));
            const double c = (tx - fx) / len, sn = -(ty - fy) / len; // screen direction
            const int32_t x = static_cast<int32_t>(sx(fx) + (b / 8) * c + (b / 5) * sn);
            const int32_t y = static_cast<int32_t>(py(fy) + (b / 8) * sn - (b / 5) * c);
            if (x < 0 || y < 0 || x >= W || y >= H) continue;
            const int32_t want = st == Signal::kStop ? 0xFF0000 : 0x00FF00;
            EXPECT_EQ(at(x - b / 10, y - b / 10), want) << n << " " << rev;
            EXPECT_EQ(at(x - b / 10 + d - 1, y - b / 10 + d - 1), want) << n << " " << rev;
            ++seen;
        }
    }
    EXPECT_GE(seen, 4); // both ways at the platform's ends and at the player's signal
}

// A viaduct at 48 pixels a mesh: the viaduct band (2B/3 -> 28) under the
// rail band (3B/5 -> 24) shows two rows either side.
TEST_F(MapView, ViaductHasItsBandUnderTheRail) {
    lay(MainCanvas::TrackTool::Viaduct, 5000, 3000, 5000, 9000);
    view(5000, 6000, 8);
    ASSERT_EQ(B(), 48);
    paint();
    const int32_t x = sx(6000) + 7, y = py(5000);
    EXPECT_EQ(at(x, y - 13), 0xAA4422);
    EXPECT_EQ(at(x, y + 12), 0xAA4422);
    EXPECT_EQ(at(x, y - 11), 0xFFFFFF);
    EXPECT_EQ(at(x, y), 0x000000);
    EXPECT_NE(at(x, y - 15), 0xAA4422);
}

// A platform with a train standing on it and the station's name: the
// platform meshes in the platform colour, the car in the train's colour at
// its centre, the label above the station building in the name colours; a
// station whose development potential is negative turns both to the
// warning colour p * 513 + 0xFFFF80.
TEST_F(MapView, PlatformTrainAndStationName) {
    lay(MainCanvas::TrackTool::Ground, 5000, 2000, 5000, 10000);
    ASSERT_TRUE(mc.buildStation(51, 60).done);
    ASSERT_TRUE(mc.buildForm(false, kZ, 5000, 5000, 5000, 7000).done);
    ASSERT_TRUE(mc.buyTrain_main(3, 2, 0));
    const int32_t ti = Train::toIndex(0);
    mc.m_sdwa[sdwa::cursorZ] = kZ;
    mc.m_sdwa[sdwa::cursorRY] = 5000;
    mc.m_sdwa[sdwa::cursorRX] = 6000;
    ASSERT_TRUE(mc.placeTrain(ti, 0, 1));
    const int32_t si = Station::searchIndex_myx(51, 60);
    ASSERT_GE(si, 0);
    Station::m_PDH[si] = Station::m_PDO[si] = 0;
    view(5000, 6000, 24);
    paint();

    // A platform mesh away from the band and the car: mesh (50, 52).
    EXPECT_EQ(at(sx(5200) + 5, py(5000) - 10), 0xCCCCCC);
    // The car nearest the head: its centre pixel (one right and down of the
    // converted point) in the train colour.
    const size_t k = static_cast<size_t>(Train::m_rs[ti]) * 2;
    const int32_t cy = (Train_rs::m_ay[k] + Train_rs::m_ay[k + 1]) / 2;
    const int32_t cx = (Train_rs::m_ax[k] + Train_rs::m_ax[k + 1]) / 2;
    const int32_t colour = Train::m_Clr[ti] & 0xFFFFFF;
    EXPECT_EQ(at(sx(cx) + 1, py(cy) + 1), colour);
    // The label: its top-left corner b = B - 1 left of and 5b/2 above the
    // station mesh's corner point.
    const int32_t b = B() - 1;
    const int32_t lx = sx(60 * ms()) - b, ly = py(51 * ms()) - 5 * b / 2;
    const int32_t fs = mc.getFontSizeSmall();
    if (GlyphCache::instance().available()) {
        EXPECT_GT(countColour(0x003355, lx, ly, lx + fs * 12, ly + fs + 2), 10);
        EXPECT_EQ(countColour(0x003355, 0, 0, W, ly - 1), 0);
    }

    // The section markers at the platform's ends: squares of clamp(B/8, 2,
    // 10) = 2 pixels in 0xFFFFCC centred on the point.
    EXPECT_EQ(at(sx(7000), py(5000)), 0xFFFFCC);
    EXPECT_EQ(at(sx(7000) - 1, py(5000) - 1), 0xFFFFCC);
    EXPECT_NE(at(sx(7000) + 1, py(5000) + 1), 0xFFFFCC);

    Station::m_PDH[si] = -1;
    paint();
    EXPECT_EQ(at(sx(5200) + 5, py(5000) - 10), 0xFFFD7F);
    if (GlyphCache::instance().available()) {
        EXPECT_GT(countColour(0xFFFD7F, lx, ly, lx + fs * 12, ly + fs + 2), 10);
        EXPECT_EQ(countColour(0x003355, lx, ly, lx + fs * 12, ly + fs + 2) > 0, true); // the dark shadow
    }
}

// Every zoom maps mesh (my, mx) to the square whose lower-left pixel is
// (getSXfromMX(mx), getPYfromMY(my)): filled from sx + 1 over B pixels (one
// less with grid lines) and the B rows above py.
TEST_F(MapView, EachZoomMapsAMeshToItsSquare) {
    mc._wm_size(480, 480);
    mc.initFont();
    g._wm_size(480, 480);
    struct Case {
        int32_t divisor, b;
    };
    // L = 480, map 256: Bmin = 2; B = (480 * 8 / z) / 10.
    const Case cases[] = {{3, 128}, {12, 32}, {24, 16}, {60, 6}, {116, 3}, {300, 2}};
    mc.setMapTyp(100, 120, 0); // one sea mesh on the rice fields
    for (const Case& c : cases) {
        mc.m_sdwa[sdwa::cursorRY] = mc.m_sdwa[sdwa::centreRY] = 100 * ms() + 30;
        mc.m_sdwa[sdwa::cursorRX] = mc.m_sdwa[sdwa::centreRX] = 120 * ms() + 70;
        mc.m_swa[swa::zoom] = static_cast<int16_t>(c.divisor);
        mc.renewBlockSize(0);
        ASSERT_EQ(B(), c.b) << c.divisor;
        mc.paintGameInto(g);
        const int32_t x0 =
            static_cast<int32_t>(int64_t{120} * c.b - int64_t{mc.m_sdwa[sdwa::centreRX]} * c.b / ms() + 240);
        const int32_t y0 =
            480 -
            static_cast<int32_t>(int64_t{100} * c.b - int64_t{mc.m_sdwa[sdwa::centreRY]} * c.b / ms() + 240) -
            1;
        const int32_t s = c.b > 6 ? c.b - 1 : c.b;
        auto px = [&](int32_t x, int32_t y) {
            const int32_t d = g.getPixel(x, y);
            return (d & 0xFF) << 16 | (d & 0xFF00) | (d >> 16 & 0xFF);
        };
        EXPECT_EQ(px(x0 + 1, y0 - 1), 0x000099) << c.divisor;     // lower-left pixel of the square
        EXPECT_EQ(px(x0 + s, y0 - s), 0x000099) << c.divisor;     // upper-right
        EXPECT_NE(px(x0 + s + 1, y0 - 1), 0x000099) << c.divisor; // east neighbour
        EXPECT_NE(px(x0 + 1, y0), 0x000099) << c.divisor;         // south neighbour
    }
}

// The sketch bitmap spans the whole map: each quarter of a 2 x 2 picture
// lies under the quarter of the map it covers, north at the top.
TEST_F(MapView, SketchBitmapCoversTheWholeMap) {
    mc.m_sba[sba::showGrid] = 0;                                      // no grid outlines over the sketch
    mc.m_aSketchRGBA = {0xFF, 0, 0,    0xFF, 0,    0xFF, 0,    0xFF,  // north row: red, green
                        0,    0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}; // south row: blue, white
    mc.m_iBMPWidth = mc.m_iBMPHeight = 2;
    mc.m_bPutSketch = mc.m_bPutSBMP = 1;
    const int32_t h = Map::m_my * ms(), w = Map::m_mx * ms();
    struct Case {
        int32_t ry, rx, colour;
    };
    for (const Case& c : {Case{h * 3 / 4, w / 4, 0xFF0000}, Case{h * 3 / 4, w * 3 / 4, 0x00FF00},
                          Case{h / 4, w / 4, 0x0000FF}, Case{h / 4, w * 3 / 4, 0xFFFFFF}}) {
        view(c.ry, c.rx, 12);
        paint();
        EXPECT_EQ(at(W / 2 + 3, H / 2 + 3), c.colour) << c.ry << "," << c.rx;
    }
    mc.m_bPutSBMP = 0;
    paint();
    EXPECT_NE(at(W / 2 + 3, H / 2 + 3), 0xFFFFFF) << "the bitmap is hidden with its switch";
}

// Zooming keeps the cursor point where it was on screen (to the pixel the
// truncated centre shift allows), also at the window's edge.
TEST_F(MapView, ZoomKeepsTheCursorInPlace) {
    view(12000, 12000, 12);
    mc.m_sdwa[sdwa::cursorRY] = 12000 + 70 * ms() / B();  // 70 px north of the centre
    mc.m_sdwa[sdwa::cursorRX] = 12000 - 300 * ms() / B(); // near the west edge
    const int32_t y0 = mc.getSYfromRY(mc.m_sdwa[sdwa::cursorRY]),
                  x0 = mc.getSXfromRX(mc.m_sdwa[sdwa::cursorRX]);
    for (int32_t a : {5, 20, -10, -12}) {
        mc.renewBlockSize(a);
        EXPECT_NEAR(mc.getSYfromRY(mc.m_sdwa[sdwa::cursorRY]), y0, 2) << a;
        EXPECT_NEAR(mc.getSXfromRX(mc.m_sdwa[sdwa::cursorRX]), x0, 2) << a;
    }
    // The zoom keys change the picture by at least a pixel per mesh.
    view(12000, 12000, 12);
    const int32_t b0 = B();
    mc.zoomIn();
    EXPECT_GT(B(), b0);
    mc.zoomOut();
    mc.zoomOut();
    EXPECT_LT(B(), b0);
}

// The rail cursor with a first point: the cross-hair, the marks of the
// first point, and the stroke the laying tool would build, with its cost
// and end kept for the tool; grid marks on it while the track menu is open.
TEST_F(MapView, RailCursorPreviewsTheStroke) {
    mc.m_bCursorR = 1;
    mc.m_iFT = 0;
    mc.m_iFZ = kZ;
    mc.m_iFY = 5000;
    mc.m_iFX = 5000;
    mc.m_sdwa[sdwa::cursorZ] = kZ;
    view(5000, 6000, 24);
    mc.m_sdwa[sdwa::cursorRY] = 5000;
    mc.m_sdwa[sdwa::cursorRX] = 7000;
    mc.m_bRailGrid = 1;
    // The lay tool works the stroke out on the tick side; the paint shows it.
    mc.extendRail(0, mc.m_iFT);
    paint();
    EXPECT_EQ(mc.m_iNY, 5000);
    EXPECT_EQ(mc.m_iNX, 7000);
    EXPECT_GT(mc.m_sqwCost, 0);
    const int32_t y = py(5000);
    // The band of the planned stroke (3B/5 = 9 rows), white.
    EXPECT_EQ(at(sx(6000) + 7, y - 3), 0xFFFFFF);
    EXPECT_EQ(at(sx(6000) + 7, y + 3), 0xFFFFFF);
    // Grid marks every 10 m: 5 x 5 and 3 x 3 red outlines on the points.
    EXPECT_EQ(at(sx(6000) + 2, y), 0xFF0000);
    EXPECT_EQ(at(sx(6000) + 1, y), 0xFF0000);
    EXPECT_NE(at(sx(6000), y), 0xFF0000);
    // The cross-hair through the cursor point, across the window.
    EXPECT_EQ(at(sx(7000), 5), 0xFFFFFF);
    EXPECT_EQ(at(3, y - 60), 0x66DD33);
    EXPECT_EQ(at(sx(7000), y - 60), 0xFFFFFF);
    // The first point: red outlines 11 x 11 and 7 x 7, black 9 x 9.
    EXPECT_EQ(at(sx(5000) - 5, y - 8 + 8), 0xFF0000);
    EXPECT_EQ(at(sx(5000) - 4, y - 4), 0x000000);
    EXPECT_EQ(at(sx(5000) - 3, y + 1), 0xFF0000);
}

// The mesh cursor: black on the mesh, white one pixel out, black two out;
// a first corner in yellow inside a black outline.
TEST_F(MapView, MeshCursorOutlinesItsMesh) {
    mc.m_bCursorM = 1;
    mc.m_swa[swa::cursorY] = 50;
    mc.m_swa[swa::cursorX] = 60;
    mc.m_iFY = 52;
    mc.m_iFX = 64;
    mc.m_iFT = 0;
    view(5000, 6000, 24);
    paint();
    const int32_t x = sx(6000) + 1, y = py(5000) - B(); // top-left pixel of mesh (50, 60)
    EXPECT_EQ(at(x, y), 0x000000);
    EXPECT_EQ(at(x + B() - 1, y + B() - 1), 0x000000);
    EXPECT_EQ(at(x - 1, y + 5), 0xFFFFFF);
    EXPECT_EQ(at(x - 2, y + 5), 0x000000);
    EXPECT_EQ(at(x + B() + 1, y + 5), 0x000000);
    EXPECT_EQ(at(x + 5, y + 5), 0x66DD33); // the mesh itself shows through
    const int32_t fx = sx(6400) + 1, fy = py(5200) - B();
    EXPECT_EQ(at(fx, fy + 5), 0xFFFF00);
    EXPECT_EQ(at(fx - 1, fy + 5), 0x000000);
}

// The placement arrow: a red triangle from the cursor towards the chosen
// direction, its tip 2 (B + 1) / 2 * 2 pixels out.
TEST_F(MapView, PlacementArrowPointsTheChosenWay) {
    view(12000, 12000, 24);
    struct Case {
        int32_t d8, dx, dy; // screen direction of the arrow
    };
    const Case cases[] = {{0, 1, 0}, {2, 0, -1}, {4, -1, 0}, {6, 0, 1}};
    for (const Case& c : cases) {
        mc.m_iArrowD = c.d8;
        paint();
        const int32_t x = sx(12000), y = py(12000);
        EXPECT_EQ(at(x + 10 * c.dx, y + 10 * c.dy), 0xFF0000) << c.d8;
        EXPECT_EQ(at(x + 28 * c.dx, y + 28 * c.dy), 0xFF0000) << c.d8;
        EXPECT_NE(at(x + 36 * c.dx, y + 36 * c.dy), 0xFF0000) << c.d8;
        EXPECT_NE(at(x - 10 * c.dx, y - 10 * c.dy), 0xFF0000) << c.d8;
    }
    mc.m_iArrowD = -1;
    paint();
    EXPECT_NE(at(sx(12000) + 10, py(12000)), 0xFF0000);
}

// The visible area: a window without size is no area at all, and near the
// south-west corner the first row and column stay 0 however far the area
// reaches; far past the north-east edge the last ones stay on the map.
TEST_F(MapView, VisibleAreaStaysOnTheMap) {
    mc._wm_size(0, 0);
    EXPECT_FALSE(mc.setPutArea());
    mc._wm_size(H, W);
    view(0, 0, 200);
    mc.setPutArea();
    EXPECT_EQ(mc.m_iPFY, 0);
    EXPECT_EQ(mc.m_iPFX, 0);
    EXPECT_GE(Map::m_rfy, 0);
    EXPECT_GE(Map::m_rfx, 0);
    view(Map::getRYMax() + 100000, Map::getRXMax() + 100000, 12);
    mc.setPutArea();
    EXPECT_LE(mc.m_iPTY, Map::m_puy - 1);
    EXPECT_LE(mc.m_iPTX, Map::m_pux - 1);
    EXPECT_GE(mc.m_iPFY, 0);
    // In the 2D view the area covers the window at every zoom.
    for (int32_t z : {12, 60, 300}) {
        view(12800, 12800, z);
        mc.setPutArea();
        const int32_t need = (W / 2) / B() + 1;
        EXPECT_LE(mc.m_iPFX * 8, 128 - std::min(need, 128)) << z;
        EXPECT_GE((mc.m_iPTX + 1) * 8, std::min(128 + need, Map::m_mx)) << z;
    }
}

// Culling by the visible area draws exactly what a paint of every record
// draws, while the put list holds only the track in view.
TEST_F(MapView, CullingDrawsWhatAFullPaintDraws) {
    lay(MainCanvas::TrackTool::Ground, 5000, 3000, 5000, 9000);
    lay(MainCanvas::TrackTool::Viaduct, 3000, 6000, 9000, 6000);
    lay(MainCanvas::TrackTool::Ground, 20000, 20000, 24000, 24000); // far to the north-east
    ASSERT_TRUE(mc.buyTrain_main(3, 3, 0));
    mc.m_sdwa[sdwa::cursorZ] = kZ;
    mc.m_sdwa[sdwa::cursorRY] = 5000;
    mc.m_sdwa[sdwa::cursorRX] = 7000;
    ASSERT_TRUE(mc.placeTrain(Train::toIndex(0), 0, 1));
    for (int32_t mode : {1, 0}) {
        for (int32_t z : {24, 60}) {
            mc.m_sba[sba::viewMode] = static_cast<int8_t>(mode);
            view(5000, 6000, z);
            mc.m_bCullPutArea = true;
            paint();
            const std::vector<uint32_t> culled(g.pixels(), g.pixels() + W * H);
            const size_t inList = Rail::m_iaPutList.size() / 12;
            mc.m_bCullPutArea = false;
            paint();
            const std::vector<uint32_t> full(g.pixels(), g.pixels() + W * H);
            mc.m_bCullPutArea = true;
            EXPECT_EQ(culled, full) << "mode " << mode << " divisor " << z;
            EXPECT_LT(inList, static_cast<size_t>(Rail::count())) << z;
            EXPECT_GT(inList, 0u);
        }
    }
}

// The paint only reads the game: every column of the trains, travelers,
// sections and track is the same after it.
TEST_F(MapView, PaintLeavesTheModelAlone) {
    lay(MainCanvas::TrackTool::Ground, 5000, 3000, 5000, 9000);
    ASSERT_TRUE(mc.buyTrain_main(3, 2, 0));
    mc.m_sdwa[sdwa::cursorZ] = kZ;
    mc.m_sdwa[sdwa::cursorRY] = 5000;
    mc.m_sdwa[sdwa::cursorRX] = 6000;
    ASSERT_TRUE(mc.placeTrain(Train::toIndex(0), 0, 1));
    mc.advanceTrain(20000);
    view(5000, 6000, 24);
    mc.renewTrainPositions();
    mc.setPutArea();
    mc.renewRailPutList();
    // The cars' columns as the track lists give them (what saving and
    // drawing read out of the lists).
    for (int32_t ti = 0; ti < Train::size(); ++ti)
        Train::syncCars(ti);
    std::vector<int64_t> odometers;
    for (const TrainPath& p : TrainPath::all)
        odometers.push_back(p.H);
    const auto ari = Train_rs::m_ari;
    const auto arp = Train_rs::m_arp;
    const auto nf = Train::m_NF;
    const auto hs = Heisoku::m_ti;
    const auto fy = Rail::m_iFY;
    const auto di = Traveler::m_swDI;
    const auto la = std::vector<int64_t>(mc.m_la, mc.m_la + 20);
    for (int32_t mode : {0, 1}) {
        mc.m_sba[sba::viewMode] = static_cast<int8_t>(mode);
        g.lock();
        mc.paintScreen(g);
        g.unlock(false);
    }
    std::vector<int64_t> after;
    for (const TrainPath& p : TrainPath::all)
        after.push_back(p.H);
    EXPECT_EQ(after, odometers);
    EXPECT_EQ(Train_rs::m_ari, ari);
    EXPECT_EQ(Train_rs::m_arp, arp);
    EXPECT_EQ(Train::m_NF, nf);
    EXPECT_EQ(Heisoku::m_ti, hs);
    EXPECT_EQ(Rail::m_iFY, fy);
    EXPECT_EQ(Traveler::m_swDI, di);
    EXPECT_EQ(std::vector<int64_t>(mc.m_la, mc.m_la + 20), la);
}

// A train left on a rail that is gone is taken off by the tick before the
// picture is asked for, not by drawing it: a window that never paints
// leaves no train on missing track.
TEST_F(MapView, TrainOnAVanishedRailLeavesTheTrackOnTheTickSide) {
    lay(MainCanvas::TrackTool::Ground, 5000, 3000, 5000, 9000);
    ASSERT_TRUE(mc.buyTrain_main(3, 2, 0));
    const int32_t ti = Train::toIndex(0);
    mc.m_sdwa[sdwa::cursorZ] = kZ;
    mc.m_sdwa[sdwa::cursorRY] = 5000;
    mc.m_sdwa[sdwa::cursorRX] = 6000;
    ASSERT_TRUE(mc.placeTrain(ti, 0, 1));
    // The rail goes without telling the trains (as no act of the game does).
    const auto observers = Rail::observers;
    Rail::observers.clear();
    Rail::erase(Train::headRail(ti) & Rail::kMask);
    Rail::observers = observers;
    ASSERT_TRUE(Train::isArrange(ti));
    mc.prePaint();
    EXPECT_FALSE(Train::isArrange(ti));
}

// The track diagram: black ground, track as a 3-pixel line in white,
// platforms as a white band beside it, no mesh colours.
TEST_F(MapView, TrackDiagram) {
    lay(MainCanvas::TrackTool::Ground, 5000, 6000, 5000, 9000);
    lay(MainCanvas::TrackTool::Viaduct, 5500, 9500, 8000, 9500);
    ASSERT_TRUE(mc.buildForm(false, kZ, 5000, 6500, 5000, 7500).done);
    mc.m_sba[sba::viewMode] = 0;
    mc.m_sba[sba::showGrid] = 0;         // no grid lines
    mc.m_sba[sba::showStationNames] = 0; // nor the name of the platform's station
    view(6000, 8000, 24);
    paint();
    const int32_t x = sx(8500), y = py(5000);
    ASSERT_EQ(x, 400);
    ASSERT_EQ(y, 399);
    EXPECT_EQ(at(x, y), 0xFFFFFF);
    EXPECT_EQ(at(x, y - 1), 0xFFFFFF);
    EXPECT_EQ(at(x, y + 1), 0xFFFFFF);
    EXPECT_EQ(at(x, y - 3), 0x000000);
    EXPECT_EQ(at(x, y + 3), 0x000000);
    // The platform: offset 2B/5 = 6 px to the left of its direction (north
    // for an eastward piece), width B/2 = 8 made odd: 9.
    EXPECT_EQ(countColour(0xFFFFFF, sx(7000), y - 14, sx(7000) + 1, y - 1), 9);
    EXPECT_EQ(at(sx(7000), y - 6), 0xFFFFFF);
    // The viaduct: black, white, black bands of 13, 9 and 7 columns, then
    // the white 3-pixel line.
    const int32_t vx = sx(9500), vy = py(6500);
    for (int32_t d : {-1, 0, 1, -4, 4})
        EXPECT_EQ(at(vx + d, vy), 0xFFFFFF) << d;
    for (int32_t d : {-3, -2, 2, 3})
        EXPECT_EQ(at(vx + d, vy), 0x000000) << d;
    // No meshes: the ground beside the track is black.
    EXPECT_EQ(at(sx(8000), py(7000)), 0x000000);
}

// The traveler window names the stations of a journey by train only, and
// only stations that exist; a road journey's legs are route numbers.
TEST_F(MapView, TravelerWindowNamesOnlyStationsOfTrainJourneys) {
    const int32_t a = Station::add(false, 40, 40), b = Station::add(false, 40, 80);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    const int32_t walk = Transfer::add(Transfer::kWalkStation, 38, 40, 40, 40, std::vector<int32_t>{1});
    const int32_t train =
        Transfer::add(Transfer::kTrain, 40, 40, 40, 80, a + Transfer::kStationLeg, b + Transfer::kStationLeg);
    // Route numbers past 16384 would read as stations up to 16383.
    const int32_t road = Transfer::add(Transfer::kRoad, 40, 40, 40, 80, std::vector<int32_t>{16390, 16391});
    ASSERT_GE(walk, 0);
    ASSERT_GE(train, 0);
    ASSERT_GE(road, 0);
    const int32_t byTrain = Destination::add(38, 40, 42, 80, {walk, train});
    const int32_t byRoad = Destination::add(38, 41, 42, 81, {walk, road});
    ASSERT_GE(byTrain, 0);
    ASSERT_GE(byRoad, 0);
    const int32_t u1 = Traveler::add(byTrain, -1000, 3), u2 = Traveler::add(byRoad, -1000, 3);
    ASSERT_GE(u1, 0);
    ASSERT_GE(u2, 0);

    const std::vector<J_String> t = MainCanvas::travelerPrmLines(u1);
    ASSERT_EQ(t.size(), 7u);
    EXPECT_EQ(t[0].toUtf8(), "(40,38)");
    EXPECT_EQ(t[1].toUtf8(), Station::getName(a).toUtf8());
    EXPECT_EQ(t[2].toUtf8(), Station::getName(b).toUtf8());
    EXPECT_EQ(t[3].toUtf8(), "(80,42)");
    EXPECT_TRUE(t[4].isEmpty());

    const std::vector<J_String> r = MainCanvas::travelerPrmLines(u2);
    ASSERT_EQ(r.size(), 7u);
    EXPECT_EQ(r[1].toUtf8(), "(81,42)");
    for (size_t k = 2; k < 7; ++k)
        EXPECT_TRUE(r[k].isEmpty()) << k;

    EXPECT_TRUE(MainCanvas::travelerPrmLines(-1).empty());
}

// The colour rules of the labels and the read-outs.
TEST(MapViewRules, ColoursAndReadOuts) {
    struct Load {
        int32_t r, colour;
    };
    for (const Load& c : {Load{0, 0x0000FF}, Load{63, 0xFCFCFF}, Load{64, 0xFFFFFF}, Load{127, 0xFFFF03},
                          Load{128, 0xFFFE00}, Load{255, 0xFF0000}, Load{300, 0xFF0000}})
        EXPECT_EQ(MainCanvas::getLoadColor(c.r), c.colour) << c.r;
    struct Metres {
        int32_t dm;
        bool decimal;
        const char* text;
    };
    for (const Metres& c : {Metres{-5, true, "-0.5"}, Metres{-15, true, "-1.5"}, Metres{80, true, "8.0"},
                            Metres{12345, false, "1234"}, Metres{12345, true, "1234.5"}})
        EXPECT_EQ(MainCanvas::metresText(c.dm, c.decimal), c.text) << c.dm;
    // Rail classes by speed: 0x808000 | ((s * 0x30810 + 0x1E7DFF) & 0x7F7FFF).
    EXPECT_EQ(MainCanvas::getRailColor_spd(11), 0x808000 | ((11 * 0x30810 + 0x1E7DFF) & 0x7F7FFF));
    EXPECT_EQ(MainCanvas::getClrR(0x123456), 0x12);
    EXPECT_EQ(MainCanvas::getClrG(0x123456), 0x34);
    EXPECT_EQ(MainCanvas::getClrB(0x123456), 0x56);
    // Map types: houses lighten to blue, offices to red, level by level.
    EXPECT_EQ(MainCanvas::getMapTypColor(25), 0xBBBBFF);
    EXPECT_EQ(MainCanvas::getMapTypColor(36), 0xBBBBFF - 11 * 0x111100);
    EXPECT_EQ(MainCanvas::getMapTypColor(48), 0xFFBBBB - 11 * 0x1111);
    EXPECT_EQ(MainCanvas::getMapTypColor(13), 0xAAAAAA);
    EXPECT_EQ(MainCanvas::getMapTypColor(7), -1);
}

// The map fills thousands of polygons a paint with exact integer steps;
// they must set the pixels the centre rule sets, computed here the plain
// way: every row's crossings at its centre in floating point, sorted, and
// filled in pairs from ceil(x - 0.5).
TEST(PolygonFill, StepsGiveThePixelsOfTheCentreRule) {
    constexpr int32_t w = 120, h = 90;
    Graphics fast, plain;
    fast._wm_size(h, w);
    plain._wm_size(h, w);
    fast.lock();
    plain.lock();
    uint32_t seed = 7;
    auto rnd = [&](int32_t n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int32_t>((seed >> 8) % static_cast<uint32_t>(n));
    };
    for (int32_t shape = 0; shape < 400; ++shape) {
        int32_t n = 3 + rnd(6);
        int32_t xs[8], ys[8];
        for (int32_t i = 0; i < n; ++i) {
            xs[i] = rnd(w + 40) - 20;
            ys[i] = rnd(h + 40) - 20;
        }
        if (shape % 4 == 0) { // an upright rectangle, as track along a row or column gives
            n = 4;
            xs[1] = xs[0];
            ys[2] = ys[1];
            xs[3] = xs[2];
            ys[3] = ys[0];
            if (shape % 8 == 0) { // and starting along a row
                std::swap(xs[1], xs[3]);
                std::swap(ys[1], ys[3]);
            }
        }
        fast.setColor(shape + 1);
        fast.fillPolygon(xs, ys, n);
        plain.setColor(shape + 1);
        for (int32_t py = 0; py < h; ++py) {
            const double yc = py + 0.5;
            std::vector<double> cross;
            for (int32_t i = 0; i < n; ++i) {
                const int32_t j = (i + 1) % n;
                const double ya = ys[i], yb = ys[j];
                if (ya == yb || yc < std::min(ya, yb) || yc >= std::max(ya, yb)) continue;
                cross.push_back(xs[i] + (yc - ya) * (double(xs[j]) - xs[i]) / (yb - ya));
            }
            std::sort(cross.begin(), cross.end());
            for (size_t k = 0; k + 1 < cross.size(); k += 2)
                for (int32_t x = static_cast<int32_t>(std::ceil(cross[k] - 0.5));
                     x < static_cast<int32_t>(std::ceil(cross[k + 1] - 0.5)); ++x)
                    plain.setPixel(x, py);
        }
        ASSERT_TRUE(std::equal(fast.pixels(), fast.pixels() + w * h, plain.pixels())) << "shape " << shape;
    }
}

} // namespace
