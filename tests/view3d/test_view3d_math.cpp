// The 3D views' arithmetic and models without a display: projection, light
// of the day, colour rules, the model table, texture decoding and the
// ground tiles the tick builds.
#include <gtest/gtest.h>

#include "game/MainCanvas.h"
#include "game/Sub.h"
#include "land/Map.h"
#include "platform/MemoryPlatform.h"
#include "rail/Rail.h"
#include "view2d/BMP.h"
#include "view3d/Models3D.h"
#include "view3d/View3D.h"
#include "view3d/View3DState.h"

#include <cmath>

namespace {

// Checks the 3D code by numbers alone. The projection tests compare window points with hand-worked
// ones and carry them back, the model tests compare extents, surfaces and normals, and the texture
// test decodes a bitmap that bmp24 builds in memory. The ground tests share the GroundTiles
// fixture: a test edits the map, calls checkPutObj, and only then reads the slot of the area it
// changed. Map is reached through static calls, so its contents outlive one fixture and SetUp has
// to write them anew.
TEST(Projection, PerspectiveHasThirtyDegreesAndItsNearAndFarPlanes) {
    const math3d::Viewport vp{0, 0, 400, 300};
    // The 30 degrees are the vertical field. The width follows from the aspect 4/3, so the right
    // edge is reached at 4/3 of the sideways offset that reaches the top edge.
    const math3d::Mat4 proj = math3d::perspective(30, 400.0 / 300.0, 250, 10000);
    // Eye at the origin looking along +x, z up.
    const math3d::Mat4 view = math3d::lookAt(0, 0, 0, 1, 0, 0, 0, 0, 1);
    double o[3];
    const double t15 = std::tan(15.0 * std::numbers::pi / 180.0);
    // wx and wy are the expected window coordinates, with wy counted upwards from the bottom. A
    // depth of -1 means the depth is not compared; on the near plane it must be 0 and on the far
    // plane 1.
    struct Case {
        double x, y, z, wx, wy, depth;
    } cases[] = {
        {1000, 0, 0, 200, 150, -1},                   // on the axis: the window centre
        {1000, 0, 1000 * t15, 200, 300, -1},          // half the field up: the top edge
        {1000, -1000 * t15 * 4 / 3, 0, 400, 150, -1}, // the aspect widens it
        {250, 0, 0, 200, 150, 0},                     // on the near plane
        {10000, 0, 0, 200, 150, 1},                   // on the far plane
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(math3d::project(c.x, c.y, c.z, view, proj, vp, o));
        EXPECT_NEAR(o[0], c.wx, 1e-6) << c.x << " " << c.y << " " << c.z;
        EXPECT_NEAR(o[1], c.wy, 1e-6);
        if (c.depth >= 0) {
            EXPECT_NEAR(o[2], c.depth, 1e-9);
        }
        // The window point just computed, with its depth, must lead back to the same world point.
        // This holds unproject to being the inverse of project under the same matrices and
        // viewport.
        double back[3];
        ASSERT_TRUE(math3d::unproject(o[0], o[1], o[2], view, proj, vp, back));
        EXPECT_NEAR(back[0], c.x, 1e-3);
        EXPECT_NEAR(back[1], c.y, 1e-3);
        EXPECT_NEAR(back[2], c.z, 1e-3);
    }
    // With the eye at x = 0 looking along +x, this point has no place in the window. The false
    // result is what keeps a caller from using a mirrored position.
    EXPECT_FALSE(math3d::project(-10, 0, 0, view, proj, vp, o)); // behind the eye
}

TEST(Projection, QuarterViewCameraLooksDownAtThirtyDegreesFromItsHeading) {
    MemoryPlatform platform;
    MainCanvas mc{platform};
    mc.m_sba[sba::viewMode] = 2;
    mc.m_swa[swa::zoom] = 12;
    mc.m_iVA = 8000;
    // The view position is kept in thousandths: 3600000 here is 3600 in the camera's units, and
    // the 80000 in m_lMCZ is the height 80 used for the projected centre below.
    mc.m_la[la::viewFineY] = 3200000;
    mc.m_la[la::viewFineX] = 3600000;
    mc.m_lMCZ = 80000;
    for (int16_t heading : {45, 135, 225, 315}) {
        mc.m_swa[swa::heading] = heading;
        const view3d::Camera c = view3d::computeCamera(mc, 640, 480);
        const double a = heading * std::numbers::pi / 180;
        // The eye stands off from the view centre along the heading, 13856 units away on the
        // ground. At heading 45 that is about 9797.7 on both axes.
        EXPECT_NEAR(c.eye[0] - 3600, std::cos(a) * 13856, 1e-6);
        EXPECT_NEAR(c.eye[1] - 3200, std::sin(a) * 13856, 1e-6);
        // The rise from target to eye over the ground distance gives the angle. A rise of 8000
        // over 13856 is 30.0007 degrees, which is why the tolerance is 0.01 and not tighter.
        EXPECT_NEAR(std::atan2(c.eye[2] - c.target[2], 13856) * 180 / std::numbers::pi, 30, 0.01);
        // The height of the view is zoom times 120, here 1440, and the width is scaled by the
        // window's aspect to 1920, so that the picture is not stretched.
        EXPECT_EQ(c.ew, 12 * 120 * 640 / 480);
        EXPECT_EQ(c.eh, 12 * 120);
        // The view centre is the window centre.
        double o[3];
        ASSERT_TRUE(math3d::project(3600, 3200, 80, c.view, c.proj, c.vp, o));
        EXPECT_NEAR(o[0], 320, 1e-6);
        EXPECT_NEAR(o[1], 240, 1e-6);
    }
}

TEST(Light, FollowsTheTimeOfDay) {
    // The result is 7776000000, exactly 90 days of 86400000 ms, so adding hours times 3600000
    // gives the wanted time of day.
    const int64_t day = 7808400000 - 9 * 3600000; // a midnight
    // A -1 for ambient or directional skips that comparison; the direction and the colour are
    // compared for all the rows.
    struct Case {
        int hour;
        float ambient, directional, dirX;
        int32_t color;
    } cases[] = {
        {12, 2.5f, 1.0f, 0.0f, 0xFFFFFF}, {2, 1.5f, 0.0f, -10.0f, 0xFFFFFF}, {17, -1, -1, 5.0f, 0xFFC387},
        {15, -1, -1, 3.0f, 0xFFFFFF},     {19, -1, -1, 7.0f, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        const view3d::DayLight l = view3d::dayLight(day + int64_t{c.hour} * 3600000);
        SCOPED_TRACE(c.hour);
        if (c.ambient >= 0) {
            EXPECT_NEAR(l.ambient, c.ambient, 1e-6);
        }
        if (c.directional >= 0) {
            EXPECT_NEAR(l.directional, c.directional, 1e-6);
        }
        // The x part of the direction is the hour minus 12: 2 o'clock gives -10, noon 0 and 17
        // o'clock 5. The other two parts stay at 2 and -3.
        EXPECT_NEAR(l.dir[0], c.dirX, 1e-6);
        EXPECT_EQ(l.dir[1], 2);
        EXPECT_EQ(l.dir[2], -3);
        EXPECT_EQ(l.color, c.color);
    }
}

TEST(Colours, RailSpeedClassesAndLoads) {
    // The mask clears the top bit of red and green and the OR sets it again, so both stay at 128
    // or more whatever the speed class. Class 0 gives 0x9EFDFF.
    EXPECT_EQ(MainCanvas::getRailColor_spd(0), 0x808000 | (1998335 & 0x7F7FFF));
    EXPECT_EQ(MainCanvas::getRailColor_spd(3), 0x808000 | ((3 * 198672 + 1998335) & 0x7F7FFF));
    EXPECT_EQ(MainCanvas::getLoadColor(0), 255);
    // Loads up to 63 climb from blue towards white: 63 gives 0xFCFCFF, and 64 is full white. High
    // loads keep red full and lose green: 200 gives 255 - 200 = 55, times 512, so 0xFF6E00.
    EXPECT_EQ(MainCanvas::getLoadColor(63), 63 * 0x40400 + 255);
    EXPECT_EQ(MainCanvas::getLoadColor(64), 0xFFFFFF);
    EXPECT_EQ(MainCanvas::getLoadColor(200), 55 * 512 + 0xFF0000);
    EXPECT_EQ(view3d::groundColor(7), 0x666666);
    EXPECT_EQ(view3d::groundColor(15), 0x77AA22);
    EXPECT_EQ(view3d::groundColor(30), 0x99CC66);
    EXPECT_EQ(view3d::groundColor(44), 0xBBBBBB);
}

// --- models -------------------------------------------------------------------

TEST(Models, EveryShapeHasItsExtentAndSurface) {
    Models3D m;
    m.setPrimitiveBuilding(true);
    m.setPrimitiveCursor(100);
    // An extent holds the three minima and then the three maxima. The station box, -40, -40, 0 to
    // 40, 40, 39, therefore has the size 80, 80, 39.
    auto size = [](const std::array<int32_t, 6>& e) {
        return std::array<int32_t, 3>{e[3] - e[0], e[4] - e[1], e[5] - e[2]};
    };
    struct Row {
        const char* name;
        std::array<int32_t, 6> extent;
        std::array<int32_t, 3> size; // used when extent is all zero
        bool textured;
    };
    // The table takes bare pointers out of the owners in m, so it has to be filled after both
    // set-up calls and is valid only while m keeps those primitives.
    const std::pair<Row, const Primitive*> prims[] = {
        {{"station box", {-40, -40, 0, 40, 40, 39}, {}, false}, m.m_prStBuild.get()},
        {{"platform", {-50, -55, 0, 50, -11, 49}, {}, true}, m.m_prPlatform.get()},
        {{"yard", {-50, -24, 10, 50, -16, 12}, {}, false}, m.m_prYard.get()},
        {{"rails", {}, {100, 14, 2}, false}, m.m_prRail1.get()},
        {{"bed", {}, {100, 38, 1}, false}, m.m_prRail2.get()},
        {{"viaduct deck", {}, {100, 54, 8}, false}, m.m_prRailE.get()},
        {{"cutting", {}, {100, 56, 54}, false}, m.m_prRailH.get()},
        {{"tunnel", {}, {100, 56, 56}, false}, m.m_prRailT.get()},
        {{"pier", {-5, -23, -100, 5, 23, -1}, {}, false}, m.m_prPier.get()},
        {{"signal post", {}, {1, 7, 49}, false}, m.m_prSignalW.get()},
        {{"train body 0", {-96, -14, 11, 96, 14, 38}, {}, true}, m.m_praTrain[0].get()},
        {{"train body 3", {-96, -15, 11, 96, 15, 38}, {}, true}, m.m_praTrain[3].get()},
        {{"underframe", {-94, -12, 3, 94, 12, 11}, {}, false}, m.m_prTrainT.get()},
        {{"sea", {0, 0, -20, 800, 800, -20}, {}, false}, m.m_prSea.get()},
        {{"people", {}, {6, 6, 15}, false}, m.m_prPeople.get()},
        {{"car", {}, {40, 16, 9}, false}, m.m_prCar.get()},
        {{"arrow", {-50, -40, 60, 100, 40, 60}, {}, false}, m.m_prArrow.get()},
    };
    for (const auto& [row, p] : prims) {
        SCOPED_TRACE(row.name);
        ASSERT_NE(p, nullptr);
        const auto e = p->extent();
        // An all-zero extent marks a row that fixes only the size, so the shape's position is left
        // open there.
        if (row.extent != std::array<int32_t, 6>{})
            EXPECT_EQ(e, row.extent);
        else
            EXPECT_EQ(size(e), row.size);
        EXPECT_EQ(p->hasTexture(), row.textured);
    }
    // Building models by map type: size and surface.
    const struct {
        // slot is the place in m_modelBuilding. For the types 25 to 39 listed here it is the type
        // minus 25, so 37 gives 12, while type 4 sits at 24. A texture of -1 stands for a model
        // without one.
        int32_t type, slot;
        std::array<int32_t, 3> size;
        int32_t texture;
    } buildings[] = {
        {25, 0, {64, 48, 54}, 4},   {26, 1, {98, 50, 51}, -1}, {27, 2, {100, 76, 100}, 5},
        {37, 12, {51, 49, 24}, -1}, {38, 13, {87, 59, 29}, 6}, {39, 14, {100, 90, 100}, 7},
        {4, 24, {99, 99, 8}, 8},
    };
    for (const auto& b : buildings) {
        SCOPED_TRACE(b.type);
        EXPECT_EQ(buildingModelIndex(b.type), b.slot);
        EXPECT_EQ(buildingTexture(b.type), b.texture);
        const Model* model = m.m_modelBuilding[static_cast<size_t>(b.slot)].get();
        ASSERT_NE(model, nullptr);
        const auto e = model->extent();
        EXPECT_EQ(size(e), b.size);
        // A model is a group of primitives, and they must agree: one with a texture in an
        // untextured model, or the reverse, fails here.
        for (const auto& p : model->m_gr.m_oa)
            EXPECT_EQ(p->hasTexture(), b.texture >= 0);
    }
    // The stacked types have no model of their own.
    for (int32_t t : {28, 36, 40, 48})
        EXPECT_EQ(buildingModelIndex(t), -1);
}

TEST(Models, ShadingDecidesWhichPrimitivesAShapeGoesTo) {
    PolyList p;
    // The two -1 colours leave out their faces, so four of the box's six faces remain and size()
    // below is 4.
    p.box(0, 0, 0, 10, 10, 10, -1, 0x123456, -1); // four shaded sides only
    const Model shaded(p, true), flat(p, false);
    EXPECT_FALSE(shaded.m_prQN);
    ASSERT_TRUE(shaded.m_prQP);
    EXPECT_EQ(shaded.m_prQP->size(), 4);
    EXPECT_TRUE(shaded.m_prQP->hasNormals());
    EXPECT_FALSE(flat.m_prQP);
    ASSERT_TRUE(flat.m_prQN);
    EXPECT_FALSE(flat.m_prQN->hasNormals());
    // Face normals point out of the box, length 4096.
    const std::vector<int32_t>& n = shaded.m_prQP->m_normal;
    // Normals are stored as three integers per face, with 4096 standing for length 1. The first
    // face looks along -y and the second along +x; a reversed corner order would flip these signs.
    EXPECT_EQ((std::vector<int32_t>{n[0], n[1], n[2]}), (std::vector<int32_t>{0, -4096, 0}));
    EXPECT_EQ((std::vector<int32_t>{n[3], n[4], n[5]}), (std::vector<int32_t>{4096, 0, 0}));
}

// --- textures ------------------------------------------------------------------

std::vector<uint8_t> bmp24(int32_t w, int32_t h, const std::function<int32_t(int32_t, int32_t)>& px) {
    // A bitmap row takes a multiple of four bytes. A width of 5 needs 15 bytes and gets 16; the
    // width of 100 used below needs 300 and gets no padding.
    const int32_t stride = (w * 3 + 3) / 4 * 4;
    // The 54 bytes are the 14 of the file header and the 40 of the info header. Zero filling
    // covers the header fields not set below and any row padding.
    std::vector<uint8_t> b(54 + static_cast<size_t>(stride) * h, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, static_cast<uint32_t>(b.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(w));
    put32(22, static_cast<uint32_t>(h));
    b[26] = 1;
    b[28] = 24;
    for (int32_t y = 0; y < h; ++y) // rows bottom-up
        for (int32_t x = 0; x < w; ++x) {
            // The file starts with the bottom row, while px counts from the top. For h = 60, file
            // row 0 asks for picture row 59.
            const int32_t c = px(x, h - 1 - y);
            const size_t at = 54 + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 3;
            // Bytes go out as blue, green, red, the order of a 24-bit bitmap, although c is
            // 0xRRGGBB.
            b[at] = static_cast<uint8_t>(c);
            b[at + 1] = static_cast<uint8_t>(c >> 8);
            b[at + 2] = static_cast<uint8_t>(c >> 16);
        }
    return b;
}

TEST(Textures, OddSizesRoundUpWithThePictureAtTheTopAndKeyedBlackClear) {
    const auto bytes = bmp24(100, 60, [](int32_t x, int32_t y) { return (x + y) % 2 ? 0x000000 : 0x00FF00; });
    const BMP bmp(bytes);
    ASSERT_TRUE(bmp.isValid()) << bmp.error();
    TexturePixels px;
    // This is the colour key: pixels of exactly this black come out with alpha 0, and the green
    // ones keep 255.
    const int32_t tc[3] = {0, 0, 0};
    ASSERT_TRUE(decodeTexture(bmp, tc, nullptr, px));
    // Both sides grow to the next power of two, 100 to 128 and 60 to 64, which leaves 28 columns
    // and 4 rows unused.
    EXPECT_EQ(px.w, 128);
    EXPECT_EQ(px.h, 64);
    // Rows in rgba run bottom-up, so picture row r lies at row 63 - r. Row 59 is at 4, and rows 0
    // to 3 are the unused ones.
    auto texel = [&](int32_t x, int32_t glRow) {
        const uint8_t* p = &px.rgba[(static_cast<size_t>(glRow) * 128 + x) * 4];
        return std::array<int, 4>{p[0], p[1], p[2], p[3]};
    };
    // Picture row 0 (its top) is the texture's top row.
    EXPECT_EQ(texel(0, 63), (std::array<int, 4>{0, 255, 0, 255}));
    EXPECT_EQ(texel(1, 63), (std::array<int, 4>{0, 0, 0, 0}));
    EXPECT_EQ(texel(0, 4), (std::array<int, 4>{0, 0, 0, 0})); // picture row 59, x 0: black
    EXPECT_EQ(texel(1, 4), (std::array<int, 4>{0, 255, 0, 255}));
    EXPECT_EQ(texel(0, 3), (std::array<int, 4>{0, 0, 0, 0}));    // below the picture: zero
    EXPECT_EQ(texel(100, 63), (std::array<int, 4>{0, 0, 0, 0})); // right of it: zero
    // A damaged file is refused, not read.
    auto bad = bytes;
    // The cut leaves the header and two pixels, so the header still announces 100 x 60 pixels that
    // are no longer there.
    bad.resize(60);
    EXPECT_FALSE(decodeTexture(BMP(bad), nullptr, nullptr, px));
}

// --- ground tiles made by the tick ------------------------------------------------

class GroundTiles : public ::testing::Test {
  protected:
    // Must stay declared before mc, which is built from it; members are destroyed in reverse
    // order, so the platform also goes last.
    MemoryPlatform platform;
    MainCanvas mc{platform};
    void SetUp() override {
        mc.clearRailTables();
        mc.m_swa[swa::gridUnit] = 10;
        mc.setMeshSize(100);
        ASSERT_TRUE(mc.setMapSize(64, 64));
        mc.m_bEmptyLand = true;
        mc.createMap(Sub::m_iBY, Sub::m_iBX);
        // Overwrites what createMap has put there, so that a test sees only the meshes it changes
        // itself.
        for (int32_t y = 0; y < 64; ++y)
            for (int32_t x = 0; x < 64; ++x)
                Map::setTyp(y, x, Map::kVacantLot);
        mc.m_iState = screen::game;
        mc.m_sba[sba::viewMode] = 3;
        mc.m_sba[sba::terrainShading] = 1;
        mc.m_swa[swa::zoom] = 6;
        mc.m_swa[swa::heading] = 315;
        mc.m_iWndW = 320;
        mc.m_iWndH = 240;
        // 3200000 is 3200 units, and with meshes of 100 the view centre is mesh 32, 32. The tests
        // edit meshes close to it.
        mc.m_la[la::viewFineY] = 3200000;
        mc.m_la[la::viewFineX] = 3200000;
        mc.m_view3d->active = true; // as after a first frame in a window
    }
    void TearDown() override { mc.clearRailTables(); }
    // Areas whose indexes differ by a multiple of kGroundSlots share one slot. The reference is to
    // the live slot, so it shows a tile renewed by a later checkPutObj.
    const GroundSlot& slotOf(int32_t my, int32_t mx) {
        return mc.m_view3d->slots[static_cast<size_t>(Map::putAreaIndex(my, mx) % MainCanvas::kGroundSlots)];
    }
    // Corner heights of mesh (my, mx) in its tile.
    std::array<int32_t, 4> corners(int32_t my, int32_t mx) {
        const GroundSlot& g = slotOf(my, mx);
        // A tile covers 8 x 8 meshes, with four corners of three coordinates each, so 12 integers
        // per mesh. Mesh (32, 33) starts at 12 and its heights are at 14, 17, 20 and 23.
        const size_t i = static_cast<size_t>((my % 8) * 8 + mx % 8) * 12;
        return {g.ground->m_vertex[i + 2], g.ground->m_vertex[i + 5], g.ground->m_vertex[i + 8],
                g.ground->m_vertex[i + 11]};
    }
};

TEST_F(GroundTiles, CuttingsAndRiversLieBelowAndSlopesTiltTheNormal) {
    mc.setMapTyp(32, 33, Map::kCutting);
    mc.setMapTyp(32, 34, Map::kRiver);
    Map::setSLv(31, 36, 130); // the south-west corner of mesh (31, 36) raised 5 m
    mc.checkPutObj();
    const int32_t z = Map::kDefaultHeight;
    EXPECT_EQ(corners(32, 32), (std::array<int32_t, 4>{z, z, z, z}));
    EXPECT_EQ(corners(32, 33), (std::array<int32_t, 4>{z - 58, z - 58, z - 58, z - 58}));
    EXPECT_EQ(corners(32, 34), (std::array<int32_t, 4>{z - 20, z - 20, z - 20, z - 20}));
    const GroundSlot& g = slotOf(32, 32);
    EXPECT_EQ(g.ground->m_color[0], view3d::groundColor(Map::kVacantLot));
    EXPECT_EQ((std::vector<int32_t>(g.ground->m_normal.begin(), g.ground->m_normal.begin() + 3)),
              (std::vector<int32_t>{0, 0, 4096}));
    // Mesh (31, 36): its south-west corner up. The face normal comes from
    // the first three corners (south-west, south-east, north-east), so it
    // leans east only.
    const GroundSlot& s = slotOf(31, 36);
    // There is one normal per mesh here, not one per corner: (7 * 8 + 4) * 3 = 180 for this mesh.
    const size_t n = static_cast<size_t>((31 % 8) * 8 + 36 % 8) * 3;
    EXPECT_GT(s.ground->m_normal[n], 0);
    EXPECT_EQ(s.ground->m_normal[n + 1], 0);
    EXPECT_GT(s.ground->m_normal[n + 2], 0);
    // The parts are whole numbers, so rounding moves the length slightly away from 4096.
    EXPECT_NEAR(std::hypot(s.ground->m_normal[n], s.ground->m_normal[n + 2]), 4096, 2);
}

TEST_F(GroundTiles, PaddyFieldsOnlyOnLevelGroundAndStackedStoreys) {
    for (int32_t x = 32; x < 36; ++x)
        mc.setMapTyp(33, x, Map::kRiceField);
    // The level belongs to one corner point, which neighbouring meshes share. Of the four rice
    // fields only (33, 32) and (33, 33) stay level, hence the two paddies expected below.
    Map::setSLv(34, 35, 100); // (33, 34) and (33, 35) slope
    mc.setMapTyp(34, 32, 30); // a house of five storeys
    mc.checkPutObj();
    const GroundSlot& g = slotOf(33, 32);
    int32_t paddies = 0;
    const GroundSlot::Item* house = nullptr;
    for (const auto& it : g.items) {
        if (it.id == 24) {
            ++paddies;
            // Item positions count from the tile's own edge, and this tile begins at mesh 32. An x
            // of 150 would be mesh 33.
            const int32_t mx = static_cast<int32_t>(it.x) / 100 + 32, my = 33;
            float a = (mx % 2) ? 90.0f : 0.0f;
            // Paddies are turned by mesh so that neighbours differ: in the odd row 33, mesh 32
            // gets 270 degrees and mesh 33 gets 180.
            if (my % 2) a = 270.0f - a;
            EXPECT_EQ(it.a, a);
        }
        // Points into the slot's own list, so it may be used only until the next checkPutObj.
        if (it.id == 2) house = &it;
    }
    EXPECT_EQ(paddies, 2);
    ASSERT_NE(house, nullptr);
    EXPECT_EQ(house->storeys, 4);
    // A change of the area renews its tile; an unchanged one is kept.
    const auto before = g.ground;
    mc.checkPutObj();
    // The same pointer means that the second call did not build the tile again.
    EXPECT_EQ(g.ground, before);
    mc.setMapTyp(33, 32, Map::kForest);
    mc.checkPutObj();
    EXPECT_NE(g.ground, before);
}

} // namespace
