// The event-driven advance of units and cars against the plain one that
// visits everything in every step: a game day of irregular steps, trains
// boarding and setting down, compared unit by unit after every step.
#include <random>

#include "PassengerWorld.h"
#include "land/Crossing.h"

namespace {

using Snapshot = std::vector<int64_t>;

// Runs the same scripted day twice, once with the plain advance and once with the event-driven
// one. Both days must start from the same state and draw the same random numbers, or the snapshots
// could not be compared.
class Advance : public PassengerWorld {
  protected:
    static constexpr int64_t kDay = 86400000;
    std::vector<int32_t> st, journeys;

    void build() {
        makeWorld(128, 128);
        // Assigned in place, so passengers, income and settings of the first day are gone while
        // the object's address stays the same.
        fleet = FakeFleet{};
        fleet.install();
        st = {station(20, 20), station(20, 60), station(20, 100), station(60, 100)};
        // Train i shuttles between stations i and i + 1.
        fleet.t.resize(3);
        // Only neighbouring stations have a direct train, in both directions. Longer trips have
        // just a route entry and need changes on the way.
        for (int32_t i = 0; i < 3; ++i) {
            fleet.first[{st[i], st[i + 1]}] = i;
            fleet.first[{st[i + 1], st[i]}] = i;
        }
        auto flagged = [&](int32_t a, int32_t b) {
            std::vector<int32_t> l;
            // Walks from a towards b in either direction and flags all stations, both ends
            // included: flagged(3, 1) lists stations 3, 2 and 1, each plus 0x4000.
            for (int32_t k = a; k != b; k += a < b ? 1 : -1)
                l.push_back(st[k] + 0x4000);
            l.push_back(st[b] + 0x4000);
            return l;
        };
        for (int32_t a = 0; a < 4; ++a)
            for (int32_t b = 0; b < 4; ++b)
                if (a != b) fleet.routes[{st[a], st[b]}] = flagged(a, b);
        // The fixed seed gives both days the same journeys.
        std::mt19937 g(7);
        auto near = [&](int32_t s) {
            // g() % 9 - 4 lies between -4 and 4, so ends fall within four meshes of a station on
            // either axis. The braces fix the order of the two draws.
            return std::pair<int32_t, int32_t>{Station::m_y[s] + static_cast<int32_t>(g() % 9) - 4,
                                               Station::m_x[s] + static_cast<int32_t>(g() % 9) - 4};
        };
        journeys.clear();
        for (int32_t k = 0; k < 40; ++k) {
            auto [fy, fx] = near(st[g() % 4]);
            auto [ty, tx] = near(st[g() % 4]);
            const bool walk = k % 4 == 0;
            const int32_t d = mc.createDestination(fy, fx, ty, tx, walk, false);
            // A negative result means no journey was made for this pair of ends; it is skipped, so
            // fewer than 40 may remain.
            if (d >= 0) journeys.push_back(d);
        }
        ASSERT_GT(journeys.size(), 10u);
    }

    // Flattens the state into plain numbers. Validity comes first, and a free slot adds nothing
    // more, so stale values in its columns cannot cause a false difference.
    Snapshot snap() {
        Snapshot s;
        for (int32_t n = 0; n < Traveler::size(); ++n) {
            s.push_back(Traveler::isValid(n));
            if (!Traveler::isValid(n)) continue;
            s.insert(s.end(), {Traveler::m_swDI[n], Traveler::m_sbDTI[n], Traveler::m_sbTRI[n],
                               Traveler::getFT(n), Traveler::m_swNP[n]});
        }
        for (int32_t i : st)
            for (int16_t e : Station::m_wrT[i].m_swT)
                s.push_back(e);
        for (auto& t : fleet.t)
            s.push_back(t.onBoard);
        // The funds must stay the last entry: the test reads them with back().
        s.push_back(mc.m_la[la::funds]);
        return s;
    }

