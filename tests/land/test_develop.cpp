// Development around stations and the player's property acts.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <vector>

#include "../stations/StationWorld.h"
#include "land/Block.h"
#include "land/Building.h"

namespace {

class Develop : public StationWorld {
  protected:
    int32_t st = -1, sb = -1;

    void SetUp() override {
        StationWorld::SetUp();
        mc.m_rnd.type = 1234;
        mc.m_rnd.count = 0;
    }
    // A station building north of the line at (33, 20).
    void busyStation(int32_t plm, int32_t pdh, int32_t pdo) {
        layLine();
        sb = mc.buildStation(33, 20).index;
        ASSERT_GE(sb, 0);
        st = StBuild::m_st[sb];
        // Road growth is left out here: it is the roads' own business.
        RoadExtend::removeStBuild(sb);
        Station::m_PLM[st] = plm;
        Station::m_PDH[st] = pdh;
        Station::m_PDO[st] = pdo;
    }
    void hours(int32_t n) {
        for (int32_t i = 0; i < n; ++i)
            mc.develop();
    }
    static int32_t level(int32_t t) { return Map::isHouse(t) ? t - 24 : (Map::isOffice(t) ? t - 36 : 0); }

    // Every building mesh has exactly one record that describes it, no
    // record describes anything else, and the block points add up.
    void expectConsistentTown() {
        int32_t meshes = 0;
        std::vector<int32_t> hp(Block::size()), op(Block::size());
        for (int32_t y = 0; y < Map::m_my; ++y)
            for (int32_t x = 0; x < Map::m_mx; ++x) {
                const int32_t t = mc.getMapTyp(y, x);
                const int32_t b = Block::index(y / Map::m_bms, x / Map::m_bms);
                if (Map::isHouse(t)) hp[b] += t - 24;
                if (Map::isOffice(t)) op[b] += t - 36;
                if (t == Map::kStation) op[b] += 5;
                if (!Map::isHouse(t) && !Map::isOffice(t)) continue;
                ++meshes;
                const int32_t n = mc.getBuildingAt(y, x);
                ASSERT_GE(n, 0) << y << "," << x;
                EXPECT_EQ(Building::m_type[n], t);
            }
        EXPECT_EQ(Building::count(), meshes);
        for (int32_t b = 0; b < Block::size(); ++b) {
            EXPECT_EQ(Block::getHP(b), hp[b]) << "block " << b;
            EXPECT_EQ(Block::getOP(b), op[b]) << "block " << b;
        }
    }
};

TEST_F(Develop, ABusyStationRaisesTheLandValueAndBuildsTheTown) {
    busyStation(100000, 400000, 400000);
    const int32_t lv0 = mc.getMapVal_myx(33, 20);
    hours(24 * 5);
    // isqrt(100000 >> 5) = 56 is far above the level: it rises.
    EXPECT_GT(mc.getMapVal_myx(33, 20), lv0 + 6);

    int32_t houses = 0, offices = 0, bigNear = 0;
    for (int32_t y = 0; y < Map::m_my; ++y)
        for (int32_t x = 0; x < Map::m_mx; ++x) {
            const int32_t t = mc.getMapTyp(y, x);
            if (!Map::isHouse(t) && !Map::isOffice(t)) continue;
            houses += Map::isHouse(t);
            offices += Map::isOffice(t);
            EXPECT_EQ(Building::m_owner[mc.getBuildingAt(y, x)], -1);
            // No building can be larger than the potential allows at its
            // distance from the centre: raw level / (distance + 5).
            const int32_t d = std::abs(y - 33) + std::abs(x - 20);
            const int32_t bound = MainCanvas::isqrt(MainCanvas::isqrt(900LL * 400000)) / (d + 5);
            EXPECT_LE(level(t), std::min(12, bound)) << y << "," << x;
            EXPECT_GE(level(t), 1);
            if (d <= 3 && level(t) >= 8) ++bigNear;
        }
    EXPECT_GT(houses, 10);
    EXPECT_GT(offices, 10);
    EXPECT_GT(bigNear, 0);
    // The potentials were spent on them, never below zero.
    EXPECT_LT(Station::m_PDH[st], 400000);
    EXPECT_GE(Station::m_PDH[st], 0);
    EXPECT_GE(Station::m_PDO[st], 0);
    expectConsistentTown();
}

TEST_F(Develop, EachBuildingCostsItsLevelSquaredInPotential) {
    busyStation(0, 60000, 60000);
    mc.m_sba[sba::timeScale] = 6; // small spread: R = 324
    int32_t built = 0;
    for (int32_t i = 0; i < 400 && Station::m_PDH[st] > 20000; ++i) {
        const std::vector<int8_t> before = Map::m_aTyp;
        const int32_t pdh = Station::m_PDH[st], pdo = Station::m_PDO[st];
        mc.develop_main(st, -1);
        int32_t dh = 0, dO = 0;
        for (size_t k = 0; k < before.size(); ++k) {
            if (before[k] == Map::m_aTyp[k]) continue;
            const int32_t t = Map::m_aTyp[k], l = level(t);
            ASSERT_GT(l, 0);
            // A building replaces only a weaker one, and rises above it.
            EXPECT_GT(l, level(before[k]));
            (Map::isHouse(t) ? dh : dO) += 128 * l * l;
            ++built;
        }
        EXPECT_EQ(Station::m_PDH[st], std::max(0, pdh - dh));
        EXPECT_EQ(Station::m_PDO[st], std::max(0, pdo - dO));
    }
    EXPECT_GT(built, 5);
    expectConsistentTown();
}

TEST_F(Develop, LowPotentialsAndYardsBuildNothing) {
    struct Case {
        int32_t pdh, pdo;
        bool houses, offices;
    };
    const Case cases[] = {{15, 15, false, false}, {16000, 15, true, false}, {15, 16000, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pdh);
        TearDown();
        SetUp();
        busyStation(0, c.pdh, c.pdo);
        hours(24 * 10);
        bool h = false, o = false;
        for (int8_t t : Map::m_aTyp) {
            h = h || Map::isHouse(t);
            o = o || Map::isOffice(t);
        }
        EXPECT_EQ(h, c.houses);
        EXPECT_EQ(o, c.offices);
    }
    // A yard's potentials stay at zero; nothing grows around it.
    TearDown();
    SetUp();
    layLine();
    ASSERT_TRUE(mc.buildForm(true, kZ, kLineY, 2000, kLineY, 3000).done);
    hours(24 * 10);
    for (int8_t t : Map::m_aTyp)
        EXPECT_FALSE(Map::isHouse(t) || Map::isOffice(t));
}

TEST_F(Develop, AnUnusedStationLosesLandValue) {
    busyStation(0, 0, 0);
    mc.setMapVal_myx(33, 20, 40);
    hours(24 * 20);
    const int32_t v = mc.getMapVal_myx(33, 20);
    EXPECT_LT(v, 40);
    EXPECT_GE(v, 0);
}

TEST_F(Develop, TheTownLeavesTheCompanysBuildingsAlone) {
    busyStation(0, 2000000, 2000000);
    mc.m_sba[sba::timeScale] = 6;
    std::vector<int32_t> own;
    for (int32_t y = 28; y <= 38; ++y)
        for (int32_t x = 15; x <= 25; ++x)
            if (mc.getMapTyp(y, x) == Map::kRiceField) {
                ASSERT_TRUE(mc.buildProp(y, x, Map::kHouse1).done);
                own.push_back(mc.getBuildingAt(y, x));
            }
    hours(24 * 5);
    for (int32_t b : own) {
        ASSERT_TRUE(Building::isValid(b));
        EXPECT_EQ(Building::m_owner[b], 0);
        EXPECT_EQ(mc.getMapTyp(Building::m_my[b], Building::m_mx[b]), Map::kHouse1);
    }
    EXPECT_EQ(Property::count(), static_cast<int32_t>(own.size()));
}

TEST_F(Develop, OfficePotentialNeverOverflows) {
    busyStation(0, 0, INT32_MAX);
    mc.m_sba[sba::timeScale] = 6;
    // Level-2 offices everywhere around: every candidate doubles four times.
    for (int32_t y = 0; y < Map::m_my; ++y)
        for (int32_t x = 0; x < Map::m_mx; ++x)
            if (mc.getMapTyp(y, x) == Map::kRiceField) mc.constructBuilding(y, x, Map::kOffice1 + 1, -1);
    hours(200);
    EXPECT_GE(Station::m_PDO[st], 0);
    expectConsistentTown();
}

TEST_F(Develop, AfterALoadStaleRecordsGoAndThePointsAddUp) {
    busyStation(100000, 400000, 400000);
    hours(24 * 3);
    std::vector<int16_t> points = Block::m_swaValue;
    const int32_t buildings = Building::count();
    ASSERT_GT(buildings, 0);
    // What a load brings back: the records and the types, with stale records
    // an older game left behind, and neither map index nor points.
    const int32_t stale = Building::size() + 3;
    Building::add_main(0, 0, Map::kHouse1 + 3, 0, -1, stale); // the mesh is rice field
    for (int32_t y = 0; y < Map::m_my; ++y)
        for (int32_t x = 0; x < Map::m_mx; ++x)
            if (Map::isHouse(mc.getMapTyp(y, x)) || Map::isOffice(mc.getMapTyp(y, x))) mc.setMapIdx(y, x, 0);
    std::fill(Block::m_swaValue.begin(), Block::m_swaValue.end(), int16_t{0});

    mc.renewBuildingsAfterLoad();
    mc.renewBlockPointsFromMap();
    EXPECT_FALSE(Building::isValid(stale));
    EXPECT_EQ(Building::count(), buildings);
    EXPECT_EQ(Block::m_swaValue, points);
    expectConsistentTown();
    // A stale record is never offered to travellers either.
    for (int32_t i = 0; i < 2 * Building::size(); ++i) {
        const int32_t h = Building::nextHouse();
        if (h < 0) break;
        EXPECT_EQ(mc.getMapTyp(Building::m_my[h], Building::m_mx[h]), Building::m_type[h]);
    }
}

// --- the player's acts ----------------------------------------------------------

TEST_F(Develop, BuildingCostsDependOnWhatStandsThere) {
    layLine();
    mc.setMapTyp(10, 10, Map::kCompanyLand);
    mc.setMapTyp(11, 11, Map::kVacantLot);
    mc.constructBuilding(12, 12, Map::kHouse1 + 2, -1); // a town house of level 3
    mc.createRoad(13, 13);
    mc.setMapTyp(14, 14, Map::kSea);
    const int32_t h5 = Map::kHouse1 + 4;
    struct Case {
        int32_t my, mx, t;
        int64_t cost;
    };
    const Case cases[] = {
        {10, 10, h5, 16 * 6 * 500},                                       // own land: no price
        {11, 11, h5, 16 * 6 * 500 + mc.getPrice(11, 11)},                 // land bought
        {12, 12, h5, 16 * 6 * 500 + mc.getLandValue_myx(12, 12) + 8000},  // the house is paid for
        {11, 11, Map::kOffice1 + 7, 128 * 9 * 500 + mc.getPrice(11, 11)}, // office level 8
        {11, 11, Map::kHouse1 + 8, -1},                                   // level 9 is not offered
        {13, 13, h5, -1},                                                 // road
        {14, 14, h5, -1},                                                 // sea
        {32, 20, h5, -1},                                                 // railway land
    };
    for (const Case& c : cases)
        EXPECT_EQ(mc.getCostBuildProp(c.my, c.mx, c.t), c.cost) << c.my << " " << c.t;

    // Building on own land: the land leaves the land book.
    const int64_t land = mc.m_la[la::landBook], cash = mc.m_la[la::funds];
    const int64_t lv = mc.getLandValue_myx(10, 10);
    MainCanvas::ActOutcome r = mc.buildProp(10, 10, h5);
    ASSERT_TRUE(r.done);
    EXPECT_EQ(mc.m_la[la::funds], cash - 16 * 6 * 500);
    EXPECT_EQ(mc.m_la[la::landBook], land - lv);
    EXPECT_TRUE(mc.isOwner(10, 10));
    EXPECT_EQ(Property::count(), 1);
    // Demolishing a company house of level 5 costs 4 800; a vacant lot stays.
    EXPECT_EQ(mc.getCostRemoveProp(10, 10), 4800);
    r = mc.removeProp(10, 10);
    ASSERT_TRUE(r.done);
    EXPECT_EQ(r.cost, 4800);
    EXPECT_EQ(mc.getMapTyp(10, 10), Map::kVacantLot);
    EXPECT_EQ(Property::count(), 0);
    EXPECT_EQ(Building::count(), 1); // the town house
}

TEST_F(Develop, RefusedPropertyActsChangeNothing) {
    mc.constructBuilding(12, 12, Map::kHouse1 + 2, -1);
    mc.setMapTyp(10, 10, Map::kCompanyLand);
    const int64_t cash = mc.m_la[la::funds];
    const std::vector<int8_t> map = Map::m_aTyp;
    // The town's house and bare company land cannot be demolished.
    EXPECT_EQ(mc.getCostRemoveProp(12, 12), -1);
    EXPECT_FALSE(mc.removeProp(12, 12).done);
    EXPECT_EQ(mc.getCostRemoveProp(10, 10), 0);
    EXPECT_FALSE(mc.removeProp(10, 10).done);
    // Nothing may be built on a station building.
    ASSERT_TRUE(mc.buildStation(20, 20).done);
    const std::vector<int8_t> map2 = Map::m_aTyp;
    const int64_t cash2 = mc.m_la[la::funds];
    EXPECT_FALSE(mc.buildProp(20, 20, Map::kHouse1).done);
    EXPECT_EQ(Map::m_aTyp, map2);
    EXPECT_EQ(mc.m_la[la::funds], cash2);
    (void)cash;
    (void)map;

    // Land beyond cash plus assets is not bought.
    mc.setFund(100);
    const std::vector<int8_t> before = Map::m_aTyp;
    MainCanvas::ActOutcome r = mc.buyLand(0, 0, 5, 5);
    EXPECT_FALSE(r.done);
    EXPECT_EQ(r.msg.toUtf8(), "資金不足です");
    EXPECT_EQ(Map::m_aTyp, before);
    EXPECT_EQ(mc.m_la[la::funds], 100);

    // The terrain tool belongs to free play.
    mc.m_sba[sba::stage] = 1;
    r = mc.changeTerrain(Map::kForest, 0, 0, 3, 3, 0, 0);
    EXPECT_FALSE(r.done);
    EXPECT_EQ(r.msg.toUtf8(), "フリーモード専用です");
    EXPECT_EQ(Map::m_aTyp, before);
}

TEST_F(Develop, LandBoughtAndSoldAndTerrainChanged) {
    mc.constructBuilding(2, 2, Map::kHouse1, -1);
    MainCanvas::ActOutcome r = mc.buyLand(0, 0, 3, 3);
    ASSERT_TRUE(r.done);
    EXPECT_EQ(mc.getMapTyp(2, 2), Map::kCompanyLand);
    r = mc.sellLand(0, 0, 1, 1);
    ASSERT_TRUE(r.done);
    EXPECT_EQ(mc.getMapTyp(0, 0), Map::kVacantLot);
    EXPECT_EQ(mc.getMapTyp(3, 3), Map::kCompanyLand);

    r = mc.changeTerrain(Map::kForest, 0, 0, 5, 5, 0, 0);
    ASSERT_TRUE(r.done);
    EXPECT_EQ(mc.getMapTyp(0, 0), Map::kForest);
    EXPECT_EQ(mc.getMapTyp(5, 5), Map::kForest);
    EXPECT_EQ(mc.getMapTyp(3, 3), Map::kCompanyLand);
}

} // namespace
