/*
 * Drives the loop in real milliseconds through wm_timer, or in game milliseconds by calling
 * nextFrame directly, and checks how far the game clock moves. A tick turns the time since
 * m_dwCount into game time at the current speed, 64 to 1 at speed 7. A paint still pending holds
 * back the next unforced tick, so the tests paint between ticks. The step observer reports the
 * steps a frame is split into.
 */
#include "GameFixture.h"

#include <new>

namespace {

constexpr int64_t kHour = 3600000;
constexpr int64_t kStart = 7808400000LL; // year 1, April 1, 09:00

using GameLoop = GameFixture;

TEST_F(GameLoop, StartsTheGameAtNineOnAprilFirst) {
    EXPECT_EQ(mc.m_la[la::clock], kStart);
    EXPECT_EQ(mc.m_sba[sba::speed], 7);
    EXPECT_EQ(mc.m_sba[sba::tickPeriod], 16);
    for (int slot : {8, 9, 11, 12, 13})
        EXPECT_EQ(mc.m_sba[slot], 1) << slot;
}

TEST_F(GameLoop, TickAccountsWholePeriods) {
    struct Case {
        uint32_t elapsed;
        bool runs;
        uint32_t accounted;
    };
    // A period counts once no more than 1 ms of it is missing: 15 ms account 16, 14 ms account
    // none. Of 40 ms two periods are accounted, and the other 8 ms stay for a later tick.
    const Case cases[] = {
        {40, true, 32}, {15, true, 16}, {16, true, 16}, {14, false, 0}, {100, true, 96},
    };
    for (const Case& c : cases) {
        paintNow();
        const uint32_t mark = mc.m_dwCount = platform.now;
        platform.advance(c.elapsed);
        const int64_t clock = mc.m_la[la::clock];
        mc.wm_timer();
        EXPECT_EQ(mc.m_dwCount - mark, c.accounted) << c.elapsed;
        // Speed 7: 64 game milliseconds per real millisecond.
        EXPECT_EQ(mc.m_la[la::clock] - clock, int64_t{c.accounted} * 64) << c.elapsed;
        EXPECT_EQ(c.runs, c.accounted > 0);
    }
}

TEST_F(GameLoop, MarkAheadOfTheClockIsNotAWrap) {
    // A 15 ms tick accounts 16 ms, so the mark runs 1 ms ahead of the clock.
    mc.m_dwCount = platform.now;
    platform.advance(15);
    mc.wm_timer();
    paintNow();
    ASSERT_EQ(mc.m_dwCount, platform.now + 1);
    const int64_t clock = mc.m_la[la::clock];
    // now - m_dwCount is -1 here, which as uint32_t is 4294967295; taken as elapsed time it would
    // run into the one-second cap.
    mc.m_bForceNextFrame = 1;
    mc.wm_timer();
    EXPECT_EQ(mc.m_la[la::clock] - clock, 64)
        << "a forced tick in the same millisecond simulates 1 ms, not a second";
}

TEST_F(GameLoop, InputRunsTheTickDespiteAPendingPaint) {
    mc.m_bWaitingPaint = 1;
    const uint32_t mark = mc.m_dwCount = platform.now;
    platform.advance(40);
    mc.wm_timer();
    EXPECT_EQ(mc.m_dwCount, mark) << "without input the tick waits for the picture";
    // A forced tick accounts the exact 40 ms, where a timer tick would account 32.
    mc.m_bForceNextFrame = 1;
    mc.wm_timer();
    EXPECT_EQ(mc.m_dwCount - mark, 40u);
}

TEST_F(GameLoop, StallIsCappedAndDoesNotFreezeLaterTicks) {
    mc.m_dwCount = platform.now;
    platform.advance(5000);
    mc.m_dwPaintTime = platform.now; // the window kept painting
    int64_t clock = mc.m_la[la::clock];
    mc.wm_timer();
    paintNow();
    EXPECT_EQ(mc.m_la[la::clock] - clock, 1000 * 64) << "one tick simulates at most one second";

    // A backlog beyond the cap is dropped; the debt of the capped frame must
    // not stall the ticks that follow.
    mc.m_iNextCount = 1000;
    tickAndPaint(1000);
    clock = mc.m_la[la::clock];
    tickAndPaint(16);
    EXPECT_EQ(mc.m_la[la::clock] - clock, 16 * 64);
}

TEST_F(GameLoop, PausedGameKeepsNoBacklog) {
    mc.m_sba[sba::pause] = 2; // a window is open
    const int64_t clock = mc.m_la[la::clock];
    // 800 ms of real time pass here; kept as backlog, they would move the clock by 51200 ms on
    // resuming.
    for (int i = 0; i < 50; ++i)
        tickAndPaint(16);
    EXPECT_EQ(mc.m_la[la::clock], clock);
    EXPECT_EQ(mc.m_iNextCount, 0);
    paintNow(); // closing the window repaints
    mc.m_sba[sba::pause] = 0;
    tickAndPaint(16);
    EXPECT_EQ(mc.m_la[la::clock] - clock, 16 * 64) << "the clock resumes without a jump";
}

TEST_F(GameLoop, FrameYieldsWhenPaintingStarves) {
    mc.m_dwPaintTime = platform.now - 600;
    // Cleared first, so that the flag checked below can come only from the frame, which simulates
    // nothing when the last paint is 600 ms old.
    mc.m_bRepaint = 0;
    EXPECT_EQ(mc.nextFrame(10000, false), 0);
    EXPECT_TRUE(mc.m_bRepaint);
    EXPECT_EQ(mc.nextFrame(10000, true), 10000) << "set-up work ignores the guard";
}

TEST_F(GameLoop, StepsEndOnTheHourAtEverySpeed) {
    for (int speed = 1; speed <= 16; ++speed) {
        const int64_t from = kStart + kHour - 1000; // 09:59:59
        setClock(from);
        mc.m_sba[sba::speed] = static_cast<int8_t>(speed);
        int hours = 0;
        bool crossed = false;
        // The observer's clock is the one at the start of the step. From 09:59:59 the first step
        // may last at most 1000 ms, and hourDone must be true exactly when a step ends on the
        // hour.
        mc.m_stepObserver = [&](int64_t clock, int64_t step, bool hourDone) {
            const int64_t into = clock % kHour;
            if (into + step > kHour) crossed = true;
            if (hourDone != (into + step == kHour)) crossed = true;
            if (hourDone) ++hours;
        };
        // Slow speeds cross one hour, fast ones several.
        const int64_t target = speed < 8 ? kStart + kHour + 500 : kStart + 3 * kHour;
        for (int i = 0; i < 100000 && mc.m_la[la::clock] < target; ++i)
            tickAndPaint(16);
        mc.m_stepObserver = nullptr;
        EXPECT_FALSE(crossed) << "speed " << speed;
        EXPECT_GE(mc.m_la[la::clock], target) << "speed " << speed;
        EXPECT_EQ(hours, static_cast<int>(mc.m_la[la::clock] / kHour - from / kHour)) << "speed " << speed;
    }
}

TEST_F(GameLoop, FirstStepEndsExactlyOnTheHour) {
    setClock(kStart + 59 * 60000 + 30000);
    std::vector<std::pair<int64_t, bool>> steps;
    mc.m_stepObserver = [&](int64_t, int64_t step, bool hourDone) { steps.emplace_back(step, hourDone); };
    // From 09:59:30, two hours are split at 10:00 and 11:00 into 30 s, 60 min and 59 min 30 s. The
    // return value is the game time simulated.
    EXPECT_EQ(mc.nextFrame(2 * kHour, true), 2 * kHour);
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0], std::make_pair(int64_t{30000}, true));
    EXPECT_EQ(steps[1], std::make_pair(kHour, true));
    EXPECT_EQ(steps[2], std::make_pair(kHour - 30000, false));
    EXPECT_EQ(mc.m_la[la::clock], kStart + 3 * kHour - 30000);
}

