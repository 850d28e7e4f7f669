// Platforms and yards on the track: laying splits the track, pieces join,
// end references, removal and shortening, and the track changing under a
// platform.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "rail/Bunki.h"
#include "rail/Heisoku.h"
#include "stations/StationTrack.h"
#include "stations/StationWorld.h"
#include "trains/PlatformLinks.h"
#include "trains/Train.h"

namespace {

class Platforms : public StationWorld {
  protected:
    void SetUp() override {
        StationWorld::SetUp();
        layLine();
    }
    static int32_t segmentAt(int32_t x) {
        const std::vector<int32_t> s = Rail::getAll_RZYX(kZ, kLineY, x);
        return s.size() == 1 ? s[0] : -1;
    }
    static std::vector<int32_t> point(int32_t x) { return {kZ, kLineY, x}; }
};

TEST_F(Platforms, APieceSplitsTheTrackAndFoundsAStation) {
    const int64_t cash = mc.m_la[la::funds];
    int32_t ri = -1;
    EXPECT_EQ(mc.getCostForm(false, kZ, kLineY, 2000, kLineY, 3000, &ri), 100000);
    EXPECT_EQ(mc.getCostForm(true, kZ, kLineY, 2000, kLineY, 3000, &ri), 1000);
    const MainCanvas::ActOutcome r = mc.buildForm(false, kZ, kLineY, 2000, kLineY, 3000);
    ASSERT_TRUE(r.done);
    const int32_t p = r.index;
    // The stretch is one segment of its own now, with the piece on it.
    EXPECT_EQ(Rail::count(), 3);
    const int32_t seg = FoBuild::m_ri[p];
    EXPECT_EQ(Rail::m_iFX[seg], 2000);
    EXPECT_EQ(Rail::m_iTX[seg], 3000);
    EXPECT_EQ(FoBuild::searchIndex_rail(seg), p);
    EXPECT_EQ(FoBuild::m_typ[p], 1);
    // Cost: 3D length x 100, booked as station value.
    EXPECT_EQ(mc.m_la[la::funds], cash - 100000);
    EXPECT_EQ(mc.m_la[la::stationsBook], 100000);
    // A new station at the middle mesh, named after its band cell.
    const int32_t fo = FoBuild::m_fo[p];
    const int32_t st = Form::m_st[fo];
    EXPECT_EQ(Station::m_y[st], 32);
    EXPECT_EQ(Station::m_x[st], 25);
    EXPECT_EQ(name(st), "戸田");
    EXPECT_EQ(Station::getValue(st, mc.getYM()), 100000);
    EXPECT_EQ(Form::m_no[fo], 1);
    // Timetable: stop until 03:50, the marked first departure, then short
    // stops.
    for (int32_t t = 0; t < 144; ++t)
        EXPECT_EQ(Form::getDD(fo, t), t < 23 ? 0 : (t == 23 ? 8 : 2)) << t;
    // Both ends set, pointing into the platform.
    EXPECT_EQ(Form::getFB(fo, 0), p);
    EXPECT_EQ(Form::getFB(fo, 1), p | Form::kRev);
    EXPECT_EQ(Form::getRI(fo, 0), seg);
    EXPECT_EQ(Form::getRI(fo, 1), seg | Rail::kRev);
    // The meshes under it are railway land naming the piece.
    EXPECT_EQ(mc.getMapTyp(32, 25), Map::kRailway);
    EXPECT_EQ(mc.getMapIdx(32, 25), p);
    EXPECT_EQ(mc.getStIndex(32, 25), st);
    EXPECT_EQ(mc.searchFormIndex(std::vector<int32_t>{32, 25}), fo);
    // The platform is a section of its own, with markers at both ends.
    EXPECT_EQ(Antenna::getType(kZ, kLineY, 2000), 1);
    EXPECT_EQ(Antenna::getType(kZ, kLineY, 3000), 1);
}

TEST_F(Platforms, TouchingPiecesJoinAndTheEndsMoveOut) {
    const int32_t a = form(2000, 3000);
    const int32_t b = form(3000, 3600);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    const int32_t fo = FoBuild::m_fo[a];
    EXPECT_EQ(FoBuild::m_fo[b], fo);
    EXPECT_EQ(Form::count(), 1);
    EXPECT_EQ(Form::getLength(fo), 1600);
    const std::vector<int32_t> ends = Form::getRZYX(fo);
    ASSERT_EQ(ends.size(), 6u);
    // One end at each far end, whichever order.
    EXPECT_EQ(std::min(ends[2], ends[5]), 2000);
    EXPECT_EQ(std::max(ends[2], ends[5]), 3600);
    for (int32_t i = 0; i < 2; ++i) {
        const int32_t ri = Form::getRI(fo, i);
        const std::vector<int32_t> s = Rail::getStartZYX(ri);
        EXPECT_EQ(s[2], ends[3 * i + 2]) << "reference starts at its outer end";
    }
    // The inner joint is no platform end any more.
    EXPECT_EQ(StationTrack::platformMarker(kZ, kLineY, 3000), -1);
    EXPECT_EQ(StationTrack::platformMarker(kZ, kLineY, 3600), 1);

    // A separate platform next to it belongs to the same station and gets
    // the next number; one further away founds another station.
    const int32_t c = form(3700, 4200);
    ASSERT_GE(c, 0);
    const int32_t fo2 = FoBuild::m_fo[c];
    EXPECT_NE(fo2, fo);
    EXPECT_EQ(Form::m_st[fo2], Form::m_st[fo]);
    EXPECT_EQ(Form::m_no[fo2], 2);
    const int32_t d = form(4500, 4900);
    ASSERT_GE(d, 0);
    EXPECT_NE(Form::m_st[FoBuild::m_fo[d]], Form::m_st[fo]);
    EXPECT_EQ(Form::m_no[FoBuild::m_fo[d]], 1);
}

TEST_F(Platforms, EndReferencesFollowASplitAndAReversal) {
    const int32_t p = form(2000, 3000);
    const int32_t fo = FoBuild::m_fo[p];
    // Shorten it from the west: it keeps 2500..3000 on the 2000..3000
    // segment.
    ASSERT_TRUE(mc.demolishForm(kZ, kLineY, 2000, kLineY, 2500).done);
    ASSERT_TRUE(FoBuild::isValid(p));
    EXPECT_EQ(FoBuild::m_fx[p], 2500);
    EXPECT_EQ(FoBuild::m_tx[p], 3000);
    const int32_t seg = FoBuild::m_ri[p];

    // The segment is cut west of the piece: the piece now lies on the new
    // eastern half, and the platform's ends follow it.
    const int32_t m = Rail::division(seg, kZ, kLineY, 2200);
    ASSERT_GE(m, 0);
    EXPECT_EQ(FoBuild::m_ri[p], m);
    EXPECT_EQ(Form::getRI(fo, 0), m);
    EXPECT_EQ(Form::getRI(fo, 1), m | Rail::kRev);
    EXPECT_EQ(Form::searchIndex_ri(m), fo);
    EXPECT_EQ(Form::searchIndex_ri(seg), -1);

    // Reversing the segment reverses the references, not the platform.
    Rail::reverse(m);
    EXPECT_EQ(Form::getRI(fo, 0), m | Rail::kRev);
    EXPECT_EQ(Form::getRI(fo, 1), m);
}

TEST_F(Platforms, RemovalShortensOrTakesTheWholePlatform) {
    const int32_t a = form(2000, 3000), b = form(3000, 4000), c = form(4000, 4600);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    ASSERT_GE(c, 0);
    const int32_t fo = FoBuild::m_fo[a];
    const int32_t st = Form::m_st[fo];

    // Removing from an end piece's end shortens that piece only.
    ASSERT_TRUE(mc.demolishForm(kZ, kLineY, 4600, kLineY, 4300).done);
    EXPECT_TRUE(FoBuild::isValid(c));
    EXPECT_EQ(FoBuild::m_tx[c], 4300);
    EXPECT_EQ(Form::getLength(fo), 2300);

    // Removing the middle piece removes the whole platform, and with it the
    // station that had nothing else.
    const int64_t cash = mc.m_la[la::funds];
    ASSERT_TRUE(mc.demolishForm(kZ, kLineY, 3000, kLineY, 4000).done);
    EXPECT_EQ(mc.m_la[la::funds], cash - 1000);
    EXPECT_FALSE(FoBuild::isValid(a));
    EXPECT_FALSE(FoBuild::isValid(b));
    EXPECT_FALSE(FoBuild::isValid(c));
    EXPECT_FALSE(Form::isValid(fo));
    EXPECT_FALSE(Station::isValid(st));
    EXPECT_EQ(mc.m_la[la::stationsBook], 0);
    // No mesh names a removed piece.
    for (int32_t x = 0; x < 64; ++x) {
        if (mc.getMapTyp(32, x) != Map::kRailway) continue;
        EXPECT_EQ(mc.getMapIdx(32, x), -1) << x;
    }
}

TEST_F(Platforms, ErasingTheTrackUnderAPlatformRemovesItAndItsStation) {
    std::vector<int32_t> freed;
    static std::vector<int32_t>* sink;
    sink = &freed;
    Station::links.formRemoved = [](int32_t fo) { sink->push_back(fo); };
    const int32_t p = form(2000, 3000);
    const int32_t fo = FoBuild::m_fo[p], st = Form::m_st[fo];
    const int32_t seg = FoBuild::m_ri[p];
    Heisoku::removeRail(seg);
    EXPECT_FALSE(FoBuild::isValid(p));
    EXPECT_FALSE(Form::isValid(fo));
    EXPECT_FALSE(Station::isValid(st));
    EXPECT_EQ(freed, std::vector<int32_t>{fo});
    EXPECT_EQ(mc.getMapIdx(32, 25), -1);
    EXPECT_EQ(mc.getStIndex(32, 25), -1);
    EXPECT_EQ(mc.m_la[la::stationsBook], 0);
}

TEST_F(Platforms, AStationBuildingBesideAPlatformJoinsItsStation) {
    const int32_t p = form(2000, 3000);
    const int32_t st = Form::m_st[FoBuild::m_fo[p]];
    const MainCanvas::ActOutcome r = mc.buildStation(33, 22);
    ASSERT_TRUE(r.done);
    EXPECT_EQ(StBuild::m_st[r.index], st);
    // Its mesh becomes the reference: a station with buildings is found by
    // them.
    EXPECT_EQ(Station::m_y[st], 33);
    EXPECT_EQ(Station::m_x[st], 22);
    // Without the building the reference goes back onto the platform.
    ASSERT_TRUE(mc.demolishStation(33, 22).done);
    ASSERT_TRUE(Station::isValid(st));
    EXPECT_EQ(Station::m_y[st], 32);
    EXPECT_EQ(Station::m_x[st], 25);
}

TEST_F(Platforms, RefusedPlatformActsChangeNothing) {
    // Off the track, or along two points no one segment passes through.
    EXPECT_EQ(mc.getCostForm(false, kZ, kLineY + 500, 2000, kLineY + 500, 3000, nullptr), -1);
    EXPECT_FALSE(mc.buildForm(false, kZ, kLineY + 500, 2000, kLineY + 500, 3000).done);
    ASSERT_GE(form(2000, 3000), 0);
    // The same stretch again: the segment carries a piece already.
    const int32_t rails = Rail::count();
    EXPECT_EQ(mc.getCostForm(false, kZ, kLineY, 2000, kLineY, 3000, nullptr), -1);
    EXPECT_FALSE(mc.buildForm(false, kZ, kLineY, 2000, kLineY, 3000).done);
    EXPECT_EQ(FoBuild::count(), 1);
    EXPECT_EQ(Rail::count(), rails);

    // Not enough money.
    mc.setFund(10);
    mc.m_la[la::trainsBookMonthEnd] = mc.m_la[la::stationsBookMonthEnd] = mc.m_la[la::landBookMonthEnd] =
        mc.m_la[la::trackBookMonthEnd] = 0;
    const MainCanvas::ActOutcome r = mc.buildForm(false, kZ, kLineY, 3500, kLineY, 4500);
    EXPECT_FALSE(r.done);
    EXPECT_EQ(r.msg.toUtf8(), "資金が足りません");
    EXPECT_EQ(Rail::count(), rails);
    EXPECT_EQ(mc.m_la[la::funds], 10);

    // A full station table: refused before the track is cut.
    mc.setFund(100000000);
    for (int32_t i = Station::count(); i < Station::m_max; ++i)
        Station::add(false, 60 - i / 64, i % 64);
    const MainCanvas::ActOutcome full = mc.buildForm(false, kZ, kLineY, 3500, kLineY, 4500);
    EXPECT_FALSE(full.done);
    EXPECT_EQ(full.msg.toUtf8(), "駅数の上限です");
    EXPECT_EQ(Rail::count(), rails);

    // No piece to remove there.
    EXPECT_FALSE(mc.demolishForm(kZ, kLineY, 4000, kLineY, 4500).done);
    EXPECT_FALSE(mc.demolishForm(kZ, kLineY, 2500, kLineY, 2500).done);
}

TEST_F(Platforms, AYardIsAStationWithoutPassengers) {
    const int64_t cash = mc.m_la[la::funds];
    const int32_t p = form(2000, 3000, true);
    ASSERT_GE(p, 0);
    EXPECT_EQ(mc.m_la[la::funds], cash - 1000);
    EXPECT_TRUE(FoBuild::isYard(p));
    const int32_t st = Form::m_st[FoBuild::m_fo[p]];
    EXPECT_TRUE(Station::isYard(st));
    EXPECT_EQ(name(st), "戸田操車場");
    EXPECT_EQ(Station::countYard(), 1);
    EXPECT_EQ(Station::countNoYard(), 0);
}

} // namespace

