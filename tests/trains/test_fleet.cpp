// The catalogue, buying, selling, names, values and placing.
#include "TrainWorld.h"

namespace {

using Fleet = TrainWorld;

TEST_F(Fleet, CataloguePricesAndColours) {
    // Prices are per car and indexed by train type, so later tests can take their sums from here:
    // type 3 costs 140000 a car.
    const int64_t prices[12] = {50000,  70000,   100000,  140000,   237500,   400000,
                                800000, 1902500, 4525000, 12800000, 43052500, 144812500};
    const int32_t colours[12] = {0x0099AA, 0x0099FF, 0x00FFAA, 0x00FFFF, 0x7F9955, 0x7F99AA,
                                 0x7FFF55, 0x7FFFAA, 0xFF9900, 0xFF9955, 0xFFFF00, 0xFFFF55};
    for (int32_t t = 0; t < 12; ++t) {
        EXPECT_EQ(Train::getPrice(t), prices[t]) << t;
        EXPECT_EQ(Train::m_BuyColor[t], colours[t]) << t;
    }
}

TEST_F(Fleet, BuyNameCapacityAndSell) {
    mc.m_iBeforeYear = 1;
    mc.m_iBeforeMonth = 4;
    const int64_t funds = mc.m_la[la::funds];
    const int32_t ti = buy(3, 8);
    ASSERT_GE(ti, 0);
    // Eight cars of type 3 cost 8 * 140000 = 1120000; the same sum leaves the funds and enters the
    // train assets.
    EXPECT_EQ(mc.m_la[la::funds], funds - 8 * 140000);
    EXPECT_EQ(mc.m_lAssetsT, 8 * 140000);
    EXPECT_TRUE(Train::isNonPlacement(ti));
    EXPECT_EQ(Train_rs::count(), 8);
    // Capacity is 100 per car, whatever the price paid.
    EXPECT_EQ(Train::getCapacity(ti), 800);
    EXPECT_EQ(Train::getName(ti, 5).toUtf8(), "車両1"); // the first 5 of 7 bytes
    // Lengths count a Japanese character as two bytes, so two of them and a digit make 2 + 2 + 1 =
    // 5.
    EXPECT_EQ(Train::getName(ti, 5).byteLength(), 5);
    // An index with no train gives a name of blanks padded to the requested width.
    EXPECT_EQ(Train::getName(99, 5).toUtf8(), "     ");
    mc.renameTrain(ti, J_String::fromUtf8("あいうえおかきくけこ")); // 20 bytes
    // Only nine of the ten two-byte characters fit into 18 bytes.
    EXPECT_EQ(Train::getName(ti, 18).toUtf8(), "あいうえおかきくけ");
    // The same number cannot be bought twice.
    EXPECT_FALSE(mc.buyTrain_main(0, 1, Train::m_n[ti]));
    // Selling returns 80 % of the book value, frees the number and the cars.
    const int64_t v = Train::getValue(ti, mc.getYM());
    // The balances are read before the sale, as is the book value above, because selling removes
    // the train.
    const int64_t before = mc.m_la[la::funds], expense = mc.m_la[la::termExpenses];
    mc.sellTrain(ti);
    EXPECT_EQ(mc.m_la[la::funds], before + v * 8 / 10);
    // The unrecovered part is booked as an expense. Writing it as v - v * 8 / 10 keeps the integer
    // remainder there, so both parts add up to v.
    EXPECT_EQ(mc.m_la[la::termExpenses], expense + v - v * 8 / 10);
    EXPECT_EQ(Train::count(), 0);
    EXPECT_EQ(Train_rs::count(), 0);
    // The freed index 0 is handed out again.
    EXPECT_EQ(buy(0, 2), 0);
    EXPECT_EQ(Train_rs::count(), 2);
}

TEST_F(Fleet, PassengersUpTo255Percent) {
    const int32_t ti = buy(0, 1);
    EXPECT_EQ(Train::addPassenger(ti, 250), 250);
    // The return value is the number that got on: 250 are aboard and the limit for one car is 255,
    // so 5 of the 100 fit.
    EXPECT_EQ(Train::addPassenger(ti, 100), 5);
    EXPECT_EQ(Train::addPassenger(ti, 1), 0);
    EXPECT_EQ(Train::getTakeRate(ti), 255);
}

TEST_F(Fleet, BookValueOverThirteenYears) {
    const int32_t ti = buy(3, 1);
    const int32_t gym = Train::getGYM(ti);
    EXPECT_EQ(Train::getValue(ti, gym), 140000);
    // The value falls in a straight line over 156 months, so half is left after 78.
    EXPECT_EQ(Train::getValue(ti, gym + 78), 70000);
    EXPECT_EQ(Train::getValue(ti, gym + 156), 0);
    // Past the end the value stays at zero and does not turn negative.
    EXPECT_EQ(Train::getValue(ti, gym + 200), 0);
}

TEST_F(Fleet, FleetCapAndFunds) {
    Train::m_max = 3;
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_GE(buy(0, 1), 0);
    const int64_t funds = mc.m_la[la::funds];
    EXPECT_FALSE(mc.buyTrain_main(0, 1, 50));
    EXPECT_EQ(mc.m_la[la::funds], funds);
    // The cap is lifted so that the next refusal can only come from the empty funds.
    Train::m_max = 1000;
    mc.setFund(0);
    EXPECT_FALSE(mc.buyTrain_main(11, 99, 60));
    EXPECT_EQ(mc.m_la[la::funds], 0);
}

TEST_F(Fleet, CarsStopWhereASaveCanHoldThem) {
    // Enough money that only the car count can refuse a purchase.
    mc.setFund(int64_t{1} << 50);
    // 330 trains of 99 cars: 32 670 cars.
    for (int32_t i = 0; i < 330; ++i)
        ASSERT_TRUE(mc.buyTrain_main(0, 99, i)) << i;
    const int64_t funds = mc.m_la[la::funds];
    // 32670 + 98 = 32768 is one car over the limit, while 97 more reach exactly 32767.
    EXPECT_FALSE(mc.buyTrain_main(0, 98, 500));
    EXPECT_EQ(mc.m_la[la::funds], funds);
    EXPECT_EQ(mc.m_sMsg.toUtf8(), "車両数の上限です");
    EXPECT_TRUE(mc.buyTrain_main(0, 97, 501));
    EXPECT_EQ(Train_rs::count(), Train_rs::kMaxCars);
    // Selling makes room again.
    mc.sellTrain(Train::toIndex(0));
    // The sold train gave back 99 places, so another 99 cars fill the limit again.
    EXPECT_TRUE(mc.buyTrain_main(0, 99, 502));
}

TEST_F(Fleet, PlacingChargesOnlyOnSuccessAndHoldsEverySection) {
    // Two segments of different classes: two sections.
    const int32_t a = rail(11, 1000, 1000, 1000, 1300);
    const int32_t b = rail(12, 1000, 1300, 1000, 3000);
    ASSERT_NE(Rail::m_iHS[a], Rail::m_iHS[b]);
    const int32_t ti = buy(0, 3);
    mc.m_sdwa[sdwa::cursorZ] = kZ;
    mc.m_sdwa[sdwa::cursorRY] = 1000;
    const int64_t funds = mc.m_la[la::funds];
    // So close to the end of the line the cars would hang over it.
    mc.m_sdwa[sdwa::cursorRX] = 1100;
    // The head would be at 1199 and the tail 598 dm behind it at 601, before the line starts at
    // 1000.
    EXPECT_FALSE(mc.placeTrain(ti, 0, 1));
    EXPECT_EQ(mc.m_la[la::funds], funds);
    EXPECT_TRUE(Train::isNonPlacement(ti));
    mc.m_sdwa[sdwa::cursorRX] = 1700;
    ASSERT_TRUE(mc.placeTrain(ti, 0, 1));
    EXPECT_EQ(mc.m_la[la::funds], funds - 500);
    // Head 99 dm ahead of the cursor; the cars reach back onto segment a.
    EXPECT_EQ(Train::headRP(ti), int64_t{3000 - 1700 - 99} * kUm);
    EXPECT_EQ(Heisoku::m_ti[Rail::m_iHS[a]], ti);
    EXPECT_EQ(Heisoku::m_ti[Rail::m_iHS[b]], ti);
    // The car points must be brought up to date before they are read.
    Train::syncCars(ti);
    const int32_t last = Train::m_re[ti];
    EXPECT_EQ(Train_rs::m_ari[last * 2 + 1], a | Rail::kRev);
    // The tail is at 1799 - 598 = 1201, which leaves 99 dm to the joint at 1300.
    EXPECT_EQ(Train_rs::m_arp[last * 2 + 1], int64_t{1300 - (1700 + 99 - 598)} * kUm);
    // A second train on a held section is refused.
    const int32_t t2 = buy(0, 1);
    // This spot is well ahead of the first train, so the refusal comes from the shared section and
    // not from touching cars.
    mc.m_sdwa[sdwa::cursorRX] = 2800;
    EXPECT_FALSE(mc.placeTrain(t2, 0, 1));
    // Off the track, everything is released.
    mc.removeTrainFromTrack(ti);
    EXPECT_EQ(Heisoku::m_ti[Rail::m_iHS[a]], -1);
    EXPECT_EQ(Heisoku::m_ti[Rail::m_iHS[b]], -1);
    EXPECT_TRUE(mc.placeTrain(t2, 0, 1));
}

TEST_F(Fleet, SplitUnderATrainKeepsItsPosition) {
    const int32_t a = rail(11, 1000, 1000, 1000, 3000);
    const int32_t ti = buy(0, 2);
    ASSERT_TRUE(Train::setRail(ti, kZ, 1000, 2500, 0, 1));
    Train::syncCars(ti);
    std::vector<std::vector<int32_t>> before;
    // World positions are kept, since the rail numbers and distances along them may change with
    // the split.
    for (int32_t rs : Train_rs::getAllRS(Train::m_rs[ti]))
        for (int j = 0; j < 2; ++j)
            before.push_back(
                Rail::getPosRZYX(Train_rs::m_ari[rs * 2 + j], Train_rs::um2cm(Train_rs::m_arp[rs * 2 + j])));
    // Cut between the two cars, then turn the far half round.
    const int32_t m = Rail::division(a, kZ, 1000, 2300);
    ASSERT_GE(m, 0);
    // Turning the new half swaps its ends, so directions and distances stored for the train on it
    // have to be converted too.
    Rail::reverse(m);
    ASSERT_TRUE(Train::isArrange(ti));
    Train::syncCars(ti);
    size_t k = 0;
    for (int32_t rs : Train_rs::getAllRS(Train::m_rs[ti]))
        for (int j = 0; j < 2; ++j) {
            // Cars and their two points are visited in the same order as before, so k pairs each
            // point with its old position.
            EXPECT_EQ(
                Rail::getPosRZYX(Train_rs::m_ari[rs * 2 + j], Train_rs::um2cm(Train_rs::m_arp[rs * 2 + j])),
                before[k])
                << k;
            ++k;
        }
    // The mask drops the direction bit, leaving the rail number: the front is now on the new half,
    // the rear still on the old one.
    EXPECT_EQ(Train_rs::m_ari[Train::m_rs[ti] * 2] & Rail::kMask, m);
    EXPECT_EQ(Train_rs::m_ari[Train::m_re[ti] * 2 + 1] & Rail::kMask, a);
}

} // namespace
