// A player's way from the title to a running game, with keys and with the
// mouse, fed through the same input functions the window calls.
#include "game/MainCanvas.h"
#include "platform/MemoryPlatform.h"
#include "ui/KzWnd.h"
#include "view2d/Graphics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int kUp = 328, kDown = 336, kEnter = 28, kCancel = 82, kF3 = 61;
constexpr int64_t kNewGameClock = 7808400000LL;

class Title : public ::testing::Test {
  protected:
    MemoryPlatform platform;
    MainCanvas mc{platform};

    void SetUp() override {
        mc._wm_size(432, 768);
        for (int i = 0; i < 10 && mc.m_iState < screen::title; ++i)
            tick();
        ASSERT_EQ(mc.m_iState, 2);
    }
    void tick(uint32_t ms = 16) {
        platform.advance(ms);
        mc.wm_timer();
        if (mc.m_bWaitingPaint || mc.m_bRepaint) paint();
    }
    void paint() {
        if (mc.beginPaint()) mc.endPaint();
    }
    void key(int k) {
        mc.inputKey(k, true);
        tick();
        mc.inputKey(k, false);
        tick();
    }
    // The menu window of the current state.
    int32_t menu() const {
        switch (mc.m_iState) {
        case 2:
            return mc.m_iWndTitleMenu;
        case 3:
            return mc.m_iWndTitleHajime;
        case 4:
            return mc.m_iWndTitleSonotaA;
        case 10:
            return mc.m_iWndChoice;
        case 11:
            return mc.m_iWndTitleChoMeshSize;
        case 12:
            return mc.m_iWndTitleChoMapSize;
        case 13:
            return mc.m_iWndTitleChoTimeScale;
        default:
            return -1;
        }
    }
    std::string itemText(int32_t wnd, int32_t i) const {
        return KzW_Text::m_sa[KzWnd::getText(wnd, i)].toUtf8();
    }
    // Chooses item i of the current menu with the arrow keys and Enter.
    void chooseByKey(int32_t i) {
        const int32_t w = menu();
        ASSERT_GE(w, 0) << "no menu in state " << mc.m_iState;
        const int32_t n = KzWnd::getTextCount(w);
        // Half the way down, the rest up, so both directions are used.
        for (int guard = 0; KzWnd2::getPos(w) != i && guard < 2 * n; ++guard)
            key(guard < n / 2 ? kDown : kUp);
        ASSERT_EQ(KzWnd2::getPos(w), i);
        key(kEnter);
    }
    // Points at item i and clicks it, as a mouse does.
    void chooseByMouse(int32_t i) {
        const int32_t w = menu();
        ASSERT_GE(w, 0) << "no menu in state " << mc.m_iState;
        const int32_t t = KzWnd::getText(w, i);
        const int32_t y = KzWnd::m_iaY[w] + KzW_Text::m_iaY[t] + KzW_Text::m_iaW[t] / 2;
        const int32_t x = KzWnd::m_iaX[w] + KzW_Text::m_iaX[t] + 2;
        mc.inputMouseMove(y, x, false, false);
        tick();
        mc.inputMouseButton(0, true);
        // A quick tap: press and release before the next tick.
        if (!tap) tick();
        mc.inputMouseButton(0, false);
        tick();
        tap = !tap;
    }
    bool tap = false;
    void runUntilGame() {
        for (int i = 0; i < 20 && mc.m_iState == screen::preparing; ++i)
            tick();
    }
};

struct Path {
    const char* name;
    std::vector<int32_t> items; // item per menu, from the title on
    bool mouse;
    int64_t funds;
    int32_t meshDm, mapMeshes, scale, stage;
};

TEST_F(Title, EveryModeReachesTheGame) {
    const Path paths[] = {
        {"scenario stage 1", {0, 0}, false, 100000, 100, 256, 6, 1},
        {"scenario by mouse", {0, 0}, true, 100000, 100, 256, 6, 1},
        {"free 40m", {0, 1, 0, 0, 0}, false, 4000000, 400, 256, 6, 0},
        {"free 20m", {0, 1, 1, 0, 5}, true, 2000000, 200, 256, 1, 0},
        {"free 10m", {0, 1, 2, 0, 3}, false, 1000000, 100, 256, 3, 0},
        {"free 5m", {0, 1, 3, 0, 0}, true, 500000, 50, 256, 6, 0},
        {"free 2.5m", {0, 1, 4, 0, 0}, false, 200000, 25, 256, 6, 0},
        {"free 5m 512", {0, 1, 3, 1, 4}, false, 2000000, 50, 512, 2, 0},
        {"empty land", {0, 2, 2, 0, 0}, true, 10000000, 100, 256, 6, 0},
    };
    for (const Path& p : paths) {
        SCOPED_TRACE(p.name);
        // Back to the title, as from the functions menu.
        mc.m_iState = screen::title;
        mc.startTitleMenu();
        for (int32_t item : p.items) {
            if (p.mouse)
                chooseByMouse(item);
            else
                chooseByKey(item);
            if (HasFatalFailure()) return;
        }
        ASSERT_GE(mc.m_iState, 14);
        runUntilGame();
        ASSERT_EQ(mc.m_iState, 15);
        EXPECT_EQ(mc.m_la[la::funds], p.funds);
        EXPECT_EQ(mc.m_la[la::clock] / 1000, kNewGameClock / 1000) << "the game starts on April 1, 09:00";
        EXPECT_EQ(mc.m_swa[swa::mapHeight], p.mapMeshes);
        EXPECT_EQ(mc.m_swa[swa::mapWidth], p.mapMeshes);
        EXPECT_EQ(mc.m_swa[swa::meshSize], p.meshDm);
        EXPECT_EQ(mc.m_sba[sba::timeScale], p.scale);
        EXPECT_EQ(mc.m_sba[sba::stage], p.stage);
        EXPECT_EQ(mc.m_sba[sba::pause], 0) << "the clock runs";
    }
}

