/*
 * Drives a MainCanvas on a MemoryPlatform through boot, new games, a stage change and a viewer
 * start, then checks the resulting funds, clock, view settings and map. The tests supply time
 * themselves by advancing the platform and calling wm_timer, and they follow progress through
 * m_iState. Boot leaves state 0 only once a window size is set; prepareNewGame then precedes the
 * switch to screen::preparing, and further ticks bring the game to state 15.
 */
#include "game/MainCanvas.h"
#include "platform/MemoryPlatform.h"

#include <gtest/gtest.h>

namespace {

// In milliseconds: 90 days (January to March, 31 + 28 + 31) make 7776000000, and 9 hours add
// 32400000.
constexpr int64_t kStart = 7808400000LL;

// Starts a new game the way the menus do and returns once it runs.
struct NewGame {
    // Must stay above mc, which is constructed from it; members are built in this order and
    // destroyed in reverse.
    MemoryPlatform platform;
    MainCanvas mc{platform};
    NewGame(int stage, int mesh, int map, bool emptyLand) {
        mc._wm_size(432, 768);
        // The cap of 10 ticks turns a stuck boot into a failed check instead of an endless loop.
        for (int i = 0; i < 10 && mc.m_iState < screen::title; ++i)
            tick();
        mc.m_sba[sba::stage] = static_cast<int8_t>(stage);
        // ASSERT_TRUE cannot be used in a constructor, so a refusal is recorded here and the
        // set-up carries on.
        EXPECT_TRUE(mc.prepareNewGame(mesh, map, emptyLand));
        mc.m_iState = screen::preparing;
        for (int i = 0; i < 10 && mc.m_iState == screen::preparing; ++i)
            tick();
    }
    void tick() {
        platform.advance(16);
        mc.wm_timer();
        if (mc.beginPaint()) mc.endPaint();
    }
};

TEST(GameSetup, StartingFundsByModeAndMap) {
    struct Case {
        int stage, mesh, map;
        bool empty;
        int64_t funds;
    };
    const Case cases[] = {
        {0, 100, 256, true, 10000000},                               // empty land
        {0, 100, 256, false, 1000000},                               // free mode
        {0, 50, 512, false, 2000000},  {1, 100, 256, false, 100000}, // after the scenario pre-run
        {2, 100, 256, false, -200000},
    };
    for (const Case& c : cases) {
        NewGame g(c.stage, c.mesh, c.map, c.empty);
        ASSERT_EQ(g.mc.m_iState, 15);
        EXPECT_EQ(g.mc.m_la[la::funds], c.funds) << c.stage << " " << c.mesh << " " << c.map;
        EXPECT_EQ(g.mc.m_la[la::clock], kStart) << "every game starts at 09:00 on April 1 of year 1";
    }
}

TEST(GameSetup, NewGameDefaults) {
    NewGame g(0, 100, 256, false);
    EXPECT_EQ(g.mc.m_sba[sba::speed], 7);
    EXPECT_EQ(g.mc.m_sba[sba::pause], 0);
    EXPECT_EQ(g.mc.m_swa[swa::zoom], 12);
    EXPECT_EQ(g.mc.m_swa[swa::heading], 315);
    EXPECT_EQ(g.mc.BuyTrainClr[0], 0xFFFFFF);
    // Works out to 0xDD3355: 0xFFFFFF less 0x222200 is 0xDDDDFF, less 0xAAAA.
    EXPECT_EQ(g.mc.BuyTrainClr[46], 0xFFFFFF - 1 * 0x222200 - 0 * 0x220022 - 5 * 0x2222);
    EXPECT_EQ(g.mc.m_sdwa[sdwa::centreRY], 100 * g.mc.m_swa[swa::cursorY]);
    EXPECT_EQ(g.mc.m_la[la::focusFineY], int64_t{g.mc.m_sdwa[sdwa::centreRY]} * 1000);
}

TEST(GameSetup, ContinuingWithoutASaveStaysOnTheTitle) {
    MemoryPlatform platform;
    MainCanvas mc(platform);
    mc._wm_size(432, 768);
    for (int i = 0; i < 10 && mc.m_iState < screen::title; ++i) {
        platform.advance(16);
        mc.wm_timer();
    }
    mc.m_bStartContinue = true;
    // Leaving the title state first means the 2 expected below must come from startGame itself.
    mc.m_iState = screen::preparing;
    mc.startGame(false);
    EXPECT_EQ(mc.m_iState, 2);
    EXPECT_EQ(mc.m_sMsg.toUtf8(), "データがありません");
    EXPECT_EQ(mc.m_iMsgWait, -1);
}

TEST(GameSetup, BootWaitsForAWindowSize) {
    MemoryPlatform platform;
    MainCanvas mc(platform);
    for (int i = 0; i < 3; ++i) {
        platform.advance(16);
        mc.wm_timer();
    }
    EXPECT_EQ(mc.m_iState, 0) << "boot retries while the window has no size";
    mc._wm_size(432, 768);
    platform.advance(16);
    mc.wm_timer();
    EXPECT_EQ(mc.m_iState, 2);
}

} // namespace