namespace {

// Platform ends by rail reference and stations near a point, with and
// without the batch indexes: the answers must be the same, in the same order.
TEST_F(Platforms, BatchedSearchesAnswerAsThePlainOnes) {
    ASSERT_GE(form(1500, 1800), 0);
    ASSERT_GE(form(1800, 2100), 0); // joins the first: one platform, two pieces
    ASSERT_GE(form(2600, 3000), 0);
    ASSERT_GE(form(3600, 4000, true), 0); // a yard
    ASSERT_GE(form(4400, 4700), 0);
    const int32_t buffer = form(1000, 1300); // ends where the line ends
    ASSERT_GE(buffer, 0);
    ASSERT_TRUE(mc.buildStation(10, 10).done);
    ASSERT_TRUE(mc.buildStation(50, 40).done);
    ASSERT_GE(Form::count(), 4);

    auto ends = [] {
        std::vector<int32_t> v;
        for (int32_t rib = 0; rib < 2 * Rail::kRev; ++rib)
            for (int32_t n = -1; n < Form::size(); ++n)
                v.push_back(Form::searchFoBuild(rib, n));
        return v;
    };
    auto near = [] {
        std::vector<std::vector<int32_t>> v;
        for (int32_t y = -8; y < 72; y += 7)
            for (int32_t x = -8; x < 72; x += 5)
                for (int32_t len : {0, 3, 15, 40})
                    v.push_back(Station::getStList(y, x, len));
        return v;
    };
    // What running trains ask of platforms, through their links.
    linkTrainsToPlatforms();
    const Train::FormLinks& fl = Train::formLinks;
    auto asked = [&fl] {
        std::vector<int32_t> v;
        for (int32_t fo = -1; fo <= Form::size(); ++fo)
            v.insert(v.end(), {fl.getLength_cm(fo), fl.isStopForm(fo) ? 1 : 0});
        for (int32_t ri = -1; ri <= Rail::size(); ++ri)
            v.push_back(fl.searchIndex_ri(ri));
        return v;
    };
    const auto plainAsked = asked();
    EXPECT_TRUE(fl.isStopForm(FoBuild::m_fo[buffer]));
    EXPECT_EQ(fl.searchIndex_ri(FoBuild::m_ri[buffer]), FoBuild::m_fo[buffer]);
    const auto plainEnds = ends();
    const auto plainNear = near();
    EXPECT_GT(std::count_if(plainEnds.begin(), plainEnds.end(), [](int32_t e) { return e >= 0; }), 4);
    {
        const Form::EndBatch endBatch;
        const Station::ListBatch listBatch;
        EXPECT_EQ(ends(), plainEnds);
        EXPECT_EQ(near(), plainNear);
        fl.holdTrack(true);
        EXPECT_EQ(asked(), plainAsked);
        fl.holdTrack(false);
    }
    Train::formLinks = Train::FormLinks{};
    // The pictures end with their batches: a new platform is found.
    const int32_t p = form(3100, 3400);
    ASSERT_GE(p, 0);
    const int32_t fo = FoBuild::m_fo[p];
    const int32_t st = Form::m_st[fo];
    const int32_t rib = Form::getRI(fo, 0) ^ Rail::kRev;
    EXPECT_EQ(Form::searchFoBuild(rib, -1), Form::getFB(fo, 1));
    const std::vector<int32_t> around = Station::getStList(Station::m_y[st], Station::m_x[st], 0);
    EXPECT_NE(std::find(around.begin(), around.end(), st), around.end());
}

} // namespace
