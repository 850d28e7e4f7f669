// One game hour of the passenger simulation at the table limits: 32,768
// traveller units on train and walking journeys between 1,000 stations,
// 1,000 trains boarding and setting down every ten minutes, thousands of
// steps, road cars on a road grid, and the hourly departures and renewals.
// The trains are stand-ins that answer the passengers' questions at once,
// so the figure is the passengers' own cost.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <random>

#include "game/MainCanvas.h"
#include "game/Sub.h"
#include "land/Block.h"
#include "land/Crossing.h"
#include "land/Map.h"
#include "passengers/Car.h"
#include "passengers/Destination.h"
#include "passengers/Route.h"
#include "passengers/Transfer.h"
#include "passengers/Traveler.h"
#include "platform/MemoryPlatform.h"
#include "stations/Station.h"

namespace {

// Parallel arrays indexed by train number: a and b are the two end stations, at is the one the
// train stands at, and onBoard is its load. The map finds a train from an ordered pair of
// stations.
struct Fleet {
    std::vector<int32_t> a, b, onBoard, at;
    std::map<std::pair<int32_t, int32_t>, int32_t> first;
};
// Global because the callbacks in install() capture nothing and have to reach it from outside
// World.
Fleet g_fleet;

// Answers the passenger code's questions about trains from g_fleet. The callbacks read it when
// they are called, so World can install them before it has filled the fleet.
void install() {
    TrainLinks l;
    l.isValid = [](int32_t ti) { return ti >= 0 && ti < 1000; };
    l.isTestRun = [](int32_t) { return false; };
    l.platformStation = [](int32_t ti) { return g_fleet.at[ti]; };
    // Returns -1 when no train links the pair in that direction.
    l.searchFirstArrive = [](int32_t fs, int32_t ts) {
        auto it = g_fleet.first.find({fs, ts});
        return it == g_fleet.first.end() ? -1 : it->second;
    };
    l.addPassenger = [](int32_t ti, int32_t p) {
        // Takes on only what fits under 2550: with 2500 on board and 100 waiting, 50 get on. The
        // return value tells the caller how many that was.
        const int32_t b = std::clamp(p, 0, 10 * 255 - g_fleet.onBoard[ti]);
        g_fleet.onBoard[ti] += b;
        return b;
    };
    l.subPassenger = [](int32_t ti, int32_t p) { g_fleet.onBoard[ti] -= p; };
    l.clearPassenger = [] { std::fill(g_fleet.onBoard.begin(), g_fleet.onBoard.end(), 0); };
    l.getTakeP = [](int32_t ti) { return g_fleet.onBoard[ti]; };
    l.getTakeRate = [](int32_t ti) { return g_fleet.onBoard[ti] / 10; };
    // Gives the end where the train is not standing. Since hour() moves the train before
    // passengers change, this is the station it has just left.
    l.getStartStation = [](int32_t ti) {
        return g_fleet.at[ti] == g_fleet.a[ti] ? g_fleet.b[ti] : g_fleet.a[ti];
    };
    l.getLastMS = [](int32_t) { return int64_t{0}; };
    l.setLastMS = [](int32_t, int64_t) {};
    l.getMaxSP_km = [](int32_t) { return 1600; };
    Traveler::trains = l;
}

struct World {
    MemoryPlatform platform;
    MainCanvas mc{platform};
    std::vector<int32_t> st, journeys, roadJourneys;
    std::mt19937 g{1};
    int32_t cars;

