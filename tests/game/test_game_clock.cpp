/*
 * Checks how the game clock, a count of game milliseconds, becomes texts, ten-minute slots and
 * calendar closings, and how speed, pause and time scale change. setClock forgets the previous
 * calendar position before putDT runs, so placing the clock closes nothing. A closing shows only
 * when a later putDT, called directly or by the running loop, finds a new day or month.
 */
#include "GameFixture.h"

#include "game/Sub.h"

#include <algorithm>

namespace {

constexpr int64_t kHour = 3600000;
constexpr int64_t kDay = 24 * kHour;
// January to March plus 9 hours: 90 * 86400000 + 32400000, so clock 0 is January 1 of year 1.
constexpr int64_t kStart = 7808400000LL; // year 1, April 1, 09:00

using GameClock = GameFixture;

TEST_F(GameClock, DateAndTimeWindowsAtTheStart) {
    mc.m_iFontSize = 16; // 768 * 2 / 16 = 96 characters: the widest form
    setClock(kStart);
    EXPECT_EQ(mc.m_sWndDate.toUtf8(), " 1年 4月 1日");
    EXPECT_EQ(mc.m_sWndTime.toUtf8(), "09:00:00.0");
    mc.m_iFontSize = 64; // 24 characters
    EXPECT_EQ(mc.getTimeString(kStart + 1234).toUtf8(), "09:00:01");
    mc.m_iFontSize = 96; // 16 characters
    EXPECT_EQ(mc.getTimeString(kStart).toUtf8(), "09:00");
    EXPECT_EQ(mc.getDateTime().toUtf8(), "00010401090000");
}

TEST_F(GameClock, MonthCounterTexts) {
    // The counter is year * 12 + month - 1: 15 leaves a remainder of 3, so April; 21 leaves 9, so
    // October.
    EXPECT_EQ(MainCanvas::getStringYM(15).toUtf8(), "  1年 4月");
    EXPECT_EQ(MainCanvas::getStringYM(21).toUtf8(), "  1年10月");
    setClock(kStart);
    EXPECT_EQ(mc.getYM(), 15);
}

TEST_F(GameClock, SlotsOfTheDayAndWeek) {
    setClock(kStart);
    EXPECT_EQ(mc.getDiaTime(), 54); // 09:00 is the 54th ten-minute slot
    EXPECT_EQ(Sub::getDiaIndex(), 54);
    // One millisecond before 0 must wrap to the end of the day and of the week, where a plain %
    // would leave -1: 86399999 / 600000 = 143.
    mc.m_la[la::clock] = -1;
    EXPECT_EQ(mc.getDiaTime(), 143) << "a clock before the epoch still gives a slot of the day";
    EXPECT_EQ(mc.getDiaRecordTime(), 604800000LL - 1);
}

TEST_F(GameClock, SpeedLimitsAndMessages) {
    mc.m_sba[sba::speed] = 16;
    mc.clearMsg();
    mc.upSpeed();
    EXPECT_EQ(mc.m_sba[sba::speed], 16);
    EXPECT_EQ(mc.m_iMsgWait, 0) << "nothing is shown at the top speed";
    mc.downSpeed();
    EXPECT_EQ(mc.m_sba[sba::speed], 15);
    EXPECT_EQ(mc.m_sMsg.toUtf8(), "ゲームスピード:15");
    EXPECT_EQ(mc.m_iMsgWait, 500);
    mc.m_sba[sba::speed] = 1;
    mc.clearMsg();
    mc.downSpeed();
    EXPECT_EQ(mc.m_sba[sba::speed], 1);
    EXPECT_EQ(mc.m_iMsgWait, 0);
}

TEST_F(GameClock, StopAndResume) {
    struct Case {
        int8_t before, after;
        const char* msg;
    };
    // Only 0 and 1 swap. 2 and 3 keep their value and show no message, so the toggle cannot resume
    // a game held by an open window (2).
    for (const Case& c : {Case{0, 1, "停止"}, Case{1, 0, "再開"}, Case{2, 2, ""}, Case{3, 3, ""}}) {
        mc.m_sba[sba::pause] = c.before;
        mc.clearMsg();
        mc.changeStop();
        EXPECT_EQ(mc.m_sba[sba::pause], c.after);
        EXPECT_EQ(mc.m_sMsg.toUtf8(), c.msg);
    }
}

TEST_F(GameClock, TimeScaleFactor) {
    for (int s = 1; s <= 6; ++s) {
        mc.m_sba[sba::timeScale] = static_cast<int8_t>(s);
        mc.initTimeScale();
        EXPECT_EQ(mc.m_iTimeSc, 1000 << (6 - s));
    }
    mc.m_sba[sba::timeScale] = 15; // a damaged setting must not give a zero factor
    mc.initTimeScale();
    EXPECT_EQ(mc.m_iTimeSc, 1000);
}

TEST_F(GameClock, FirstUpdateAfterAStartClosesNothing) {
    // A previous game left markers of another day and month.
    mc.m_iBeforeDay = 17;
    mc.m_iBeforeMonth = 9;
    mc.m_sdwa[sdwa::incomeDay] = 500;
    // Without this, putDT would compare April 1 with the markers 17 and 9 and close a day and a
    // month of the other game.
    mc.clearCalendarMarkers();
    mc.m_la[la::clock] = kStart;
    EXPECT_FALSE(mc.putDT());
    EXPECT_EQ(mc.m_sdwa[sdwa::incomeDay], 500) << "no day was closed";
    EXPECT_EQ(mc.m_iBeforeDay, 1);
    EXPECT_EQ(mc.m_iBeforeMonth, 4);
}

TEST_F(GameClock, TermClosesOnTheUpdateAtMidnightOfAprilFirst) {
    const int64_t april1Next = kStart - 9 * kHour + 365 * kDay;
    // Leaves the markers on March 31, so the calls below have a date to compare with. Once the
    // call at midnight has moved them to April 1, the one an hour later finds no change.
    setClock(april1Next - kHour);
    mc.m_la[la::clock] = april1Next - 1;
    EXPECT_FALSE(mc.putDT());
    mc.m_la[la::clock] = april1Next;
    EXPECT_TRUE(mc.putDT()) << "the March month ends and with it the term";
    mc.m_la[la::clock] = april1Next + kHour;
    EXPECT_FALSE(mc.putDT());
}

TEST(SubRandom, PermutationIsAPermutation) {
    auto a = Sub::RND_getAry(50);
    std::vector<int32_t> sorted = a;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(sorted[i], i);
    EXPECT_TRUE(Sub::RND_getAry(0).empty());
}

} // namespace

