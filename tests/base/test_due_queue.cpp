// The bucketed queue of due units against a plain list: whatever the steps
// (none, under a bucket, across the ring's reach), each step takes exactly
// the entries due by its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <ostream>
#include <tuple>

#include "base/DueQueue.h"

namespace {

using Key = std::tuple<int64_t, int32_t, uint32_t>;

Key key(const Due& d) {
    return {d.at, d.n, d.gen};
}

struct Pattern {
    const char* name;
    int64_t maxStep;      // steps are drawn from 0..maxStep ms
    int64_t maxAhead;     // entries fall due up to this far ahead
    int64_t bigStepEvery; // every so many steps one jump of several hours (0 none)
};

void PrintTo(const Pattern& p, std::ostream* os) {
    *os << p.name;
}

class DueQueueSteps : public ::testing::TestWithParam<Pattern> {};

TEST_P(DueQueueSteps, TakesExactlyWhatIsDue) {
    const Pattern p = GetParam();
    std::mt19937_64 g(42);
    DueQueue q;
    std::vector<Due> ref;
    int64_t now = 0;
    uint32_t gen = 0;
    for (int32_t step = 0; step < 4000; ++step) {
        const int32_t adds = static_cast<int32_t>(g() % 6);
        for (int32_t i = 0; i < adds; ++i) {
            // Some entries are already overdue when queued.
            const int64_t at =
                now - 200 + static_cast<int64_t>(g() % static_cast<uint64_t>(p.maxAhead + 200));
            const Due d{at, static_cast<int32_t>(g() % 1000), ++gen};
            q.push(d);
            ref.push_back(d);
        }
        int64_t s = static_cast<int64_t>(g() % static_cast<uint64_t>(p.maxStep + 1));
        if (p.bigStepEvery && step % p.bigStepEvery == p.bigStepEvery - 1) s = 5 * 3600000 + 17;
        now += s;
        std::vector<Key> got, want;
        q.popUntil(now, [&](const Due& d) { got.push_back(key(d)); });
        auto due = std::partition(ref.begin(), ref.end(), [&](const Due& d) { return d.at > now; });
        for (auto it = due; it != ref.end(); ++it)
            want.push_back(key(*it));
        ref.erase(due, ref.end());
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        ASSERT_EQ(got, want) << p.name << " step " << step << " at " << now;
        ASSERT_EQ(q.size(), ref.size());
        if (step == 2000) {
            q.clear();
            ref.clear();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Steps, DueQueueSteps,
                         ::testing::Values(Pattern{"tiny steps", 3, 20000, 0},
                                           Pattern{"about a bucket", 130, 600000, 0},
                                           Pattern{"long steps", 40000, 3600000, 0},
                                           // Beyond the ring's reach: entries wait in the heap.
                                           Pattern{"far ahead", 40000, 30LL * 3600000, 0},
                                           Pattern{"jumps of hours", 500, 10LL * 3600000, 97}),
                         [](const ::testing::TestParamInfo<Pattern>& i) {
                             std::string s = i.param.name;
                             std::replace(s.begin(), s.end(), ' ', '_');
                             return s;
                         });

} // namespace
