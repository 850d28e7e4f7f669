// The object picker and the windows of the objects on the map: trains,
// platforms, stations, junctions, travellers and road cars. Each window
// pauses the game while it is open; cancel closes it and returns to the
// rail cursor.
#include "game/MainCanvas.h"

#include "land/Map.h"
#include "passengers/Car.h"
#include "passengers/Traveler.h"
#include "rail/Bunki.h"
#include "rail/Rail.h"
#include "stations/FoBuild.h"
#include "stations/Form.h"
#include "stations/Station.h"
#include "trains/Train.h"
#include "ui/KzWnd.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int32_t F = KzWnd2::kFont;
constexpr int32_t kWhite = 0xFFFFFF;

// Ties the canvas field that holds a window's id to the labels of that window. The member pointer
// lets one loop create all six windows and another close them. The position of a label matters:
// chooseObjectItem switches on it counted from 1, so moving a label here without moving its case
// there runs the wrong action.
struct ObjWnd {
    int32_t MainCanvas::*wnd;
    std::vector<const char*> items;
};

// By object kind (index kind - 1).
const ObjWnd kObjWnds[6] = {
    {&MainCanvas::m_iWndTrainCmd, {"ロック  ", "前面展望", "後方展望", "方向    ", "撤去    ", "名称変更"}},
    {&MainCanvas::m_iWndFormCmd, {"ﾀﾞｲﾔ設定", "ﾀﾞｲﾔ貼付", "ﾀﾞｲﾔｺﾋﾟｰ", "資産表示"}},
    {&MainCanvas::m_iWndStationCmd, {"待機表示", "資産表示", "駅名変更"}},
    {&MainCanvas::m_iWndPointCmd, {"ﾀﾞｲﾔ設定", "ﾀﾞｲﾔ貼付", "ﾀﾞｲﾔｺﾋﾟｰ"}},
    {&MainCanvas::m_iWndTravelerCmd, {"ロック  ", "前面展望"}},
    {&MainCanvas::m_iWndCarCmd, {"ロック  ", "前面展望"}},
};

// Whether R point (y, x) lies on mesh (my, mx).
bool onMesh(int32_t y, int32_t x, int32_t my, int32_t mx) {
    // A mesh size of zero would make every range below empty, so 1 stands in for it. The ranges
    // are half open, so a point on a border belongs to one mesh only: with size 10, mesh 2 covers
    // 20 to 29 and 30 is already mesh 3.
    const int32_t ms = Map::m_ms > 0 ? Map::m_ms : 1;
    return y >= my * ms && y < (my + 1) * ms && x >= mx * ms && x < (mx + 1) * ms;
}

// "接地" at ground height, else "地表" with the signed difference in metres
// with one decimal (heights are decimetres).
J_String heightText(int32_t z, double ground) {
    // The cast cuts toward zero, so half a unit is added in the direction of the difference to
    // round to the nearest decimetre. For z 37 over ground 12.4, 24.6 becomes 25.1, then 25, shown
    // as +2.5; for z 12 over 14.7, -2.7 becomes -3.2, then -3, shown as -0.3.
    const int32_t d = static_cast<int32_t>(z - ground + (z >= ground ? 0.5 : -0.5));
    if (d == 0) return J_String::lit("接地");
    J_String s = J_String::lit("地表");
    s += d > 0 ? "+" : "-";
    // The sign is already written. Without the absolute value, the remainder of a negative
    // difference would bring a second minus after the point.
    const int32_t a = std::abs(d);
    s += static_cast<long long>(a / 10);
    s += ".";
    s += static_cast<long long>(a % 10);
    return s;
}

} // namespace

