// Traveller groups: setting out, walking, waiting, boarding the soonest
// train, changing, alighting with the fare, and the counters they feed.
#include <string>

#include "PassengerWorld.h"

namespace {

class Travelers : public PassengerWorld {
  protected:
    int32_t A = -1, B = -1, C = -1, house = -1, office = -1, d = -1;
    void SetUp() override {
        fleet.install();
        makeWorld(128, 128);
        A = station(10, 12);
        B = station(60, 12);
        C = station(110, 12);
        fleet.routes[{A, C}] = {A + 0x4000, B + 0x4000, C + 0x4000};
        house = building(10, 10, 36);
        office = building(110, 10, 48);
        d = mc.createDestination(house, office, false, false);
        // Three trains: 0 and 1 run A to B, 0 gets there first; 2 runs B to C.
        fleet.t.resize(3);
        for (auto& t : fleet.t)
            t.cars = 2;
        fleet.t[0].platformStation = fleet.t[1].platformStation = A;
        fleet.t[2].platformStation = B;
        fleet.first[{A, B}] = 0;
        fleet.first[{B, C}] = 2;
    }
    bool waitsAt(int32_t st, int32_t u) const {
        for (int16_t e : Station::m_wrT[st].m_swT)
            if (e == u) return true;
        return false;
    }
    // Train ti arrives at st after a leg of legMs from `from`.
    void arrive(int32_t ti, int32_t from, int32_t st, int64_t legMs) {
        fleet.t[ti].startStation = from;
        fleet.t[ti].lastMS = mc.m_la[la::clock] - legMs;
        mc.trainGetOff(ti, st);
    }
};

TEST_F(Travelers, AJourneyByTrainWithOneChange) {
    ASSERT_GE(d, 0);
    ASSERT_TRUE(Destination::isTrain(d));
    const int32_t hb = blockOf(10, 10), ob = blockOf(110, 10);
    EXPECT_EQ(mc.createTraveler(d, 500, 0), 192); // the office block takes 12 * 16
    EXPECT_EQ(Block::getHOut(hb), 192);
    EXPECT_EQ(Block::getOIn(ob), 192);
    ASSERT_EQ(Traveler::count(), 1);
    const int32_t u = 0;
    EXPECT_EQ(Traveler::m_swNP[u], 192);
    // Out within the hour, 20 s to the station, listed one step later.
    run(3600000 + 21000);
    ASSERT_TRUE(waitsAt(A, u));
    EXPECT_TRUE(Traveler::isWaiting(u));
    EXPECT_EQ(Station::getWaitingNum(A), 192);

    mc.takeTrain(1); // another train reaches B sooner: stays
    EXPECT_TRUE(waitsAt(A, u));
    const int32_t pdh = Station::m_PDH[A];
    mc.takeTrain(0);
    EXPECT_FALSE(waitsAt(A, u));
    EXPECT_EQ(Traveler::getRidingTrain(u), 0);
    EXPECT_EQ(fleet.t[0].onBoard, 192);
    EXPECT_EQ(Station::m_PTM[A], 192);
    EXPECT_EQ(Station::m_PDH[A], pdh + 192); // set out from a house

    // 50 meshes in 30 s at 1/1: v = 50 * 360000 / 30000 = 600, fare
    // 600 * 50 * 192 / 40000 = 144.
    const int64_t funds = mc.m_la[la::funds];
    arrive(0, A, B, 30000);
    EXPECT_EQ(MainCanvas::getFare(MainCanvas::getScheduledSpeed(50.0f, 30000, 1), 50.0f, 192), 144);
    EXPECT_EQ(mc.m_la[la::funds] - funds, 144);
    EXPECT_EQ(mc.m_la[la::termFares], 144);
    EXPECT_EQ(fleet.t[0].income, 144 * 300000);
    EXPECT_EQ(fleet.t[0].onBoard, 0);
    EXPECT_TRUE(waitsAt(B, u)); // changes here

    mc.takeTrain(2);
    EXPECT_EQ(Traveler::getRidingTrain(u), 2);
    EXPECT_EQ(Station::m_PTM[B], 384);
    const int32_t pdo = Station::m_PDO[C];
    arrive(2, B, C, 30000);
    EXPECT_EQ(mc.m_la[la::funds] - funds, 288);
    EXPECT_EQ(Station::m_PDO[C], pdo + 192); // towards an office
    EXPECT_TRUE(Traveler::isStart(u));
    run(19000);
    EXPECT_TRUE(Traveler::isValid(u));
    run(1000);
    EXPECT_FALSE(Traveler::isValid(u));
    EXPECT_FALSE(Traveler::isUseDestination(d));
}

TEST_F(Travelers, AFullTrainSplitsTheGroup) {
    fleet.t[0].cars = 1;
    const int32_t u = Traveler::add(d, 0, 300);
    run(20000);
    run(1);
    ASSERT_TRUE(waitsAt(A, u));
    mc.takeTrain(0); // one car: 255 on board at most
    EXPECT_EQ(Traveler::m_swNP[u], 255);
    EXPECT_EQ(Traveler::getRidingTrain(u), 0);
    ASSERT_EQ(Traveler::count(), 2);
    const int32_t rest = Station::m_wrT[A].m_swT[0];
    EXPECT_NE(rest, u);
    EXPECT_EQ(Traveler::m_swNP[rest], 45);
    EXPECT_TRUE(Traveler::isWaiting(rest));
    // No unit can be made for the rest: the boarding is undone.
    fleet.t[0].onBoard = 0;
    Traveler::m_swNP[rest] = 300;
    Traveler::m_max = Traveler::size();
    mc.takeTrain(0);
    EXPECT_EQ(fleet.t[0].onBoard, 0);
    EXPECT_TRUE(waitsAt(A, rest));
    EXPECT_EQ(Traveler::m_swNP[rest], 300);
}

TEST_F(Travelers, TrainsInTestRunCarryNobody) {
    const int32_t u = Traveler::add(d, 0, 10);
    run(21000);
    fleet.t[0].testRun = true;
    mc.takeTrain(0);
    EXPECT_TRUE(waitsAt(A, u));
    fleet.t[0].testRun = false;
    mc.takeTrain(0);
    fleet.t[0].testRun = true;
    const int64_t funds = mc.m_la[la::funds];
    arrive(0, A, B, 30000);
    EXPECT_EQ(mc.m_la[la::funds], funds);
    EXPECT_EQ(Traveler::getRidingTrain(u), 0);
}

TEST_F(Travelers, NoFareForALegOfNoTimeNorFasterThanTheTrain) {
    const int32_t u = Traveler::add(d, 0, 100);
    run(21000);
    mc.takeTrain(0);
    ASSERT_EQ(Traveler::getRidingTrain(u), 0);
    const int64_t funds = mc.m_la[la::funds];
    fleet.t[0].startStation = A;
    fleet.t[0].lastMS = mc.m_la[la::clock];
    mc.trainGetOff(0, B);
    EXPECT_EQ(mc.m_la[la::funds], funds);
    // 50 meshes in 1 ms would be 18,000,000 tenths of km/h: held to 500 km/h.
    Traveler::erase(u);
    const int32_t u2 = Traveler::add(d, 0, 100);
    run(21000);
    mc.takeTrain(0);
    ASSERT_EQ(Traveler::getRidingTrain(u2), 0);
    arrive(0, A, B, 1);
    EXPECT_EQ(mc.m_la[la::funds] - funds, MainCanvas::getFare(5000, 50.0f, 100));
}

// Fares where the divisions do not come out even, on diagonal legs: the
// distance is not a whole number of meshes, the scheduled speed and the
// fare are cut to integers (not rounded), and at time scale s the time
// counts 2^(s - 1) times.
TEST_F(Travelers, FaresAreCutToWholeUnitsOnDiagonalLegs) {
    struct Case {
        int32_t dy, dx;
        int64_t t;
        int32_t s, people, v;
        int64_t fare;
    };
    const Case cases[] = {
        // d = 42.4264: v = 509.117 -> 509; 509 * d * 192 / 40000 = 103.66
        {30, 30, 30000, 1, 192, 509, 103},
        // d = 63.8905: v = 766.69 -> 766; 234.91
        {49, 41, 30000, 1, 192, 766, 234},
        // d = 68.5930: v = 411.56 -> 411; 179.72
        {49, 48, 60000, 1, 255, 411, 179},
        // 1/32: 32 times the time of 1/1 gives the same speed
        {30, 30, 960000, 6, 192, 509, 103},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dy) + "," + std::to_string(c.dx) + " in " + std::to_string(c.t));
        const float dist = MainCanvas::distance(0, 0, c.dy, c.dx);
        EXPECT_EQ(MainCanvas::getScheduledSpeed(dist, c.t, c.s), c.v);
        EXPECT_EQ(MainCanvas::getFare(c.v, dist, c.people), c.fare);
    }
    // And paid so on arrival: 192 on board from A to a station 30 meshes off
    // on either axis.
    const int32_t D = station(10 + 30, 12 + 30);
    fleet.t[0].onBoard = 192;
    const int64_t funds = mc.m_la[la::funds], fares = mc.m_la[la::termFares];
    arrive(0, A, D, 30000);
    EXPECT_EQ(mc.m_la[la::funds] - funds, 103);
    EXPECT_EQ(mc.m_la[la::termFares] - fares, 103);
    EXPECT_EQ(fleet.t[0].income, 103 * 300000);
}

