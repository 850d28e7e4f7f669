// The map view: the 2D map drawn mesh by mesh, the black track diagram, the
// zoom and the visible area.
//
// Painting only reads the game. What a paint needs refreshed (the cars'
// drawing positions, the view following a locked object, the rail put list)
// is done on the tick side before the paint is requested.
#include "game/MainCanvas.h"
#include "view2d/Graphics_GL.h"

#include "land/Map.h"
#include "passengers/Car.h"
#include "passengers/Traveler.h"
#include "rail/Heisoku.h"
#include "rail/Rail.h"
#include "runtime/KzJLib_geometry.h"
#include "runtime/KzJLib_math.h"
#include "stations/FoBuild.h"
#include "stations/Form.h"
#include "stations/Station.h"
#include "trains/Train.h"
#include "trains/TrainPath.h"
#include "view2d/Graphics.h"
#include "view2d/KzGrph.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Places used here: 0 is 1 for an elevated rail, 1 the rail type, 2 the section, 4 and 5 the start
// as y, x, 7 and 8 the end as y, x, 10 and 11 the signals at the start and at the end.
constexpr int32_t kPutEntry = 12; // values per rail put-list entry

// The lower bound wins when lo is above hi, a case in which std::clamp would be undefined.
int32_t clampi(int32_t v, int32_t lo, int32_t hi) {
    return std::max(lo, std::min(hi, v));
}

J_String num(int64_t v) {
    return J_String(std::to_string(v).c_str());
}

// A development potential below zero turns the label and the platform from
// pale yellow towards red; beyond -127 the colour would borrow from the
// neighbouring component, so it stays at red.
int32_t warnColor(int32_t p) {
    // One point below zero takes 2 from green and 1 from blue, since 513 is 0x201. A potential of
    // -10 gives 0xFFEB76, and -127 gives 0xFF0101.
    return std::max(p, -127) * 513 + 0xFFFF80;
}

// The lower of the two potentials counts. An index without a station gives 0, which callers colour
// like a healthy station because they test for below zero.
int32_t stationPotential(int32_t si) {
    if (!Station::isValid(si)) return 0;
    return std::min(Station::m_PDH[static_cast<size_t>(si)], Station::m_PDO[static_cast<size_t>(si)]);
}

} // namespace

// ---------------------------------------------------------------------------
// Zoom and visible area.

bool MainCanvas::renewBlockSize(int32_t a) {
    // Changes the zoom value by a and derives the block size, the pixels per mesh, from it. With
    // no map or no window it returns false before touching anything, which also keeps the
    // divisions below from dividing by zero.
    if (m_swa[swa::mapHeight] <= 0 || m_iWndW <= 0 || m_iWndH <= 0) return false;
    const int32_t L = std::min(m_iWndW, m_iWndH);
    m_iDiaSizeY = m_iDiaSizeX = L / 80;
    // The sum is made in 32 bits and clamped before it goes back into the 16-bit setting, so a
    // step past 32767 cannot wrap to a negative zoom.
    int32_t z = std::clamp<int32_t>(int32_t{m_swa[swa::zoom]} + a, 3, 32767);
    if (m_sba[sba::viewMode] > 1 && z > 116) z = 116;
    m_swa[swa::zoom] = static_cast<int16_t>(z);
    // The smallest block is the one at which the map's height fills the shorter window side, but
    // at least 2 pixels. A side of 600 over 100 meshes gives 6.
    const int32_t bmin = std::max(2, L / m_swa[swa::mapHeight]);
    // The cursor's screen place must be taken here, while the old block size still holds; the
    // shift of the centre below is the difference from it.
    const int32_t oy = getSYfromRY(m_sdwa[sdwa::cursorRY]), ox = getSXfromRX(m_sdwa[sdwa::cursorRX]);
    const int32_t before = m_iBlockSize;
    // A larger zoom value means smaller meshes: with L at 600, zoom 40 gives 4800 / 40 / 10 = 12
    // pixels and zoom 36 gives 13.
    const int32_t b = (L * 8 / z) / 10;
    m_iBlockSize = b > bmin ? b : bmin;
    const int32_t ms = m_swa[swa::meshSize] > 0 ? m_swa[swa::meshSize] : 1;
    // Moves the centre by as much as the cursor's point drifted on screen, turned from pixels into
    // map units, so that the zoom keeps that point in place. A drift of 10 pixels at mesh size 100
    // and block size 20 moves the centre by 50.
    m_sdwa[sdwa::centreRY] +=
        static_cast<int32_t>(int64_t{getSYfromRY(m_sdwa[sdwa::cursorRY]) - oy} * ms / m_iBlockSize);
    m_sdwa[sdwa::centreRX] +=
        static_cast<int32_t>(int64_t{getSXfromRX(m_sdwa[sdwa::cursorRX]) - ox} * ms / m_iBlockSize);
    // The fine view position holds thousandths of a map unit and has to follow the centre, because
    // setPutArea reads the fine one outside the 2D views.
    m_la[la::viewFineY] = int64_t{m_sdwa[sdwa::centreRY]} * 1000;
    m_la[la::viewFineX] = int64_t{m_sdwa[sdwa::centreRX]} * 1000;
    if (a > 0) clearGroundID();
    // True tells the zoom loops to stop: the block size changed, or zooming out has met the
    // smallest block, or the view modes above 1 stand at their limit of 116.
    return m_iBlockSize != before || (m_iBlockSize == bmin && a > 0) ||
           (z == 116 && m_sba[sba::viewMode] > 1);
}

// Integer division gives several zoom values the same block size, so single steps are repeated
// until the picture changes. With a side of 600 it takes the steps from 40 down to 36 to get from
// 12 to 13 pixels. An unchanged zoom value ends the loop at the lower limit of 3, and also when
// there is no window or map.
void MainCanvas::zoomIn() {
    for (int32_t i = 0; i < 32768; ++i) {
        const int16_t z = m_swa[swa::zoom];
        if (renewBlockSize(-1) || m_swa[swa::zoom] == z) break;
    }
    m_bRepaint = 1;
}

// The counterpart of zoomIn. At the smallest block renewBlockSize reports true at once, so one
// call then raises the zoom value by a single step instead of running on to the limit.
void MainCanvas::zoomOut() {
    for (int32_t i = 0; i < 32768; ++i) {
        const int16_t z = m_swa[swa::zoom];
        if (renewBlockSize(1) || m_swa[swa::zoom] == z) break;
    }
    m_bRepaint = 1;
}

// Gives the reach of the visible area from its centre, in meshes. Zoom 40 in a window of 800 by
// 600 at mesh size 100 gives 5333 / 100 + 1 = 54, which the 2D views cut to 40. The window sides
// are divisors here, so the caller has to check them first, as setPutArea does.
int32_t MainCanvas::putAreaRadius() const {
    const int32_t ms = m_swa[swa::meshSize] > 0 ? m_swa[swa::meshSize] : 1;
    // The zoom value stands for the shorter side; the other of the two is stretched by the
    // window's proportions, and the larger result is used.
    int64_t a = int64_t{m_swa[swa::zoom]} * 100, b = a;
    if (m_iWndH > m_iWndW)
        a = a * m_iWndH / m_iWndW;
    else
        b = b * m_iWndW / m_iWndH;
    int64_t r = std::max(a, b) / ms + 1;
    const int32_t mode = m_sba[sba::viewMode];
    if (draws2D()) {
        r = r * 3 / 4;
        r = std::clamp<int64_t>(r, 2, 190);
        // The 2D picture shows every mesh of the window, however far out it
        // is zoomed and whatever the mesh size: the area reaches the corners.
        const int32_t bs = m_iBlockSize > 0 ? m_iBlockSize : 1;
        // This comes after the clamp on purpose, so the 2D reach may exceed 190: a window 1600
        // wide with blocks of 2 pixels needs 800 / 2 + 2 = 402 meshes.
        r = std::max<int64_t>(r, std::max(m_iWndW, m_iWndH) / 2 / bs + 2);
    } else {
        if (mode == 4) r = r * 3 / 2;
        r = std::clamp<int64_t>(r, 2, 190);
    }
    return static_cast<int32_t>(r);
}

