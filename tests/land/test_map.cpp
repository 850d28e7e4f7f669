#include <gtest/gtest.h>

#include <climits>

#include "land/SmallWorld.h"
#include "land/SubLand.h"
#include "runtime/KzJLib_packing.h"

namespace {

struct SizeCase {
    int32_t ms, my, mx;
    int32_t bms, by, bx;
};

// Block side and block counts for every mesh size, with partial blocks at the
// north and east edges.
TEST(MapSizes, BlocksForEveryMeshSize) {
    const SizeCase cases[] = {
        {400, 256, 256, 2, 128, 128}, {200, 256, 256, 4, 64, 64}, {100, 256, 256, 8, 32, 32},
        {50, 256, 256, 16, 16, 16},   {25, 256, 256, 32, 8, 8},   {25, 250, 100, 32, 8, 4},
        {400, 257, 3, 2, 129, 2},     {100, 8192, 8, 8, 1024, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ms << " dm, " << c.my << " x " << c.mx);
        Sub::init(c.my, c.mx, c.ms);
        ASSERT_TRUE(Map::init(c.my, c.mx, c.ms, 100));
        EXPECT_EQ(Map::m_bms, c.bms);
        EXPECT_EQ(Sub::m_iBM, c.bms);
        EXPECT_EQ(Sub::m_iBY, c.by);
        EXPECT_EQ(Sub::m_iBX, c.bx);
        EXPECT_EQ(Map::m_puy, (c.my + 7) / 8);
        EXPECT_EQ(Map::getRYMax(), c.my * c.ms);
    }
    Map::init(0, 0, 100, 100);
}

TEST_F(SmallWorld, PartialBlockAtTheNorthEastEdge) {
    makeWorld(25, 250, 100); // 32-mesh blocks: 7 full rows and a partial eighth
    EXPECT_EQ(Block::size(), 8 * 4);
    // The last mesh lies in the partial corner block, the last index.
    EXPECT_EQ(Block::index(249 / Map::m_bms, 99 / Map::m_bms), 31);
    EXPECT_EQ(Block::index(8, 0), -1);
    EXPECT_EQ(Block::index(0, 4), -1);
    // Its points count like any other block's.
    mc.setMapTyp(249, 99, Map::kHouse1 + 2);
    EXPECT_EQ(Block::getHP(31), 3);
    EXPECT_EQ(mc.getMapVal_myx(249, 99), 0);
    EXPECT_EQ(mc.getMapVal_myx(250, 99), -1);
}

TEST_F(SmallWorld, RefusedSizesLeaveAConsistentEmptyMap) {
    mc.setMeshSize(100);
    EXPECT_FALSE(mc.setMapSize(9000, 256));
    EXPECT_EQ(Map::m_my, 0);
    EXPECT_EQ(Sub::m_iBY * Sub::m_iBX, 0);
    EXPECT_EQ(Block::size(), 0);
    EXPECT_EQ(mc.m_sdwaMapIdx.size(), 0u);
    EXPECT_EQ(mc.getMapTyp(0, 0), -1);
    mc.setMapTyp(0, 0, 4); // ignored, no crash
    mc.setMeshSize(30);    // not a mesh size
    EXPECT_FALSE(mc.setMapSize(256, 256));
    mc.setMeshSize(100);
    EXPECT_TRUE(mc.setMapSize(256, 256));
    EXPECT_EQ(mc.m_sdwaMapIdx.size(), 256u * 256u);
}

TEST_F(SmallWorld, EmptyLandIsRiceFieldsWithTheCursorAtTheCentre) {
    EXPECT_EQ(mc.getMapTyp(0, 0), Map::kRiceField);
    EXPECT_EQ(mc.getMapTyp(63, 47), Map::kRiceField);
    EXPECT_EQ(mc.getMapIdx(10, 10), 0);
    EXPECT_EQ(mc.m_swa[swa::cursorY], 32);
    EXPECT_EQ(mc.m_swa[swa::cursorX], 24);
    EXPECT_EQ(mc.m_sdwa[sdwa::cursorRY], 3200);
    EXPECT_EQ(mc.m_sdwa[sdwa::cursorRX], 2400);
    EXPECT_EQ(Map::getZ(64, 48), 80);
}

// Conversions at both edges of the largest map, for every mesh size, with a
// zoom large enough that R times B passes 2^31.
TEST_F(SmallWorld, WindowConversionsAtTheMapEdges) {
    for (const int32_t ms : {400, 200, 100, 50, 25}) {
        SCOPED_TRACE(ms);
        mc.m_swa[swa::meshSize] = static_cast<int16_t>(ms);
        mc.m_swa[swa::mapHeight] = mc.m_swa[swa::mapWidth] = 8192;
        const int32_t rmax = 8192 * ms;
        mc.m_iWndH = 1201;
        mc.m_iWndW = 1600;
        mc.m_sdwa[sdwa::centreRY] = rmax / 2;
        mc.m_sdwa[sdwa::centreRX] = rmax / 2;
        mc.m_iBlockSize = 1000;
        const int32_t h2 = 1201 / 2, w2 = 800;
        EXPECT_EQ(mc.getMYfromRY(rmax - 1), 8191);
        EXPECT_EQ(mc.getMYfromRY(rmax), 8192);
        EXPECT_EQ(mc.getRYfromMYC(8191), rmax - ms + ms / 2);
        EXPECT_EQ(mc.getSYfromRY(rmax), 4096 * 1000 + h2);
        EXPECT_EQ(mc.getSXfromRX(0), -4096 * 1000 + w2);
        EXPECT_EQ(mc.getSYfromMY(8191), 4095 * 1000 + h2);
        EXPECT_EQ(mc.getRYfromSY(4096 * 1000 + h2), rmax);
        EXPECT_EQ(mc.getRXfromSX(-4096 * 1000 + w2), 0);
        for (const int32_t m : {0, 1, 4096, 8191}) {
            EXPECT_EQ(mc.getMYfromSY(mc.getSYfromMY(m)), m);
            EXPECT_EQ(mc.getMXfromSX(mc.getSXfromMX(m)), m);
            // P rows count from the top: the mesh's lower-left pixel row.
            EXPECT_EQ(mc.getPYfromMY(m), 1201 - mc.getSYfromMY(m) - 1);
            EXPECT_EQ(mc.getMYfromPY(mc.getPYfromMY(m)), m);
        }
        // The floating form does not truncate the half window height.
        EXPECT_DOUBLE_EQ(mc.getRYfromSYf(600.5), rmax / 2);
        EXPECT_DOUBLE_EQ(mc.getRYfromSYf(h2), rmax / 2 - 0.5 * ms / 1000.0);
        // The cursor forms work in meshes.
        EXPECT_EQ(mc.getCursorY(4096), h2);
        EXPECT_EQ(mc.getCursorX(4097), 1000 + w2);
    }
}

TEST_F(SmallWorld, SketchBitmapCoversTheWholeMap) {
    mc.m_iWndH = 400;
    mc.m_iWndW = 600;
    mc.m_iBlockSize = 4;
    mc.m_sdwa[sdwa::centreRY] = 64 * 100 / 2;
    mc.m_sdwa[sdwa::centreRX] = 48 * 100 / 2;
    mc.m_iBMPWidth = 480;
    mc.m_iBMPHeight = 640;
    // The window centre is the map centre: the bitmap centre.
    EXPECT_DOUBLE_EQ(mc.getBXfromSX(300), 240.0);
    EXPECT_DOUBLE_EQ(mc.getBYfromPY(400 - 200 - 1), 320.0);
    // One mesh is 10 x 10 bitmap pixels here, B pixels on screen.
    EXPECT_DOUBLE_EQ(mc.getBWfromSW(4), 10.0);
    EXPECT_DOUBLE_EQ(mc.getBHfromSH(8), 20.0);
}

TEST(Directions, FourAndEight) {
    const int vx8[8] = {1, 1, 0, -1, -1, -1, 0, 1}, vy8[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    for (int d = 0; d < 8; ++d) {
        EXPECT_EQ(MainCanvas::getVX8(d), vx8[d]);
        EXPECT_EQ(MainCanvas::getVY8(d), vy8[d]);
    }
    for (int d = 0; d < 4; ++d) {
        EXPECT_EQ(Sub::getVY4(d), MainCanvas::getVY4(d));
        EXPECT_EQ(Sub::getVX4(d), MainCanvas::getVX4(d));
        EXPECT_EQ(Sub::getVX4(d), Sub::getVX360(d * 90));
        EXPECT_EQ(Sub::getVY4(d), Sub::getVY360(d * 90));
    }
    EXPECT_EQ(Sub::getVY360(45), 0);
}

TEST_F(SmallWorld, HeightsArePlanesThroughTheSouthWestCorner) {
    // Mesh (2, 3): corners SW 80, NW 100, SE 120, NE 200.
    Map::setSLv(2, 3, 80);
    Map::setSLv(3, 3, 100);
    Map::setSLv(2, 4, 120);
    Map::setSLv(3, 4, 200);
    const int32_t y = 250, x = 350; // the mesh centre
    // 80 + (90 - 80) + (100 - 80); a bilinear patch would give 125.
    EXPECT_DOUBLE_EQ(Map::getZ_RYX(y, x), 110.0);
    EXPECT_DOUBLE_EQ(Map::getZ_RYX(200, 300), 80.0);
    EXPECT_DOUBLE_EQ(Map::getZ_RY(275, 3), 95.0);
    EXPECT_DOUBLE_EQ(Map::getZ_RX(3, 325), 125.0);
    EXPECT_EQ(Map::getAZ(2, 3), 125);
    EXPECT_DOUBLE_EQ(Map::getZAngle(2, 3, 1, 0), (100 + 200) - (80 + 120));
    EXPECT_DOUBLE_EQ(Map::getZAngle(2, 3, 0, 1), (120 + 200) - (80 + 100));
    EXPECT_FALSE(Map::isHorizontal(2, 3));
    EXPECT_TRUE(Map::isHorizontal(10, 10));
}

TEST_F(SmallWorld, HeightAtTheNorthAndEastEdges) {
    Map::setSLv(64, 48, 300);
    Map::setSLv(63, 48, 100);
    Map::setSLv(64, 47, 200);
    EXPECT_DOUBLE_EQ(Map::getZ_RYX(6400, 4800), 300.0);
    EXPECT_DOUBLE_EQ(Map::getZ_RYX(6400, 4750), 250.0); // along the last row only
    EXPECT_DOUBLE_EQ(Map::getZ_RYX(6350, 4800), 200.0);
    EXPECT_DOUBLE_EQ(Map::getZ_RYX(6401, 4800), -99999.0);
    EXPECT_DOUBLE_EQ(Map::getZ_RYX(6400, 4801), -99999.0);
    EXPECT_DOUBLE_EQ(Map::getZ_RYX(-1, 0), -99999.0);
    // Writes beyond the lattice are ignored.
    Map::setSLv(65, 0, 1);
    Map::setSLv(0, -1, 1);
    EXPECT_EQ(Map::getZ(0, 0), 80);
}

TEST_F(SmallWorld, SeaLevelChangeStopsAtTheLattice) {
    makeWorld(25, 16, 16);
    mc.changeSeaLevel(-40, 16 * 25 - 10, 16 * 25 - 10); // 10 m square past the NE edge
    EXPECT_EQ(Map::getZ(16, 16), -40);
    EXPECT_EQ(Map::getZ(15, 15), -40); // the square snaps down to the lattice
    EXPECT_EQ(Map::getZ(14, 14), 80);
    mc.changeSeaLevel(-40, 0, 0);
    EXPECT_EQ(Map::getZ(3, 3), -40); // gy·25 < 100 for gy 0..3
    EXPECT_EQ(Map::getZ(4, 0), 80);
}

TEST_F(SmallWorld, BlendedElevationSamples) {
    Map::setSLvBlend(1, 1, 200, 0, 1);
    EXPECT_EQ(Map::getZ(1, 1), 200);
    Map::setSLvBlend(1, 1, 100, 1, 1);
    EXPECT_EQ(Map::getZ(1, 1), 150);
    Map::setSLvBlend(1, 1, 101, 2, 1); // (300 + 101) / 3
    EXPECT_EQ(Map::getZ(1, 1), 133);
}

TEST_F(SmallWorld, SeaMarksOnlyFullySubmergedMeshes) {
    for (int gy = 0; gy <= 2; ++gy)
        for (int gx = 0; gx <= 1; ++gx)
            Map::setSLv(gy, gx, Map::kSeaCorner);
    Map::checkTypSea();
    EXPECT_EQ(mc.getMapTyp(0, 0), Map::kSea);
    EXPECT_EQ(mc.getMapTyp(1, 0), Map::kSea);
    EXPECT_EQ(mc.getMapTyp(0, 1), Map::kRiceField); // two corners dry
}

TEST_F(SmallWorld, MapTypeMovesTheBlockPoints) {
    struct Step {
        int32_t t;
        int32_t hp, op;
    };
    // One mesh retyped in turn; the block's points follow its occupant.
    const Step steps[] = {
        {Map::kHouse1 + 2, 3, 0}, // house level 3
        {Map::kRoad + 5, 0, 0},   // replaced by a road: HP -3, OP untouched
        {Map::kStation, 0, 5},    // station building
        {Map::kVacantLot, 0, 0},  // station removed: OP -5
        {Map::kOffice1 + 11, 0, 12}, {Map::kOffice1, 0, 1}, {Map::kHouse1 + 11, 12, 0},
    };
    for (const auto& s : steps) {
        mc.setMapTyp(9, 17, s.t, 7);
        EXPECT_EQ(mc.getMapTyp(9, 17), s.t);
        EXPECT_EQ(mc.getMapIdx(9, 17), 7);
        EXPECT_EQ(Block::getHP(1, 2), s.hp) << s.t;
        EXPECT_EQ(Block::getOP(1, 2), s.op) << s.t;
    }
    mc.setMapTyp(3, 3, Map::kHouse1 + 1); // another mesh of another block
    EXPECT_EQ(Block::getHP(0, 0), 2);
    EXPECT_EQ(mc.getMapIdx(3, 3), 0);
    // Outside: reads -1, writes nothing.
    mc.setMapTyp(64, 0, Map::kHouse1);
    mc.setMapIdx(-1, 0, 5);
    EXPECT_EQ(mc.getMapTyp(64, 0), -1);
    EXPECT_EQ(mc.getMapIdx(-1, 0), -1);
}

TEST_F(SmallWorld, RoadTypeFromTheNeighbourMask) {
    // A plus-shaped road network around (10, 10), and one at the south-west
    // corner whose outside neighbours do not count.
    for (const auto& m : {std::pair{10, 9}, {10, 10}, {10, 11}, {9, 10}, {11, 10}, {0, 0}, {0, 1}})
        mc.setMapTyp(m.first, m.second, Map::kRoad);
    EXPECT_EQ(mc.getRoadTyp(10, 10), 23);   // four-way
    EXPECT_EQ(mc.getRoadTyp(10, 9), 8 + 1); // only east
    EXPECT_EQ(mc.getRoadTyp(9, 10), 8 + 2); // only north
    EXPECT_EQ(mc.getRoadTyp(0, 0), 8 + 1);
    EXPECT_EQ(mc.getRoadTyp(20, 20), 8);
    // A straight east-west road is 13, north-south 18.
    mc.setMapTyp(30, 30, Map::kRoad);
    mc.setMapTyp(30, 32, Map::kRoad);
    EXPECT_EQ(mc.getRoadTyp(30, 31), 13);
    mc.setMapTyp(40, 5, Map::kRoad);
    mc.setMapTyp(42, 5, Map::kRoad);
    EXPECT_EQ(mc.getRoadTyp(41, 5), 18);
    // The crossings are exactly the masks with three or four roads.
    for (int t = 8; t <= 23; ++t) {
        const int bits = __builtin_popcount(static_cast<unsigned>(t - 8));
        EXPECT_EQ(Map::isRoadCross(t), bits >= 3) << t;
        EXPECT_TRUE(Map::isRoad(t));
    }
    EXPECT_FALSE(Map::isRoad(24));
    EXPECT_EQ(Block::getHP(1, 1) + Block::getOP(1, 1), 0); // roads carry no points
}

TEST_F(SmallWorld, RailwayLandIsPlainAfterTheIndexRebuild) {
    mc.setMapTyp(5, 5, Map::kRailway, 12);
    mc.setMapTyp(5, 6, Map::kStation, 3);
    mc.setMapIdxAll();
    EXPECT_EQ(mc.getMapIdx(5, 5), -1);
    EXPECT_EQ(mc.getMapIdx(5, 6), 3);
}

TEST_F(SmallWorld, PackedMapSurvivesAndBadDataIsRefused) {
    mc.setMapTyp(1, 2, Map::kForest);
    Map::setSLv(3, 3, -32768);
    Map::compress();
    EXPECT_LT(Map::m_aTyC.size(), Map::m_aTyp.size() / 10);
    const auto typ = Map::m_aTyp;
    const auto slv = Map::m_aSLv;
    mc.setMapTyp(1, 2, Map::kSea);
    Map::setSLv(3, 3, 5);
    ASSERT_TRUE(Map::decompress());
    EXPECT_EQ(Map::m_aTyp, typ);
    EXPECT_EQ(Map::m_aSLv, slv);
    EXPECT_TRUE(Map::m_aTyC.empty());

    // Packed data of another map size, or with a code that is no map type.
    Map::m_aTyC = {4, 4, 100};
    Map::m_aSLC = {80, 80, 100};
    EXPECT_FALSE(Map::decompress());
    EXPECT_EQ(Map::m_aTyp, typ);
    std::vector<int8_t> bad = typ;
    bad[7] = 60;
    Map::m_aTyC = KzJLib::compressSB(bad);
    Map::m_aSLC = KzJLib::compressSW(slv);
    EXPECT_FALSE(Map::decompress());
    EXPECT_EQ(Map::m_aTyp, typ);
}

TEST(MapArea, IsSixtyFourBit) {
    const int32_t my = Map::m_my, mx = Map::m_mx, ms = Map::m_ms;
    Map::m_my = Map::m_mx = 8192;
    Map::m_ms = 400;
    EXPECT_EQ(Map::getArea(), int64_t{8192} * 8192 * 40);
    EXPECT_GT(Map::getArea(), INT32_MAX);
    Map::m_my = my;
    Map::m_mx = mx;
    Map::m_ms = ms;
}

} // namespace