TEST_F(Travelers, ARemovedStationLeavesNothingPointingAtIt) {
    const int32_t walker = Traveler::add(d, 0, 5);
    const int32_t waiter = Traveler::add(d, 0, 7);
    run(21000);
    ASSERT_TRUE(waitsAt(A, waiter));
    const int32_t other = mc.createDestination(10, 10, 12, 14, true, false); // a walk only
    const int32_t walk = Traveler::add(other, -10, 1);
    Block::setDestinationH(blockOf(10, 10), d);
    (void)walker;
    Station::remove(B);
    EXPECT_FALSE(Destination::isValid(d));
    EXPECT_TRUE(Traveler::isValid(walk));
    Traveler::table().forEachValid([&](int32_t n) {
        EXPECT_TRUE(Destination::isValid(Traveler::m_swDI[n]));
        EXPECT_NE(Traveler::m_swDI[n], d);
    });
    for (const auto& w : Station::m_wrT)
        for (int16_t e : w.m_swT)
            EXPECT_TRUE(e < 0 || Traveler::isValid(e));
    for (int32_t i = 0; i < Block::kSlots; ++i)
        EXPECT_NE(Block::getSlotH(blockOf(10, 10), i), d);
    // The walks of the removed journey went too; the other walk stays.
    EXPECT_EQ(Destination::count(), 1);
    EXPECT_EQ(Transfer::count(), 1);
}