// Turns the centre and the reach into blocks of 8 by 8 meshes, stores the first and last block in
// both directions, and publishes the same area in map units through Map. Returns true when the
// range of blocks changed; when it returns false for a missing window or map, the old area stays.
bool MainCanvas::setPutArea() {
    // A minimised window has no size to divide by, and no map no areas.
    if (m_iWndW <= 0 || m_iWndH <= 0 || m_swa[swa::meshSize] <= 0 || Map::m_puy <= 0 || Map::m_pux <= 0)
        return false;
    const int32_t ms = m_swa[swa::meshSize];
    const int32_t r = putAreaRadius();
    // The 2D views are centred on the whole-unit position, the others on the fine one, which is
    // brought back to map units.
    int64_t cy = m_sdwa[sdwa::centreRY], cx = m_sdwa[sdwa::centreRX];
    if (!draws2D()) {
        cy = m_la[la::viewFineY] / 1000;
        cx = m_la[la::viewFineX] / 1000;
    }
    // Near the south and west edges the quotients go negative, and far out
    // past the map: the rows and columns stay on the map.
    auto area = [](int64_t v, int32_t n) {
        return static_cast<int32_t>(std::clamp<int64_t>(v / 8, 0, n - 1));
    };
    // With the centre at 5000, mesh size 100 and a reach of 40, the meshes 10 to 90 fall into
    // blocks 1 to 11.
    const int32_t fy = area(cy / ms - r, Map::m_puy), fx = area(cx / ms - r, Map::m_pux);
    const int32_t ty = area(cy / ms + r, Map::m_puy), tx = area(cx / ms + r, Map::m_pux);
    const bool changed = fy != m_iPFY || fx != m_iPFX || ty != m_iPTY || tx != m_iPTX;
    m_iPFY = fy;
    m_iPFX = fx;
    m_iPTY = ty;
    m_iPTX = tx;
    // These limits are inclusive on both sides, hence the last block plus one, less one unit.
    // Blocks 1 to 11 at mesh size 100 give 800 to 9599. The drawing methods test positions against
    // them when m_bCullPutArea is set.
    Map::m_rfy = 8 * fy * ms;
    Map::m_rfx = 8 * fx * ms;
    Map::m_rty = 8 * (ty + 1) * ms - 1;
    Map::m_rtx = 8 * (tx + 1) * ms - 1;
    return changed;
}

// ---------------------------------------------------------------------------
// Tick side of a paint.

void MainCanvas::renewTrainPositions() {
    // A train whose track list holds a rail that is gone cannot be drawn or
    // moved: it leaves the track with its riders, as the simulation would
    // have it, whether or not a picture follows.
    for (int32_t ti = 0; ti < Train::size(); ++ti) {
        if (!Train::isArrange(ti)) continue;
        const TrainPath& p = TrainPath::all[static_cast<size_t>(ti)];
        bool lost = p.empty();
        // The check begins at p.first, so entries before it do not count. An empty path was
        // already taken as lost above.
        for (size_t k = p.first; k < p.seg.size() && !lost; ++k)
            lost = !Rail::isValid(p.seg[k].ref);
        if (lost) Traveler::setTrainNonPlacement(ti);
    }
    // Comes after the removal, so that followLockedObject asks about a locked train's placement
    // once the lost trains have been dealt with.
    followLockedObject();
}

// Brings the drawing points of the cars up to date and marks in m_baTrainDrawn which trains have
// usable ones. putTrains2D relies on these marks, so both the map and the diagram call this before
// drawing trains.
void MainCanvas::refreshCarPoints() {
    // Only trains that can reach into the visible area: the head within a
    // train's length of it. Writing the cars from the track list changes
    // nothing of the game (it is how the list is read).
    const int64_t reach = int64_t{Train::kMaxCompose} * 200 + 200;
    // Marks start at 0 for every train; one that is skipped below, or has a car whose position
    // fails, keeps the 0 and is not drawn.
    m_baTrainDrawn.assign(static_cast<size_t>(std::max(0, Train::size())), 0);
    for (int32_t ti = 0; ti < Train::size(); ++ti) {
        if (!Train::isArrange(ti)) continue;
        if (m_bCullPutArea) {
            const int32_t r = Train::headRail(ti);
            if (!Rail::isValid(r)) continue;
            const int32_t l = Train_rs::um2cm(Train::headRP(ti));
            const int64_t y = Rail::getPosRY(r, l), x = Rail::getPosRX(r, l);
            if (y < Map::m_rfy - reach || y > Map::m_rty + reach || x < Map::m_rfx - reach ||
                x > Map::m_rtx + reach)
                continue;
        }
        Train::syncCars(ti);
        bool ok = true;
        // The cars form a chain: m_rs is the first, the odd entry of m_ac the next, and a negative
        // number the end. The car count also bounds the walk, should the chain be longer.
        for (int32_t rs = Train::m_rs[static_cast<size_t>(ti)], c = 0;
             rs >= 0 && c < Train::m_rc[static_cast<size_t>(ti)]; ++c) {
            // The call stands left of the && so that it still runs for the remaining cars after
            // one has failed.
            ok = Train_rs::renewRZYX_rs(rs) && ok;
            rs = Train_rs::m_ac[static_cast<size_t>(rs) * 2 + 1];
        }
        if (ok) m_baTrainDrawn[static_cast<size_t>(ti)] = 1;
    }
}

// Puts the view, the cursor and the focus on the locked object. A train goes before a traveler and
// a traveler before a road car; a lock whose object is not valid or placed falls through to the
// next. Without a usable lock the view stays where it is.
void MainCanvas::followLockedObject() {
    int32_t y = 0, x = 0;
    int64_t z = 0;
    if (m_bTrainLock && Train::isArrange(m_iTrainIdx)) {
        const std::vector<int32_t> p = Train::getRZYX(m_iTrainIdx);
        // A position that comes back too short leaves the whole view untouched, rather than moving
        // part of it.
        if (p.size() < 3) return;
        z = p[0];
        y = p[1];
        x = p[2];
    } else if (m_bTravelerLock && Traveler::isValid(m_iTravelerIdx)) {
        const std::vector<int32_t> p = Traveler::getRYX(m_iTravelerIdx);
        if (p.size() < 2) return;
        y = p[0];
        x = p[1];
        // A traveler's position has no height of its own, so the ground at that point is used;
        // road cars below are treated alike.
        z = static_cast<int64_t>(Map::getZ_RYX(y, x));
    } else if (m_bCarLock && Car::isValid(m_iCarIdx)) {
        const std::vector<int32_t> p = Car::getRYX(m_iCarIdx);
        if (p.size() < 2) return;
        y = p[0];
        x = p[1];
        z = static_cast<int64_t>(Map::getZ_RYX(y, x));
    } else {
        return;
    }
    // Whole-unit, fine and mesh positions are all set together, since different views and tools
    // read different ones.
    m_sdwa[sdwa::centreRY] = m_sdwa[sdwa::cursorRY] = y;
    m_sdwa[sdwa::centreRX] = m_sdwa[sdwa::cursorRX] = x;
    m_la[la::viewFineY] = m_la[la::focusFineY] = int64_t{y} * 1000;
    m_la[la::viewFineX] = m_la[la::focusFineX] = int64_t{x} * 1000;
    m_lMCZ = z * 1000;
    const int32_t ms = m_swa[swa::meshSize] > 0 ? m_swa[swa::meshSize] : 1;
    m_swa[swa::cursorY] = static_cast<int16_t>(y / ms);
    m_swa[swa::cursorX] = static_cast<int16_t>(x / ms);
}

// ---------------------------------------------------------------------------
// Colours.

int32_t MainCanvas::getSectionTrainColor(int32_t hs) {
    // -1 means that no train holds the section. It cannot be mistaken for a colour, as the mask
    // keeps those at 0 or above.
    if (!Heisoku::isValid(hs)) return -1;
    const int32_t ti = Heisoku::m_ti[static_cast<size_t>(hs)];
    if (!Train::isValid(ti)) return -1;
    return Train::m_Clr[static_cast<size_t>(ti)] & 0xFFFFFF;
}

// Runs from blue over white and yellow to red as the load goes from 0 to 255. The steps join
// closely: 63 gives 0xFCFCFF, 64 white, 127 0xFFFF03, 128 0xFFFE00 and 255 0xFF0000.
int32_t MainCanvas::getLoadColor(int32_t r) {
    r = clampi(r, 0, 255);
    if (r < 64) return r * 0x40400 + 0x0000FF;
    if (r < 128) return 0xFFFFFF - (r - 64) * 4;
    return (255 - r) * 512 + 0xFF0000;
}

// Takes tenths of a metre. The sign is written apart from the number because -5 / 10 is 0 and
// would lose it: -5 becomes "-0.5". Without decimals the value is cut towards zero, so -5 becomes
// "0".
std::string MainCanvas::metresText(int32_t dm, bool decimal) {
    char b[24];
    if (decimal)
        std::snprintf(b, sizeof b, "%s%d.%d", dm < 0 ? "-" : "", std::abs(dm) / 10, std::abs(dm) % 10);
    else
        std::snprintf(b, sizeof b, "%d", dm / 10);
    return b;
}

