// The segment table: references, extension, split, merge, erase, the
// successor cache and the searches.
#include "RailFixture.h"

namespace {

using R = Rail;

class RailTable : public RailFixture {};

TEST_F(RailTable, NegativeReferencesAreNeverSegments) {
    // A full table: every slot a short piece of its own.
    ASSERT_TRUE(R::resize(R::kCap));
    for (int32_t i = 0; i < R::kCap; ++i) {
        R::m_iFY[i] = 10 * (i / 100);
        R::m_iFX[i] = 10 * (i % 100);
        R::m_iTY[i] = R::m_iFY[i];
        R::m_iTX[i] = R::m_iFX[i] + 5;
        R::m_iFZ[i] = R::m_iTZ[i] = 80;
    }
    R::table().rescan();
    R::init_ary();
    ASSERT_TRUE(R::isValid(16383));
    ASSERT_TRUE(R::isValid(16382));
    EXPECT_FALSE(R::isValid(-1));
    EXPECT_FALSE(R::isValid(-2));
    EXPECT_TRUE(R::isValid(5 | R::kRev));
    EXPECT_TRUE(R::erase(-1).empty());
    EXPECT_TRUE(R::erase(-2).empty());
    EXPECT_TRUE(R::isValid(16383));
    EXPECT_EQ(R::getSZ(-1), 0);
    EXPECT_EQ(R::length_h_cm(-2), -1);
    // The 16385th segment does not fit.
    EXPECT_EQ(R::add_main(0, 11, 80, 3000, 3000, 80, 3000, 3100), -1);
    EXPECT_EQ(R::size(), R::kCap);
}

TEST_F(RailTable, AddRefusesPiecesOffTheMapOrWithoutPlanExtent) {
    const int32_t ymax = Map::getRYMax();
    EXPECT_EQ(R::add(0, 11, 80, 100, 100, 80, ymax + 1, 100), -1);
    EXPECT_EQ(R::add(0, 11, 80, -10, 100, 80, 100, 100), -1);
    EXPECT_EQ(R::add(0, 11, 80, 100, 100, 90, 100, 100), -1);
    EXPECT_EQ(R::size(), 0);
    EXPECT_EQ(R::add(0, 11, 80, 100, 100, 80, ymax, 100), 0);
}

struct ExtendCase {
    const char* name;
    int32_t typ, spd, fz, fy, fx, tz, ty, tx; // the second piece, after 0: (80,100,100)->(80,100,200)
    int32_t segments;                         // segments afterwards
    int32_t ty0, tx0, fy0, fx0;               // segment 0 afterwards
};

class RailExtend : public RailFixture, public ::testing::WithParamInterface<ExtendCase> {};

TEST_P(RailExtend, SecondPiece) {
    const ExtendCase& c = GetParam();
    ASSERT_EQ(R::add(0, 11, 80, 100, 100, 80, 100, 200), 0);
    R::add(c.typ, c.spd, c.fz, c.fy, c.fx, c.tz, c.ty, c.tx);
    EXPECT_EQ(R::count(), c.segments) << c.name;
    EXPECT_EQ(R::m_iFY[0], c.fy0) << c.name;
    EXPECT_EQ(R::m_iFX[0], c.fx0) << c.name;
    EXPECT_EQ(R::m_iTY[0], c.ty0) << c.name;
    EXPECT_EQ(R::m_iTX[0], c.tx0) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RailExtend,
    ::testing::Values(
        ExtendCase{"straight on from the to-end", 0, 11, 80, 100, 200, 80, 100, 300, 1, 100, 300, 100, 100},
        ExtendCase{"laid backwards onto the to-end", 0, 11, 80, 100, 300, 80, 100, 200, 1, 100, 300, 100,
                   100},
        ExtendCase{"from the from-end outward", 0, 11, 80, 100, 100, 80, 100, 0, 1, 100, 200, 100, 0},
        ExtendCase{"another class", 0, 12, 80, 100, 200, 80, 100, 300, 2, 100, 200, 100, 100},
        ExtendCase{"another type", 1, 11, 80, 100, 200, 80, 100, 300, 2, 100, 200, 100, 100},
        ExtendCase{"a bend", 0, 11, 80, 100, 200, 80, 200, 300, 2, 100, 200, 100, 100},
        // Along an axis the axis rule would call a climb collinear with level
        // track; joining them would lift the built track.
        ExtendCase{"a climb after level track", 0, 11, 80, 100, 200, 90, 100, 300, 2, 100, 200, 100, 100},
        // Back over the segment itself: nothing is added and it keeps its
        // length.
        ExtendCase{"back over itself", 0, 11, 80, 100, 200, 80, 100, 100, 1, 100, 200, 100, 100},
        ExtendCase{"back over part of itself", 0, 11, 80, 100, 200, 80, 100, 150, 1, 100, 200, 100, 100}));

TEST_F(RailTable, SplitKeepsSectionMovesSignalAndFarSuccessor) {
    const int32_t a = R::add(0, 11, 80, 100, 100, 80, 100, 400);
    const int32_t b = R::add(0, 11, 80, 100, 400, 80, 400, 700); // a bend: a second segment
    ASSERT_EQ(a, 0);
    ASSERT_EQ(b, 1);
    R::m_iHS[a] = 7;
    R::m_iSE[a] = 3;
    EXPECT_EQ(R::getConnect(b | R::kRev, 0), a | R::kRev);

    std::vector<R::Change> seen;
    R::observers.push_back([&seen](const R::Change& c) { seen.push_back(c); });
    EXPECT_EQ(R::division(a, 80, 100, 100), -1);
    EXPECT_EQ(R::division(a, 80, 100, 400), -1);
    EXPECT_EQ(R::count(), 2);
    EXPECT_TRUE(seen.empty());

    const int32_t m = R::division(a, 80, 100, 250);
    ASSERT_EQ(m, 2);
    EXPECT_EQ(R::m_iTX[a], 250);
    EXPECT_EQ(R::m_iFX[m], 250);
    EXPECT_EQ(R::m_iTX[m], 400);
    EXPECT_EQ(R::m_iHS[m], 7);
    EXPECT_EQ(R::m_iSE[m], 3);
    EXPECT_EQ(R::m_iSE[a], -1);
    EXPECT_EQ(R::m_iSS[m], -1);
    EXPECT_EQ(R::length_cm(a), 150);
    // Arriving at the bend from b, a train now runs onto the new half.
    EXPECT_EQ(R::getConnect(b | R::kRev, 0), m | R::kRev);
    EXPECT_EQ(R::getConnect(a, 0), m);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].kind, R::Change::Kind::Split);
    EXPECT_EQ(seen[0].n, a);
    EXPECT_EQ(seen[0].m, m);
    EXPECT_EQ(seen[0].before[5], 400);
}

