// The object windows in a running game: opened from the object picker at
// the rail cursor, their items, the timetable editors and their
// clipboards, and the train list with the buy dialog.
#include "game/GameFixture.h"

#include "land/Map.h"
#include "passengers/Destination.h"
#include "passengers/Traveler.h"
#include "rail/Bunki.h"
#include "stations/DiaCode.h"
#include "stations/FoBuild.h"
#include "stations/Form.h"
#include "stations/Station.h"
#include "trains/Train.h"
#include "ui/KzWnd.h"
#include "view2d/Graphics.h"

#include <functional>
#include <string>
#include <vector>

namespace {

// Drives the object windows as a player would: key and pointer input goes into the running
// controller, ticks let it act, and the tests read back its window flags, cursor fields and the
// game tables. The fixture first builds one line with a station and a platform, so each test
// starts with known objects under the rail cursor. Helpers place that cursor and pick menu items;
// a test may also open a window directly by object kind and index. Timetables are arrays of 144
// ten-minute slots, edited through a cursor, an open range and a group length.
constexpr int kUp = 328, kDown = 336, kLeft = 331, kRight = 333, kEnter = 28, kCancel = 82;

class ObjectWindows : public GameFixture {
  protected:
    // ms is the edge of one mesh in decimetres, so mesh n starts at n * ms; fo and st index the
    // platform and its station and stay -1 until SetUp has built them.
    int32_t ms = 0, z = 0;
    int32_t fo = -1, st = -1;

