// The command bar in a running game: every menu reached from cancel at the
// rail cursor, the tools its items start, and its settings.
#include "game/GameFixture.h"

#include "ui/KzWnd.h"

#include <string>
#include <vector>

namespace {

constexpr int kUp = 328, kDown = 336, kRight = 333, kEnter = 28, kCancel = 82;

// Each call sends input through the public entry points and then runs whole ticks, so a test sees
// only what a player could cause.
class CommandBar : public GameFixture {
  protected:
    // One 16 ms tick with the key down and one with it up. The second tick is needed: without it,
    // two calls with the same key would look like one long hold instead of two presses.
    void key(int k) {
        mc.inputKey(k, true);
        tickAndPaint(16);
        mc.inputKey(k, false);
        tickAndPaint(16);
    }
    // Item i (0-based) of the innermost open menu, with the arrow keys.
    void choose(int32_t i) {
        // Looked up anew on each call, because the previous item may have opened a submenu or
        // closed one. The asserts here leave only this helper, not the test that called it.
        const int32_t w = mc.innermostMenuWnd();
        ASSERT_GE(w, 0) << "no menu is open";
        // The search goes down only, so an item above the current one is reached by wrapping round
        // the end of the menu. The limit of 20 steps keeps a missing item from hanging the test.
        for (int guard = 0; KzWnd2::getPos(w) != i && guard < 20; ++guard)
            key(kDown);
        ASSERT_EQ(KzWnd2::getPos(w), i);
        key(kEnter);
    }
    void openBar() {
        // Cancel toggles the bar, so this must be called with the bar closed; with it open, the
        // key would close it and the assert would fail.
        key(kCancel);
        ASSERT_EQ(mc.m_bCmd, 1);
    }
};

// The items are 0-based positions, one per menu level. For example {0, 1, 0, 4} takes the bar's
// first item, then the second, the first and the fifth, and ends at tool 1110. The flag says
// whether the tool works with the mesh cursor or the rail cursor.
struct ToolPath {
    const char* name;
    std::vector<int32_t> items; // from the bar on
    int32_t tool;
    bool mesh;
};

TEST_F(CommandBar, EveryToolItemReachesItsTool) {
    const ToolPath paths[] = {
        {"ground lay", {0, 0, 0}, 1010, false},
        {"ground remove", {0, 0, 1}, 1020, false},
        {"ground area", {0, 0, 2}, 1030, true},
        {"ground class", {0, 0, 3}, 1040, false},
        {"viaduct lay level", {0, 1, 0, 4}, 1110, false},
        {"viaduct remove", {0, 1, 1}, 1120, false},
        {"viaduct area", {0, 1, 2}, 1130, true},
        {"viaduct class", {0, 1, 3}, 1140, false},
        {"embankment", {0, 2, 0}, 1210, false},
        {"tunnel", {0, 3, 8}, 1310, false},
        {"station building", {1, 0}, 2000, true},
        {"station building removal", {1, 1}, 2010, true},
        {"platform", {1, 2}, 2020, false},
        {"platform removal", {1, 3}, 2030, false},
        {"yard", {1, 4}, 2040, false},
        {"yard removal", {1, 5}, 2050, false},
        {"signal", {3, 0}, 4000, false},
        {"signal removal", {3, 1}, 4010, false},
        {"buy land", {4, 0}, 6000, true},
        {"sell land", {4, 1}, 6100, true},
        {"house level 3", {4, 2, 0, 2}, 6210, true},
        {"building removal", {4, 3}, 6300, true},
        {"road", {5, 0}, 5000, true},
        {"road removal", {5, 1}, 5010, true},
        {"drive", {6, 7, 0}, 9000, true},
    };
    for (const ToolPath& p : paths) {
        SCOPED_TRACE(p.name);
        openBar();
        // Only bit 2 belongs to the bar. The player's own stop key uses bit 1 of the same slot,
        // hence the mask.
        EXPECT_EQ(mc.m_sba[sba::pause] & 2, 2) << "the open bar pauses the game";
        for (int32_t i : p.items) {
            choose(i);
            // A failed assert in choose returns only to this loop; without this check the
            // remaining keys would go to the wrong menu.
            if (HasFatalFailure()) return;
        }
        EXPECT_EQ(mc.m_iCmdNow, p.tool);
        EXPECT_EQ(mc.m_bCmd, 0);
        // Exactly one of the two cursors is on, whichever the tool needs.
        EXPECT_EQ(mc.m_bCursorM, p.mesh ? 1 : 0);
        EXPECT_EQ(mc.m_bCursorR, p.mesh ? 0 : 1);
        EXPECT_EQ(mc.m_sba[sba::pause] & 2, 0);
        // Cancel in the tool returns to the bar; cancel there to the game.
        key(kCancel);
        EXPECT_EQ(mc.m_iCmdNow, 0);
        EXPECT_EQ(mc.m_bCmd, 1);
        key(kCancel);
        EXPECT_EQ(mc.m_bCmd, 0);
        EXPECT_EQ(mc.m_sba[sba::pause] & 2, 0);
    }
    // Still set from the house path, since the four tools opened after it leave it alone. The
    // third level gives 24 + 3 = 27.
    EXPECT_EQ(mc.m_iIdx, 24 + 3) << "the third housing level";
}

TEST_F(CommandBar, GradientItemsGiveTenPerMilleSteps) {
    // Tens of per mille by item position: item 0 is 80 per mille up, item 4 is level and item 8 is
    // 80 per mille down.
    const int32_t expected[] = {8, 4, 2, 1, 0, -1, -2, -4, -8};
    for (int32_t i = 0; i < 9; ++i) {
        openBar();
        choose(0);
        choose(2);
        choose(i);
        EXPECT_EQ(mc.m_iCmdNow, 1210);
        EXPECT_EQ(mc.m_iCmdPrm, expected[i]) << i;
        // The first cancel leaves the tool for the bar, the second closes the bar, so the next
        // round can open it again.
        key(kCancel);
        key(kCancel);
    }
}

TEST_F(CommandBar, EveryMenuOpensAndCancelsBackToTheGame) {
    // Each path ends on an item that opens a menu rather than starting a tool.
    const std::vector<std::vector<int32_t>> menus = {
        {0},       {0, 0},    {0, 1},    {0, 2},    {1},       {3},       {4},       {4, 2},    {5},
        {6},       {6, 2},    {6, 3},    {6, 4},    {6, 5},    {6, 5, 0}, {6, 5, 1}, {6, 5, 2}, {6, 7},
        {6, 7, 1}, {6, 7, 2}, {6, 7, 3}, {6, 7, 4}, {6, 7, 5}, {6, 7, 6}, {6, 7, 7}, {7},
    };
    for (const auto& path : menus) {
        SCOPED_TRACE(::testing::PrintToString(path));
        openBar();
        for (int32_t i : path)
            choose(i);
        const int32_t w = mc.innermostMenuWnd();
        EXPECT_GE(w, 0);
        EXPECT_GT(KzWnd::getTextCount(w), 1);
        // One cancel per menu on the path plus one for the bar: {6, 5, 0} needs at most four. The
        // loop stops as soon as the bar is closed, because a further cancel would open it again.
        for (size_t i = 0; i <= path.size() && mc.m_bCmd; ++i)
            key(kCancel);
        EXPECT_EQ(mc.m_bCmd, 0);
        // A menu may leave its group's number behind, but not a tool's: 1000 passes and 1010 does
        // not.
        EXPECT_EQ(mc.m_iCmdNow % 1000 == 0 || mc.m_iCmdNow == 1100 || mc.m_iCmdNow == 6200, true);
        EXPECT_EQ(mc.m_sba[sba::pause] & 2, 0);
        mc.m_iCmdNow = 0;
    }
}

TEST_F(CommandBar, SettingsMenusChangeTheirSlots) {
    openBar();
    choose(6);
    choose(2);
    choose(0); // train numbers on
    EXPECT_EQ(mc.m_sba[sba::showTrainNumbers], 1);
    // Picking a value closes only the innermost menu, so this choice is made in the functions menu
    // again.
    choose(4);
    choose(2); // balance by term
    EXPECT_EQ(mc.m_sba[sba::balancePeriod], 2);
    choose(5);
    choose(1);
    choose(3); // grid 0.5 m on 10 m meshes
    // The unit is a tenth of a metre, so 0.5 m is stored as 5.
    EXPECT_EQ(mc.m_swa[swa::gridUnit], 5);
    key(kCancel); // back to the functions menu
    choose(7);
    choose(3);
    choose(6); // 10 per second
    // The slot holds milliseconds: 1000 / 10 = 100.
    EXPECT_EQ(mc.m_sba[sba::tickPeriod], 100);
    key(kCancel);
    // A grid coarser than the mesh is never chosen.
    mc.m_swa[swa::meshSize] = 50;
    choose(5);
    choose(1);
    choose(0);
    EXPECT_EQ(mc.m_swa[swa::gridUnit], 50);
}

TEST_F(CommandBar, ScenarioRefusesFreeModeSettings) {
    // With this stage set, the path 6, 5, 1, which the settings test uses to reach the grid
    // choice, is answered with a message instead.
    mc.m_sba[sba::stage] = 2;
    openBar();
    choose(6);
    choose(5);
    choose(1);
    EXPECT_EQ(mc.m_sMsg.toUtf8(), "フリーモード専用です");
    EXPECT_EQ(mc.m_bCFCGrid, 0);
}

TEST_F(CommandBar, SaveFromTheMenuThenContinueFromTheTitle) {
    mc.m_la[la::funds] = 4242424;
    openBar();
    choose(6);
    choose(1);
    ASSERT_EQ(mc.m_iCmdNow, 7010);
    ASSERT_EQ(mc.m_bYesNo, 1);
    key(kEnter);
    EXPECT_EQ(mc.m_iCmdNow, 0);
    EXPECT_EQ(mc.m_sba[sba::savedGame], 2) << "a save exists";
    // Taken now because the game runs on after the save; the clock restored at the end must equal
    // this one.
    const int64_t clock = mc.m_lSaveDT;
    // To the title: "いいえ" first keeps the game.
    openBar();
    choose(6);
    choose(6);
    key(kRight);
    key(kEnter);
    EXPECT_EQ(mc.m_iState, 15);
    openBar();
    choose(6);
    choose(6);
    key(kEnter); // "はい" is preselected again
    ASSERT_EQ(mc.m_iState, 2);
    // Wiped so that the amount checked later can only come from the save.
    mc.m_la[la::funds] = 0;
    key(kDown);
    // The title menu may open on its first or second item. From the first, down lands on 1; from
    // the second it overshoots to 2 and up brings it back.
    if (KzWnd2::getPos(mc.m_iWndTitleMenu) != 1) key(kUp);
    ASSERT_EQ(KzWnd2::getPos(mc.m_iWndTitleMenu), 1);
    key(kEnter);
    for (int i = 0; i < 10 && mc.m_iState != screen::game; ++i)
        tickAndPaint(16);
    ASSERT_EQ(mc.m_iState, 15);
    EXPECT_EQ(mc.m_la[la::funds], 4242424);
    EXPECT_EQ(mc.m_la[la::clock], clock);
}

// A right click whose press and release reach the game before one tick
// still cancels: it opens the bar and closes it again.
TEST_F(CommandBar, QuickRightClickCancels) {
    for (int expected : {1, 0}) {
        mc.inputMouseButton(1, true);
        // No tick runs between press and release, so the click is lost if only the button's state
        // at the tick counts.
        mc.inputMouseButton(1, false);
        tickAndPaint(16);
        EXPECT_EQ(mc.m_bCmd, expected);
        tickAndPaint(16);
        tickAndPaint(16);
    }
}

TEST_F(CommandBar, FunctionKeysChangeSpeedWithTheBarOpen) {
    openBar();
    const int8_t speed = mc.m_sba[sba::speed];
    // The open bar pauses the game, yet the speed keys must still be handled.
    key(61); // F3
    EXPECT_EQ(mc.m_sba[sba::speed], speed + 1);
    key(60); // F2
    EXPECT_EQ(mc.m_sba[sba::speed], speed);
}

} // namespace
