// Exchange files at the sizes players bring: a full 5 m elevation tile onto
// a 256 map, a 10 m tile of 1125 x 750 cells onto a 1024 map, and the track
// of a network as large as the test network (11 904 pieces) out to DXF and
// back in.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

#include "game/MainCanvas.h"
#include "game/Sub.h"
#include "exchange/Dxf.h"
#include "land/Map.h"
#include "platform/MemoryPlatform.h"
#include "rail/Rail.h"

namespace {

// Looks for the sample folder one and two levels above the source directory and takes a candidate
// only if its README.md opens. An empty result means neither was found, and terrain() then skips
// its benchmark.
std::string samples() {
    const std::string src = ZELVOR_SOURCE_DIR;
    for (const char* up : {"/..", "/../.."}) {
        const std::string d = src + up + "/shared/testdata/gsi";
        if (std::ifstream(d + "/README.md")) return d;
    }
    return "";
}

struct World {
    MemoryPlatform platform;
    MainCanvas mc{platform};
    explicit World(int32_t meshes, int32_t ms = 100) {
        mc.clearRailTables();
        mc.m_swa[swa::gridUnit] = 10;
        mc.setMeshSize(ms);
        mc.setMapSize(meshes, meshes);
        mc.m_bEmptyLand = true;
        mc.createMap(Sub::m_iBY, Sub::m_iBX);
        mc.setFund(int64_t{1} << 50);
    }
    // Copies a file from disk into the platform's in-memory External area under the short name, so
    // the timed loads find it there. If the file cannot be opened, nothing is stored.
    bool put(const std::string& path, const std::string& name) {
        std::ifstream in(path, std::ios::binary);
        if (!in) return false;
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        platform.files[{Platform::Area::External, name}] = std::vector<uint8_t>(s.begin(), s.end());
        return true;
    }
};

void terrain(benchmark::State& state, const char* file, int32_t meshes) {
    const std::string dir = samples();
    World w(meshes);
    // The empty check comes first, so put() is not tried with a path that starts at the root.
    if (dir.empty() || !w.put(dir + "/" + file, "t.xml")) {
        state.SkipWithError("the base-map samples are not on this machine");
        return;
    }
    // The world is built once outside the timing, so each later iteration loads the tile over the
    // heights of the one before.
    for (auto _ : state) {
        const auto r = w.mc.loadTopogr(std::vector<std::string>{"t.xml"}, false);
        if (!r.ok) state.SkipWithError(r.reason.c_str());
        benchmark::DoNotOptimize(r.items);
    }
}

void BM_ImportDem5aOnto256(benchmark::State& state) {
    terrain(state, "FG-GML-5238-74-00-DEM5A-20161001.xml", 256);
}
void BM_ImportDem10bOnto1024(benchmark::State& state) {
    terrain(state, "FG-GML-3926-76-DEM10B-20161001.xml", 1024);
}

// 11 904 pieces of every type in rows across a 2048 map of 10 m meshes.
void layPieces(MainCanvas& mc) {
    int32_t n = 0;
    for (int32_t row = 0; n < 11904; ++row)
        for (int32_t col = 0; col < 100 && n < 11904; ++col, ++n) {
            // Neighbours start 2000 apart and are 1500 long, and rows are 1500 apart with at most
            // 200 of slant, so no two pieces touch. The last row is 119, at y = 179500, and the
            // furthest x is 200500, both inside 2048 x 100 = 204800.
            const int32_t y = 1000 + row * 1500, x = 1000 + col * 2000;
            mc.constructRail(n % 4, 3 + n % 98, 80, y, x, 80, y + (n % 3) * 100, x + 1500);
        }
}

void BM_ExportDxf11904(benchmark::State& state) {
    World w(2048);
    layPieces(w.mc);
    for (auto _ : state) {
        const auto r = w.mc.saveRail("net.dxf");
        if (!r.ok || r.items != 11904) state.SkipWithError("export failed");
    }
}

void BM_ImportDxf11904(benchmark::State& state) {
    World w(2048);
    layPieces(w.mc);
    if (!w.mc.saveRail("net.dxf").ok) {
        state.SkipWithError("export failed");
        return;
    }
    for (auto _ : state) {
        // Clearing is untimed but needed in every iteration: each import must start from empty
        // tables, or the pieces would pile up.
        state.PauseTiming();
        w.mc.clearRailTables();
        state.ResumeTiming();
        const auto r = w.mc.loadRailDxf("net.dxf");
        if (!r.ok || r.items != 11904) state.SkipWithError("import failed");
    }
}

// The reading alone, without laying the track.
void BM_ReadDxf11904(benchmark::State& state) {
    World w(2048);
    layPieces(w.mc);
    if (!w.mc.saveRail("net.dxf").ok) {
        state.SkipWithError("export failed");
        return;
    }
    const auto& f = w.platform.files[{Platform::Area::External, "net.dxf"}];
    // The platform stores unsigned bytes, so they are copied once into the char vector before the
    // timing starts.
    const std::vector<char> bytes(f.begin(), f.end());
    for (auto _ : state) {
        // A fresh vector per iteration keeps the exact count check below valid; its growth is part
        // of the measured time.
        std::vector<dxf::Piece> pieces;
        size_t dropped = 0;
        std::string why;
        if (!dxf::read(bytes, 16384, &pieces, &dropped, &why) || pieces.size() != 11904)
            state.SkipWithError("read failed");
    }
}

} // namespace

BENCHMARK(BM_ReadDxf11904)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportDem5aOnto256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportDem10bOnto1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportDxf11904)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportDxf11904)->Unit(benchmark::kMillisecond);