// Gives the fixed colour of a land type, or -1 for one that is not painted, which callers have to
// test before drawing.
int32_t MainCanvas::getMapTypColor(int32_t t) {
    switch (t) {
    case 0:
        return 0x000099;
    case 1:
        return 0x99FFFF;
    case 2:
        return 0xDDCC66;
    case 3:
        return 0xAA9933;
    case 4:
        return 0x66DD33;
    case 5:
        return 0x449955;
    case 6:
        return 0xC0B890;
    case 24:
        return 0xFFFFFF;
    default:
        break;
    }
    if (isRoad(t)) return 0xAAAAAA;
    // Each further house type is darker by 0x11 in red and green: 25 gives 0xBBBBFF and 26 gives
    // 0xAAAAFF. Offices do the same from 37 on in green and blue.
    if (isHouse(t)) return 0xBBBBFF - (t - 25) * 0x111100;
    if (isOffice(t)) return 0xFFBBBB - (t - 37) * 0x1111;
    return -1;
}

// Adds to getMapTypColor what depends on the place and not just on the type. Both my and mx must
// lie on the map, as they index the record table without a check.
int32_t MainCanvas::getMeshColor(int32_t my, int32_t mx, int32_t t) const {
    if (t == 6) {
        // The table is laid out row by row like the land types, and for railway land it leads to
        // the record whose station decides the colour.
        const int32_t fb =
            m_sdwaMapIdx[static_cast<size_t>(my) * static_cast<size_t>(Map::m_mx) + static_cast<size_t>(mx)];
        if (FoBuild::isValid(fb)) {
            if (FoBuild::isYard(fb)) return 0xAACCCC;
            const int32_t p = stationPotential(Form::getSt(FoBuild::getFo(fb)));
            return p < 0 ? warnColor(p) : 0xCCCCCC;
        }
        // Railway land without a valid record gets the plain land colour, but is left out over a
        // sketch so that the sketch shows through.
        return m_bPutSketch ? -1 : 0xC0B890;
    }
    // Leaves the background fill of putMap visible.
    if (t == 7) return -1;
    return getMapTypColor(t);
}

// ---------------------------------------------------------------------------
// The paint.

void MainCanvas::paintGame() {
    // While a menu is open and another repaint is already due, the map of
    // the last paint stays in the back buffer.
    if (!(m_bCmd && m_bRepaint && !m_bPutMap)) {
        // The kind of view decides how the map is drawn; what follows, from the date to the top
        // windows, is laid over it in all cases.
        if (draws2D()) {
            putMap();
        } else if (dynamic_cast<Graphics_GL*>(m_tug.m_g)) {
            putMap3D(); // the 3D view draws its own cursor and labels
        } else {
            // A memory surface (a test, the runner) cannot hold the 3D view.
            m_tug.setColor(0x000000);
            m_tug.fillRect(0, 0, m_iWndW, m_iWndH);
        }
    }
    // A request to draw the map can be cleared here because the test above does not skip the map
    // while one is pending.
    m_bPutMap = 0;
    if (m_bPutDateTime && m_bShowDateTime && m_iPutChar < 2) putDateTime();
    // The order of the calls from here on is the stacking order: a later one covers what was
    // painted before it. The cursor thus lies over the lists and menus but under the cost, object
    // and train windows.
    paintPanels(PanelLayer::FundPanel);
    paintPanels(PanelLayer::ListsAndMenus);
    // At most one of the three is drawn. With both cursors off, a stroke of the lay tools, types 0
    // to 2, is still shown as long as it has a start and a different end; a negative m_iFY or
    // m_iNY means that there is none.
    if (draws2D()) {
        if (m_bCursorM)
            putCursorM();
        else if (m_bCursorR)
            putCursorR();
        else if (m_iFY >= 0 && m_iFT >= 0 && m_iFT <= 2 && m_iNY >= 0 && (m_iNY != m_iFY || m_iNX != m_iFX))
            putRail(m_iFZ, m_iFY, m_iFX, m_iNZ, m_iNY, m_iNX, 0xFFFFFF, m_iFT == 1);
    }
    if (m_bRailTyp) putRailTyp();
    if (m_iArrowD >= 0) drawArrow();
    paintPanels(PanelLayer::CostAndObjectWindows);
    paintPanels(PanelLayer::TrainPanels);
    paintPanels(PanelLayer::TopWindows);
}

// Does the refreshing and the paint in one go for a given surface. The order matters: following a
// locked object moves the centre, and setPutArea computes the visible area from that centre.
void MainCanvas::paintGameInto(Graphics& g) {
    renewTrainPositions();
    setPutArea();
    renewRailPutList();
    // The area and the rail list have just been renewed, so a pending request for that is settled.
    m_bRenewPutArea = 0;
    g.lock();
    paintScreen(g);
    g.unlock(false);
}

// Paints from the bottom up: background, base colour, sketch, meshes, track and trains, people and
// road cars, names, and the marked rails last. View mode 0 is the track diagram, which shares just
// the background and leaves the rest to putMapH.
void MainCanvas::putMap() {
    if (m_bNoPutMap) return;
    const int32_t W = m_iWndW, H = m_iWndH;
    const bool diagram = m_sba[sba::viewMode] == 0;
    m_tug.setColor(diagram ? 0x000000 : 0x000066);
    m_tug.fillRect(0, 0, W, H);
    if (Map::m_my <= 0 || Map::m_mx <= 0) return;
    // The map's rectangle on screen, clipped to the window.
    const int32_t B = m_iBlockSize > 0 ? m_iBlockSize : 1;
    // The extra pixel matches putMapMeshes, which also starts a column one pixel right of
    // getSXfromMX.
    const int32_t x0 = std::max(0, getSXfromMX(0) + 1), x1 = std::min(W, getSXfromMX(Map::m_mx) + 1);
    // Rows count upward while screen y runs downward, so the top edge comes from the map's last
    // row and the bottom edge from row 0.
    const int32_t y0 = std::max(0, H - getSYfromMY(Map::m_my) - 1), y1 = std::min(H, H - getSYfromMY(0) - 1);
    const bool grid = B > 6 && m_sba[sba::showGrid] && !m_bPutSketch;
    if (x1 > x0 && y1 > y0 && !diagram) {
        // The whole map is filled in the line colour first. The meshes are then drawn one pixel
        // smaller, and the gaps between them are the grid lines.
        if (grid) {
            m_tug.setColor(0xBBAA44);
            m_tug.fillRect(x0, y0, x1 - x0, y1 - y0);
        } else if (!m_bPutSketch) {
            // This is the colour of land type 4, which lets putMapMeshes leave out those meshes
            // when there is no grid.
            m_tug.setColor(0x66DD33);
            m_tug.fillRect(x0, y0, x1 - x0, y1 - y0);
        }
    }
    // The sketch bitmap, stretched so that its full size covers the whole
    // map; only the visible part is copied.
    if (m_bPutSketch && m_bPutSBMP && !diagram && x1 > x0 && y1 > y0 && m_iBMPWidth > 0 && m_iBMPHeight > 0 &&
        m_aSketchRGBA.size() >= size_t(m_iBMPWidth) * size_t(m_iBMPHeight) * 4) {
        // The bitmap column for each screen column is worked out once, as it is the same in every
        // row. Adding 0.5 samples at the pixel's middle, and the clamp keeps an edge pixel inside
        // the bitmap.
        std::vector<int32_t> col(static_cast<size_t>(x1 - x0));
        for (int32_t x = x0; x < x1; ++x)
            col[static_cast<size_t>(x - x0)] =
                std::clamp(static_cast<int32_t>(getBXfromSX(x + 0.5)), 0, m_iBMPWidth - 1);
        for (int32_t y = y0; y < y1; ++y) {
            const int32_t by = std::clamp(static_cast<int32_t>(getBYfromPY(y + 0.5)), 0, m_iBMPHeight - 1);
            const uint8_t* row =
                &m_aSketchRGBA[static_cast<size_t>(by) * static_cast<size_t>(m_iBMPWidth) * 4];
            for (int32_t x = x0; x < x1; ++x) {
                const uint8_t* px = row + static_cast<size_t>(col[static_cast<size_t>(x - x0)]) * 4;
                // A bitmap pixel takes four bytes, of which the first three are used as red, green
                // and blue.
                m_tug.setPixel(x, y, (px[0] << 16) | (px[1] << 8) | px[2]);
            }
        }
    }
    // Sketch lines.
    if (m_bPutSketch) {
        // Each line takes four values, y, x, y, x; an incomplete group at the end is ignored.
        auto lines = [&](const std::vector<int32_t>& a, int32_t c) {
            m_tug.setColor(c);
            for (size_t i = 0; i + 3 < a.size(); i += 4) {
                const int32_t ax = getSXfromRX(a[i + 1]), ay = getPYfromRY(a[i]);
                const int32_t bx = getSXfromRX(a[i + 3]), by = getPYfromRY(a[i + 2]);
                auto near = [&](int32_t x, int32_t y) {
                    return x > -300 && x < W + 300 && y > -300 && y < H + 300;
                };
                if (near(ax, ay) || near(bx, by)) m_tug.drawLine(ax, ay, bx, by, 5);
            }
        };
        if (m_bPutSXMLW) lines(m_iaSketchW, 0x00FFFF);
        if (m_bPutSXMLR) lines(m_iaSketchR, 0xFFFF99);
    }
    if (diagram) {
        putMapH();
        return;
    }
    putMapMeshes(grid ? 1 : 0);
    // Has to come before the first putTrains2D, which draws the trains marked here.
    refreshCarPoints();
    // Everything at ground level goes first, then everything elevated, so that bridges and the
    // trains on them cover what passes below.
    for (int32_t el = 0; el < 2; ++el) {
        putRails2D(el == 1, false);
        putAntennas2D(el == 1);
        putTrains2D(el == 1);
    }
    putTravelersAndCars();
    if (m_sba[sba::showStationNames]) putStationNames(false);
    // The list holds five values per entry, of which the first is the rail number. These rails are
    // redrawn in blue on top of the finished map.
    for (size_t i = 0; i + 4 < m_iaRailList.size(); i += 5)
        putRail2D(m_iaRailList[i], 0x0000FF, Rail::getElevated(m_iaRailList[i]), true);
}

