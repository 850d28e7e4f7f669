// The two map cursors (one mesh, one point of the track grid) moved by the
// arrow keys and the pointer, and the track tools run at them: a tool turns
// the cursor's confirm and cancel into a start point, a preview with its
// cost, and the act. The acts themselves live with the track; a tool only
// adds its cursor and preview.
#include "game/MainCanvas.h"

#include "land/Map.h"
#include "rail/Heisoku.h"
#include "rail/Rail.h"
#include "runtime/KzJLib.h"
#include "stations/StBuild.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace {

// The values are key slot numbers, used to index m_sbaKey and m_swaKey; checkArrowKey relies on
// them being 0 to 3.
constexpr int kNorth = 0, kSouth = 1, kWest = 2, kEast = 3;
constexpr int kSlotStar = 6, kSlotHash = 7;
constexpr int64_t kSignalCost = 1000; // what setSignal charges

bool pressedOrRepeating(int slot) {
    // m_scanKey gives 1 on the tick of the press and 2 on each repeat. In between it gives 0
    // although the key is still held.
    return MainCanvas::m_sbaKey[slot] == 1 || MainCanvas::m_sbaKey[slot] == 2;
}

} // namespace

// ---------------------------------------------------------------------------
// Cursor steps.

int32_t MainCanvas::cursorSteps(int32_t slot, int32_t ms) const {
    // A fresh press moves exactly one step, so a tap is precise. Until the hold time reaches 160
    // nothing more happens, which separates a tap from a held key.
    if (m_sbaKey[slot] == 1) return 1;
    if (m_swaKey[slot] < 160) return 0;
    // A held key moves faster with zoom, cursor speed and the length of the tick: zoom 24, speed
    // setting 1 and 16 ms give 24 * 2 * 16 / 384 = 2 steps. The product is formed in 64 bits so
    // that a long tick cannot overflow it.
    const int64_t n = int64_t{m_swa[swa::zoom]} * (m_sba[sba::cursorSpeed] + 1) * ms / 384;
    // A repeat tick moves at least one step even when the formula truncates to 0, so a low zoom or
    // short ticks cannot stall a held key.
    if (m_sbaKey[slot] == 2) return static_cast<int32_t>(std::max<int64_t>(n, 1));
    return static_cast<int32_t>(std::min<int64_t>(n, 1 << 20));
}

void MainCanvas::cursorDragAndWheel() {
    if (!draws2D()) return;
    // Here ms is the mesh size, not a time as in the methods around it.
    const int32_t ms = meshSize();
    // The block size is a divisor in the drag below, so it is held at 1 or more.
    const int32_t B = std::max(1, m_iBlockSize);
    // A value above 1 means the press has been aged by mouseTail, so it is a hold. m_bCursorMap is
    // set there while the button is up and a cursor is active, which keeps a press begun elsewhere
    // from dragging the map.
    if (m_iMouseL > 1 && m_bCursorMap) {
        const int64_t k = isShiftHeld() ? 5 : 1;
        // The centre is worked out from the one saved at the press plus the whole pointer
        // distance, so rounding does not add up over a drag. With a mesh of 100 and blocks of 20
        // pixels, 10 pixels move it by 50, or by 250 with Shift. The two axes subtract in opposite
        // order because screen rows grow downwards while R grows to the north.
        m_sdwa[sdwa::centreRY] = static_cast<int32_t>(m_iMouseLRCY + k * (m_iMouseY - m_iMouseLY) * ms / B);
        m_sdwa[sdwa::centreRX] = static_cast<int32_t>(m_iMouseLRCX + k * (m_iMouseLX - m_iMouseX) * ms / B);
        // The fine view position is kept in thousandths and has to follow the centre.
        m_la[la::viewFineY] = int64_t{m_sdwa[sdwa::centreRY]} * 1000;
        m_la[la::viewFineX] = int64_t{m_sdwa[sdwa::centreRX]} * 1000;
        if (setPutArea()) m_bRenewPutArea = 1;
        m_bRepaint = 1;
    }
    if (isShiftHeld()) return; // the function keys take the notches as speed
    // All pending notches are used up in this call, one zoom change each: positive ones zoom out,
    // negative ones zoom in.
    for (; m_iMouseWheel != 0; m_iMouseWheel += m_iMouseWheel > 0 ? -1 : 1) {
        // The zoom step grows with the zoom itself: 1 at zoom 7, 4 at zoom 24.
        const int32_t a = m_swa[swa::zoom] / 8 + 1;
        if (m_iMouseWheel > 0) {
            // Small steps are repeated until renewBlockSize returns true. The zoom floor of 3 and
            // the count end the loop if it never does.
            for (int32_t i = 0; i < 32768 && !renewBlockSize(-a) && m_swa[swa::zoom] > 3; ++i) {
            }
        } else {
            // Zooming in also stops when a call leaves the zoom unchanged; without that test the
            // loop would not end at the upper limit.
            for (int16_t z = -1; z != m_swa[swa::zoom];) {
                z = m_swa[swa::zoom];
                if (renewBlockSize(a)) break;
            }
        }
        if (setPutArea()) m_bRenewPutArea = 1;
        m_bRepaint = 1;
    }
}

// Turns this tick's keys and buttons into 1 for confirm, -1 for cancel and 0 for neither. Confirm
// is tested first, so it wins when both arrive together, and the function keys are looked at when
// neither did.
int32_t MainCanvas::cursorResult(int32_t ms) {
    // While a track class can be chosen, the star and hash slots step it down and up. This comes
    // before confirm, so a change made in the same tick already applies to the act.
    if (m_bRailTyp) {
        if (pressedOrRepeating(kSlotStar)) addRailSpd(-1);
        if (pressedOrRepeating(kSlotHash)) addRailSpd(1);
    }
    const bool click = isMouseClickL();
    if (keyPressed(kKeyConfirm) || click) {
        keyHandled(kKeyConfirm);
        // The release stays readable until mouseTail ages it. The mark makes isMouseClickL false
        // meanwhile, so one click confirms once.
        if (click) m_bMouseClick = 1;
        clearMsg();
        return 1;
    }
    if (takeCancel()) {
        clearMsg();
        return -1;
    }
    checkFunctionKey(ms);
    return 0;
}

