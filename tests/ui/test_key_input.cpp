/*
 * Turns raw key and mouse state into presses, repeats, speed changes and clicks, and checks the
 * result after each step. The tests write the raw fields directly and call one scan or tick at a
 * time, so the timing is exact. A release needs a scan of its own before the next press can count
 * as new.
 */
#include "game/GameFixture.h"

namespace {

using KeyInput = GameFixture;

TEST_F(KeyInput, HeldKeyGivesEdgeThenRepeats) {
    mc.m_btaKey[328] = 1; // up arrow
    std::vector<int> pulses;
    int t = 0;
    for (int i = 0; i < 20; ++i) {
        mc.m_scanKey(16);
        t += 16;
        // State and time packed into one number: 2192 is a repeat (2) seen at 192 ms. Twenty scans
        // cover 320 ms, enough for the press and five repeats.
        if (MainCanvas::m_sbaKey[0] != 0) pulses.push_back(MainCanvas::m_sbaKey[0] * 1000 + t);
    }
    // Press edge at once, the first repeat when the key has been down for
    // 192 ms, then every 32 ms.
    ASSERT_GE(pulses.size(), 4u);
    EXPECT_EQ(pulses[0], 1000 + 16);
    EXPECT_EQ(pulses[1], 2000 + 192); // the hold time, counted from the press, reaches 192
    EXPECT_EQ(pulses[2] - pulses[1], 32);
    mc.m_btaKey[328] = 0;
    mc.m_scanKey(16);
    EXPECT_EQ(MainCanvas::m_sbaKey[0], 0);
    EXPECT_EQ(MainCanvas::m_swaKey[0], 0);
}

TEST_F(KeyInput, CancelSlotTakesEitherKey) {
    for (int key : {309, 82}) {
        mc.m_btaKey[key] = 1;
        mc.m_scanKey(16);
        EXPECT_EQ(MainCanvas::m_sbaKey[MainCanvas::kKeyCancel], 1) << key;
        mc.m_btaKey[key] = 0;
        // Lets the slot fall back to 0; otherwise the second key would continue the hold and give
        // no new edge.
        mc.m_scanKey(16);
    }
}

TEST_F(KeyInput, FunctionKeysChangeSpeedAndStopInTheGame) {
    struct Case {
        int key;
        int8_t speedAfter, pauseAfter;
    };
    // The cases build on each other: speed goes from 7 to 8 and back, then the same key stops the
    // game and starts it again.
    for (const Case& c : {Case{61, 8, 0}, Case{60, 7, 0}, Case{59, 7, 1}, Case{59, 7, 0}}) {
        mc.m_btaKey[c.key] = 1;
        mc.m_bForceNextFrame = 1;
        tickAndPaint(16);
        mc.m_btaKey[c.key] = 0;
        mc.m_bForceNextFrame = 1;
        tickAndPaint(16);
        EXPECT_EQ(mc.m_sba[sba::speed], c.speedAfter) << c.key;
        EXPECT_EQ(mc.m_sba[sba::pause], c.pauseAfter) << c.key;
    }
}

TEST_F(KeyInput, ShiftWheelChangesSpeed) {
    mc.m_btaKey[42] = 1;
    mc.m_iMouseWheel = -2; // two notches towards the player
    mc.checkFunctionKey(16);
    EXPECT_EQ(mc.m_sba[sba::speed], 9);
    // The wheel movement is used up here, so it cannot act a second time.
    EXPECT_EQ(mc.m_iMouseWheel, 0);
}

TEST_F(KeyInput, ClickIsAPressAndReleaseInOnePlace) {
    mc.m_iMouseX = 100;
    mc.m_iMouseY = 50;
    mc.m_iMouseL = 1;
    // A positive value is the time held: 1 + 16 = 17. The -1 set below marks the release.
    mc.mouseTail(16);
    EXPECT_EQ(mc.m_iMouseL, 17) << "a held button ages";
    mc.m_iMouseL = -1;
    EXPECT_TRUE(mc.isMouseClickL());
    mc.m_iMouseX = 120;
    EXPECT_FALSE(mc.isMouseClickL()) << "a drag is no click";
}

} // namespace