    // One game day; records every step's snapshot, or compares with them.
    void day(bool plain, std::vector<Snapshot>& rec, bool compare) {
        build();
        Traveler::setPlainAdvance(plain);
        // The draws depend on the clock alone and not on the advance mode, so both days see the
        // same steps and additions.
        std::mt19937 g(11);
        const int64_t start = mc.m_la[la::clock];
        // The first travelers are added at once, the first trains come after ten minutes.
        int64_t nextHour = start, nextTrain = start + 600000;
        int32_t slot = 0;
        size_t k = 0;
        while (mc.m_la[la::clock] < start + kDay) {
            if (mc.m_la[la::clock] >= nextHour) {
                // Sixty groups an hour, of 1 to 300 people, with start values spread from 0 down
                // to -3 599 999 ms so that they do not all act together.
                for (int32_t i = 0; i < 60; ++i)
                    Traveler::add(journeys[g() % journeys.size()], -static_cast<int32_t>(g() % 3600000),
                                  static_cast<int32_t>(g() % 300 + 1));
                Traveler::dropStale(mc.m_la[la::clock]);
                nextHour += 3600000;
            }
            // About a quarter of the steps are 0, 1 or 2 ms long, the others 1 to 40000 ms. Steps
            // of zero and steps that span several events are where the two ways could differ.
            const int64_t s = g() % 4 == 0 ? g() % 3 : g() % 40000 + 1;
            mc.m_la[la::clock] += s;
            Traveler::advance(s);
            while (mc.m_la[la::clock] >= nextTrain) {
                // Every ten minutes each train arrives at one end of its line
                // and leaves again for the other.
                for (int32_t i = 0; i < 3; ++i) {
                    // at and from are the two ends of line i and swap with each slot. In slot 0,
                    // train 0 is at station 0 and trains 1 and 2 meet at station 2; in slot 1,
                    // trains 0 and 1 meet at station 1 and train 2 is at station 3. Meeting trains
                    // allow changes.
                    const int32_t at = st[i + (slot + i) % 2], from = st[i + (slot + i + 1) % 2];
                    fleet.t[i].startStation = from;
                    // Setting down comes before boarding, so places freed here count as room for
                    // those who board next.
                    mc.trainGetOff(i, at);
                    fleet.t[i].platformStation = at;
                    mc.takeTrain(i);
                }
                ++slot;
                nextTrain += 600000;
            }
            if (compare) {
                // Stops before reading past the record. The snapshot ASSERT below also ends the
                // day at its first difference, since later steps would only repeat it.
                ASSERT_LT(k, rec.size());
                ASSERT_EQ(snap(), rec[k]) << "step " << k << " at " << mc.m_la[la::clock] - start;
            } else {
                rec.push_back(snap());
            }
            ++k;
        }
        if (compare) {
            // Catches a second day that ends with fewer steps than the first.
            EXPECT_EQ(k, rec.size());
        }
    }
};

TEST_F(Advance, EventDrivenUnitsMatchThePlainLoopForADay) {
    std::vector<Snapshot> rec;
    day(true, rec, false);
    // Steps average about 15 seconds, so a day has some 5700 of them; far fewer would mean the day
    // broke off early.
    ASSERT_GT(rec.size(), 3000u);
    // People were carried: the funds moved.
    EXPECT_NE(rec.front().back(), rec.back().back());
    day(false, rec, true);
}

class CarAdvance : public PassengerWorld {
  protected:
    std::vector<int32_t> journeys;
    void build() {
        makeWorld(128, 128, 6);
        // Lays roads along rows and columns 10, 30, 50, 70, 90 and 110, which cross one another in
        // a grid.
        for (int32_t i = 4; i < 124; ++i)
            for (int32_t j = 10; j < 124; j += 20)
                mc.createRoad(j, i), mc.createRoad(i, j);
        Crossing::setRoadCrossingAll();
        std::mt19937 g(5);
        journeys.clear();
        for (int32_t k = 0; k < 60 && journeys.size() < 30; ++k) {
            // Rows 11, 31, 51, 71 and 91 lie right beside a road row, so both ends have a road
            // next to them. The column can still hit a crossing road, such as column 30, and those
            // picks are skipped below.
            const int32_t fy = 11 + 20 * static_cast<int32_t>(g() % 5),
                          fx = 5 + static_cast<int32_t>(g() % 110);
            const int32_t ty = 11 + 20 * static_cast<int32_t>(g() % 5),
                          tx = 5 + static_cast<int32_t>(g() % 110);
            if (RoadMap::isRoad(fy, fx) || RoadMap::isRoad(ty, tx)) continue;
            const int32_t d = mc.createDestination(fy, fx, ty, tx, false, false);
            // A journey can come out as a walk though none was asked for; cars need one that is
            // driven.
            if (d >= 0 && !Destination::isWalk(d)) journeys.push_back(d);
        }
        ASSERT_GT(journeys.size(), 10u);
    }
    // The arrived cars are already removed when this runs, so their numbers are put in front;
    // otherwise a difference in who arrived, or in what order, could go unseen.
    Snapshot snap(const std::vector<int32_t>& arrived) {
        Snapshot s(arrived.begin(), arrived.end());
        for (int32_t n = 0; n < Car::size(); ++n) {
            s.push_back(Car::isValid(n));
            if (!Car::isValid(n)) continue;
            s.insert(s.end(), {Car::m_swDI[n], Car::m_sbDTI[n], Car::m_sbTRI[n], Car::m_fy[n], Car::m_fx[n],
                               Car::m_ty[n], Car::m_tx[n], Car::getSP(n), Car::getRP(n)});
        }
        s.push_back(Destination::count());
        return s;
    }
    int32_t arrivals = 0;
    void day(bool plain, std::vector<Snapshot>& rec, bool compare) {
        build();
        arrivals = 0;
        Car::setPlainAdvance(plain);
        std::mt19937 g(3);
        size_t k = 0;
        int64_t t = 0, nextHour = 0;
        while (t < 86400000) {
            if (t >= nextHour) {
                for (int32_t i = 0; i < 40; ++i)
                    Car::add(journeys[g() % journeys.size()], -static_cast<int32_t>(g() % 3600000),
                             1 + g() % 4);
                nextHour += 3600000;
            }
            const int64_t s = g() % 4 == 0 ? g() % 3 : g() % 40000 + 1;
            t += s;
            // advance only reports the arrived cars; freeing them is left to the caller and
            // happens before the next step, so their slots can be used again.
            std::vector<int32_t> arrived = Car::advance(s);
            for (int32_t n : arrived)
                Car::remove(n);
            arrivals += static_cast<int32_t>(arrived.size());
            if (compare) {
                // Both days draw the same step lengths from the same seed, so k stays within the
                // record.
                ASSERT_EQ(snap(arrived), rec[k]) << "step " << k;
            } else {
                rec.push_back(snap(arrived));
            }
            ++k;
        }
    }
};

TEST_F(CarAdvance, EventDrivenCarsMatchThePlainLoopForADay) {
    std::vector<Snapshot> rec;
    day(true, rec, false);
    // Guards against an empty comparison: without arrivals, the two days could agree while hardly
    // any car had moved to its end.
    EXPECT_GT(arrivals, 100);
    day(false, rec, true);
}

} // namespace
