// Roads on the map grid: road types from neighbour masks, the crossing graph
// and its walks, route search, the player's road acts and road growth.
#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

#include "game/MainCanvas.h"
#include "land/Crossing.h"
#include "land/Map.h"
#include "land/RoadExtend.h"
#include "land/RoadMap.h"
#include "platform/MemoryPlatform.h"

namespace {

using Mesh = std::pair<int32_t, int32_t>; // (my, mx)

class Roads : public ::testing::Test {
  protected:
    MemoryPlatform platform;
    MainCanvas mc{platform};

    void SetUp() override {
        mc.m_swa[swa::meshSize] = 100;
        mc.m_swa[swa::gridUnit] = 100;
        ASSERT_TRUE(mc.setMapSize(16, 16));
        mc.setMapTypAll(Map::kRiceField);
        Crossing::init(0);
        RoadExtend::init();
    }

    void lay(std::initializer_list<Mesh> meshes) {
        for (auto [y, x] : meshes)
            mc.createRoad(y, x);
    }
    void layRow(int32_t y, int32_t x0, int32_t x1) {
        for (int32_t x = x0; x <= x1; ++x)
            mc.createRoad(y, x);
    }
    void layCol(int32_t x, int32_t y0, int32_t y1) {
        for (int32_t y = y0; y <= y1; ++y)
            mc.createRoad(y, x);
    }
    int32_t typ(int32_t y, int32_t x) { return mc.getMapTyp(y, x); }
    int32_t at(int32_t y, int32_t x) { return Crossing::searchIndex(y, x); }
    std::vector<int32_t> prm(int32_t y, int32_t x) { return RoadMap::getCrossingShortest(y, x); }
    void cursor(int32_t y, int32_t x) {
        mc.m_swa[swa::cursorY] = static_cast<int16_t>(y);
        mc.m_swa[swa::cursorX] = static_cast<int16_t>(x);
    }

    // A road along row 5 from x = 1 to 11 with dead-end stubs north at
    // x = 2, 6 and 10: crossings A, B, C four meshes apart.
    void threeCrossings() {
        layRow(5, 1, 11);
        lay({{6, 2}, {6, 6}, {6, 10}});
    }