namespace {

TEST_F(GameClock, DayAndMonthCloseExactlyAtMidnight) {
    // April 30, 23:00 of year 1: the next midnight closes a day and a month.
    const int64_t may1 = kStart - 9 * kHour + 30 * kDay;
    setClock(may1 - kHour);
    mc.addFund(500);
    std::vector<int64_t> boundaries;
    // Account 3 is yesterday's income, so it reads 500 only once the day has closed. The first
    // clock value recorded here is therefore the hour boundary at which that happened.
    mc.m_stepObserver = [&](int64_t, int64_t, bool hourDone) {
        if (hourDone && mc.getAccount(3) == 500) boundaries.push_back(mc.m_la[la::clock]);
    };
    mc.m_sba[sba::speed] = 16;
    for (int i = 0; i < 100 && mc.m_la[la::clock] < may1 + kHour; ++i)
        tickAndPaint(16);
    mc.m_stepObserver = nullptr;
    ASSERT_FALSE(boundaries.empty());
    EXPECT_EQ(boundaries.front(), may1) << "the day's income moved to yesterday at 00:00, not later";
    EXPECT_EQ(mc.getAccount(0), 0);
    EXPECT_EQ(mc.getAccount(4), 500) << "the month's income moved to last month";
    EXPECT_EQ(mc.getAccount(1), 0);
}

} // namespace