TEST_F(GameLoop, TermCloseEndsTheFrameAtMidnight) {
    // March 31, 23:30 of year 1 -> the term closes at 00:00 of April 1.
    const int64_t april1Next = kStart - 9 * kHour + 365 * 24 * kHour;
    setClock(april1Next - kHour / 2);
    // Of the two hours asked for, only the 30 minutes up to midnight run; the caller learns from
    // the result that the rest is still open.
    EXPECT_EQ(mc.nextFrame(2 * kHour, true), kHour / 2);
    EXPECT_EQ(mc.m_la[la::clock], april1Next);
}

TEST_F(GameLoop, BankruptcyEndsTheGameAfterTheMessage) {
    // 5 means the bankruptcy is decided, 6 that the loop has carried it out. The wait of -1 keeps
    // the message, and with it state 15, until clearMsg.
    mc.m_iCapitalState = 5;
    tickAndPaint(16);
    EXPECT_EQ(mc.m_iCapitalState, 6);
    EXPECT_EQ(mc.m_sMsg.toUtf8(), "倒産しました");
    EXPECT_EQ(mc.m_iMsgWait, -1);
    tickAndPaint(16);
    EXPECT_EQ(mc.m_iState, 15) << "waits for the player to confirm";
    mc.clearMsg();
    tickAndPaint(16); // shows the cleared message first
    tickAndPaint(16);
    EXPECT_EQ(mc.m_iState, 2);
}

TEST_F(GameLoop, OutOfMemoryIsReportedAndTheLoopGoesOn) {
    bool thrown = false;
    // Only the first step throws, so the tick after the reported one can run normally with the
    // observer still set.
    mc.m_stepObserver = [&](int64_t, int64_t, bool) {
        if (!thrown) {
            thrown = true;
            throw std::bad_alloc();
        }
    };
    tickAndPaint(16);
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text,
              "メモリが足りませんよ～\n一度アプリを終了して下さいませ\nこのまま続行しないでね");
    EXPECT_EQ(mc.m_bWM_TIMER, 0);
    const int64_t clock = mc.m_la[la::clock];
    tickAndPaint(16);
    EXPECT_GT(mc.m_la[la::clock], clock);
}

TEST_F(GameLoop, YearEndPanelsFollowEachOther) {
    mc.m_bCStatus = 1;
    mc.m_iAccountWait = 20000;
    // 1250 ticks of 16 ms make up the 20000 ms of m_iAccountWait. The second run gives the account
    // panel the same time, after which both flags are 0.
    for (int i = 0; i < 1250; ++i)
        tickAndPaint(16);
    EXPECT_EQ(mc.m_bAccount, 1) << "after the status panel's 20 s the account panel shows";
    for (int i = 0; i < 1250; ++i)
        tickAndPaint(16);
    EXPECT_EQ(mc.m_bAccount, 0);
    EXPECT_EQ(mc.m_bCStatus, 0);
}

} // namespace
