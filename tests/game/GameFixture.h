// A controller on the in-memory platform, booted and in the game state on an
// empty world, with a clock the test advances.
#pragma once

#include "game/MainCanvas.h"
#include "platform/MemoryPlatform.h"

#include <gtest/gtest.h>

class GameFixture : public ::testing::Test {
  protected:
    MemoryPlatform platform;
    MainCanvas mc{platform};

    void SetUp() override {
        mc._wm_size(432, 768);
        for (int i = 0; i < 10 && mc.m_iState < screen::title; ++i)
            tick(16);
        ASSERT_EQ(mc.m_iState, 2);
        mc.prepareNewGame(100, 256, true);
        mc.m_iState = screen::preparing;
        for (int i = 0; i < 10 && mc.m_iState == screen::preparing; ++i)
            tickAndPaint(16);
        ASSERT_EQ(mc.m_iState, 15);
        paintNow();
    }

    void tick(uint32_t ms) {
        platform.advance(ms);
        mc.wm_timer();
    }
    // What the window does when it is asked to paint.
    void paintNow() {
        if (mc.beginPaint()) mc.endPaint();
    }
    // A tick followed by the paint it asked for, as in the window.
    void tickAndPaint(uint32_t ms) {
        tick(ms);
        if (mc.m_bWaitingPaint || mc.m_bRepaint) paintNow();
    }
    void setClock(int64_t ms) {
        mc.m_la[la::clock] = ms;
        mc.clearCalendarMarkers();
        mc.putDT();
    }
};
