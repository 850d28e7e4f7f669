// A full 2D paint on the memory surface: the background, a few thousand
// lines of a busy track map, and a hundred labels.
#include "runtime/J_String.h"
#include "view2d/Graphics.h"
#include "view2d/KzGrph.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int32_t kW = 1280, kH = 720;

struct Scene {
    std::vector<int32_t> lines; // x1, y1, x2, y2, colour, width
    std::vector<J_String> labels;
    // The seed is fixed, so equal arguments give an identical scene in every run and timings can
    // be compared.
    Scene(int32_t nLines, int32_t nLabels) {
        uint32_t s = 12345;
        auto rnd = [&](int32_t n) {
            // The unsigned product wraps modulo 2^32 by design. The low bits of such a generator
            // repeat quickly, so the shift drops eight of them before the remainder gives 0 to n -
            // 1.
            s = s * 1103515245u + 12345u;
            return static_cast<int32_t>((s >> 8) % static_cast<uint32_t>(n));
        };
        for (int32_t i = 0; i < nLines; ++i) {
            const int32_t x = rnd(kW), y = rnd(kH);
            const int32_t len = 10 + rnd(120);
            // Braced lists are evaluated left to right, so the random draws keep their order on
            // every compiler. Each end is offset by -len to len - 1, so lines may run off the
            // surface. Every fourth line is 3 to 10 wide.
            lines.insert(lines.end(), {x, y, x + rnd(2 * len) - len, y + rnd(2 * len) - len, rnd(0xFFFFFF),
                                       i % 4 == 0 ? 3 + rnd(8) : 1});
        }
        const char* names[] = {"東京駅",           "新宿 [123]",  "ZELVOR Central", "ﾀｲﾑｽｹｰﾙ 1/32",
                               "資金が足りません", "乗車数 4567", "駅名    ",       "12:34:56"};
        // The eight names repeat; with 100 labels the first four appear 13 times and the others
        // 12.
        for (int32_t i = 0; i < nLabels; ++i)
            labels.push_back(J_String::fromUtf8(names[i % 8]));
    }
};

void paint(Graphics& g, KzGrph& tug, const Scene& sc, const DJFont& font) {
    g.lock();
    tug.setColor(0x2A3A2A);
    tug.fillRect(0, 0, kW, kH);
    for (size_t i = 0; i < sc.lines.size(); i += 6) {
        tug.setColor(sc.lines[i + 4]);
        if (sc.lines[i + 5] > 1)
            tug.drawLineD(sc.lines[i], sc.lines[i + 1], sc.lines[i + 2], sc.lines[i + 3], sc.lines[i + 5]);
        else
            tug.drawLine(sc.lines[i], sc.lines[i + 1], sc.lines[i + 2], sc.lines[i + 3]);
    }
    tug.setFont(font);
    // Ten labels per row, 120 pixels apart, with rows 70 apart: label 99 lands at x = 1080, y =
    // 640, still on the surface.
    for (size_t i = 0; i < sc.labels.size(); ++i)
        tug.drawStringEx(sc.labels[i], static_cast<int32_t>(i % 10) * 120,
                         static_cast<int32_t>(i / 10) * 70 + 10, 0, 0, 0x003355, 0x1000000 | 0xDDEEFF);
    g.unlock(true);
}

void BM_FullPaint(benchmark::State& state) {
    Graphics g;
    g._wm_size(kH, kW);
    KzGrph tug;
    // The wrapper draws through this pointer, so g is declared first and outlives it.
    tug.setGraphics(&g);
    const Scene sc(static_cast<int32_t>(state.range(0)), 100);
    const DJFont font(20);
    paint(g, tug, sc, font); // glyphs are made once per process
    for (auto _ : state) {
        paint(g, tug, sc, font);
        benchmark::DoNotOptimize(g.pixels());
    }
    state.counters["lines"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_FullPaint)->Arg(1000)->Arg(3000)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_Lines(benchmark::State& state) {
    Graphics g;
    g._wm_size(kH, kW);
    // Locked once before the loop, so the figure covers the drawing calls without locking or
    // clearing. Widths and colours of the scene are not used here.
    g.lock();
    const Scene sc(3000, 0);
    for (auto _ : state) {
        for (size_t i = 0; i < sc.lines.size(); i += 6)
            g.drawLine(sc.lines[i], sc.lines[i + 1], sc.lines[i + 2], sc.lines[i + 3]);
        benchmark::DoNotOptimize(g.pixels());
    }
}
BENCHMARK(BM_Lines)->Unit(benchmark::kMicrosecond);

void BM_Labels(benchmark::State& state) {
    Graphics g;
    g._wm_size(kH, kW);
    g.lock();
    KzGrph tug;
    tug.setGraphics(&g);
    tug.setFont(DJFont(20));
    // No lines, labels only; each iteration draws them over the previous ones.
    const Scene sc(0, 100);
    for (auto _ : state) {
        for (size_t i = 0; i < sc.labels.size(); ++i)
            tug.drawStringEx(sc.labels[i], static_cast<int32_t>(i % 10) * 120,
                             static_cast<int32_t>(i / 10) * 70, 0, 0, 0x003355, 0x1000000 | 0xDDEEFF);
        benchmark::DoNotOptimize(g.pixels());
    }
}
BENCHMARK(BM_Labels)->Unit(benchmark::kMicrosecond);

} // namespace