// Applies the arrow keys first and the pointer second, so a pointer movement in the same tick
// decides the final mesh. The result is that of cursorResult, taken after the cursor and view are
// up to date.
int32_t MainCanvas::checkCursorKeyM(int32_t ms) {
    const int32_t mesh = meshSize();
    const int32_t B = m_iBlockSize, H = m_iWndH, W = m_iWndW, f = getFontSize();
    if (draws2D()) {
        const int32_t level = m_sba[sba::bottomPanel] & 3;
        bool moved = false;
        // Limits a step to the meshes left before the map's edge: at row 97 of 100 there is room
        // for 2. A negative room counts as 0, and moved records whether any key had an effect.
        auto step = [&](int slot, int32_t room) {
            const int32_t n = std::min(cursorSteps(slot, ms), std::max(0, room));
            moved = moved || n > 0;
            return n;
        };
        if (int32_t n = step(kNorth, m_swa[swa::mapHeight] - 1 - m_swa[swa::cursorY])) {
            m_swa[swa::cursorY] = static_cast<int16_t>(m_swa[swa::cursorY] + n);
            // When the cursor comes near the window's edge the view centre shifts by the same
            // number of meshes. The southern margin also leaves room for the bottom panel: level 2
            // with font size 12 gives 2 * 2 * 12 + 12 = 60 pixels.
            if (getCursorY(m_swa[swa::cursorY]) >= H - f - B) m_sdwa[sdwa::centreRY] += n * mesh;
        }
        if (int32_t n = step(kSouth, m_swa[swa::cursorY])) {
            m_swa[swa::cursorY] = static_cast<int16_t>(m_swa[swa::cursorY] - n);
            if (getCursorY(m_swa[swa::cursorY]) < level * 2 * f + f) m_sdwa[sdwa::centreRY] -= n * mesh;
        }
        if (int32_t n = step(kWest, m_swa[swa::cursorX])) {
            m_swa[swa::cursorX] = static_cast<int16_t>(m_swa[swa::cursorX] - n);
            if (getCursorX(m_swa[swa::cursorX]) < B) m_sdwa[sdwa::centreRX] -= n * mesh;
        }
        if (int32_t n = step(kEast, m_swa[swa::mapWidth] - 1 - m_swa[swa::cursorX])) {
            m_swa[swa::cursorX] = static_cast<int16_t>(m_swa[swa::cursorX] + n);
            if (getCursorX(m_swa[swa::cursorX]) > W - 2 * B) m_sdwa[sdwa::centreRX] += n * mesh;
        }
        if (moved) {
            if (m_iMsgWait > 0) clearMsg();
            m_bRepaint = 1;
        }
        const bool pointed = m_bMouseMove != 0;
        if (pointed) {
            // The movement is consumed here. If the flag stayed set, the pointer would pull the
            // cursor back each time an arrow key moved it.
            m_bMouseMove = 0;
            // Pixel rows beyond the map's south or west edge give negative
            // R; they round towards the edge, then clamp onto the map.
            const int32_t ry = getRYfromSY(H - m_iMouseY - 1), rx = getRXfromSX(m_iMouseX);
            m_swa[swa::cursorY] =
                static_cast<int16_t>(std::clamp(ry < 0 ? -1 : ry / mesh, 0, m_swa[swa::mapHeight] - 1));
            m_swa[swa::cursorX] =
                static_cast<int16_t>(std::clamp(rx < 0 ? -1 : rx / mesh, 0, m_swa[swa::mapWidth] - 1));
            m_bRepaint = 1;
        }
        if (moved || pointed) {
            // View, focus and the R cursor are all derived from the mesh: mesh row 7 of size 100
            // gives R 700 and a fine value of 700000. An idle tick leaves them alone.
            m_la[la::viewFineY] = m_la[la::focusFineY] = int64_t{m_swa[swa::cursorY]} * mesh * 1000;
            m_la[la::viewFineX] = m_la[la::focusFineX] = int64_t{m_swa[swa::cursorX]} * mesh * 1000;
            m_sdwa[sdwa::cursorRY] = m_swa[swa::cursorY] * mesh;
            m_sdwa[sdwa::cursorRX] = m_swa[swa::cursorX] * mesh;
        }
        // The pointer moves the cursor without shifting the centre, so the drawn area is checked
        // after key movement alone. Drag and wheel do their own check in cursorDragAndWheel.
        if (moved && setPutArea()) m_bRenewPutArea = 1;
    } else if (m_bMouseMove) {
        // Outside the 2D map a pointer movement does not place the cursor; it is consumed and
        // causes a repaint.
        m_bMouseMove = 0;
        m_bRepaint = 1;
    }
    cursorDragAndWheel();
    return cursorResult(ms);
}

