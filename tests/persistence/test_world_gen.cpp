// World generation: the town, its roads and buildings, the forest and the
// scenario's starter line, on the real new-game path.
#include <gtest/gtest.h>

#include "game/MainCanvas.h"
#include "game/Sub.h"
#include "land/Block.h"
#include "land/Building.h"
#include "land/Map.h"
#include "platform/MemoryPlatform.h"
#include "rail/Rail.h"
#include "stations/FoBuild.h"
#include "stations/Form.h"
#include "stations/StBuild.h"
#include "stations/Station.h"
#include "trains/Train.h"

namespace {

class WorldGenTest : public ::testing::Test {
  protected:
    MemoryPlatform platform;
    MainCanvas mc{platform};

    void SetUp() override {
        mc._wm_size(432, 768);
        for (int i = 0; i < 10 && mc.m_iState < screen::title; ++i) {
            platform.advance(16);
            mc.wm_timer();
        }
        ASSERT_EQ(mc.m_iState, 2);
    }
    // A new world of the mode, built the way game setup builds it.
    void generate(int32_t stage, int32_t map, bool empty, int32_t seed) {
        mc.m_sba[sba::stage] = static_cast<int8_t>(stage);
        mc.m_sba[sba::timeScale] = 6;
        ASSERT_TRUE(mc.prepareNewGame(100, map, empty));
        mc.m_rnd.type = seed;
        mc.m_rnd.count = 0;
        mc.createMap(Sub::m_iBY, Sub::m_iBX);
    }
    static int count(int32_t lo, int32_t hi) {
        int n = 0;
        for (int8_t t : Map::m_aTyp)
            n += t >= lo && t <= hi;
        return n;
    }
};

TEST_F(WorldGenTest, FreeMapHasTheTownItsRoadsAndForest) {
    platform.repaints = 0;
    generate(0, 256, false, 77);
    // Four forest tiles on a 256 map, each painted as it was finished.
    EXPECT_GE(platform.repaints, 4);
    EXPECT_GT(count(Map::kForest, Map::kForest), 4 * 25);
    EXPECT_GT(count(8, 23), 256);

    ASSERT_EQ(Building::count(), 288);
    ASSERT_EQ(Building::size(), 288);
    for (int32_t i = 0; i < 288; ++i) {
        const int32_t t = Building::m_type[i], y = Building::m_my[i], x = Building::m_mx[i];
        EXPECT_TRUE(t == 25 || t == 26 || t == 37 || t == 38) << i;
        EXPECT_EQ(Building::m_owner[i], -1);
        EXPECT_EQ(mc.getMapTyp(y, x), t);
        EXPECT_EQ(mc.getMapIdx(y, x), i);
    }
    // Points of every building are in the blocks.
    int64_t hp = 0, op = 0;
    for (int32_t b = 0; b < Block::size(); ++b)
        hp += Block::getHP(b), op += Block::getOP(b);
    int64_t wantH = 0, wantO = 0;
    for (int32_t i = 0; i < 288; ++i)
        (Map::isHouse(Building::m_type[i]) ? wantH : wantO) +=
            Map::isHouse(Building::m_type[i]) ? Building::m_type[i] - 24 : Building::m_type[i] - 36;
    EXPECT_EQ(hp, wantH);
    EXPECT_EQ(op, wantO);

    // The cursor is on the town centre, a road mesh in the middle third.
    const int32_t cy = mc.m_swa[swa::cursorY], cx = mc.m_swa[swa::cursorX];
    EXPECT_TRUE(cy >= 256 / 3 && cy < 2 * 256 / 3 && cx >= 256 / 3 && cx < 2 * 256 / 3);
    EXPECT_TRUE(MainCanvas::isRoad(mc.getMapTyp(cy, cx)));
    // The main roads reach out: road meshes near all four borders.
    bool east = false, west = false, north = false, south = false;
    for (int32_t i = 0; i < 256; ++i) {
        east |= MainCanvas::isRoad(mc.getMapTyp(i, 250));
        west |= MainCanvas::isRoad(mc.getMapTyp(i, 5));
        north |= MainCanvas::isRoad(mc.getMapTyp(250, i));
        south |= MainCanvas::isRoad(mc.getMapTyp(5, i));
    }
    EXPECT_TRUE(east && west && north && south);
}

TEST_F(WorldGenTest, OneSeedGivesOneWorld) {
    generate(0, 512, false, 1234);
    const std::vector<int8_t> first = Map::m_aTyp;
    const int32_t cy = mc.m_swa[swa::cursorY];
    generate(0, 512, false, 1234);
    EXPECT_EQ(first, Map::m_aTyp);
    EXPECT_EQ(cy, mc.m_swa[swa::cursorY]);
    generate(0, 512, false, 1235);
    EXPECT_NE(first, Map::m_aTyp);
}

TEST_F(WorldGenTest, EmptyLandKeepsNothingOfTheLastTown) {
    generate(0, 256, false, 9);
    ASSERT_EQ(Building::count(), 288);
    generate(0, 256, true, 9);
    EXPECT_EQ(count(Map::kRiceField, Map::kRiceField), 256 * 256);
    EXPECT_EQ(Building::count(), 0);
    EXPECT_EQ(Property::count(), 0);
    for (int32_t b = 0; b < Block::size(); ++b) {
        ASSERT_EQ(Block::getLandValue(b), 0);
        ASSERT_EQ(Block::getHP(b) + Block::getOP(b), 0);
    }
}

TEST_F(WorldGenTest, ScenarioLaysTheStarterLine) {
    generate(1, 256, false, 31);
    // One straight track of 108 meshes, five platforms 25 meshes apart and
    // a yard on it, two station buildings, one placed train.
    int64_t len = 0;
    int32_t y = -1;
    Rail::table().forEachValid([&](int32_t i) {
        len += std::abs(Rail::m_iTX[i] - Rail::m_iFX[i]);
        EXPECT_EQ(Rail::m_iFY[i], Rail::m_iTY[i]);
        y = Rail::m_iFY[i];
        EXPECT_EQ(Rail::m_iFZ[i], 80);
    });
    EXPECT_EQ(len, 108 * 100);
    EXPECT_EQ(y, mc.m_swa[swa::cursorY] * 100);

    std::vector<int32_t> centres;
    int yards = 0;
    FoBuild::table().forEachValid([&](int32_t i) {
        if (FoBuild::isYard(i))
            ++yards;
        else
            centres.push_back((FoBuild::m_fx[i] + FoBuild::m_tx[i]) / 2);
    });
    EXPECT_EQ(yards, 1);
    ASSERT_EQ(centres.size(), 5u);
    std::sort(centres.begin(), centres.end());
    for (size_t k = 1; k < centres.size(); ++k)
        EXPECT_EQ(centres[k] - centres[k - 1], 2500);
    FoBuild::table().forEachValid([](int32_t i) {
        if (FoBuild::isYard(i)) return;
        for (int s = 0; s < 144; ++s)
            ASSERT_EQ(Form::getDD(FoBuild::m_fo[i], s), 2);
    });
    EXPECT_EQ(StBuild::count(), 2);
    ASSERT_EQ(Train::count(), 1);
    EXPECT_TRUE(Train::isArrange(Train::toIndex(0)));
}

} // namespace
