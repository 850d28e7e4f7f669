// Track acts on a large network: what one stroke costs as the segment table
// fills up to its cap of 16 384 segments on a 2048 x 2048 mesh map.
//
// The network is laid with the same acts the map tools call: per 3.2 km
// square a straight, a curve, a branch leaving the straight (a junction that
// splits it) and, in every fourth square, a viaduct. The timed acts then lay
// one more piece of each kind in an empty strip at the north edge and remove
// it again untimed, so the table keeps its size while it is measured.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "game/MainCanvas.h"
#include "game/Sub.h"
#include "land/Map.h"
#include "platform/MemoryPlatform.h"
#include "rail/Rail.h"

namespace {

using Tool = MainCanvas::TrackTool;
using Out = MainCanvas::TrackOutcome;

constexpr int32_t kCell = 3200; // dm per network square
constexpr int32_t kCells = 62;  // squares per side below the free strip

struct World {
    MemoryPlatform platform;
    MainCanvas mc{platform};
    int32_t next = 0; // next square to fill
    int64_t acts = 0;

    World() {
        mc.clearRailTables();
        mc.m_swa[swa::gridUnit] = 10;
        mc.setMeshSize(100);
        mc.setMapSize(2048, 2048);
        mc.createMap(Sub::m_iBY, Sub::m_iBX);
        mc.setFund(int64_t{1} << 50);
        // A view of a few put areas, as on screen.
        Map::m_rfy = Map::m_rfx = 0;
        Map::m_rty = Map::m_rtx = 4000;
    }

    Out ground(int32_t sy, int32_t sx, int32_t cy, int32_t cx) {
        ++acts;
        return mc.layTrack(Tool::Ground, 80, sy, sx, 80, cy, cx, 0, 11, true).outcome;
    }

    // One square's motif; false when the table is full.
    bool motif(int32_t cell) {
        const int32_t oy = (cell / kCells) * kCell + 500, ox = (cell % kCells) * kCell + 500;
        if (ground(oy, ox, oy, ox + 1500) != Out::Built) return false;
        if (ground(oy, ox + 1500, oy + 500, ox + 2500) != Out::Built) return false;
        if (ground(oy + 500, ox + 2500, oy + 1000, ox + 3000) != Out::Built) return false;
        if (ground(oy, ox + 600, oy - 400, ox + 1400) != Out::Built) return false;
        if (cell % 4 == 0) {
            ++acts;
            if (mc.layTrack(Tool::Viaduct, 80, oy + 1000, ox + 3000, 80, oy + 1300, ox + 3300, 8, 11, true)
                    .outcome != Out::Built)
                return false;
        }
        return true;
    }

