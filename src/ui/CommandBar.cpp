// The in-game command bar and its sub-menus: opening and closing them, the
// settings they change, and the tool codes and cursors their items start.
// The tools themselves act on m_iCmdNow elsewhere.
#include "game/MainCanvas.h"

#include "land/Block.h"
#include "land/Map.h"
#include "passengers/Traveler.h"
#include "ui/KzWnd.h"

#include <algorithm>
#include <iterator>
#include <cstdlib>
#include <vector>

namespace {

// Keeps the open menus as a stack, m_menuOpen, whose last entry is the only one that reads keys.
// openCommandBar puts the bar on it, runCommandMenus reads a row from the innermost window, and
// chooseMenuItem either pushes a sub-menu, changes a setting and pops, or empties the stack to
// start a tool, a question or a panel. runToolLayers decides on each pass which layer gets the
// input, with a pending question first. Bit 2 of the pause byte is set with the bar, and
// closeMenus leaves it alone, so code that returns to play must clear it.
constexpr int32_t F = KzWnd2::kFont;

// The values index kMenuDefs and are what m_menuOpen stores, so a new menu needs its enumerator
// and its table row at the same position.
enum Menu : int32_t {
    Cmd,
    CRail,
    CRSecchi,
    CRKouka,
    CRKFusetsu,
    CStation,
    CSignal,
    CProp,
    CPBuild,
    CRoad,
    CFunc,
    CInfo,
    CFCPut,
    CFC3D,
    CFCBalance,
    CFCScreen,
    CFCFont,
    CFCGrid,
    CFCCursor,
    CFCEtc,
    CFCGround,
    CFCInit,
    CFCRRate,
    CFCSketch,
    CFCXML,
    CFCDXF,
    CFCCSV,
    kMenus
};

// Member pointers let one loop create, open, close and paint the menus, though each window handle
// and open flag is a separate field of MainCanvas.
struct MenuDef {
    int32_t MainCanvas::*wnd;
    int32_t MainCanvas::*open; // null for the bar (m_bCmd)
    int32_t depth;             // how far the box sits from the top-left
    std::vector<const char*> items;
};

// Rows follow the order of Menu. The position of a label, counted from 1, is the item number
// chooseMenuItem tests, so moving a label changes what it does.
const MenuDef kMenuDefs[kMenus] = {
    {&MainCanvas::m_iWndCmd, nullptr, 0, {"線路", " 駅 ", "車両", "信号", "物件", "道路", "機能", "情報"}},
    {&MainCanvas::m_iWndCRail,
     &MainCanvas::m_bCRail,
     1,
     {"接地     ", "高架     ", "盛土/切通", "ﾄﾝﾈﾙ/掘割"}},
    {&MainCanvas::m_iWndCRSecchi,
     &MainCanvas::m_bCRSecchi,
     2,
     {"敷設    ", "撤去    ", "範囲撤去", "種別変更"}},
    {&MainCanvas::m_iWndCRKouka,
     &MainCanvas::m_bCRKouka,
     2,
     {"敷設    ", "撤去    ", "範囲撤去", "種別変更"}},
    {&MainCanvas::m_iWndCRKFusetsu,
     &MainCanvas::m_bCRKFusetsu,
     3,
     {" 80‰", " 40‰", " 20‰", " 10‰", " 水平", "-10‰", "-20‰", "-40‰", "-80‰"}},
    {&MainCanvas::m_iWndCStation,
     &MainCanvas::m_bCStation,
     1,
     {"駅舎建設  ", "駅舎撤去  ", "ホーム建設", "ホーム撤去", "操車場建設", "操車場撤去", "待機数一覧"}},
    {&MainCanvas::m_iWndCSignal, &MainCanvas::m_bCSignal, 1, {"設置", "撤去"}},
    {&MainCanvas::m_iWndCProp, &MainCanvas::m_bCPorp, 1, {"土地購入", "土地売却", "建物建設", "建物撤去"}},
    {&MainCanvas::m_iWndCPBuild, &MainCanvas::m_bCPBuild, 2, {"住宅", "商業"}},
    {&MainCanvas::m_iWndCRoad, &MainCanvas::m_bCRoad, 1, {"建設", "撤去"}},
    {&MainCanvas::m_iWndCFunc,
     &MainCanvas::m_bCFunc,
     1,
     {"データ読込  ", "データ保存  ", "表示/非表示 ", "3D画面設定  ", "収支表示単位", "画面操作設定",
      "ﾀｲﾄﾙ画面へ  ", "その他      "}},
    {&MainCanvas::m_iWndCInfo, &MainCanvas::m_bCInfo, 1, {"財務状況", "システム"}},
    {&MainCanvas::m_iWndCFCPut,
     &MainCanvas::m_bCFCPut,
     2,
     {"列車番号", "乗車数  ", "駅名    ", "ダイヤ  ", "グリッド", "閉塞    ", "乗客詳細", "線路種別"}},
    {&MainCanvas::m_iWndCFC3D, &MainCanvas::m_bCFC3D, 2, {"地形陰影", "建物陰影"}},
    {&MainCanvas::m_iWndCFCBalance, &MainCanvas::m_bCFCBalance, 2, {"日", "月", "期"}},
    {&MainCanvas::m_iWndCFCScreen, &MainCanvas::m_bCFCScreen, 2, {"ﾌｫﾝﾄｻｲｽﾞ  ", "ｸﾞﾘｯﾄﾞ単位", "ｶｰｿﾙ速度  "}},
    {&MainCanvas::m_iWndCFCFont, &MainCanvas::m_bCFCFont, 3, {"大", "中", "小"}},
    {&MainCanvas::m_iWndCFCGrid, &MainCanvas::m_bCFCGrid, 3, {"10.0m", " 5.0m", " 1.0m", " 0.5m", " 0.1m"}},
    {&MainCanvas::m_iWndCFCCursor, &MainCanvas::m_bCFCCursor, 3, {"標準  ", "高速  ", "超高速"}},
    {&MainCanvas::m_iWndCFCEtc,
     &MainCanvas::m_bCFCEtc,
     2,
     {"車の運転 ", "地形変更 ", "初期化   ", "ﾘﾌﾚｯｼｭﾚｰﾄ", "下絵表示 ", "地形XML  ", "路線DXF  ",
      "駅CSV    "}},
    {&MainCanvas::m_iWndCFCGround, &MainCanvas::m_bCFCGround, 3, {"空き地", "田んぼ", "森林  ", "河川  "}},
    {&MainCanvas::m_iWndCFCInit, &MainCanvas::m_bCFCInit, 3, {"旅人", "経路"}},
    {&MainCanvas::m_iWndCFCRRate,
     &MainCanvas::m_bCFCRRate,
     3,
     {"62.5 ", "50   ", "41.66", "31.25", "25   ", "12.5 ", "10   "}},
    {&MainCanvas::m_iWndCFCSketch,
     &MainCanvas::m_bCFCSketch,
     3,
     {"画像BMP  ", "軌道XML  ", "水涯線XML", "全て破棄 "}},
    {&MainCanvas::m_iWndCFCXML,
     &MainCanvas::m_bCFCXML,
     3,
     {"地形標高読込", "標高読込", "地形標高保存", "標高保存", "軌道読込", "水涯線読込"}},
    {&MainCanvas::m_iWndCFCDXF, &MainCanvas::m_bCFCDXF, 3, {"読込", "保存"}},
    {&MainCanvas::m_iWndCFCCSV, &MainCanvas::m_bCFCCSV, 3, {"読込", "保存"}},
};

// Milliseconds per tick in the order of the rate labels: 1000 / 16 = 62.5 and 1000 / 24 = 41.66.
// The value is stored in an int8_t, so an entry may not exceed 127.
constexpr int32_t kTickPeriods[] = {16, 20, 24, 32, 40, 80, 100};
// Tenths of a metre, in the order of the grid labels: 100 is 10.0m and 1 is 0.1m.
constexpr int32_t kGridUnits[] = {100, 50, 10, 5, 1};
// Terrain codes in the order of the CFCGround labels; they are not consecutive, so the item number
// cannot be used directly.
constexpr int32_t kTerrainTypes[] = {3, 4, 5, 1};

} // namespace