TEST_F(RailTable, SuccessorsAtAJunctionTakeTheStraightestUnder48Degrees) {
    // Arriving eastward at (1000, 1000): straight on, a 30 degree branch
    // (vector 4:7 is 29.7 degrees), a 60 degree branch.
    const int32_t in = R::add(0, 11, 80, 1000, 500, 80, 1000, 1000);
    const int32_t b30 = R::add(0, 12, 80, 1000, 1000, 80, 1400, 1700);
    const int32_t st = R::add(0, 13, 80, 1000, 1000, 80, 1000, 1500);
    const int32_t b60 = R::add(0, 14, 80, 1000, 1000, 80, 1700, 1400);
    ASSERT_EQ(R::count(), 4);
    EXPECT_EQ(R::getConnect(in, 0), st);
    EXPECT_EQ(R::getConnect(in, 1), b30);
    // Coming down the 30 degree branch only the line it left is within 48
    // degrees; from the 60 degree branch nothing is.
    EXPECT_EQ(R::getConnect(b30 | R::kRev, 0), in | R::kRev);
    EXPECT_EQ(R::getConnect(b30 | R::kRev, 1), -1);
    EXPECT_EQ(R::getConnect(b60 | R::kRev, 0), -1);
    EXPECT_EQ(R::getConnect(b60 | R::kRev, 1), -1);
    // A dead end has no successor; searchNext says so.
    EXPECT_EQ(R::getConnect(st, 0), -1);
    EXPECT_EQ(R::searchNext(st), R::kDeadEnd);
    EXPECT_EQ(R::searchNext(in), R::kNone);
    EXPECT_TRUE(R::isStop(st));

    // Erasing the straight leg leaves no cache pointing at it.
    R::erase(st);
    EXPECT_EQ(R::getConnect(in, 0), b30);
    EXPECT_EQ(R::getConnect(in, 1), -1);
    for (int32_t i = 0; i < R::size() * 4; ++i)
        EXPECT_NE(R::m_ia4Con[i] & ~R::kRev, st) << i;
}

