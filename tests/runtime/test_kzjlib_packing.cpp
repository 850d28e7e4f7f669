/*
 * Checks the run-length packing of int8 and int16 arrays, first against packed forms written out
 * by hand, then by packing and unpacking random data, and last with malformed input to the
 * unpackers. Unpacking takes an upper bound on the number of output values and returns an empty
 * optional when the data would exceed it or holds a negative count. The random tests use fixed
 * seeds, so a failure repeats with the same data.
 */
#include <gtest/gtest.h>

#include <random>

#include "runtime/KzJLib.h"

using V8 = std::vector<int8_t>;
using V16 = std::vector<int16_t>;

namespace {

// A bound of 16777216 values, more than any valid data here unpacks to, for checks where the limit
// is not the point.
constexpr size_t kAny = 1u << 24;

V8 run8(int8_t v, size_t n) {
    return V8(n, v);
}

V8 cat(std::initializer_list<V8> parts) {
    V8 out;
    for (const V8& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(KzJLibPacking, KnownPackedForms) {
    struct Case {
        const char* name;
        V8 in, packed;
    };
    // Two equal values announce a run, and the next value counts the further repeats: four 5s pack
    // to 5, 5, 2. A count of 127 means another count follows, so 129 values followed by a 6 need a
    // closing 0. At the end of the data a count that would be 0 is left out, as in "pair at end"
    // and "run of 129".
    const Case cases[] = {
        {"run of four", {5, 5, 5, 5}, {5, 5, 2}},
        {"two pairs", {5, 5, 6, 6}, {5, 5, 0, 6, 6}},
        {"pair then zero", {5, 5, 0}, {5, 5, 0, 0}},
        {"single", {7}, {7}},
        {"empty", {}, {}},
        {"pair at end", {1, 2, 2}, {1, 2, 2}},
        {"run of 128", run8(5, 128), {5, 5, 126}},
        {"run of 129", run8(5, 129), {5, 5, 127}},
        {"run of 130", run8(5, 130), {5, 5, 127, 1}},
        {"run of 129 then 6", cat({run8(5, 129), {6}}), {5, 5, 127, 0, 6}},
        {"run of the maximum itself", {127, 127, 127, 3}, {127, 127, 1, 3}},
        {"negative values", {-128, -128, -128, -1}, {-128, -128, 1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KzJLib::compressSB(c.in), c.packed);
        const auto back = KzJLib::decompressSB(c.packed, kAny);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, c.in);
    }
}

TEST(KzJLibPacking, WordRunsChunkAtTheirMaximum) {
    const V16 run(32769, 300);
    // 32769 is the pair plus one full count of 32767, and nothing follows, so no closing 0 is
    // stored.
    EXPECT_EQ(KzJLib::compressSW(run), (V16{300, 300, 32767}));
    // The length 65544 splits into 2 + 32767 + 32767 + 8, which gives the three counts expected
    // below.
    V16 longer(2 * 32767 + 10, -4);
    longer.push_back(9);
    EXPECT_EQ(KzJLib::compressSW(longer), (V16{-4, -4, 32767, 32767, 8, 9}));
    EXPECT_EQ(*KzJLib::decompressSW(KzJLib::compressSW(longer), kAny), longer);
}

// Random grids shaped like the map: long runs, short runs and noise, with
// values at the edges of the type and equal to the run-chunk marker.
template <class T> std::vector<T> randomGrid(std::mt19937& rng, size_t n) {
    const T edge[] = {0, 1, -1, std::numeric_limits<T>::max(), std::numeric_limits<T>::min()};
    std::vector<T> out;
    while (out.size() < n) {
        const T v = rng() % 3 == 0 ? edge[rng() % 5] : static_cast<T>(rng());
        size_t len = 1;
        switch (rng() % 4) {
        case 0:
            len = 1;
            break;
        case 1:
            len = 2;
            break;
        case 2:
            len = 1 + rng() % 300;
            break;
        default:
            // Runs this long can pass 65536 values, enough for an int16 run to need a third count.
            len = 1 + rng() % 70000;
            break;
        }
        // The last run is clipped so that the grid has exactly n values.
        out.insert(out.end(), std::min(len, n - out.size()), v);
    }
    return out;
}

TEST(KzJLibPacking, RoundTripOfRandomGrids) {
    std::mt19937 rng(20240917);
    for (int round = 0; round < 40; ++round) {
        // The first ten rounds cover lengths 0 to 9, where a run often touches the end of the
        // data; later ones go up to 200000.
        const size_t n = round < 10 ? static_cast<size_t>(round) : 1 + rng() % 200000;
        const V8 a = randomGrid<int8_t>(rng, n);
        const V8 pa = KzJLib::compressSB(a);
        // Growth is at most half, because a pair is the shortest run and costs three values for
        // two.
        EXPECT_LE(pa.size(), a.size() + a.size() / 2 + 1);
        const auto ba = KzJLib::decompressSB(pa, a.size()); // the exact size is enough room
        ASSERT_TRUE(ba.has_value());
        ASSERT_EQ(*ba, a);

        const V16 w = randomGrid<int16_t>(rng, n);
        const auto bw = KzJLib::decompressSW(KzJLib::compressSW(w), w.size());
        ASSERT_TRUE(bw.has_value());
        ASSERT_EQ(*bw, w);
    }
}

TEST(KzJLibPacking, AlternatingPairsAreTheWorstCase) {
    V8 a;
    for (int i = 0; i < 1000; ++i)
        a.insert(a.end(), 2, static_cast<int8_t>(i % 2));
    // Each of the 1000 pairs takes three values, except the last, which omits its count: 2999 for
    // 2000 values of input.
    EXPECT_EQ(KzJLib::compressSB(a).size(), 1000u * 3 - 1);
}

TEST(KzJLibPacking, HostileInputIsRefused) {
    // A negative count.
    EXPECT_FALSE(KzJLib::decompressSB(V8{5, 5, -3}, kAny).has_value());
    // The negative count comes after a full one, so continuation counts must be checked as well as
    // the first.
    EXPECT_FALSE(KzJLib::decompressSW(V16{5, 5, 32767, -1}, kAny).has_value());
    // More values than the caller allows: the bound is exact.
    EXPECT_FALSE(KzJLib::decompressSB(V8{5, 5, 2}, 3).has_value());
    EXPECT_EQ(KzJLib::decompressSB(V8{5, 5, 2}, 4)->size(), 4u);
    EXPECT_FALSE(KzJLib::decompressSB(V8{1, 2, 3}, 2).has_value());
    // A small image claiming 32767 * 100000 values stops at the bound
    // instead of allocating gigabytes.
    V16 bomb{1, 1};
    bomb.insert(bomb.end(), 100000, 32767);
    EXPECT_FALSE(KzJLib::decompressSW(bomb, 1u << 20).has_value());
    // Data cut short after a pair or a chunk marker is still well formed.
    EXPECT_EQ(*KzJLib::decompressSB(V8{4, 4}, kAny), (V8{4, 4}));
    // A full count with nothing after it simply ends the run: 2 + 127 = 129.
    EXPECT_EQ(KzJLib::decompressSB(V8{4, 4, 127}, kAny)->size(), 129u);
    EXPECT_TRUE(KzJLib::decompressSB(V8{}, 0)->empty());
}

TEST(KzJLibPacking, ArbitraryBytesNeverOverrunTheBound) {
    std::mt19937 rng(7);
    for (int round = 0; round < 300; ++round) {
        // Small values from 0 to 7 make equal neighbours common, and about a quarter of the bytes
        // are 127, so long chains of counts occur often.
        V8 junk(rng() % 600);
        for (int8_t& b : junk)
            b = static_cast<int8_t>(rng() % 4 == 0 ? 127 : rng() % 8);
        const size_t bound = rng() % 5000;
        const auto out = KzJLib::decompressSB(junk, bound);
        // Refusing the data is a valid outcome; only a returned result has to respect the bound.
        if (out) {
            EXPECT_LE(out->size(), bound);
        }
    }
}

} // namespace
