// The flat key table behind the shared records and the route answers.
#include "base/DedupIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <vector>

namespace {

// Against an ordered multimap: inserts, erases (leaving
// dead slots behind), regrowth, and candidates in ascending order.
TEST(DedupIndexTable, AnswersAsAMultimap) {
    DedupIndex x;
    std::multimap<uint64_t, int32_t> ref;
    uint32_t seed = 11;
    // A small generator with a fixed seed, so each run replays the same steps. The shift drops the
    // low bits, which repeat after short cycles in this kind of generator.
    auto rnd = [&seed](uint32_t m) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % m;
    };
    // The 600 numbers map to 600 different pairs, i % 37 and i / 37: 40 gives (3, 1).
    auto keyOf = [](uint32_t i) {
        return DedupIndex::key(static_cast<int32_t>(i % 37), 5, static_cast<int32_t>(i / 37), 9);
    };
    for (int step = 0; step < 20000; ++step) {
        const uint64_t k = keyOf(rnd(600));
        // Two steps in three insert, so the table keeps growing while erases are mixed in.
        if (rnd(3) != 0) {
            const int32_t n = static_cast<int32_t>(rnd(5000));
            x.insert(k, n);
            ref.emplace(k, n);
        } else {
            auto [a, b] = ref.equal_range(k);
            if (a == b) continue;
            const int32_t n =
                std::next(a, static_cast<long>(rnd(static_cast<uint32_t>(std::distance(a, b)))))->second;
            // The same number may sit under a key more than once. Both sides must then drop a
            // single copy, or the final lists differ in length.
            x.erase(k, n);
            ref.erase(std::find_if(a, b, [n](const auto& e) { return e.second == n; }));
        }
    }
    for (uint32_t i = 0; i < 600; ++i) {
        std::vector<int32_t> want;
        auto [a, b] = ref.equal_range(keyOf(i));
        for (auto it = a; it != b; ++it)
            want.push_back(it->second);
        std::sort(want.begin(), want.end());
        EXPECT_EQ(x.candidates(keyOf(i)), want) << i;
    }
    x.clear();
    EXPECT_TRUE(x.candidates(keyOf(1)).empty());
}

} // namespace