TEST_F(Title, MenusShowTheirTextsAndTheMeshSizePreselection) {
    EXPECT_EQ(itemText(mc.m_iWndTitleMenu, 2), "その他  ");
    EXPECT_EQ(KzW_Text::m_sa[KzWnd::getText(mc.m_iWndTitleChoMeshSize, 4)].byteLength(), 12)
        << "half-width kana are one byte each";
    EXPECT_EQ(itemText(mc.m_iWndTitleChoMapSize, 5), "ﾏｯﾌﾟｻｲｽﾞ 8192x8192");
    EXPECT_EQ(itemText(mc.m_iWndTitleChoTimeScale, 2), " ﾀｲﾑｽｹｰﾙ 1/ 8 ");
    chooseByKey(0);
    ASSERT_EQ(mc.m_iState, 3);
    chooseByKey(1);
    ASSERT_EQ(mc.m_iState, 11);
    EXPECT_EQ(KzWnd2::getPos(mc.m_iWndTitleChoMeshSize), 2);
    // Moving the highlight away, cancelling and coming back preselects 10 m again.
    key(kDown);
    key(kCancel);
    ASSERT_EQ(mc.m_iState, 3);
    chooseByKey(2);
    ASSERT_EQ(mc.m_iState, 11);
    EXPECT_EQ(KzWnd2::getPos(mc.m_iWndTitleChoMeshSize), 2);
}

TEST_F(Title, CancelWalksBackAndTheStageListOffersClearedStages) {
    chooseByKey(0);
    chooseByKey(1);
    chooseByKey(2);
    ASSERT_EQ(mc.m_iState, 12);
    key(kCancel);
    EXPECT_EQ(mc.m_iState, 3);
    key(kCancel);
    EXPECT_EQ(mc.m_iState, 2);
    key(kCancel); // nothing further back
    EXPECT_EQ(mc.m_iState, 2);

    mc.m_sba[sba::bestStageCleared] = 2;
    chooseByKey(0);
    chooseByKey(0);
    ASSERT_EQ(mc.m_iState, 10);
    ASSERT_EQ(KzWnd::getTextCount(mc.m_iWndChoice), 3);
    EXPECT_EQ(itemText(mc.m_iWndChoice, 2), "STAGE 3");
    key(kCancel);
    EXPECT_EQ(mc.m_iState, 3);
    EXPECT_FALSE(KzWnd::isUsed(mc.m_iWndChoice));
    chooseByKey(0);
    chooseByMouse(1);
    EXPECT_EQ(mc.m_iState, 14);
    EXPECT_EQ(mc.m_sba[sba::stage], 2);
}

TEST_F(Title, ContinueWithoutASaveSaysSoAndStays) {
    chooseByKey(1);
    tick();
    EXPECT_EQ(mc.m_iState, 2);
    EXPECT_EQ(mc.m_sMsg.toUtf8(), "データがありません");
    // The message holds the menu until it is confirmed.
    key(kDown);
    EXPECT_EQ(KzWnd2::getPos(mc.m_iWndTitleMenu), 1);
    key(kEnter);
    EXPECT_EQ(mc.m_iMsgWait, 0);
    key(kDown);
    EXPECT_EQ(KzWnd2::getPos(mc.m_iWndTitleMenu), 2);
}

TEST_F(Title, ContinueTakesUpTheSavedGame) {
    chooseByKey(0);
    chooseByKey(2);
    chooseByKey(2);
    chooseByKey(0);
    chooseByKey(0);
    runUntilGame();
    ASSERT_EQ(mc.m_iState, 15);
    mc.m_la[la::funds] = 1234567;
    ASSERT_TRUE(mc.saveGameLocal());
    const int64_t clock = mc.m_la[la::clock];
    mc.m_la[la::funds] = 0;
    mc.m_iState = screen::title;
    mc.startTitleMenu();
    chooseByKey(1);
    runUntilGame();
    ASSERT_EQ(mc.m_iState, 15);
    EXPECT_EQ(mc.m_la[la::funds], 1234567);
    EXPECT_EQ(mc.m_la[la::clock], clock);
}