// Builds each menu window once and stores its handle through the table. The other methods reach a
// window only by that handle, so this has to run before a menu is opened.
void MainCanvas::createCommandWindows() {
    for (int32_t m = 0; m < kMenus; ++m) {
        const MenuDef& d = kMenuDefs[m];
        int32_t n;
        if (m == Cmd) {
            // The bar spans the top of the window, one item every 26 font units.
            n = KzWnd2::add(0, 0, F | 16, 480, 0);
            for (size_t i = 0; i < d.items.size(); ++i)
                KzWnd2::addText(n, F | 2, F | static_cast<int32_t>(4 + 26 * i), 0xFFFFFF, 0,
                                J_String::lit(d.items[i]));
        } else {
            // Below the bar, a little further right for each level; the
            // longest menus start at the top so that their last rows stay
            // on a low window with the large font.
            const int32_t top = d.items.size() > 6 ? 2 : 18 + 6 * (d.depth - 1);
            // Depth 1 gives left 4, depth 2 gives 40 and depth 3 gives 76. Short menus also step
            // down, from 18 to 24 to 30, so the parent's edge stays visible.
            n = KzWnd2::add(F | top, F | (4 + 36 * (d.depth - 1)), F | 4, F | 4, 0);
            for (const char* s : d.items)
                KzWnd2::addTextChoice(n, J_String::lit(s));
        }
        KzWnd2::setFrame(n, 0xFFFFFF);
        this->*d.wnd = n;
    }
    createObjectWindows();
}