TEST_F(Travelers, UnitsThatCannotGoOnAreGivenUp) {
    const int32_t u = Traveler::add(d, 0, 10);
    run(21000);
    ASSERT_TRUE(waitsAt(A, u));
    mc.m_la[la::clock] += Traveler::kMaxWaitMs;
    EXPECT_EQ(Traveler::dropStale(mc.m_la[la::clock]), 0);
    mc.m_la[la::clock] += 1;
    EXPECT_EQ(Traveler::dropStale(mc.m_la[la::clock]), 1);
    EXPECT_FALSE(Traveler::isValid(u));
    EXPECT_FALSE(waitsAt(A, u));
}

TEST_F(Travelers, TakingATrainOffDropsItsRiders) {
    const int32_t u = Traveler::add(d, 0, 10);
    run(21000);
    mc.takeTrain(0);
    ASSERT_EQ(Traveler::getRidingTrain(u), 0);
    Traveler::setTrainNonPlacement(0);
    EXPECT_FALSE(Traveler::isValid(u));
    EXPECT_EQ(fleet.t[0].onBoard, 0);
    EXPECT_EQ(fleet.takenOff, std::vector<int32_t>{0});
}

class Departures : public PassengerWorld {};

TEST_F(Departures, ProfileDecidesWhoSetsOut) {
    // One level-1 house: rest 16 (17 with the counter at -1). At 7 o'clock
    // 16 * 50 = 800 > 100; at 2 o'clock 16 * 1 = 16 sends nobody.
    const int32_t h = building(10, 10, 25);
    building(12, 14, 37);
    (void)h;
    mc.m_la[la::clock] = (1000LL * 24 + 2) * 3600000;
    mc.depart();
    EXPECT_EQ(Destination::count(), 0);
    EXPECT_EQ(Traveler::count(), 0);
    // Slot 0 never walks: that plan fails and cools down; slot 1 walks.
    mc.m_la[la::clock] = (1000LL * 24 + 7) * 3600000;
    mc.depart();
    EXPECT_EQ(Traveler::count(), 0);
    EXPECT_EQ(Block::getSlotH(blockOf(10, 10), 0), -8);
    mc.depart();
    EXPECT_EQ(Traveler::count(), 1);
    // A walk: one person, whatever the number sent.
    EXPECT_EQ(Traveler::m_swNP[0], 1);
    EXPECT_GT(Block::getHOut(blockOf(10, 10)), 1);
}

