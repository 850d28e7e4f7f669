#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "land/SmallWorld.h"
#include "land/SubLand.h"

namespace {

TEST_F(SmallWorld, DemandDecaysHourByHour) {
    const int32_t n = Block::index(1, 1);
    for (int i = 0; i < 64; ++i)
        mc.setMapTyp(8 + i % 8, 8 + i / 8, Map::kHouse1); // HP 64
    ASSERT_EQ(Block::getHP(n), 64);
    Block::setHIn(n, 100);
    Block::setOIn(n, 100); // OP 0
    const int32_t hin[] = {94, 89, 84, 79};
    const int32_t oin[] = {96, 92, 89, 86};
    for (int h = 0; h < 4; ++h) {
        mc.renewPassenger(5);
        EXPECT_EQ(Block::getHIn(n), hin[h]) << "hour " << h + 1;
        EXPECT_EQ(Block::getOIn(n), oin[h]) << "hour " << h + 1;
    }
    // Unused counters end at -1 and stay there.
    for (int h = 0; h < 200; ++h)
        mc.renewPassenger(5);
    EXPECT_EQ(Block::getHIn(n), -1);
    EXPECT_EQ(Block::getHOut(0), -1);
    // An empty block at -1 still has room for one traveller each way.
    EXPECT_EQ(Block::resHInRest(0), 1);
    EXPECT_EQ(Block::resOOutRest(0), 1);
    EXPECT_EQ(Block::resHInRest(n), 64 * 16 + 1);
}

// The hourly decay visits only the blocks that live; it must leave every
// block as a decay of all of them would, whatever woke or killed a block in
// between: counters written, points gained and lost, blocks dying and waking.
TEST_F(SmallWorld, DecayOfTheLiveBlocksMatchesADecayOfAll) {
    makeWorld(100, 256, 256); // 32 x 32 blocks
    const auto decayAll = [](std::vector<int16_t> c, const std::vector<int16_t>& p) {
        for (size_t j = 0; j < p.size(); ++j)
            for (size_t k = 2 * j; k < 2 * j + 2; ++k)
                c[k] = static_cast<int16_t>(std::max(c[k] - (c[k] >> 5) - ((p[j] >> 5) + 1), -1));
        return c;
    };
    uint32_t seed = 12345;
    const auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    for (int hour = 0; hour < 120; ++hour) {
        // A few blocks touched each hour; some get points, some lose them.
        for (int k = 0; k < 6; ++k) {
            const int32_t n = static_cast<int32_t>(next(static_cast<uint32_t>(Block::size())));
            switch (next(4)) {
            case 0:
                Block::addHIn(n, static_cast<int32_t>(next(300)));
                break;
            case 1:
                Block::setOOut(n, static_cast<int32_t>(next(50)) - 1);
                break;
            case 2:
                Block::addHP(n, static_cast<int32_t>(next(200)));
                break;
            default:
                Block::addOP(n, -Block::getOP(n));
                Block::addHP(n, -Block::getHP(n));
                break;
            }
        }
        const std::vector<int16_t> want = decayAll(Block::m_sw, Block::m_swaValue);
        Block::restore();
        ASSERT_EQ(Block::m_sw, want) << "hour " << hour;
        // The list holds every block that is not dead, in block order.
        const std::vector<int32_t>& live = Block::live();
        ASSERT_TRUE(std::is_sorted(live.begin(), live.end()));
        for (int32_t n = 0; n < Block::size(); ++n)
            ASSERT_TRUE(Block::isDead(n) || std::binary_search(live.begin(), live.end(), n))
                << "block " << n << " hour " << hour;
    }
    // An empty map's hour leaves no block to visit.
    makeWorld(100, 256, 256);
    Block::restore();
    EXPECT_TRUE(Block::live().empty());
}

TEST_F(SmallWorld, CountersSaturateOnSmallMeshes) {
    makeWorld(25, 32, 32); // one block of 1024 meshes
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 32; ++x)
            mc.setMapTyp(y, x, Map::kHouse1 + 11);
    EXPECT_EQ(Block::getHP(0), 12288);
    EXPECT_EQ(Block::resHInRest(0), 12288 * 16); // beyond int16
    Block::addHIn(0, 30000);
    Block::addHIn(0, 30000);
    EXPECT_EQ(Block::getHIn(0), 32767); // not wrapped to "nobody came"
    EXPECT_EQ(Block::resHInRest(0), 12288 * 16 - 32767);
}

