// The map of a started game in the real window: the picture read back from
// the screen has the track where the game put it.
#include "ShellFixture.h"

#include "land/Map.h"

namespace {

TEST(MapWindow, AStartedGameShowsItsTrack) {
    auto shell = openShell({});
    ASSERT_TRUE(shell);
    ASSERT_TRUE(reachTitle(*shell));
    MainCanvas& mc = shell->canvas();
    // The game starts the way the headless runner starts it.
    ASSERT_TRUE(mc.prepareNewGame(100, 256, true));
    mc.m_bStartContinue = false;
    mc.m_iState = screen::preparing;
    for (int i = 0; i < 1000 && mc.m_iState == screen::preparing; ++i)
        shell->iterate(5);
    ASSERT_EQ(mc.m_iState, 15);
    mc.m_sba[sba::viewMode] = 1;
    mc.m_bCursorM = mc.m_bCursorR = 0;
    const auto r = mc.layTrack(MainCanvas::TrackTool::Ground, Map::kDefaultHeight, 12800, 11000,
                               Map::kDefaultHeight, 12800, 14600, 0, 11, true);
    ASSERT_EQ(r.outcome, MainCanvas::TrackOutcome::Built);
    mc.m_sdwa[sdwa::cursorRY] = mc.m_sdwa[sdwa::centreRY] = 12800;
    mc.m_sdwa[sdwa::cursorRX] = mc.m_sdwa[sdwa::centreRX] = 12800;
    mc.m_swa[swa::zoom] = 24;
    mc.renewBlockSize(0);
    ASSERT_EQ(mc.m_iBlockSize, 14); // (432 * 8 / 24) / 10

    ReadBack rb;
    shell->m_beforeSwap = [&] { rb.grab(768, 432); };
    const int64_t before = shell->frames();
    mc.m_bRepaint = 1;
    for (int i = 0; i < 200 && shell->frames() < before + 2; ++i)
        shell->iterate(5);
    ASSERT_GE(shell->frames(), before + 2);
    ASSERT_EQ(rb.w, 768);
    // The track runs through the window's centre row 432 - 216 - 1 = 215:
    // a band of 3B/5 = 8 rows (211 .. 218) with a 4-row black centre
    // (213 .. 216).
    const int32_t x = 384 + 40;
    EXPECT_EQ(rb.at(x, 211), 0xFFFFFF);
    EXPECT_EQ(rb.at(x, 218), 0xFFFFFF);
    EXPECT_EQ(rb.at(x, 214), 0x000000);
    // Railway land beside it, the rice fields of empty land further off.
    EXPECT_EQ(rb.at(x + 3, 205), 0xC0B890);
    EXPECT_EQ(rb.at(x + 3, 100), 0x66DD33);
    // Past the track's ends no band.
    EXPECT_NE(rb.at(384 + 300, 211), 0xFFFFFF);
}

} // namespace
