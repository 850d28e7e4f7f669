// Trains running on the track: kinematics, sections, points and the clock.
#include <algorithm>
#include <climits>
#include <cmath>

#include "TrainWorld.h"

namespace {

using Running = TrainWorld;

int64_t ceilDiv(int64_t p, int64_t q) {
    return (p + q - 1) / q;
}

// From a stand on a straight line: accelerate to the line limit, run at it,
// see the platform on entering its first rail, run to the braking point,
// brake, and stand centred on the platform.
TEST_F(Running, StraightLineToAPlatform) {
    const int32_t a = rail(11, 1000, 1000, 1000, 20000);
    const int32_t p = Rail::division(a, kZ, 1000, 15000);
    ASSERT_GE(Rail::division(p, kZ, 1000, 17000), 0);
    platformOn(p, 2);
    const int32_t ti = buy(3, 1); // 100 km/h, above the line's 55 km/h
    ASSERT_TRUE(Train::setRail(ti, kZ, 1000, 2000, 0, 1));
    const int64_t t0 = mc.m_la[la::clock];

    // The figures the motion must give, from the formulas.
    const int64_t acc = 2, L = 550 * 1000;
    const int64_t tAcc = ceilDiv(L, acc);                       // 275,000 ms to the limit
    const int64_t xAcc = acc * tAcc * tAcc / 2;                 // distance run meanwhile
    const int64_t d1 = int64_t{15000 - 2000 - 99} * kUm - xAcc; // rest of the first rail
    const int64_t t1 = ceilDiv(d1, L);
    const int64_t over = L * t1 - d1;                          // run past the rail end
    const int64_t np = int64_t{(2000 + 200) / 2} * kUm - over; // to the stop point
    const int64_t b = L * (L / acc) / 2;                       // braking distance
    const int64_t t2 = ceilDiv(np - b, L);
    const int64_t tBrake = L / acc;
    const int64_t tStop = tAcc + t1 + t2 + tBrake;

    EXPECT_EQ(mc.advanceTrain(tAcc), tAcc);
    EXPECT_EQ(Train::m_SP[ti], L);
    EXPECT_EQ(Train::m_ac[ti], Train::kPhaseAccelerating);
    EXPECT_EQ(headArp(ti), int64_t{15000 - 2000 - 99} * kUm - xAcc);
    EXPECT_EQ(mc.advanceTrain(t1 + t2), t1 + t2);
    EXPECT_EQ(Train::headRail(ti) & Rail::kMask, p);
    EXPECT_EQ(Train::m_ac[ti], Train::kPhaseBraking);
    EXPECT_EQ(Train::m_NF[ti], 0);
    mc.advanceTrain(tBrake - 1);
    EXPECT_GT(Train::m_SP[ti], 0);
    mc.advanceTrain(1);
    EXPECT_EQ(mc.m_la[la::clock], t0 + tStop);
    EXPECT_EQ(Train::m_SP[ti], -15000);
    EXPECT_EQ(headArp(ti), int64_t{2000 - 1100} * kUm);
    // Running cost: 100 km/h with one car is 1000 * 3 / 512 = 5 per ms,
    // doubled while accelerating, none while braking.
    EXPECT_EQ(mc.m_la[la::runningCost] + mc.m_la[la::termExpenses] * 300000, 10 * tAcc + 5 * (t1 + t2));
    EXPECT_EQ(Train::m_IncomeD[ti], -(10 * tAcc + 5 * (t1 + t2)));
    // 15 s later it departs: still standing before, clearing the platform after.
    mc.advanceTrain(14999);
    EXPECT_EQ(Train::m_SP[ti], -1);
    mc.advanceTrain(1);
    EXPECT_EQ(Train::m_NF[ti], Train::kDeparting);
    EXPECT_EQ(Train::m_NP[ti], int64_t{(2000 - 200) / 2 + 110} * kUm);
}

// At time scale 1/1 the acceleration (2048) does not divide the line speed
// (17,600,000 for 55 km/h): the braking distance v * (v / a) / 2 is taken
// with v / a cut to 8593, 6,600,000 fine units short of v * v / (2 a). The
// train sets its braking point by it, brakes from there, and since it has
// not slowed to a stand when it reaches the stop point it stops there at
// once.
TEST_F(Running, TheBrakingDistanceCutsVOverA) {
    Train::m_timesc = 32000;
    const int32_t a = rail(11, 1000, 1000, 1000, 20000);
    const int32_t p = Rail::division(a, kZ, 1000, 15000);
    ASSERT_GE(Rail::division(p, kZ, 1000, 17000), 0);
    platformOn(p, 2);
    const int32_t ti = buy(3, 1);
    ASSERT_TRUE(Train::setRail(ti, kZ, 1000, 2000, 0, 1));
    const int64_t t0 = mc.m_la[la::clock];

    const int64_t acc = 2048, L = 550 * 32000;
    ASSERT_EQ(Train::getAcceleration(), acc);
    const int64_t b = L * (L / acc) / 2;
    ASSERT_EQ(b, 75618400000);
    ASSERT_LT(b, L * L / (2 * acc));
    const int64_t tAcc = ceilDiv(L, acc); // 8594 ms
    const int64_t xAcc = acc * tAcc * tAcc / 2;
    const int64_t d1 = int64_t{15000 - 2000 - 99} * kUm - xAcc;
    const int64_t t1 = ceilDiv(d1, L);
    const int64_t over = L * t1 - d1;
    const int64_t np = int64_t{(2000 + 200) / 2} * kUm - over;
    const int64_t t2 = ceilDiv(np - b, L);
    // Braking over b from L: the time the stop point is reached, from the
    // square root rounded up, before the 8593 ms to a stand.
    const int64_t disc = L * L - 2 * acc * b;
    int64_t root = static_cast<int64_t>(std::sqrt(static_cast<double>(disc)));
    while (root * root < disc)
        ++root;
    while (root > 0 && (root - 1) * (root - 1) >= disc)
        --root;
    const int64_t t3 = ceilDiv(L - root, acc);
    ASSERT_LT(t3, L / acc);

    EXPECT_EQ(mc.advanceTrain(tAcc), tAcc);
    EXPECT_EQ(Train::m_SP[ti], L);
    EXPECT_EQ(mc.advanceTrain(t1), t1);
    ASSERT_EQ(Train::headRail(ti) & Rail::kMask, p);
    EXPECT_EQ(Train::m_ac[ti], 4);
    EXPECT_EQ(Train::m_NP[ti], np - b); // to the braking point
    EXPECT_EQ(mc.advanceTrain(t2), t2);
    EXPECT_EQ(Train::m_ac[ti], 5);
    EXPECT_EQ(Train::m_NP[ti], b); // from the braking point to the stop point
    mc.advanceTrain(t3 - 1);
    EXPECT_GT(Train::m_SP[ti], 0);
    EXPECT_GT(Train::m_NP[ti], 0);
    mc.advanceTrain(1);
    EXPECT_EQ(mc.m_la[la::clock], t0 + tAcc + t1 + t2 + t3);
    EXPECT_LT(Train::m_SP[ti], 0); // standing
    EXPECT_EQ(headArp(ti), int64_t{2000 - 1100} * kUm);
}

// A train held at a section boundary stands a second at a time until the
// train ahead has cleared the section.
TEST_F(Running, SecondTrainWaitsForTheSection) {
    const int32_t a = rail(11, 1000, 1000, 1000, 5000);
    const int32_t b = rail(12, 1000, 5000, 1000, 9000);
    rail(13, 1000, 9000, 1000, 24000);
    ASSERT_NE(Rail::m_iHS[a], Rail::m_iHS[b]);
    const int32_t x = buy(3, 2), y = buy(3, 2);
    ASSERT_TRUE(Train::setRail(y, kZ, 1000, 5600, 0, 1));
    ASSERT_TRUE(Train::setRail(x, kZ, 1000, 4800, 0, 1));
    const int32_t hb = Rail::m_iHS[b];
    int64_t firstWait = -1, entered = -1, yLeft = -1;
    int32_t waits = 0;
    for (int32_t s = 0; s < 4000 && entered < 0; ++s) {
        mc.advanceTrain(250);
        if (yLeft < 0 && Heisoku::m_ti[hb] != y) yLeft = mc.m_la[la::clock];
        if ((Train::headRail(x) & Rail::kMask) == a && Train::m_SP[x] < 0) {
            if (firstWait < 0) firstWait = mc.m_la[la::clock] + Train::m_SP[x] + 1000;
            ++waits;
        }
        if ((Train::headRail(x) & Rail::kMask) == b) entered = mc.m_la[la::clock];
        ASSERT_TRUE(Heisoku::m_ti[hb] == y || Heisoku::m_ti[hb] == x || Heisoku::m_ti[hb] == -1);
    }
    ASSERT_GT(firstWait, 0);
    ASSERT_GT(entered, 0);
    EXPECT_GT(waits, 4);
    EXPECT_GE(entered, yLeft);
    EXPECT_EQ(Heisoku::m_ti[hb], x);
}

// At a junction the points timetable of the current slot sends the train
// straight on or onto the branch.
TEST_F(Running, PointsFollowTheirTimetable) {
    for (bool curve : {false, true}) {
        makeWorld(100, 256);
        rail(11, 1000, 1000, 1000, 9000);
        const int32_t pt = mc.addPoint(kZ, 1000, 3000, 30, 1);
        ASSERT_GE(pt, 0);
        const int32_t br = rail(11, 1000, 3000, 1577, 4000);
        ASSERT_GE(br, 0);
        const int32_t slot = mc.getDiaTime();
        Bunki::setStraight(pt, slot, !curve);
        const int32_t ti = buy(3, 1);
        ASSERT_TRUE(Train::setRail(ti, kZ, 1000, 2500, 0, 1));
        const int32_t start = Train::headRail(ti);
        for (int32_t s = 0; s < 1000 && Train::headRail(ti) == start; ++s)
            mc.advanceTrain(1000);
        const int32_t after = Train::headRail(ti) & Rail::kMask;
        if (curve)
            EXPECT_EQ(after, br);
        else
            EXPECT_NE(after, br);
        EXPECT_EQ(mc.getDiaTime(), slot);
    }
}

// advanceTrain runs exactly the time asked for, and the game frame never
// lets one step cross a full hour.
TEST_F(Running, TheClockMovesOnlyInTheStepAndStopsAtHours) {
    rail(11, 1000, 1000, 1000, 20000);
    const int32_t ti = buy(3, 1);
    ASSERT_TRUE(Train::setRail(ti, kZ, 1000, 2000, 0, 1));
    const int64_t c = mc.m_la[la::clock];
    EXPECT_EQ(mc.advanceTrain(123457), 123457);
    EXPECT_EQ(mc.m_la[la::clock], c + 123457);
    bool crossed = false;
    mc.m_stepObserver = [&crossed](int64_t clock, int64_t step, bool) {
        if ((clock + step - 1) / 3600000 != clock / 3600000) crossed = true;
    };
    mc.m_iState = screen::game;
    mc.nextFrame(int64_t{5} * 3600000 + 777, true);
    EXPECT_FALSE(crossed);
    EXPECT_EQ(mc.m_la[la::clock], c + 123457 + int64_t{5} * 3600000 + 777);
}

// A dead end turns the train round at once.
TEST_F(Running, ReversesAtADeadEnd) {
    rail(11, 1000, 1000, 1000, 4000);
    const int32_t ti = buy(3, 2);
    ASSERT_TRUE(Train::setRail(ti, kZ, 1000, 3000, 0, 1));
    const int32_t before = Train::headRail(ti);
    for (int32_t s = 0; s < 200 && Train::headRail(ti) == before; ++s)
        mc.advanceTrain(5000);
    EXPECT_EQ(Train::headRail(ti), before ^ Rail::kRev);
    EXPECT_TRUE(Train::isArrange(ti));
    EXPECT_EQ(Train::m_ac[ti], Train::kPhaseStarting);
}

// A section of two rails: the tail crossing their joint, the head entering
// the next section and the tail following it, then, turned round at the
// dead end, the same joints the other way. At every step each section
// under any part of the train is held by it, and it holds no other: a
// section freed while the tail still stands on it would let a following
// train in.
TEST_F(Running, TheTrainHoldsEverySectionItStandsOn) {
    const int32_t a = rail(11, 1000, 1000, 1000, 9000);
    const int32_t a2 = Rail::division(a, kZ, 1000, 5000);
    const int32_t b = rail(12, 1000, 9000, 1000, 20000);
    ASSERT_GE(a2, 0);
    ASSERT_EQ(Rail::m_iHS[a], Rail::m_iHS[a2]);
    ASSERT_NE(Rail::m_iHS[a], Rail::m_iHS[b]);
    const int32_t ti = buy(3, 3); // 598 dm from head to tail
    ASSERT_TRUE(Train::setRail(ti, kZ, 1000, 5300, 0, 1));

    // The train's stretch of the line, from where its car points are drawn.
    auto extentX = [&](int32_t& lo, int32_t& hi) {
        Train::renewRZYX();
        lo = INT32_MAX;
        hi = INT32_MIN;
        for (int32_t rs : Train_rs::getAllRS(Train::m_rs[ti]))
            for (int j = 0; j < 2; ++j) {
                lo = std::min(lo, Train_rs::m_ax[static_cast<size_t>(rs) * 2 + j]);
                hi = std::max(hi, Train_rs::m_ax[static_cast<size_t>(rs) * 2 + j]);
            }
    };
    bool jointEast = false, onA2 = false, onB = false, turned = false, jointWest = false;
    int32_t steps = 0;
    for (int32_t lo = 0, hi = 0; steps < 40000; ++steps) {
        extentX(lo, hi);
        ASSERT_GE(hi - lo, 597);
        if (turned && hi < 4900) break;
        const bool onJoint = lo < 4995 && hi > 5005;
        if (!turned) {
            jointEast = jointEast || onJoint;
            onA2 = onA2 || (lo > 5005 && hi < 8995);
            onB = onB || lo > 9005;
            turned = hi >= 19990;
        } else {
            jointWest = jointWest || onJoint;
        }
        for (int32_t r : {a, a2, b}) {
            const int32_t rlo = std::min(Rail::m_iFX[r], Rail::m_iTX[r]);
            const int32_t rhi = std::max(Rail::m_iFX[r], Rail::m_iTX[r]);
            const int32_t h = Rail::m_iHS[r];
            // Beyond a decimetre inside the rail the train stands on it; a
            // rail it has left by more than that is no longer held for it.
            if (rlo < hi - 1 && rhi > lo + 1) {
                ASSERT_EQ(Heisoku::m_ti[h], ti) << "rail " << r << " at x " << lo << ".." << hi;
            }
            bool anyUnder = false;
            for (int32_t q : {a, a2, b})
                if (Rail::m_iHS[q] == h && std::min(Rail::m_iFX[q], Rail::m_iTX[q]) < hi + 2 &&
                    std::max(Rail::m_iFX[q], Rail::m_iTX[q]) > lo - 2)
                    anyUnder = true;
            if (!anyUnder) {
                ASSERT_NE(Heisoku::m_ti[h], ti) << "rail " << r << " at x " << lo << ".." << hi;
            }
        }
        mc.advanceTrain(500);
    }
    EXPECT_TRUE(jointEast);
    EXPECT_TRUE(onA2);
    EXPECT_TRUE(onB);
    EXPECT_TRUE(jointWest);
    EXPECT_LT(steps, 40000) << steps;
    EXPECT_EQ(Heisoku::m_ti[Rail::m_iHS[a]], ti);
    EXPECT_EQ(Heisoku::m_ti[Rail::m_iHS[b]], -1);
}

} // namespace