TEST_F(SmallWorld, UnusedHouseDeclinesOnceADay) {
    makeWorld(100, 1, 1); // the random mesh is always (0, 0)
    mc.setMapTyp(0, 0, Map::kHouse1 + 1);
    mc.setMapVal_byx(0, 0, 10);
    mc.renewPassenger(3); // not midnight: decay only
    EXPECT_EQ(mc.getMapTyp(0, 0), Map::kHouse1 + 1);
    EXPECT_EQ(Block::getHIn(0), -1);
    mc.renewPassenger(0);
    EXPECT_EQ(mc.getMapTyp(0, 0), Map::kVacantLot);
    EXPECT_EQ(Block::getHP(0), 0);
    EXPECT_EQ(mc.getMapVal_byx(0, 0), 8);

    // An office goes the same way; a used house stays.
    mc.setMapTyp(0, 0, Map::kOffice1);
    mc.renewPassenger(0);
    EXPECT_EQ(mc.getMapTyp(0, 0), Map::kVacantLot);
    EXPECT_EQ(mc.getMapVal_byx(0, 0), 6);
    mc.setMapTyp(0, 0, Map::kHouse1);
    Block::setHIn(0, 100);
    mc.renewPassenger(0);
    EXPECT_EQ(mc.getMapTyp(0, 0), Map::kHouse1);
}

TEST_F(SmallWorld, JourneySlots) {
    const int32_t n = Block::index(2, 3);
    EXPECT_EQ(Block::getSlotH(n, 0), -1);
    // Setting a journey skips a slot; an empty result advances once.
    Block::setDestinationH(n, 40);
    EXPECT_EQ(Block::getDestinationIdxH(n), 2);
    Block::setDestinationH(n, -3); // cool-down mark
    EXPECT_EQ(Block::getDestinationIdxH(n), 3);
    // Reading advances only past a journey.
    Block::setDestinationIdxH(n, 0);
    EXPECT_EQ(Block::getDestinationH(n), 40);
    EXPECT_EQ(Block::getDestinationIdxH(n), 1);
    EXPECT_EQ(Block::getDestinationH(n), -1);
    EXPECT_EQ(Block::getDestinationIdxH(n), 1);
    EXPECT_EQ(Block::getDIO(n), 0);
    EXPECT_EQ(Block::getDestinationIdxO(n), 1);
    Block::setDestinationIdxO(n, 7);
    Block::incDIO(n);
    EXPECT_EQ(Block::getDestinationIdxO(n), 0);

    // First free slot, and nothing when all eight are used.
    Block::addDestinationO(2, 3, 11);
    Block::addDestinationO(2, 3, 12);
    EXPECT_EQ(Block::getSlotO(n, 0), 11);
    EXPECT_EQ(Block::getSlotO(n, 1), 12);
    for (int i = 0; i < 10; ++i)
        Block::addDestinationO(2, 3, 100 + i);
    EXPECT_EQ(Block::getSlotO(n, 7), 105);
    Block::addDestinationH(0, 0, 12);
    Block::addDestinationO(0, 1, 12);
    // Erasing clears every copy, in every block and both lists.
    Block::eraseDestiantion(12);
    EXPECT_EQ(Block::getSlotO(n, 1), -1);
    EXPECT_EQ(Block::getSlotH(0, 0), -1);
    EXPECT_EQ(Block::getSlotO(1, 0), -1);
    EXPECT_EQ(Block::getSlotO(n, 0), 11);
    Block::init_d();
    EXPECT_EQ(Block::getSlotO(n, 0), -1);
    EXPECT_EQ(Block::getDestinationIdxH(n), 0);
}

TEST(LandPrice, PerLevel) {
    const std::pair<int32_t, int64_t> cases[] = {{-1, 64}, {0, 64},  {1, 64},   {2, 66},   {3, 66},
                                                 {4, 69},  {16, 90}, {32, 128}, {64, 256}, {320, 65536}};
    for (const auto& [v, price] : cases)
        EXPECT_EQ(MainCanvas::getLandValue(v), price) << v;
    // Doubling every 32 levels, exactly at the multiples.
    for (int32_t v = 0; v <= 640; v += 32)
        EXPECT_EQ(MainCanvas::getLandValue(v), int64_t{64} << (v / 32)) << v;
    EXPECT_EQ(MainCanvas::pow_2_8(11), SubLand::pow_2_8(11));
    // Far levels stay positive and ordered instead of overflowing.
    EXPECT_EQ(MainCanvas::getLandValue(Block::kMaxLevel), int64_t{1} << 36);
    EXPECT_EQ(MainCanvas::getLandValue(32767), MainCanvas::getLandValue(Block::kMaxLevel));
    EXPECT_GT(SubLand::pow_2_8(10000), 0);
    EXPECT_GT(SubLand::pow_2_16(10001), 0);
    EXPECT_EQ(SubLand::pow_2(100), int64_t{1} << 62);
}