    explicit World(int32_t c) : cars(c) {
        mc.setMeshSize(100);
        mc.m_bEmptyLand = true;
        mc.setMapSize(1024, 1024);
        mc.createMap(Sub::m_iBY, Sub::m_iBX);
        mc.m_sba[sba::timeScale] = 6;
        MainCanvas::setPassengerTimeScale(1000);
        Station::clear();
        MainCanvas::clearPassengerTables();
        MainCanvas::setPassengerLimits();
        mc.m_la[la::clock] = 1000LL * 86400000;
        install();
        // Stations stand 31 meshes apart, 32 to a row, so the largest coordinate is 20 + 31 * 31 =
        // 981, inside the 1024 map.
        for (int32_t i = 0; i < 1000; ++i)
            st.push_back(Station::add(false, 20 + (i / 32) * 31, 20 + (i % 32) * 31));
        // The fleet outlives a World, so it must be emptied here; otherwise the pushes below would
        // append to the trains of the previous one.
        g_fleet = Fleet{};
        for (int32_t ti = 0; ti < 1000; ++ti) {
            // At most 998, so that s + 1 is still a valid index into st.
            const int32_t s = static_cast<int32_t>(g() % 999);
            g_fleet.a.push_back(st[s]);
            g_fleet.b.push_back(st[s + 1]);
            g_fleet.onBoard.push_back(0);
            g_fleet.at.push_back(st[s]);
            // One train serves both directions. If a later train draws the same pair, it replaces
            // the earlier one in the map, though both keep running.
            g_fleet.first[{st[s], st[s + 1]}] = ti;
            g_fleet.first[{st[s + 1], st[s]}] = ti;
        }
        // Train journeys along neighbouring stations, and short walks.
        for (int32_t k = 0; static_cast<int32_t>(journeys.size()) < 3000 && k < 20000; ++k) {
            const int32_t ti = static_cast<int32_t>(g() % 1000);
            const bool fwd = g() % 2;
            const int32_t fa = fwd ? g_fleet.a[ti] : g_fleet.b[ti], fb = fwd ? g_fleet.b[ti] : g_fleet.a[ti];
            // The ends lie 3 meshes off their stations in y, and k varies them in x so that
            // journeys differ: k = 12 shifts the start by +5 and the end by -2.
            const int32_t fy = Station::m_y[fa] + 3, fx = Station::m_x[fa] + static_cast<int32_t>(k % 7);
            const int32_t ty = Station::m_y[fb] - 3, tx = Station::m_x[fb] - static_cast<int32_t>(k % 5);
            const int32_t w1 = mc.createTransferW(1, fy * 100, fx * 100, Station::m_y[fa] * 100,
                                                  Station::m_x[fa] * 100, true)
                                   .a[0];
            const int32_t w2 = mc.createTransferW(1, Station::m_y[fb] * 100, Station::m_x[fb] * 100, ty * 100,
                                                  tx * 100, true)
                                   .a[0];
            // Takes mesh coordinates, unlike the walks above, which are given in units of 100 per
            // mesh.
            const int32_t tr = Transfer::add(Transfer::kTrain, Station::m_y[fa], Station::m_x[fa],
                                             Station::m_y[fb], Station::m_x[fb], fa + 0x4000, fb + 0x4000);
            // The legs must join up in this order: the first walk ends at station fa, the train
            // runs from fa to fb, and the second walk starts at fb.
            const int32_t d = Destination::add(fy, fx, ty, tx, {w1, tr, w2});
            // A negative result is not kept. The cap on attempts in the loop ends it even if 3000
            // journeys are never reached.
            if (d >= 0) journeys.push_back(d);
        }
        for (int32_t i = 0; i < 1024; ++i)
            for (int32_t j = 8; j < 1024; j += 64)
                mc.createRoad(j, i), mc.createRoad(i, j);
        // Runs after the whole grid is laid: 16 roads each way, at 8, 72 and so on up to 968.
        Crossing::setRoadCrossingAll();
        for (int32_t k = 0; roadJourneys.size() < 300 && k < 3000; ++k) {
            // Both ends lie one mesh beside a road of the grid: 9 is next to the road at 8, and
            // the furthest end, 905 + 64 = 969, is next to the one at 968.
            const int32_t fy = 9 + 64 * static_cast<int32_t>(g() % 15),
                          fx = 10 + static_cast<int32_t>(g() % 900);
            const int32_t ty = fy + 64, tx = 10 + static_cast<int32_t>(g() % 900);
            const int32_t d = mc.createDestination(fy, fx, ty, tx, false, false);
            // Walks are dropped because these journeys are for cars only.
            if (d >= 0 && !Destination::isWalk(d)) roadJourneys.push_back(d);
        }
        refill();
    }
    // New groups and cars in place of those that finished.
    void refill() {
        // Start offsets reach up to an hour back, so the new groups are spread over their journeys
        // instead of moving in step. The loop stops early if the table refuses one.
        for (int32_t n = Traveler::count(); n < Traveler::m_max; ++n)
            if (Traveler::add(journeys[g() % journeys.size()], -static_cast<int32_t>(g() % 3600000),
                              static_cast<int32_t>(g() % 200 + 1)) < 0)
                break;
        // With no cars wanted the body does not run, so roadJourneys is not indexed.
        for (int32_t i = Car::count(); i < cars; ++i)
            Car::add(roadJourneys[g() % roadJourneys.size()], -static_cast<int32_t>(g() % 3600000),
                     1 + g() % 4);
    }
    // One game hour: 20,000 steps, each train arriving and leaving every
    // ten minutes (staggered), the hourly work at the end.
    void hour() {
        // Each step is 180 ms, and 20,000 of them make exactly one hour.
        const int64_t steps = 20000, len = 3600000 / steps;
        for (int64_t s = 0; s < steps; ++s) {
            mc.m_la[la::clock] += len;
            Traveler::advance(len);
            mc.advanceCars(len);
            // 1000 trains, each every 600 s: one train every 0.6 s of game time.
            const int64_t t = mc.m_la[la::clock] % 600000;
            // Picks the trains whose turn falls within this step by comparing the quotient before
            // and after it. At t = 720 the bounds are 540 / 600 = 0 and 720 / 600 = 1, so train 0
            // runs.
            for (int32_t ti = static_cast<int32_t>((t - len) * 1000 / 600000);
                 ti < static_cast<int32_t>(t * 1000 / 600000) && ti < 1000; ++ti) {
                if (ti < 0) continue;
                const int32_t to = g_fleet.at[ti] == g_fleet.a[ti] ? g_fleet.b[ti] : g_fleet.a[ti];
                // The position changes first, because platformStation reads it during the calls
                // below. Getting off comes before boarding, so the freed places can be taken
                // again.
                g_fleet.at[ti] = to;
                mc.trainGetOff(ti, to);
                mc.takeTrain(ti);
            }
        }
        mc.renewPassenger(static_cast<int32_t>(mc.getHour() % 24));
        mc.renewDestination(false);
        mc.depart();
        // Comes last, so the next hour starts topped up again.
        refill();
    }
};

void BM_PassengerHourAtLimits(benchmark::State& state) {
    static World* w = nullptr;
    // The function runs once per argument. The old world goes before the new one is built, because
    // both work on the same static tables.
    delete w;
    w = new World(static_cast<int32_t>(state.range(0)));
    w->hour(); // the first hour fills the stations' queues
    for (auto _ : state)
        w->hour();
    state.counters["units"] = Traveler::count();
    state.counters["cars"] = Car::count();
    // Scans every slot of the table; each waiting unit adds one.
    state.counters["waiting"] = [] {
        int32_t n = 0;
        for (int32_t i = 0; i < Traveler::size(); ++i)
            n += Traveler::isWaiting(i);
        return n;
    }();
}
// Without cars, with 1,000 and with 5,000 cars on the roads.
BENCHMARK(BM_PassengerHourAtLimits)
    ->Arg(0)
    ->Arg(1000)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

// The same hour with the plain loop over every unit and car in every step.
void BM_PassengerHourPlainLoop(benchmark::State& state) {
    static World* w = new World(1000);
    // These switches are static and affect every World, so they are turned off again after the
    // loop.
    Traveler::setPlainAdvance(true);
    Car::setPlainAdvance(true);
    for (auto _ : state)
        w->hour();
    Traveler::setPlainAdvance(false);
    Car::setPlainAdvance(false);
}
BENCHMARK(BM_PassengerHourPlainLoop)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
