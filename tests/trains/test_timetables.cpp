// Departures from platforms and the timetable a train records.
#include "TrainWorld.h"

#include <cstdlib>
#include <optional>
#include <string>

namespace {

using Timetables = TrainWorld;

constexpr int64_t kMin = 60000;

int32_t slotOf(int32_t h, int32_t m) {
    return (h * 60 + m) / 10;
}

TEST_F(Timetables, StandingTimeByTheDepartureRule) {
    FakeForm f{};
    // A new platform: stop until the departure mark at 03:50, then 15 s stops.
    for (int32_t k = 0; k < 144; ++k)
        f.dd[k] = k < 23 ? 0 : k == 23 ? 8 : 2;
    g_forms.push_back(f);
    FakeForm z{}; // all zeros, as pasting an empty clipboard leaves it
    g_forms.push_back(z);
    FakeForm five{};
    for (auto& c : five.dd)
        c = 3;
    g_forms.push_back(five);
    struct Case {
        int32_t fo, k0;
        int64_t t, stand;
    };
    const Case cases[] = {
        {0, slotOf(2, 10), (2 * 60 + 13) * kMin, (4 * 60 - (2 * 60 + 13)) * kMin}, // waits for 04:00
        {0, slotOf(12, 30), (12 * 60 + 34) * kMin, 15000},                         // a 15-second stop
        {2, slotOf(7, 0), 7 * 60 * kMin, 300000},                                  // a 5-minute stop
        {1, slotOf(7, 0), 7 * 60 * kMin, 15000}, // no departure at all: bounded
        // Chose the platform at 03:45 but arrived after the 04:00 departure:
        // the next departure, not tomorrow's.
        {0, slotOf(3, 45), 4 * 60 * kMin + 30000, 285000}, // 04:05:15
    };
    for (const Case& c : cases)
        EXPECT_EQ(Train::getStandingTime(c.fo, c.k0, c.t), c.stand) << c.fo << " " << c.k0;
    // Undefined kinds stand like a 15-second stop.
    g_forms[1].dd[slotOf(7, 0)] = 6;
    EXPECT_EQ(Train::getStandingTime(1, slotOf(7, 0), 7 * 60 * kMin), 15000);
}

TEST_F(Timetables, RecordClosesItsCycle) {
    const int32_t ti = buy(0, 1);
    const int64_t day = 86400000;
    // Stops A, B, C, A, B with the second departure from B at the time of
    // day of the first.
    struct Stop {
        int32_t fo;
        int64_t ar, le;
    };
    const Stop stops[] = {{10, 1000, 2000},
                          {11, 3000, 4000},
                          {12, 5000, 6000},
                          {10, day + 1000, day + 2000},
                          {11, day + 3000, day + 4000}};
    for (const Stop& s : stops) {
        ASSERT_TRUE(Train::isTestRun(ti));
        EXPECT_TRUE(Train::arrive(ti, s.ar, s.fo));
        Train::leave(ti, s.le);
    }
    EXPECT_FALSE(Train::isTestRun(ti));
    EXPECT_EQ(Train::getDiaIdx(ti), 0);
    EXPECT_EQ(Train::getDiaSize(ti), 3);
    const int32_t fos[] = {11, 12, 10, 11};
    for (int32_t e = 0; e < 4; ++e)
        EXPECT_EQ(Train::getDiaFo(ti, e), fos[e]) << e;
    EXPECT_EQ(Train::getDiaAr(ti, 0), day + 3000);
    EXPECT_EQ(Train::getDiaLe(ti, 3), Train::kDiaCycleEnd);
    // In service it follows the record...
    EXPECT_TRUE(Train::arrive(ti, day + 5000, 12));
    EXPECT_EQ(Train::getDiaIdx(ti), 1);
    EXPECT_FALSE(Train::isTestRun(ti));
    // ...and an arrival a minute late starts a new test run with it.
    EXPECT_TRUE(Train::arrive(ti, day + 1000 + kMin, 10));
    EXPECT_TRUE(Train::isTestRun(ti));
    EXPECT_EQ(Train::getDiaIdx(ti), 0);
    EXPECT_EQ(Train::getDiaFo(ti, 0), 10);
    EXPECT_EQ(Train::getDiaAr(ti, 0), day + 1000 + kMin);
}

TEST_F(Timetables, LeavingWithoutARecordWritesNothing) {
    const int32_t t0 = buy(0, 1), t1 = buy(0, 1);
    const int32_t last = Train::m_aDiaLe[static_cast<size_t>(t0) * Train::kDia + 1023];
    EXPECT_FALSE(Train::leave(t1, 5000));
    EXPECT_EQ(Train::m_aDiaLe[static_cast<size_t>(t0) * Train::kDia + 1023], last);
    EXPECT_EQ(Train::getDiaLe(t1, 0), Train::kDiaUnwritten);
}

// A shuttle between two terminal platforms with one departure a day each
// records its run, closes the cycle and then keeps to it day after day.
TEST_F(Timetables, ATestRunBecomesAServiceThatRepeats) {
    const int32_t a = rail(11, 1000, 1000, 1000, 9000);
    const int32_t m = Rail::division(a, kZ, 1000, 3000);
    const int32_t e = Rail::division(m, kZ, 1000, 7000);
    ASSERT_GE(e, 0);
    // Platform A on the west end entered going west, B on the east end going east.
    const int32_t fa = platformOn(a, 0, true);
    const int32_t fb = platformOn(e, 0);
    g_forms[fa].stop = g_forms[fb].stop = true;
    g_forms[fa].dd[slotOf(10, 0)] = 8;
    g_forms[fb].dd[slotOf(14, 0)] = 8;
    const int32_t ti = buy(3, 1);
    ASSERT_TRUE(Train::setRail(ti, kZ, 1000, 5000, 0, 1));
    std::vector<int64_t> leaves;
    // Departures once in service: the entry left, its recorded platform and
    // leaving time of day, and the time of day it really left.
    struct Served {
        int32_t fo;
        int64_t recorded, actual;
    };
    std::vector<Served> served;
    bool inService = false;
    int16_t lastIdx = -1;
    for (int32_t h = 0; h < 24 * 6; ++h) {
        for (int32_t q = 0; q < 60; ++q) {
            mc.advanceTrain(60000);
            if (inService) {
                EXPECT_FALSE(Train::isTestRun(ti)) << "back on a test run at hour " << h;
            }
            if (Train::m_NF[ti] == Train::kDeparting && Train::m_DiaIdx[ti] != lastIdx) {
                lastIdx = Train::m_DiaIdx[ti];
                leaves.push_back(mc.m_la[la::clock]);
                if (inService)
                    served.push_back({Train::getDiaFo(ti, lastIdx), Train::getDiaLe(ti, lastIdx) % 86400000,
                                      mc.m_la[la::clock] % 86400000});
            }
            inService = inService || !Train::isTestRun(ti);
        }
    }
    ASSERT_FALSE(Train::isTestRun(ti));
    EXPECT_EQ(Train::getDiaSize(ti), 2);
    // Every departure falls at the end of its marked slot, 10:10 or 14:10.
    ASSERT_GE(leaves.size(), 6u);
    for (int64_t t : leaves) {
        const int64_t tod = t % 86400000;
        EXPECT_TRUE(tod == 610 * kMin || tod == 850 * kMin) << tod / kMin;
    }
    // In service the record is played back entry by entry: A at 10:10, B at
    // 14:10, day after day.
    ASSERT_GE(served.size(), 4u);
    for (size_t k = 0; k < served.size(); ++k) {
        EXPECT_EQ(served[k].actual, served[k].recorded) << k;
        EXPECT_EQ(served[k].recorded, served[k].fo == fa ? 610 * kMin : 850 * kMin) << k;
        if (k > 0) {
            EXPECT_NE(served[k].fo, served[k - 1].fo) << k;
        }
    }
}

// A turn-back group (codes 1, 1, 9): a train that chose the platform in the
// group's first slot turns round and stands to the end of its third slot,
// the departure mark, whenever within the group it arrives; one that chose
// it in the last slot turns round too and leaves at that slot's end.
TEST_F(Timetables, ATurnBackGroupIsLeftAtTheEndOfItsLastSlot) {
    for (const int32_t into : {0, 2}) {
        SCOPED_TRACE(into == 0 ? "chosen in the first slot" : "chosen in the last slot");
        makeWorld(100, 256);
        const int32_t a = rail(11, 1000, 1000, 1000, 20000);
        const int32_t p = Rail::division(a, kZ, 1000, 15000);
        ASSERT_GE(Rail::division(p, kZ, 1000, 15500), 0);
        const int32_t fo = platformOn(p, 2);
        const int32_t ti = buy(3, 1);
        ASSERT_TRUE(Train::setRail(ti, kZ, 1000, 14500, 0, 1));
        for (int32_t s = 0; s < 600 && Train::m_NF[ti] < 0; ++s)
            mc.advanceTrain(1000);
        ASSERT_EQ(Train::m_NF[ti], fo);
        const int32_t k0 = Train::m_di[ti] + 16;
        ASSERT_EQ(k0, mc.getDiaTime());
        ASSERT_TRUE(k0 >= 2 && k0 < 141); // the group lies within the day
        // The clock back to the start of the slot it was chosen in, so that
        // it arrives within the slot.
        const int64_t dayStart = mc.m_la[la::clock] / 86400000 * 86400000;
        mc.m_la[la::clock] = dayStart + k0 * int64_t{600000};
        const int32_t first = k0 - into;
        g_forms[fo].dd[first] = 1;
        g_forms[fo].dd[first + 1] = 1;
        g_forms[fo].dd[first + 2] = 9;
        const int64_t end = (first + 3) * int64_t{600000};
        const int32_t towards = Train::headRail(ti);
        for (int32_t s = 0; s < 3600 && Train::m_SP[ti] >= 0; ++s)
            mc.advanceTrain(1000);
        ASSERT_LT(Train::m_SP[ti], 0);
        ASSERT_LT(mc.m_la[la::clock], dayStart + end - 15000) << "arrived within the group";
        EXPECT_EQ(mc.m_la[la::clock] - Train::m_SP[ti], dayStart + end);
        EXPECT_EQ(Train::headRail(ti), towards ^ Rail::kRev);

        // The rule alone, arriving in each slot of the group from the one it
        // was chosen in, even a moment before its end: the end of the third.
        for (int32_t k = k0; k <= first + 2; ++k)
            for (int64_t t :
                 {k * int64_t{600000} + 1, k * int64_t{600000} + 300000, (k + 1) * int64_t{600000} - 20000})
                EXPECT_EQ(Train::getStandingTime(fo, k0, t), end - t) << k << " " << t;
    }
}

} // namespace