// Closing first drops whatever was still open, so the bar is the bottom entry of the stack.
void MainCanvas::openCommandBar() {
    closeMenus();
    m_bCmd = 1;
    m_menuOpen.push_back(Cmd);
    KzWnd2::startCmd(m_iWndCmd);
    // Only bit 2 belongs to the menus; the or keeps the other pause bits as they are.
    m_sba[sba::pause] = static_cast<int8_t>(m_sba[sba::pause] | 2);
    m_bRepaint = 1;
}

// Ends the windows from the bar inwards and resets their flags. It changes neither the pause byte
// nor m_iCmdNow, so callers set those themselves, and calling it with nothing open does no harm to
// the stack.
void MainCanvas::closeMenus() {
    for (int32_t m : m_menuOpen) {
        KzWnd2::endCmd(this->*kMenuDefs[m].wnd);
        // The bar has no flag in the table; its m_bCmd is cleared below.
        if (kMenuDefs[m].open) this->*kMenuDefs[m].open = 0;
    }
    m_menuOpen.clear();
    m_bCmd = 0;
    // These two flags tell which kind of track the gradient menu was opened for. They are not in
    // kMenuDefs, so the loop above misses them.
    m_bCRMorido = m_bCRTunnel = 0;
    m_bRailGrid = 0;
    m_bRepaint = 1;
}

// Hands the input to a tool: mesh selects the mesh cursor, otherwise the rail cursor, and just one
// of the two flags is left set for runToolLayers. Further tool state such as m_iIdx or m_bCCost is
// not touched here and is set by the caller.
void MainCanvas::startTool(int32_t code, bool mesh) {
    closeMenus();
    m_iCmdNow = code;
    m_bCursorM = mesh ? 1 : 0;
    m_bCursorR = mesh ? 0 : 1;
    // The menus are closed: the game runs while the tool is used.
    m_sba[sba::pause] = static_cast<int8_t>(m_sba[sba::pause] & ~2);
}

// Parks the action's code in m_iCmdNow until runConfirmation gets the answer and acts on it. The
// pause bit is not cleared here, so a question asked from the menu keeps it while it waits.
void MainCanvas::askConfirm(int32_t code, const char* question) {
    closeMenus();
    m_iCmdNow = code;
    putMsg(question, -1);
    startWndYesNo();
}

