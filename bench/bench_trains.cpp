// One game hour of the trains' step on a large generated network: 16,384
// segments in eight concentric rings, each segment its own block section, a
// platform with 15-second stops on every 64th segment, and up to 1,000 trains
// of 99 cars of mixed types. Reported per game hour, the cost of one call at
// the top game speed (the frame hands over a whole hour at once there).
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "game/MainCanvas.h"
#include "game/Sub.h"
#include "land/Map.h"
#include "platform/MemoryPlatform.h"
#include "rail/Heisoku.h"
#include "rail/Rail.h"
#include "trains/Train.h"
#include "trains/TrainQueue.h"

namespace {

constexpr int32_t kRings = 8, kPerSide = 512, kZ = 80;

struct Platforms {
    std::vector<int32_t> rib; // by platform
    std::vector<int32_t> byRail;
};
Platforms g_pf;

struct World {
    MemoryPlatform platform;
    MainCanvas mc{platform};

    World(int32_t trains, int32_t cars, int32_t timesc) {
        mc.clearRailTables();
        mc.setMeshSize(400);
        mc.setMapSize(4096, 4096);
        mc.createMap(Sub::m_iBY, Sub::m_iBX);
        mc.setFund(int64_t{1} << 60);
        Train::init();
        TrainQueue::reset();
        Train::m_timesc = timesc;
        mc.initTrains();
        mc.m_la[la::clock] = 7808400000;
        const int32_t side = 4096 * 400 - 4000;
        std::vector<std::vector<int32_t>> ring(kRings);
        {
            Rail::PutListBatch batch;
            for (int32_t r = 0; r < kRings; ++r) {
                const int32_t lo = 2000 + r * 40000, hi = side - r * 40000;
                const int32_t c[4][2] = {{lo, lo}, {lo, hi}, {hi, hi}, {hi, lo}};
                for (int s = 0; s < 4; ++s) {
                    const int32_t* f = c[s];
                    const int32_t* t = c[(s + 1) % 4];
                    for (int32_t k = 0; k < kPerSide; ++k) {
                        const int32_t y0 = f[0] + (t[0] - f[0]) / kPerSide * k,
                                      x0 = f[1] + (t[1] - f[1]) / kPerSide * k;
                        const int32_t y1 =
                            k + 1 == kPerSide ? t[0] : f[0] + (t[0] - f[0]) / kPerSide * (k + 1);
                        const int32_t x1 =
                            k + 1 == kPerSide ? t[1] : f[1] + (t[1] - f[1]) / kPerSide * (k + 1);
                        const int32_t n = Rail::add_main(0, 20 + (k % 3) * 10, kZ, y0, x0, kZ, y1, x1);
                        ring[r].push_back(n);
                    }
                }
            }
        }
        // Every segment a section of its own.
        for (int32_t n = 0; n < Rail::size(); ++n)
            Rail::m_iHS[n] = static_cast<int16_t>(Heisoku::add());
        g_pf = Platforms{};
        g_pf.byRail.assign(Rail::size(), -1);
        for (int32_t n = 0; n < Rail::size(); n += 64) {
            g_pf.byRail[n] = static_cast<int32_t>(g_pf.rib.size());
            g_pf.rib.push_back(n | Rail::kRev);
        }
        Train::FormLinks& l = Train::formLinks;
        l.isValid = [](int32_t fo) { return fo >= 0 && fo < static_cast<int32_t>(g_pf.rib.size()); };
        l.searchIndex_rib = [](int32_t rib, int32_t fo) {
            const int32_t p = g_pf.byRail[rib & Rail::kMask];
            return p >= 0 && p != fo && g_pf.rib[p] == rib ? p : -1;
        };
        l.searchIndex_ri = [](int32_t ri) { return g_pf.byRail[ri & Rail::kMask]; };
        l.getLength_cm = [](int32_t fo) { return Rail::length_cm(g_pf.rib[fo]); };
        l.getDD = [](int32_t, int32_t) { return 2; };
        l.getSt = [](int32_t fo) { return fo; };
        // Trains spread evenly over the rings, all running the same way.
        std::mt19937 rnd(5);
        for (int32_t i = 0; i < trains; ++i) {
            const int32_t r = i % kRings;
            const int32_t per = (trains + kRings - 1) / kRings;
            const int32_t k = (i / kRings) * static_cast<int32_t>(ring[r].size()) / per + 8;
            const int32_t n = ring[r][static_cast<size_t>(k) % ring[r].size()];
            // Straight into the table: 99 000 cars are more than a game may
            // buy (a save holds 32 767), but the loop must carry them.
            const int32_t ti = Train::add(i, 3 + static_cast<int32_t>(rnd() % 9), cars, 0);
            const int32_t fy = Rail::m_iFY[n], fx = Rail::m_iFX[n], ty = Rail::m_iTY[n], tx = Rail::m_iTX[n];
            const int32_t w = (ty > fy) - (ty < fy), v = (tx > fx) - (tx < fx);
            Train::setRail(ti, kZ, (fy + ty) / 2, (fx + tx) / 2, w, v);
        }
    }
};

void BM_TrainHour(benchmark::State& state) {
    const int32_t trains = static_cast<int32_t>(state.range(0));
    const int32_t timesc = static_cast<int32_t>(state.range(1));
    const bool plain = state.range(2) != 0;
    auto w = std::make_unique<World>(trains, 99, timesc);
    int32_t placed = 0;
    for (int32_t ti = 0; ti < Train::size(); ++ti)
        placed += Train::isArrange(ti);
    // One hour to get the trains going, then measure.
    w->mc.advanceTrain(3600000);
    for (auto _ : state) {
        const int64_t done = plain ? w->mc.advanceTrainPlain(3600000) : w->mc.advanceTrain(3600000);
        benchmark::DoNotOptimize(done);
    }
    int32_t moving = 0;
    for (int32_t ti = 0; ti < Train::size(); ++ti)
        moving += Train::isArrange(ti) && Train::m_SP[ti] > 0;
    state.counters["placed"] = placed;
    state.counters["moving"] = moving;
    state.counters["segments"] = Rail::count();
    Train::formLinks = Train::FormLinks{};
}

} // namespace

BENCHMARK(BM_TrainHour)
    ->ArgNames({"trains", "timesc", "plain"})
    ->Args({100, 1000, 0})
    ->Args({1000, 1000, 0})
    ->Args({100, 32000, 0})
    ->Args({1000, 32000, 0})
    ->Args({100, 1000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