// Where the branch turns by 45 degrees, the angle players lay most, it is a
// successor both ways; just below 48 degrees still, from 48 on never. Also
// on a diagonal main line with a branch along an axis.
TEST_F(RailTable, ABranchAt45DegreesIsASuccessorAnd48IsNot) {
    struct Case {
        int32_t dy, dx; // of the branch from the junction
        int32_t degrees;
        bool taken;
    };
    const Case cases[] = {
        {500, 500, 45, true},
        {542, 500, 47, true},  // 47.3 degrees
        {559, 500, 48, false}, // 48.2 degrees
        {600, 500, 50, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        makeWorld(100, 10, 64);
        const int32_t in = R::add(0, 11, 80, 1000, 500, 80, 1000, 1000);
        const int32_t st = R::add(0, 13, 80, 1000, 1000, 80, 1000, 1500);
        const int32_t br = R::add(0, 12, 80, 1000, 1000, 80, 1000 + c.dy, 1000 + c.dx);
        ASSERT_EQ(R::count(), 3);
        EXPECT_EQ(R::diffAngleYX360(in, br), c.degrees);
        EXPECT_EQ(R::getConnect(in, 0), st);
        EXPECT_EQ(R::getConnect(in, 1), c.taken ? br : -1);
        EXPECT_EQ(R::getConnect(br | R::kRev, 0), c.taken ? (in | R::kRev) : -1);
        EXPECT_EQ(R::getConnect(br | R::kRev, 1), -1);
    }
    // A main line running north-east, the branch leaving due east.
    makeWorld(100, 10, 64);
    const int32_t in = R::add(0, 11, 80, 500, 500, 80, 1000, 1000);
    const int32_t st = R::add(0, 13, 80, 1000, 1000, 80, 1500, 1500);
    const int32_t br = R::add(0, 12, 80, 1000, 1000, 80, 1000, 1700);
    EXPECT_EQ(R::getConnect(in, 0), st);
    EXPECT_EQ(R::getConnect(in, 1), br);
    EXPECT_EQ(R::getConnect(br | R::kRev, 0), in | R::kRev);
    EXPECT_EQ(R::getConnect(st | R::kRev, 0), in | R::kRev);
    EXPECT_EQ(R::getConnect(st | R::kRev, 1), -1);
}

TEST_F(RailTable, HeightOnASegmentRoundsHalvesAwayFromTheStart) {
    const int32_t n = R::add(0, 11, 80, 100, 100, 81, 100, 103);
    EXPECT_EQ(R::getZ(n, 100, 100), 80);
    EXPECT_EQ(R::getZ(n, 100, 101), 80);
    EXPECT_EQ(R::getZ(n, 100, 102), 81);
    EXPECT_EQ(R::getZ(n, 100, 103), 81);
    const int32_t d = R::add(0, 11, 81, 200, 100, 80, 200, 103);
    EXPECT_EQ(R::getZ(d, 200, 101), 81);
    EXPECT_EQ(R::getZ(d, 200, 102), 80);
    EXPECT_EQ(R::getZ(-1, 100, 100), -1);
}

TEST_F(RailTable, GeometryOfAReversedReference) {
    const int32_t n = R::add(0, 11, 80, 100, 100, 110, 400, 500); // 300, 400 in plan: 500 long
    EXPECT_EQ(R::length_h_cm(n), 500);
    EXPECT_EQ(R::length_cm(n), 501);
    EXPECT_EQ(R::getStartZYX(n | R::kRev), (std::vector<int32_t>{110, 400, 500}));
    EXPECT_EQ(R::getVectorYX(n | R::kRev), (std::vector<int32_t>{-300, -400}));
    EXPECT_EQ(R::getAngleYX360(n), 36);
    EXPECT_EQ(R::getAngleYX360(n | R::kRev), 216);
    EXPECT_EQ(R::getAngleYX360(n, 400, 500), 216);
    EXPECT_EQ(R::getPos_h_cm(n | R::kRev, 100, 100), 500);
    EXPECT_EQ(R::getPosRY(n, 250), 100 + 300 * 250 / 501);
    EXPECT_EQ(R::length_um(n), int64_t{501} * 115200000);
    EXPECT_TRUE(R::isPointOnLine(n, 250, 300));
    EXPECT_FALSE(R::isPointOnLine(n, 251, 300));
    EXPECT_TRUE(R::isPointOnLine(n, R::getZ(n, 250, 300), 250, 300));
    EXPECT_FALSE(R::isPointOnLine(n, 0, 250, 300));
    EXPECT_TRUE(R::isPointOnLine(n, R::kAnyZ, 250, 300));
}

TEST_F(RailTable, SearchesKeepTheirOrder) {
    const int32_t a = R::add(0, 11, 80, 550, 0, 80, 550, 1000);
    const int32_t b = R::add(1, 11, 130, 0, 550, 130, 1000, 550); // a viaduct over a
    const int32_t c = R::add(0, 12, 80, 550, 1000, 80, 550, 2000);
    EXPECT_EQ(R::getAll_RYX(550, 550), (std::vector<int32_t>{a, b}));
    EXPECT_EQ(R::getAll_RZYX(80, 550, 550), (std::vector<int32_t>{a}));
    EXPECT_EQ(R::getAll_StartEnd(80, 550, 1000), (std::vector<int32_t>{a | R::kRev, c}));
    EXPECT_EQ(R::searchRailEnd(80, 550, 1000), (std::vector<int32_t>{c | R::kRev, a}));
    EXPECT_EQ(R::searchIndex(80, 550, 100, 80, 550, 900), a);
    EXPECT_EQ(R::getAllR(550, 550, true), (std::vector<int32_t>{b}));
    EXPECT_EQ(R::getAllR(400, 400, 600, 1200, false), (std::vector<int32_t>{c, a}));
    // Mesh (5, 5) is crossed by a and b: two segments give -3.
    EXPECT_EQ(R::searchIndexM(5, 5), -3);
    EXPECT_EQ(R::searchIndexM(5, 15), c);
    EXPECT_EQ(R::searchIndexM(20, 20), -1);
    EXPECT_EQ(R::getCrossM(a, 5, 5), (std::vector<int32_t>{550, 500, 550, 600}));
    EXPECT_EQ(R::getAllM(5, 5, false), (std::vector<int32_t>{a}));
    EXPECT_EQ(R::getAllM(5, 5, true), (std::vector<int32_t>{b}));
    EXPECT_EQ(R::getRB_rzyxwv(80, 550, 550, 0, 7), a | R::kRev);
    EXPECT_EQ(R::getRB_rzyxwv(80, 550, 550, 0, -7), a);
    EXPECT_EQ(R::getAllDVYX(80, 550, 1000), (std::vector<int32_t>{0, 1, 0, -1}));
    EXPECT_EQ(R::getAllDVYX(80, 550, 500), (std::vector<int32_t>{0, 1, 0, -1}));
}

TEST_F(RailTable, MergeJoinsOnlyStraightRunsOfOneGradient) {
    const int32_t a = R::add(0, 11, 80, 100, 100, 80, 100, 200);
    const int32_t b = R::add(0, 12, 80, 100, 200, 80, 100, 300);
    ASSERT_EQ(R::count(), 2);
    std::vector<R::Change> seen;
    R::observers.push_back([&seen](const R::Change& c) { seen.push_back(c); });
    EXPECT_EQ(R::merge(80, 100, 200), a);
    EXPECT_EQ(R::count(), 1);
    EXPECT_EQ(R::m_iTX[a], 300);
    EXPECT_EQ(R::length_cm(a), 200);
    EXPECT_FALSE(R::isValid(b));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].kind, R::Change::Kind::Merge);
    EXPECT_EQ(seen[0].m, b);

    const int32_t c = R::add(0, 12, 80, 100, 300, 90, 100, 400); // climbs
    ASSERT_EQ(R::count(), 2);
    EXPECT_EQ(R::merge(80, 100, 300), -1);
    EXPECT_EQ(R::m_iTX[a], 300);
    EXPECT_TRUE(R::isValid(c));
}