// Returns false only when no question is open. While there is no answer yet it returns true, which
// keeps the lower layers from seeing the keys.
bool MainCanvas::runConfirmation() {
    if (!m_bYesNo) return false;
    // Copied because m_iCmdNow is reset below, before the code is acted on.
    const int32_t code = m_iCmdNow;
    const int32_t r = checkYesNoKey(-1, false);
    if (r == 0) return true;
    clearMsg();
    // The plain rail cursor is restored before the answer is dispatched, so a handler that wants
    // another tool or cursor must set it after this point.
    m_iCmdNow = 0;
    m_bCursorR = 1;
    m_bCursorM = 0;
    m_sba[sba::pause] = static_cast<int8_t>(m_sba[sba::pause] & ~2);
    m_bRepaint = 1;
    // The questions of the mesh tools go back to their tool whatever the
    // answer, the fund panel no longer forced open.
    if (code == 2001 || code == 2011 || code == 6002 || code == 6102)
        m_sba[sba::bottomPanel] = static_cast<int8_t>(m_sba[sba::bottomPanel] & ~4);
    // These two come before the test for yes because they also need to see a refusal; each returns
    // true when the question was its own.
    if (answerStationBuildingQuestion(code, r) || answerLandQuestion(code, r)) return true;
    if (r != 1) return true;
    switch (code) {
    case 7000:
        if (loadGame(true, false)) {
            initTimeScale();
            setFund();
            putDT();
            m_bRenewPutArea = 1;
        }
        // Sets the bit cleared above again, and does so outside the if, so the game stays paused
        // whether or not the load succeeded.
        m_sba[sba::pause] = static_cast<int8_t>(m_sba[sba::pause] | 2);
        break;
    case 7010:
        saveGameLocal();
        break;
    case 7100:
        closeTools();
        m_iState = screen::title;
        startTitleMenu();
        wm_size();
        break;
    case 9200:
    case 9210:
        resetTravellers(code == 9210);
        break;
    default:
        break;
    }
    return true;
}

// With routes set, it clears the passenger tables and the Block data; without it, only Traveler is
// initialised. Both ways then share the cleanup below.
void MainCanvas::resetTravellers(bool routes) {
    if (routes) {
        clearPassengerTables();
        Block::init_d();
    } else {
        Traveler::init();
    }
    // The windows and panels that show travellers forget the ones gone.
    m_bTravelerCmd = m_bCarCmd = 0;
    m_iWaitPassenger = 0;
    // -1 stands for no train, so the list emptied on the next line is not taken for that of a
    // train.
    m_iTrainPassengerFor = -1;
    m_iaTrainPassenger.clear();
    setTakeTrainInf();
    m_bRenewPutArea = 1;
}

// Offers the input to one layer at a time, from the topmost down; the order of the tests is the
// priority. The result is true when the game is to be held. Function keys are checked only on
// paths that do not hold it.
bool MainCanvas::runToolLayers(int32_t e) {
    if (runConfirmation()) return true;
    if (runBuyTrain(e)) return true;
    // The terrain brush paints while its window stays open.
    if (m_bCmd && m_bCFCGround && m_bCursorM) return runTerrainBrush(e);
    if (m_bCmd) {
        const bool hold = runCommandMenus();
        if (!hold) checkFunctionKey(e);
        return hold;
    }
    if (m_bWndChoice && m_iChoiceList != 0) return runObjectWindows();
    if (openObjectWnd() >= 0) {
        runObjectWindows();
        checkFunctionKey(e);
        return false;
    }
    if (m_bTrain) {
        runTrainList();
        checkFunctionKey(e);
        return false;
    }
    // The cursor layers: the tools at the mesh and the rail cursor; at the
    // plain rail cursor a confirm asks what is on the cursor mesh.
    if (m_bCursorM) return runMeshCursorTools(e);
    if (m_bCursorR) return runRailCursorTools(e);
    checkFunctionKey(e);
    return false;
}

// Reads the innermost window only. Results of checkWndKey are 0 for no choice, negative for cancel
// and the row number from 1 otherwise.
bool MainCanvas::runCommandMenus() {
    if (!m_bCmd || m_menuOpen.empty()) return false;
    if (m_bWndChoice && m_iChoiceList != 0) return runObjectWindows();
    // The building list of the property menu.
    if (m_bWndChoice && (m_iCmdNow == 6210 || m_iCmdNow == 6220)) {
        const int32_t r = checkWndKey(m_iWndChoice);
        if (r == 0) return true;
        // The same bases as in chooseMenuItem: row 3 of the residential list is 24 + 3 = 27, of
        // the commercial list 36 + 3 = 39. Change them in both places.
        const int32_t base = m_iCmdNow == 6210 ? 24 : 36;
        KzWnd2::erase(m_iWndChoice);
        m_iWndChoice = -1;
        m_bWndChoice = 0;
        if (r < 0) {
            // Back to the code that was set when CPBuild was opened, which is now the innermost
            // menu again.
            m_iCmdNow = 6200;
        } else {
            const int32_t code = m_iCmdNow;
            startTool(code, true);
            m_iIdx = base + r;
            m_bCCost = true;
        }
        m_bRepaint = 1;
        return true;
    }
    const int32_t menu = m_menuOpen.back();
    const int32_t r = checkWndKey(this->*kMenuDefs[menu].wnd);
    if (r < 0) {
        // Cancel closes the innermost window; cancelling the bar resumes the game.
        KzWnd2::endCmd(this->*kMenuDefs[menu].wnd);
        if (kMenuDefs[menu].open) this->*kMenuDefs[menu].open = 0;
        m_menuOpen.pop_back();
        if (menu == CRKFusetsu) m_bCRMorido = m_bCRTunnel = 0;
        // The bar was popped with no flag to clear, so closeMenus is needed to reset m_bCmd and
        // the rail grid.
        if (m_menuOpen.empty()) {
            closeMenus();
            m_sba[sba::pause] = static_cast<int8_t>(m_sba[sba::pause] & ~2);
        }
        m_bRepaint = 1;
    } else if (r > 0) {
        chooseMenuItem(menu, r);
    }
    // The bare bar lets the game run on; a sub-menu holds it.
    return m_bCmd && m_menuOpen.size() > 1;
}

