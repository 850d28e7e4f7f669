// A controller on a flat world with empty rail and train tables, and a small
// stand-in for the platform table: each platform is one rail entered in one
// direction.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "game/MainCanvas.h"
#include "game/Sub.h"
#include "land/Map.h"
#include "platform/MemoryPlatform.h"
#include "rail/Bunki.h"
#include "rail/Heisoku.h"
#include "rail/Rail.h"
#include "trains/Train.h"
#include "trains/TrainPath.h"
#include "trains/TrainQueue.h"

// Gives train tests a small world in which platforms are plain records and not entries of the real
// platform table. The fixture resets the rail and train tables, builds bare land and points the
// train code's platform links at a shared list. Tests then lay rails, put platforms on them and
// buy trains; the train code's platform lookups are answered from that list. Rails must exist
// before a platform is put on them, since its length is read from the rail.
struct FakeForm {
    int32_t rib; // train reference of the platform's first rail
    int32_t lenCm;
    int32_t st;
    bool yard = false;
    bool stop = false; // ends at a buffer stop
    int8_t dd[144];
};

inline std::vector<FakeForm> g_forms;

// The lambdas capture nothing and read the list at call time, so platforms added after linking are
// found too. Apart from isValid and the two searches, they index without a bounds check and need a
// valid fo.
inline void linkFakeForms() {
    Train::FormLinks& l = Train::formLinks;
    l = Train::FormLinks{};
    l.isValid = [](int32_t fo) { return fo >= 0 && fo < static_cast<int32_t>(g_forms.size()); };
    // Matches direction as well as rail, skipping platform n; the search below masks the direction
    // off.
    l.searchIndex_rib = [](int32_t rib, int32_t n) {
        for (int32_t i = 0; i < static_cast<int32_t>(g_forms.size()); ++i)
            if (i != n && g_forms[i].rib == rib) return i;
        return -1;
    };
    l.searchIndex_ri = [](int32_t ri) {
        for (int32_t i = 0; i < static_cast<int32_t>(g_forms.size()); ++i)
            if ((g_forms[i].rib & Rail::kMask) == (ri & Rail::kMask)) return i;
        return -1;
    };
    l.getLength_cm = [](int32_t fo) { return g_forms[fo].lenCm; };
    l.getDD = [](int32_t fo, int32_t k) {
        // Wraps any slot into the day, negative ones too: -1 gives 143 and 144 gives 0.
        return static_cast<int32_t>(g_forms[fo].dd[((k % 144) + 144) % 144]);
    };
    l.getSt = [](int32_t fo) { return g_forms[fo].st; };
    l.isYard = [](int32_t fo) { return g_forms[fo].yard; };
    l.isStopForm = [](int32_t fo) { return g_forms[fo].stop; };
}

class TrainWorld : public ::testing::Test {
  protected:
    MemoryPlatform platform;
    MainCanvas mc{platform};
    static constexpr int64_t kUm = Train::kUm;
    static constexpr int32_t kZ = 80;

    void makeWorld(int32_t meshDm, int32_t meshes) {
        mc.clearRailTables();
        Rail::links = Rail::Links{};
        Rail::observers.clear();
        mc.m_swa[swa::gridUnit] = 10;
        mc.setMeshSize(meshDm);
        ASSERT_TRUE(mc.setMapSize(meshes, meshes));
        // Must be set before createMap, which lays out the land.
        mc.m_bEmptyLand = true; // bare land: the tests place what they need
        mc.createMap(Sub::m_iBY, Sub::m_iBX);
        mc.setFund(1000000000000);
        Map::m_rfy = Map::m_rfx = 0;
        Map::m_rty = Map::getRYMax();
        Map::m_rtx = Map::getRXMax();
        Train::init();
        TrainQueue::reset();
        Train::m_timesc = 1000;
        g_forms.clear();
        linkFakeForms();
        mc.initTrains();
        // Milliseconds from January 1: 90 days (31 + 28 + 31) and 9 hours.
        mc.m_la[la::clock] = 7808400000; // year 1, April 1, 09:00
        mc.m_la[la::runningCost] = 0;
    }
    void SetUp() override { makeWorld(100, 256); }
    void TearDown() override {
        Train::init();
        TrainQueue::reset();
        Train::formLinks = Train::FormLinks{};
        mc.clearRailTables();
        Rail::links = Rail::Links{};
        Rail::observers.clear();
    }

    int32_t rail(int32_t spd, int32_t fy, int32_t fx, int32_t ty, int32_t tx) {
        return mc.addRail(0, spd, kZ, fy, fx, kZ, ty, tx);
    }
    // A platform on segment n entered travelling from its from-point.
    int32_t platformOn(int32_t n, int32_t code = 2, bool fromEnd = false) {
        FakeForm f{};
        f.rib = fromEnd ? n : (n | Rail::kRev);
        f.lenCm = Rail::length_cm(n);
        // Taken before the push, so each platform gets a station number equal to its own index.
        f.st = static_cast<int32_t>(g_forms.size());
        for (auto& c : f.dd)
            c = static_cast<int8_t>(code);
        g_forms.push_back(f);
        return static_cast<int32_t>(g_forms.size()) - 1;
    }
    int32_t buy(int32_t type, int32_t cars) {
        // The count before the purchase serves as the new train's number, which toIndex then turns
        // into its table index.
        const int32_t num = Train::count();
        EXPECT_TRUE(mc.buyTrain_main(type, cars, num));
        return Train::toIndex(num);
    }
    static int64_t headArp(int32_t ti) {
        // Car positions are brought up to date before one is read.
        Train::syncCars(ti);
        return Train_rs::m_arp[static_cast<size_t>(Train::m_rs[ti]) * 2];
    }
};
