// Frames per second of the 3D views with the large test network, in a real
// 1280 x 720 window (run under a virtual X server: Mesa's llvmpipe renders
// without a GPU). Each iteration is one whole frame: the tick's model
// renewal, the 3D scene, the panels and the buffer swap.
//
//   xvfb-run -a -s "-screen 0 1600x1200x24" build-release/bench_view3d
#include <benchmark/benchmark.h>

#include "app/TestNetwork.h"
#include "game/MainCanvas.h"
#include "land/Map.h"
#include "shell/Options.h"
#include "shell/Shell.h"
#include "view3d/View3DState.h"

#include <SDL2/SDL_opengl.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <cstdlib>
#include <string>
#include <vector>
#include <memory>

namespace {

Shell* world() {
    static std::unique_ptr<Shell> shell = [] {
        auto s = std::make_unique<Shell>(parseOptions({"-w1280", "-h720"}));
        std::string error;
        if (!s->open(&error)) {
            std::fprintf(stderr, "bench_view3d: %s\n", error.c_str());
            return std::unique_ptr<Shell>();
        }
        MainCanvas& mc = s->canvas();
        for (int i = 0; i < 400 && mc.m_iState < screen::title; ++i)
            s->iterate(5);
        if (!mc.prepareNewGame(400, 2048, true)) return std::unique_ptr<Shell>();
        mc.m_iState = screen::preparing;
        for (int i = 0; i < 100000 && mc.m_iState == screen::preparing; ++i)
            s->iterate(0);
        const TestNetworkResult net = layTestNetwork(mc, "large");
        if (!net.ok) {
            std::fprintf(stderr, "bench_view3d: %s\n", net.error.c_str());
            return std::unique_ptr<Shell>();
        }
        mc.m_sba[sba::pause] = 1; // paused: every frame draws the same scene
        mc.m_iPutChar = 2;
        return s;
    }();
    return shell.get();
}

void frames(benchmark::State& state, int mode) {
    Shell* s = world();
    if (!s) {
        state.SkipWithError("no window or no network");
        return;
    }
    MainCanvas& mc = s->canvas();
    // Entered as the view key does, so the shading follows the mode.
    if (mode == 2)
        mc.toQV2();
    else if (mode == 3)
        mc.toQV3();
    else
        mc.to3D();
    mc.m_la[la::viewFineY] = mc.m_la[la::focusFineY] = int64_t{Map::getRYMax() / 2} * 1000;
    mc.m_la[la::viewFineX] = mc.m_la[la::focusFineX] = int64_t{Map::getRXMax() / 2} * 1000;
    mc.m_iVA = mode >= 4 ? 8000 * 4 / 3 : 8000;
    mc.m_swa[swa::zoom] = static_cast<int16_t>(state.range(0));
    mc.m_swa[swa::heading] = 315;
    mc.m_view3d->active = true;
    auto frame = [&] {
        mc.checkPutObj();
        if (mc.m_bRenewPutArea) mc.renewPutArea();
        s->paint();
        glFinish();
    };
    frame(); // the slots are built once
    for (auto _ : state)
        frame();
    // ZELVOR_SHOT_DIR: the last frame's picture, to look at.
    if (const char* dir = std::getenv("ZELVOR_SHOT_DIR")) {
        std::vector<uint8_t> px(1280 * 720 * 3);
        s->m_beforeSwap = [&] {
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadBuffer(GL_BACK);
            glReadPixels(0, 0, 1280, 720, GL_RGB, GL_UNSIGNED_BYTE, px.data());
        };
        frame();
        s->m_beforeSwap = nullptr;
        const std::string name = std::string(dir) +
                                 (mode >= 4   ? "/perspective_"
                                  : mode == 3 ? "/shaded_"
                                              : "/quarter_") +
                                 std::to_string(state.range(0)) + ".ppm";
        if (FILE* f = std::fopen(name.c_str(), "wb")) {
            std::fprintf(f, "P6\n1280 720\n255\n");
            for (int y = 719; y >= 0; --y)
                std::fwrite(&px[static_cast<size_t>(y) * 1280 * 3], 1, 1280 * 3, f);
            std::fclose(f);
        }
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["triangles"] = static_cast<double>(mc.m_view3d->triangles);
    state.counters["track"] = static_cast<double>(mc.m_view3d->trackTriangles);
    state.counters["trains"] = static_cast<double>(mc.m_view3d->trainTriangles);
    state.counters["areas"] = static_cast<double>((mc.m_view3d->range.ty - mc.m_view3d->range.fy + 1) *
                                                  (mc.m_view3d->range.tx - mc.m_view3d->range.fx + 1));
}

void BM_QuarterView(benchmark::State& state) {
    frames(state, 2);
}
void BM_ShadedQuarterView(benchmark::State& state) {
    frames(state, 3);
}
void BM_PerspectiveView(benchmark::State& state) {
    frames(state, 4);
}

} // namespace

BENCHMARK(BM_QuarterView)->Arg(6)->Arg(12)->Arg(25)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ShadedQuarterView)->Arg(6)->Arg(12)->Arg(25)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PerspectiveView)->Arg(6)->Arg(12)->Arg(25)->Unit(benchmark::kMillisecond)->UseRealTime();