namespace {

TEST(GameSetup, NextStageStartsOnFreshLandEvenWhenStopped) {
    NewGame g(1, 100, 256, false);
    ASSERT_EQ(g.mc.m_iState, 15);
    g.mc.m_sba[sba::pause] = 1; // the player had stopped the clock
    // No tick follows, so startNextStage has to finish the pre-run and reach state 15 before it
    // returns.
    g.mc.startNextStage();
    EXPECT_EQ(g.mc.m_sba[sba::stage], 2);
    EXPECT_EQ(g.mc.m_la[la::clock], kStart) << "the pre-run reached April 1 instead of hanging";
    EXPECT_EQ(g.mc.m_la[la::funds], -200000);
    EXPECT_EQ(g.mc.m_iState, 15);
}

TEST(GameSetup, ScenarioUsesTheFixedMap) {
    MemoryPlatform platform;
    MainCanvas mc(platform);
    // Differs from the expected 100, so the check fails unless startScenario overwrites it.
    mc.m_swa[swa::meshSize] = 50;
    mc.startScenario(3);
    EXPECT_EQ(mc.m_sba[sba::stage], 3);
    EXPECT_EQ(mc.m_iState, 14);
    EXPECT_EQ(mc.m_swa[swa::meshSize], 100);
    EXPECT_EQ(mc.m_swa[swa::mapHeight], 256);
    EXPECT_EQ(mc.m_swa[swa::mapWidth], 256);
}

} // namespace

#include "land/Building.h"
#include "land/Map.h"

namespace {

TEST(GameSetup, ViewerStartScattersTheTown) {
    MemoryPlatform platform;
    MainCanvas mc(platform);
    // NewGame does not fit here, as its constructor runs the boot before a caller could set the
    // start file.
    mc.setStartFile("", "", "terrain.xml");
    mc._wm_size(432, 768);
    for (int i = 0; i < 10 && mc.m_iState < screen::title; ++i) {
        platform.advance(16);
        mc.wm_timer();
    }
    ASSERT_TRUE(mc.prepareNewGame(100, 256, true));
    mc.m_iState = screen::preparing;
    for (int i = 0; i < 10 && mc.m_iState == screen::preparing; ++i) {
        platform.advance(16);
        mc.wm_timer();
        if (mc.beginPaint()) mc.endPaint();
    }
    ASSERT_EQ(mc.m_iState, 15);
    EXPECT_EQ(mc.m_b3DView, 1);
    EXPECT_EQ(mc.m_swa[swa::zoom], 10);
    EXPECT_EQ(mc.m_sba[sba::showStationNames], 0);
    int low = 0, any = 0;
    for (int32_t y = 0; y < Map::m_my; ++y)
        for (int32_t x = 0; x < Map::m_mx; ++x) {
            const int32_t t = Map::getTyp(y, x);
            // Houses are 25 to 36 and offices 37 to 48, by level 1 to 12, so 25, 26, 37 and 38 are
            // levels 1 and 2.
            if (t >= 25 && t <= 48) ++any;
            if (t == 25 || t == 26 || t == 37 || t == 38) ++low;
        }
    // 328 houses and offices of level 1 or 2 and 14 of any level; a later
    // one may land on an earlier one's mesh.
    EXPECT_LE(any, 328 + 14);
    // Leaves room for up to 42 of the 342 placements to be lost to overlaps.
    EXPECT_GE(any, 300);
    EXPECT_GE(low, 290);
}

} // namespace