// Draws the meshes in the window. gridShrink is the number of pixels left free at each mesh for
// the grid line, 1 or 0.
void MainCanvas::putMapMeshes(int32_t gridShrink) {
    const int32_t W = m_iWndW, H = m_iWndH;
    const int32_t B = m_iBlockSize > 0 ? m_iBlockSize : 1;
    const int32_t s = B - gridShrink;
    const int32_t ms = m_swa[swa::meshSize] > 0 ? m_swa[swa::meshSize] : 1;
    // Rows and columns on screen: sy and sx grow by exactly B per mesh.
    const int64_t offY = int64_t{m_sdwa[sdwa::centreRY]} * B / ms - H / 2,
                  offX = int64_t{m_sdwa[sdwa::centreRX]} * B / ms - W / 2;
    // A generous estimate, since division rounds towards zero; the loops below trim the columns
    // exactly. With mesh size 100, block size 12, a window 800 wide and the centre at 5000, offX
    // is 200 and the estimate of 14 to 84 is trimmed to columns 16 to 83.
    const int32_t myFrom = static_cast<int32_t>(std::clamp<int64_t>((offY - B) / B - 1, 0, Map::m_my));
    const int32_t myTo = static_cast<int32_t>(std::clamp<int64_t>((H + offY) / B + 2, 0, Map::m_my));
    const int32_t mxFrom = static_cast<int32_t>(std::clamp<int64_t>((offX - B) / B - 1, 0, Map::m_mx));
    const int32_t mxTo = static_cast<int32_t>(std::clamp<int64_t>((W + offX) / B + 2, 0, Map::m_mx));
    const bool riceToo = gridShrink > 0 || m_bPutSketch;
    // getSYfromMY(my) = my * B - offY exactly, and likewise for columns:
    // the columns on screen are those with -B < sx < W.
    int32_t mxLo = mxFrom, mxHi = mxTo;
    while (mxLo < mxHi && int64_t{mxLo} * B - offX <= -B)
        ++mxLo;
    while (mxHi > mxLo && int64_t{mxHi - 1} * B - offX >= W)
        --mxHi;
    for (int32_t my = myFrom; my < myTo; ++my) {
        const int32_t sy = static_cast<int32_t>(int64_t{my} * B - offY);
        // Rows come from the bottom of the screen upward: one still below the window is passed
        // over, and the first one above it ends the loop.
        if (sy <= -B) continue;
        if (sy >= H) break;
        const int32_t top = H - sy - 1 - s;
        const int8_t* row = Map::m_aTyp.data() + static_cast<size_t>(my) * static_cast<size_t>(Map::m_mx);
        const size_t rowIdx = static_cast<size_t>(my) * static_cast<size_t>(Map::m_mx);
        // With grid lines or over a sketch each mesh has to stay a shape of its own, so nothing is
        // joined into runs.
        if (gridShrink > 0 || m_bPutSketch) {
            for (int32_t mx = mxLo; mx < mxHi; ++mx) {
                const int32_t c = getMeshColor(my, mx, row[mx]);
                if (c >= 0) drawMesh(static_cast<int32_t>(int64_t{mx} * B - offX) + 1, top, s, c);
            }
            continue;
        }
        // Without grid lines neighbouring meshes of one colour are one run;
        // most neighbours are of one type, and railway land takes its colour
        // from the record standing on it.
        int32_t runX = 0, runW = 0, runC = -1;
        for (int32_t mx = mxLo; mx < mxHi;) {
            const int32_t t = row[mx];
            int32_t end = mx + 1;
            if (t != 6) {
                while (end < mxHi && row[end] == t)
                    ++end;
            } else {
                const int32_t idx = m_sdwaMapIdx[rowIdx + static_cast<size_t>(mx)];
                // The same record means the same colour, so getMeshColor is asked once for the
                // whole stretch.
                while (end < mxHi && row[end] == 6 && m_sdwaMapIdx[rowIdx + static_cast<size_t>(end)] == idx)
                    ++end;
            }
            // Type 4 counts as -1 here because the base fill of putMap already has its colour.
            const int32_t c = (t == 4 && !riceToo) ? -1 : getMeshColor(my, mx, t);
            // A second level of joining: neighbouring stretches of different types but equal
            // colour grow into one run, which is drawn when the colour changes.
            if (c != runC) {
                if (runW > 0 && runC >= 0) drawMesh(runX, top, runW, runC);
                runX = static_cast<int32_t>(int64_t{mx} * B - offX) + 1;
                runW = 0;
                runC = c;
            }
            runW += (end - mx) * s;
            mx = end;
        }
        // The last run of the row has no colour change after it and is drawn here.
        if (runW > 0 && runC >= 0) drawMesh(runX, top, runW, runC);
    }
}

// Fills meshes in the normal map. Over a sketch it draws outlines instead, and these only with the
// grid switched on, so the sketch stays visible inside.
void MainCanvas::drawMesh(int32_t x, int32_t y, int32_t s, int32_t c) {
    m_tug.setColor(c);
    if (!m_bPutSketch) {
        // A run of meshes in one row is passed as one call: s is then the
        // run's width and the height is the zoom.
        const int32_t B = m_iBlockSize > 0 ? m_iBlockSize : 1;
        // With grid lines s is B - 1 and gives a square; a run is at least B wide and gets the
        // height B.
        m_tug.fillRect(x, y, s, std::min(s, B));
        return;
    }
    if (!m_sba[sba::showGrid]) return;
    const int32_t B = m_iBlockSize;
    const int32_t d = B > 14 ? 1 : 0;
    m_tug.drawRect(x + d, y + d, s - 2 * d, s - 2 * d);
    // A second frame one pixel further in makes the outline two pixels thick once there is room
    // for it.
    if (B > 10) m_tug.drawRect(x + d + 1, y + d + 1, s - 2 - 2 * d, s - 2 - 2 * d);
}

// ---------------------------------------------------------------------------
// Track.

void MainCanvas::putRails2D(bool elevated, bool diagram) {
    if (m_bCullPutArea) {
        const std::vector<int32_t>& pl = Rail::m_iaPutList;
        for (size_t i = 0; i + kPutEntry <= pl.size(); i += kPutEntry) {
            if ((pl[i] == 1) != elevated) continue;
            putRail2D_main(pl[i] == 1, pl[i + 1], pl[i + 2], pl[i + 4], pl[i + 5], pl[i + 7], pl[i + 8],
                           diagram);
        }
        // Signals get a pass of their own after all track of this layer, or a neighbouring rail
        // drawn later would cover them.
        if (!diagram)
            for (size_t i = 0; i + kPutEntry <= pl.size(); i += kPutEntry) {
                if ((pl[i] == 1) != elevated) continue;
                putSignal2D(pl[i + 4], pl[i + 5], pl[i + 7], pl[i + 8], pl[i + 10]);
                // The far end's signal is passed with the ends swapped, because putSignal2D places
                // it by the direction leading away from the first point.
                putSignal2D(pl[i + 7], pl[i + 8], pl[i + 4], pl[i + 5], pl[i + 11]);
            }
        return;
    }
    // Every rail of the table, in the order the put list keeps.
    for (int32_t n = Rail::size() - 1; n >= 0; --n) {
        if (!Rail::isValid(n) || Rail::isElevated(n) != elevated) continue;
        const size_t k = static_cast<size_t>(n);
        putRail2D_main(elevated, Rail::m_spd[k], Rail::m_iHS[k], Rail::m_iFY[k], Rail::m_iFX[k],
                       Rail::m_iTY[k], Rail::m_iTX[k], diagram);
    }
    if (!diagram)
        for (int32_t n = Rail::size() - 1; n >= 0; --n) {
            if (!Rail::isValid(n) || Rail::isElevated(n) != elevated) continue;
            const size_t k = static_cast<size_t>(n);
            putSignal2D(Rail::m_iFY[k], Rail::m_iFX[k], Rail::m_iTY[k], Rail::m_iTX[k], Rail::m_iSS[k]);
            putSignal2D(Rail::m_iTY[k], Rail::m_iTX[k], Rail::m_iFY[k], Rail::m_iFX[k], Rail::m_iSE[k]);
        }
}

