// Points, block sections, signals and markers as track is laid and removed.
#include "RailFixture.h"

namespace {

using R = Rail;

class Signalling : public RailFixture {
  protected:
    int32_t addRail(int32_t spd, int32_t fy, int32_t fx, int32_t ty, int32_t tx) {
        return mc.addRail(0, spd, 80, fy, fx, 80, ty, tx);
    }
    static int32_t hs(int32_t n) { return R::m_iHS[n & R::kMask]; }
    static bool signalAt(int32_t nb) { return Signal::isValid(R::getSignal(nb)); }
};

TEST_F(Signalling, PointAdmissionByAngle) {
    const int32_t n = addRail(11, 1000, 1000, 1000, 3000);
    // (w, v) four steps along the new track from the point.
    EXPECT_TRUE(Bunki::isSet(80, 1000, 2000, 30, 1002, 2003));
    EXPECT_TRUE(Bunki::isSet(80, 1000, 2000, 210, 998, 1997));
    EXPECT_FALSE(Bunki::isSet(80, 1000, 2000, 60, 1003, 2002));
    EXPECT_FALSE(Bunki::isSet(80, 1000, 2000, 0, 1000, 2004));
    EXPECT_FALSE(Bunki::isSet(80, 1000, 3000, 30, 1002, 3003)); // the bare end is extended, not branched
    EXPECT_FALSE(Bunki::isSet(90, 1000, 2000, 30, 1002, 2003)); // another height
    R::links.foBuildOnRail = [](int32_t) { return 0; };
    EXPECT_FALSE(Bunki::isSet(80, 1000, 2000, 30, 1002, 2003));
    R::links.foBuildOnRail = nullptr;
    ASSERT_GE(mc.addPoint(80, 1000, 2000, 30, 1), 0);
    EXPECT_FALSE(Bunki::isSet(80, 1000, 2000, 30, 1002, 2003));
    EXPECT_EQ(R::count(), 2);
    (void)n;
}

TEST_F(Signalling, PointTimetable) {
    addRail(11, 1000, 1000, 1000, 3000);
    const int32_t p = mc.addPoint(80, 1000, 2000, 30, 1);
    ASSERT_EQ(p, 0);
    for (int32_t t : {0, 7, 8, 143})
        EXPECT_TRUE(Bunki::isStraight(p, t));
    Bunki::setStraight(p, 8, false);
    EXPECT_FALSE(Bunki::isStraight(p, 8));
    EXPECT_EQ(Bunki::m_sbaDia[1], 1);
    int8_t buf[18] = {};
    Bunki::copyDia(p, buf);
    EXPECT_EQ(buf[1], 1);
    buf[17] = static_cast<int8_t>(0x80);
    Bunki::pasteDia(p, buf);
    EXPECT_FALSE(Bunki::isStraight(p, 143));
    // No record: diverging, without reading anywhere.
    EXPECT_FALSE(Bunki::isStraight(-1, 0));
    EXPECT_FALSE(Bunki::isStraight(5, 0));
    EXPECT_FALSE(Bunki::isStraight(p, 144));
    EXPECT_FALSE(Bunki::isStraight(std::vector<int32_t>{80, 1, 1}, 0));
    // The handle mesh lies half a mesh along the branch.
    EXPECT_EQ(Bunki::m_my[p], static_cast<int16_t>((1000 + 0.5f * 50) / 100));
    EXPECT_EQ(Bunki::m_mx[p], 20);
}

TEST_F(Signalling, LinesOfDifferentClassesMeetAtAClassMarker) {
    const int32_t a = addRail(11, 1000, 1000, 1000, 2000);
    const int32_t b = addRail(12, 1000, 2000, 1000, 3000);
    ASSERT_EQ(R::count(), 2);
    EXPECT_NE(hs(a), hs(b));
    EXPECT_EQ(Antenna::getType(80, 1000, 2000), 3);
    EXPECT_EQ(Antenna::getType(80, 1000, 1000), 0);
    EXPECT_EQ(Antenna::getType(80, 1000, 3000), 0);
    EXPECT_TRUE(signalAt(a | R::kRev));
    EXPECT_TRUE(signalAt(b));

    // A train in a's section shows stop on a's registered signals; leaving
    // it shows clear again.
    const int32_t si = R::getSignal(a | R::kRev);
    EXPECT_EQ(Signal::getSt(si), Signal::kClear);
    EXPECT_TRUE(Heisoku::canEnter(a, 4));
    Heisoku::setTI_Rail(a, 4);
    EXPECT_EQ(Heisoku::getTI_ri(a), 4);
    EXPECT_EQ(Signal::getSt(si), Signal::kStop);
    EXPECT_FALSE(Heisoku::canEnter(a, 5));
    EXPECT_TRUE(Heisoku::canEnter(b, 5));
    Heisoku::delTrain(4);
    EXPECT_EQ(Heisoku::getTI_ri(a), -1);
    EXPECT_EQ(Signal::getSt(si), Signal::kClear);
}

TEST_F(Signalling, ExtendingOntoAnotherLineJoinsSections) {
    const int32_t a = addRail(11, 1000, 1000, 1000, 2000);
    const int32_t c = addRail(11, 1000, 3000, 1000, 4000);
    ASSERT_NE(hs(a), hs(c));
    addRail(11, 1000, 2000, 1000, 3000);
    EXPECT_EQ(R::count(), 2);
    EXPECT_EQ(R::m_iTX[a], 3000);
    EXPECT_EQ(hs(a), hs(c));
    EXPECT_LT(Antenna::searchIndex(80, 1000, 2000), 0);
    EXPECT_LT(Antenna::searchIndex(80, 1000, 3000), 0);
    EXPECT_FALSE(signalAt(a | R::kRev));
    EXPECT_FALSE(signalAt(c));
    // The section given up by the join is free for reuse.
    EXPECT_EQ(Heisoku::count(), 1);
}

TEST_F(Signalling, PlayersSignalDividesAndItsRemovalJoinsAgain) {
    const int32_t a = addRail(11, 1000, 1000, 1000, 3000);
    const int64_t cash = mc.m_la[la::funds];
    EXPECT_FALSE(mc.setSignal(80, 1000, 1000)); // a line end
    EXPECT_EQ(mc.m_la[la::funds], cash);

    ASSERT_TRUE(mc.setSignal(80, 1000, 2000));
    EXPECT_EQ(mc.m_la[la::funds], cash - 1000);
    ASSERT_EQ(R::count(), 2);
    const int32_t b = 1;
    EXPECT_NE(hs(a), hs(b));
    EXPECT_EQ(Antenna::getType(80, 1000, 2000), 3);
    EXPECT_TRUE(signalAt(a | R::kRev));
    EXPECT_TRUE(signalAt(b));
    // Both sections show their signals as their own.
    EXPECT_GE(Heisoku::m_si0[hs(a)], 0);
    EXPECT_GE(Heisoku::m_si0[hs(b)], 0);
    // A second signal at the same joint is a marker already there: it keeps
    // its type and costs again, as it did.
    EXPECT_FALSE(mc.eraseSignal(80, 1000, 1000));

    ASSERT_TRUE(mc.eraseSignal(80, 1000, 2000));
    EXPECT_EQ(mc.m_la[la::funds], cash - 1000);
    EXPECT_EQ(R::count(), 1);
    EXPECT_EQ(R::m_iTX[a], 3000);
    EXPECT_LT(Antenna::searchIndex(80, 1000, 2000), 0);
    EXPECT_EQ(Heisoku::count(), 1);
}

TEST_F(Signalling, BranchMakesAJunctionAndItsRemovalUndoesIt) {
    const int32_t main = addRail(11, 1000, 1000, 1000, 3000);
    // A branch leaving the middle at 26.6 degrees (vector 1:2).
    const int32_t br = addRail(11, 1000, 2000, 1500, 3000);
    ASSERT_EQ(R::count(), 3);
    EXPECT_EQ(Bunki::count(), 1);
    EXPECT_EQ(Bunki::searchIndex(80, 1000, 2000), 0);
    EXPECT_EQ(Antenna::getType(80, 1000, 2000), 2);
    const std::vector<int32_t> e = ends(80, 1000, 2000);
    ASSERT_EQ(e.size(), 3u);
    EXPECT_NE(hs(e[0]), hs(e[1]));
    EXPECT_NE(hs(e[0]), hs(e[2]));
    EXPECT_NE(hs(e[1]), hs(e[2]));
    for (int32_t r : e)
        EXPECT_TRUE(signalAt(r));
    EXPECT_EQ(R::getConnect(main, 0), 1);
    EXPECT_EQ(R::getConnect(main, 1), br);

    Heisoku::removeRail(br);
    EXPECT_EQ(Bunki::count(), 0);
    EXPECT_LT(Antenna::searchIndex(80, 1000, 2000), 0);
    EXPECT_EQ(R::count(), 1);
    EXPECT_EQ(R::m_iTX[main], 3000);
    EXPECT_EQ(R::getConnect(main, 0), -1);
}

TEST_F(Signalling, FourEndsAreStillAJunction) {
    addRail(11, 1000, 1000, 1000, 3000);
    addRail(11, 1000, 2000, 1500, 3000); // north-east
    addRail(11, 1000, 2000, 500, 3000);  // south-east, from the same point
    const std::vector<int32_t> e = ends(80, 1000, 2000);
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(R::investigateAntenna(80, 1000, 2000), 2);
    EXPECT_EQ(Antenna::getType(80, 1000, 2000), 2);
    for (size_t i = 0; i < e.size(); ++i)
        for (size_t j = i + 1; j < e.size(); ++j)
            EXPECT_NE(hs(e[i]), hs(e[j])) << i << " " << j;
}

TEST_F(Signalling, RemovingAMiddlePieceSplitsTheSection) {
    // Three segments joined at plain joints (bends) make one section.
    const int32_t a = addRail(11, 1000, 1000, 1000, 2000);
    const int32_t b = addRail(11, 1000, 2000, 1100, 2200);
    const int32_t c = addRail(11, 1100, 2200, 1300, 2300);
    ASSERT_EQ(R::count(), 3);
    ASSERT_EQ(hs(a), hs(b));
    ASSERT_EQ(hs(b), hs(c));
    Heisoku::removeRail(b);
    EXPECT_EQ(R::count(), 2);
    EXPECT_NE(hs(a), hs(c));
    EXPECT_TRUE(Heisoku::isValid(hs(a)));
    EXPECT_TRUE(Heisoku::isValid(hs(c)));
    // A train in one piece no longer blocks the other.
    Heisoku::setTI_Rail(a, 1);
    EXPECT_TRUE(Heisoku::canEnter(c, 2));
    EXPECT_EQ(R::getConnect(a, 0), -1);
    EXPECT_EQ(R::getConnect(c | R::kRev, 0), -1);
}

TEST_F(Signalling, RingWithOneMarkerIsOneSection) {
    // Removing the last piece of a ring leaves one chain in one section.
    const int32_t a = addRail(11, 1000, 1000, 1000, 2000);
    const int32_t b = addRail(11, 1000, 2000, 1500, 2000);
    const int32_t c = addRail(11, 1500, 2000, 1000, 1000);
    ASSERT_EQ(R::count(), 3);
    EXPECT_EQ(hs(a), hs(b));
    EXPECT_EQ(hs(b), hs(c));
    Heisoku::removeRail(b);
    EXPECT_EQ(hs(a), hs(c));
}

TEST_F(Signalling, LayingAndRemovingDoesNotUseUpSectionsOrSignals) {
    for (int i = 0; i < 50; ++i) {
        const int32_t n = addRail(11 + i % 2, 1000, 1000, 1000, 2000);
        const int32_t m = addRail(12, 1000, 2000, 1500, 3000);
        ASSERT_GE(m, 0);
        Heisoku::removeRail(n);
        Heisoku::removeRail(m);
        ASSERT_EQ(R::count(), 0);
    }
    EXPECT_LE(Heisoku::size(), 4);
    EXPECT_LE(Signal::size(), 6);
}

} // namespace