// The counterpart of checkCursorKeyM for a point of the track grid. Positions are in R units, keys
// move by whole grid units, and the mesh cursor is derived from the point afterwards.
int32_t MainCanvas::checkCursorKeyR(int32_t ms) {
    const int32_t mesh = meshSize();
    // The grid unit is both a step and a divisor, so zero or a negative value is taken as 1.
    const int32_t g = m_swa[swa::gridUnit] > 0 ? m_swa[swa::gridUnit] : 1;
    const int32_t B = m_iBlockSize, H = m_iWndH, W = m_iWndW, f = getFontSize();
    const int32_t ryMax = Map::getRYMax(), rxMax = Map::getRXMax();
    if (draws2D()) {
        const int32_t level = m_sba[sba::bottomPanel] & 3;
        bool moved = false;
        auto move = [&](int slot, int32_t& v, int32_t sign, int32_t hi, int32_t& centre) {
            const int32_t n = cursorSteps(slot, ms);
            if (n <= 0) return;
            // The target is computed in 64 bits and then clamped, because a large step count times
            // the grid unit could overflow before the limit applies.
            const int64_t to = std::clamp<int64_t>(v + int64_t{sign} * n * g, 0, hi);
            // This is the distance really travelled after clamping. The centre moves by it too, so
            // the view does not run on when the cursor stops at the edge.
            const int32_t d = static_cast<int32_t>(to - v);
            if (d == 0) return;
            // The edge tests below read the cursor from m_sdwa, which v refers to, so the new
            // value has to be stored before them.
            v = static_cast<int32_t>(to);
            moved = true;
            // The view keeps the point off the window's edges.
            if ((slot == kNorth && getSYfromRY(m_sdwa[sdwa::cursorRY]) >= H - f - B) ||
                (slot == kSouth && getSYfromRY(m_sdwa[sdwa::cursorRY]) < (level * 2 * f * 13) / 12 + f) ||
                (slot == kWest && getSXfromRX(m_sdwa[sdwa::cursorRX]) < B) ||
                (slot == kEast && getSXfromRX(m_sdwa[sdwa::cursorRX]) > W - 2 * B))
                centre += d;
        };
        move(kNorth, m_sdwa[sdwa::cursorRY], 1, ryMax, m_sdwa[sdwa::centreRY]);
        move(kSouth, m_sdwa[sdwa::cursorRY], -1, ryMax, m_sdwa[sdwa::centreRY]);
        move(kWest, m_sdwa[sdwa::cursorRX], -1, rxMax, m_sdwa[sdwa::centreRX]);
        move(kEast, m_sdwa[sdwa::cursorRX], 1, rxMax, m_sdwa[sdwa::centreRX]);
        if (moved) {
            if (m_iMsgWait > 0) clearMsg();
            m_bRepaint = 1;
        }
        const bool pointed = m_bMouseMove != 0;
        if (pointed) {
            m_bMouseMove = 0;
            // Rounds to the nearest grid point: with a unit of 10, 14 gives 10 and 15 gives 20.
            // Positions before the origin go to 0, and the upper limit is applied last.
            auto snap = [g](int32_t v, int32_t hi) {
                const int64_t r = v >= 0 ? (int64_t{v} + g / 2) / g * g : 0;
                return static_cast<int32_t>(std::clamp<int64_t>(r, 0, hi));
            };
            m_sdwa[sdwa::cursorRY] = snap(getRYfromSY(H - m_iMouseY - 1), ryMax);
            m_sdwa[sdwa::cursorRX] = snap(getRXfromSX(m_iMouseX), rxMax);
            m_bRepaint = 1;
        }
        // The mesh and the height follow the point when it moved; an idle
        // cursor changes nothing of the game.
        if (moved || pointed) {
            // Dividing by the mesh size gives the mesh that holds the point; the clamp keeps a
            // point on the far edge in the last mesh.
            m_swa[swa::cursorY] = static_cast<int16_t>(
                std::clamp(m_sdwa[sdwa::cursorRY] / mesh, 0, std::max(0, m_swa[swa::mapHeight] - 1)));
            m_swa[swa::cursorX] = static_cast<int16_t>(
                std::clamp(m_sdwa[sdwa::cursorRX] / mesh, 0, std::max(0, m_swa[swa::mapWidth] - 1)));
            const double z = Map::getZ_RYX(m_sdwa[sdwa::cursorRY], m_sdwa[sdwa::cursorRX]);
            // A result at or below -99999 is not taken as a height, and the cursor keeps its
            // previous one.
            if (z > -99999.0) m_sdwa[sdwa::cursorZ] = static_cast<int32_t>(z);
        }
        if (moved) {
            // The view follows the mesh of the point, not the point itself, and key movement alone
            // triggers it.
            m_la[la::viewFineY] = m_la[la::focusFineY] = int64_t{m_swa[swa::cursorY]} * mesh * 1000;
            m_la[la::viewFineX] = m_la[la::focusFineX] = int64_t{m_swa[swa::cursorX]} * mesh * 1000;
            if (setPutArea()) m_bRenewPutArea = 1;
        }
    } else if (m_bMouseMove) {
        m_bMouseMove = 0;
        m_bRepaint = 1;
    }
    cursorDragAndWheel();
    return cursorResult(ms);
}

// ---------------------------------------------------------------------------
// The cursor layers.

// A two-point tool starts again from its first point: nothing chosen, the
// tool code back at its base.
void MainCanvas::restartTool(int32_t base) {
    m_iFY = -1;
    // No cursor row is -1, so the tool's next comparison sees a moved cursor and builds its list
    // or cost again.
    m_iNY = -1;
    m_iCmdNow = base;
    m_bRepaint = 1;
}

// Ends any tool and returns to the idle state: tool code 0, the track point cursor active, no
// start point, list or cost, and the command bar open. Bit 4 of the bottom panel is not touched
// here, so tools that may have set it clear it first.
void MainCanvas::leaveTool() {
    m_iCmdNow = 0;
    m_bCursorM = 0;
    m_bCursorR = 1;
    m_bRailTyp = false;
    m_bCCost = false;
    m_iFY = -1;
    m_iNY = -1;
    m_sqwCost = -1;
    m_iaRailList.clear();
    openCommandBar();
}

// Returns true while a message waits for an answer; the cursor and tools stand still then, so the
// confirm that closes the message cannot also trigger an act.
bool MainCanvas::runMeshCursorTools(int32_t e) {
    if (msgWaitingConfirm()) {
        if (anyConfirm() || m_iMouseR == -1) clearMsg();
        return true;
    }
    // The cursor is moved before the tool runs, so the tool works with this tick's position. The
    // tool receives nothing but the confirm or cancel result.
    const int32_t r = checkCursorKeyM(e);
    switch (m_iCmdNow) {
    case 1030:
    case 1031:
    case 1130:
    case 1131:
        runAreaRemoveTool(r);
        break;
    case 2000:
    case 2010:
        runStationBuildingTool(r);
        break;
    case 5000:
    case 5010:
        runRoadTool(r);
        break;
    case 6210:
    case 6220:
    case 6300:
        runBuildingTool(r);
        break;
    case 6000:
    case 6001:
    case 6100:
    case 6101:
        runLandTool(r);
        break;
    default:
        // The other mesh tools come with their subsystems' acts: their cursor
        // moves, and cancel leaves.
        if (r < 0) leaveTool();
        break;
    }
    return false;
}