    // A crossing graph written directly: n records with the given edges
    // (from, direction, to, cost).
    struct Edge {
        int32_t from, d, to, cost;
    };
    static void graph(int32_t n, std::initializer_list<Edge> edges) {
        Crossing::init(n);
        for (int32_t i = 0; i < n; ++i) {
            Crossing::m_my[i] = static_cast<int16_t>(i);
            Crossing::m_mx[i] = 0;
        }
        Crossing::rescan();
        for (const Edge& e : edges) {
            Crossing::setNI(e.from, e.d, e.to);
            Crossing::setNT(e.from, e.d, e.cost);
        }
    }
};

TEST_F(Roads, TypeIsEightPlusNeighbourMaskAndCrossingsAreRegistered) {
    struct Case {
        const char* name;
        std::vector<Mesh> laid; // (5, 5) is laid last
        int32_t type;
        bool crossing;
    };
    const Case cases[] = {
        {"alone", {}, 8, false},
        {"east-west", {{5, 4}, {5, 6}}, 13, false},
        {"north-south", {{4, 5}, {6, 5}}, 18, false},
        {"bend east-north", {{5, 6}, {6, 5}}, 11, false},
        {"tee", {{5, 4}, {5, 6}, {6, 5}}, 15, true},
        {"four-way", {{5, 4}, {5, 6}, {6, 5}, {4, 5}}, 23, true},
    };
    for (const Case& c : cases) {
        SetUp();
        for (auto [y, x] : c.laid)
            mc.createRoad(y, x);
        EXPECT_EQ(mc.createRoad(5, 5), c.type) << c.name;
        EXPECT_EQ(typ(5, 5), c.type) << c.name;
        EXPECT_EQ(at(5, 5) >= 0, c.crossing) << c.name;
    }

    // A road added later retypes its neighbour into a crossing.
    SetUp();
    lay({{5, 4}, {5, 5}, {5, 6}});
    ASSERT_EQ(typ(5, 5), 13);
    lay({{6, 5}});
    EXPECT_EQ(typ(5, 5), 15);
    EXPECT_EQ(typ(6, 5), 8 + 8);
    EXPECT_GE(at(5, 5), 0);

    EXPECT_EQ(mc.createRoad(-1, 3), -2);
    EXPECT_EQ(mc.createRoad(3, 16), -2);
    mc.setMapTyp(9, 9, Map::kStation);
    EXPECT_EQ(mc.createRoad(9, 9), -1);
    EXPECT_EQ(typ(9, 9), Map::kStation);
}

TEST_F(Roads, StraightRoadLinksCrossingsBothWaysWithDeadEnds) {
    layRow(5, 1, 8);
    lay({{6, 2}, {6, 7}});
    const int32_t a = at(5, 2), b = at(5, 7);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_EQ(Crossing::getNI(a, 0), b);
    EXPECT_EQ(Crossing::getNT(a, 0), 10);
    EXPECT_EQ(Crossing::getNI(b, 2), a);
    EXPECT_EQ(Crossing::getNT(b, 2), 10);
    EXPECT_EQ(Crossing::searchNI(b, a), 2);
    // West of A, east of B and north of both: dead ends; south, no road.
    for (auto [n, d] : std::vector<Mesh>{{a, 2}, {a, 1}, {a, 3}, {b, 0}, {b, 1}, {b, 3}})
        EXPECT_EQ(Crossing::getNI(n, d), -1) << n << " " << d;

    // At game start every mesh between them learns the crossing ahead in
    // each sense: entry 0 travelling east, entry 1 travelling west.
    Crossing::setRoadCrossingAll();
    for (int32_t x = 3; x <= 6; ++x)
        EXPECT_EQ(prm(5, x), (std::vector<int32_t>{b, a})) << x;
    EXPECT_EQ(prm(5, 8), (std::vector<int32_t>{-1, -1})) << "a dead-end stretch leads to no crossing";
}

TEST_F(Roads, LevelSearchKeepsTheFirstValueFound) {
    // 0 -> 2 directly (10) is found before the cheaper 0 -> 1 -> 2 (2 + 2),
    // and the first value stays.
    graph(4, {{0, 0, 1, 2}, {0, 1, 2, 10}, {1, 0, 2, 2}, {2, 0, 3, 2}});
    EXPECT_EQ(Crossing::getTimeNeed(0, 3), (std::vector<int32_t>{13, 0, 2, 3}));

    // On a tie the crossing with the lower index is the predecessor.
    graph(4, {{0, 0, 2, 2}, {0, 1, 1, 2}, {1, 0, 3, 4}, {2, 0, 3, 4}});
    EXPECT_EQ(Crossing::getTimeNeed(0, 3), (std::vector<int32_t>{7, 0, 1, 3}));

    graph(3, {{0, 0, 1, 4}, {1, 0, 2, 6}});
    EXPECT_EQ(Crossing::getTimeNeed(0, 2), (std::vector<int32_t>{11, 0, 1, 2}));
    EXPECT_TRUE(Crossing::getTimeNeed(0, 1).empty()) << "adjacent crossings give no route";
    EXPECT_TRUE(Crossing::getTimeNeed(1, 1).empty());
    EXPECT_TRUE(Crossing::getTimeNeed(2, 0).empty()) << "edges are one-way as stored";
    EXPECT_TRUE(Crossing::getTimeNeed(0, 7).empty());
    Crossing::init(0);
    EXPECT_TRUE(Crossing::getTimeNeed(0, 0).empty());
}

TEST_F(Roads, CarRouteBetweenRoadMeshes) {
    threeCrossings();
    Crossing::setRoadCrossingAll();
    const int32_t a = at(5, 2), b = at(5, 6), c = at(5, 10);
    // From between A and B to between B and C: only A -> B -> C is a route
    // (the other pairs are the same or adjacent crossings); it ends with the
    // way from C toward B.
    EXPECT_EQ(Crossing::getViaList(5, 3, 5, 8), (std::vector<int32_t>{17, a, b, c, 2}));
    EXPECT_TRUE(Crossing::getViaList(5, 3, 5, 4).empty());
    EXPECT_TRUE(Crossing::getViaList(5, 3, 12, 12).empty()) << "no road at the target";
}

TEST_F(Roads, RingRoadWithRemovedSpurEndsEveryWalk) {
    // A closed ring and one spur: the ring mesh under the spur is the only
    // crossing, linked to itself both ways round.
    layRow(3, 3, 7);
    layRow(7, 3, 7);
    layCol(3, 4, 6);
    layCol(7, 4, 6);
    lay({{8, 5}});
    const int32_t c = at(7, 5);
    ASSERT_GE(c, 0);
    EXPECT_EQ(Crossing::getNI(c, 0), c);
    EXPECT_EQ(Crossing::getNI(c, 2), c);
    Crossing::setRoadCrossingAll();

    // Removing the spur leaves a ring without any crossing.
    cursor(8, 5);
    ASSERT_TRUE(mc.eraseRoad().done);
    EXPECT_EQ(typ(7, 5), 13);
    EXPECT_EQ(Crossing::count(), 0) << "the record of a former crossing is freed";
    Crossing::setRoadCrossingAll();
    EXPECT_EQ(prm(7, 5), (std::vector<int32_t>{-1, -1}));

    // The same ring changed behind the road acts' back leaves a stale
    // record; the start-up walks skip it and the road walks still end.
    lay({{8, 5}});
    const int32_t s = at(7, 5);
    ASSERT_GE(s, 0);
    mc.setMapTyp(8, 5, Map::kVacantLot);
    Map::setTyp(7, 5, 13);
    Crossing::setRoadCrossingAll();
    EXPECT_EQ(Crossing::walkToCrossing(7, 5, 0, false, nullptr), -1);
    RoadMap::setRoadCrossingFollow(7, 5, 0, s);
    EXPECT_EQ(prm(7, 6)[0], s) << "a follow round the ring marks it and comes back";
    Crossing::add(3, 5); // not a crossing, but a walk from it must end too
    EXPECT_EQ(Crossing::getNI(at(3, 5), 0), -1);
}

TEST_F(Roads, NewCrossingNextToAClosedLoopLinksOnceTheLoopIsRetyped) {
    // A 2 x 2 loop of road and, west of it, a new crossing X. While X is
    // being linked the loop mesh beside it still has its old plain type, so
    // the walk from X goes round the loop without meeting a crossing.
    lay({{5, 5}, {5, 6}, {6, 5}, {6, 6}, {5, 3}, {4, 4}});
    EXPECT_EQ(mc.createRoad(5, 4), 8 + 1 + 4 + 8);
    const int32_t x = at(5, 4), r = at(5, 5);
    ASSERT_GE(x, 0);
    ASSERT_GE(r, 0) << "the loop mesh became a crossing when it was retyped";
    EXPECT_EQ(Crossing::getNI(x, 0), r);
    EXPECT_EQ(Crossing::getNI(r, 2), x);
    EXPECT_EQ(Crossing::getNI(r, 0), r) << "round the loop back to itself";
}

TEST_F(Roads, RemovingARoadRelinksAroundAFormerCrossing) {
    threeCrossings();
    const int32_t a = at(5, 2), b = at(5, 6), c = at(5, 10);
    RoadExtend::add(0, 6, 6, 1, 0);
    RoadExtend::add(0, 9, 9, 1, 0);
    const int64_t funds = mc.m_la[la::funds];

    cursor(6, 6);
    const MainCanvas::RoadOutcome r = mc.eraseRoad();
    EXPECT_TRUE(r.done);
    EXPECT_EQ(r.cost, 1000);
    EXPECT_EQ(mc.m_la[la::funds], funds - 1000);
    EXPECT_EQ(typ(6, 6), Map::kVacantLot);
    EXPECT_EQ(typ(5, 6), 13) << "the neighbour is retyped";
    EXPECT_FALSE(Crossing::isValid(b));
    EXPECT_FALSE(RoadExtend::isValid(0)) << "the work whose head was there stops";
    EXPECT_TRUE(RoadExtend::isValid(1));

    EXPECT_EQ(Crossing::getNI(a, 0), c);
    EXPECT_EQ(Crossing::getNT(a, 0), 16);
    EXPECT_EQ(Crossing::getNI(c, 2), a);
    for (int32_t x = 3; x <= 9; ++x)
        EXPECT_EQ(prm(5, x), (std::vector<int32_t>{c, a})) << x;

    // The freed record is the next one handed out.
    lay({{4, 6}});
    EXPECT_EQ(at(5, 6), b);

    // Only road can be removed.
    cursor(12, 12);
    EXPECT_FALSE(mc.eraseRoad().done);
    EXPECT_EQ(mc.m_la[la::funds], funds - 1000);
}

TEST_F(Roads, PlayerRoadIsPaidAndJoinsTheGraphAtOnce) {
    // Two stretches from crossings A and B that end head to head, one mesh
    // apart.
    layRow(5, 2, 5);
    layRow(5, 7, 10);
    lay({{6, 2}, {6, 10}});
    const int32_t a = at(5, 2), b = at(5, 10);
    ASSERT_EQ(Crossing::getNI(a, 0), -1);

    cursor(5, 6);
    const int64_t funds = mc.m_la[la::funds];
    const int64_t cost = mc.getPrice(5, 6) + 3000;
    EXPECT_EQ(mc.getCostCreateRoad(5, 6), cost);
    const MainCanvas::RoadOutcome r = mc.createRoad();
    EXPECT_TRUE(r.done);
    EXPECT_EQ(r.cost, cost);
    EXPECT_EQ(mc.m_la[la::funds], funds - cost);
    EXPECT_EQ(Crossing::getNI(a, 0), b);
    EXPECT_EQ(Crossing::getNI(b, 2), a);
    std::vector<std::vector<int32_t>> now;
    for (int32_t x = 3; x <= 9; ++x)
        now.push_back(prm(5, x));
    Crossing::setRoadCrossingAll();
    for (int32_t x = 3; x <= 9; ++x)
        EXPECT_EQ(now[x - 3], prm(5, x)) << "as a restart would set them, " << x;

    // Refused on a road and on a station building, and nothing is paid.
    EXPECT_EQ(mc.getCostCreateRoad(5, 6), -1);
    EXPECT_FALSE(mc.createRoad().done);
    mc.setMapTyp(9, 9, Map::kStation);
    cursor(9, 9);
    EXPECT_FALSE(mc.createRoad().done);
    EXPECT_EQ(mc.m_la[la::funds], funds - cost);
}

TEST_F(Roads, FullTableLeavesCrossingsAsPlainRoad) {
    Crossing::init(Crossing::kCap);
    for (int32_t i = 0; i < Crossing::kCap; ++i)
        Crossing::m_my[i] = 15, Crossing::m_mx[i] = 15;
    Crossing::rescan();
    EXPECT_FALSE(Crossing::resize(Crossing::kCap + 1));

    lay({{5, 4}, {5, 6}, {6, 5}, {4, 5}, {5, 5}});
    EXPECT_EQ(typ(5, 5), 23);
    EXPECT_EQ(at(5, 5), -1);
    EXPECT_EQ(Crossing::add(5, 5), -1);
    EXPECT_EQ(Crossing::size(), Crossing::kCap);

    Crossing::release(100, nullptr);
    EXPECT_EQ(Crossing::add(5, 5), 100);
}

TEST_F(Roads, LanePointsAndSteering) {
    struct Lane {
        int32_t d4, y, x;
    };
    for (const Lane& l :
         {Lane{0, 66, 100}, Lane{1, 100, 34}, Lane{2, 34, 0}, Lane{3, 0, 66}, Lane{-1, 0, 66}})
        EXPECT_EQ(RoadMap::getRoadNext(l.d4), (std::vector<int32_t>{l.y, l.x})) << l.d4;
    EXPECT_EQ(RoadMap::getRoadNext(1, 1), (std::vector<int32_t>{50, 50}));
    EXPECT_EQ(RoadMap::getRoadRTYX(2, 3, 2, 4), (std::vector<int32_t>{266, 400}));

    lay({{5, 4}, {5, 5}, {5, 6}, {6, 6}});
    EXPECT_EQ(RoadMap::getRoadNextD4(5, 5, 0), 0);
    EXPECT_EQ(RoadMap::getRoadNextD4(5, 5, 2), 2);
    EXPECT_EQ(RoadMap::getRoadNextD4(5, 4, 2), -1) << "dead end";
    EXPECT_EQ(RoadMap::getRoadNextD4(5, 6, 0), 1) << "round the bend";
    EXPECT_EQ(RoadMap::getRoadNextRYX(5, 5, 2), (std::vector<int32_t>{534, 500}));
    EXPECT_EQ(RoadMap::getRoadNextD360(5, 5, 10), 0);
    EXPECT_EQ(RoadMap::getRoadNextD360(5, 5, 170), 180);

    // Other mesh sizes scale the lanes so that they stay inside the mesh.
    mc.m_swa[swa::meshSize] = 400;
    mc.m_swa[swa::gridUnit] = 100;
    ASSERT_TRUE(mc.setMapSize(16, 16));
    EXPECT_EQ(RoadMap::getRoadRTYX(0, 0, 0), (std::vector<int32_t>{264, 400}));
}

TEST_F(Roads, WorksStartAwayFromTheRailway) {
    struct Case {
        Mesh railway; // relative to the building at (8, 8); (0, 0) none
        Mesh start;
    };
    const Case cases[] = {
        {{1, 0}, {7, 8}}, {{-1, 0}, {9, 8}}, {{0, 1}, {8, 7}}, {{0, -1}, {8, 9}}, {{0, 0}, {8, 8}}};
    for (const Case& c : cases) {
        SetUp();
        if (c.railway != Mesh{0, 0}) mc.setMapTyp(8 + c.railway.first, 8 + c.railway.second, Map::kRailway);
        RoadExtend::addStBuild(3, 8, 8);
        ASSERT_EQ(RoadExtend::count(), 4);
        const int32_t dirs[4][2] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};
        for (int32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(RoadExtend::m_sb[i], 3);
            EXPECT_EQ((Mesh{RoadExtend::m_my[i], RoadExtend::m_mx[i]}), c.start);
            EXPECT_EQ(RoadExtend::m_vy[i], dirs[i][0]);
            EXPECT_EQ(RoadExtend::m_vx[i], dirs[i][1]);
        }
    }
    RoadExtend::add(4, 1, 1, 0, 1);
    RoadExtend::advance(4);
    EXPECT_EQ((Mesh{RoadExtend::m_my[4], RoadExtend::m_mx[4]}), (Mesh{1, 2}));
    RoadExtend::removeStBuild(3);
    EXPECT_EQ(RoadExtend::count(), 1);
    EXPECT_EQ(RoadExtend::add(5, 0, 0, 1, 0), 0) << "freed slots are reused first";
}