// Stores each new window id in its canvas field. It has to run before any object window is opened
// or closed, since both read those fields.
void MainCanvas::createObjectWindows() {
    for (const ObjWnd& o : kObjWnds) {
        // Top left below the command bar, clear of the side windows the
        // panels draw down the right edge.
        const int32_t n = KzWnd2::add(F | 18, F | 4, F | 4, F | 4, 0);
        for (const char* s : o.items)
            KzWnd2::addTextChoice(n, J_String::lit(s));
        KzWnd2::setFrame(n, kWhite);
        this->*o.wnd = n;
    }
    createDiaWindows();
}

// Returns a flat list of kind and index pairs, so one object gives size 2 and an empty mesh gives
// size 0. The order of the searches below is the order of the lines in the picker.
std::vector<int32_t> MainCanvas::objectsAtMesh(int32_t my, int32_t mx) const {
    std::vector<int32_t> out;
    auto add = [&](int32_t kind, int32_t idx) {
        out.push_back(kind);
        out.push_back(idx);
    };
    // Trains with a car over the mesh, latest first: a car covers the
    // meshes of its two track points and of the point between them.
    for (int32_t ti = Train::size() - 1; ti >= 0; --ti) {
        if (!Train::isArrange(ti)) continue;
        bool hit = false;
        for (int32_t rs : Train_rs::getAllRS(Train::m_rs[static_cast<size_t>(ti)])) {
            int32_t py[2] = {}, px[2] = {};
            bool ok = true;
            for (int j = 0; j < 2; ++j) {
                // Each car owns two neighbouring entries, one per track point: car 3 reads 6 and
                // 7. If either is out of range or lies on no valid rail, the whole car is skipped,
                // because a midpoint needs both ends.
                const size_t k = static_cast<size_t>(rs) * 2 + j;
                if (k >= Train_rs::m_ari.size() || !Rail::isValid(Train_rs::m_ari[k])) {
                    ok = false;
                    break;
                }
                const int32_t l = Train_rs::um2cm(Train_rs::m_arp[k]);
                py[j] = Rail::getPosRY(Train_rs::m_ari[k], l);
                px[j] = Rail::getPosRX(Train_rs::m_ari[k], l);
            }
            // The midpoint catches a mesh that a car spans without either end in it: with mesh
            // size 10 and ends at x 8 and 22, the middle 15 lies in mesh 1.
            if (ok && (onMesh(py[0], px[0], my, mx) || onMesh(py[1], px[1], my, mx) ||
                       onMesh((py[0] + py[1]) / 2, (px[0] + px[1]) / 2, my, mx))) {
                hit = true;
                break;
            }
        }
        // When no car matched, the train's own position decides. The vector starts with the
        // height, so y and x are entries 1 and 2.
        if (!hit) {
            const std::vector<int32_t> p = Train::getRZYX(ti);
            hit = p.size() >= 3 && onMesh(p[1], p[2], my, mx);
        }
        if (hit) add(kObjTrain, ti);
    }
    for (int32_t n = 0; n < Traveler::size(); ++n) {
        if (!Traveler::isValid(n)) continue;
        const std::vector<int32_t> p = Traveler::getRYX(n);
        if (p.size() >= 2 && onMesh(p[0], p[1], my, mx)) add(kObjTraveler, n);
    }
    for (int32_t n = 0; n < Car::size(); ++n)
        if (Car::isValid(n) && Car::getMY(n) == my && Car::getMX(n) == mx) add(kObjCar, n);
    // Set by any valid platform piece on the mesh, even if its platform is not listed. It then
    // keeps the station out of the list, so a station is offered only on a mesh without platform
    // pieces.
    bool piece = false;
    for (int32_t i = 0; i < FoBuild::size(); ++i) {
        if (!FoBuild::isValid(i) || !FoBuild::isUseMesh(i, my, mx)) continue;
        piece = true;
        const int32_t fo = FoBuild::getFo(i);
        bool seen = false;
        // Several pieces on one mesh can belong to the same platform, so the pairs gathered so far
        // are searched to list it once.
        for (size_t k = 0; k + 1 < out.size(); k += 2)
            seen = seen || (out[k] == kObjForm && out[k + 1] == fo);
        if (Form::isValid(fo) && !seen) add(kObjForm, fo);
    }
    if (!piece) {
        const int32_t si = searchStationIndex(std::vector<int32_t>{my, mx});
        if (Station::isValid(si)) add(kObjStation, si);
    }
    // A y of -1 marks an unused junction slot; openObjectWindow applies the same test.
    for (int32_t b = 0; b < Bunki::size(); ++b)
        if (Bunki::m_y[b] != -1 && Bunki::m_my[b] == my && Bunki::m_mx[b] == mx) add(kObjBunki, b);
    return out;
}