namespace {

// The level search as a plain reading of the rules: every pair asked of
// every train through isConnect.
std::vector<int32_t> searchRouteByPairs(int32_t f, int32_t t, int32_t maxSt) {
    std::vector<int32_t> label(static_cast<size_t>(maxSt) + 1, 0);
    label[static_cast<size_t>(f)] = 1;
    int32_t found = 0;
    for (int32_t lv = 1; lv <= 7 && !found; ++lv) {
        bool any = false;
        for (int32_t s = 0; s <= maxSt && !found; ++s) {
            if (label[static_cast<size_t>(s)] != lv) continue;
            for (int32_t u = 0; u <= maxSt; ++u) {
                if (label[static_cast<size_t>(u)] != 0 || !Train::isConnect(s, u)) continue;
                label[static_cast<size_t>(u)] = lv + 1;
                any = true;
                if (u == t) found = lv + 1;
            }
        }
        if (!any) break;
    }
    if (!found) return {};
    std::vector<int32_t> out(static_cast<size_t>(found));
    out[static_cast<size_t>(found - 1)] = t | 0x4000;
    int32_t cur = t;
    for (int32_t lv = found - 1; lv >= 1; --lv) {
        for (int32_t s = 0; s <= maxSt; ++s)
            if (label[static_cast<size_t>(s)] == lv && Train::isConnect(s, cur)) {
                cur = s;
                break;
            }
        out[static_cast<size_t>(lv - 1)] = cur | 0x4000;
    }
    return out;
}

TEST_F(Timetables, RouteSearchAgreesWithThePairwiseReading) {
    // Platform i belongs to station i; station 6 is a yard.
    g_forms.assign(9, FakeForm{});
    for (int32_t i = 0; i < 9; ++i)
        g_forms[static_cast<size_t>(i)].st = i;
    linkFakeForms();
    Train::formLinks.isYardStation = [](int32_t st) { return st == 6; };
    const int64_t day = 86400000;
    // Lines 0-1, 1-2-3, 4-5, 3-6 (a yard), 7-8 and one still on its test run
    // 5-7, each recorded round twice so it goes into service.
    const std::vector<std::vector<int32_t>> lines = {{0, 1}, {1, 2, 3}, {4, 5}, {3, 6}, {7, 8}};
    auto record = [this, day](const std::vector<int32_t>& line) {
        const int32_t ti = buy(0, 1);
        Train::m_NF[static_cast<size_t>(ti)] = Train::kNoTarget; // standing on the track
        int64_t at = 1000;
        for (int round = 0; round < 2; ++round, at = day + 1000)
            for (size_t k = 0; k < line.size(); ++k) {
                Train::arrive(ti, at + 2000 * static_cast<int64_t>(k), line[k]);
                Train::leave(ti, at + 2000 * static_cast<int64_t>(k) + 1000);
            }
        Train::arrive(ti, day + 1000, line[0]);
        ASSERT_TRUE(Train::isService(ti)) << line[0];
    };
    for (const auto& line : lines)
        record(line);
    const int32_t test = buy(0, 1);
    Train::m_NF[static_cast<size_t>(test)] = Train::kNoTarget;
    Train::arrive(test, 1000, 5);
    Train::leave(test, 2000);
    Train::arrive(test, 3000, 7);
    ASSERT_FALSE(Train::isService(test));

    // Alone and within a batch of plans, which works from one picture.
    for (const bool batched : {false, true}) {
        std::optional<Train::RouteBatch> batch;
        if (batched) batch.emplace();
        int routes = 0;
        for (int32_t f = 0; f < 9; ++f)
            for (int32_t t = 0; t < 9; ++t) {
                // The length first: in a batch it is read before the answer is kept.
                const auto want = searchRouteByPairs(f, t, 8);
                EXPECT_EQ(Train::searchRouteLength(f, t), static_cast<int32_t>(want.size()))
                    << f << " -> " << t;
                const auto got = Train::searchRoute(f, t);
                EXPECT_EQ(got, want) << f << " -> " << t << (batched ? " batched" : "");
                if (!got.empty()) ++routes;
            }
        EXPECT_GT(routes, 8) << "the lines must give some routes to compare";
    }
    {
        // A batch's picture ends with it: a line recorded afterwards counts.
        const Train::RouteBatch batch;
        EXPECT_TRUE(Train::searchRoute(0, 4).empty());
    }
    record({3, 4});
    EXPECT_EQ(Train::searchRoute(0, 4).size(), 4u);
    EXPECT_EQ(Train::searchRoute(0, 3), (std::vector<int32_t>{0 | 0x4000, 1 | 0x4000, 3 | 0x4000}));
    EXPECT_TRUE(Train::searchRoute(3, 6).empty()) << "yards are never a stop of a journey";
    EXPECT_TRUE(Train::searchRoute(5, 7).empty()) << "a train on its test run connects nothing";
}

// The soonest train between two stations, asked while trains step (the
// trains filed by station) and plainly: the same answers, also after a
// record changed within the run.
TEST_F(Timetables, SoonestTrainWithinAStepRunAnswersAsThePlainScan) {
    g_forms.assign(6, FakeForm{});
    for (int32_t i = 0; i < 6; ++i)
        g_forms[static_cast<size_t>(i)].st = i;
    linkFakeForms();
    const int64_t day = 86400000;
    // Three trains on 0-1-2, one on 2-3, one on 1-3-4, each recorded round
    // twice so that it goes into service; their times differ.
    const std::vector<std::vector<int32_t>> lines = {{0, 1, 2}, {0, 1, 2}, {2, 1, 0}, {2, 3}, {1, 3, 4}};
    std::vector<int32_t> fleet;
    int64_t offset = 0;
    for (const auto& line : lines) {
        const int32_t ti = buy(0, 1);
        Train::m_NF[static_cast<size_t>(ti)] = Train::kNoTarget;
        offset += 7000;
        for (int64_t at : {offset, day + offset})
            for (size_t k = 0; k < line.size(); ++k) {
                Train::arrive(ti, at + 60000 * static_cast<int64_t>(k), line[k]);
                Train::leave(ti, at + 60000 * static_cast<int64_t>(k) + 1000);
            }
        Train::arrive(ti, day + offset, line[0]);
        ASSERT_TRUE(Train::isService(ti));
        fleet.push_back(ti);
    }
    auto answers = [] {
        std::vector<int32_t> v;
        for (int32_t f = -1; f < 7; ++f)
            for (int32_t t = -1; t < 7; ++t)
                v.push_back(Train::searchFirstArrive(f, t));
        return v;
    };
    const auto plain = answers();
    EXPECT_GT(std::count_if(plain.begin(), plain.end(), [](int32_t a) { return a >= 0; }), 6);
    Train::holdStops(true);
    EXPECT_EQ(answers(), plain);
    // The only train from 2 to 3 comes off its record (at station 5): it
    // starts a new test run and serves nothing.
    ASSERT_EQ(Train::searchFirstArrive(2, 3), fleet[3]);
    Train::arrive(fleet[3], 2 * day, 5);
    ASSERT_FALSE(Train::isService(fleet[3]));
    const auto within = answers();
    EXPECT_EQ(Train::searchFirstArrive(2, 3), -1);
    // It records a new line 5-2 and goes into service on it: now it is found
    // at a station it was not filed under before.
    for (int64_t at : {3 * day, 4 * day}) {
        Train::arrive(fleet[3], at, 5);
        Train::leave(fleet[3], at + 1000);
        Train::arrive(fleet[3], at + 60000, 2);
        Train::leave(fleet[3], at + 61000);
    }
    Train::arrive(fleet[3], 4 * day, 5);
    ASSERT_TRUE(Train::isService(fleet[3]));
    EXPECT_EQ(Train::searchFirstArrive(5, 2), fleet[3]);
    const auto later = answers();
    Train::holdStops(false);
    EXPECT_EQ(later, answers());
    EXPECT_NE(within, plain);
}

// A chain of stations 0 … 9, each pair of neighbours joined by a train of
// its own: a journey may change trains six times (seven train legs, eight
// stations) and no more, alone and within a batch of plans.
TEST_F(Timetables, RouteSearchTakesAtMostSevenTrains) {
    constexpr int32_t kSt = 10;
    g_forms.assign(kSt, FakeForm{});
    for (int32_t i = 0; i < kSt; ++i)
        g_forms[static_cast<size_t>(i)].st = i;
    linkFakeForms();
    const int64_t day = 86400000;
    for (int32_t s = 0; s + 1 < kSt; ++s) {
        const int32_t ti = buy(0, 1);
        Train::m_NF[static_cast<size_t>(ti)] = -1;
        for (int64_t at : {int64_t{1000}, day + 1000}) {
            Train::arrive(ti, at, s);
            Train::leave(ti, at + 1000);
            Train::arrive(ti, at + 3000, s + 1);
            Train::leave(ti, at + 4000);
        }
        Train::arrive(ti, day + 1000, s);
        ASSERT_TRUE(Train::isService(ti)) << s;
    }
    for (const bool batched : {false, true}) {
        std::optional<Train::RouteBatch> batch;
        if (batched) batch.emplace();
        for (int32_t f = 0; f < kSt; ++f)
            for (int32_t t = 0; t < kSt; ++t) {
                SCOPED_TRACE(std::to_string(f) + " -> " + std::to_string(t) + (batched ? " batched" : ""));
                const int32_t legs = std::abs(t - f);
                std::vector<int32_t> want;
                if (legs >= 1 && legs <= 7)
                    for (int32_t k = 0; k <= legs; ++k)
                        want.push_back((f + (t > f ? k : -k)) | 0x4000);
                EXPECT_EQ(Train::searchRouteLength(f, t), static_cast<int32_t>(want.size()));
                EXPECT_EQ(Train::searchRoute(f, t), want);
            }
    }
    // Eight successive trains: no route.
    EXPECT_TRUE(Train::searchRoute(0, 8).empty());
    EXPECT_TRUE(Train::searchRoute(9, 1).empty());
    EXPECT_EQ(Train::searchRoute(1, 8).size(), 8u);
}

} // namespace