void MainCanvas::putRail2D_main(int32_t el, int32_t rt, int32_t hi, int32_t fy, int32_t fx, int32_t ty,
                                int32_t tx, bool diagram) {
    const int32_t B = m_iBlockSize;
    const int32_t ax = getSXfromRX(fx), ay = getPYfromRY(fy), bx = getSXfromRX(tx), by = getPYfromRY(ty);
    // A band wider than the picture cannot reach it from outside.
    const int32_t m = 32;
    // A rail is dropped when both ends lie beyond the same side. One whose ends lie beyond
    // different sides may cross the picture and is kept.
    if ((ax < -m && bx < -m) || (ax > m_iWndW + m && bx > m_iWndW + m) || (ay < -m && by < -m) ||
        (ay > m_iWndH + m && by > m_iWndH + m))
        return;
    // A train holding the section overrides the rail's own colour: on the whole rail in the
    // diagram, on the core line in the map.
    const int32_t holder = m_sba[sba::showSections] ? getSectionTrainColor(hi) : -1;
    const int32_t railColor = m_sba[sba::colourByRailType] ? getRailColor_spd(rt) : 0xFFFFFF;
    if (diagram) {
        const int32_t c = holder >= 0 ? holder : railColor;
        // Narrowing lines laid over each other form a double edge: the 9 wide line shows one
        // coloured pixel on each side of the 7 wide black one, and the rail of width 3 runs in the
        // middle.
        if (el) {
            m_tug.setColor(0x000000);
            m_tug.drawLineD(ax, ay, bx, by, 13);
            m_tug.setColor(c);
            m_tug.drawLineD(ax, ay, bx, by, 9);
            m_tug.setColor(0x000000);
            m_tug.drawLineD(ax, ay, bx, by, 7);
        }
        m_tug.setColor(c);
        m_tug.drawLineD(ax, ay, bx, by, 3);
        return;
    }
    // The widths follow the zoom within limits. At a block size of 30 the elevated band is 20
    // wide, the rail 18 and the core 9, each showing at the edges of the next.
    if (el) {
        m_tug.setColor(0xAA4422);
        m_tug.drawLineD(ax, ay, bx, by, clampi(2 * B / 3, 6, 28));
    }
    m_tug.setColor(railColor);
    m_tug.drawLineD(ax, ay, bx, by, clampi(3 * B / 5, 4, 24));
    m_tug.setColor(holder >= 0 ? holder : 0x000000);
    m_tug.drawLineD(ax, ay, bx, by, clampi(3 * B / 10, 3, 12));
}

// Draws a rail from bare coordinates, which need not belong to an existing rail; previews of a
// stroke use it too. With hs set the grid points along it are marked.
void MainCanvas::putRail2D(int32_t fy, int32_t fx, int32_t ty, int32_t tx, int32_t c, int32_t el, bool hs) {
    const int32_t B = m_iBlockSize;
    const int32_t ax = getSXfromRX(fx), ay = getPYfromRY(fy), bx = getSXfromRX(tx), by = getPYfromRY(ty);
    if (m_sba[sba::viewMode] == 0) {
        if (el) {
            m_tug.setColor(0x000000);
            m_tug.drawLineD(ax, ay, bx, by, 13);
            m_tug.setColor(c);
            m_tug.drawLineD(ax, ay, bx, by, 9);
            m_tug.setColor(0x000000);
            m_tug.drawLineD(ax, ay, bx, by, 7);
        }
        m_tug.setColor(c);
        m_tug.drawLineD(ax, ay, bx, by, 3);
    } else {
        if (el) {
            m_tug.setColor(0xAA4422);
            m_tug.drawLineD(ax, ay, bx, by, clampi(2 * B / 3, 6, 28));
        }
        m_tug.setColor(c);
        m_tug.drawLineD(ax, ay, bx, by, clampi(3 * B / 5, 4, 24));
    }
    if (hs) putRailGrid2D(fy, fx, ty, tx);
}

// Looks up a rail of the table and draws it through the version above. The number may carry a
// direction bit, which the mask removes before it is used as an index.
void MainCanvas::putRail2D(int32_t rn, int32_t c, int32_t el, bool hs) {
    if (!Rail::isValid(rn)) return;
    const size_t k = static_cast<size_t>(rn & Rail::kMask);
    // White stands for no special colour, so the rail type's colour replaces it; a highlight in
    // any other colour is kept.
    const int32_t col =
        (m_sba[sba::colourByRailType] && c == 0xFFFFFF) ? getRailColor_spd(Rail::m_spd[k]) : c;
    putRail2D(Rail::m_iFY[k], Rail::m_iFX[k], Rail::m_iTY[k], Rail::m_iTX[k], col, el, hs);
    const int32_t holder = getSectionTrainColor(Rail::m_iHS[k]);
    if (holder >= 0) {
        m_tug.setColor(holder);
        m_tug.drawLineD(getSXfromRX(Rail::m_iFX[k]), getPYfromRY(Rail::m_iFY[k]), getSXfromRX(Rail::m_iTX[k]),
                        getPYfromRY(Rail::m_iTY[k]), std::max(2, 3 * m_iBlockSize / 10));
    }
}

// Marks the points of a rail that lie on the building grid. The greatest common divisor gives the
// smallest whole step along it: from 0, 0 to 40, 80 the step is 1, 2, and a grid unit of 20 marks
// 0, 0 then 20, 40 then 40, 80.
void MainCanvas::putRailGrid2D(int32_t fy, int32_t fx, int32_t ty, int32_t tx) {
    if (!m_bRailGrid) return;
    const int32_t gu = m_swa[swa::gridUnit] > 0 ? m_swa[swa::gridUnit] : 1;
    const int32_t dy = ty - fy, dx = tx - fx;
    const int32_t g = KzJLib::getGCD(dy, dx);
    // A rail without length has no step and would divide by zero below.
    if (g <= 0) return;
    const int32_t sy = dy / g, sx = dx / g;
    m_tug.setColor(0xFF0000);
    for (int32_t k = 0; k <= g; ++k) {
        const int32_t y = fy + sy * k, x = fx + sx * k;
        if (y % gu != 0 || x % gu != 0) continue;
        const int32_t px = getSXfromRX(x), py = getPYfromRY(y);
        if (px < -3 || py < -3 || px > m_iWndW + 3 || py > m_iWndH + 3) continue;
        m_tug.drawRect(px - 2, py - 2, 5, 5);
        m_tug.drawRect(px - 1, py - 1, 3, 3);
    }
}

// Draws one signal as a small square near the first point, for travel from the first point to the
// second. States other than stop and clear show nothing.
void MainCanvas::putSignal2D(int32_t fy, int32_t fx, int32_t ty, int32_t tx, int32_t sig) {
    if (!Signal::isValid(sig)) return;
    const int32_t st = Signal::getSt(sig);
    if (st != Signal::kStop && st != Signal::kClear) return;
    const int32_t B = m_iBlockSize;
    const double dy = ty - fy, dx = tx - fx;
    const double len = std::sqrt(dy * dy + dx * dx);
    if (len <= 0) return;
    // Screen y runs downward: the rail's angle a becomes 360 - a.
    const double c = dx / len, s = -dy / len;
    // The divisions are in whole pixels. At a block size of 20, a rail running right on screen
    // gets its signal 2 pixels ahead and 4 above the start, which is to the left of the direction
    // of travel.
    const double along = B / 8, side = B / 5;
    const double px = getSXfromRX(fx) + along * c + side * s;
    const double py = getPYfromRY(fy) + along * s - side * c;
    const int32_t x = static_cast<int32_t>(px), y = static_cast<int32_t>(py);
    if (x < -B || y < -B || x > m_iWndW + B || y > m_iWndH + B) return;
    const int32_t d = std::max(1, B / 6);
    m_tug.setColor(st == Signal::kStop ? 0xFF0000 : 0x00FF00);
    m_tug.fillRect(x - B / 10, y - B / 10, d, d);
}