bool buildingAt8_8(int32_t sb, int32_t* my, int32_t* mx) {
    if (sb != 3) return false;
    *my = 8;
    *mx = 8;
    return true;
}

TEST_F(Roads, RoadsGrowAsFarAsTheLandValueReaches) {
    mc.m_roadLinks.stBuildMesh = buildingAt8_8;
    mc.setMapTyp(8, 8, Map::kStation);
    mc.setMapTyp(9, 8, Map::kRailway); // works start south, at (7, 8)
    for (int32_t by = 0; by < 2; ++by)
        for (int32_t bx = 0; bx < 2; ++bx)
            mc.setMapVal_byx(by, bx, 4);
    RoadExtend::addStBuild(3, 8, 8);
    for (int32_t h = 0; h < 3000; ++h)
        mc.developRoad();

    // The work heading north faces the station building and never grows;
    // the others stop where the distance from the building exceeds the
    // land value of the head's block (4).
    EXPECT_EQ((Mesh{RoadExtend::m_my[2], RoadExtend::m_mx[2]}), (Mesh{7, 8}));
    EXPECT_EQ((Mesh{RoadExtend::m_my[0], RoadExtend::m_mx[0]}), (Mesh{3, 8}));
    EXPECT_EQ((Mesh{RoadExtend::m_my[1], RoadExtend::m_mx[1]}), (Mesh{7, 4}));
    EXPECT_EQ((Mesh{RoadExtend::m_my[3], RoadExtend::m_mx[3]}), (Mesh{7, 12}));
    for (int32_t y = 3; y <= 7; ++y)
        EXPECT_TRUE(RoadMap::isRoad(y, 8)) << y;
    for (int32_t x = 4; x <= 12; ++x)
        EXPECT_TRUE(RoadMap::isRoad(7, x)) << x;
    EXPECT_FALSE(RoadMap::isRoad(2, 8));
    EXPECT_FALSE(RoadMap::isRoad(7, 13));
    const int32_t c = at(7, 8);
    ASSERT_GE(c, 0) << "the three branches meet in a crossing";
    EXPECT_EQ(Crossing::getNI(c, 0), -1);

    // With enough value a work runs to the map edge and then stops.
    for (int32_t by = 0; by < 2; ++by)
        for (int32_t bx = 0; bx < 2; ++bx)
            mc.setMapVal_byx(by, bx, 40);
    for (int32_t h = 0; h < 6000; ++h)
        mc.developRoad();
    EXPECT_TRUE(RoadMap::isRoad(0, 8));
    EXPECT_TRUE(RoadMap::isRoad(7, 0));
    EXPECT_TRUE(RoadMap::isRoad(7, 15));
    EXPECT_EQ(RoadExtend::count(), 1) << "only the blocked work is left";
}

