// A small empty-land world for the passenger tables, with a fleet of fake
// trains the test drives by hand: which train reaches a station soonest,
// which stations trains join, how many people fit.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "game/MainCanvas.h"
#include "game/Sub.h"
#include "land/Block.h"
#include "land/Building.h"
#include "land/Map.h"
#include "passengers/Car.h"
#include "passengers/Destination.h"
#include "passengers/Route.h"
#include "passengers/Transfer.h"
#include "passengers/Traveler.h"
#include "platform/MemoryPlatform.h"
#include "stations/Station.h"

// Stands in for the trains while the passenger code runs: tests fill the tables by hand, and the
// TrainLinks callbacks set by install() read and change them. The callbacks find their data
// through the static pointer in current(), so the fleet must outlive their use. The fixture below
// installs its fleet, builds an empty map and clears the shared static tables before a test body
// starts. From there run() moves the game clock and the travelers forward together.
struct FakeFleet {
    struct T {
        // Must not be zero, since getTakeRate divides by it.
        int32_t cars = 1;
        int32_t onBoard = 0;
        bool testRun = false;
        int32_t platformStation = -1;
        int32_t startStation = -1;
        int64_t lastMS = 0;
        int64_t income = 0;
        int32_t maxSP = 5000;
    };
    std::vector<T> t;
    // (from, to) -> soonest train.
    std::map<std::pair<int32_t, int32_t>, int32_t> first;
    // (from, to) -> station list with the 0x4000 flags.
    std::map<std::pair<int32_t, int32_t>, std::vector<int32_t>> routes;
    std::vector<int32_t> takenOff;

    // The callbacks capture nothing and look the fleet up here at call time, so the one installed
    // last answers.
    static FakeFleet*& current() {
        static FakeFleet* f = nullptr;
        return f;
    }

    void install() {
        current() = this;
        TrainLinks l;
        // This range check matters to the other callbacks, which index the vector without one.
        l.isValid = [](int32_t ti) { return ti >= 0 && ti < static_cast<int32_t>(current()->t.size()); };
        l.isTestRun = [](int32_t ti) { return current()->t[ti].testRun; };
        l.platformStation = [](int32_t ti) { return current()->t[ti].platformStation; };
        // Pairs are directed: a train running both ways needs two entries. An unknown pair gives
        // -1.
        l.searchFirstArrive = [](int32_t fs, int32_t ts) {
            auto it = current()->first.find({fs, ts});
            return it == current()->first.end() ? -1 : it->second;
        };
        // Replaces the list instead of appending, so an unknown pair leaves it empty whatever it
        // held before.
        l.searchRoute = [](int32_t f, int32_t to, std::vector<int32_t>& out) {
            auto it = current()->routes.find({f, to});
            out = it == current()->routes.end() ? std::vector<int32_t>{} : it->second;
        };
        l.addPassenger = [](int32_t ti, int32_t p) {
            T& x = current()->t[ti];
            // Room is 255 people per car: one car with 200 aboard takes 55 of 80 and returns 55.
            // The max keeps room from going negative when more are aboard than fit, which
            // std::clamp needs for its bounds to be in order.
            const int32_t room = std::max(0, x.cars * 100 * 255 / 100 - x.onBoard);
            const int32_t b = std::clamp(p, 0, room);
            x.onBoard += b;
            return b;
        };
        l.subPassenger = [](int32_t ti, int32_t p) { current()->t[ti].onBoard -= p; };
        l.clearPassenger = [] {
            for (T& x : current()->t)
                x.onBoard = 0;
        };
        l.getTakeP = [](int32_t ti) { return current()->t[ti].onBoard; };
        // Whole people per car, rounded down: 255 in two cars gives 127.
        l.getTakeRate = [](int32_t ti) { return current()->t[ti].onBoard / current()->t[ti].cars; };
        l.getStartStation = [](int32_t ti) { return current()->t[ti].startStation; };
        l.getLastMS = [](int32_t ti) { return current()->t[ti].lastMS; };
        l.setLastMS = [](int32_t ti, int64_t ms) { current()->t[ti].lastMS = ms; };
        l.addIncome = [](int32_t ti, int64_t v) { current()->t[ti].income += v; };
        l.getMaxSP_km = [](int32_t ti) { return current()->t[ti].maxSP; };
        // Only notes the number; the train stays in the fleet and remains valid.
        l.takeOff = [](int32_t ti) { current()->takenOff.push_back(ti); };
        Traveler::trains = l;
    }
};

class PassengerWorld : public ::testing::Test {
  protected:
    MemoryPlatform platform;
    MainCanvas mc{platform};
    FakeFleet fleet;

    // Time scale 1 (1/1): walking legs take 10 s per mesh.
    void makeWorld(int32_t my, int32_t mx, int32_t scale = 1) {
        mc.setMeshSize(100);
        mc.m_bEmptyLand = true;
        // A failing ASSERT returns from this function alone, not from the test that called it.
        ASSERT_TRUE(mc.setMapSize(my, mx));
        mc.createMap(Sub::m_iBY, Sub::m_iBX);
        mc.m_sba[sba::timeScale] = static_cast<int8_t>(scale);
        // Scale 1 gives 1000 * 32 = 32000 and scale 6 gives 1000. A scale above 6 would make the
        // shift count negative, which is undefined.
        MainCanvas::setPassengerTimeScale(1000 * (1 << (6 - scale)));
        Station::clear();
        Building::clear();
        MainCanvas::clearPassengerTables();
        MainCanvas::setPassengerLimits();
        // The LL matters: 1000 days in milliseconds is 86 400 000 000, beyond 32 bits.
        mc.m_la[la::clock] = 1000LL * 86400000;
    }
    void SetUp() override {
        fleet.install();
        makeWorld(64, 64);
    }
    // Tables, advance modes and train links are static and would carry over into the next test,
    // while the fleet behind the links dies with the fixture.
    void TearDown() override {
        MainCanvas::clearPassengerTables();
        Station::clear();
        Traveler::setPlainAdvance(false);
        Car::setPlainAdvance(false);
        Traveler::bindFleet();
    }

    // A building of type t (a house 25.., an office 37..) at a mesh.
    int32_t building(int32_t my, int32_t mx, int32_t t) { return mc.constructBuilding(my, mx, t, -1); }
    int32_t station(int32_t my, int32_t mx) { return Station::add(false, my, mx); }
    // Numbers blocks row by row. With blocks of 16 meshes and 4 blocks to a row, mesh (20, 40)
    // lies in block 1 * 4 + 2 = 6.
    int32_t blockOf(int32_t my, int32_t mx) const { return my / Map::m_bms * Sub::m_iBX + mx / Map::m_bms; }
    // Advances the units in steps of at most step ms, the game clock with them.
    void run(int64_t ms, int64_t step = 1000) {
        while (ms > 0) {
            const int64_t s = std::min(ms, step);
            mc.m_la[la::clock] += s;
            Traveler::advance(s);
            ms -= s;
        }
    }
};