    // Also called in the middle of a test to start a new game after one has returned to the title,
    // so it must set every field of the fixture afresh.
    void SetUp() override {
        GameFixture::SetUp();
        mc.clearMsg();
        ms = mc.m_swa[swa::meshSize];
        z = Map::kDefaultHeight;
        // A line along row 20 with a station building at (21, 12) and a
        // platform over columns 10 .. 14.
        const auto r =
            mc.layTrack(MainCanvas::TrackTool::Ground, z, 20 * ms, 5 * ms, z, 20 * ms, 60 * ms, 0, 11, true);
        ASSERT_EQ(r.outcome, MainCanvas::TrackOutcome::Built);
        ASSERT_TRUE(mc.buildStation(21, 12).done);
        const auto f = mc.buildForm(false, z, 20 * ms, 10 * ms, 20 * ms, 14 * ms);
        ASSERT_TRUE(f.done) << f.msg.toUtf8();
        // Building returns an index of the build table; getFo turns it into the platform index
        // that the windows and Form use, and the station follows from that.
        fo = FoBuild::getFo(f.index);
        st = Form::getSt(fo);
        ASSERT_TRUE(Station::isValid(st));
        // With the rail cursor active, Enter opens the object picker and Cancel the command bar.
        mc.m_bCursorR = 1;
    }
    // Press and release each get a tick of their own, so the controller sees the key down and then
    // up; without the first tick the press could be over before it is looked at.
    void key(int k) {
        mc.inputKey(k, true);
        tickAndPaint(16);
        mc.inputKey(k, false);
        tickAndPaint(16);
    }
    // The mesh cursor and the fine rail cursor are separate fields and must agree. The fine one
    // goes to the middle of the mesh: with ms = 100, mesh 21 gives 2150.
    void cursorOn(int32_t my, int32_t mx) {
        mc.m_swa[swa::cursorY] = static_cast<int16_t>(my);
        mc.m_swa[swa::cursorX] = static_cast<int16_t>(mx);
        mc.m_sdwa[sdwa::cursorRY] = my * ms + ms / 2;
        mc.m_sdwa[sdwa::cursorRX] = mx * ms + ms / 2;
    }
    // Only Down is pressed, so an item above the highlight is reached only where the list wraps.
    // The guard ends the search after 20 presses. A failed assertion leaves just this helper: it
    // keeps Enter off a wrong item, but the calling test goes on.
    void choose(int32_t w, int32_t i) {
        for (int guard = 0; KzWnd2::getPos(w) != i && guard < 20; ++guard)
            key(kDown);
        ASSERT_EQ(KzWnd2::getPos(w), i);
        key(kEnter);
    }
    std::string entry(int32_t i) {
        return J_String(KzW_Text::m_sa[KzWnd::getText(mc.m_iWndChoice, i)]).toUtf8();
    }
};

TEST_F(ObjectWindows, PickerListsWhatIsOnTheMeshAndOpensItsWindow) {
    // The building mesh holds only the station: its window opens at once.
    cursorOn(21, 12);
    key(kEnter);
    EXPECT_EQ(mc.m_bWndChoice, 0);
    ASSERT_EQ(mc.m_bStation, 1);
    EXPECT_EQ(mc.m_iIdx, st);
    // The mask compares one bit, so other bits of the pause byte do not matter here.
    EXPECT_EQ(mc.m_sba[sba::pause] & 2, 2) << "an object window pauses the game";
    // Item and page numbers are crossed: item 0 shows page 1 and item 1 shows page 0.
    choose(mc.m_iWndStationCmd, 0);
    EXPECT_EQ(mc.m_iStationPage, 1) << "waiting page";
    choose(mc.m_iWndStationCmd, 1);
    EXPECT_EQ(mc.m_iStationPage, 0) << "assets page";
    key(kCancel);
    EXPECT_EQ(mc.m_bStation, 0);
    EXPECT_EQ(mc.m_bCursorR, 1);
    EXPECT_EQ(mc.m_sba[sba::pause] & 2, 0);

    // Nothing on an empty mesh.
    cursorOn(40, 40);
    key(kEnter);
    EXPECT_EQ(mc.m_bWndChoice, 0);
    // The direct call tells "nothing here" by its result, which the key press above cannot show.
    EXPECT_EQ(mc.openObjectWnd(), -1);
}

TEST_F(ObjectWindows, RenamingThroughTextEntryCutsWholeCharactersAndEscapeKeepsTheName) {
    const std::string before = Station::getName(st).toUtf8();
    mc.openObjectWindow(MainCanvas::kObjStation, st);
    choose(mc.m_iWndStationCmd, 2);
    tickAndPaint(16);
    ASSERT_TRUE(platform.entryOpen);
    EXPECT_EQ(platform.entryInitial, before);
    // The platform reports the entry as cancelled on a later tick, and the controller then has to
    // leave entry mode without touching the name.
    platform.entryCancelled = true;
    tickAndPaint(16);
    tickAndPaint(16);
    EXPECT_EQ(mc.m_b2IME, 0);
    EXPECT_EQ(Station::getName(st).toUtf8(), before);

    // The longest entry: one byte and 127 double-byte characters.
    std::string typed = "a";
    // The single-byte "a" puts every following pair on an odd offset: 1 + 8 * 2 = 17 bytes fit
    // into 18, while a ninth character would need 19 and be cut in half.
    for (int i = 0; i < 127; ++i)
        typed += "駅";
    choose(mc.m_iWndStationCmd, 2);
    tickAndPaint(16);
    ASSERT_TRUE(platform.entryOpen);
    // The cancel flag is still set from the first entry and has to be cleared for this one to
    // count as confirmed.
    platform.entryCancelled = false;
    platform.entryText = typed;
    tickAndPaint(16);
    tickAndPaint(16);
    EXPECT_EQ(Station::getName(st).toUtf8(), "a駅駅駅駅駅駅駅駅") << "17 of 18 bytes, no half character";
    EXPECT_EQ(mc.m_bStation, 1);
}

TEST_F(ObjectWindows, PlatformAndTrainShareAMeshThroughTheChoiceWindow) {
    // The last argument is the train number; Train::toIndex turns it into the table index the
    // other calls take.
    ASSERT_TRUE(mc.buyTrain_main(3, 1, 0));
    const int32_t ti = Train::toIndex(0);
    // placeTrain gets no position of its own, so the fine cursor is set first: on the track at y =
    // 20 * ms, within the platform's columns.
    mc.m_sdwa[sdwa::cursorZ] = z;
    mc.m_sdwa[sdwa::cursorRY] = 20 * ms;
    mc.m_sdwa[sdwa::cursorRX] = 12 * ms + ms / 2;
    ASSERT_TRUE(mc.placeTrain(ti, 0, 1));
    const std::vector<int32_t> p = Train::getRZYX(ti);
    ASSERT_GE(p.size(), 3u);
    // The mesh is worked out from where the train really stands, y and x being elements 1 and 2,
    // not from where the cursor asked for it.
    cursorOn(p[1] / ms, p[2] / ms);
    const std::vector<int32_t> objs = mc.objectsAtMesh(p[1] / ms, p[2] / ms);
    // The list holds pairs of kind and index, so two objects make four elements.
    ASSERT_GE(objs.size(), 4u);
    EXPECT_EQ(objs[0], MainCanvas::kObjTrain);
    key(kEnter);
    ASSERT_EQ(mc.m_bWndChoice, 1);
    // rfind with position 0 can match only at the start, which makes this a prefix test; the rest
    // of the label is left open.
    EXPECT_EQ(entry(0).rfind("列車(", 0), 0u) << entry(0);
    EXPECT_EQ(entry(1), std::to_string(Form::m_no[fo]) + "番線ﾎｰﾑ(接地)");
    // The second entry: the platform window.
    choose(mc.m_iWndChoice, 1);
    EXPECT_EQ(mc.m_bWndChoice, 0);
    ASSERT_EQ(mc.m_bFormCmd, 1);
    EXPECT_EQ(mc.m_iIdx, fo);
    choose(mc.m_iWndFormCmd, 3);
    EXPECT_EQ(mc.m_bFormAssets, 1);
    key(kCancel);
    EXPECT_EQ(mc.m_bFormCmd, 0);

    // The first: the train window; "撤去    " takes it off the track.
    key(kEnter);
    choose(mc.m_iWndChoice, 0);
    ASSERT_EQ(mc.m_bTrainCmd, 1);
    EXPECT_EQ(mc.m_iTrainIdx, ti);
    // "ロック  " follows it; "前面展望" and "後方展望" ride with it forward
    // and backward.
    choose(mc.m_iWndTrainCmd, 0);
    EXPECT_EQ(mc.m_bTrainLock, 1);
    EXPECT_EQ(mc.m_iLockTrain, ti);
    for (const int32_t view : {1, 2}) {
        choose(mc.m_iWndTrainCmd, view);
        EXPECT_EQ(mc.m_sba[sba::viewMode], 4);
        EXPECT_EQ(mc.m_iTrainView, view);
        // The viewing angle follows from the item: (1 - 1) * 180 = 0 looks forward, (2 - 1) * 180
        // = 180 looks back.
        EXPECT_EQ(mc.m_iVR, (view - 1) * 180);
    }
    choose(mc.m_iWndTrainCmd, 4);
    // The train is still owned under the same index; only its place on the track is gone.
    EXPECT_TRUE(Train::isNonPlacement(ti));
    key(kCancel);
    EXPECT_EQ(mc.m_bTrainCmd, 0);
    EXPECT_EQ(mc.m_iTrainIdx, -1);
}

TEST_F(ObjectWindows, ATrainIsPickedUnderEveryCar) {
    ASSERT_TRUE(mc.buyTrain_main(3, 3, 5));
    const int32_t ti = Train::toIndex(5);
    mc.m_sdwa[sdwa::cursorZ] = z;
    mc.m_sdwa[sdwa::cursorRY] = 20 * ms;
    mc.m_sdwa[sdwa::cursorRX] = 40 * ms + ms / 2;
    ASSERT_TRUE(mc.placeTrain(ti, 0, 1));
    // True if the first pair listed for column mx of row 20 is this very train.
    auto listed = [&](int32_t mx) {
        const std::vector<int32_t> o = mc.objectsAtMesh(20, mx);
        return !o.empty() && o[0] == MainCanvas::kObjTrain && o[1] == ti;
    };
    // Three cars of 20 m are six meshes of 10 m on one side of the head.
    const std::vector<int32_t> head = Train::getRZYX(ti);
    ASSERT_GE(head.size(), 3u);
    const int32_t hx = head[2] / ms;
    EXPECT_TRUE(listed(hx));
    // Six meshes counted from the head end five away. The train may extend to either side, so one
    // of the two is enough.
    EXPECT_TRUE(listed(hx - 5) || listed(hx + 5)) << "the last car";
    // Nine meshes away is beyond the train whichever way it extends, so neither side may list it.
    EXPECT_FALSE(listed(hx - 9));
    EXPECT_FALSE(listed(hx + 9));
}

TEST_F(ObjectWindows, PlatformTimetableEditCopyAndPaste) {
    const auto other = mc.buildForm(false, z, 20 * ms, 40 * ms, 20 * ms, 44 * ms);
    ASSERT_TRUE(other.done);
    const int32_t fo2 = FoBuild::getFo(other.index);
    int8_t before[144], slots[144];
    Form::copyDia(fo2, before);

    // Pasting before anything was copied leaves the platform as it was.
    mc.openObjectWindow(MainCanvas::kObjForm, fo2);
    // This has to come before the copy further down, while the timetable clipboard is still empty.
    choose(mc.m_iWndFormCmd, 1);
    Form::copyDia(fo2, slots);
    // The arrays are wrapped in vectors because comparing arrays directly would compare their
    // addresses.
    EXPECT_EQ(std::vector<int8_t>(slots, slots + 144), std::vector<int8_t>(before, before + 144));
    key(kCancel);

    // Open the editor on the first platform at 00:00: "停車" from slot 0
    // to 5 makes one group of six with the departure on its last slot, and
    // the next group of six follows from one more choice.
    setClock(0);
    mc.openObjectWindow(MainCanvas::kObjForm, fo);
    choose(mc.m_iWndFormCmd, 0);
    ASSERT_EQ(mc.m_bFormDia, 1);
    EXPECT_EQ(mc.m_iDiaPos, 0);
    choose(mc.m_iWndFormDia, 0); // range opens at slot 0
    EXPECT_EQ(mc.m_iDiaPF, 0);
    for (int i = 0; i < 5; ++i)
        key(kRight);
    key(kEnter); // fills 0 .. 5
    // Six slots were filled, so the group length becomes 6, the next range starts at 6 and the
    // cursor goes to its last slot, 6 + 6 - 1 = 11.
    EXPECT_EQ(mc.m_iDiaPS, 6);
    EXPECT_EQ(mc.m_iDiaPF, 6);
    EXPECT_EQ(mc.m_iDiaPos, 11);
    key(kEnter);                 // the next group, 6 .. 11
    // The range 12 .. 17 is already open from the step before, so choosing another item fills it
    // at once.
    choose(mc.m_iWndFormDia, 4); // "通過" from 12 .. 17
    Form::copyDia(fo, slots);
    // The remainder is 5 at slots 5 and 11, the last of each group, and only these carry the
    // departure flag.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(slots[i], i % 6 == 5 ? DiaCode::kStop | DiaCode::kDeparture : DiaCode::kStop) << i;
    for (int i = 12; i < 18; ++i)
        EXPECT_EQ(slots[i], DiaCode::kPass) << i;
    // Cancel steps back: the group length, the range, then the editor.
    key(kCancel);
    EXPECT_EQ(mc.m_iDiaPS, 1);
    key(kCancel);
    EXPECT_EQ(mc.m_iDiaPF, -1);
    key(kCancel);
    EXPECT_EQ(mc.m_bFormDia, 0);
    ASSERT_EQ(mc.m_bFormCmd, 1);

    // Copy closes the window; paste writes the copy into the other one.
    choose(mc.m_iWndFormCmd, 2);
    EXPECT_EQ(mc.m_bFormCmd, 0);
    mc.openObjectWindow(MainCanvas::kObjForm, fo2);
    choose(mc.m_iWndFormCmd, 1);
    int8_t pasted[144];
    Form::copyDia(fo2, pasted);
    // All 144 slots are compared, so the untouched ones must have been copied as well.
    EXPECT_EQ(std::vector<int8_t>(pasted, pasted + 144), std::vector<int8_t>(slots, slots + 144));
}

TEST_F(ObjectWindows, StepCursorWrapsAndStaysInItsRange) {
    setClock(0);
    mc.openObjectWindow(MainCanvas::kObjForm, fo);
    choose(mc.m_iWndFormCmd, 0);
    key(kLeft);
    EXPECT_EQ(mc.m_iDiaPos, 143) << "step 1 wraps before midnight";
    key(kRight);
    EXPECT_EQ(mc.m_iDiaPos, 0);
    // A range over midnight: from 140 to 3 is eight slots.
    for (int i = 0; i < 4; ++i)
        key(kLeft);
    // Four steps left from 0 give 143, 142, 141, 140.
    choose(mc.m_iWndFormDia, 2); // "15秒停車" opens at 140
    for (int i = 0; i < 7; ++i)
        key(kRight);
    // While a range is open the cursor runs on past 143 instead of wrapping, so its end stays
    // behind its start; 147 - 144 is slot 3.
    EXPECT_EQ(mc.m_iDiaPos, 147);
    key(kEnter);
    int8_t slots[144];
    Form::copyDia(fo, slots);
    // Both ends of the range and both sides of midnight are looked at.
    for (int i : {140, 143, 0, 3})
        EXPECT_EQ(slots[i], DiaCode::kShortStop) << i;
    // The next range starts after slot 3, back within the day, and the group length is 140 .. 147,
    // eight slots.
    EXPECT_EQ(mc.m_iDiaPF, 4);
    EXPECT_EQ(mc.m_iDiaPS, 8);
    // With the group length kept, a move out of the range is undone.
    const int32_t at = mc.m_iDiaPos;
    key(kLeft);
    EXPECT_EQ(mc.m_iDiaPos, at);
}

TEST_F(ObjectWindows, PointerOverTheChartMovesTheCursor) {
    setClock(0);
    mc.openObjectWindow(MainCanvas::kObjForm, fo);
    choose(mc.m_iWndFormCmd, 0);
    Graphics g;
    g._wm_size(432, 768);
    // The chart is painted before its origin and cell size are used; the check below stops the
    // test if there is no cell width to calculate with.
    g.lock();
    mc.paintScreen(g);
    g.unlock(true);
    ASSERT_GT(mc.m_iDiaSizeX, 0);
    // Gives the y, x point of a cell. The chart has two bands of 72 slots, ten rows apart: slot 80
    // in row 1 lies in band 1, row 10 + 1 = 11, column 80 - 72 = 8. The added pixel and half cell
    // keep the point off the cell's border.
    auto at = [&](int32_t slot, int32_t row) {
        return std::pair<int32_t, int32_t>{mc.m_iDiaY0 + (slot / 72 * 10 + row) * mc.m_iDiaSizeY + 1,
                                           mc.m_iDiaX0 + (slot % 72) * mc.m_iDiaSizeX + mc.m_iDiaSizeX / 2};
    };
    const auto p = at(80, 1);
    EXPECT_EQ(mc.getDiaPos_Mouse(p.first, p.second), 80);
    const auto gap = at(0, 5);
    EXPECT_EQ(mc.getDiaPos_Mouse(gap.first, gap.second), -1) << "between the bands";
    mc.inputMouseMove(p.first, p.second, false, false);
    tickAndPaint(16);
    EXPECT_EQ(mc.m_iDiaPos, 80);
    // 80 * 10 minutes are 800 minutes, or 13:20.
    EXPECT_EQ(mc.diaTimeText().toUtf8(), "13:20");
    // With groups of four the pointer moves the cursor by whole groups.
    choose(mc.m_iWndFormDia, 0);
    for (int i = 0; i < 3; ++i)
        key(kRight);
    key(kEnter);
    ASSERT_EQ(mc.m_iDiaPS, 4);
    // The fill covered 80 .. 83, so the next group is 84 .. 87 with the cursor at its end.
    EXPECT_EQ(mc.m_iDiaPos, 87);
    const auto q = at(93, 1);
    mc.inputMouseMove(q.first, q.second, false, false);
    tickAndPaint(16);
    // Group ends lie at 87, 91 and 95; 91 is the last one not beyond the pointer's slot 93.
    EXPECT_EQ(mc.m_iDiaPos, 91);
    // The range is now 84 .. 91: slot 84 begins at 14:00, and slot 91 begins at 15:10 and lasts to
    // 15:19.
    EXPECT_EQ(mc.diaTimeText().toUtf8(), "14:00-15:19");
}

TEST_F(ObjectWindows, OpenWindowsSurviveATinyWindow) {
    mc.openObjectWindow(MainCanvas::kObjForm, fo);
    choose(mc.m_iWndFormCmd, 0);
    ASSERT_EQ(mc.m_bFormDia, 1);
    // The train list opens over the timetable editor, so both are open through every size below.
    mc.openTrainList();
    for (const auto& size : {std::pair{1, 1}, std::pair{3, 2}, std::pair{432, 768}}) {
        // The controller and the drawing surface each keep a size, and both must get the same one
        // before painting. The last pass returns to the normal size.
        mc._wm_size(size.first, size.second);
        mc.wm_size();
        Graphics g;
        g._wm_size(size.first, size.second);
        g.lock();
        mc.paintScreen(g);
        g.unlock(true);
        mc.inputMouseMove(0, 0, false, false);
        mc.inputMouseWheel(-1000);
        tickAndPaint(16);
        key(kDown);
    }
    EXPECT_EQ(mc.m_iState, 15);
}

TEST_F(ObjectWindows, JunctionPatternCopyAndPaste) {
    // A branch from the line makes a junction at (20, 30).
    const auto b =
        mc.layTrack(MainCanvas::TrackTool::Ground, z, 20 * ms, 30 * ms, z, 21 * ms, 32 * ms, 0, 11, true);
    ASSERT_EQ(b.outcome, MainCanvas::TrackOutcome::Built);
    std::vector<int32_t> points;
    // A free entry of the junction table has y = -1, so the table is searched for one in use
    // rather than taking entry 0.
    for (int32_t n = 0; n < Bunki::size(); ++n)
        if (Bunki::m_y[n] != -1) points.push_back(n);
    ASSERT_FALSE(points.empty());
    const int32_t bi = points[0];
    cursorOn(Bunki::m_my[bi], Bunki::m_mx[bi]);
    const std::vector<int32_t> objs = mc.objectsAtMesh(Bunki::m_my[bi], Bunki::m_mx[bi]);
    ASSERT_GE(objs.size(), 2u);
    // The last pair starts two elements from the end, so this says the junction is listed after
    // everything else on its mesh.
    EXPECT_EQ(objs[objs.size() - 2], MainCanvas::kObjBunki);
    EXPECT_EQ(mc.objectEntryText(MainCanvas::kObjBunki, bi, 0, 0).toUtf8(), "ポイント(接地)");

    setClock(0);
    mc.openObjectWindow(MainCanvas::kObjBunki, bi);
    choose(mc.m_iWndPointCmd, 0);
    ASSERT_EQ(mc.m_bBunkiDia, 1);
    choose(mc.m_iWndBunkiDia, 1);
    key(kRight);
    key(kRight);
    key(kEnter); // curve for slots 0 .. 2
    EXPECT_EQ(mc.m_iDiaPF, -1) << "a junction fill closes the range";
    // Slots 0, 1 and 2 lead into the curve; slot 3 is straight again, which shows that the fill
    // ended where the cursor stood.
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(Bunki::isStraight(bi, t), t > 2) << t;
    key(kCancel);
    choose(mc.m_iWndPointCmd, 2); // copy, and the window closes
    EXPECT_EQ(mc.m_bBunkiCmd, 0);
    // The junction clipboard packs one bit per slot, set for the curve: slots 0 .. 2 give 1 + 2 +
    // 4 = 7.
    EXPECT_EQ(mc.m_sbaDiaBunki[0], 7);
}

TEST_F(ObjectWindows, BuyATrainInTheDialogAndSeeItInTheList) {
    key(kCancel); // the command bar
    ASSERT_EQ(mc.m_bCmd, 1);
    choose(mc.m_iWndCmd, 2); // "車両"
    ASSERT_EQ(mc.m_bTrain, 1);
    EXPECT_EQ(mc.m_bCmd, 0);
    EXPECT_EQ(mc.m_sba[sba::pause] & 2, 0) << "the game runs under the train list";
    key(kDown);
    key(kDown);
    // The list cursor is split into the first row shown and the row within the view; their sum is
    // the train number.
    EXPECT_EQ(mc.m_iTrainS + mc.m_iTrainC, 2);
    key(kEnter); // number 2 is free: the buy dialog
    ASSERT_EQ(mc.m_bBuyTrainList, 1);
    EXPECT_EQ(mc.m_iCmdNow, 3000);
    EXPECT_EQ(mc.m_sba[sba::bottomPanel] & 4, 4) << "the fund panel is forced open";
    key(kDown); // the second type
    key(kEnter);
    ASSERT_EQ(mc.m_bBuyTrainPrm, 1);
    EXPECT_EQ(mc.m_iCmdNow, 3001);
    key(kRight);
    key(kRight); // three cars
    // The car count is kept from zero, so 2 stands for three cars, as the bought train confirms
    // below.
    EXPECT_EQ(mc.m_iBuyTrainCom, 2);
    key(kDown);
    key(kLeft); // less red
    // Read after the colour was changed, so the bought train must carry the edited red and not the
    // preset one. Red is the third byte from the bottom.
    const int32_t red = (Train::m_BuyColor[1] >> 16) & 0xFF;
    for (int i = 0; i < 3; ++i)
        key(kDown);
    EXPECT_EQ(mc.m_iBuyTrainPrmRow, 4) << "\" 決 定 \"";

    // Without the money the dialog stays and says so.
    const int64_t cash = mc.m_la[la::funds];
    // Cash and the four month-end book values are all lowered for the refused purchase and put
    // back afterwards, so the second try finds the account as it was.
    mc.setFund(10);
    const int64_t saved[4] = {mc.m_la[la::trainsBookMonthEnd], mc.m_la[la::stationsBookMonthEnd],
                              mc.m_la[la::landBookMonthEnd], mc.m_la[la::trackBookMonthEnd]};
    mc.m_la[la::trainsBookMonthEnd] = mc.m_la[la::stationsBookMonthEnd] = mc.m_la[la::landBookMonthEnd] =
        mc.m_la[la::trackBookMonthEnd] = 0;
    key(kEnter);
    EXPECT_EQ(mc.m_sMsg.toUtf8(), "資金不足です");
    EXPECT_EQ(mc.m_bBuyTrainPrm, 1);
    // -1 means that no train has this number: the refused purchase left nothing behind.
    EXPECT_EQ(Train::toIndex(2), -1);
    // A message waits for a key of its own, so it is cleared to let the next Enter reach the
    // dialog.
    mc.clearMsg();
    mc.setFund(cash);
    mc.m_la[la::trainsBookMonthEnd] = saved[0], mc.m_la[la::stationsBookMonthEnd] = saved[1],
    mc.m_la[la::landBookMonthEnd] = saved[2], mc.m_la[la::trackBookMonthEnd] = saved[3];

    key(kEnter);
    EXPECT_EQ(mc.m_bBuyTrainList, 0);
    EXPECT_EQ(mc.m_bBuyTrainPrm, 0);
    EXPECT_EQ(mc.m_iCmdNow, 0);
    EXPECT_EQ(mc.m_sba[sba::bottomPanel] & 4, 0);
    const int32_t ti = Train::toIndex(2);
    ASSERT_GE(ti, 0);
    EXPECT_EQ(Train::m_Typ[ti], 1);
    EXPECT_EQ(Train::m_rc[ti], 3);
    EXPECT_EQ((Train::m_Clr[ti] >> 16) & 0xFF, red);
    ASSERT_EQ(mc.m_bTrain, 1);
    // Writes the rows of the list anew, so that the text read next includes the new train.
    mc.putTrainList();
    EXPECT_EQ(mc.panel(mc.m_iWndTrainList).text(2).toUtf8().rfind("002   未配置   ", 0), 0u);

    // The bought train offers "配置" and "売却"; selling frees the number.
    key(kEnter);
    ASSERT_EQ(mc.m_bTrainPut, 1);
    choose(mc.m_iWndTrainPut, 1);
    EXPECT_EQ(Train::toIndex(2), -1);
    key(kCancel);
    EXPECT_EQ(mc.m_bTrain, 0);
    EXPECT_EQ(mc.m_bCursorR, 1);
}

// Every question of the yes/no dialog: yes does its work; no and cancel
// leave everything as it was.
TEST_F(ObjectWindows, EveryConfirmationByYesNoAndCancel) {
    // One question: setup puts the cursor where the action needs it, and measure reads a value
    // that shows whether the action took place.
    struct Case {
        const char* name;
        int32_t code;
        std::function<void()> setup;
        std::function<int64_t()> measure; // changes only with yes
    };
    const Case cases[] = {
        {"build a station building", 2001, [&] { cursorOn(25, 30); },
         [] { return int64_t{Station::count()}; }},
        {"remove a station building", 2011, [&] { cursorOn(21, 12); },
         [&] { return int64_t{mc.getMapTyp(21, 12)}; }},
        {"buy land", 6002,
         [&] {
             // Land is bought as a block between two corners: the fixed one at (30, 30) and the
             // cursor at (31, 31).
             mc.m_iFY = 30, mc.m_iFX = 30;
             cursorOn(31, 31);
         },
         [&] { return int64_t{mc.getMapTyp(30, 30)}; }},
        {"return to the title", 7100, [] {}, [&] { return int64_t{mc.m_iState}; }},
        {"reset the travellers", 9200, [] {}, [] { return int64_t{Train::getTakeP(Train::toIndex(0))}; }},
        {"reset the routes", 9210, [] {}, [] { return int64_t{Train::getTakeP(Train::toIndex(0))}; }},
    };
    for (const Case& c : cases) {
        // Yes comes first and is not undone, so no and cancel are then asked on the changed map.
        // That works because askConfirm puts the question directly and only an unchanged value is
        // expected.
        for (int answer = 0; answer < 3; ++answer) { // yes, no, cancel
            SCOPED_TRACE(std::string(c.name) + " answer " + std::to_string(answer));
            // Yes to "return to the title" leaves the game, so the next round needs a new one. A
            // fatal failure inside SetUp does not end this test by itself, hence the check after
            // it.
            if (mc.m_iState != screen::game) {
                SetUp();
                if (HasFatalFailure()) return;
            }
            // A traveller waits and one rides a train, so the resets have
            // something to clear while a train holds it.
            if (Traveler::count() == 0) {
                const int32_t j = Destination::add(25, 11, 30, 70, std::vector<int32_t>{});
                ASSERT_GE(j, 0);
                ASSERT_TRUE(Traveler::isValid(Traveler::add(j, 0, 3)));
            }
            // Train 0 is bought once and kept between rounds; it is missing only at the start and
            // after a new SetUp.
            if (Train::toIndex(0) < 0) {
                ASSERT_TRUE(mc.buyTrain_main(3, 1, 0));
                mc.m_sdwa[sdwa::cursorZ] = z;
                mc.m_sdwa[sdwa::cursorRY] = 20 * ms;
                mc.m_sdwa[sdwa::cursorRX] = 30 * ms;
                ASSERT_TRUE(mc.placeTrain(Train::toIndex(0), 0, 1));
            }
            const int32_t ti = Train::toIndex(0);
            // The train's count of riders, as boarding leaves it.
            if (Train::getTakeP(ti) == 0) Train::addPassenger(ti, 5);
            mc.m_iTrainIdx = ti;
            c.setup();
            // Measured after setup and before the question, so the difference is the answer's work
            // alone.
            const int64_t before = c.measure();
            mc.askConfirm(c.code, "?");
            ASSERT_EQ(mc.m_bYesNo, 1);
            // The dialog opens on yes; one step right is no.
            if (answer == 1) key(kRight);
            key(answer == 2 ? kCancel : kEnter);
            EXPECT_EQ(mc.m_bYesNo, 0);
            if (answer == 0) {
                EXPECT_NE(c.measure(), before);
            } else {
                EXPECT_EQ(c.measure(), before);
            }
            if (c.code >= 9200 && answer == 0) {
                EXPECT_EQ(Traveler::count(), 0);
                // Both resets clear the travellers; only 9210 is expected to remove the
                // destinations too.
                if (c.code == 9210) {
                    EXPECT_EQ(Destination::count(), 0);
                }
                EXPECT_EQ(mc.m_iTakeTrainNum, 0);
                // The game runs on without the riders.
                for (int i = 0; i < 20; ++i)
                    tickAndPaint(200);
            }
            if (c.code == 2001 || c.code == 2011 || c.code == 6002) {
                EXPECT_EQ(mc.m_bCursorM, 1) << "back in the tool";
                // The tool's own code is one below the question's, 2000 and 2010, except for land,
                // where 6002 goes back to 6000. This holds for all three answers.
                EXPECT_EQ(mc.m_iCmdNow, c.code == 6002 ? 6000 : c.code - 1);
            }
            // Leaves the tool by hand, so the next question starts from the rail cursor.
            mc.m_iCmdNow = 0;
            mc.m_bCursorM = 0;
            mc.m_bCursorR = 1;
        }
    }
}

TEST_F(ObjectWindows, WaitingListOpensTheStationOnItsWaitingPage) {
    key(kCancel);
    choose(mc.m_iWndCmd, 1); // " 駅 "
    choose(mc.m_iWndCStation, 6);
    ASSERT_EQ(mc.m_bWndChoice, 1);
    EXPECT_EQ(entry(0), "0 " + Station::getName(st).toUtf8());
    key(kEnter);
    EXPECT_EQ(mc.m_bCmd, 0);
    ASSERT_EQ(mc.m_bStation, 1);
    EXPECT_EQ(mc.m_iIdx, st);
    EXPECT_EQ(mc.m_iStationPage, 1);
    // The test did not place the cursor on the station, so opening it from the list must have
    // moved the cursor there.
    EXPECT_EQ(mc.m_swa[swa::cursorY], Station::m_y[st]);
    EXPECT_EQ(mc.m_swa[swa::cursorX], Station::m_x[st]);
}

} // namespace
