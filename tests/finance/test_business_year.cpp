// A whole business term on a small world, driven by the simulation frame:
// daily upkeep, monthly depreciation, the March close with its tax, and the
// payment at the end of May.
#include <gtest/gtest.h>

#include <algorithm>

#include "land/SmallWorld.h"

namespace {

// Two stations and a yard with one station building; one train bought for
// 1,000,000 (13 years) and station assets of 400,000 (40 years), both in the
// first month of the game.
int g_resets[3];
int g_rolls;
int32_t twoStations() {
    return 2;
}
int32_t oneYard() {
    return 1;
}
int32_t oneBuilding() {
    return 1;
}
int64_t trainValue(int32_t ym) {
    return Sub::getAssets(1000000, 15, ym, 13);
}
int64_t stationValue(int32_t ym) {
    return Sub::getAssets(400000, 15, ym, 40);
}
void resetIncome(int32_t period) {
    ++g_resets[period];
}
void rollCounts() {
    ++g_rolls;
}

constexpr int64_t kDay = 86400000;
constexpr int64_t kApril1Year2 = 7776000000LL + 365 * kDay; // 00:00
constexpr int64_t kJune1Year2 = kApril1Year2 + 61 * kDay;

class BusinessYear : public SmallWorld {
  protected:
    void SetUp() override {
        SmallWorld::SetUp();
        std::fill(std::begin(g_resets), std::end(g_resets), 0);
        g_rolls = 0;
        mc.m_accountLinks = {twoStations,  oneYard,     oneBuilding, trainValue,
                             stationValue, resetIncome, rollCounts};
        mc.m_la[la::clock] = 7808400000LL; // year 1, April 1, 09:00
        mc.clearCalendarMarkers();
        mc.putDT();
        mc.m_iState = screen::game;
        mc.setFund(1000000);
        mc.m_lAssetsT = 1000000;
        mc.m_la[la::stationsBook] = 400000;
    }
    // Runs the frame up to the clock value t; returns how many terms closed.
    int runUntil(int64_t t) {
        int closes = 0;
        while (mc.m_la[la::clock] < t) {
            mc.m_bCStatus = 0;
            const int32_t done = mc.nextFrame(std::min<int64_t>(t - mc.m_la[la::clock], kDay), true);
            if (mc.m_bCStatus) ++closes;
            if (done <= 0) break;
        }
        return closes;
    }
};

TEST_F(BusinessYear, TermClosesOnAprilFirstAndTaxIsPaidInJune) {
    EXPECT_EQ(runUntil(kApril1Year2 - 1), 0);
    // Just before midnight of March 31: 364 days of upkeep and eleven months
    // of depreciation.
    EXPECT_EQ(mc.m_la[la::termExpenses], 364 * 72 + 1000000 * 11 / 156 + 400000 * 11 / 480);
    EXPECT_EQ(runUntil(kApril1Year2 + 3600000), 1);

    // 365 days of upkeep (20 per station, 2 per yard, 30 per building),
    // twelve months of depreciation, no fares, no interest.
    const int64_t upkeep = 365 * 72;
    const int64_t fleet = 1000000 - 1000000 * 12 / 156;
    const int64_t stations = 400000 - 400000 * 12 / 480;
    EXPECT_EQ(mc.m_laStatusIncome[0], 0);
    EXPECT_EQ(mc.m_laStatusIncome[1], upkeep + (1000000 - fleet) + (400000 - stations));
    EXPECT_EQ(mc.m_laStatusIncome[2], -mc.m_laStatusIncome[1]);
    EXPECT_EQ(mc.m_laStatusAssets[0], fleet);
    EXPECT_EQ(mc.m_laStatusAssets[1], stations);
    EXPECT_EQ(mc.m_laStatusAssets[4], fleet + stations);
    EXPECT_EQ(mc.m_la[la::tax], (fleet + stations) * 14 / 1000); // property tax only: a loss
    EXPECT_EQ(mc.m_la[la::funds], 1000000 - upkeep);
    EXPECT_EQ(mc.m_la[la::termFares], 0);
    EXPECT_EQ(mc.m_la[la::termExpenses], 0);
    EXPECT_EQ(mc.getAccount(11), upkeep); // last term's expense
    EXPECT_EQ(mc.getAccount(5), 0);
    EXPECT_EQ(g_resets[0], 365);
    EXPECT_EQ(g_resets[1], 12);
    EXPECT_EQ(g_resets[2], 1);
    EXPECT_EQ(g_rolls, 12);
    EXPECT_EQ(mc.m_iCapitalState, 0); // a loss without debt is no bankruptcy

    const int64_t tax = mc.m_la[la::tax];
    const int64_t cashAfterClose = mc.m_la[la::funds];
    EXPECT_EQ(runUntil(kJune1Year2 + 3600000), 0);
    EXPECT_EQ(mc.m_la[la::funds], cashAfterClose - 61 * 72 - tax);
    // June 1: the day's upkeep belongs to May's month counter, the tax to
    // June's.
    EXPECT_EQ(mc.getAccount(10), 31 * 72);
    EXPECT_EQ(mc.getAccount(7), tax);
    EXPECT_EQ(mc.getAccount(6), 72 + tax);
    EXPECT_EQ(mc.getAccount(9), 72);
}

} // namespace