void MainCanvas::putSignal2D(int32_t rn) {
    if (!Rail::isValid(rn)) return;
    const size_t k = static_cast<size_t>(rn & Rail::kMask);
    // A number with the direction bit set means travel from the end to the start, so the points
    // are swapped and the end's signal is used.
    if (rn & Rail::kRev)
        putSignal2D(Rail::m_iTY[k], Rail::m_iTX[k], Rail::m_iFY[k], Rail::m_iFX[k], Rail::m_iSE[k]);
    else
        putSignal2D(Rail::m_iFY[k], Rail::m_iFX[k], Rail::m_iTY[k], Rail::m_iTX[k], Rail::m_iSS[k]);
}

// Draws the markers of one layer as filled squares centred on their position, from 2 to 10 pixels
// wide; a block size of 40 gives 5.
void MainCanvas::putAntennas2D(bool elevated) {
    const int32_t B = m_iBlockSize;
    const int32_t d = clampi(B / 8, 2, 10);
    m_tug.setColor(0xFFFFCC);
    // Read from the columns: a free slot's type is -1, an elevated marker
    // stands above height 0.
    for (int32_t n = 0; n < Antenna::size(); ++n) {
        const size_t k = static_cast<size_t>(n);
        if (Antenna::m_t[k] == -1 || (Antenna::m_z[k] != 0) != elevated) continue;
        const int32_t y = Antenna::m_y[k], x = Antenna::m_x[k];
        if (m_bCullPutArea && (y < Map::m_rfy || y > Map::m_rty || x < Map::m_rfx || x > Map::m_rtx))
            continue;
        const int32_t px = getSXfromRX(x), py = getPYfromRY(y);
        if (px < -d || py < -d || px > m_iWndW + d || py > m_iWndH + d) continue;
        m_tug.fillRect(px - d / 2, py - d / 2, d, d);
    }
}

// ---------------------------------------------------------------------------
// Trains, travelers, road cars.

void MainCanvas::putTrains2D(bool elevated) {
    for (int32_t i = 0; i < Train::size(); ++i) {
        if (!Train::isArrange(i)) continue;
        if (static_cast<size_t>(i) >= m_baTrainDrawn.size() || !m_baTrainDrawn[static_cast<size_t>(i)]) {
            // Far from the view: no screen shape to point at.
            if (!elevated) {
                // The stored screen shapes are set to -1, so that a shape from an earlier paint
                // does not remain. One pass is enough, hence the test for the ground layer.
                int32_t rs = Train::m_rs[static_cast<size_t>(i)];
                for (int32_t c = 0; rs >= 0 && c < Train::m_rc[static_cast<size_t>(i)]; ++c) {
                    int32_t* shape = &Train_rs::m_as4[static_cast<size_t>(rs) * 8];
                    if (shape[0] != -1) std::fill(shape, shape + 8, -1);
                    rs = Train_rs::m_ac[static_cast<size_t>(rs) * 2 + 1];
                }
            }
            continue;
        }
        // A train is drawn with the layer of its head.
        const int32_t rs = Train::m_rs[static_cast<size_t>(i)];
        if (rs < 0) continue;
        const bool el = Rail::isElevated(Train_rs::m_ari[static_cast<size_t>(rs) * 2]);
        if (el != elevated) continue;
        putTrainRS(i);
    }
}

// Draws the cars of one train, keeps each car's four screen corners in m_as4, and puts the label
// at the first car. It needs the points that refreshCarPoints has renewed.
void MainCanvas::putTrainRS(int32_t i) {
    const int32_t B = m_iBlockSize;
    const int32_t W = m_iWndW, H = m_iWndH;
    const int32_t color = Train::m_Clr[static_cast<size_t>(i)] & 0xFFFFFF;
    const int32_t len = std::max(2, B - 1), wid = 2 * B / 3;
    int32_t labelX = 0, labelY = 0;
    bool first = true, shown = false;
    const bool cull = m_bCullPutArea;
    int32_t rs = Train::m_rs[static_cast<size_t>(i)];
    for (int32_t c = 0; rs >= 0 && c < Train::m_rc[static_cast<size_t>(i)]; ++c) {
        const size_t k = static_cast<size_t>(rs) * 2;
        // The even entry is the car's front and the odd one its rear; the car is drawn around the
        // middle between them.
        const int32_t fy = Train_rs::m_ay[k], fx = Train_rs::m_ax[k];
        const int32_t ry = Train_rs::m_ay[k + 1], rx = Train_rs::m_ax[k + 1];
        int32_t* shape = &Train_rs::m_as4[static_cast<size_t>(rs) * 8];
        const int32_t cy = (fy + ry) / 2, cx = (fx + rx) / 2;
        const bool inArea =
            !cull || (cy >= Map::m_rfy && cy <= Map::m_rty && cx >= Map::m_rfx && cx <= Map::m_rtx);
        const int32_t px = getSXfromRX(cx) + 1, py = getPYfromRY(cy) + 1;
        // A car that is not drawn gets -1 in its shape, so the stored corners belong to cars on
        // the screen.
        if (!inArea || px < -B || py < -B || px > W + B || py > H + B) {
            std::fill(shape, shape + 8, -1);
        } else {
            // The screen vector of the car, front minus rear (screen y down).
            const int32_t vy = -(fy - ry), vx = fx - rx;
            // Points are passed and returned as y, x. Any result other than four corners, eight
            // values, counts as not drawable.
            std::vector<int32_t> p = KzJLib::getPolygon_CenterVectorLenD(py, px, vy, vx, len, wid);
            if (p.size() == 8) {
                std::copy(p.begin(), p.end(), shape);
                m_tug.setColor(color);
                m_tug.fillPolygon(p);
                // The first corner is repeated to close the outline, since a polyline does not
                // return to its start.
                p.push_back(p[0]);
                p.push_back(p[1]);
                m_tug.setColor(0x000000);
                m_tug.drawPolyline(p);
            } else {
                std::fill(shape, shape + 8, -1);
            }
            if (first) {
                labelX = px;
                labelY = py;
                shown = true;
            }
        }
        // Cleared even when the first car is out of view: the label then stays away instead of
        // moving to a later car.
        first = false;
        rs = Train_rs::m_ac[k + 1];
    }
    if (!shown) return;
    J_String text;
    int32_t fc = 0, bc = 0;
    // Train numbers go before rider counts when both are switched on. They count from 1 and keep
    // two digits, so index 99 shows as 00.
    if (m_sba[sba::showTrainNumbers]) {
        char b[8];
        std::snprintf(b, sizeof b, "%02d", (i + 1) % 100);
        text = J_String(b);
        fc = 0x000000;
        bc = 0x1000000 | 0xFFFFFF;
    } else if (m_sba[sba::showRiders]) {
        if (Train::isTestRun(i)) {
            text = J_String::lit("試");
            fc = 0x00FFFF;
            bc = 0x1000000 | 0x0000FF;
        } else {
            // At least 1, to avoid dividing by zero for a train without capacity. With 45 riders
            // on 60 places the level is 191 and the colour 0xFF8000.
            const int32_t cap = std::max(1, Train::getCapacity(i));
            const int32_t p = Train::getTakeP(i);
            const int32_t r = clampi(static_cast<int32_t>(int64_t{p} * 255 / cap), 0, 255);
            text = num(p);
            fc = getLoadColor(r);
            bc = 0x1000000 | 0xCCCCCC;
        }
    } else {
        return;
    }
    setFontSmall();
    m_tug.drawStringEx(text, labelX + 2, labelY - getFontSizeSmall(), 0, 0, fc, bc);
    // The small font is a shared setting, so the standard one is put back for whatever draws next.
    setFontStandard();
}

void MainCanvas::putTravelersAndCars() {
    const int32_t W = m_iWndW, H = m_iWndH;
    const bool cull = m_bCullPutArea;
    auto inArea = [&](int32_t y, int32_t x) {
        return !cull || (y >= Map::m_rfy && y <= Map::m_rty && x >= Map::m_rfx && x <= Map::m_rtx);
    };
    m_tug.setColor(0xFFFF66);
    for (int32_t n = 0; n < Traveler::size(); ++n) {
        // Travelers inside a train are left out, as the train is drawn in their place.
        if (!Traveler::isStart(n) || Traveler::getRidingTrain(n) >= 0) continue;
        const std::vector<int32_t> p = Traveler::getRYX(n);
        if (p.size() < 2 || !inArea(p[0], p[1])) continue;
        const int32_t px = getSXfromRX(p[1]), py = getPYfromRY(p[0]);
        if (px < -3 || py < -3 || px > W + 3 || py > H + 3) continue;
        m_tug.fillRect(px - 2, py - 2, 5, 5);
    }
    m_tug.setColor(0xFF0000);
    for (int32_t n = 0; n < Car::size(); ++n) {
        if (!Car::isValid(n) || Car::getSP(n) < 0) continue;
        const std::vector<int32_t> p = Car::getRYX(n);
        if (p.size() < 2 || !inArea(p[0], p[1])) continue;
        const int32_t px = getSXfromRX(p[1]), py = getPYfromRY(p[0]);
        if (px < -4 || py < -4 || px > W + 4 || py > H + 4) continue;
        m_tug.fillRect(px - 3, py - 3, 7, 7);
    }
}

