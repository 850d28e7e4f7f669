#include <gtest/gtest.h>

#include <climits>

#include "finance/Depreciation.h"
#include "land/SmallWorld.h"

namespace {

class Accounts : public SmallWorld {
  protected:
    void SetUp() override {
        SmallWorld::SetUp();
        mc.m_iState = screen::game;
        mc.setFund(1000000);
        mc.clearMsg();
    }
    // Assets are the month-end snapshots; put the whole total in one.
    void setAssets(int64_t a) {
        mc.m_la[la::trainsBookMonthEnd] = a;
        mc.m_la[la::stationsBookMonthEnd] = mc.m_la[la::landBookMonthEnd] = mc.m_la[la::trackBookMonthEnd] =
            0;
    }
    std::string msg() const { return mc.m_sMsg.toUtf8(); }
};

TEST_F(Accounts, EquityRatioAndCapitalStateBoundaries) {
    struct Case {
        int64_t cash, assets;
        int32_t ratio, state;
    };
    const Case cases[] = {
        {0, 0, 100, 0},     {5, 1000, 100, 0}, {-50, 100, 50, 0},      {-70, 100, 30, 0}, {-71, 100, 29, 1},
        {-80, 100, 20, 1},  {-81, 100, 19, 2}, {-90, 100, 10, 2},      {-91, 100, 9, 3},  {-100, 100, 0, 3},
        {-101, 100, -1, 4}, {-1, 0, 0, 4},     {-5000, 100, -4900, 4},
    };
    for (const auto& c : cases) {
        mc.m_la[la::funds] = c.cash;
        setAssets(c.assets);
        EXPECT_EQ(mc.getEquityRatio(), c.ratio) << c.cash << " / " << c.assets;
        EXPECT_EQ(mc.getCapitalState(), c.state) << c.cash << " / " << c.assets;
    }
    // Products of large figures do not wrap.
    mc.m_la[la::funds] = -(INT64_MAX / 2);
    setAssets(INT64_MAX / 2 + 1000);
    EXPECT_EQ(mc.getEquityRatio(), 0);
}

TEST_F(Accounts, CapitalStateMessageOnlyWhenItChanges) {
    setAssets(100);
    mc.setFund(-80);
    EXPECT_EQ(mc.m_iCapitalState, 1);
    EXPECT_EQ(msg(), "自己資本比率30%未満");
    EXPECT_EQ(mc.m_iMsgWait, 3000);
    mc.clearMsg();
    mc.setFund(-75);
    EXPECT_EQ(msg(), "");
    mc.setFund(-101);
    EXPECT_EQ(msg(), "債務超過！！！");
    mc.setFund(10);
    EXPECT_EQ(msg(), "自己資本比率30%以上");
    EXPECT_EQ(mc.m_iCapitalState, 0);
}

TEST_F(Accounts, CostsAreCoveredByCashPlusAssets) {
    mc.m_la[la::funds] = 300;
    setAssets(700);
    EXPECT_TRUE(mc.checkCost(1000));
    EXPECT_EQ(msg(), "");
    EXPECT_FALSE(mc.checkCost(1001));
    EXPECT_EQ(msg(), "資金が足りません");
    EXPECT_EQ(mc.m_iMsgWait, 2000);
    EXPECT_EQ(mc.m_la[la::funds], 300); // nothing charged
}

TEST_F(Accounts, LargePurchaseKeepsTheCountersSound) {
    // 99 cars of the dearest type on a big map's starting capital.
    const int64_t price = 14336437500LL;
    mc.setFund(40960000000LL);
    mc.addFund(-price);
    EXPECT_EQ(mc.m_la[la::funds], 40960000000LL - price);
    for (int i : {6, 7, 8}) {
        EXPECT_EQ(mc.getAccount(i), price);
        EXPECT_EQ(mc.m_sdwa[i], INT32_MAX); // the saved slot saturates
    }
    EXPECT_EQ(mc.m_laFundWnd[3], -price); // today's profit
    EXPECT_EQ(mc.m_laFundWnd[5], price);
    mc.addFund(2500);
    EXPECT_EQ(mc.getAccount(0), 2500);
    mc.rolloverDay();
    EXPECT_EQ(mc.getAccount(9), price);
    EXPECT_EQ(mc.getAccount(6), 0);
    EXPECT_EQ(mc.getAccount(3), 2500);
    // A slot written from outside (a new game clears them) is taken as is.
    mc.m_sdwa[sdwa::expensesMonth] = 0;
    EXPECT_EQ(mc.getAccount(7), 0);
    mc.m_sdwa[sdwa::expensesTerm] = 1234;
    mc.resyncAccounts();
    EXPECT_EQ(mc.getAccount(8), 1234);
}

TEST_F(Accounts, FundPanelFollowsThePeriod) {
    mc.addFund(500);
    mc.addFund(-200);
    mc.rolloverDay();
    mc.addFund(50);
    for (int32_t u = 0; u < 3; ++u) {
        mc.m_sba[sba::balancePeriod] = static_cast<int8_t>(u);
        mc.setFund();
        mc.putBalanceName();
        EXPECT_EQ(mc.m_laFundWnd[0], mc.m_la[la::funds]);
        EXPECT_EQ(mc.m_laFundWnd[4], u == 0 ? 50 : 550);
        EXPECT_EQ(mc.m_laFundWnd[2], u == 0 ? 300 : 0);
        EXPECT_EQ(mc.m_saBalanceName[0].byteLength(), 19);
    }
    EXPECT_EQ(mc.m_saBalanceName[1].toUtf8(), "今期利益           ");
    mc.m_sba[sba::balancePeriod] = 0;
    mc.putBalanceName();
    EXPECT_EQ(mc.m_saBalanceName[0].toUtf8(), "前日利益           ");
    EXPECT_EQ(mc.m_saBalanceName[3].toUtf8(), "本日費用           ");
}

TEST(Depreciation, FortyYearItem) {
    const std::pair<int32_t, int64_t> cases[] = {{0, 400000}, {1, 399167}, {12, 390000}, {240, 200000},
                                                 {479, 834},  {480, 0},    {481, 0}};
    for (const auto& [m, v] : cases) {
        EXPECT_EQ(straightLineValue(400000, 40, m), v) << m;
        EXPECT_EQ(Sub::getAssets(400000, 15, 15 + m, 40), v) << m;
    }
    EXPECT_EQ(straightLineValue(1000, 13, 157), 0);
    EXPECT_EQ(straightLineValue(1000, 0, 0), 1000); // no division by a zero life
}

TEST_F(Accounts, InterestOnDebtTruncates) {
    mc.m_iBeforeYear = 1;
    mc.setFund(-150);
    mc.rolloverMonth(4);
    EXPECT_EQ(mc.m_la[la::funds], -151);
    EXPECT_EQ(mc.m_la[la::termExpenses], 1);
    mc.setFund(-99);
    mc.rolloverMonth(5);
    EXPECT_EQ(mc.m_la[la::funds], -99 - mc.m_la[la::tax]);
    EXPECT_EQ(mc.m_la[la::termExpenses], 1);
}

TEST_F(Accounts, TermCloseAndTaxPayment) {
    mc.m_iBeforeYear = 1;
    mc.setFund(2000000);
    mc.m_lAssetsT = 600000;
    mc.m_la[la::stationsBook] = 400000;
    mc.m_la[la::termFares] = 500000;    // fares
    mc.m_la[la::termExpenses] = 200000; // deductible expense
    mc.setAccount(2, 700);
    mc.setAccount(8, 300);
    EXPECT_FALSE(mc.rolloverMonth(2));
    EXPECT_TRUE(mc.rolloverMonth(3));
    EXPECT_EQ(mc.getAssets(), 1000000);
    EXPECT_EQ(mc.m_la[la::tax], 14000 + 120000); // 1.4 % of assets + 40 % of 300,000
    const int64_t tax[5] = {1000000, 14000, 300000, 120000, 134000};
    const int64_t income[3] = {500000, 200000, 300000};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(mc.m_laAccountTax[i], tax[i]);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(mc.m_laStatusIncome[i], income[i]);
    EXPECT_EQ(mc.m_laStatusAssets[0], 600000);
    EXPECT_EQ(mc.m_laStatusAssets[4], 1000000);
    EXPECT_EQ(mc.m_la[la::termFares], 0);
    EXPECT_EQ(mc.m_la[la::termExpenses], 0);
    EXPECT_EQ(mc.getAccount(5), 700);
    EXPECT_EQ(mc.getAccount(11), 300);
    EXPECT_EQ(mc.getAccount(2), 0);
    EXPECT_EQ(mc.m_bCStatus, 1);
    EXPECT_EQ(mc.m_iAccountWait, 20000);

    mc.rolloverMonth(4);
    EXPECT_EQ(mc.m_la[la::funds], 2000000);
    mc.rolloverMonth(5); // end of May: the tax is paid
    EXPECT_EQ(mc.m_la[la::funds], 2000000 - 134000);
    EXPECT_EQ(mc.getAccount(7), 134000);
    EXPECT_EQ(mc.m_la[la::termExpenses], 0); // tax is no deductible expense

    // A loss pays property tax only.
    mc.m_la[la::termExpenses] = 50;
    mc.rolloverMonth(3);
    EXPECT_EQ(mc.m_la[la::tax], 14000);
    EXPECT_EQ(mc.m_laAccountTax[2], 0);
}

TEST_F(Accounts, BankruptcyOnlyWithALossAtTheTermEnd) {
    mc.m_iBeforeYear = 1;
    mc.m_lAssetsT = 100;
    mc.rolloverMonth(1); // snapshot: assets 100
    // Over-indebted but profitable: survives.
    mc.setFund(-1000);
    ASSERT_EQ(mc.m_iCapitalState, 4);
    mc.m_la[la::termFares] = 100;
    mc.m_la[la::termExpenses] = 0;
    mc.rolloverMonth(3);
    EXPECT_EQ(mc.m_iCapitalState, 4);
    // A loss below 10 % equity but not over-indebted: survives.
    mc.setFund(-95);
    ASSERT_EQ(mc.m_iCapitalState, 3);
    mc.m_la[la::termExpenses] = 500;
    mc.rolloverMonth(3);
    EXPECT_EQ(mc.m_iCapitalState, 3);
    // Over-indebted with a loss (interest alone makes one): bankrupt.
    mc.setFund(-1000);
    mc.rolloverMonth(3);
    EXPECT_EQ(mc.m_iCapitalState, 5);
}

TEST_F(Accounts, DecidedBankruptcyStands) {
    mc.m_iBeforeYear = 1;
    mc.setFund(-1000); // assets 0: over-indebted
    mc.rolloverMonth(3);
    ASSERT_EQ(mc.m_iCapitalState, 5);
    // A payment before the loop carries it out does not undo it ...
    mc.addFund(5000000);
    EXPECT_EQ(mc.m_iCapitalState, 5);
    // ... nor does saving and loading: the state is re-evaluated from the
    // saved figures and the settings slot.
    mc.m_iCapitalState = 0;
    mc.setFund();
    EXPECT_EQ(mc.m_iCapitalState, 5);
    mc.m_iCapitalState = 6; // carried out by the game loop
    mc.setFund();
    EXPECT_EQ(mc.m_iCapitalState, 6);
    // A new world starts clean.
    mc.createMap(Sub::m_iBY, Sub::m_iBX);
    EXPECT_EQ(mc.m_iCapitalState, 0);
    EXPECT_EQ(mc.m_sba[MainCanvas::kPendingBankruptcy], 0);
}

TEST_F(Accounts, StageClearAtAMillion) {
    mc.m_sba[sba::stage] = 2;
    mc.m_sba[sba::bestStageCleared] = 1;
    setAssets(400000);
    mc.setFund(599999);
    EXPECT_EQ(mc.m_iState, 15);
    mc.addFund(1);
    EXPECT_EQ(mc.m_iState, 16);
    EXPECT_EQ(msg(), "ステージ2クリア！");
    EXPECT_EQ(mc.m_iMsgWait, -1);
    EXPECT_EQ(mc.m_sba[sba::bestStageCleared], 2);
    // Free play and non-running states have no target.
    mc.m_iState = screen::game;
    mc.m_sba[sba::stage] = 0;
    mc.setFund(5000000);
    EXPECT_EQ(mc.m_iState, 15);
    mc.m_sba[sba::stage] = 3;
    mc.m_iState = screen::preparing;
    mc.setFund(5000000);
    EXPECT_EQ(mc.m_iState, 14);
    EXPECT_EQ(mc.m_sba[sba::bestStageCleared], 2);
}

TEST(ConstructionCost, HouseAndOfficeLevels) {
    EXPECT_EQ(MainCanvas::getConstructionCost(25), 1000);
    EXPECT_EQ(MainCanvas::getConstructionCost(27), 8000);
    EXPECT_EQ(MainCanvas::getConstructionCost(36), 13312000);
    EXPECT_EQ(MainCanvas::getConstructionCost(37), 1000);
    EXPECT_EQ(MainCanvas::getConstructionCost(48), 13312000);
    for (int t : {-1, 0, 4, 8, 23, 24, 49})
        EXPECT_EQ(MainCanvas::getConstructionCost(t), -1) << t;
}

TEST_F(Accounts, LandUnderNewTrack) {
    mc.setMapVal_byx(0, 0, 64); // 256 per mesh in block (0, 0)
    mc.setMapTyp(1, 1, Map::kCompanyLand);
    mc.setMapTyp(1, 2, Map::kRailway, -1);
    mc.setMapTyp(1, 3, Map::kHouse1 + 2);
    mc.setMapTyp(1, 4, Map::kRoad + 5);
    mc.setMapTyp(1, 5, Map::kForest);
    const int64_t cash = mc.m_la[la::funds];
    EXPECT_EQ(mc.getPrice(1, 1), 0);
    EXPECT_EQ(mc.getPrice(1, 3), 256 + 8000);
    EXPECT_EQ(mc.getPrice(1, 5), 356);
    EXPECT_EQ(mc.getPrice(1, 6), 256);
    EXPECT_EQ(mc.getCostBuyGround({1, 1, 1, 3, 1, 6}), 8512);

    // Land the company holds costs nothing and books nothing.
    mc.buyTochi(std::vector<int32_t>{1, 1, 1, 2}, false);
    EXPECT_EQ(mc.m_la[la::funds], cash);
    EXPECT_EQ(mc.m_la[la::landBook], 0);
    EXPECT_EQ(mc.m_la[la::termExpenses], 0);
    EXPECT_EQ(mc.getMapTyp(1, 1), Map::kRailway);

    // A level-3 house: land price booked, the compensation is expense.
    mc.buyTochi(std::vector<int32_t>{1, 3, 1, 4, 1, 5}, false);
    EXPECT_EQ(mc.m_la[la::landBook], 256 + 256);
    EXPECT_EQ(mc.m_la[la::termExpenses], 8000 + 100);
    EXPECT_EQ(mc.m_la[la::funds], cash - 8256 - 356);
    EXPECT_EQ(Block::getHP(0, 0), 0);
    EXPECT_EQ(mc.getMapTyp(1, 3), Map::kRailway);
    EXPECT_EQ(mc.getMapIdx(1, 3), -1);
    EXPECT_EQ(mc.getMapTyp(1, 4), Map::kRoad + 5); // roads are never bought
    // A cutting's land.
    mc.buyTochi(std::vector<int32_t>{2, 2}, true);
    EXPECT_EQ(mc.getMapTyp(2, 2), Map::kCutting);
}

TEST_F(Accounts, LandRectangles) {
    // Rows 10..12, columns 10..14, all in block (1, 1) at level 0 (64).
    mc.setMapTyp(10, 10, Map::kRiver);
    mc.setMapTyp(10, 11, Map::kRoad);
    mc.setMapTyp(10, 12, Map::kCompanyLand);
    mc.setMapTyp(10, 13, Map::kHouse1);
    mc.setMapTyp(10, 14, Map::kCutting);
    mc.setMapTyp(11, 10, Map::kSea);
    mc.setMapTyp(11, 11, Map::kStation);
    mc.setMapTyp(11, 12, Map::kRailway, -1);
    // The rest (7 meshes) are rice fields.
    const int64_t cash = mc.m_la[la::funds];
    std::vector<int32_t> taken;
    const int64_t cost = mc.selectRegion(12, 14, 10, 10, -1, &taken);
    EXPECT_EQ(cost, 8 * 64 + 1000); // 7 fields and the house
    EXPECT_EQ(taken.size(), 16u);
    EXPECT_EQ(mc.m_la[la::funds], cash); // a preview changes nothing

    EXPECT_EQ(mc.buyTochi(10, 10, 12, 14), cost);
    EXPECT_EQ(mc.m_la[la::funds], cash - cost);
    EXPECT_EQ(mc.m_la[la::landBook], 8 * 64);
    EXPECT_EQ(mc.m_la[la::termExpenses], 1000);
    EXPECT_EQ(mc.getMapTyp(10, 13), Map::kCompanyLand);
    EXPECT_EQ(Block::getHP(1, 1), 0);
    // Water, roads, cuttings, railway and station land stay what they are.
    EXPECT_EQ(mc.getMapTyp(10, 10), Map::kRiver);
    EXPECT_EQ(mc.getMapTyp(10, 11), Map::kRoad);
    EXPECT_EQ(mc.getMapTyp(10, 14), Map::kCutting);
    EXPECT_EQ(mc.getMapTyp(11, 10), Map::kSea);
    EXPECT_EQ(mc.getMapTyp(11, 11), Map::kStation);
    EXPECT_EQ(mc.getMapTyp(11, 12), Map::kRailway);

    // Previews of sale and railway-land removal, then the sale: 95 %.
    EXPECT_EQ(mc.selectRegion(10, 10, 12, 14, -2), 9 * 64);
    EXPECT_EQ(mc.selectRegion(10, 10, 12, 14, -10), 20);
    const int64_t before = mc.m_la[la::funds];
    EXPECT_EQ(mc.sellTochi(12, 10, 10, 14), 9 * 64 * 95 / 100);
    EXPECT_EQ(mc.m_la[la::funds], before + 547);
    EXPECT_EQ(mc.m_la[la::landBook], 8 * 64 - 9 * 64); // the old company mesh was never booked here
    EXPECT_EQ(mc.m_la[la::termExpenses], 1000 + (576 - 547));
    EXPECT_EQ(mc.getMapTyp(10, 12), Map::kVacantLot);

    // The terrain tool collects water and open land.
    taken.clear();
    EXPECT_EQ(mc.selectRegion(10, 10, 12, 10, -20, &taken), 0);
    EXPECT_EQ(taken, (std::vector<int32_t>{10, 10, 12, 10})); // not the sea
}

TEST_F(Accounts, SelectionMarksFollowTheRectangleInThe3DView) {
    mc.m_sba[sba::viewMode] = 2;
    mc.selectRegion(0, 0, 1, 1, -1);
    EXPECT_EQ(mc.m_sbaSelectRegion[Map::meshIndex(1, 1)], 1);
    mc.selectRegion(5, 5, 5, 5, -1);
    EXPECT_EQ(mc.m_sbaSelectRegion[Map::meshIndex(1, 1)], 0);
    EXPECT_EQ(mc.m_sbaSelectRegion[Map::meshIndex(5, 5)], 1);
    mc.clearSelectRegion();
    EXPECT_EQ(mc.m_sbaSelectRegion[Map::meshIndex(5, 5)], 0);
    // Corners beyond the map are clipped to it.
    EXPECT_EQ(mc.selectRegion(-5, -5, 100, 100, -1), 64 * 48 * 64);
}

TEST_F(Accounts, RunningCostsMoveInWholeUnits) {
    mc.m_la[la::runningCost] = 300000 * 7 + 12345;
    const int64_t cash = mc.m_la[la::funds];
    mc.payRunningCost();
    EXPECT_EQ(mc.m_la[la::funds], cash - 7);
    EXPECT_EQ(mc.m_la[la::termExpenses], 7);
    EXPECT_EQ(mc.m_la[la::runningCost], 12345);
    mc.buyAssetsL(640);
    EXPECT_EQ(mc.m_la[la::landBook], 640);
    EXPECT_EQ(mc.m_la[la::funds], cash - 647);
}

} // namespace