// Carries out row item, counted from 1, of the given menu. The menu must be the innermost one,
// since closeInnermost ends that menu's window but pops whatever is last on the stack.
void MainCanvas::chooseMenuItem(int32_t menu, int32_t item) {
    if (menu < 0 || menu >= static_cast<int32_t>(std::size(kMenuDefs))) return;
    // Not usable for Cmd, whose open pointer is null.
    auto open = [&](int32_t sub) {
        m_menuOpen.push_back(sub);
        this->*kMenuDefs[sub].open = 1;
        KzWnd2::startCmd(this->*kMenuDefs[sub].wnd);
        m_bRepaint = 1;
    };
    // Used by items that change a setting: the parent menu stays open for another choice. It must
    // not follow open, which would leave the new sub-menu as the entry popped.
    auto closeInnermost = [&] {
        KzWnd2::endCmd(this->*kMenuDefs[menu].wnd);
        this->*kMenuDefs[menu].open = 0;
        m_menuOpen.pop_back();
        m_bRepaint = 1;
    };
    const bool scenario = m_sba[sba::stage] > 0;
    switch (menu) {
    case Cmd: {
        // The -1 holds the place of the train item, which opens a list instead of a menu and
        // returns before the table is read.
        constexpr int32_t subs[] = {CRail, CStation, -1, CSignal, CProp, CRoad, CFunc, CInfo};
        if (item == 3) {
            closeMenus();
            m_sba[sba::pause] = static_cast<int8_t>(m_sba[sba::pause] & ~2);
            openTrainList();
            return;
        }
        // The rail, station and signal menus show the rail grid; closeMenus turns it off again.
        if (item == 1 || item == 2 || item == 4) m_bRailGrid = 1;
        open(subs[item - 1]);
        return;
    }
    case CRail:
        if (item == 1) {
            m_iCmdNow = 1000;
            open(CRSecchi);
        } else if (item == 2) {
            m_iCmdNow = 1100;
            open(CRKouka);
        } else {
            // Embankment and tunnel skip the lay/remove menu. The tool code waits in
            // m_iGradientTool until a gradient is picked.
            m_iGradientTool = item == 3 ? 1210 : 1310;
            (item == 3 ? m_bCRMorido : m_bCRTunnel) = 1;
            open(CRKFusetsu);
        }
        return;
    case CRSecchi:
    case CRKouka: {
        const int32_t base = menu == CRSecchi ? 1000 : 1100;
        // Elevated track needs a gradient first, so laying it goes through the gradient menu,
        // while laying on the ground starts at once with kFollowGround.
        if (item == 1 && menu == CRKouka) {
            m_iCmdNow = 1101;
            m_iGradientTool = 1110;
            open(CRKFusetsu);
            return;
        }
        // Item 3 gives 1030 on the ground and 1130 when elevated.
        const int32_t code = base + 10 * item;
        if (item == 1) {
            m_iCmdPrm = kFollowGround;
            // Turns the mesh index into a fine position: mesh 7 at a mesh size of 100 gives 700.
            m_sdwa[sdwa::cursorRY] = m_swa[swa::cursorY] * m_swa[swa::meshSize];
            m_sdwa[sdwa::cursorRX] = m_swa[swa::cursorX] * m_swa[swa::meshSize];
        }
        // Only removal over a range works with the mesh cursor.
        startTool(code, item == 3);
        if (item == 4) m_bRailTyp = true;
        return;
    }
    case CRKFusetsu: {
        // The gradient in steps of 10 per mille: 8, 4, 2, 1, 0, -1, -2, -4, -8.
        const int32_t s = 5 - item;
        // Item 1 gives s = 4 and 1 << 3 = 8, or 80 per mille; item 7 gives s = -2 and -2, or -20.
        // Level is handled apart because it would shift by -1.
        m_iCmdPrm = s == 0 ? 0 : (s > 0 ? 1 : -1) * (1 << (std::abs(s) - 1));
        startTool(m_iGradientTool, false);
        return;
    }
    case CStation: {
        if (item == 7) {
            openWaitingList();
            return;
        }
        // Six codes for items 1 to 6; item 7 has returned above and must not index this table. The
        // two station building tools use the mesh cursor, the others the rail cursor.
        constexpr int32_t codes[] = {2000, 2010, 2020, 2030, 2040, 2050};
        startTool(codes[item - 1], item <= 2);
        return;
    }
    case CSignal:
        startTool(item == 1 ? 4000 : 4010, false);
        return;
    case CProp:
        if (item == 3) {
            m_iCmdNow = 6200;
            open(CPBuild);
            return;
        }
        startTool(item == 1 ? 6000 : item == 2 ? 6100 : 6300, true);
        if (item == 4) m_bCCost = true;
        return;
    case CPBuild: {
        m_iCmdNow = item == 1 ? 6210 : 6220;
        const J_String kind = J_String::lit(item == 1 ? "住宅" : "商業");
        createChoiceWnd(F | 40, F | 40);
        for (int32_t level = 1; level <= 8; ++level) {
            // Levels 1 to 8 give types 25 to 32 for residential and 37 to 44 for commercial
            // buildings. runCommandMenus works the type out again from the row, so the rows must
            // stay in level order.
            const int32_t t = (item == 1 ? 24 : 36) + level;
            KzWnd2::addTextChoice(m_iWndChoice,
                                  kind + level + " " + static_cast<long long>(getConstructionCost(t)));
        }
        m_bWndChoice = 1;
        KzWnd2::startCmd(m_iWndChoice);
        m_bRepaint = 1;
        return;
    }
    case CRoad:
        startTool(item == 1 ? 5000 : 5010, true);
        m_bCCost = true;
        return;
    case CFunc:
        switch (item) {
        case 1:
            askConfirm(7000, " 読み込みますか？");
            return;
        case 2:
            askConfirm(7010, " 保存しますか？");
            return;
        case 3:
            open(CFCPut);
            return;
        case 4:
            open(CFC3D);
            return;
        case 5:
            open(CFCBalance);
            return;
        case 6:
            open(CFCScreen);
            return;
        case 7:
            askConfirm(7100, "ﾀｲﾄﾙ画面へ戻ります");
            return;
        default:
            open(CFCEtc);
            return;
        }
    case CInfo:
        closeMenus();
        m_sba[sba::pause] = static_cast<int8_t>(m_sba[sba::pause] & ~2);
        if (item == 1)
            openStatusPanel();
        else
            openSystemPanel();
        return;
    case CFCPut: {
        // The eight switches lie in a row in m_sba, from slot 7 for item 1 to slot 14 for item 8.
        // Inserting a label would shift the slots.
        const int32_t slot = 6 + item;
        m_sba[slot] = static_cast<int8_t>(m_sba[slot] ? 0 : 1);
        if (slot == 12) m_bRenewPutArea = 1;
        closeInnermost();
        return;
    }
    case CFC3D: {
        const int32_t slot = item == 1 ? 19 : 21;
        m_sba[slot] = static_cast<int8_t>(m_sba[slot] ? 0 : 1);
        closeInnermost();
        return;
    }
    case CFCBalance:
        m_sba[sba::balancePeriod] = static_cast<int8_t>(item - 1);
        closeInnermost();
        return;
    case CFCScreen:
        if (item == 1) {
            open(CFCFont);
        } else if (item == 2) {
            // The grid unit and the terrain can be changed only when the stage is 0; otherwise a
            // message appears and the menu stays open.
            if (scenario)
                putMsg("フリーモード専用です", 2000);
            else
                open(CFCGrid);
        } else {
            open(CFCCursor);
        }
        return;
    case CFCFont:
        m_sba[sba::fontSize] = static_cast<int8_t>(item - 1);
        setFontStandard();
        wm_size();
        closeInnermost();
        return;
    case CFCGrid:
        // The grid is never coarser than a mesh: choosing 100 with a mesh size of 50 stores 50.
        // Map::init_gs gets the stored, limited value.
        m_swa[swa::gridUnit] =
            static_cast<int16_t>(std::min<int32_t>(kGridUnits[item - 1], m_swa[swa::meshSize]));
        Map::init_gs(m_swa[swa::gridUnit]);
        closeInnermost();
        return;
    case CFCCursor:
        m_sba[sba::cursorSpeed] = static_cast<int8_t>(item - 1);
        closeInnermost();
        return;
    case CFCEtc:
        switch (item) {
        case 1:
            startTool(9000, true);
            return;
        case 2:
            if (scenario)
                putMsg("フリーモード専用です", 2000);
            else
                open(CFCGround);
            return;
        case 3:
            open(CFCInit);
            return;
        case 4:
            open(CFCRRate);
            return;
        case 5:
            open(CFCSketch);
            return;
        case 6:
            open(CFCXML);
            return;
        case 7:
            open(CFCDXF);
            return;
        default:
            open(CFCCSV);
            return;
        }
    case CFCGround:
        // The brush paints while the terrain window stays open.
        m_iIdx = kTerrainTypes[item - 1];
        m_bCursorM = 1;
        m_bCursorR = 0;
        return;
    case CFCInit:
        askConfirm(item == 1 ? 9200 : 9210, item == 1 ? " 旅人を初期化します" : " 経路を初期化します");
        return;
    case CFCRRate:
        m_sba[sba::tickPeriod] = static_cast<int8_t>(kTickPeriods[item - 1]);
        closeInnermost();
        return;
    case CFCSketch:
        // The menus are closed and the pause bit cleared before the chosen action runs, as for the
        // XML, DXF and CSV menus below.
        closeMenus();
        m_sba[sba::pause] = static_cast<int8_t>(m_sba[sba::pause] & ~2);
        if (item == 1) menuSketchBitmap();
        if (item == 2) menuSketchRail();
        if (item == 3) menuSketchWater();
        if (item == 4) menuSketchDiscard();
        m_bRepaint = 1;
        return;
    case CFCXML:
        closeMenus();
        m_sba[sba::pause] = static_cast<int8_t>(m_sba[sba::pause] & ~2);
        // Two rows share one call: true loads terrain and elevation, false elevation alone. Saving
        // works the same way.
        if (item == 1 || item == 2) menuLoadTerrain(item == 1);
        if (item == 3 || item == 4) menuSaveTerrain(item == 3);
        if (item == 5) menuLoadRailXML();
        if (item == 6) menuLoadWater();
        m_bRepaint = 1;
        return;
    case CFCDXF:
        closeMenus();
        m_sba[sba::pause] = static_cast<int8_t>(m_sba[sba::pause] & ~2);
        if (item == 1) menuLoadRailDxf();
        if (item == 2) menuSaveRailDxf();
        m_bRepaint = 1;
        return;
    case CFCCSV:
        closeMenus();
        m_sba[sba::pause] = static_cast<int8_t>(m_sba[sba::pause] & ~2);
        if (item == 1) menuLoadStationCsv();
        if (item == 2) menuSaveStationCsv();
        m_bRepaint = 1;
        return;
    default:
        closeInnermost();
        return;
    }
}

// The choice list comes first because it lies over the menu that opened it; -1 means that no menu
// is open.
int32_t MainCanvas::innermostMenuWnd() const {
    if (m_bWndChoice) return m_iWndChoice;
    return m_menuOpen.empty() ? -1 : this->*kMenuDefs[m_menuOpen.back()].wnd;
}

// Later windows are drawn over earlier ones: menus in the order they were opened, then the choice
// list, with the question on top.
void MainCanvas::paintCommandWindows() {
    for (int32_t m : m_menuOpen)
        KzWnd2::put(this->*kMenuDefs[m].wnd);
    paintObjectWindows();
    paintTrainWindows();
    if (m_bWndChoice) KzWnd2::put(m_iWndChoice);
    if (m_bYesNo) KzWnd2::put(m_iWndYesNo);
}