// Builds one picker line. The mesh matters only for a platform, whose height is taken from the
// piece on that mesh.
J_String MainCanvas::objectEntryText(int32_t kind, int32_t idx, int32_t my, int32_t mx) const {
    // Positions are stored y first but shown x first: with p = {5, 120, 80} and y = 1 the text is
    // "80,120". The caller must make sure that entry y + 1 exists.
    auto xy = [](const std::vector<int32_t>& p, size_t y) {
        return J_String() + static_cast<long long>(p[y + 1]) + "," + static_cast<long long>(p[y]);
    };
    switch (kind) {
    case kObjTrain: {
        const std::vector<int32_t> p = Train::getRZYX(idx);
        if (p.size() < 3) return J_String::lit("列車()");
        return J_String::lit("列車(") + xy(p, 1) + "," + static_cast<long long>(p[0]) + ")";
    }
    case kObjTraveler: {
        const std::vector<int32_t> p = Traveler::getRYX(idx);
        return J_String::lit("旅人(") + (p.size() >= 2 ? xy(p, 0) : J_String()) + ")";
    }
    case kObjCar: {
        const std::vector<int32_t> p = Car::getRYX(idx);
        return J_String::lit("車(") + (p.size() >= 2 ? xy(p, 0) : J_String()) + ")";
    }
    case kObjForm: {
        // Takes the first piece of this platform on the mesh; the loop ends as soon as one is
        // found. With none, the brackets stay empty.
        int32_t piece = -1;
        for (int32_t i = 0; i < FoBuild::size() && piece < 0; ++i)
            if (FoBuild::isValid(i) && FoBuild::getFo(i) == idx && FoBuild::isUseMesh(i, my, mx)) piece = i;
        J_String s = J_String() + static_cast<long long>(Form::m_no[idx]) + J_String::lit("番線ﾎｰﾑ(");
        if (piece >= 0) {
            const double cy = FoBuild::getCY(piece), cx = FoBuild::getCX(piece);
            s += heightText(FoBuild::getZ(piece),
                            Map::getZ_RYX(static_cast<int32_t>(cy), static_cast<int32_t>(cx)));
        }
        return s + ")";
    }
    case kObjStation:
        return Station::getName(idx) + J_String::lit("駅");
    case kObjBunki:
        return J_String::lit("ポイント(") +
               heightText(Bunki::m_z[idx], Map::getZ_RYX(Bunki::m_y[idx], Bunki::m_x[idx])) + ")";
    default:
        return J_String();
    }
}

// A single object skips the list and opens its window at once; an empty mesh changes nothing.
void MainCanvas::openObjectPicker(int32_t my, int32_t mx) {
    const std::vector<int32_t> list = objectsAtMesh(my, mx);
    if (list.empty()) return;
    if (list.size() == 2) {
        openObjectWindow(list[0], list[1]);
        return;
    }
    createChoiceWnd(F | 40, F | 40);
    for (size_t k = 0; k + 1 < list.size(); k += 2)
        KzWnd2::addTextChoice(m_iWndChoice, objectEntryText(list[k], list[k + 1], my, mx));
    // The pairs stay in the order of the lines added above, which is how execChoiceWnd gets from a
    // line back to its object.
    m_iaChoiceWnd = list;
    // Tells runObjectWindows what the shared choice window is showing: 1 for objects on a mesh, 2
    // for the waiting list, 0 for neither.
    m_iChoiceList = 1;
    m_bWndChoice = 1;
    KzWnd2::startCmd(m_iWndChoice);
    m_bRepaint = 1;
}

