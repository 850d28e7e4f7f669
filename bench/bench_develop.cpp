// The hourly development on a 2048 x 2048 map of 10 m meshes with 1000
// stations, each with a station building and its four road works. One game
// hour at the top speed lasts about 110 ms of real time; develop() runs once
// in it.
#include <benchmark/benchmark.h>

#include "game/MainCanvas.h"
#include "game/Sub.h"
#include "land/Building.h"
#include "land/Crossing.h"
#include "land/Map.h"
#include "land/RoadExtend.h"
#include "platform/MemoryPlatform.h"
#include "rail/Rail.h"
#include "stations/StBuild.h"
#include "stations/Station.h"

namespace {

struct Town {
    MemoryPlatform platform;
    MainCanvas mc{platform};

    Town() {
        mc.clearRailTables();
        mc.m_swa[swa::gridUnit] = 100;
        mc.setMeshSize(100);
        mc.setMapSize(2048, 2048);
        mc.createMap(Sub::m_iBY, Sub::m_iBX);
        Crossing::init(0);
        RoadExtend::init();
        mc.clearStationTables();
        mc.m_sba[sba::timeScale] = 1;
        mc.m_iBeforeYear = 1970;
        mc.m_iBeforeMonth = 4;
        mc.setFund(int64_t{1} << 50);
        mc.m_rnd.type = 77;
        for (int32_t i = 0; i < 1000; ++i) {
            const int32_t y = 32 + 64 * (i / 32), x = 32 + 64 * (i % 32);
            mc.constructStation(false, y, x, -1);
            mc.setMapVal_myx(y, x, 60);
        }
        // A month of growth first, so that the town and its roads exist.
        for (int32_t h = 0; h < 24 * 30; ++h) {
            busy();
            mc.develop();
        }
    }
    // Passengers keep arriving: the potentials are topped up every hour.
    void busy() {
        for (int32_t st = 0; st < Station::size(); ++st) {
            Station::m_PLM[st] = 50000;
            Station::m_PDH[st] = 40000;
            Station::m_PDO[st] = 40000;
        }
    }
};

Town& town() {
    static Town t;
    return t;
}

void BM_DevelopBusy(benchmark::State& state) {
    Town& t = town();
    for (auto _ : state) {
        t.busy();
        t.mc.develop();
    }
    state.counters["stations"] = Station::count();
    state.counters["buildings"] = Building::count();
    state.counters["road_works"] = RoadExtend::count();
}
BENCHMARK(BM_DevelopBusy)->Unit(benchmark::kMicrosecond);

// Potentials spent: only the land value and the road works are looked at.
void BM_DevelopQuiet(benchmark::State& state) {
    Town& t = town();
    for (int32_t st = 0; st < Station::size(); ++st)
        Station::m_PDH[st] = Station::m_PDO[st] = 0;
    for (auto _ : state)
        t.mc.develop();
}
BENCHMARK(BM_DevelopQuiet)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
