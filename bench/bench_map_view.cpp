// A full paint of the map view and of the track diagram at 1280 x 720 over
// the large test network saved after five game days, at zoom levels from
// the new game's default to fully out.
//
// The world is read from $ZELVOR_BENCH_WORLD, a folder holding the two save
// files; make one with
//   zelvor-sim --new empty --map 2048 --network large --days 5 --seed 1 --save DIR
#include "game/MainCanvas.h"
#include "land/Map.h"
#include "platform/HeadlessPlatform.h"
#include "rail/Rail.h"
#include "view2d/Graphics.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr int32_t kW = 1280, kH = 720;

struct World {
    HeadlessPlatform platform;
    std::unique_ptr<MainCanvas> mc;
    bool ok = false;
    World() {
        const char* dir = std::getenv("ZELVOR_BENCH_WORLD");
        if (!dir || !*dir) return;
        platform.setSaveDir(dir);
        platform.useVirtualClock(true);
        platform.setQuiet(true);
        mc = std::make_unique<MainCanvas>(platform);
        mc->_wm_size(kH, kW);
        for (int i = 0; i < 100 && mc->m_iState < screen::title; ++i)
            tick();
        mc->m_bStartContinue = true;
        mc->m_iState = screen::preparing;
        for (int i = 0; i < 1000 && mc->m_iState == screen::preparing; ++i)
            tick();
        ok = mc->m_iState == screen::game;
    }
    void tick() {
        platform.advanceClock(16);
        mc->wm_timer();
        if (mc->m_bWaitingPaint || mc->m_bRepaint)
            if (mc->beginPaint()) mc->endPaint();
    }
};

World& world() {
    static World w;
    return w;
}

// Centre of the map, the given zoom divisor and view mode; the tick-side
// work (cars' positions, visible area, rail put list) done once.
void setView(MainCanvas& mc, int32_t divisor, int32_t mode) {
    mc.m_sba[sba::viewMode] = static_cast<int8_t>(mode);
    mc.m_bCursorM = mc.m_bCursorR = 0;
    mc.m_sdwa[sdwa::cursorRY] = mc.m_sdwa[sdwa::centreRY] = Map::getRYMax() / 2;
    mc.m_sdwa[sdwa::cursorRX] = mc.m_sdwa[sdwa::centreRX] = Map::getRXMax() / 2;
    mc.m_swa[swa::zoom] = static_cast<int16_t>(divisor);
    mc.renewBlockSize(0);
    mc.renewTrainPositions();
    mc.setPutArea();
    mc.renewRailPutList();
}

void paintAt(benchmark::State& state, int32_t mode) {
    World& w = world();
    if (!w.ok) {
        state.SkipWithError("set ZELVOR_BENCH_WORLD to a saved large network that loads");
        return;
    }
    MainCanvas& mc = *w.mc;
    setView(mc, static_cast<int32_t>(state.range(0)), mode);
    Graphics g;
    g._wm_size(kH, kW);
    g.lock();
    mc.paintScreen(g); // glyphs are made once per process
    for (auto _ : state) {
        g.lock();
        mc.paintScreen(g);
        g.unlock(false);
        benchmark::DoNotOptimize(g.pixels());
    }
    state.counters["px_per_mesh"] = mc.m_iBlockSize;
    state.counters["rails_in_view"] = static_cast<double>(Rail::m_iaPutList.size() / 12);
}

void BM_MapView(benchmark::State& state) {
    paintAt(state, 1);
}
void BM_TrackDiagram(benchmark::State& state) {
    paintAt(state, 0);
}

// The tick side of a paint after the view moved: the cars' drawing
// positions, the visible area and the rail put list.
void BM_PrePaint(benchmark::State& state) {
    World& w = world();
    if (!w.ok) {
        state.SkipWithError("set ZELVOR_BENCH_WORLD to a saved large network that loads");
        return;
    }
    MainCanvas& mc = *w.mc;
    setView(mc, static_cast<int32_t>(state.range(0)), 1);
    for (auto _ : state) {
        mc.renewTrainPositions();
        mc.m_iPFY = -1;
        mc.setPutArea();
        mc.renewRailPutList();
    }
}

// 12: a new game's zoom (48 pixels per mesh at 720 rows); 288: fully out
// (the 2-pixel floor).
#define ZOOMS Arg(12)->Arg(24)->Arg(48)->Arg(96)->Arg(192)->Arg(288)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_MapView)->ZOOMS;
BENCHMARK(BM_TrackDiagram)->ZOOMS;
BENCHMARK(BM_PrePaint)->Arg(12)->Arg(288)->Unit(benchmark::kMillisecond);

} // namespace