    void growTo(int32_t n) {
        while (Rail::count() < n && next < kCells * kCells)
            if (!motif(next++)) break;
    }
};

World& world() {
    static std::unique_ptr<World> w = std::make_unique<World>();
    return *w;
}

// The strip north of the network is kept free for the timed pieces.
constexpr int32_t kStripY = kCells * kCell + 1000;

enum Act { kStraight, kCurve, kJunction, kViaduct, kRemove };

void runAct(benchmark::State& state, Act act) {
    World& w = world();
    w.growTo(static_cast<int32_t>(state.range(0)));
    MainCanvas& mc = w.mc;
    // A line in the strip that the junction act branches from.
    const int32_t y = kStripY, x = 1000;
    mc.layTrack(Tool::Ground, 80, y, x, 80, y, x + 4000, 0, 11, true);
    for (auto _ : state) {
        switch (act) {
        case kStraight:
            benchmark::DoNotOptimize(
                mc.layTrack(Tool::Ground, 80, y + 2000, x, 80, y + 2000, x + 1000, 0, 11, true));
            break;
        case kCurve:
            benchmark::DoNotOptimize(
                mc.layTrack(Tool::Ground, 80, y, x + 4000, 80, y + 500, x + 5000, 0, 11, true));
            break;
        case kJunction:
            benchmark::DoNotOptimize(
                mc.layTrack(Tool::Ground, 80, y, x + 2000, 80, y + 500, x + 3000, 0, 11, true));
            break;
        case kViaduct:
            benchmark::DoNotOptimize(
                mc.layTrack(Tool::Viaduct, 80, y + 3000, x, 80, y + 3000, x + 1000, 8, 11, true));
            break;
        case kRemove:
            state.PauseTiming();
            mc.layTrack(Tool::Ground, 80, y + 2000, x, 80, y + 2000, x + 1000, 0, 11, true);
            state.ResumeTiming();
            benchmark::DoNotOptimize(mc.removeTrackAt(y + 2000, x + 500, false));
            break;
        }
        state.PauseTiming();
        switch (act) {
        case kStraight:
            mc.removeTrackAt(y + 2000, x + 500, false);
            break;
        case kCurve:
            mc.removeTrackAt(y + 250, x + 4500, false);
            break;
        case kJunction:
            mc.removeTrackAt(y + 250, x + 2500, false);
            break;
        case kViaduct:
            mc.removeTrackAt(y + 3000, x + 500, true);
            break;
        case kRemove:
            break;
        }
        state.ResumeTiming();
    }
    state.counters["segments"] = Rail::count();
    mc.removeTrackAt(y, x + 100, false);
}

void BM_Straight(benchmark::State& s) {
    runAct(s, kStraight);
}
void BM_Curve(benchmark::State& s) {
    runAct(s, kCurve);
}
void BM_Junction(benchmark::State& s) {
    runAct(s, kJunction);
}
void BM_Viaduct(benchmark::State& s) {
    runAct(s, kViaduct);
}
void BM_Remove(benchmark::State& s) {
    runAct(s, kRemove);
}

// Registered by size first, so that the shared network only grows.
void registerAll() {
    for (int64_t n : {1000, 8000, 16000}) {
        benchmark::RegisterBenchmark("BM_Straight", BM_Straight)->Arg(n)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("BM_Curve", BM_Curve)->Arg(n)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("BM_Junction", BM_Junction)->Arg(n)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("BM_Viaduct", BM_Viaduct)->Arg(n)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("BM_Remove", BM_Remove)->Arg(n)->Unit(benchmark::kMicrosecond);
    }
}

// Laying the whole network, act by act, to the cap: the mean time of the
// acts that took the table through each range.
void BM_LayNetwork(benchmark::State& state) {
    for (auto _ : state) {
        World w;
        double t1k = 0, t8k = 0, t16k = 0;
        int64_t n1k = 0, n8k = 0, n16k = 0;
        for (int32_t cell = 0; cell < kCells * kCells; ++cell) {
            const int32_t before = Rail::count();
            const int64_t a0 = w.acts;
            const auto t0 = std::chrono::steady_clock::now();
            const bool ok = w.motif(cell);
            const double dt =
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
            const int64_t da = w.acts - a0;
            if (before < 1000) {
                t1k += dt;
                n1k += da;
            } else if (before >= 7000 && before < 8000) {
                t8k += dt;
                n8k += da;
            } else if (before >= 15000 && before < 16000) {
                t16k += dt;
                n16k += da;
            }
            if (!ok) break;
        }
        state.counters["segments"] = Rail::count();
        state.counters["acts"] = static_cast<double>(w.acts);
        state.counters["us_per_act_0_1k"] = n1k ? t1k / n1k : 0;
        state.counters["us_per_act_7k_8k"] = n8k ? t8k / n8k : 0;
        state.counters["us_per_act_15k_16k"] = n16k ? t16k / n16k : 0;
        w.mc.clearRailTables();
    }
}

const int kRegistered = (registerAll(), 0);

} // namespace

BENCHMARK(BM_LayNetwork)->Iterations(1)->Unit(benchmark::kSecond);