TEST_F(Roads, GrowingRoadsStopAtCompanyLand) {
    mc.m_roadLinks.stBuildMesh = buildingAt8_8;
    mc.setMapTyp(8, 8, Map::kStation);
    mc.setMapTyp(9, 8, Map::kRailway);
    mc.setMapTyp(5, 8, Map::kCompanyLand); // bought by the player, in the way of the southern work
    for (int32_t by = 0; by < 2; ++by)
        for (int32_t bx = 0; bx < 2; ++bx)
            mc.setMapVal_byx(by, bx, 40);
    RoadExtend::addStBuild(3, 8, 8);
    for (int32_t h = 0; h < 6000; ++h)
        mc.developRoad();
    EXPECT_EQ(mc.getMapTyp(5, 8), Map::kCompanyLand) << "the company's land is never paved";
    EXPECT_TRUE(RoadMap::isRoad(6, 8)) << "the road grows up to it";
    EXPECT_FALSE(RoadMap::isRoad(4, 8));
}

TEST_F(Roads, LoadedTablesAreCheckedBeforeUse) {
    threeCrossings();
    const int32_t a = at(5, 2), b = at(5, 6);
    Crossing::m_my[b] = 200;  // off the map
    Crossing::setNI(a, 1, 9); // no such record
    ASSERT_TRUE(Crossing::checkLoaded());
    EXPECT_FALSE(Crossing::isValid(b));
    EXPECT_EQ(Crossing::getNI(a, 0), -1) << "the link to the dropped record is cut";
    EXPECT_EQ(Crossing::getNI(a, 1), -1);
    Crossing::m_aNT.pop_back();
    EXPECT_FALSE(Crossing::checkLoaded());

    RoadExtend::add(0, 3, 3, 1, 0);
    RoadExtend::add(0, 3, 3, 1, 1);
    ASSERT_TRUE(RoadExtend::checkLoaded());
    EXPECT_EQ(RoadExtend::count(), 1);
    RoadExtend::m_vx.push_back(0);
    EXPECT_FALSE(RoadExtend::checkLoaded());
}

} // namespace
