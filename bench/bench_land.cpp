// Hot paths of the map grid: height queries, window conversions, map-type
// reads and writes, land prices; and the memory an empty 8192 x 8192 map
// takes. Every benchmark also counts heap allocations per iteration, which
// must stay 0 for the queries.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <random>
#include <unistd.h>

#include "game/MainCanvas.h"
#include "game/Sub.h"
#include "land/Block.h"
#include "land/Map.h"
#include "platform/MemoryPlatform.h"

namespace {
std::atomic<long> g_allocs{0};
} // namespace

// The counting operator new takes its memory from malloc, so its delete
// frees it; the compiler cannot see that the two belong together.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(size_t n) {
    g_allocs.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}

namespace {

constexpr int kPoints = 4096;

struct World {
    MemoryPlatform platform;
    MainCanvas mc{platform};
    std::vector<int32_t> ry, rx;

    World(int32_t ms, int32_t meshes) {
        mc.setMeshSize(ms);
        mc.setMapSize(meshes, meshes);
        mc.createMap(Sub::m_iBY, Sub::m_iBX);
        std::mt19937 rnd(7);
        for (int32_t gy = 0; gy <= meshes; ++gy)
            for (int32_t gx = 0; gx <= meshes; ++gx)
                Map::setSLv(gy, gx, static_cast<int32_t>(rnd() % 2000));
        for (int i = 0; i < kPoints; ++i) {
            ry.push_back(static_cast<int32_t>(rnd() % static_cast<uint32_t>(Map::getRYMax() + 1)));
            rx.push_back(static_cast<int32_t>(rnd() % static_cast<uint32_t>(Map::getRXMax() + 1)));
        }
        mc.m_iWndH = 1080;
        mc.m_iWndW = 1920;
        mc.m_iBlockSize = 24;
        mc.m_sdwa[sdwa::centreRY] = Map::getRYMax() / 2;
        mc.m_sdwa[sdwa::centreRX] = Map::getRXMax() / 2;
    }
};

World& world() {
    static World w(100, 1024);
    return w;
}

void reportAllocs(benchmark::State& state, long before) {
    state.counters["allocs_per_iter"] =
        benchmark::Counter(static_cast<double>(g_allocs.load() - before), benchmark::Counter::kAvgIterations);
}

void BM_getZ_RYX(benchmark::State& state) {
    World& w = world();
    const long before = g_allocs.load();
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Map::getZ_RYX(w.ry[i], w.rx[i]));
        i = (i + 1) & (kPoints - 1);
    }
    reportAllocs(state, before);
}
BENCHMARK(BM_getZ_RYX);

void BM_getAZ(benchmark::State& state) {
    World& w = world();
    const long before = g_allocs.load();
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Map::getAZ(w.ry[i] / 100 % 1024, w.rx[i] / 100 % 1024));
        i = (i + 1) & (kPoints - 1);
    }
    reportAllocs(state, before);
}
BENCHMARK(BM_getAZ);

void BM_RtoScreenAndBack(benchmark::State& state) {
    World& w = world();
    const long before = g_allocs.load();
    int i = 0;
    for (auto _ : state) {
        const int32_t sy = w.mc.getSYfromRY(w.ry[i]);
        const int32_t sx = w.mc.getSXfromRX(w.rx[i]);
        benchmark::DoNotOptimize(w.mc.getMYfromSY(sy) + w.mc.getMXfromSX(sx) +
                                 w.mc.getPYfromMY(w.ry[i] / 100));
        i = (i + 1) & (kPoints - 1);
    }
    reportAllocs(state, before);
}
BENCHMARK(BM_RtoScreenAndBack);

void BM_getMapTyp(benchmark::State& state) {
    World& w = world();
    const long before = g_allocs.load();
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(w.mc.getMapTyp(w.ry[i] / 100, w.rx[i] / 100));
        i = (i + 1) & (kPoints - 1);
    }
    reportAllocs(state, before);
}
BENCHMARK(BM_getMapTyp);

void BM_setMapTyp(benchmark::State& state) {
    World& w = world();
    const long before = g_allocs.load();
    int i = 0;
    for (auto _ : state) {
        w.mc.setMapTyp(w.ry[i] / 100, w.rx[i] / 100, (i & 1) ? Map::kHouse1 + 3 : Map::kOffice1 + 2);
        i = (i + 1) & (kPoints - 1);
    }
    reportAllocs(state, before);
}
BENCHMARK(BM_setMapTyp);

void BM_getLandValue_myx(benchmark::State& state) {
    World& w = world();
    for (int32_t n = 0; n < Block::size(); ++n)
        Block::setLandValue(n, n % 400);
    const long before = g_allocs.load();
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(w.mc.getLandValue_myx(w.ry[i] / 100, w.rx[i] / 100));
        i = (i + 1) & (kPoints - 1);
    }
    reportAllocs(state, before);
}
BENCHMARK(BM_getLandValue_myx);

// The hourly decay of a 1024-mesh map (16,384 blocks): only the blocks that
// live are visited, so the figure per block falls as fewer of them do.
void BM_BlockRestore(benchmark::State& state) {
    world();
    for (auto _ : state)
        Block::restore();
    state.SetItemsProcessed(state.iterations() * Block::size());
}
BENCHMARK(BM_BlockRestore);

double residentMiB() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Resident memory of an empty 8192 x 8192 map at 100 dm, against the sum of
// its arrays: types 64 Mi x 1, road parameters 64 Mi x 2 x 2, corner heights
// 8193^2 x 2, map index 64 Mi x 4, selection 64 Mi x 1, and 1 Mi blocks of
// 4 x 2 + 2 x 2 + 2 + 8 x 2 + 8 x 2 + 2 x 1 = 48 bytes.
void BM_EmptyMap8192(benchmark::State& state) {
    for (auto _ : state) {
        const double before = residentMiB();
        MemoryPlatform platform;
        auto mc = std::make_unique<MainCanvas>(platform);
        mc->setMeshSize(100);
        const bool ok = mc->setMapSize(8192, 8192);
        mc->createMap(Sub::m_iBY, Sub::m_iBX);
        Block::restore(); // the first game hour touches every counter, then lists the live blocks
        const double after = residentMiB();
        const double meshes = 8192.0 * 8192.0;
        const double arrays = meshes * (1 + 4 + 4 + 1) + 8193.0 * 8193.0 * 2 + Block::size() * 48.0;
        state.counters["ok"] = ok;
        state.counters["resident_MiB"] = after - before;
        state.counters["arrays_MiB"] = arrays / (1024.0 * 1024.0);
        mc->setMapSize(0, 0);
    }
}
BENCHMARK(BM_EmptyMap8192)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
