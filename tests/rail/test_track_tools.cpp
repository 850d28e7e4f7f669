// The track tools as a player uses them: strokes, land, money, removal and
// refusals.
#include <algorithm>
#include <set>

#include "RailFixture.h"

namespace {

using R = Rail;
using Tool = MainCanvas::TrackTool;
using Out = MainCanvas::TrackOutcome;

class TrackTools : public RailFixture {
  protected:
    // Everything a refused act must leave as it was.
    struct Snapshot {
        std::vector<int32_t> fy, fx, ty, tx;
        std::vector<int16_t> hs;
        std::vector<int32_t> by;
        std::vector<int16_t> ti;
        std::vector<int8_t> at, st;
        std::vector<int8_t> typ;
        int64_t cash, land, track;
        bool operator==(const Snapshot&) const = default;
    };
    Snapshot snap() const {
        return {R::m_iFY,
                R::m_iFX,
                R::m_iTY,
                R::m_iTX,
                R::m_iHS,
                Bunki::m_y,
                Heisoku::m_ti,
                Antenna::m_t,
                Signal::m_st,
                Map::m_aTyp,
                mc.m_la[la::funds],
                mc.m_la[la::landBook],
                mc.m_la[la::trackBook]};
    }
    int32_t typAt(int32_t y, int32_t x) const { return mc.getMapTyp(y / Map::m_ms, x / Map::m_ms); }
};

// Strokes of a loop: 16 directions, each turning by at most 26.6 degrees,
// every direction paired with its opposite so that the loop closes.
const int32_t kLoop[16][2] = {{0, 400},  {60, 120},  {80, 80},  {120, 60},   {200, 0},   {120, -60},
                              {80, -80}, {60, -120}, {0, -400}, {-60, -120}, {-80, -80}, {-120, -60},
                              {-200, 0}, {-120, 60}, {-80, 80}, {-60, 120}};

TEST_F(TrackTools, APlayersNetwork) {
    // A road north-south along mesh column 30 and a hill across rows 40..50.
    for (int32_t my = 0; my < 64; ++my)
        mc.setMapTyp(my, 30, 18);
    raise(40, 10, 50, 26, 400);
    const int64_t cash0 = mc.m_la[la::funds], land0 = mc.m_la[la::landBook] + mc.m_la[la::termExpenses];
    int64_t strokes = 0;

    // The loop, stroke by stroke from (1000, 1000), each stroke continuing
    // from the last one's end.
    int32_t y = 1000, x = 1000;
    for (const auto& v : kLoop) {
        const auto r = ground(y, x, y + v[0], x + v[1]);
        ASSERT_EQ(r.outcome, Out::Built) << y << "," << x;
        ASSERT_EQ(r.ey, y + v[0]);
        ASSERT_EQ(r.ex, x + v[1]);
        strokes += r.cost;
        y = r.ey;
        x = r.ex;
    }
    ASSERT_EQ(y, 1000);
    ASSERT_EQ(x, 1000);
    const int32_t loop = R::count();
    EXPECT_EQ(loop, 16);
    // Around the loop every end leads to the next piece and back.
    for (int32_t n = 0; n < 16; ++n) {
        const int32_t next = (n + 1) % 16, prev = (n + 15) % 16;
        EXPECT_EQ(R::getConnect(n, 0), next) << n;
        EXPECT_EQ(R::getConnect(n, 1), -1) << n;
        EXPECT_EQ(R::getConnect(n | R::kRev, 0), prev | R::kRev) << n;
    }
    // One section, no markers: a loop of plain joints.
    std::set<int32_t> sections;
    for (int32_t n = 0; n < 16; ++n)
        sections.insert(R::m_iHS[n]);
    EXPECT_EQ(sections.size(), 1u);
    EXPECT_EQ(Antenna::count(), 0);

    // A branch leaving the middle of the first straight southward at 26.6
    // degrees.
    {
        const auto r = ground(1000, 1200, 900, 1400);
        ASSERT_EQ(r.outcome, Out::Built);
        strokes += r.cost;
    }
    EXPECT_EQ(Bunki::count(), 1);
    EXPECT_EQ(Bunki::searchIndex(80, 1000, 1200), 0);
    EXPECT_EQ(Antenna::getType(80, 1000, 1200), 2);
    EXPECT_EQ(Antenna::getType(80, 900, 1400), 0);
    const int32_t branch = R::getAll_RYX(950, 1300)[0];
    const int32_t west = R::getAll_RYX(1000, 1100)[0], east = R::getAll_RYX(1000, 1300)[0];
    EXPECT_EQ(R::getConnect(west, 0), east);
    EXPECT_EQ(R::getConnect(west, 1), branch);
    EXPECT_EQ(R::getConnect(branch | R::kRev, 0), west | R::kRev);
    EXPECT_EQ(R::getConnect(branch | R::kRev, 1), -1);
    EXPECT_EQ(R::getConnect(east | R::kRev, 0), west | R::kRev);
    EXPECT_EQ(R::getConnect(branch, 0), -1);
    EXPECT_NE(R::m_iHS[branch], R::m_iHS[west]);
    EXPECT_EQ(R::m_iHS[west], R::m_iHS[east]); // joined the other way round the loop

    // Ground track, then a viaduct climbing at 80 per mille and running
    // level over the road.
    {
        const auto r = ground(3500, 2000, 3500, 2500);
        ASSERT_EQ(r.outcome, Out::Built);
        EXPECT_EQ(r.cost, 500 * 121 / 100);
        strokes += r.cost;
    }
    {
        const int32_t sz = mc.getRailStartZ(Tool::Viaduct, 3500, 2500, 80);
        EXPECT_EQ(sz, 80);
        const auto up = lay(Tool::Viaduct, sz, 3500, 2500, 80, 3500, 3000, 8);
        ASSERT_EQ(up.outcome, Out::Built);
        EXPECT_EQ(up.ez, 120);
        const auto over = lay(Tool::Viaduct, up.ez, 3500, 3000, up.ez, 3500, 3400, 0);
        ASSERT_EQ(over.outcome, Out::Built);
        strokes += up.cost + over.cost;
    }
    const int32_t bridge = R::getAll_RYX(3500, 3050)[0];
    EXPECT_TRUE(R::isElevated(bridge));
    EXPECT_EQ(R::getZ(bridge, 3500, 3050), 120);
    EXPECT_TRUE(Map::isRoad(typAt(3500, 3050)));
    EXPECT_EQ(typAt(3500, 2950), Map::kRailway);
    EXPECT_EQ(typAt(3500, 3150), Map::kRailway);
    // Ground track and viaduct of one class meet at a plain joint.
    EXPECT_LT(Antenna::searchIndex(80, 3500, 2500), 0);
    EXPECT_EQ(R::m_iHS[R::getAll_RYX(3500, 2200)[0]], R::m_iHS[bridge]);

    // A tunnel through the hill: cuttings in the open, tunnel under cover.
    {
        const auto r = lay(Tool::Tunnel, 80, 4500, 500, 80, 4500, 3500, 0);
        ASSERT_EQ(r.outcome, Out::Built);
        EXPECT_EQ(r.cost, 3000 * 121 / 100);
        strokes += r.cost;
    }
    const int32_t cut0 = R::getAll_RYX(4500, 700)[0], tun = R::getAll_RYX(4500, 2000)[0],
                  cut1 = R::getAll_RYX(4500, 3200)[0];
    EXPECT_EQ(R::m_typ[cut0], 2);
    EXPECT_EQ(R::m_typ[tun], 3);
    EXPECT_EQ(R::m_typ[cut1], 2);
    EXPECT_EQ(R::m_iFX[tun], 1000);
    EXPECT_EQ(R::m_iTX[tun], 2600);
    EXPECT_EQ(typAt(4500, 700), Map::kCutting);
    EXPECT_EQ(typAt(4500, 2000), Map::kRiceField); // no land under a tunnel
    EXPECT_EQ(R::getConnect(cut0, 0), tun);
    EXPECT_EQ(R::getConnect(tun, 0), cut1);

    // Two lines crossing at one height do not connect.
    for (const auto& r : {ground(5500, 3800, 5500, 4600), ground(5200, 4200, 5800, 4200)}) {
        ASSERT_EQ(r.outcome, Out::Built);
        strokes += r.cost;
    }
    const int32_t h = R::getAll_RYX(5500, 4000)[0], v = R::getAll_RYX(5300, 4200)[0];
    EXPECT_NE(h, v);
    EXPECT_EQ(R::getAll_RYX(5500, 4200).size(), 2u);
    EXPECT_EQ(R::getConnect(h, 0), -1);
    EXPECT_EQ(R::getConnect(v, 0), -1);
    EXPECT_EQ(Bunki::count(), 1);
    EXPECT_NE(R::m_iHS[h], R::m_iHS[v]);

    // Dead ends told from the kept connections agree with a search of the
    // table, at every end (checked again after the removal below).
    auto deadEndsAgree = [] {
        for (int32_t n = 0; n < R::size(); ++n)
            for (int32_t nb : {n, n | R::kRev})
                if (R::isValid(nb)) {
                    EXPECT_EQ(R::isStop(nb), R::searchNext(nb) == R::kDeadEnd) << nb;
                }
    };
    deadEndsAgree();

    // The money: track value is what the strokes cost; the cash paid that
    // and the land.
    EXPECT_EQ(mc.m_la[la::trackBook], strokes);
    EXPECT_EQ(cash0 - mc.m_la[la::funds],
              strokes + mc.m_la[la::landBook] + mc.m_la[la::termExpenses] - land0);
    EXPECT_EQ(typAt(1000, 1100), Map::kRailway);

    // Removing the branch: the point goes, the straight is whole again, its
    // land is company land, and 20 is charged.
    const int64_t cash1 = mc.m_la[la::funds];
    const auto rm = mc.removeTrackAt(950, 1300, false);
    EXPECT_EQ(rm.outcome, Out::Done);
    EXPECT_EQ(rm.segments, 1);
    EXPECT_EQ(mc.m_la[la::funds], cash1 - 20);
    EXPECT_EQ(Bunki::count(), 0);
    EXPECT_LT(Antenna::searchIndex(80, 1000, 1200), 0);
    EXPECT_EQ(R::getAll_RYX(1000, 1200).size(), 1u);
    EXPECT_EQ(typAt(890, 1390), Map::kCompanyLand);
    EXPECT_EQ(typAt(1000, 1100), Map::kRailway);
    deadEndsAgree();

    // After a load every connection is worked out at once; it must be what
    // asking each end in turn gives.
    auto cleared = [] {
        std::fill(R::m_ia4Con.begin(), R::m_ia4Con.end(), -2);
        std::fill(R::m_iaEnds.begin(), R::m_iaEnds.end(), int16_t{-2});
    };
    cleared();
    for (int32_t n = 0; n < R::size(); ++n)
        for (int32_t nb : {n, n | R::kRev}) {
            R::getConnect(nb, 0);
            R::isStop(nb);
        }
    const auto asked = R::m_ia4Con;
    const auto askedEnds = R::m_iaEnds;
    cleared();
    R::renewConnectAll();
    EXPECT_EQ(R::m_ia4Con, asked);
    EXPECT_EQ(R::m_iaEnds, askedEnds);
}

TEST_F(TrackTools, AreaRemovalTakesExactlyTheSelection) {
    // A main line with a branch; the area holds the branch and the east half
    // of the main line. The branch goes first and would join the halves.
    ASSERT_EQ(ground(1000, 1000, 1000, 3000).outcome, Out::Built);
    ASSERT_EQ(ground(1000, 2000, 1500, 3000).outcome, Out::Built);
    ASSERT_EQ(R::count(), 3);
    const auto r = mc.removeTrackArea(10, 21, 14, 29, false);
    EXPECT_EQ(r.outcome, Out::Done);
    EXPECT_EQ(r.segments, 2);
    ASSERT_EQ(R::count(), 1);
    const int32_t w = R::getAll_RYX(1000, 1500)[0];
    EXPECT_EQ(R::m_iFX[w], 1000);
    EXPECT_EQ(R::m_iTX[w], 2000);
    EXPECT_TRUE(R::getAll_RYX(1000, 2500).empty());
    EXPECT_EQ(typAt(1000, 2500), Map::kCompanyLand);
}

TEST_F(TrackTools, ClassChangeChargesOnlyWhatChanges) {
    ASSERT_EQ(ground(1000, 1000, 1000, 2000).outcome, Out::Built);
    const int64_t cash = mc.m_la[la::funds];
    auto r = mc.changeTrackClass(900, 900, 1100, 2100, false, 20);
    EXPECT_EQ(r.segments, 1);
    EXPECT_EQ(cash - mc.m_la[la::funds], 1000 * 400 / 100);
    EXPECT_EQ(R::m_spd[0], 20);
    r = mc.changeTrackClass(900, 900, 1100, 2100, false, 20);
    EXPECT_EQ(r.segments, 0);
    EXPECT_EQ(cash - mc.m_la[la::funds], 1000 * 400 / 100);
    // The viaduct menu does not touch ground track.
    EXPECT_EQ(mc.changeTrackClass(900, 900, 1100, 2100, true, 30).outcome, Out::Nothing);
    mc.m_iRailSpd = 100;
    mc.addRailSpd(1);
    EXPECT_EQ(mc.m_iRailSpd, 3);
    mc.addRailSpd(-1);
    EXPECT_EQ(mc.m_iRailSpd, 100);
}

TEST_F(TrackTools, RefusedActsChangeNothing) {
    ASSERT_EQ(ground(1000, 1000, 1000, 3000).outcome, Out::Built);

    // Not enough money: cash plus assets below the cost.
    {
        const int64_t keep = mc.m_la[la::funds];
        mc.setFund(-mc.getAssets());
        const Snapshot before = snap();
        EXPECT_EQ(ground(2000, 1000, 2000, 3000).outcome, Out::NoFunds);
        EXPECT_TRUE(snap() == before);
        mc.setFund(keep);
    }
    // No room for a point: the branch would look joined and not be.
    {
        Bunki::m_max = 0;
        const Snapshot before = snap();
        EXPECT_EQ(ground(1000, 2000, 1500, 3000).outcome, Out::PointFull);
        EXPECT_TRUE(snap() == before);
        Bunki::m_max = Bunki::kDefaultMax;
    }
    // No room for segments: a full table.
    {
        const int32_t s = R::size();
        ASSERT_TRUE(R::resize(R::kCap));
        for (int32_t i = s; i < R::kCap; ++i) {
            R::m_iFY[i] = 6000;
            R::m_iFX[i] = i / 4;
            R::m_iTY[i] = 6001;
            R::m_iTX[i] = i / 4;
            R::m_iFZ[i] = R::m_iTZ[i] = 80;
            R::m_iHS[i] = R::m_iSS[i] = R::m_iSE[i] = -1;
        }
        R::table().rescan();
        R::init_ary();
        const Snapshot before = snap();
        EXPECT_EQ(ground(2000, 1000, 2000, 3000).outcome, Out::TrackFull);
        EXPECT_TRUE(snap() == before);
        // Extending the line needs no new record and is still built.
        EXPECT_EQ(ground(1000, 3000, 1000, 3500).outcome, Out::Built);
        EXPECT_EQ(R::m_iTX[0], 3500);
    }
}

struct StrokeCase {
    const char* name;
    Tool tool;
    int32_t p;          // gradient
    int32_t sz, sy, sx; // start
    int32_t cy, cx;     // cursor
    Out outcome;
    int32_t ez, ey, ex;
};

class Strokes : public TrackTools, public ::testing::WithParamInterface<StrokeCase> {};

TEST_P(Strokes, EndWhereTheyShould) {
    const StrokeCase& c = GetParam();
    // A rise east of x = 1400 (2 dm per metre), a station building at mesh
    // (10, 45), a segment end pointing east at (2000, 2000).
    raise(0, 15, 64, 20, 100);
    mc.setMapTyp(10, 45, Map::kStation);
    R::add(0, 11, 80, 2000, 1500, 80, 2000, 2000);
    const auto r = mc.layTrack(c.tool, c.sz, c.sy, c.sx, c.sz, c.cy, c.cx, c.p, 11, false);
    EXPECT_EQ(r.outcome, c.outcome) << c.name;
    if (c.outcome == Out::Preview) {
        EXPECT_EQ(r.ez, c.ez) << c.name;
        EXPECT_EQ(r.ey, c.ey) << c.name;
        EXPECT_EQ(r.ex, c.ex) << c.name;
    }
    EXPECT_EQ(R::count(), 1) << c.name; // a preview builds nothing
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Strokes,
    ::testing::Values(StrokeCase{"cursor on the start", Tool::Ground, 0, 80, 1000, 1000, 1000, 1000,
                                 Out::NoStroke, 0, 0, 0},
                      StrokeCase{"cursor within the start's grid unit", Tool::Viaduct, 0, 80, 1000, 1000,
                                 1004, 1009, Out::NoStroke, 0, 0, 0},
                      StrokeCase{"cursor between grid points", Tool::Viaduct, 0, 80, 3000, 1000, 3000, 1237,
                                 Out::Preview, 80, 3000, 1230},
                      StrokeCase{"diagonal steps", Tool::Embankment, 0, 80, 3000, 1000, 3300, 1200,
                                 Out::Preview, 80, 3300, 1200},
                      StrokeCase{"up to the north edge", Tool::Viaduct, 0, 80, 6300, 1000, 7000, 1000,
                                 Out::Preview, 80, 6400, 1000},
                      StrokeCase{"from the north edge outward", Tool::Viaduct, 0, 80, 6400, 1000, 7000, 1000,
                                 Out::NoStroke, 0, 0, 0},
                      StrokeCase{"80 per mille up", Tool::Viaduct, 8, 80, 3000, 100, 3000, 1100, Out::Preview,
                                 160, 3000, 1100},
                      StrokeCase{"80 per mille down", Tool::Embankment, -8, 80, 3000, 100, 3000, 1100,
                                 Out::Preview, 0, 3000, 1100},
                      // On diagonals the height step per grid step, p times the step's
                      // length in tenths of a decimetre, is cut to an integer (4 * 1.414
                      // gives 5, 4 * 2.236 gives 8, -4 * 1.414 gives -5), and so is the
                      // height reached: 67 steps of 5 from 800 give 113.5 -> 113.
                      StrokeCase{"40 per mille up a 45 degree diagonal", Tool::Viaduct, 4, 80, 3000, 100,
                                 3670, 770, Out::Preview, 113, 3670, 770},
                      StrokeCase{"40 per mille up a 1:2 diagonal", Tool::Viaduct, 4, 80, 3000, 100, 3330, 760,
                                 Out::Preview, 106, 3330, 760},
                      StrokeCase{"40 per mille down a 45 degree diagonal", Tool::Embankment, -4, 80, 3000,
                                 100, 3130, 230, Out::Preview, 73, 3130, 230},
                      StrokeCase{"a tunnel stops above -1.9 m", Tool::Tunnel, -8, 80, 3000, 100, 3000, 3000,
                                 Out::Preview, -19, 3000, 1340},
                      StrokeCase{"a tunnel cannot start above the ground", Tool::Tunnel, 0, 90, 3000, 100,
                                 3000, 1000, Out::NoStroke, 0, 0, 0},
                      StrokeCase{"ground track stops where the ground rises away", Tool::Ground, 0, 80, 1000,
                                 1000, 1000, 2500, Out::Preview, 80, 1000, 1400},
                      StrokeCase{"a viaduct never dips into the ground", Tool::Viaduct, 0, 80, 1000, 1000,
                                 1000, 2500, Out::Preview, 80, 1000, 1400},
                      StrokeCase{"meeting a segment end at a sharp angle", Tool::Embankment, 0, 80, 1700,
                                 2000, 2000, 2000, Out::Preview, 80, 1990, 2000},
                      StrokeCase{"meeting a segment end at a shallow angle", Tool::Embankment, 0, 80, 1950,
                                 2100, 2000, 2000, Out::Preview, 80, 2000, 2000},
                      StrokeCase{"running onto a segment end along it", Tool::Embankment, 0, 80, 2000, 2500,
                                 2000, 1800, Out::Preview, 80, 2000, 2000},
                      StrokeCase{"starting in the middle of a segment along it", Tool::Embankment, 0, 80,
                                 2000, 1700, 2000, 1900, Out::NoStroke, 0, 0, 0},
                      StrokeCase{"back over the segment it starts from", Tool::Embankment, 0, 80, 2000, 2000,
                                 2000, 1000, Out::NoStroke, 0, 0, 0},
                      StrokeCase{"never into a station building", Tool::Embankment, 0, 80, 1050, 3000, 1050,
                                 6000, Out::Preview, 80, 1050, 4480}));

TEST_F(TrackTools, GradientScalesWithTheMeshSize) {
    // " 10 per mille" over 100 m of a 10 m mesh rises 1 m ...
    auto r = lay(Tool::Viaduct, 80, 1000, 1000, 80, 1000, 2000, 1);
    ASSERT_EQ(r.outcome, Out::Built);
    EXPECT_EQ(r.ez, 90);
    // ... and a quarter of that on a 40 m mesh, kept in quarters of a
    // decimetre and truncated.
    makeWorld(400, 100, 32);
    r = mc.layTrack(Tool::Viaduct, 80, 4000, 4000, 80, 4000, 5000, 1, 11, false);
    EXPECT_EQ(r.outcome, Out::Preview);
    EXPECT_EQ(r.ez, 82);
}

} // namespace
