/*
 * Exercises the table that manages records spread over parallel vectors, then a packed copy of a
 * vector and a list of waiting travellers. The record table owns no data: it grows and fills
 * vectors held by the caller, and a record counts as free as long as its key element carries the
 * free mark. Allocating therefore only finds a slot, and the caller takes it by writing the key.
 */
#include "base/RecordTable.h"

#include <gtest/gtest.h>

namespace {

// A table in the shape of most game tables: an int16 key with free mark -1,
// a plain column and a strided column with its own fill.
struct Things {
    std::vector<int16_t> key;
    std::vector<int32_t> value;
    std::vector<int8_t> slots; // 3 per record, fill 2
    // The table works on the vectors above, so they are declared first and exist when it is built.
    // The last argument is the cap of 4 records.
    RecordTable table{key, 1, 0, RecordTable::FreeRule::Equals, int16_t{-1}, int16_t{-1}, 4};
    Things() { table.column(value).column(slots, 3, int8_t{2}); }

    // Writing the key is what takes the slot; without it the next allocate would return the same
    // index. At the cap the negative answer is passed on and nothing is written.
    int32_t add(int16_t k, int32_t v) {
        const int32_t i = table.allocate();
        if (i < 0) return i;
        key[i] = k;
        value[i] = v;
        return i;
    }
};

TEST(RecordTable, EmptyTableAndLowestFreeReuse) {
    Things t;
    EXPECT_EQ(t.table.size(), 0);
    EXPECT_EQ(t.table.count(), 0);
    EXPECT_FALSE(t.table.isValid(0));

    EXPECT_EQ(t.add(7, 70), 0);
    EXPECT_TRUE(t.table.remove(0));
    EXPECT_EQ(t.add(8, 80), 0) << "a removed slot is reused first";
    EXPECT_EQ(t.table.size(), 1);

    EXPECT_EQ(t.add(9, 90), 1);
    EXPECT_EQ(t.add(10, 100), 2);
    // Removing from the middle leaves a hole: size stays 3 while count drops to 2, and the next
    // add fills index 1 without moving record 2.
    t.table.remove(1);
    EXPECT_EQ(t.table.count(), 2);
    EXPECT_EQ(t.table.size(), 3);
    EXPECT_EQ(t.add(11, 110), 1);
    EXPECT_EQ(t.value[2], 100) << "other records keep their index and fields";
}

TEST(RecordTable, ValidityOutsideTheSlots) {
    Things t;
    t.add(1, 1);
    t.add(2, 2);
    for (int32_t n : {-1, -2, 2, 3, 1 << 20})
        EXPECT_FALSE(t.table.isValid(n)) << n;
    EXPECT_FALSE(t.table.remove(-1));
    EXPECT_FALSE(t.table.remove(2));
    EXPECT_EQ(t.table.count(), 2) << "an out-of-range removal changes nothing";
}

TEST(RecordTable, CapRefusesAndKeepsRecords) {
    Things t;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(t.add(static_cast<int16_t>(i), i), i);
    EXPECT_EQ(t.add(5, 5), -1);
    EXPECT_EQ(t.table.size(), 4);
    // A resize past the cap is refused whole, not trimmed to the 4 records that would fit.
    EXPECT_FALSE(t.table.resize(5));
    EXPECT_EQ(t.table.size(), 4);
    t.table.remove(2);
    EXPECT_EQ(t.add(6, 6), 2) << "a freed slot below the cap is still usable";
}

TEST(RecordTable, GrowthFillsOnlyNewElements) {
    Things t;
    t.add(1, 5);
    t.slots[0] = 9;
    ASSERT_TRUE(t.table.resize(3));
    // Three records of three slots make 9 elements. Record 1 starts at slots[3], the first one
    // that growth had to fill, while the 9 written to record 0 survives.
    EXPECT_EQ(t.slots.size(), 9u);
    EXPECT_EQ(t.slots[0], 9);
    EXPECT_EQ(t.slots[3], 2);
    EXPECT_EQ(t.key[2], -1) << "new slots carry the free mark";
    EXPECT_EQ(t.table.count(), 1);

    ASSERT_TRUE(t.table.resizeAuto(2));
    EXPECT_EQ(t.table.size(), 3) << "resizeAuto never shrinks";
    ASSERT_TRUE(t.table.resize(1));
    EXPECT_EQ(t.table.size(), 1);
    EXPECT_EQ(t.value[0], 5);
}

TEST(RecordTable, StridedKeyWithMarkInLaterElement) {
    // Routes: five int16 per record, free when the fifth holds 32767.
    std::vector<int16_t> sw;
    RecordTable table{sw, 5, 4, RecordTable::FreeRule::Equals, int16_t{32767}, int16_t{32767}};
    ASSERT_EQ(table.allocate(), 0);
    for (int k = 0; k < 5; ++k)
        sw[k] = static_cast<int16_t>(k);
    // The fifth element now holds 4 and not 32767, so the record counts as taken.
    EXPECT_TRUE(table.isValid(0));
    EXPECT_EQ(table.allocate(), 1);
    EXPECT_FALSE(table.isValid(1)) << "allocated but not yet written";
    EXPECT_EQ(table.allocate(), 1) << "an unwritten slot is still the lowest free one";
    table.remove(0);
    EXPECT_EQ(sw[4], 32767);
    EXPECT_EQ(sw[0], 0) << "removal writes only the mark";
}

TEST(RecordTable, NegativeRuleAndRescanAfterDirectWrites) {
    std::vector<int16_t> key;
    RecordTable table{key, 1, 0, RecordTable::FreeRule::Negative, int16_t{-1}, int16_t{-1}};
    // allocate may grow key, but it has returned before the element is looked up, so the write
    // lands in the grown vector.
    for (int i = 0; i < 5; ++i)
        key[table.allocate()] = static_cast<int16_t>(i);
    key[1] = -7; // freed by code that writes keys itself, as a load does
    // The table did not see the direct write, so it has to look through the keys again. Under the
    // Negative rule -7 is as free as -1.
    table.rescan();
    EXPECT_EQ(table.lowestFree(), 1);
}

TEST(PackedShadow, CompressDecompressAndFree) {
    std::vector<int16_t> live{1, 2, 3};
    auto pack = [](const std::vector<int16_t>& v) {
        std::vector<int16_t> r(v.rbegin(), v.rend());
        return r;
    };
    // Reversing twice restores the order, so one function serves both ways. The plus sign turns
    // the lambda into a plain function pointer.
    PackedShadow<int16_t> shadow(live, +pack, +pack);
    shadow.compress();
    EXPECT_EQ(shadow.packed, (std::vector<int16_t>{3, 2, 1}));
    // Emptied first, so the values found afterwards can come only from the packed copy.
    live.clear();
    shadow.decompress();
    EXPECT_EQ(live, (std::vector<int16_t>{1, 2, 3}));
    EXPECT_TRUE(shadow.packed.empty());
}

} // namespace

#include "stations/WaitingRide.h"

namespace {

TEST(WaitingRide, FreeEntriesAreReusedAndTheLastMatchIsRemoved) {
    WaitingRide w;
    EXPECT_EQ(w.getNum({}), 0);
    w.addTraveler(4);
    w.addTraveler(7);
    w.addTraveler(4);
    w.delTraveler(4);
    EXPECT_EQ(w.m_swT, (std::vector<int16_t>{4, 7, -1})) << "the entry nearest the end goes";
    w.addTraveler(9);
    EXPECT_EQ(w.m_swT, (std::vector<int16_t>{4, 7, 9}));
    // Nobody numbered 5 is waiting, so the list keeps its three entries.
    w.delTraveler(5);
    EXPECT_EQ(w.size(), 3);

    // The entries are indexes into people: 4, 7 and 9 give 3 + 5 + 2 = 10.
    std::vector<int16_t> people(10, 0);
    people[4] = 3;
    people[7] = 5;
    people[9] = 2;
    EXPECT_EQ(w.getNum(people), 10);
    w.clearTraveler();
    EXPECT_EQ(w.size(), 0);
    EXPECT_EQ(w.getNum(people), 0);
}

} // namespace