void MainCanvas::execChoiceWnd(int32_t n) {
    const size_t at = static_cast<size_t>(n) * 2;
    if (n < 0 || at + 1 >= m_iaChoiceWnd.size()) return;
    openObjectWindow(m_iaChoiceWnd[at], m_iaChoiceWnd[at + 1]);
}

// Closing first keeps at most one window flag set, which openObjectWnd relies on. An invalid index
// returns after that close, with no window open and before the cursor and pause are touched.
// Platforms, stations, travellers and cars share m_iIdx, so its meaning depends on which flag is
// set.
void MainCanvas::openObjectWindow(int32_t kind, int32_t idx) {
    closeObjectWindows();
    switch (kind) {
    case kObjTrain:
        if (!Train::isValid(idx)) return;
        m_iTrainIdx = idx;
        m_bTrainCmd = 1;
        break;
    case kObjForm:
        if (!Form::isValid(idx)) return;
        m_iIdx = idx;
        m_bFormCmd = 1;
        m_bFormAssets = 0;
        break;
    case kObjStation:
        if (!Station::isValid(idx)) return;
        m_iIdx = idx;
        m_bStation = 1;
        break;
    case kObjBunki:
        if (idx < 0 || idx >= Bunki::size() || Bunki::m_y[idx] == -1) return;
        m_iBunkiIdx = idx;
        m_bBunkiCmd = 1;
        break;
    case kObjTraveler:
        if (!Traveler::isValid(idx)) return;
        m_iIdx = idx;
        m_bTravelerCmd = 1;
        break;
    case kObjCar:
        if (!Car::isValid(idx)) return;
        m_iIdx = idx;
        m_bCarCmd = 1;
        break;
    default:
        return;
    }
    // The flag must already be set here, because openObjectWnd finds the window through it.
    KzWnd2::startCmd(openObjectWnd());
    m_bCursorR = 0;
    m_bCursorM = 0;
    // Only bit 2 of the pause value belongs to these windows. Setting and clearing it by mask
    // leaves other reasons to pause intact.
    m_sba[sba::pause] = static_cast<int8_t>(m_sba[sba::pause] | 2);
    m_bRepaint = 1;
}

int32_t MainCanvas::openObjectWnd() const {
    if (m_bTrainCmd) return m_iWndTrainCmd;
    if (m_bFormCmd) return m_iWndFormCmd;
    if (m_bStation) return m_iWndStationCmd;
    if (m_bBunkiCmd) return m_iWndPointCmd;
    if (m_bTravelerCmd) return m_iWndTravelerCmd;
    if (m_bCarCmd) return m_iWndCarCmd;
    return -1;
}

// Ends all six windows whichever is open, and the diagram editor with them. It leaves the pause
// bit and the rail cursor alone; callers that return to the map restore both themselves.
void MainCanvas::closeObjectWindows() {
    for (const ObjWnd& o : kObjWnds)
        KzWnd2::endCmd(this->*o.wnd);
    // Has to be tested before the flags are cleared below. A cursor in mesh 7 with mesh size 10
    // goes to 70.
    if (m_bTrainCmd) {
        // The cursor snaps back to the corner of its mesh.
        m_iTrainIdx = -1;
        m_sdwa[sdwa::cursorRY] = m_swa[swa::cursorY] * m_swa[swa::meshSize];
        m_sdwa[sdwa::cursorRX] = m_swa[swa::cursorX] * m_swa[swa::meshSize];
    }
    m_bTrainCmd = m_bFormCmd = m_bFormAssets = m_bStation = m_bBunkiCmd = 0;
    m_bTravelerCmd = m_bCarCmd = 0;
    closeDiaEditor();
}