TEST_F(SmallWorld, LevelsAreCappedAndNeverNegative) {
    mc.setMapVal_byx(0, 0, 30001);
    EXPECT_EQ(mc.getMapVal_byx(0, 0), Block::kMaxLevel); // flag kept
    mc.setMapVal_byx(0, 0, 30000);
    EXPECT_EQ(mc.getMapVal_byx(0, 0), Block::kMaxLevel - 1);
    mc.setMapVal_byx(1, 1, 1);
    mc.addMapVal_byx(1, 1, -2); // would be -1: ignored
    EXPECT_EQ(mc.getMapVal_byx(1, 1), 1);
    mc.setMapVal_byx(1, 1, -5);
    EXPECT_EQ(mc.getMapVal_byx(1, 1), 1);
    EXPECT_EQ(mc.getMapVal_byx(8, 0), -1);
    EXPECT_EQ(mc.getLandValue_byx(8, 0), 64);
}

TEST_F(SmallWorld, CompanyLandIsBookedAtTheCurrentPrice) {
    mc.setMapTyp(8, 8, Map::kCompanyLand);
    mc.setMapTyp(9, 9, Map::kRailway);
    mc.setMapTyp(10, 10, Map::kStation);
    mc.setMapTyp(11, 11, Map::kHouse1); // not the company's
    mc.m_la[la::landBook] = 3 * 64;
    mc.setMapVal_byx(1, 1, 64);
    EXPECT_EQ(mc.m_la[la::landBook], 3 * 256);
    mc.setMapValBit_byx(1, 1, 1); // the flag is no price step
    EXPECT_EQ(mc.m_la[la::landBook], 3 * 256);
    mc.addMapVal_myx(12, 12, -32);
    EXPECT_EQ(mc.m_la[la::landBook], 3 * MainCanvas::getLandValue(33));
}

TEST_F(SmallWorld, LandValueSpreadsFromAFlaggedBlock) {
    mc.m_sba[sba::timeScale] = 6;
    mc.setMapVal_byx(3, 3, 11); // flagged
    mc.setMapVal_byx(3, 4, 20); // 20 > 11 + 6
    mc.checkMapVal_byx(3, 3);
    EXPECT_EQ(mc.getMapVal_byx(3, 3), 12);
    for (const auto& [by, bx] : {std::pair{4, 3}, {2, 3}, {3, 2}})
        EXPECT_EQ(mc.getMapVal_byx(by, bx), 1);
    EXPECT_EQ(mc.getMapVal_byx(3, 4), 21);
    // An unflagged block does nothing; a flagged one without a leader only
    // drops its flag.
    mc.checkMapVal_byx(3, 3);
    EXPECT_EQ(mc.getMapVal_byx(3, 3), 12);
    mc.checkMapVal_byx(3, 4);
    EXPECT_EQ(mc.getMapVal_byx(3, 4), 20);
    // The rise travels on: (2, 3) was flagged and (3, 3) is far ahead.
    mc.checkMapVal(2 * Sub::m_iBX + 3);
    EXPECT_EQ(mc.getMapVal_byx(2, 3), 2);
    // The neighbour queries at the map edge see the blocks inside only.
    mc.setMapVal_byx(0, 1, 9);
    EXPECT_EQ(mc.getNeiMapValMax_byx(0, 0), 9);
    EXPECT_DOUBLE_EQ(mc.getNeiMapValAvg_byx(0, 0), 4.5);
    EXPECT_EQ(mc.getNeiMapValMax_byx(7, 5), 0);
}

TEST_F(SmallWorld, PackedBlocksSurvive) {
    Block::setHIn(3, 77);
    Block::setDestinationIdxO(5, 6);
    mc.setMapVal_byx(2, 2, 41);
    Block::compress();
    Block::setHIn(3, 0);
    Block::setDestinationIdxO(5, 0);
    mc.setMapVal_byx(2, 2, 0);
    ASSERT_TRUE(Block::decompress());
    EXPECT_EQ(Block::getHIn(3), 77);
    EXPECT_EQ(Block::getDestinationIdxO(5), 6);
    EXPECT_EQ(mc.getMapVal_byx(2, 2), 41);
    EXPECT_TRUE(Block::m_swC.empty());
    Block::m_sbC = {1, 2};
    EXPECT_FALSE(Block::decompress());
    EXPECT_EQ(Block::getHIn(3), 77);
}

} // namespace
