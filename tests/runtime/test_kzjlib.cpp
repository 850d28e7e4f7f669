/*
 * Pins the results of the array, search, byte, root, vector and angle helpers by calling them with
 * small literal inputs and comparing against values worked out by hand. The tests share no fixture
 * or state, so their order does not matter. Integer results are compared exactly, while
 * trigonometric ones mostly allow a small tolerance. In the geometry and angle calls y comes
 * before x, and a three-part vector is (z, y, x); swapping them changes the expected numbers. Many
 * cases sit on edges where a rewrite would most likely drift: empty input, limits, saturation and
 * rounding.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "runtime/KzJLib.h"

using V32 = std::vector<int32_t>;
using V8 = std::vector<int8_t>;

namespace {

// ---- array growth ----------------------------------------------------------

TEST(KzJLibArrays, ResizeKeepsPrefixAndZeroFills) {
    // The second argument is the new total length, not an increment, so three elements resized to
    // 5 gain two zeros and resized to 2 lose the last one.
    EXPECT_EQ(KzJLib::arrayresize(V32{1, 2, 3}, 5), (V32{1, 2, 3, 0, 0}));
    EXPECT_EQ(KzJLib::arrayresize(V32{1, 2, 3}, 2), (V32{1, 2}));
    EXPECT_EQ(KzJLib::arrayresize(V32{}, 3), (V32{0, 0, 0}));
    // A negative length gives an empty vector; converted unchecked to size_t it would ask for an
    // enormous allocation.
    EXPECT_TRUE(KzJLib::arrayresize(V32{1}, -4).empty());
    EXPECT_EQ(KzJLib::arrayresize(std::vector<uint8_t>{200}, 2), (std::vector<uint8_t>{200, 0}));
    EXPECT_EQ(KzJLib::arrayresize(std::vector<uint32_t>{7}, 2), (std::vector<uint32_t>{7, 0}));
    EXPECT_EQ(KzJLib::arrayresize(std::vector<float>{1.5f}, 2), (std::vector<float>{1.5f, 0.0f}));
}

TEST(KzJLibArrays, ResizeWithFillOnlyFillsNewElements) {
    // int8 and int16 columns take their fill as an int32 (record tables pass -1).
    EXPECT_EQ(KzJLib::arrayresize(V8{5, 6}, 4, int32_t{-1}), (V8{5, 6, -1, -1}));
    EXPECT_EQ(KzJLib::arrayresize(std::vector<int16_t>{9}, 3, int32_t{-2}),
              (std::vector<int16_t>{9, -2, -2}));
    // When the array shrinks the fill is unused: three elements cut to two leave no trace of the
    // -1.
    EXPECT_EQ(KzJLib::arrayresize(std::vector<int64_t>{1, 2, 3}, 2, -1), (std::vector<int64_t>{1, 2}));
    EXPECT_EQ(KzJLib::arrayresize(V32{}, 2, 7), (V32{7, 7}));
}

TEST(KzJLibArrays, ResizeReturnsACopy) {
    V32 col{1, 2};
    const V32 old = col;
    // Assigning the result back must leave the earlier snapshot alone, so the 99 written next
    // shows up in col and not in old.
    col = KzJLib::arrayresize(col, 3);
    col[0] = 99;
    EXPECT_EQ(old, (V32{1, 2}));
}

TEST(KzJLibArrays, ResizeIdxTakesASliceAndZeroesWhatIsMissing) {
    EXPECT_EQ(KzJLib::arrayresize_idx(V32{0, 1, 2, 3, 4}, 1, 3), (V32{1, 2, 3}));
    // The last argument is a count, not an end index. Three elements are wanted from index 2, one
    // exists, and the other two become 0.
    EXPECT_EQ(KzJLib::arrayresize_idx(V32{0, 1, 2}, 2, 3), (V32{2, 0, 0}));
}

TEST(KzJLibArrays, AddAppendsInOrder) {
    EXPECT_EQ(KzJLib::arrayadd(std::vector<int16_t>{}, 3), (std::vector<int16_t>{3}));
    EXPECT_EQ(KzJLib::arrayadd(std::vector<float>{1.0f}, 2.5f), (std::vector<float>{1.0f, 2.5f}));
    EXPECT_EQ(KzJLib::arrayadd(V32{9}, 1, 2), (V32{9, 1, 2}));
    EXPECT_EQ(KzJLib::arrayadd(V32{9}, 1, 2, 3), (V32{9, 1, 2, 3}));
    EXPECT_EQ(KzJLib::arrayadd(V32{}, 1, 2, 3, 4), (V32{1, 2, 3, 4}));
}

TEST(KzJLibArrays, AddConcatenatesAndCopiesARange) {
    EXPECT_EQ(KzJLib::arrayadd(V32{1}, V32{2, 3}), (V32{1, 2, 3}));
    EXPECT_EQ(KzJLib::arrayadd(V32{}, V32{2, 3}), (V32{2, 3}));
    EXPECT_EQ(KzJLib::arrayadd(std::vector<int64_t>{1}, std::vector<int64_t>{}), (std::vector<int64_t>{1}));
    // The range is a start and a count within the second array: 1, 2 picks the values 6 and 7, and
    // 2, 2 below picks 7 and 8.
    EXPECT_EQ(KzJLib::arrayadd(V32{1}, V32{5, 6, 7, 8}, 1, 2), (V32{1, 6, 7}));
    EXPECT_EQ(KzJLib::arrayadd(V32{}, V32{5, 6, 7, 8}, 2, 2), (V32{7, 8}));
    EXPECT_EQ(KzJLib::arrayadd(V32{1}, V32{}, 0, 3), (V32{1}));
    // A range reaching past b is cut rather than read out of bounds.
    EXPECT_EQ(KzJLib::arrayadd(V32{1}, V32{5, 6}, 1, 10), (V32{1, 6}));
    // A start beyond the second array contributes nothing, so the first array comes back
    // unchanged.
    EXPECT_EQ(KzJLib::arrayadd(V32{1}, V32{5, 6}, 7, 1), (V32{1}));
}

// ---- searches and lists ----------------------------------------------------

TEST(KzJLibLists, ReverseIsInPlace) {
    V32 a{1, 2, 3};
    // Comparing addresses shows that the returned reference is the argument itself and not a
    // reversed copy.
    V32& r = KzJLib::arrayreverse(a);
    EXPECT_EQ(&r, &a);
    EXPECT_EQ(a, (V32{3, 2, 1}));
}

TEST(KzJLibLists, EraseRepeatKeepsFirstOccurrencesOfAlignedTuples) {
    EXPECT_EQ(KzJLib::eraseRepeat(V32{3, 1, 3, 2, 1}), (V32{3, 1, 2}));
    EXPECT_EQ(KzJLib::eraseRepeat2(V32{1, 2, 3, 4, 1, 2}), (V32{1, 2, 3, 4}));
    EXPECT_TRUE(KzJLib::eraseRepeat2(V32{}).empty());
    // Only whole pairs count: (1,1) (2,1) (2,1), not the pair (1,2) at index 1.
    EXPECT_EQ(KzJLib::eraseRepeat2(V32{1, 1, 2, 1, 2, 1}), (V32{1, 1, 2, 1}));
    // With a width of 3 the tuples are (1,2,3), (2,3,1) and (1,2,3). The rotated one counts as
    // different, so only the third is dropped.
    EXPECT_EQ(KzJLib::eraseRepeatN(V32{1, 2, 3, 2, 3, 1, 1, 2, 3}, 3), (V32{1, 2, 3, 2, 3, 1}));
}

TEST(KzJLibLists, CountsAndFrequentValues) {
    EXPECT_EQ(KzJLib::getCount(V32{5, 3, 5, 3, 3, 7}, 3), 3);
    EXPECT_EQ(KzJLib::getCount(V32{}, 3), 0);
    // The second argument is a minimum number of occurrences. 5 appears twice, 3 three times and 7
    // once, so 2 keeps 5 and 3 in order of first appearance, and 3 keeps only the 3.
    EXPECT_EQ(KzJLib::getManyList(V32{5, 3, 5, 3, 3, 7}, 2), (V32{5, 3}));
    EXPECT_EQ(KzJLib::getManyList(V32{5, 3, 5, 3, 3, 7}, 3), (V32{3}));
    EXPECT_EQ(KzJLib::getManyList(V32{5, 3, 7}, 1), (V32{5, 3, 7}));
}

TEST(KzJLibLists, SearchIndexHonoursTheLimit) {
    const V32 a{4, 8, 4, 9};
    EXPECT_EQ(KzJLib::searchIndex(a, 9), 3);
    // The limit counts the elements examined: a limit of 3 covers indices 0 to 2 and misses the 9
    // at index 3. One larger than the array is cut to its size.
    EXPECT_EQ(KzJLib::searchIndex(a, 9, 3), -1);
    EXPECT_EQ(KzJLib::searchIndex(a, 9, 100), 3);
    EXPECT_EQ(KzJLib::searchIndex(a, 5), -1);
    EXPECT_EQ(KzJLib::searchIndex(std::vector<int16_t>{1, -1}, -1), 1);
}

TEST(KzJLibLists, SearchIndex2FindsAlignedPairs) {
    const V32 a{5, 1, 2, 9, 1, 2};
    EXPECT_EQ(KzJLib::searchIndex2(a, 1, 2), 4); // not the unaligned (1, 2) at 1
    // The limit is in single elements and applies to the first half of a pair. The match starts at
    // 4, so limit 4 excludes it, while limit 5 admits it although its second half is at index 5.
    EXPECT_EQ(KzJLib::searchIndex2(a, 1, 2, 4), -1);
    EXPECT_EQ(KzJLib::searchIndex2(a, 1, 2, 5), 4);
    EXPECT_EQ(KzJLib::searchIndex2(a, 7, 7), -1);
    // "Not found" has two values here: an empty list gives -2 without a limit and -1 with one. A
    // caller testing for exactly -1 would miss the first, while a test for < 0 covers both.
    EXPECT_EQ(KzJLib::searchIndex2(V32{}, 1, 2), -2);
    EXPECT_EQ(KzJLib::searchIndex2(V32{}, 1, 2, 10), -1);
}

TEST(KzJLibLists, SearchIndexNAndColumn) {
    const V32 a{1, 2, 3, 4, 5, 6, 7, 8, 9};
    const V32 b{0, 4, 5, 6};
    // The arguments after the arrays are the start in b, the tuple width and the limit in a.
    // b[1..3] is (4, 5, 6), which matches the second tuple of a; the result is its element index
    // 3, not tuple number 1.
    EXPECT_EQ(KzJLib::searchIndexN(a, b, 1, 3, 9), 3);
    EXPECT_EQ(KzJLib::searchIndexN(a, b, 1, 3, 3), -1);
    EXPECT_EQ(KzJLib::searchIndexN(a, V32{2, 3, 4}, 0, 3, 9), -1); // unaligned
    EXPECT_EQ(KzJLib::searchIndexN(a, b, 2, 3, 9), -1);            // b too short
    // Here the result is a row number. Column 1 of the three-wide rows holds 2, 5, 8, so 8 is
    // found in row 2 although its element index is 7. The next call fails because 9 is in column
    // 2, the last because column 3 does not exist.
    EXPECT_EQ(KzJLib::searchIndexColumn(a, 3, 1, 8), 2);
    EXPECT_EQ(KzJLib::searchIndexColumn(a, 3, 1, 9), -1);
    EXPECT_EQ(KzJLib::searchIndexColumn(a, 3, 3, 1), -1);
}

TEST(KzJLibLists, SortAryIsStable) {
    // The flat array holds the rows (7,5), (8,2), (9,5). Width and key column follow it, then true
    // for descending. (7,5) stays before (9,5) in both directions, so descending order cannot be
    // made by reversing the ascending result.
    const V32 rows{7, 5, 8, 2, 9, 5};
    EXPECT_EQ(KzJLib::sortAry(rows, 2, 1, false), (V32{8, 2, 7, 5, 9, 5}));
    EXPECT_EQ(KzJLib::sortAry(rows, 2, 1, true), (V32{7, 5, 9, 5, 8, 2}));
    EXPECT_EQ(KzJLib::sortAry(rows, 2, 0, true), (V32{9, 5, 8, 2, 7, 5}));
    // Many equal keys: input order survives.
    V32 many;
    // Column 0 records the input position and column 1 is a key of 0 or 1, which gives 25 rows for
    // each key.
    for (int i = 0; i < 50; ++i)
        many.insert(many.end(), {i, i % 2});
    const V32 sorted = KzJLib::sortAry(many, 2, 1, false);
    for (size_t r = 1; r < 50; ++r)
        if (sorted[r * 2 + 1] == sorted[r * 2 - 1]) {
            // Reached only when this row and the previous one have equal keys; their input
            // positions must then still be rising.
            EXPECT_LT(sorted[r * 2 - 2], sorted[r * 2]);
        }
}

// ---- bytes and bits --------------------------------------------------------

TEST(KzJLibBytes, BitsAndUnsigned) {
    EXPECT_EQ(KzJLib::toUnsigned(int8_t{-1}), 255);
    EXPECT_EQ(KzJLib::toUnsigned(int8_t{-128}), 128);
    EXPECT_EQ(KzJLib::toBitFromSBYTE(int8_t{-128}, 7), 1);
    EXPECT_EQ(KzJLib::toBitFromSBYTE(int8_t{5}, 0), 1);
    EXPECT_EQ(KzJLib::toBitFromSBYTE(int8_t{5}, 1), 0);
    // A byte has bits 0 to 7, so bit 8 is 0. Shifting the sign-extended -1 would have given 1
    // instead.
    EXPECT_EQ(KzJLib::toBitFromSBYTE(int8_t{-1}, 8), 0);
    const V8 a{0, 2};
    // Bits are numbered across the array from the lowest bit of the first byte: 9 is bit 1 of the
    // second byte, and 2 has that bit set.
    EXPECT_EQ(KzJLib::toBitFromASB(a, 9), 1);
    EXPECT_EQ(KzJLib::toBitFromASB(a, 8), 0);
    // Two bytes hold bits 0 to 15. An index outside them gives -1, which stays distinct from a bit
    // that is 0.
    EXPECT_EQ(KzJLib::toBitFromASB(a, 16), -1);
    EXPECT_EQ(KzJLib::toBitFromASB(a, -1), -1);
}

TEST(KzJLibBytes, StrlenStopsAtZeroLimitAndEnd) {
    const V8 a{'a', 'b', 0, 'c', 'd'};
    EXPECT_EQ(KzJLib::m_strlen(a, 0, 18), 2);
    EXPECT_EQ(KzJLib::m_strlen(a, 0, 1), 1);
    // From index 3 there is no 0 left, so the count ends with the array after c and d.
    EXPECT_EQ(KzJLib::m_strlen(a, 3, 18), 2);
    EXPECT_EQ(KzJLib::m_strlen(a, 5, 18), 0);
    EXPECT_EQ(KzJLib::m_strlen(a, -1, 18), 0);
}

TEST(KzJLibBytes, Strncmp) {
    struct Case {
        V8 s1;
        int32_t i1;
        V8 s2;
        int32_t i2;
        int32_t count;
        int32_t want;
    };
    // A byte past the end of an array compares as 0, which settles the cases of unequal length: c
    // against the end gives 1, but a stored 0 against the end gives 0. In the last case 0x89 is
    // -119 as a signed byte, hence below 0x41, which is 65.
    const Case cases[] = {
        {{'a', 'b', 'c'}, 0, {'a', 'b', 'd'}, 0, 3, -1},
        {{'a', 'b', 'c'}, 0, {'a', 'b', 'd'}, 0, 2, 0},
        {{'x', 'a', 'b'}, 1, {'a', 'b'}, 0, 5, 0},  // both arrays end together
        {{'a', 0, 'x'}, 0, {'a', 0, 'y'}, 0, 3, 0}, // both reach a 0
        {{'a', 'b'}, 0, {'a', 'b', 'c'}, 0, 3, -1}, // the longer is greater
        {{'a', 'b', 'c'}, 0, {'a', 'b'}, 0, 3, 1},
        {{'a', 'b', 0}, 0, {'a', 'b'}, 0, 3, 0},            // ... unless its next byte is 0
        {{static_cast<int8_t>(0x89)}, 0, {0x41}, 0, 1, -1}, // bytes compare signed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "want " << c.want);
        EXPECT_EQ(KzJLib::m_strncmp(c.s1, c.i1, c.s2, c.i2, c.count), c.want);
    }
}

TEST(KzJLibBytes, ToByteAryCutsOnACharacterBoundary) {
    // The station character (two bytes) and A.
    const V8 eki{static_cast<int8_t>(0x89), 0x77, 0x41};
    // The literal is split because a hex escape takes in every hex digit that follows, and A would
    // become part of \x77.
    const char* ekiC = "\x89\x77"
                       "A";
    // Each case starts from a field of 0x55, so a byte written outside the expected range shows up
    // in the comparison.
    const auto field = [] { return V8(8, 0x55); };

    V8 a = field();
    EXPECT_EQ(KzJLib::toByteAry(a, 2, eki, 3), 3);
    EXPECT_EQ(a, (V8{0x55, 0x55, static_cast<int8_t>(0x89), 0x77, 0x41, 0x55, 0x55, 0x55}));

    a = field();
    EXPECT_EQ(KzJLib::toByteAry(a, 0, eki, 1), 0); // half a character is left out
    EXPECT_EQ(a[0], 0x55);

    // C string: the 0 is part of the copy, so only len - 1 text bytes fit.
    a = field();
    // One of the three bytes is reserved for the 0, and the two-byte character fills the rest
    // exactly, so A is dropped.
    EXPECT_EQ(KzJLib::toByteAry(a, 0, ekiC, 3), 3);
    EXPECT_EQ(a, (V8{static_cast<int8_t>(0x89), 0x77, 0, 0x55, 0x55, 0x55, 0x55, 0x55}));
    a = field();
    // Only one text byte is available, too few for the character. The 0 is written alone, and the
    // result 1 counts it.
    EXPECT_EQ(KzJLib::toByteAry(a, 0, ekiC, 2), 1); // the lead byte would swallow the 0
    EXPECT_EQ(a[0], 0);
    EXPECT_EQ(a[1], 0x55);

    // Never past the end of the array, whatever len says.
    a = V8(3, 0x55);
    // Offset 1 in a three-byte array leaves two bytes, which hold A and the 0.
    EXPECT_EQ(KzJLib::toByteAry(a, 1, "ABCDEF", 18), 2);
    EXPECT_EQ(a, (V8{0x55, 'A', 0}));
    EXPECT_EQ(KzJLib::toByteAry(a, 4, eki, 18), 0);
    EXPECT_EQ(KzJLib::toByteAry(a, 0, static_cast<const char*>(nullptr), 18), 0);
}

TEST(KzJLibBytes, ToByteAryNullTerminatesShortCopies) {
    const V8 abc{'a', 'b', 'c'};
    V8 a(6, 0x55);
    // The 0 at index 3 is written but not counted, unlike in toByteAry with a C string. Only one
    // is written, so index 4 keeps its 0x55 although the field is five bytes long.
    EXPECT_EQ(KzJLib::toByteAryNull(a, 0, abc, 5), 3);
    EXPECT_EQ(a, (V8{'a', 'b', 'c', 0, 0x55, 0x55}));
    a.assign(6, 0x55);
    EXPECT_EQ(KzJLib::toByteAryNull(a, 0, abc, 3), 3); // field full: no 0
    EXPECT_EQ(a, (V8{'a', 'b', 'c', 0x55, 0x55, 0x55}));
    a.assign(3, 0x55);
    EXPECT_EQ(KzJLib::toByteAryNull(a, 1, abc, 5), 2); // cut at the array end, no write past it
    EXPECT_EQ(a, (V8{0x55, 'a', 'b'}));
}

// ---- integer arithmetic ----------------------------------------------------

TEST(KzJLibArith, IntegerSquareRoots) {
    // The three arrays run in parallel: input, root rounded down, root rounded up. The last two
    // differ only where the input is not a perfect square, as with 8, which gives 2 and 3.
    const int64_t in[] = {4, 8, 9, 16, 0, 1, 2};
    const int64_t down[] = {2, 2, 3, 4, 0, 1, 1};
    const int64_t up[] = {2, 3, 3, 4, 0, 1, 2};
    for (size_t i = 0; i < std::size(in); ++i) {
        EXPECT_EQ(KzJLib::sqrti_sqw(in[i]), down[i]) << in[i];
        EXPECT_EQ(KzJLib::sqrti_sqw_up(in[i]), up[i]) << in[i];
    }
    const int64_t big = 3037000499; // the largest root of an int64
    EXPECT_EQ(KzJLib::sqrti_sqw(std::numeric_limits<int64_t>::max()), big);
    EXPECT_EQ(KzJLib::sqrti_sqw(big * big), big);
    // This value needs more bits than the 53 a double holds, so a plain floating-point root can
    // come out as big instead of big - 1.
    EXPECT_EQ(KzJLib::sqrti_sqw(big * big - 1), big - 1);
    EXPECT_EQ(KzJLib::sqrti_sqw_up(big * big - 1), big);
    EXPECT_EQ(KzJLib::sqrti_sqw(-5), 0);
    // Around the squares of large roots, where a double root is off by one.
    for (int64_t r = 94906265; r < big; r += r / 3 + 7) {
        // The starting r is the largest whole number whose square is at most 2^53, where doubles
        // stop holding every integer. r grows by about a third per round, so about a dozen roots
        // are tried, and r < big keeps r * r + 1 inside int64.
        EXPECT_EQ(KzJLib::sqrti_sqw(r * r - 1), r - 1) << r;
        EXPECT_EQ(KzJLib::sqrti_sqw(r * r), r) << r;
        EXPECT_EQ(KzJLib::sqrti_sqw(r * r + 1), r) << r;
        EXPECT_EQ(KzJLib::sqrti_sqw_up(r * r + 1), r + 1) << r;
    }
}

TEST(KzJLibArith, RoundingSquareRoots) {
    // The exact root is 46340.95, so here the fraction is cut. Yet 2^30 - 1, with root
    // 32767.99998, must give 32768, which is what results when the input is first rounded to a
    // float. An exact floor or round-to-nearest would fail one of the two.
    EXPECT_EQ(KzJLib::sqrt_sqw(int64_t{1} << 31), 46340);
    EXPECT_EQ(KzJLib::sqrt_sqw(10), 3);
    EXPECT_EQ(KzJLib::sqrt_sqw((int64_t{1} << 30) - 1), 32768);
    EXPECT_EQ(KzJLib::sqrt_sqw(int64_t{1} << 30), 32768);
    EXPECT_EQ(KzJLib::sqrt_sqw(-4), 0);
    // The true root is about 3.04e9, above the int32 range, so the result saturates instead of
    // wrapping.
    EXPECT_EQ(KzJLib::sqrt_sqw(std::numeric_limits<int64_t>::max()), std::numeric_limits<int32_t>::max());
    // Unlike sqrt_sqw, this one rounds to nearest: 1.41 becomes 1 and 1.73 becomes 2.
    EXPECT_EQ(Math::sqrt(int32_t{2}), 1);
    EXPECT_EQ(Math::sqrt(int32_t{3}), 2);
    EXPECT_EQ(Math::sqrt(int32_t{-9}), 0);
    EXPECT_EQ(Math::sqrt(int64_t{1} << 62), int64_t{1} << 31); // would not fit an int32
}

TEST(KzJLibArith, RoundHalfAwayFromZeroAndSigns) {
    EXPECT_EQ(KzJLib::sisyagonyu(2.5f), 3);
    EXPECT_EQ(KzJLib::sisyagonyu(-2.5f), -3);
    EXPECT_EQ(KzJLib::sisyagonyu(2.49f), 2);
    EXPECT_EQ(KzJLib::sisyagonyu(-0.4f), 0);
    EXPECT_EQ(KzJLib::sisyagonyu(0.49999997f), 0); // f + 0.5 would round up to 1 in float
    // NaN and values outside int32 need defined results of their own, because a direct cast of
    // either to an integer is undefined behaviour in C++.
    EXPECT_EQ(KzJLib::sisyagonyu(std::nanf("")), 0);
    EXPECT_EQ(KzJLib::sisyagonyu(1e20), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(KzJLib::getSign(-7), -1);
    EXPECT_EQ(KzJLib::getSign(int64_t{0}), 0);
    // The floating-point versions treat a small band around zero as zero: 0.005 lies inside it,
    // 0.02 already outside.
    EXPECT_EQ(KzJLib::getSign(0.005f), 0);
    EXPECT_EQ(KzJLib::getSign(-0.02), -1);
    EXPECT_EQ(KzJLib::abs(-5), 5);
    EXPECT_EQ(KzJLib::abs(int64_t{-5}), 5);
}

TEST(KzJLibArith, GcdAndReduction) {
    // Two zeros give 1, so a caller can divide by the result without a check for zero.
    EXPECT_EQ(KzJLib::getGCD(0, 0), 1);
    EXPECT_EQ(KzJLib::getGCD(0, -6), 6);
    EXPECT_EQ(KzJLib::getGCD(-12, 18), 6);
    EXPECT_EQ(KzJLib::getGCD(int64_t{1} << 40, int64_t{3} << 38), int64_t{1} << 38);
    EXPECT_EQ(KzJLib::getGCD(V32{0, 0, 5}), 5); // not gcd(gcd(0, 0) = 1, 5)
    EXPECT_EQ(KzJLib::getGCD(V32{4, 6, 9}), 1);
    EXPECT_EQ(KzJLib::getGCD(V32{4, 6}), 2);

    struct Case {
        V32 in, out;
    };
    // The expected rows match division by the common divisor, signs kept, followed by cutting a
    // lone plan component to its sign. (2, 0, 4) becomes (1, 0, 2) and then (1, 0, 1); (5, -8, 0)
    // has divisor 1, so the 5 stays and -8 becomes -1.
    const Case cases[] = {
        {{3, 6, -9}, {1, 2, -3}}, {{6, -4}, {3, -2}},
        {{0, 0, 0}, {0, 0, 0}},   {{2, 0, 4}, {1, 0, 1}}, // along x: the gradient is ignored
        {{5, -8, 0}, {5, -1, 0}},                         // along y
        {{0, 0, -7}, {0, 0, -1}},
    };
    for (const Case& c : cases) {
        V32 v = c.in;
        EXPECT_EQ(KzJLib::reduction(v), c.out);
    }
    // The results are 2 for the same vector, 1 for the exact opposite and 0 for anything else. A
    // zero vector is also its own opposite, and equality wins there.
    EXPECT_EQ(KzJLib::compareVector(V32{1, 2, -3}, V32{1, 2, -3}), 2);
    EXPECT_EQ(KzJLib::compareVector(V32{1, 2, -3}, V32{-1, -2, 3}), 1);
    EXPECT_EQ(KzJLib::compareVector(V32{1, 2, -3}, V32{1, 2, 3}), 0);
    EXPECT_EQ(KzJLib::compareVector(V32{0, 0, 0}, V32{0, 0, 0}), 2);
}

// ---- vectors and lengths ---------------------------------------------------

TEST(KzJLibVectors, ScaleToLength2D) {
    // (3, 4) has length 5, so scaling to 10 doubles it. A negative length, as in the third call,
    // turns the vector round.
    EXPECT_EQ(KzJLib::getVector_Len(3, 4, 10), (V32{6, 8}));
    EXPECT_EQ(KzJLib::getVector_Len(0, -5, 2), (V32{0, -2}));
    EXPECT_EQ(KzJLib::getVector_Len(3, 4, -10), (V32{-6, -8}));
    EXPECT_EQ(KzJLib::getVector_Len(0, 0, 5), (V32{0, 0})); // no 0/0
    // y^2 * l^2 is far beyond 64 bits here.
    EXPECT_EQ(KzJLib::getVector_Len(300000, -400000, 1000000), (V32{600000, -800000}));
}

TEST(KzJLibVectors, ScaleToLength3DRounds) {
    EXPECT_EQ(KzJLib::getVector_Len(0, 3, 4, 10), (V32{0, 6, 8}));
    EXPECT_EQ(KzJLib::getVector_Len(1, 1, -1, 10), (V32{6, 6, -6})); // 5.77 rounds up
    EXPECT_EQ(KzJLib::getVector_Len(V32{0, 0, 0}, 10), (V32{0, 0, 0}));
    // c * l overflows 32 bits.
    EXPECT_EQ(KzJLib::getVector_Len(V32{0, 100000, 0}, 100000), (V32{0, 100000, 0}));
    // The vector is scaled to the given length before it is added. (3, 4) already has length 5 and
    // is added as it is; with 2.5 below it is halved to (1.5, 2), and the float result keeps the
    // fraction.
    EXPECT_EQ(KzJLib::addVector(V32{10, 10}, V32{3, 4}, 5), (V32{13, 14}));
    const std::vector<float> f = KzJLib::addVector_f(V32{10, 10}, V32{3, 4}, 2.5f);
    EXPECT_FLOAT_EQ(f[0], 11.5f);
    EXPECT_FLOAT_EQ(f[1], 12.0f);
}

TEST(KzJLibVectors, InPlaceAddAndSub) {
    V32 p{1, 2, 3};
    // With two vectors the first argument is changed in place, whereas the overload with three
    // scalars below returns a new vector.
    KzJLib::addVector(p, V32{10, 20, 30});
    EXPECT_EQ(p, (V32{11, 22, 33}));
    KzJLib::subVector(p, V32{1, 2, 3});
    EXPECT_EQ(p, (V32{10, 20, 30}));
    EXPECT_EQ(KzJLib::addVector(1, 2, 3, V32{1, 1, 1}), (V32{2, 3, 4}));
}

TEST(KzJLibVectors, Lengths) {
    EXPECT_EQ(KzJLib::getLength(0, 0, 3, 4), 5);
    EXPECT_EQ(KzJLib::getLength(1, 1, 1, 3, 4, 7), 7);
    EXPECT_EQ(KzJLib::getLength(0, 0, 1, 1), 1); // 1.41 rounds down
    // Differences wider than int32 and squares wider than int64 saturate.
    EXPECT_EQ(
        KzJLib::getLength(std::numeric_limits<int32_t>::min(), 0, std::numeric_limits<int32_t>::max(), 0),
        std::numeric_limits<int32_t>::max());
    EXPECT_FLOAT_EQ(KzJLib::getLength_f(0, 0, 1, 1), std::sqrt(2.0f));
    // The centre is computed in float, so the odd sums 0 + 3 and 1 + 4 keep their halves.
    const std::vector<float> c = KzJLib::getCenter(V32{0, 1}, V32{3, 4});
    EXPECT_FLOAT_EQ(c[0], 1.5f);
    EXPECT_FLOAT_EQ(c[1], 2.5f);
}

TEST(KzJLibVectors, CentredLineAndRectangles) {
    // The vector scaled to 10 is (6, 8), added to the centre for the first end and subtracted for
    // the second. The length is therefore half the line, which spans 20.
    EXPECT_EQ(KzJLib::getLine_CenterVectorLen(100, 200, 3, 4, 10), (V32{106, 208, 94, 192}));
    // Along x with width 4: corners two either side of the line.
    EXPECT_EQ(KzJLib::getPolygon_LineD(0, 0, 0, 10, 4), (V32{-2, 0, 2, 0, 2, 10, -2, 10}));
    // Diagonal, width 2: hy = hx = 0.707. y0 - hy is fractional, so fy = fx = 1:
    // yA = trunc(0.29) = 0, xB = 0, yB = trunc(0 + 1.41 + 0.5) = 1, xA = 1,
    // yD = trunc(10.29) = 10, xC = 10, yC = trunc(11.91) = 11, xD = 11.
    EXPECT_EQ(KzJLib::getPolygon_LineD(0, 0, 10, 10, 2), (V32{0, 1, 1, 0, 11, 10, 10, 11}));
    // Coinciding ends give no direction to set the width against, so there is no rectangle.
    EXPECT_TRUE(KzJLib::getPolygon_LineD(5, 5, 5, 5, 4).empty());
    // The centred line of (0, -1) scaled to 5 around (0, 5) is (0, 0)-(0, 10).
    EXPECT_EQ(KzJLib::getPolygon_CenterVectorLenD(0, 5, 0, -1, 5, 4), (V32{-2, 0, 2, 0, 2, 10, -2, 10}));
}

// ---- angles ----------------------------------------------------------------

TEST(KzJLibAngles, FullCircleAngle) {
    struct Case {
        float y, x, want;
    };
    const Case cases[] = {{0, 1, 0}, {1, 0, 90}, {0, -1, 180}, {-1, 0, 270}, {-1, 1, 315}, {1, -1, 135}};
    for (const Case& c : cases)
        EXPECT_NEAR(KzJLib::getAngleYX360f(c.y, c.x), c.want, 1e-3) << c.y << "," << c.x;
    // A zero vector has no direction; -1 lies outside the range of real angles and can be told
    // apart from 0.
    EXPECT_EQ(KzJLib::getAngleYX360f(0, 0), -1.0f);
    // A tiny negative y rounds acos to 0; the angle is 0, not 360.
    const float a = KzJLib::getAngleYX360f(-1.0f, 100000.0f);
    EXPECT_GE(a, 0.0f);
    EXPECT_LT(a, 360.0f);
    // Ratios that round just past 1 give a number, not NaN.
    for (int x = 1; x < 3000; x += 7)
        EXPECT_FALSE(std::isnan(KzJLib::getAngleYX360f(0.001f, float(x))));
}

TEST(KzJLibAngles, IntegerAngleIgnoresScale) {
    EXPECT_EQ(KzJLib::getAngleYX360(0, 5), 0);
    EXPECT_EQ(KzJLib::getAngleYX360(5, 0), 90);
    EXPECT_EQ(KzJLib::getAngleYX360(-3, 0), 270);
    EXPECT_EQ(KzJLib::getAngleYX360(0, 0), -1);
    // This and the next check compare one call with another, so they pin independence from scale
    // without fixing the angle itself.
    EXPECT_EQ(KzJLib::getAngleYX360(1000, 1000), KzJLib::getAngleYX360(1, 1));
    EXPECT_EQ(KzJLib::getAngleYX360(-4000, 3000), KzJLib::getAngleYX360(-4, 3));
    EXPECT_EQ(KzJLib::getAngleYX360(V32{7, 0, -2}), 180); // the plan part of (z, y, x)
}

TEST(KzJLibAngles, Atan2Angle) {
    EXPECT_EQ(KzJLib::getAngle(0, 5), 0.0f);
    // This family returns signed angles and gives 180 for a zero vector, not the -1 of
    // getAngleYX360, so the two are not interchangeable.
    EXPECT_EQ(KzJLib::getAngle(0, 0), 180.0f);
    EXPECT_EQ(KzJLib::getAngle(0, -3), 180.0f);
    EXPECT_NEAR(KzJLib::getAngle(5, 0), 90.0f, 1e-4);
    EXPECT_NEAR(KzJLib::getAngle(-5, 0), -90.0f, 1e-4);
    EXPECT_NEAR(KzJLib::getAngle(1, 1), 45.0f, 1e-4);
    // Two points are given, start before end: (10,10) to (10,5) is the vector (0, -5), which
    // points to 180.
    EXPECT_NEAR(KzJLib::getAngle(10, 10, 10, 5), 180.0f, 1e-4);
    EXPECT_NEAR(KzJLib::getAngle_f(-1.0f, -1.0f), -135.0f, 1e-4);
}

TEST(KzJLibAngles, Differences) {
    struct Case {
        // d360 is the shorter way round between two directions, 0 to 180. d90 treats them as
        // undirected lines, so it is the smaller of d360 and 180 - d360: 0 and 170 differ by 170
        // as directions but by 10 as lines.
        int32_t a, b, d360, d90;
    };
    const Case cases[] = {{10, 350, 20, 20}, {0, 180, 180, 0}, {-10, 10, 20, 20}, {720, 0, 0, 0},
                          {0, 170, 170, 10}, {0, 90, 90, 90},  {0, 100, 100, 80}, {10, 190, 180, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(KzJLib::diffAngle360(c.a, c.b), c.d360) << c.a << " " << c.b;
        EXPECT_EQ(KzJLib::diffAngle90(c.a, c.b), c.d90) << c.a << " " << c.b;
        EXPECT_FLOAT_EQ(KzJLib::diffAngle360(float(c.a), float(c.b)), float(c.d360));
        EXPECT_FLOAT_EQ(KzJLib::diffAngle90(float(c.a), float(c.b)), float(c.d90));
    }
}

TEST(KzJLibAngles, SixteenSectors) {
    // Sectors are 22.5 degrees wide and centred on their direction, so the first edge is at 11.25,
    // between 11 and 12. From 348.75 upwards the result is 16 and does not wrap to 0, so a table
    // indexed by it needs 17 entries.
    const int32_t in[] = {0, 11, 12, 33, 180, 348, 349, 359};
    const int32_t want[] = {0, 0, 1, 1, 8, 15, 16, 16};
    for (size_t i = 0; i < std::size(in); ++i)
        EXPECT_EQ(KzJLib::getAngle16from360(in[i]), want[i]) << in[i];
}

TEST(KzJLibAngles, FastMathInDegrees) {
    EXPECT_NEAR(FastMath::sin(90), 1.0f, 1e-6);
    EXPECT_NEAR(FastMath::cos(180), -1.0f, 1e-6);
    EXPECT_NEAR(FastMath::sin(30), 0.5f, 1e-6);
    // Arguments outside -1 to 1 are clamped, so a ratio that rounding pushed just past 1 gives an
    // angle and not NaN.
    EXPECT_EQ(FastMath::acos(1.0000001f), 0.0f);
    EXPECT_NEAR(FastMath::acos(-3.0f), 180.0f, 1e-4);
    EXPECT_NEAR(FastMath::asin(-2.0f), -90.0f, 1e-4);
    // The first argument is x and the second y, the reverse of std::atan2.
    EXPECT_NEAR(FastMath::atan2(0.0f, 1.0f), 90.0f, 1e-4); // the point x = 0, y = 1
    EXPECT_NEAR(FastMath::atan2(-1.0f, 0.0f), 180.0f, 1e-4);
    EXPECT_EQ(FastMath::abs(-2.5f), 2.5f);
    EXPECT_EQ(FastMath::sqrt(16.0f), 4.0f);
    EXPECT_EQ(FastMath::sqrt(-1.0f), 0.0f);
}

} // namespace
