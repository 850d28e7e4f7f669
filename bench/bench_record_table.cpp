// Cost of filling a record table one add at a time: it must stay flat per
// add as the table grows.
#include "base/RecordTable.h"

#include <benchmark/benchmark.h>

namespace {

struct Table {
    std::vector<int16_t> key;
    std::vector<int32_t> a, b;
    std::vector<int8_t> strided;
    RecordTable table{key, 1, 0, RecordTable::FreeRule::Equals, int16_t{-1}, int16_t{-1}, 32768};
    Table() { table.column(a).column(b).column(strided, 18, int8_t{0}); }
};

void BM_FillTable(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        Table t;
        for (int32_t i = 0; i < n; ++i) {
            const int32_t slot = t.table.allocate();
            t.key[slot] = 1;
            t.a[slot] = i;
        }
        benchmark::DoNotOptimize(t.key.data());
    }
    state.counters["ns_per_add"] = benchmark::Counter(
        static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FillTable)->Arg(1000)->Arg(8000)->Arg(32768)->Unit(benchmark::kMicrosecond);

} // namespace
