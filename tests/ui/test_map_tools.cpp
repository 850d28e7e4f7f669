// The track tools played through input only: a new empty-land game started
// from the title, tools chosen in the command bar with clicks, points picked
// with clicks at the pixels the map view's mapping gives for them.
#include "game/MainCanvas.h"
#include "land/Map.h"
#include "platform/MemoryPlatform.h"
#include "rail/Heisoku.h"
#include "rail/Rail.h"
#include "stations/FoBuild.h"
#include "trains/Train.h"
#include "ui/KzWnd.h"
#include "view2d/Graphics.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int kUp = 328, kRight = 333, kEnter = 28, kCancel = 82;

class MapTools : public ::testing::Test {
  protected:
    MemoryPlatform platform;
    MainCanvas mc{platform};

    void SetUp() override {
        mc._wm_size(432, 768);
        for (int i = 0; i < 10 && mc.m_iState < screen::title; ++i)
            tick();
        ASSERT_EQ(mc.m_iState, 2);
        // New game, empty land, 10 m meshes, 256 meshes, time scale.
        for (int32_t item : {0, 2, 2, 0, 0})
            clickItem(titleMenu(), item);
        for (int i = 0; i < 20 && mc.m_iState == screen::preparing; ++i)
            tick();
        ASSERT_EQ(mc.m_iState, 15);
        ASSERT_EQ(mc.m_swa[swa::mapHeight], 256);
        ASSERT_EQ(mc.m_bCursorR, 1);
        mc.m_sba[sba::viewMode] = 1; // the tools work on the 2D map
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
    int32_t titleMenu() const {
        switch (mc.m_iState) {
        case 2:
            return mc.m_iWndTitleMenu;
        case 3:
            return mc.m_iWndTitleHajime;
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
    void clickAt(int32_t y, int32_t x) {
        mc.inputMouseMove(y, x, false, false);
        tick();
        mc.inputMouseButton(0, true);
        tick();
        mc.inputMouseButton(0, false);
        tick();
    }
    void clickItem(int32_t w, int32_t i) {
        ASSERT_GE(w, 0);
        const int32_t t = KzWnd::getText(w, i);
        clickAt(KzWnd::m_iaY[w] + KzW_Text::m_iaY[t] + KzW_Text::m_iaW[t] / 2,
                KzWnd::m_iaX[w] + KzW_Text::m_iaX[t] + 2);
    }
    // From the plain cursor: cancel opens the bar, then one item per menu.
    void chooseTool(std::initializer_list<int32_t> items) {
        key(kCancel);
        ASSERT_EQ(mc.m_bCmd, 1);
        for (int32_t item : items)
            clickItem(mc.innermostMenuWnd(), item);
        ASSERT_EQ(mc.m_bCmd, 0);
    }
    // The pixel of an R point, as the map view draws it.
    void pointAt(int32_t ry, int32_t rx) {
        mc.inputMouseMove(mc.getPYfromRY(ry), mc.getSXfromRX(rx), false, false);
        tick();
    }
    void clickPoint(int32_t ry, int32_t rx) { clickAt(mc.getPYfromRY(ry), mc.getSXfromRX(rx)); }
    // Lays ground track from x0 to x1 along row y and leaves the tool.
    void layLine(int32_t y, int32_t x0, int32_t x1) {
        chooseTool({0, 0, 0});
        clickPoint(y, x0);
        clickPoint(y, x1);
        key(kCancel);
        key(kCancel);
        key(kCancel);
        ASSERT_EQ(mc.m_bCmd, 0);
        ASSERT_FALSE(Rail::getAll_RYX(y, (x0 + x1) / 2).empty());
    }
    void clickMesh(int32_t my, int32_t mx) {
        const int32_t ms = mc.m_swa[swa::meshSize];
        clickAt(mc.getPYfromRY(my * ms + ms / 2), mc.getSXfromRX(mx * ms + ms / 2));
    }
    // Land bought for the track is charged at its price besides the track's
    // own cost: the price goes to land value and the rest to expense.
    int64_t landBought() const { return mc.m_la[la::landBook] + mc.m_la[la::termExpenses]; }
    int64_t costShown() {
        const std::string s = mc.panel(mc.m_iWndCost).text(1).toUtf8();
        std::string digits;
        for (char c : s)
            if (c >= '0' && c <= '9') digits += c;
        return digits.empty() ? -1 : std::stoll(digits);
    }
};

TEST_F(MapTools, PointerAndKeysMoveTheRailCursorOnTheGrid) {
    const int32_t g = mc.m_swa[swa::gridUnit];
    const int32_t ry = mc.m_sdwa[sdwa::centreRY] / g * g + 3 * g,
                  rx = mc.m_sdwa[sdwa::centreRX] / g * g - 2 * g;
    pointAt(ry, rx);
    EXPECT_EQ(mc.m_sdwa[sdwa::cursorRY], ry);
    EXPECT_EQ(mc.m_sdwa[sdwa::cursorRX], rx);
    EXPECT_EQ(mc.m_swa[swa::cursorY], ry / mc.m_swa[swa::meshSize]);
    key(kUp);
    key(kRight);
    EXPECT_EQ(mc.m_sdwa[sdwa::cursorRY], ry + g);
    EXPECT_EQ(mc.m_sdwa[sdwa::cursorRX], rx + g);
    // Far past the west edge of the map the point stays on it.
    mc.inputMouseMove(10, -5000, false, false);
    tick();
    EXPECT_EQ(mc.m_sdwa[sdwa::cursorRX], 0);
    // The wheel zooms in, a notch towards the player zooms out again.
    const int16_t z = mc.m_swa[swa::zoom];
    mc.inputMouseWheel(1);
    tick();
    EXPECT_LT(mc.m_swa[swa::zoom], z);
    mc.inputMouseWheel(-1);
    tick();
    EXPECT_GE(mc.m_swa[swa::zoom], z);
}

TEST_F(MapTools, GroundTrackIsLaidForTheCostTheWindowShowed) {
    const int32_t g = mc.m_swa[swa::gridUnit];
    const int32_t y = mc.m_sdwa[sdwa::centreRY] / g * g, x0 = mc.m_sdwa[sdwa::centreRX] / g * g - 10 * g,
                  x1 = x0 + 20 * g;
    chooseTool({0, 0, 0}); // track, ground, lay
    ASSERT_EQ(mc.m_iCmdNow, 1010);
    clickPoint(y, x0);
    ASSERT_EQ(mc.m_iCmdNow, 1011);
    EXPECT_TRUE(mc.m_bCCost);
    pointAt(y, x1);
    const int64_t shown = costShown();
    ASSERT_GT(shown, 0);
    {
        // The picture shows the stroke the tool will build: a white band
        // along the row, between the start and the cursor.
        Graphics gr;
        gr._wm_size(432, 768);
        mc.m_bRepaint = 1;
        mc.paint(gr);
        const int32_t px = mc.getSXfromRX((x0 + x1) / 2 + g / 2), py = mc.getPYfromRY(y);
        EXPECT_EQ(gr.getPixel(px, py - 1), 0xFFFFFF);
        EXPECT_NE(gr.getPixel(px, py - 3 * mc.m_iBlockSize), 0xFFFFFF);
    }
    const int64_t before = mc.m_la[la::funds], land = landBought(), track = mc.m_la[la::trackBook];
    clickPoint(y, x1);
    EXPECT_EQ(mc.m_la[la::trackBook] - track, shown) << "the track is worth what the window showed";
    EXPECT_EQ(before - mc.m_la[la::funds], shown + landBought() - land);
    EXPECT_GT(landBought(), land);
    EXPECT_FALSE(Rail::getAll_RYX(y, (x0 + x1) / 2).empty());
    EXPECT_EQ(mc.m_iFY, y) << "the stroke continues from its end";
    EXPECT_EQ(mc.m_iFX, x1);

    // A further stroke started, then cancelled: the cursor and the map go
    // back to where that stroke began.
    const int32_t cy = mc.m_sdwa[sdwa::centreRY], cx = mc.m_sdwa[sdwa::centreRX];
    key(kUp);
    key(kUp);
    mc.inputMouseMove(100, 100, false, false);
    tick();
    mc.inputMouseButton(0, true);
    tick();
    tick();
    mc.inputMouseMove(140, 60, true, false);
    tick();
    mc.inputMouseButton(0, false);
    tick();
    ASSERT_NE(mc.m_sdwa[sdwa::centreRX], cx);
    // Cancel steps back to the first step, again out of the tool.
    key(kCancel);
    EXPECT_EQ(mc.m_iCmdNow, 1010);
    EXPECT_EQ(mc.m_iFY, -1);
    EXPECT_EQ(mc.m_sdwa[sdwa::cursorRY], y);
    EXPECT_EQ(mc.m_sdwa[sdwa::cursorRX], x1);
    EXPECT_EQ(mc.m_sdwa[sdwa::centreRY], cy);
    EXPECT_EQ(mc.m_sdwa[sdwa::centreRX], cx);
    key(kCancel);
    EXPECT_EQ(mc.m_iCmdNow, 0);
    EXPECT_EQ(mc.m_bCmd, 1);
    key(kCancel);

    // Removal at a point of the line takes its segment away.
    chooseTool({0, 0, 1}); // track, ground, remove
    ASSERT_EQ(mc.m_iCmdNow, 1020);
    clickPoint(y, (x0 + x1) / 2);
    EXPECT_TRUE(Rail::getAll_RYX(y, (x0 + x1) / 2).empty());
}

TEST_F(MapTools, AStrokeThatCannotBePaidChangesNothingAndSaysWhy) {
    const int32_t g = mc.m_swa[swa::gridUnit];
    const int32_t y = mc.m_sdwa[sdwa::centreRY] / g * g, x0 = mc.m_sdwa[sdwa::centreRX] / g * g,
                  x1 = x0 + 30 * g;
    chooseTool({0, 0, 0});
    clickPoint(y, x0);
    pointAt(y, x1);
    const int64_t shown = costShown();
    ASSERT_GT(shown, 0);
    mc.m_la[la::funds] = shown - mc.getAssets() - 1;
    const int64_t before = mc.m_la[la::funds];
    const int32_t segs = Rail::count();
    clickPoint(y, x1);
    EXPECT_EQ(mc.m_la[la::funds], before);
    EXPECT_EQ(Rail::count(), segs);
    EXPECT_TRUE(Rail::getAll_RYX(y, (x0 + x1) / 2).empty());
    EXPECT_EQ(mc.m_sMsg.toUtf8(), "資金が足りません");
    EXPECT_EQ(mc.m_iCmdNow, 1011) << "the tool stays where it was";
}

TEST_F(MapTools, ViaductEmbankmentAndTunnelToolsLayAtTheirGradient) {
    const int32_t g = mc.m_swa[swa::gridUnit];
    struct Case {
        const char* name;
        int32_t railItem, gradientItem, code;
        bool elevated;
        int32_t climb; // sign of the height change along the stroke
    };
    const Case cases[] = {
        {"viaduct level", 1, 4, 1110, true, 0},
        {"embankment 10", 2, 3, 1210, false, 1},
        {"tunnel -20", 3, 6, 1310, false, -1},
    };
    int32_t row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t y = mc.m_sdwa[sdwa::centreRY] / g * g + (row += 4) * g,
                      x0 = mc.m_sdwa[sdwa::centreRX] / g * g - 8 * g;
        if (c.railItem == 1)
            chooseTool({0, 1, 0, c.gradientItem});
        else
            chooseTool({0, c.railItem, c.gradientItem});
        ASSERT_EQ(mc.m_iCmdNow, c.code);
        clickPoint(y, x0);
        ASSERT_EQ(mc.m_iCmdNow, c.code + 1);
        pointAt(y, x0 + 12 * g);
        const int64_t shown = costShown();
        ASSERT_GT(shown, 0);
        const int64_t before = mc.m_la[la::funds], land = landBought(), track = mc.m_la[la::trackBook];
        clickPoint(y, x0 + 12 * g);
        EXPECT_EQ(mc.m_la[la::trackBook] - track, shown);
        EXPECT_EQ(before - mc.m_la[la::funds], shown + landBought() - land);
        const std::vector<int32_t> at = Rail::getAll_RYX(y, x0 + 4 * g);
        ASSERT_FALSE(at.empty());
        EXPECT_EQ(Rail::getElevated(at[0]) != 0, c.elevated);
        const int32_t z0 = Rail::getZ(Rail::getAll_RYX(y, x0)[0], y, x0);
        const int32_t z1 = Rail::getZ(Rail::getAll_RYX(y, x0 + 12 * g)[0], y, x0 + 12 * g);
        EXPECT_EQ((z1 > z0) - (z1 < z0), c.climb) << z0 << " -> " << z1;
        key(kCancel);
        key(kCancel);
        key(kCancel); // the bar closes
        ASSERT_EQ(mc.m_bCmd, 0);
    }
}

TEST_F(MapTools, AreaRemovalTakesTheTrackOfTheRectangle) {
    const int32_t g = mc.m_swa[swa::gridUnit], ms = mc.m_swa[swa::meshSize];
    const int32_t y = mc.m_sdwa[sdwa::centreRY] / ms * ms, x0 = mc.m_sdwa[sdwa::centreRX] / ms * ms - 5 * ms;
    chooseTool({0, 0, 0});
    clickPoint(y, x0);
    clickPoint(y, x0 + 10 * ms);
    ASSERT_FALSE(Rail::getAll_RYX(y, x0 + 5 * ms).empty());
    key(kCancel);
    key(kCancel);
    key(kCancel);
    chooseTool({0, 0, 2}); // area removal, mesh cursor
    ASSERT_EQ(mc.m_iCmdNow, 1030);
    ASSERT_EQ(mc.m_bCursorM, 1);
    // Mesh centres, so that the pointer lies inside the mesh.
    clickAt(mc.getPYfromRY(y + ms / 2), mc.getSXfromRX(x0 + ms / 2) + 1);
    EXPECT_EQ(mc.m_iCmdNow, 1031);
    EXPECT_EQ(mc.m_iFY, y / ms);
    clickAt(mc.getPYfromRY(y + ms / 2), mc.getSXfromRX(x0 + 10 * ms + ms / 2) + 1);
    EXPECT_TRUE(Rail::getAll_RYX(y, x0 + 5 * ms).empty());
    (void)g;
}

TEST_F(MapTools, StationBuildingAndPlatformBesideTheLine) {
    const int32_t g = mc.m_swa[swa::gridUnit], ms = mc.m_swa[swa::meshSize];
    const int32_t y = mc.m_sdwa[sdwa::centreRY] / ms * ms, x0 = mc.m_sdwa[sdwa::centreRX] / ms * ms - 5 * ms,
                  x1 = x0 + 10 * ms;
    layLine(y, x0, x1);

    chooseTool({1, 0}); // station, build the building
    ASSERT_EQ(mc.m_iCmdNow, 2000);
    const int32_t my = y / ms + 1, mx = x0 / ms + 4;
    const int64_t cost = mc.getCostStation(my, mx);
    ASSERT_GT(cost, 0);
    clickMesh(my, mx);
    ASSERT_EQ(mc.m_iCmdNow, 2001);
    EXPECT_EQ(mc.m_bYesNo, 1);
    EXPECT_NE(mc.m_sMsg.toUtf8().find("建設費用:"), std::string::npos) << mc.m_sMsg.toUtf8();
    const int64_t before = mc.m_la[la::funds];
    key(kEnter); // yes
    EXPECT_EQ(mc.getMapTyp(my, mx), Map::kStation);
    EXPECT_EQ(before - mc.m_la[la::funds], cost);
    EXPECT_EQ(mc.m_iCmdNow, 2000) << "back at the tool for the next building";
    key(kCancel);
    key(kCancel);

    chooseTool({1, 2}); // station, build a platform
    ASSERT_EQ(mc.m_iCmdNow, 2020);
    clickPoint(y, x0 + 2 * ms);
    ASSERT_EQ(mc.m_iCmdNow, 2021);
    pointAt(y, x0 + 2 * ms + 8 * g);
    const int64_t shown = costShown();
    ASSERT_GT(shown, 0);
    const int32_t pieces = FoBuild::count();
    const int64_t beforeForm = mc.m_la[la::funds];
    clickPoint(y, x0 + 2 * ms + 8 * g);
    EXPECT_EQ(FoBuild::count(), pieces + 1);
    EXPECT_EQ(beforeForm - mc.m_la[la::funds], shown);
    EXPECT_EQ(mc.m_iCmdNow, 2020);
    EXPECT_FALSE(mc.m_bCCost);
    key(kCancel);
    key(kCancel);

    // Removing it again through the removal tool.
    chooseTool({1, 3});
    ASSERT_EQ(mc.m_iCmdNow, 2030);
    clickPoint(y, x0 + 2 * ms);
    pointAt(y, x0 + 2 * ms + 8 * g);
    EXPECT_EQ(costShown(), FoBuild::kRemoveCost);
    clickPoint(y, x0 + 2 * ms + 8 * g);
    EXPECT_EQ(FoBuild::count(), pieces);
}

TEST_F(MapTools, SignalsAndRoadsAtTheCursor) {
    const int32_t g = mc.m_swa[swa::gridUnit], ms = mc.m_swa[swa::meshSize];
    const int32_t y = mc.m_sdwa[sdwa::centreRY] / ms * ms, x0 = mc.m_sdwa[sdwa::centreRX] / ms * ms - 5 * ms,
                  x1 = x0 + 10 * ms;
    layLine(y, x0, x1);
    chooseTool({3, 0}); // signal, install
    ASSERT_EQ(mc.m_iCmdNow, 4000);
    const int64_t before = mc.m_la[la::funds];
    clickPoint(y, x0 + 4 * g);
    EXPECT_EQ(before - mc.m_la[la::funds], 1000);
    // Off track nothing happens.
    clickPoint(y + 5 * g, x0 + 4 * g);
    EXPECT_EQ(before - mc.m_la[la::funds], 1000);
    key(kCancel);
    key(kCancel);

    chooseTool({5, 0}); // road, build
    ASSERT_EQ(mc.m_iCmdNow, 5000);
    ASSERT_EQ(mc.m_bCursorM, 1);
    const int32_t my = y / ms + 3, mx = x0 / ms;
    const int64_t cost = mc.getCostCreateRoad(my, mx);
    clickMesh(my, mx);
    EXPECT_TRUE(MainCanvas::isRoad(mc.getMapTyp(my, mx)));
    EXPECT_EQ(costShown(), cost);
    // Not enough money: refused with the message, nothing changes.
    mc.m_la[la::funds] = -mc.getAssets();
    clickMesh(my, mx + 1);
    EXPECT_FALSE(MainCanvas::isRoad(mc.getMapTyp(my, mx + 1)));
    EXPECT_EQ(mc.m_la[la::funds], -mc.getAssets());
    EXPECT_EQ(mc.m_sMsg.toUtf8(), "資金が足りません");
}

TEST_F(MapTools, LandIsBoughtByRectangleAfterTheQuestion) {
    const int32_t ms = mc.m_swa[swa::meshSize];
    const int32_t my = mc.m_sdwa[sdwa::centreRY] / ms, mx = mc.m_sdwa[sdwa::centreRX] / ms;
    chooseTool({4, 0}); // property, buy land
    ASSERT_EQ(mc.m_iCmdNow, 6000);
    clickMesh(my, mx);
    ASSERT_EQ(mc.m_iCmdNow, 6001);
    pointAt(my * ms + ms / 2, (mx + 2) * ms + ms / 2);
    tick();
    const int64_t shown = costShown();
    ASSERT_GT(shown, 0);
    clickMesh(my, mx + 2);
    ASSERT_EQ(mc.m_iCmdNow, 6002);
    EXPECT_NE(mc.m_sMsg.toUtf8().find("購入費用:"), std::string::npos);
    const int64_t before = mc.m_la[la::funds];
    key(kEnter);
    EXPECT_EQ(before - mc.m_la[la::funds], shown);
    for (int32_t x = mx; x <= mx + 2; ++x)
        EXPECT_EQ(mc.getMapTyp(my, x), Map::kCompanyLand);
    EXPECT_EQ(mc.m_iCmdNow, 6000);

    // Beyond funds plus assets: the message and no question.
    const int32_t typ = mc.getMapTyp(my + 2, mx);
    clickMesh(my + 2, mx);
    pointAt((my + 2) * ms + ms / 2, (mx + 1) * ms + ms / 2);
    ASSERT_EQ(mc.m_iCmdNow, 6001);
    mc.m_la[la::funds] = -mc.getAssets();
    clickMesh(my + 2, mx + 1);
    EXPECT_EQ(mc.m_sMsg.toUtf8(), "資金不足です");
    EXPECT_EQ(mc.m_bYesNo, 0);
    EXPECT_EQ(mc.getMapTyp(my + 2, mx), typ);
}

TEST_F(MapTools, AHouseStandsOnlyWhereTheActAllowsIt) {
    const int32_t ms = mc.m_swa[swa::meshSize];
    const int32_t y = mc.m_sdwa[sdwa::centreRY] / ms * ms, x0 = mc.m_sdwa[sdwa::centreRX] / ms * ms - 5 * ms;
    layLine(y, x0, x0 + 10 * ms);
    const int32_t rail = y / ms;
    ASSERT_EQ(mc.getMapTyp(rail, x0 / ms + 3), Map::kRailway);
    chooseTool({4, 2, 0, 0}); // property, build, housing, level 1
    ASSERT_EQ(mc.m_iCmdNow, 6210);
    const int64_t before = mc.m_la[la::funds];
    clickMesh(rail, x0 / ms + 3);
    EXPECT_EQ(mc.getMapTyp(rail, x0 / ms + 3), Map::kRailway) << "track land keeps its track";
    EXPECT_EQ(mc.m_la[la::funds], before);
    clickMesh(rail + 3, x0 / ms + 3);
    EXPECT_EQ(mc.getMapTyp(rail + 3, x0 / ms + 3), 25);
    EXPECT_LT(mc.m_la[la::funds], before);
}

TEST_F(MapTools, TheTerrainBrushRenewsTheGroundOfEveryAreaItChanged) {
    const int32_t ms = mc.m_swa[swa::meshSize];
    // A rectangle across the boundary of two put areas (8 meshes each).
    const int32_t my = mc.m_sdwa[sdwa::centreRY] / ms / 8 * 8 + 2,
                  mx = mc.m_sdwa[sdwa::centreRX] / ms / 8 * 8 + 6;
    key(kCancel);
    for (int32_t item : {6, 7, 1, 3}) // functions, other, terrain, river
        clickItem(mc.innermostMenuWnd(), item);
    ASSERT_EQ(mc.m_bCursorM, 1);
    const int32_t a = Map::putAreaIndex(my, mx) % MainCanvas::kGroundSlots;
    const int32_t b = Map::putAreaIndex(my, mx + 4) % MainCanvas::kGroundSlots;
    ASSERT_NE(a, b);
    clickMesh(my, mx);
    EXPECT_EQ(mc.m_iFY, my);
    mc.m_iaGroundID[a] = 7;
    mc.m_iaGroundID[b] = 8;
    clickMesh(my, mx + 4);
    for (int32_t x = mx; x <= mx + 4; ++x)
        EXPECT_EQ(mc.getMapTyp(my, x), Map::kRiver);
    EXPECT_EQ(mc.m_iaGroundID[a], -1);
    EXPECT_EQ(mc.m_iaGroundID[b], -1);
    // Cancel drops the corner, a second cancel goes back to the window.
    key(kCancel);
    EXPECT_EQ(mc.m_iFY, -1);
    key(kCancel);
    EXPECT_EQ(mc.m_bCursorM, 0);
    EXPECT_EQ(mc.m_bCmd, 1);
}

TEST_F(MapTools, ClassChangeOverARectangleAndKeysAndDragAtTheMeshCursor) {
    const int32_t g = mc.m_swa[swa::gridUnit], ms = mc.m_swa[swa::meshSize];
    const int32_t y = mc.m_sdwa[sdwa::centreRY] / ms * ms, x0 = mc.m_sdwa[sdwa::centreRX] / ms * ms - 5 * ms;
    layLine(y, x0, x0 + 10 * ms);
    const int32_t seg = Rail::getAll_RYX(y, x0 + 5 * ms)[0];
    const int32_t spd = Rail::getSpd(seg);
    chooseTool({0, 0, 3}); // track, ground, class change
    ASSERT_EQ(mc.m_iCmdNow, 1040);
    EXPECT_TRUE(mc.m_bRailTyp);
    key(55); // numpad *: one class slower
    ASSERT_NE(mc.m_iRailSpd, spd);
    clickPoint(y - 2 * g, x0 + 4 * ms);
    ASSERT_EQ(mc.m_iCmdNow, 1041);
    const int64_t before = mc.m_la[la::funds];
    clickPoint(y + 2 * g, x0 + 6 * ms);
    EXPECT_EQ(Rail::getSpd(seg), mc.m_iRailSpd);
    EXPECT_LT(mc.m_la[la::funds], before);
    EXPECT_EQ(mc.m_iCmdNow, 1040);
    key(kCancel);
    key(kCancel);

    // The mesh cursor: keys step one mesh and stop at the map's edge.
    chooseTool({0, 0, 2});
    ASSERT_EQ(mc.m_bCursorM, 1);
    const int16_t row = mc.m_swa[swa::cursorY], col = mc.m_swa[swa::cursorX];
    key(kUp);
    key(kRight);
    EXPECT_EQ(mc.m_swa[swa::cursorY], row + 1);
    EXPECT_EQ(mc.m_swa[swa::cursorX], col + 1);
    mc.m_swa[swa::cursorX] = static_cast<int16_t>(mc.m_swa[swa::mapWidth] - 1);
    key(kRight);
    EXPECT_EQ(mc.m_swa[swa::cursorX], mc.m_swa[swa::mapWidth] - 1);
    // A drag moves the map by the pointer's way and confirms nothing.
    const int32_t cx = mc.m_sdwa[sdwa::centreRX], B = mc.m_iBlockSize;
    mc.inputMouseMove(200, 300, false, false);
    tick();
    mc.inputMouseButton(0, true);
    tick();
    tick();
    mc.inputMouseMove(200, 300 - 4 * B, true, false);
    tick();
    mc.inputMouseButton(0, false);
    tick();
    EXPECT_EQ(mc.m_sdwa[sdwa::centreRX], cx + 4 * ms);
    EXPECT_EQ(mc.m_iCmdNow, 1030) << "a drag is no click";
}

// The placement tool as the train list's place command starts it: the
// point on the track, the arrow along it, confirm; a second train is refused
// on the section the first one holds.
TEST_F(MapTools, ATrainIsPlacedOnTheTrackWithTheArrow) {
    const int32_t g = mc.m_swa[swa::gridUnit], ms = mc.m_swa[swa::meshSize];
    const int32_t y = mc.m_sdwa[sdwa::centreRY] / ms * ms, x0 = mc.m_sdwa[sdwa::centreRX] / ms * ms - 5 * ms;
    layLine(y, x0, x0 + 10 * ms);
    // The purchase dialog is the train list's: two trains bought beforehand.
    ASSERT_TRUE(mc.buyTrain_main(0, 2, 1));
    ASSERT_TRUE(mc.buyTrain_main(0, 2, 2));
    const int32_t first = Train::toIndex(1), second = Train::toIndex(2);
    ASSERT_GE(first, 0);
    mc.m_iTrainIdx = first;
    mc.m_iCmdNow = 3010;
    clickPoint(y, x0 + 5 * ms);
    ASSERT_EQ(mc.m_iCmdNow, 3011);
    EXPECT_GE(mc.m_iArrowD, 0);
    EXPECT_EQ(mc.m_iArrowY, 0);
    EXPECT_NE(mc.m_iArrowX, 0);
    const int32_t dx = mc.m_iArrowX;
    key(kRight); // the other way along the line
    EXPECT_EQ(mc.m_iArrowX, -dx);
    const int64_t before = mc.m_la[la::funds];
    key(kEnter);
    EXPECT_TRUE(Train::isArrange(first));
    EXPECT_EQ(before - mc.m_la[la::funds], 500);
    EXPECT_EQ(mc.m_iCmdNow, 0);

    mc.m_iTrainIdx = second;
    mc.m_bTrain = 0; // as the train list's "配置" leaves it
    mc.m_iCmdNow = 3010;
    clickPoint(y, x0 + 5 * ms + 2 * g);
    EXPECT_EQ(mc.m_iCmdNow, 3010);
    EXPECT_EQ(mc.m_sMsg.toUtf8(), "配置できません");
    EXPECT_FALSE(Train::isArrange(second));
}

// F6 steps through the view modes: the map, the quarter view, the shaded
// quarter view, the perspective view, the track diagram and the map again.
TEST_F(MapTools, F6StepsThroughTheViewModes) {
    constexpr int kF6 = 64;
    std::vector<int32_t> seen;
    for (int i = 0; i < 5; ++i) {
        key(kF6);
        seen.push_back(mc.m_sba[sba::viewMode]);
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{2, 3, 4, 0, 1}));
}

} // namespace