// Lists at most eight stations. Each is stored as a kind and index pair, the same layout the
// object picker uses, so the index sits at the odd position. An empty list opens nothing.
void MainCanvas::openWaitingList() {
    const auto list = Station::getList();
    if (list.empty()) return;
    createChoiceWnd(F | 40, F | 40);
    m_iaChoiceWnd.clear();
    for (size_t k = 0; k < list.size() && k < 8; ++k) {
        KzWnd2::addTextChoice(m_iWndChoice, waitingLine(list[k].second, Station::getName(list[k].first)));
        m_iaChoiceWnd.push_back(kObjStation);
        m_iaChoiceWnd.push_back(list[k].first);
    }
    m_iChoiceList = 2;
    m_bWndChoice = 1;
    KzWnd2::startCmd(m_iWndChoice);
    m_bRepaint = 1;
}

// Handles the keys for one pass. True means a choice list took the pass; false is returned
// otherwise, even when an object window or the diagram editor handled a key. From checkWndKey, 0
// means no decision yet, a negative value is cancel and a positive one is the item counted from 1.
bool MainCanvas::runObjectWindows() {
    if (m_bWndChoice && m_iChoiceList != 0) {
        const int32_t r = checkWndKey(m_iWndChoice);
        if (r == 0) return true;
        // Kept in a local because the field is reset before the choice is acted on. The pairs in
        // m_iaChoiceWnd are not cleared, so they can still be read once the window is gone.
        const int32_t list = m_iChoiceList;
        KzWnd2::erase(m_iWndChoice);
        m_iWndChoice = -1;
        m_bWndChoice = 0;
        m_iChoiceList = 0;
        m_bRepaint = 1;
        if (r < 0) return true;
        if (list == 2) {
            // The waiting list leaves the menus for the station, its waiting
            // page shown and the view and cursor on it.
            closeMenus();
            const size_t at = static_cast<size_t>(r - 1) * 2;
            if (at + 1 >= m_iaChoiceWnd.size()) return true;
            const int32_t si = m_iaChoiceWnd[at + 1];
            if (!Station::isValid(si)) return true;
            const int32_t ms = m_swa[swa::meshSize];
            m_swa[swa::cursorY] = Station::m_y[si];
            m_swa[swa::cursorX] = Station::m_x[si];
            // Aims at the middle of the mesh, not its corner: mesh 7 with size 10 gives 75.
            m_sdwa[sdwa::cursorRY] = m_swa[swa::cursorY] * ms + ms / 2;
            m_sdwa[sdwa::cursorRX] = m_swa[swa::cursorX] * ms + ms / 2;
            m_sdwa[sdwa::centreRY] = m_sdwa[sdwa::cursorRY];
            m_sdwa[sdwa::centreRX] = m_sdwa[sdwa::cursorRX];
            m_bRenewPutArea = 1;
            openObjectWindow(kObjStation, si);
            // openObjectWindow does not choose a station page, so the waiting page is set after
            // it.
            m_iStationPage = 1;
            return true;
        }
        execChoiceWnd(r - 1);
        return true;
    }
    const int32_t w = openObjectWnd();
    if (w < 0) return false;
    // While a diagram editor is open it gets the keys, so a cancel there does not also close the
    // object window beneath it.
    if (m_bFormDia || m_bBunkiDia) {
        runDiaEditor();
        return false;
    }
    const int32_t r = checkWndKey(w);
    if (r < 0) {
        closeObjectWindows();
        m_bCursorR = 1;
        m_sba[sba::pause] = static_cast<int8_t>(m_sba[sba::pause] & ~2);
    } else if (r > 0) {
        chooseObjectItem(r);
    }
    return false;
}