// ---------------------------------------------------------------------------
// Station names, the track diagram, the date and time.

void MainCanvas::putStationNames(bool diagram) {
    const int32_t B = m_iBlockSize;
    const int32_t b = B > 6 ? B - 1 : B;
    setFontSmall();
    // Runs from the last station to the first, so where names overlap the station with the lower
    // number ends up on top.
    for (int32_t si = Station::size() - 1; si >= 0; --si) {
        if (!Station::isValid(si)) continue;
        const int32_t x = getSXfromMX(Station::m_x[static_cast<size_t>(si)]) - b;
        const int32_t y = getPYfromMY(Station::m_y[static_cast<size_t>(si)]) - 5 * b / 2;
        // The label is judged by its upper left corner: once that is outside the window the whole
        // name is left out.
        if (x < 0 || y < 0 || x >= m_iWndW || y >= m_iWndH) continue;
        J_String text;
        if (m_sba[sba::showRiderDetails] && !Station::isYard(si))
            text = J_String("[") + num(Station::getWaitingNum(si)) + J_String("]") + Station::getName(si);
        else
            text = Station::getName(si);
        if (diagram) {
            m_tug.drawStringEx(text, x, y, 0, 0, 0xFFFFFF, 0x1000000 | 0x0000FF);
            continue;
        }
        // The diagram has fixed label colours; on the map a negative potential switches to a dark
        // ground with the warning colour.
        const int32_t p = stationPotential(si);
        if (p >= 0)
            m_tug.drawStringEx(text, x, y, 0, 0, 0x003355, 0x1000000 | 0xDDEEFF);
        else
            m_tug.drawStringEx(text, x, y, 0, 0, warnColor(p), 0x1000000 | 0x003355);
    }
    setFontStandard();
}

void MainCanvas::putFormsH() {
    const int32_t B = m_iBlockSize;
    int32_t w = B / 2;
    if ((B % 2 == 0) != (w % 2 == 1)) ++w; // odd for an even zoom, even for an odd one
    // Leaves room beside the track at small zooms. A block size of 12 starts at 6, is raised to 7
    // for the parity and stays at 7; a block size of 7 ends at 2.
    w = std::max(1, std::min(w, B - 5));
    const double off = 2.0 * B / 5;
    m_tug.setColor(0xFFFFFF);
    for (int32_t n = 0; n < FoBuild::size(); ++n) {
        if (!FoBuild::isValid(n)) continue;
        const size_t k = static_cast<size_t>(n);
        const int32_t fy = FoBuild::m_fy[k], fx = FoBuild::m_fx[k], ty = FoBuild::m_ty[k],
                      tx = FoBuild::m_tx[k];
        // Tests the whole line and not its ends, so a long platform crossing the area is kept even
        // when both ends are outside.
        if (m_bCullPutArea &&
            !KzJLib::isLineInRectangle_yx(Map::m_rfy, Map::m_rfx, Map::m_rty, Map::m_rtx, fy, fx, ty, tx))
            continue;
        const double dy = ty - fy, dx = tx - fx, len = std::sqrt(dy * dy + dx * dx);
        if (len <= 0) continue;
        // Beside the track, to the left of the piece's direction on screen.
        const double c = dx / len, s = -dy / len;
        // The offset is rounded once and added to both ends, which keeps the platform parallel to
        // its track.
        const int32_t ox = static_cast<int32_t>(std::lround(off * s)),
                      oy = static_cast<int32_t>(std::lround(-off * c));
        const int32_t ax = getSXfromRX(fx) + ox, ay = getPYfromRY(fy) + oy;
        const int32_t bx = getSXfromRX(tx) + ox, by = getPYfromRY(ty) + oy;
        if ((ax < 0 && bx < 0) || (ay < 0 && by < 0) || (ax >= m_iWndW && bx >= m_iWndW) ||
            (ay >= m_iWndH && by >= m_iWndH))
            continue;
        m_tug.drawLineD(ax, ay, bx, by, FoBuild::isYard(n) ? (w + 1) / 2 : w);
    }
}

// Draws the track diagram over the black background: grid, platforms, track and trains by layer,
// then names and marked rails. putMap returns right after it, so everything the diagram needs,
// including the cars' points, is prepared here.
void MainCanvas::putMapH() {
    const int32_t W = m_iWndW, H = m_iWndH;
    const int32_t B = m_iBlockSize;
    // Grid lines on every mesh boundary; at a zoom where meshes are a few
    // pixels they would paint the whole map red, so only from where the
    // map view shows its own grid.
    if (m_sba[sba::showGrid] && B > 6) {
        m_tug.setColor(0xFF0000);
        // The lines are clipped to the map as well as to the window, so none runs on past the
        // map's edge.
        const int32_t x0 = std::max(0, getSXfromMX(0)), x1 = std::min(W - 1, getSXfromMX(Map::m_mx));
        const int32_t y0 = std::max(0, getPYfromMY(Map::m_my)), y1 = std::min(H - 1, getPYfromMY(0));
        for (int32_t mx = 0; mx <= Map::m_mx; ++mx) {
            const int32_t x = getSXfromMX(mx);
            if (x < 0) continue;
            if (x >= W) break;
            if (y1 >= y0) m_tug.fillRect(x, y0, 1, y1 - y0 + 1);
        }
        for (int32_t my = 0; my <= Map::m_my; ++my) {
            const int32_t y = getPYfromMY(my);
            // Screen y falls as the row number rises, so the tests are the other way round than
            // for the columns: skip below the window, stop above it.
            if (y >= H) continue;
            if (y < 0) break;
            if (x1 >= x0) m_tug.fillRect(x0, y, x1 - x0 + 1, 1);
        }
    }
    putFormsH();
    refreshCarPoints();
    for (int32_t el = 0; el < 2; ++el) {
        putRails2D(el == 1, true);
        putTrains2D(el == 1);
    }
    if (m_sba[sba::showStationNames]) putStationNames(true);
    for (size_t i = 0; i + 4 < m_iaRailList.size(); i += 5)
        putRail2D(m_iaRailList[i], 0x0099FF, Rail::getElevated(m_iaRailList[i]), true);
}

void MainCanvas::putDateTime() {
    const int32_t fh = getFontSize();
    if (fh <= 0) return;
    // Two boxes at the top right: the date, and the time under it.
    const J_String* texts[2] = {&m_sWndDate, &m_sWndTime};
    int32_t y = fh / 4;
    for (const J_String* t : texts) {
        // An empty text gets no box and takes no space, so the time moves up when there is no
        // date.
        if (t->isEmpty()) continue;
        // The width reckons half a font height per byte plus a margin: 10 bytes at height 16 give
        // 88 pixels.
        const int32_t w = fh * t->byteLength() / 2 + fh / 2;
        const int32_t x = m_iWndW - w - fh / 4;
        m_tug.setColor(0x000000);
        m_tug.fillRect(x, y, w, fh + fh / 4);
        m_tug.setColor(0x666666);
        m_tug.drawRect(x, y, w, fh + fh / 4);
        m_tug.drawStringEx(*t, x + fh / 4, y + fh / 8, 0, 0, 0xFFFFFF, 0x1000000 | 0x333333);
        y += fh + fh / 2;
    }
}

// ---------------------------------------------------------------------------
// Cursors and tool windows.