// depart looks only at the blocks a first pass finds able to set out; the
// hours must go as when every block is asked in turn. The town has blocks
// just below and just above the line, and walks that succeed, so the
// outgoing counters grow while the hour's departures run.
TEST_F(Departures, FirstPassLeavesNoBlockThatWouldSetOut) {
    struct Hour {
        int32_t type, count, subType, subCount, travelers, journeys;
        std::vector<int16_t> counters;
        std::vector<int16_t> slotsH, slotsO;
        bool operator==(const Hour&) const = default;
    };
    auto town = [this] {
        for (int32_t k = 0; k < 40; ++k)
            building((k * 7) % 60 + 2, (k * 13) % 60 + 2, k % 3 == 0 ? 37 + k % 4 : 25 + k % 5);
        // What the blocks may still send out lies around the line of 100 at
        // 7 o'clock for houses and 18 o'clock for offices (profile 50: a
        // rest of 3 sets out, 2 or 1 does not).
        for (int32_t b = 0; b < Block::size(); ++b) {
            Block::setHOut(b, Block::getHP(b) * 16 - 3 + b % 3);
            Block::setOOut(b, Block::getOP(b) * 16 - 3 + (b / 3) % 3);
        }
        mc.m_rnd.type = 17;
        mc.m_rnd.count = 5;
        Sub::s_rnd.type = 3;
        Sub::s_rnd.count = 1;
    };
    auto play = [this](bool plain) {
        std::vector<Hour> out;
        for (int32_t hour = 5; hour < 20; ++hour) {
            mc.m_la[la::clock] = (1000LL * 24 + hour) * 3600000;
            if (plain) {
                const int32_t h = hour % 24;
                Traveler::dropStale(mc.m_la[la::clock]);
                for (int32_t i = Block::size() - 1; i >= 0; --i) {
                    int32_t v = Block::resHOutRest(i) * MainCanvas::kHouseProfile[h];
                    if (v > 100) mc.departH(i, (mc.RND_get(v / 2) + v / 2) / 50, 0);
                    v = Block::resOOutRest(i) * MainCanvas::kOfficeProfile[h];
                    if (v > 100) mc.departO(i, (mc.RND_get(v / 2) + v / 2) / 50, 0);
                }
            } else {
                mc.depart();
            }
            out.push_back({mc.m_rnd.type, mc.m_rnd.count, Sub::s_rnd.type, Sub::s_rnd.count,
                           Traveler::count(), Destination::count(), Block::m_sw, Block::m_swaDH,
                           Block::m_swaDO});
        }
        return out;
    };
    town();
    const std::vector<Hour> plain = play(true);
    TearDown();
    SetUp();
    town();
    const std::vector<Hour> fast = play(false);
    ASSERT_EQ(plain.size(), fast.size());
    for (size_t k = 0; k < plain.size(); ++k)
        EXPECT_TRUE(plain[k] == fast[k]) << "hour " << k + 5;
    EXPECT_GT(plain.back().travelers, 0) << "the town must send people out";
}

} // namespace
