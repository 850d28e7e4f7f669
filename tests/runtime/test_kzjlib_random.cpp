// The two generators' sequences are part of the game's behaviour: these
// values were worked out by hand from the generator's steps.
#include <gtest/gtest.h>

#include "runtime/Random.h"

namespace {

struct Draw {
    int32_t n;
    int32_t value;
    int32_t typeAfter;
    int32_t countAfter;
};

void expectSequence(RandomGen::Kind kind, int32_t type, int32_t count, std::initializer_list<Draw> draws) {
    RandomGen g(kind);
    g.type = type;
    g.count = count;
    int step = 0;
    for (const Draw& d : draws) {
        SCOPED_TRACE(testing::Message() << "draw " << step++ << " n=" << d.n);
        EXPECT_EQ(g.get(d.n), d.value);
        EXPECT_EQ(g.type, d.typeAfter);
        EXPECT_EQ(g.count, d.countAfter);
    }
}

TEST(RandomGen, GameSequenceFromStart) {
    // count 0 resets (type 1), count 1, r = 1561650089 -> 9, count 11;
    // r = 1561650089 / 12 = 130137507 -> 7, count 22;
    // r = 1561650089 / 23 = 67897829 -> 6 (mod 7), count 30;
    // n = 1 -> 0, count 32; r = 1561650089 / 33 = 47322729 -> 729, count 1033.
    expectSequence(RandomGen::Kind::Game, 0, 0,
                   {{10, 9, 1, 11}, {10, 7, 1, 22}, {7, 6, 1, 30}, {1, 0, 1, 32}, {1000, 729, 1, 1033}});
}

TEST(RandomGen, GameResetWrapsTypeIntoRange) {
    // count 2048 > 2047: count 1, type 4096 -> 4096 mod 4095 = 1; count 2,
    // r = 1561650089 / 2 = 780825044 -> 44, count 102.
    expectSequence(RandomGen::Kind::Game, 4095, 2048, {{100, 44, 1, 102}});
    // count 2047 is still in range: no reset; r = 1561650083 / 2048 = 762524 -> 2.
    expectSequence(RandomGen::Kind::Game, 7, 2047, {{3, 2, 7, 2051}});
}

TEST(RandomGen, CountWrappedPastTheTopKeepsSignedDivision) {
    // A range near 2^31 wraps the count negative: the next draw resets it to
    // -2147482295 mod 2047 = -1206 (type 1), divides by -1205 and returns the
    // signed remainder of r = -1295975.
    expectSequence(RandomGen::Kind::Game, 0, 2000,
                   {{2147483000, 780434, 0, -2147482295}, {10, -5, 1, -1195}});
}

TEST(RandomGen, PermutationKindStepsByN) {
    // Reset adds n to the type: type 10, count 1, r = 1561650080 -> 0, count 11;
    // r = 1561650080 / 12 = 130137506 -> 6, count 22; r = 1561650080 / 23 -> 2, count 26.
    expectSequence(RandomGen::Kind::Permutation, 0, 0, {{10, 0, 10, 11}, {10, 6, 10, 22}, {3, 2, 10, 26}});
    // Type 65535 is inside the range of this kind (the game's would wrap):
    // count 1, type 65530 + 5; count 2, r = 1561584555 / 2 = 780792277 -> 2.
    expectSequence(RandomGen::Kind::Permutation, 65530, 2048, {{5, 2, 65535, 7}});
    // Past the range it wraps: count 3000 mod 2047 = 953, type 65540 mod 65535
    // = 5; count 954, r = 1561650085 / 954 = 1636949 -> 4.
    expectSequence(RandomGen::Kind::Permutation, 65535, 3000, {{5, 4, 5, 959}});
}

TEST(RandomGen, RangeOneIsAlwaysZeroAndValuesStayInRange) {
    for (auto kind : {RandomGen::Kind::Game, RandomGen::Kind::Permutation}) {
        RandomGen g(kind);
        for (int i = 0; i < 5000; ++i)
            ASSERT_EQ(g.get(1), 0);
        for (int i = 0; i < 5000; ++i) {
            const int32_t n = 1 + i % 97;
            const int32_t v = g.get(n);
            ASSERT_GE(v, 0);
            ASSERT_LT(v, n);
        }
    }
}

} // namespace