// The open window's flag decides what the item number means, and each branch returns before the
// next flag is tested.
void MainCanvas::chooseObjectItem(int32_t item) {
    m_bRepaint = 1;
    if (m_bTrainCmd) {
        const int32_t ti = m_iTrainIdx;
        switch (item) {
        case 4:
            turnTrain(ti);
            return;
        case 5:
            removeTrainFromTrack(ti);
            return;
        case 6:
            // The text entry starts from the current name. m_iTextFor remembers who asked, 1 for a
            // train and 2 for a station, so that deliverText can route the result.
            m_sIME = Train::getName(ti, Train::kNameBytes).trim();
            m_iTextFor = 1;
            m_b2IME = 1;
            return;
        case 1:
            // The view follows the train, in the map and in the 3D views.
            m_bTrainLock = 1;
            m_iLockTrain = ti;
            return;
        case 2:
        case 3:
            // The cab view forward or backward rides with the train.
            m_iLockTrain = ti;
            // Item 2 passes 1 for the forward view and item 3 passes 2 for the backward view.
            startTrainView(item - 1);
            return;
        default:
            return;
        }
    }
    if (m_bFormCmd) {
        switch (item) {
        case 1:
            openDiaEditor(false);
            return;
        case 2:
            // Nothing copied yet would leave trains waiting for a departure
            // that never comes.
            if (isDiaUsable(m_sbaDiaForm)) Form::pasteDia(m_iIdx, m_sbaDiaForm);
            return;
        case 3:
            // Copying ends the visit: the window closes and the game resumes, so another platform
            // can be picked to paste into. Pasting leaves the window open.
            Form::copyDia(m_iIdx, m_sbaDiaForm);
            closeObjectWindows();
            m_bCursorR = 1;
            m_sba[sba::pause] = static_cast<int8_t>(m_sba[sba::pause] & ~2);
            return;
        // Reached by item 4, which switches the asset display on and off.
        default:
            m_bFormAssets = m_bFormAssets ? 0 : 1;
            return;
        }
    }
    if (m_bStation) {
        if (item == 1) m_iStationPage = 1;
        if (item == 2) m_iStationPage = 0;
        if (item == 3) {
            m_sIME = Station::getName(m_iIdx).trim();
            m_iTextFor = 2;
            m_b2IME = 1;
        }
        return;
    }
    if (m_bBunkiCmd) {
        switch (item) {
        case 1:
            openDiaEditor(true);
            return;
        case 2:
            Bunki::pasteDia(m_iBunkiIdx, m_sbaDiaBunki);
            return;
        default:
            Bunki::copyDia(m_iBunkiIdx, m_sbaDiaBunki);
            closeObjectWindows();
            m_bCursorR = 1;
            m_sba[sba::pause] = static_cast<int8_t>(m_sba[sba::pause] & ~2);
            return;
        }
    }
    // The traveller's and the car's follow and eye views belong to the
    // perspective view.
}

// The target is cleared first, so one request is answered once. The window flag and the index are
// checked again, and the text is dropped if that window is no longer open or its object is gone.
void MainCanvas::deliverText() {
    const int32_t target = m_iTextFor;
    m_iTextFor = 0;
    if (target == 1 && m_bTrainCmd && Train::isValid(m_iTrainIdx)) {
        renameTrain(m_iTrainIdx, m_sIME);
        putTrainPrm();
    } else if (target == 2 && m_bStation && Station::isValid(m_iIdx)) {
        renameStation(m_iIdx, m_sIME.trim());
    }
    m_bRepaint = 1;
}

void MainCanvas::paintObjectWindows() {
    // The chart under the windows, the editor's choices on top.
    paintDiaEditor();
    // Painting order is stacking order: the object window covers the chart, and the editor windows
    // put after it cover both.
    const int32_t w = openObjectWnd();
    if (w >= 0) KzWnd2::put(w);
    if (m_bFormDia) KzWnd2::put(m_iWndFormDia);
    if (m_bBunkiDia) KzWnd2::put(m_iWndBunkiDia);
}