TEST_F(RailTable, ReverseSwapsEndsAndSignalsAndTellsTrains) {
    const int32_t n = R::add(0, 11, 80, 100, 100, 80, 100, 200);
    R::m_iSS[n] = 4;
    R::m_iSE[n] = 9;
    int calls = 0;
    R::observers.push_back([&calls](const R::Change& c) { calls += c.kind == R::Change::Kind::Reverse; });
    EXPECT_EQ(R::getIndex(80, 100, 200, 80, 100, 150), n);
    EXPECT_EQ(R::m_iFX[n], 200);
    EXPECT_EQ(R::m_iSS[n], 9);
    EXPECT_EQ(R::m_iSE[n], 4);
    EXPECT_EQ(calls, 1);
}

TEST_F(RailTable, PutListHasGroundTrackFirstEachFromTheTopDown) {
    const int32_t a = R::add(0, 11, 80, 100, 100, 80, 100, 200);
    const int32_t v = R::add(1, 20, 130, 300, 100, 130, 300, 200);
    const int32_t b = R::add(2, 11, 80, 500, 100, 80, 500, 200);
    ASSERT_EQ(R::m_iaPutList.size(), 36u);
    EXPECT_EQ(R::m_iaPutList[0], 2);  // b's type
    EXPECT_EQ(R::m_iaPutList[12], 0); // a's type
    EXPECT_EQ(R::m_iaPutList[24], 1); // the viaduct last
    EXPECT_EQ(R::m_iaPutList[25], 20);
    EXPECT_EQ(R::m_iaPutList[24 + 9], R::length_cm(v));
    (void)a;
    (void)b;
    // Out of view: only what lies in the rectangle.
    Map::m_rfy = 400;
    Map::m_rty = 600;
    R::renewPutList();
    EXPECT_EQ(R::m_iaPutList.size(), 12u);
    EXPECT_EQ(R::m_iaPutList[7], 500);
}

} // namespace