void MainCanvas::putCursorM() {
    const int32_t B = m_iBlockSize;
    const int32_t x = getSXfromMX(m_swa[swa::cursorX]) + 1, y = getPYfromMY(m_swa[swa::cursorY]) - B;
    m_tug.setColor(0x000000);
    // Three frames inside each other, black, white and black, stand out on light and dark ground
    // alike.
    m_tug.drawRect(x - 2, y - 2, B + 4, B + 4);
    m_tug.setColor(0xFFFFFF);
    m_tug.drawRect(x - 1, y - 1, B + 2, B + 2);
    m_tug.setColor(0x000000);
    m_tug.drawRect(x, y, B, B);
    const J_String text =
        J_String("(") + num(m_swa[swa::cursorX]) + J_String(",") + num(m_swa[swa::cursorY]) + J_String(")");
    const int32_t fs = getFontSize();
    // The text moves up by 13/6 of the font height per level of the bottom panel: at font size 12
    // it starts 12 pixels above the window's lower edge for level 0 and 38 for level 1.
    const int32_t level = m_sba[sba::bottomPanel] & 3;
    m_tug.drawStringEx(text, m_iWndW - fs * text.byteLength() / 2, m_iWndH - fs * (13 * level + 6) / 6, 0, 0,
                       0xFFFFFF, 0x000000);
    // A start point has been set. With this cursor it is read as mesh numbers, while putCursorR
    // reads the same fields as map units.
    if (m_iFY >= 0) {
        const int32_t fx = getSXfromMX(m_iFX) + 1, fy = getPYfromMY(m_iFY) - B;
        m_tug.setColor(0x000000);
        m_tug.drawRect(fx - 1, fy - 1, B + 2, B + 2);
        m_tug.setColor(0xFFFF00);
        m_tug.drawRect(fx, fy, B, B);
        if (m_iFT == 100 || m_iFT == 101 || m_iFT == 200 || m_iFT == 400) putSelectRegion(m_iFT);
    }
}

void MainCanvas::putCursorR() {
    if (m_iPutChar >= 2) return;
    const int32_t px = getSXfromRX(m_sdwa[sdwa::cursorRX]), py = getPYfromRY(m_sdwa[sdwa::cursorRY]);
    m_tug.setColor(0x000000);
    m_tug.drawRect(px - 4, py - 4, 9, 9);
    m_tug.drawRect(px - 2, py - 2, 5, 5);
    m_tug.setColor(0xFFFFFF);
    m_tug.drawRect(px - 3, py - 3, 7, 7);
    m_tug.setColor(m_sba[sba::viewMode] == 0 ? 0x99FF99 : 0xFFFFFF);
    // Lines across the whole window let the cursor be lined up with distant track.
    m_tug.drawLine(0, py, m_iWndW - 1, py);
    m_tug.drawLine(px, 0, px, m_iWndH - 1);
    if (m_iFY >= 0) {
        const int32_t fx = getSXfromRX(m_iFX), fy = getPYfromRY(m_iFY);
        m_tug.setColor(0xFF0000);
        m_tug.drawRect(fx - 5, fy - 5, 11, 11);
        m_tug.drawRect(fx - 3, fy - 3, 7, 7);
        m_tug.setColor(0x000000);
        m_tug.drawRect(fx - 4, fy - 4, 9, 9);
        if (m_iFT >= 0 && m_iFT <= 2) {
            // The lay tools work the stroke out on the tick side whenever
            // the cursor moves; the picture shows that stroke.
            if (m_iNY >= 0 && (m_iNY != m_iFY || m_iNX != m_iFX))
                putRail(m_iFZ, m_iFY, m_iFX, m_iNZ, m_iNY, m_iNX, 0xFFFFFF, m_iFT == 1);
        } else if (m_iFT == 100 || m_iFT == 101) {
            putSelectRegion(m_iFT);
        } else if (m_iFT == 300 || m_iFT == 301) {
            // Red shows that the cost stands at -1; otherwise the colour tells the two tools
            // apart.
            m_tug.setColor(m_sqwCost == -1 ? 0xFF0000 : (m_iFT == 300 ? 0xFFFF00 : 0x0000FF));
            m_tug.drawLineD(fx, fy, px, py, std::max(3, m_iBlockSize / 2));
        }
    }
    putCoordinateR();
}

void MainCanvas::putCoordinateR() {
    const int32_t fs = getFontSize();
    // Below a grid unit of 10, one metre, whole metres would not tell neighbouring grid points
    // apart.
    const bool fine = m_swa[swa::gridUnit] < 10;
    char line[128];
    int32_t n = std::snprintf(
        line, sizeof line, "[%s,%s,%s]", metresText(m_sdwa[sdwa::cursorRX], fine).c_str(),
        metresText(m_sdwa[sdwa::cursorRY], fine).c_str(), metresText(m_sdwa[sdwa::cursorZ], true).c_str());
    if (m_iFY >= 0) {
        const double d =
            std::hypot(double(m_sdwa[sdwa::cursorRY] - m_iFY), double(m_sdwa[sdwa::cursorRX] - m_iFX));
        char with[128];
        const int32_t m = std::snprintf(with, sizeof with, "%.1f %s", d / 10.0, line);
        // The distance from the start is put in front only if the longer text still fits the
        // window; otherwise the plain coordinates stay.
        if (fs * m / 2 <= m_iWndW) {
            std::snprintf(line, sizeof line, "%s", with);
            n = m;
        }
    }
    (void)n;
    const int32_t level = m_sba[sba::bottomPanel] & 3;
    const int32_t y = m_iWndH - fs * (13 * level + 6) / 6;
    const J_String text(line);
    m_tug.drawStringEx(text, m_iWndW - fs * text.byteLength() / 2, y, 0, 0, 0xFFFFFF, 0x000000);
    const double ground = Map::getZ_RYX(m_sdwa[sdwa::cursorRY], m_sdwa[sdwa::cursorRX]);
    // Values at or below -99999 are taken as no ground at this point, and the height line is left
    // out.
    if (ground > -99999.0) {
        const int32_t h = m_sdwa[sdwa::cursorZ] - static_cast<int32_t>(ground);
        char u[24];
        // The sign is chosen separately so that a height above the ground shows a plus; level with
        // the ground gives a blank.
        std::snprintf(u, sizeof u, "%c%d", h > 0 ? '+' : (h < 0 ? '-' : ' '), std::abs(h));
        const J_String ut(u);
        m_tug.drawStringEx(ut, m_iWndW - fs * ut.byteLength() / 2, y - fs - fs / 6, 0, 0, 0xFFFFFF, 0x000000);
    }
}

void MainCanvas::putRailTyp() {
    char b[64];
    // The rail type counts in steps of 5 km/h, so 20 is shown as 100.
    std::snprintf(b, sizeof b, "%3dkm/h \\%lld", m_iRailSpd * 5,
                  static_cast<long long>(Rail::getCost(m_iRailSpd)));
    const J_String text(b);
    const int32_t fs = getFontSize();
    // Level 0 is treated like 1, and one more row is added below, which keeps this line above the
    // cursor's coordinates.
    const int32_t level = std::max(1, m_sba[sba::bottomPanel] & 3);
    m_tug.drawStringEx(text, 0, m_iWndH - fs * (13 * (level + 1) + 6) / 6, 0, 0, 0xFFFFFF, 0x000000);
}

void MainCanvas::drawArrow() {
    if (!draws2D() || m_iArrowD < 0) return;
    const int32_t B = m_iBlockSize;
    const int32_t h = (B + 1) / 2;
    const int32_t vy = getVY8(m_iArrowD) * 100, vx = getVX8(m_iArrowD) * 100;
    // Together with the factor 100 this makes one unit of direction two half blocks long. At a
    // block size of 19 that is 20 pixels: the tip lies 40 ahead of the cursor, the base 5 behind
    // it and 20 wide.
    const int32_t dy = vy * h / 50, dx = vx * h / 50;
    const int32_t cy = getPYfromRY(m_sdwa[sdwa::cursorRY]), cx = getSXfromRX(m_sdwa[sdwa::cursorRX]);
    const int32_t by = cy + dy / 4, bx = cx - dx / 4;
    m_tug.setColor(0xFF0000);
    // Corners are given as y, x. The tip subtracts dy because map y runs upward and screen y
    // downward.
    m_tug.fillPolygon({cy - 2 * dy, cx + 2 * dx, by + dx / 2, bx + dy / 2, by - dx / 2, bx - dy / 2});
}

// Previews a stroke in the 2D views, with the grid points marked. The heights have no meaning in a
// flat picture and are ignored.
void MainCanvas::putRail(int32_t fz, int32_t fy, int32_t fx, int32_t tz, int32_t ty, int32_t tx, int32_t c,
                         int32_t el) {
    (void)fz;
    (void)tz;
    if (!draws2D()) return; // the 3D view keeps its own previews
    putRail2D(fy, fx, ty, tx, c, el, true);
}

// ---------------------------------------------------------------------------
// Window size.

void MainCanvas::mapWindowSized(int32_t h, int32_t w) {
    // Only stores the size; the zoom and the visible area follow in renewMapForSize.
    Frame::m_iSizeY = h;
    Frame::m_iSizeX = w;
}

// The map keeps its zoom rule for the new size and its visible area is
// recomputed.
void MainCanvas::renewMapForSize() {
    // A step of 0 keeps the zoom value and recomputes the block size. It must come first, because
    // setPutArea uses the block size for its reach.
    renewBlockSize(0);
    // The flag is set on a change but not cleared otherwise, so an earlier request that is still
    // waiting is not lost.
    if (setPutArea()) m_bRenewPutArea = 1;
    m_bRepaint = 1;
}