TEST_F(Title, OtherMenuReachesTheLoginWithoutAService) {
    chooseByKey(2);
    ASSERT_EQ(mc.m_iState, 4);
    chooseByKey(1); // the registration page: no service is set up
    EXPECT_TRUE(platform.urls.empty());
    EXPECT_EQ(mc.m_iState, 4);
    key(kEnter); // the message
    chooseByKey(0);
    ASSERT_EQ(mc.m_iState, 5);
    EXPECT_EQ(mc.m_bYesNo, 1);
    // Up to the ID field, type a name longer than the field.
    key(kUp);
    key(kUp);
    EXPECT_EQ(mc.m_iYesNoY, -2);
    key(kEnter);
    platform.entryText = "ｱｲｳ日本語の長いなまえですよね";
    for (int i = 0; i < 5 && MainCanvas::m_b2IME != 0; ++i)
        tick();
    EXPECT_EQ(MainCanvas::m_b2IME, 0);
    const J_String id(reinterpret_cast<const int8_t*>(mc.LoginID), 15, 0, 15);
    EXPECT_EQ(J_String::wholeCharBytes(mc.LoginID, 15, 15), 15u);
    EXPECT_EQ(id.toUtf8(), "ｱｲｳ日本語の長い") << "whole characters of at most 15 bytes";
    // Down to the buttons and log in: the service cannot be reached.
    key(kDown);
    key(kDown);
    key(kEnter);
    tick();
    EXPECT_EQ(mc.m_iState, 5);
    EXPECT_EQ(mc.m_sMsg.toUtf8(), "ID又はPASSが違います");
    key(kEnter);
    key(333); // right: "いいえ"
    key(kEnter);
    EXPECT_EQ(mc.m_iState, 4);
}

// Keys, clicks and wheel turns in every menu state of a controller whose
// windows were never made change nothing and break nothing.
TEST(TitleBeforeWindows, InputInAnyStateIsHarmless) {
    for (int32_t state : {2, 3, 4, 5, 7, 10, 11, 12, 13}) {
        SCOPED_TRACE(state);
        MemoryPlatform platform;
        MainCanvas mc{platform};
        mc._wm_size(432, 768);
        mc.initKey();
        mc.m_iState = state;
        for (int k : {kEnter, kCancel, kUp, kDown, kF3}) {
            mc.inputKey(k, true);
            platform.advance(16);
            mc.wm_timer();
            mc.inputKey(k, false);
            platform.advance(16);
            mc.wm_timer();
        }
        mc.inputMouseMove(100, 100, false, false);
        mc.inputMouseButton(0, true);
        platform.advance(16);
        mc.wm_timer();
        mc.inputMouseButton(0, false);
        mc.inputMouseWheel(1000);
        platform.advance(16);
        mc.wm_timer();
        EXPECT_EQ(mc.m_iState, state);
        EXPECT_LE(mc.m_iMouseWheel, 64);
    }
}

// The title screen in pixels: the menu box and its highlighted first row.
TEST_F(Title, TitleScreenShowsTheMenu) {
    Graphics g;
    g._wm_size(432, 768);
    mc.m_bRepaint = 1;
    mc.paint(g);
    const int32_t w = mc.m_iWndTitleMenu;
    const int32_t t = KzWnd::getText(w, 0);
    const int32_t x = KzWnd::m_iaX[w] + KzW_Text::m_iaX[t], y = KzWnd::m_iaY[w] + KzW_Text::m_iaY[t];
    // The highlighted row is a white box; the frame a white line.
    EXPECT_EQ(g.getPixel(x, y + 1), 0xFFFFFF);
    EXPECT_EQ(g.getPixel(KzWnd::m_iaX[w] + 5, KzWnd::m_iaY[w] + 1), 0xFFFFFF);
    EXPECT_EQ(g.getPixel(KzWnd::m_iaX[w] + 3, KzWnd::m_iaY[w] + 3), 0) << "the box is black";
}

} // namespace

namespace {

// A window squeezed to one pixel and back, a wheel storm and clicks outside
// every window leave the title working.
TEST_F(Title, SurvivesATinyWindowAWheelStormAndStrayClicks) {
    mc._wm_size(1, 1);
    mc.initFont();
    mc.wm_size();
    tick();
    Graphics g;
    g._wm_size(1, 1);
    mc.m_bRepaint = 1;
    mc.paint(g);
    mc._wm_size(432, 768);
    mc.initFont();
    mc.wm_size();
    for (int i = 0; i < 500; ++i)
        mc.inputMouseWheel(i % 3 == 0 ? -1 : 1);
    tick();
    EXPECT_EQ(mc.m_iMouseWheel, 0);
    for (auto [y, x] : {std::pair{0, 0}, std::pair{431, 767}, std::pair{-5, 9000}}) {
        mc.inputMouseMove(y, x, false, false);
        tick();
        mc.inputMouseButton(1, true);
        tick();
        mc.inputMouseButton(1, false);
        tick();
    }
    EXPECT_EQ(mc.m_iState, 2);
    // A click outside the items confirms the highlighted one, as Enter does.
    KzWnd2::setPos(mc.m_iWndTitleMenu, 0);
    mc.inputMouseButton(0, true);
    mc.inputMouseButton(0, false);
    tick();
    EXPECT_EQ(mc.m_iState, 3);
}

} // namespace