bool MainCanvas::runRailCursorTools(int32_t e) {
    if (msgWaitingConfirm()) {
        if (anyConfirm() || m_iMouseR == -1) clearMsg();
        return true;
    }
    // Placing a train is handled before the cursor call because in its second step the arrow keys
    // turn the arrow and must not move the cursor.
    if (m_iCmdNow == 3010 || m_iCmdNow == 3011) {
        runPlaceTrainTool(e);
        return false;
    }
    const int32_t r = checkCursorKeyR(e);
    switch (m_iCmdNow) {
    case 1010:
    case 1011:
    case 1110:
    case 1111:
    case 1210:
    case 1211:
    case 1310:
    case 1311:
        runLayTool(r);
        break;
    case 1020:
    case 1120:
        runRemoveTool(r);
        break;
    case 1040:
    case 1041:
    case 1140:
    case 1141:
        runClassTool(r);
        break;
    case 2020:
    case 2021:
    case 2030:
    case 2031:
    case 2040:
    case 2041:
    case 2050:
    case 2051:
        runFormTool(r);
        break;
    case 4000:
    case 4010:
        runSignalTool(r);
        break;
    case 0:
        // No tool: cancel opens the command bar, a confirm asks what is on
        // the cursor mesh.
        if (r < 0) leaveTool();
        if (r > 0) {
            openObjectPicker(m_swa[swa::cursorY], m_swa[swa::cursorX]);
            // True reports that the picker opened its choice window.
            return m_bWndChoice != 0;
        }
        break;
    default:
        if (r < 0) leaveTool();
        break;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Track tools.

void MainCanvas::runLayTool(int32_t r) {
    // The last digit of the tool code is the step and the rest names the tool: 1111 is the second
    // step of 1110.
    const int32_t base = m_iCmdNow / 10 * 10;
    const bool second = m_iCmdNow % 10 == 1;
    const TrackTool tool = base == 1010   ? TrackTool::Ground
                           : base == 1110 ? TrackTool::Viaduct
                           : base == 1210 ? TrackTool::Embankment
                                          : TrackTool::Tunnel;
    // The first step waits for a start point. Confirm stores it together with the view and moves
    // to the second step; cancel ends the tool.
    if (!second) {
        if (r < 0) {
            leaveTool();
            return;
        }
        if (r == 0) return;
        const int32_t y = m_sdwa[sdwa::cursorRY], x = m_sdwa[sdwa::cursorRX];
        const double ground = Map::getZ_RYX(y, x);
        if (ground > -99999.0) m_sdwa[sdwa::cursorZ] = static_cast<int32_t>(ground);
        // The ground height is stored first because getRailStartZ takes the cursor's height as
        // input and returns the height the track starts at.
        m_sdwa[sdwa::cursorZ] = getRailStartZ(tool, y, x, m_sdwa[sdwa::cursorZ]);
        m_iFZ = m_sdwa[sdwa::cursorZ];
        m_iFY = y;
        m_iFX = x;
        m_iNY = -1;
        m_iFT = tool == TrackTool::Viaduct ? 1 : (tool == TrackTool::Tunnel ? 2 : 0);
        // The view centre is remembered so that cancelling the second step can restore it.
        m_iFCY = m_sdwa[sdwa::centreRY];
        m_iFCX = m_sdwa[sdwa::centreRX];
        if (tool == TrackTool::Ground) {
            m_lSCY = m_la[la::viewFineY];
            m_lSCX = m_la[la::viewFineX];
        }
        m_sqwCost = -1;
        setWndCost(-1);
        m_bCCost = true;
        m_bRailTyp = true;
        m_iCmdNow = base + 1;
        m_bRepaint = 1;
        return;
    }
    // Cancel in the second step does not leave the tool: it puts cursor and view back and returns
    // to choosing a start point.
    if (r < 0) {
        m_sdwa[sdwa::cursorRY] = m_iFY;
        m_sdwa[sdwa::cursorRX] = m_iFX;
        m_sdwa[sdwa::centreRY] = m_iFCY;
        m_sdwa[sdwa::centreRX] = m_iFCX;
        if (tool == TrackTool::Ground) {
            m_la[la::viewFineY] = m_lSCY;
            m_la[la::viewFineX] = m_lSCX;
            m_iCmdPrm = kFollowGround;
        }
        m_iFY = -1;
        m_iNY = -1;
        m_sqwCost = -1;
        m_bCCost = false;
        m_bRailTyp = false;
        m_iCmdNow = base;
        // The restored centre may show another part of the map, so the drawn area is checked
        // again.
        if (setPutArea()) m_bRenewPutArea = 1;
        m_bRepaint = 1;
        return;
    }
    // The preview of the stroke to the cursor and its cost; the act works
    // the stroke out again from the same cursor, so what is charged is what
    // the cost window shows.
    // The stroke aims at the ground under the cursor point, whatever height
    // the last preview left in the cursor.
    const double ground = Map::getZ_RYX(m_sdwa[sdwa::cursorRY], m_sdwa[sdwa::cursorRX]);
    if (ground > -99999.0) m_sdwa[sdwa::cursorZ] = static_cast<int32_t>(ground);
    // Taken before extendRail, which can leave another height in the cursor. layTrack is given
    // this value, so it aims at the same height as the preview.
    const int32_t cz = m_sdwa[sdwa::cursorZ];
    extendRail(0, m_iFT);
    setWndCost(m_sqwCost > 0 ? m_sqwCost : -1);
    if (r == 0) return;
    const TrackResult res = layTrack(tool, m_iFZ, m_iFY, m_iFX, cz, m_sdwa[sdwa::cursorRY],
                                     m_sdwa[sdwa::cursorRX], m_iCmdPrm, m_iRailSpd, true);
    // Any other outcome keeps the start point and the second step, so the player can aim again.
    // After a built stroke, cancel returns to the view as it is now.
    if (res.outcome == TrackOutcome::Built) {
        m_iFCY = m_sdwa[sdwa::centreRY];
        m_iFCX = m_sdwa[sdwa::centreRX];
        m_iNY = -1;
        m_sqwCost = -1;
        setWndCost(-1);
        if (setPutArea()) m_bRenewPutArea = 1;
    }
    m_bRepaint = 1;
}

void MainCanvas::runRemoveTool(int32_t r) {
    const bool be = m_iCmdNow == 1120;
    if (r < 0) {
        leaveTool();
        return;
    }
    // The list is read again when the cursor moves, and also on confirm so that the removal works
    // on the present track.
    if (m_iNY != m_sdwa[sdwa::cursorRY] || m_iNX != m_sdwa[sdwa::cursorRX] || r > 0) {
        m_iNY = m_sdwa[sdwa::cursorRY];
        m_iNX = m_sdwa[sdwa::cursorRX];
        m_iaRailList = getRailListR(be);
        m_bRepaint = 1;
    }
    if (r > 0 && !m_iaRailList.empty()) {
        removeRail();
        // The removed segments must not stay in the preview, so the list is read once more after
        // the act.
        m_iaRailList = getRailListR(be);
        m_bRepaint = 1;
    }
}

void MainCanvas::runClassTool(int32_t r) {
    const int32_t base = m_iCmdNow / 10 * 10;
    const bool be = base == 1140;
    const bool second = m_iCmdNow % 10 == 1;
    // Lets the star and hash slots choose the new class during both steps; leaveTool switches it
    // off.
    m_bRailTyp = true;
    if (!second) {
        if (r < 0) {
            leaveTool();
            return;
        }
        if (m_iNY != m_sdwa[sdwa::cursorRY] || m_iNX != m_sdwa[sdwa::cursorRX]) {
            m_iNY = m_sdwa[sdwa::cursorRY];
            m_iNX = m_sdwa[sdwa::cursorRX];
            m_iaRailList = getRailListR(be);
            m_bRepaint = 1;
        }
        if (r > 0) {
            m_iFY = m_sdwa[sdwa::cursorRY];
            m_iFX = m_sdwa[sdwa::cursorRX];
            m_iFT = 210;
            // Forces the second step to build its own list on its first tick, even if the cursor
            // has not moved since the confirm.
            m_iNY = -1;
            m_iCmdNow = base + 1;
            m_bRepaint = 1;
        }
        return;
    }
    if (r < 0) {
        // Cancel takes the cursor back to the start point and waits for a new one.
        m_sdwa[sdwa::cursorRY] = m_iFY;
        m_sdwa[sdwa::cursorRX] = m_iFX;
        restartTool(base);
        return;
    }
    if (m_iNY != m_sdwa[sdwa::cursorRY] || m_iNX != m_sdwa[sdwa::cursorRX]) {
        m_iNY = m_sdwa[sdwa::cursorRY];
        m_iNX = m_sdwa[sdwa::cursorRX];
        m_iaRailList = getRailListRA(be);
        m_bRepaint = 1;
    }
    if (r == 0) return;
    // The new class is charged by length; what the funds cannot pay is
    // refused as a whole before any segment changes.
    int64_t cost = 0;
    // The list holds five values per segment, the first being its number, so 10 values are read at
    // positions 0 and 5. The bound skips an incomplete group at the end.
    for (size_t i = 0; i + 4 < m_iaRailList.size(); i += 5) {
        const int32_t n = m_iaRailList[i];
        // A segment that already has the chosen class costs nothing. If this holds for all of
        // them, the total is 0 and the funds are not checked.
        if (Rail::isValid(n) && Rail::getSpd(n) != m_iRailSpd)
            cost += getRailCost(Rail::length_cm(n), m_iRailSpd);
    }
    if (cost > 0 && !checkCost(cost)) return;
    changeRail();
    renewRailPutList();
    m_iaRailList.clear();
    restartTool(base);
}

void MainCanvas::runAreaRemoveTool(int32_t r) {
    const int32_t base = m_iCmdNow / 10 * 10;
    const bool be = base == 1130;
    const bool second = m_iCmdNow % 10 == 1;
    // This tool works in meshes: m_iNY, m_iNX and the start point hold mesh numbers here, not R
    // positions as in the other removal tool.
    const bool meshMoved = m_iNY != m_swa[swa::cursorY] || m_iNX != m_swa[swa::cursorX];
    if (!second) {
        if (r < 0) {
            leaveTool();
            return;
        }
        if (meshMoved) {
            m_iNY = m_swa[swa::cursorY];
            m_iNX = m_swa[swa::cursorX];
            m_iaRailList = getRailListM(be);
            m_bRepaint = 1;
        }
        if (r > 0) {
            m_iFY = m_swa[swa::cursorY];
            m_iFX = m_swa[swa::cursorX];
            m_iFT = 200;
            m_iNY = -1;
            m_iCmdNow = base + 1;
            m_bRepaint = 1;
        }
        return;
    }
    if (r < 0) {
        m_swa[swa::cursorY] = static_cast<int16_t>(m_iFY);
        m_swa[swa::cursorX] = static_cast<int16_t>(m_iFX);
        restartTool(base);
        return;
    }
    // The confirm itself forces a fresh list, so the removal does not use one from an earlier
    // tick.
    if (meshMoved || r > 0) {
        m_iNY = m_swa[swa::cursorY];
        m_iNX = m_swa[swa::cursorX];
        m_iaRailList = getRailListM(be, true);
        m_bRepaint = 1;
    }
    if (r > 0 && !m_iaRailList.empty()) {
        removeRail();
        // The start mesh is kept after a removal, so further confirms go on from the same corner
        // until cancel.
        m_iaRailList = getRailListM(be, true);
    }
}

// ---------------------------------------------------------------------------
// Stations, platforms and yards, signals, roads.

bool MainCanvas::trackHeightAt(int32_t y, int32_t x, int32_t* z) {
    // Where several segments meet at the point, the first in the list gives the height. Without
    // track the target is left unchanged and false is returned.
    const std::vector<int32_t> at = Rail::getAll_RYX(y, x);
    if (at.empty()) return false;
    *z = Rail::getZ(at[0], y, x);
    return true;
}

void MainCanvas::runStationBuildingTool(int32_t r) {
    if (r < 0) {
        // Clears the panel bit set for the question below, which leaveTool would leave in place.
        m_sba[sba::bottomPanel] = static_cast<int8_t>(m_sba[sba::bottomPanel] & ~4);
        leaveTool();
        return;
    }
    if (r == 0) return;
    const int32_t my = m_swa[swa::cursorY], mx = m_swa[swa::cursorX];
    int64_t cost;
    if (m_iCmdNow == 2000) {
        cost = getCostStation(my, mx);
        if (cost < 0) return; // no building can stand on this mesh
        if (!checkCost(cost)) return;
    } else {
        // Demolition is offered on a station mesh alone; elsewhere the confirm is ignored without
        // a message.
        if (getMapTyp(my, mx) != Map::kStation) return;
        cost = StBuild::kRemoveCost;
    }
    // The question's code is the tool code plus one, 2001 or 2011; answerStationBuildingQuestion
    // recognises it and subtracts the one again to find the tool.
    const int32_t code = m_iCmdNow + 1;
    // With the mesh cursor off, the mesh stays the one the question was asked about.
    m_bCursorM = 0;
    m_sba[sba::bottomPanel] = static_cast<int8_t>(m_sba[sba::bottomPanel] | 4);
    askConfirm(code, "");
    J_String amount;
    putMsg(J_String::lit(code == 2001 ? " 建設費用:" : " 撤去費用:") + LongToFundString(amount, cost, 0), -1);
    m_bRepaint = 1;
}

bool MainCanvas::answerStationBuildingQuestion(int32_t code, int32_t answer) {
    // False tells the caller that the question belongs to someone else. For its own codes, any
    // answer other than 1 changes nothing and leads back to the tool.
    if (code != 2001 && code != 2011) return false;
    // The question came from the cursor mesh, which has not moved since.
    if (answer == 1) {
        if (code == 2001)
            buildStation(m_swa[swa::cursorY], m_swa[swa::cursorX]);
        else
            demolishStation(m_swa[swa::cursorY], m_swa[swa::cursorX]);
    }
    // Back at the tool for the next building.
    m_iCmdNow = code - 1;
    // The cursor was switched off for the question and has to come back for the tool to go on.
    m_bCursorM = 1;
    m_bCursorR = 0;
    m_bRepaint = 1;
    return true;
}

void MainCanvas::runFormTool(int32_t r) {
    const int32_t base = m_iCmdNow / 10 * 10;
    // Of the four base codes, 2040 and 2050 handle yards, while 2020 and 2040 build and the other
    // two demolish.
    const bool yard = base == 2040 || base == 2050;
    const bool build = base == 2020 || base == 2040;
    const bool second = m_iCmdNow % 10 == 1;
    if (!second) {
        if (r < 0) {
            leaveTool();
            return;
        }
        if (r == 0) return;
        int32_t z = 0;
        // The start must lie on track; its height fixes the level used for both the cost and the
        // act.
        if (!trackHeightAt(m_sdwa[sdwa::cursorRY], m_sdwa[sdwa::cursorRX], &z)) return;
        m_sdwa[sdwa::cursorZ] = z;
        m_iFZ = z;
        m_iFY = m_sdwa[sdwa::cursorRY];
        m_iFX = m_sdwa[sdwa::cursorRX];
        m_iFT = build ? 300 : 301;
        m_iNY = -1;
        m_sqwCost = -1;
        setWndCost(-1);
        m_bCCost = true;
        m_iCmdNow = base + 1;
        m_bRepaint = 1;
        return;
    }
    if (r < 0) {
        m_bCCost = false;
        m_sqwCost = -1;
        // Unlike the lay tool, cancel leaves the cursor where it is and drops just the start
        // point.
        restartTool(base);
        return;
    }
    // The cost is worked out when the cursor has moved, not on every tick. The -1 stored in the
    // first step makes the first pass here compute it.
    if (m_iNY != m_sdwa[sdwa::cursorRY] || m_iNX != m_sdwa[sdwa::cursorRX]) {
        m_iNY = m_sdwa[sdwa::cursorRY];
        m_iNX = m_sdwa[sdwa::cursorRX];
        int32_t piece = -1, nz = 0;
        m_sqwCost = build ? getCostForm(yard, m_iFZ, m_iFY, m_iFX, m_sdwa[sdwa::cursorRY],
                                        m_sdwa[sdwa::cursorRX], nullptr)
                          : getCostRForm(m_iFZ, m_iFY, m_iFX, m_sdwa[sdwa::cursorRY], m_sdwa[sdwa::cursorRX],
                                         &piece, &nz);
        setWndCost(m_sqwCost > 0 ? m_sqwCost : -1);
        m_bRepaint = 1;
    }
    // A cost of 0 or less means there is nothing to do for this pair of points, so the confirm is
    // ignored.
    if (r == 0 || m_sqwCost <= 0) return;
    const ActOutcome res =
        build ? buildForm(yard, m_iFZ, m_iFY, m_iFX, m_sdwa[sdwa::cursorRY], m_sdwa[sdwa::cursorRX])
              : demolishForm(m_iFZ, m_iFY, m_iFX, m_sdwa[sdwa::cursorRY], m_sdwa[sdwa::cursorRX]);
    if (!res.done) return; // the act said why; the tool stays
    m_sdwa[sdwa::cursorZ] = m_iFZ;
    m_bCCost = false;
    m_sqwCost = -1;
    restartTool(base);
}

void MainCanvas::runSignalTool(int32_t r) {
    if (r < 0) {
        leaveTool();
        return;
    }
    if (r == 0) return;
    int32_t z = 0;
    // A signal is set or erased on existing track alone. There is no preview or second point, so
    // the tool stays ready after each confirm.
    if (!trackHeightAt(m_sdwa[sdwa::cursorRY], m_sdwa[sdwa::cursorRX], &z)) return;
    if (m_iCmdNow == 4000) {
        if (!checkCost(kSignalCost)) return;
        setSignal(z, m_sdwa[sdwa::cursorRY], m_sdwa[sdwa::cursorRX]);
    } else {
        eraseSignal(z, m_sdwa[sdwa::cursorRY], m_sdwa[sdwa::cursorRX]);
    }
}

void MainCanvas::runRoadTool(int32_t r) {
    const bool build = m_iCmdNow == 5000;
    if (r < 0) {
        m_bCCost = false;
        m_sba[sba::bottomPanel] = static_cast<int8_t>(m_sba[sba::bottomPanel] & ~4);
        leaveTool();
        return;
    }
    // The cost is cached for the mesh under the cursor and computed again when that changes.
    if (m_iNY != m_swa[swa::cursorY] || m_iNX != m_swa[swa::cursorX]) {
        m_iNY = m_swa[swa::cursorY];
        m_iNX = m_swa[swa::cursorX];
        m_sqwCost = build ? getCostCreateRoad(m_swa[swa::cursorY], m_swa[swa::cursorX]) : kCostEraseRoad;
        setWndCost(m_sqwCost);
        m_bRepaint = 1;
    }
    if (r == 0) return;
    const int32_t t = getMapTyp(m_swa[swa::cursorY], m_swa[swa::cursorX]);
    if (build) {
        // Building needs a mesh with a valid type, no road on it and a cost that is not negative;
        // erasing below needs a road.
        if (t < 0 || isRoad(t) || m_sqwCost < 0) return;
        if (!checkCost(m_sqwCost)) return;
        createRoad();
    } else {
        if (!isRoad(t)) return;
        if (!checkCost(kCostEraseRoad)) return;
        eraseRoad();
    }
    // The act may have changed this mesh, so the cached cost is dropped and worked out again on
    // the next tick although the cursor has not moved.
    m_iNY = -1;
    m_bRepaint = 1;
}

// ---------------------------------------------------------------------------
// Property: buildings, land, terrain.

void MainCanvas::runBuildingTool(int32_t r) {
    const bool build = m_iCmdNow != 6300;
    if (r < 0) {
        leaveTool();
        return;
    }
    // Where no building may stand the act's cost is -1 and the window says
    // so; the tool offers what the act allows and nothing more.
    const int32_t my = m_swa[swa::cursorY], mx = m_swa[swa::cursorX];
    // The cost is computed on every tick, so it also follows a change on the mesh while the cursor
    // rests.
    m_sqwCost = build ? getCostBuildProp(my, mx, m_iIdx) : getCostRemoveProp(my, mx);
    setWndCost(m_sqwCost);
    m_bCCost = true;
    if (r == 0 || m_sqwCost <= 0) return;
    if (!checkCost(m_sqwCost)) return;
    if (build)
        buildProp(my, mx, m_iIdx);
    else
        removeProp(my, mx);
    m_bRepaint = 1;
}

void MainCanvas::runLandTool(int32_t r) {
    // The tool uses three codes per kind: 6000 and 6100 choose the first corner, +1 the opposite
    // corner, +2 asks the question.
    const int32_t base = m_iCmdNow / 100 * 100;
    const bool buy = base == 6000;
    if (m_iCmdNow % 10 == 0) {
        if (r < 0) {
            leaveTool();
            return;
        }
        if (r == 0) return;
        m_iFY = m_swa[swa::cursorY];
        m_iFX = m_swa[swa::cursorX];
        m_iFT = buy ? 100 : 101;
        m_bCCost = true;
        m_iCmdNow = base + 1;
        m_bRepaint = 1;
        return;
    }
    if (r < 0) {
        m_swa[swa::cursorY] = static_cast<int16_t>(m_iFY);
        m_swa[swa::cursorX] = static_cast<int16_t>(m_iFX);
        m_iFY = -1;
        m_bCCost = false;
        m_iCmdNow = base;
        m_bRepaint = 1;
        return;
    }
    // The region between both corners is selected and priced on every tick, so the cost window
    // follows the cursor. Nothing can be confirmed while the price is 0 or less.
    const int64_t cost = selectRegion(m_iFY, m_iFX, m_swa[swa::cursorY], m_swa[swa::cursorX], buy ? -1 : -2);
    setWndCost(cost > 0 ? cost : -1);
    if (r == 0 || cost <= 0) return;
    // Funds matter for a purchase alone; a sale goes straight to the question.
    if (buy && !canAfford(cost)) {
        putMsg("資金不足です", 2000);
        return;
    }
    const int32_t code = base + 2;
    // With the cursor off, the second corner stays put until answerLandQuestion uses it.
    m_bCursorM = 0;
    m_sba[sba::bottomPanel] = static_cast<int8_t>(m_sba[sba::bottomPanel] | 4);
    askConfirm(code, "");
    J_String amount;
    // A sale shows 95 percent of the selected value, truncated: 1000 is shown as 950.
    putMsg(J_String::lit(buy ? " 購入費用:" : " 売却価格:") +
               LongToFundString(amount, buy ? cost : cost * 95 / 100, 0),
           -1);
}

bool MainCanvas::answerLandQuestion(int32_t code, int32_t answer) {
    if (code != 6002 && code != 6102) return false;
    if (answer == 1) {
        if (code == 6002)
            buyLand(m_iFY, m_iFX, m_swa[swa::cursorY], m_swa[swa::cursorX]);
        else
            sellLand(m_iFY, m_iFX, m_swa[swa::cursorY], m_swa[swa::cursorX]);
    }
    // The corners are needed by the acts above, so the start is dropped after them. Either answer
    // leads back to the first corner, 6002 to 6000.
    m_iFY = -1;
    m_bCCost = false;
    m_iCmdNow = code - 2;
    m_bCursorM = 1;
    m_bCursorR = 0;
    m_bRepaint = 1;
    return true;
}

// There is no separate tool code for the second step: m_iFY at 0 or above means a first corner is
// chosen. Every path returns true.
bool MainCanvas::runTerrainBrush(int32_t e) {
    if (msgWaitingConfirm()) {
        if (anyConfirm() || m_iMouseR == -1) clearMsg();
        return true;
    }
    const int32_t r = checkCursorKeyM(e);
    if (r < 0) {
        // The first cancel drops the corner and returns the cursor to it; a cancel without a
        // corner ends the brush.
        if (m_iFY >= 0) {
            m_swa[swa::cursorY] = static_cast<int16_t>(m_iFY);
            m_swa[swa::cursorX] = static_cast<int16_t>(m_iFX);
            m_iFY = -1;
        } else {
            m_bCursorM = 0; // back to the terrain window
        }
        m_bRepaint = 1;
        return true;
    }
    if (r == 0) return true;
    if (m_iFY < 0) {
        m_iFY = m_swa[swa::cursorY];
        m_iFX = m_swa[swa::cursorX];
        m_iFT = 400;
    } else {
        // The corner is not cleared here, so another confirm applies the change from the same
        // corner again.
        changeTerrain(m_iIdx, m_iFY, m_iFX, m_swa[swa::cursorY], m_swa[swa::cursorX], m_swa[swa::cursorY],
                      m_swa[swa::cursorX]);
    }
    m_bRepaint = 1;
    return true;
}

// ---------------------------------------------------------------------------
// Train placement.

void MainCanvas::setArrow(int32_t dy, int32_t dx) {
    // The exact direction is what checkArrowKey compares and placeTrain receives; the eighth
    // worked out below serves the drawing.
    m_iArrowY = dy;
    m_iArrowX = dx;
    // The arrow is drawn in eighths of a turn, counted from east.
    int32_t best = 0;
    int64_t bestDot = INT64_MIN;
    for (int32_t d = 0; d < 8; ++d) {
        const int64_t dot = int64_t{getVY8(d)} * dy + int64_t{getVX8(d)} * dx;
        const int64_t n = (getVY8(d) != 0 && getVX8(d) != 0) ? dot * 1000 / 1414 : dot;
        if (n > bestDot) {
            bestDot = n;
            best = d;
        }
    }
    m_iArrowD = best;
    m_bRepaint = 1;
}

// Any of the four arrow slots steps to the next possible direction, whichever way it points. The
// wheel does the same, using one notch per call in either direction.
int32_t MainCanvas::checkArrowKey() {
    bool next = false;
    for (int slot = 0; slot < 4; ++slot)
        if (keyPressed(slot)) next = true;
    if (m_iMouseWheel != 0) {
        m_iMouseWheel += m_iMouseWheel > 0 ? -1 : 1;
        next = true;
    }
    if (next) {
        // The list holds pairs of dy and dx, taken from one segment when m_iArrowR names it and
        // otherwise from the cursor's point.
        const std::vector<int32_t> dirs =
            m_iArrowR >= 0
                ? Rail::getAllDVYX(m_iArrowR)
                : Rail::getAllDVYX(m_sdwa[sdwa::cursorZ], m_sdwa[sdwa::cursorRY], m_sdwa[sdwa::cursorRX]);
        // If the present direction is not in the list, k stays 0 and the first pair is chosen.
        size_t k = 0;
        for (size_t i = 0; i + 1 < dirs.size(); i += 2)
            if (dirs[i] == m_iArrowY && dirs[i + 1] == m_iArrowX) {
                // Wraps after the last pair: with three pairs in six values, a match at 4 goes on
                // to 0.
                k = i + 2 < dirs.size() ? i + 2 : 0;
                break;
            }
        if (dirs.size() >= 2) setArrow(dirs[k], dirs[k + 1]);
    }
    const bool click = isMouseClickL();
    if (keyPressed(kKeyConfirm) || click) {
        keyHandled(kKeyConfirm);
        if (click) m_bMouseClick = 1;
        return 1;
    }
    if (takeCancel()) {
        return -1;
    }
    return 0;
}

void MainCanvas::runPlaceTrainTool(int32_t e) {
    if (m_iCmdNow == 3010) {
        const int32_t r = checkCursorKeyR(e);
        if (r < 0) {
            m_iCmdNow = 0;
            m_iArrowD = -1;
            m_bTrain = 1; // back to the train list
            m_bRepaint = 1;
            return;
        }
        if (r == 0) return;
        const int32_t y = m_sdwa[sdwa::cursorRY], x = m_sdwa[sdwa::cursorRX];
        const std::vector<int32_t> at = Rail::getAll_RYX(y, x);
        if (at.empty()) return;
        const int32_t ri = at[0];
        if (Heisoku::getTI_ri(ri) >= 0) {
            putMsg("配置できません", 2000); // another train holds the section
            return;
        }
        // At the segment's end point the vector is reversed, so the arrow points along the segment
        // and away from the chosen point at either end.
        const int32_t sign = Rail::isEnd(ri, y, x) ? -1 : 1;
        m_sdwa[sdwa::cursorZ] = Rail::getZ(ri, y, x);
        // Makes checkArrowKey offer the directions at the point instead of those of a single
        // segment.
        m_iArrowR = -1;
        // The segment's way in lowest terms, as the direction lists give it.
        const int32_t vy = Rail::getVectorY(ri), vx = Rail::getVectorX(ri);
        // A vector of (6, 4) becomes (3, 2). Without this reduction the arrow would match no pair
        // in checkArrowKey. The absolute value keeps the sign, and the minimum of 1 avoids a
        // division by zero.
        const int32_t k = std::max(1, std::abs(KzJLib::getGCD(vy, vx)));
        setArrow(sign * vy / k, sign * vx / k);
        m_iCmdNow = 3011;
        return;
    }
    const int32_t r = checkArrowKey();
    if (r == 0) {
        // checkArrowKey does not handle the function keys itself, as cursorResult does for the
        // first step, so they are run here while no answer is given.
        checkFunctionKey(e);
        return;
    }
    // The arrow is put away on confirm as well as on cancel; choosing a point again sets it anew.
    m_iArrowD = -1;
    m_bRepaint = 1;
    if (r < 0) {
        // Cancel goes back one step, to choosing the point, and not to the train list.
        m_iCmdNow = 3010;
        return;
    }
    if (!placeTrain(m_iTrainIdx, m_iArrowY, m_iArrowX)) {
        m_iCmdNow = 3010; // the act said why
        return;
    }
    // A placed train ends the tool and returns to the train list.
    m_iCmdNow = 0;
    m_bTrain = 1;
}
