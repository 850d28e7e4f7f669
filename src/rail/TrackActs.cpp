// The player's track acts on the act runner.
#include "rail/TrackActs.h"

#include <algorithm>

#include "land/Map.h"
#include "land/SubLand.h"
#include "rail/Bunki.h"
#include "rail/Heisoku.h"
#include "rail/Rail.h"

namespace TrackActs {

namespace {
constexpr int32_t kRailTypCutting = 2;
constexpr int32_t kRailTypTunnel = 3;
constexpr int64_t kRemoveCost = 20;
constexpr int64_t kSignalCost = 1000;

// MainCanvas::layTrack recognises these two refusals by comparing the message text with its own
// copies, so both files must keep the same wording.
const char* const kMsgTrackFull = "線路数の上限です";
const char* const kMsgPointFull = "ポイント数の上限です";

// The valid segments of the removal list, each once, in list order.
std::vector<int32_t> listedSegments(const std::vector<int32_t>& list) {
    // The list holds records of five numbers with the segment number first, and a trailing partial
    // record is ignored. The price of removal is counted from this result, so a segment listed
    // under several meshes is charged once.
    std::vector<int32_t> segs;
    for (size_t i = 0; i + 4 < list.size(); i += 5) {
        const int32_t n = list[i];
        if (Rail::isValid(n) && std::find(segs.begin(), segs.end(), n) == segs.end()) segs.push_back(n);
    }
    return segs;
}

// Leaves done and the message at their defaults. Callers return this before reaching the act
// runner, so neither check nor work runs.
ActResult notOffered(int64_t cost = 0) {
    ActResult r;
    r.cost = cost;
    return r;
}
} // namespace

// Walks the straight line from m_iF* to m_iN* in about one grid unit per step and adjusts the
// ground once for each mesh entered. It reads the end left by the last preview, so extendRail(0,
// ...) must have run for the same stroke.
void raiseEmbankment(MainCanvas& mc) {
    const int32_t g = mc.m_swa[swa::gridUnit] > 0 ? mc.m_swa[swa::gridUnit] : 1;
    const int32_t ms = mc.m_swa[swa::meshSize] > 0 ? mc.m_swa[swa::meshSize] : 1;
    const int64_t dz = mc.m_iNZ - mc.m_iFZ, dy = mc.m_iNY - mc.m_iFY, dx = mc.m_iNX - mc.m_iFX;
    // The longer axis sets the number of steps. With a grid unit of 25 and meshes of 100, a run
    // from x 0 to x 300 gives 12 steps, and the ground is changed at 0, 100, 200 and 300. A stroke
    // shorter than one grid unit gives 0 and returns, which also keeps the divisions by n below
    // valid.
    const int64_t n = std::max(std::abs(dx), std::abs(dy)) / g;
    if (mc.m_iFY < 0 || n <= 0) return;
    int32_t lastMy = -1, lastMx = -1;
    for (int64_t i = 0; i <= n; ++i) {
        const int32_t pz = static_cast<int32_t>(mc.m_iFZ + dz * i / n);
        const int32_t py = static_cast<int32_t>(mc.m_iFY + dy * i / n);
        const int32_t px = static_cast<int32_t>(mc.m_iFX + dx * i / n);
        const int32_t my = py / ms, mx = px / ms;
        // Both ends are handled even when the mesh has not changed, so the last height applied is
        // exactly that of the stroke's end.
        if (i == 0 || i == n || my != lastMy || mx != lastMx) {
            mc.changeSeaLevel(pz, py, px);
            lastMy = my;
            lastMx = mx;
        }
    }
    mc.clearGroundID();
}

// Cuts the stroke from m_iF* to m_iN* at the mesh borders and adds each piece as its own segment,
// choosing tunnel or cutting by the ground above it. Returns false, with nothing built, when there
// is no start or the end lies on it.
bool layTunnel(MainCanvas& mc) {
    if (mc.m_iFY < 0) return false;
    const int32_t fz = mc.m_iFZ, fy = mc.m_iFY, fx = mc.m_iFX;
    const int32_t nz = mc.m_iNZ, ny = mc.m_iNY, nx = mc.m_iNX;
    if (fy == ny && fx == nx) return false;
    const std::vector<int32_t> pts = SubLand::divisionMesh(fz, fy, fx, nz, ny, nx);
    // Points come as z, y, x triples, and stepping by three makes the end of one piece the start
    // of the next.
    for (size_t i = 0; i + 5 < pts.size(); i += 3) {
        const int32_t az = pts[i], ay = pts[i + 1], ax = pts[i + 2];
        const int32_t bz = pts[i + 3], by = pts[i + 4], bx = pts[i + 5];
        if (ay == by && ax == bx) continue;
        // Both ends need at least 50 of ground above the track. At track height 10, ground of 60
        // counts as covered and 59 makes the piece a cutting.
        const bool covered = Map::getZ_RYX(ay, ax) >= az + 50 && Map::getZ_RYX(by, bx) >= bz + 50;
        mc.addRail(covered ? kRailTypTunnel : kRailTypCutting, mc.m_iRailSpd, az, ay, ax, bz, by, bx);
    }
    mc.m_iFZ = nz;
    mc.m_iFY = ny;
    mc.m_iFX = nx;
    // The height difference is 0 because the preview has already put the end height into the
    // cursor.
    mc.moveRailCursor(0, ny - fy, nx - fx);
    return true;
}

ActResult layTrack(MainCanvas& mc, ActMode mode, MainCanvas::TrackTool tool, int32_t sz, int32_t sy,
                   int32_t sx, int32_t cz, int32_t cy, int32_t cx, int32_t p, int32_t spd) {
    using Tool = MainCanvas::TrackTool;
    // Ground and embankment share code 0, and computeStroke tells them apart by m_iCmdPrm. These
    // are tool codes, not segment types: 2 is the tunnel tool here.
    const int32_t typ = tool == Tool::Viaduct ? 1 : (tool == Tool::Tunnel ? 2 : 0);
    mc.m_iFT = typ;
    mc.m_iCmdPrm = tool == Tool::Ground ? MainCanvas::kFollowGround : p;
    mc.m_iRailSpd = spd;
    mc.m_iFZ = sz;
    mc.m_iFY = sy;
    mc.m_iFX = sx;
    mc.m_sdwa[sdwa::cursorZ] = cz;
    mc.m_sdwa[sdwa::cursorRY] = cy;
    mc.m_sdwa[sdwa::cursorRX] = cx;
    // The preview runs in Execute mode too, since it sets the m_iN* and m_sqwCost that the check
    // and the building below read.
    mc.extendRail(0, typ);
    if (mc.m_sqwCost <= 0) return notOffered(mc.m_sqwCost);
    ActPlan plan{mc.m_sqwCost, FundsTest::Construction};
    // A refused stroke must cost nothing: room for every record it needs is
    // checked before anything is built, bought or charged.
    auto check = [&] {
        const auto room = mc.checkTrackRoom(typ, sz, sy, sx, mc.m_iNZ, mc.m_iNY, mc.m_iNX);
        if (room == MainCanvas::TrackOutcome::TrackFull) return ActVerdict::refuse(kMsgTrackFull);
        if (room == MainCanvas::TrackOutcome::PointFull) return ActVerdict::refuse(kMsgPointFull);
        return ActVerdict::pass();
    };
    auto work = [&] {
        ActResult w;
        const int64_t before = mc.m_la[la::funds];
        switch (tool) {
        case Tool::Ground:
        case Tool::Viaduct:
            // Building works the stroke out again, so the plan takes the price of what is really
            // laid. A tunnel keeps the preview's price, because layTunnel computes none.
            mc.extendRail(1, mc.m_iFT);
            plan.cost = mc.m_sqwCost;
            break;
        case Tool::Embankment:
            // The ground has to be raised first: extendRail(1, ...) moves m_iF* to the stroke's
            // end, after which no distance would be left to walk.
            raiseEmbankment(mc);
            mc.extendRail(1, mc.m_iFT);
            plan.cost = mc.m_sqwCost;
            break;
        case Tool::Tunnel:
            if (!layTunnel(mc)) return w;
            break;
        }
        mc.m_la[la::trackBook] += plan.cost;
        mc.m_bRepaint = 1;
        w.done = true;
        w.cost = before - mc.m_la[la::funds]; // the land under the track
        return w;
    };
    return mc.runAct(mode, plan, check, work);
}

ActResult removeRailList(MainCanvas& mc, ActMode mode, int32_t* removed) {
    // Set before any return, so a preview or an empty list reports 0.
    if (removed) *removed = 0;
    const std::vector<int32_t> segs = listedSegments(mc.m_iaRailList);
    if (segs.empty()) return notOffered();
    const ActPlan plan{kRemoveCost * static_cast<int64_t>(segs.size()), FundsTest::None};
    auto work = [&] {
        if (Rail::links.setNonPlacementRail) Rail::links.setNonPlacementRail(mc.m_iaRailList);
        std::vector<int32_t> spans;
        // The end points must be read while the segments are still in the rail table. Only the
        // plan coordinates are kept, as start y, x and end y, x.
        for (int32_t n : segs) {
            int32_t p[6];
            Rail::getPoints(n & Rail::kMask, p);
            spans.insert(spans.end(), {p[1], p[2], p[4], p[5]});
        }
        ActResult w;
        w.done = true;
        const int32_t count = Heisoku::removeRails(segs);
        if (removed) *removed = count;
        for (size_t i = 0; i + 3 < spans.size(); i += 4) {
            const std::vector<int32_t> am =
                SubLand::getUseMeshRail(spans[i], spans[i + 1], spans[i + 2], spans[i + 3], 19);
            for (size_t q = 0; q + 1 < am.size(); q += 2) {
                const int32_t my = am[q], mx = am[q + 1];
                if (Rail::links.resetMeshIndex)
                    Rail::links.resetMeshIndex(my, mx);
                else if (mc.getMapTyp(my, mx) == Map::kRailway)
                    mc.setMapIdx(my, mx, -1);
                const int32_t t = mc.getMapTyp(my, mx);
                // This runs after the removal, so only remaining track can keep a mesh. The height
                // range is the full 16-bit one, so track at any such height counts.
                if ((t == Map::kRailway || t == Map::kCutting) &&
                    Rail::getAllM_main(my, mx, -32768, 32767).empty()) {
                    mc.setMapTyp(my, mx, Map::kCompanyLand);
                    mc.clearGroundID(my, mx);
                }
            }
        }
        mc.m_bRepaint = 1;
        return w;
    };
    return mc.runAct(mode, plan, noCheck, work);
}

ActResult removeTrackAt(MainCanvas& mc, ActMode mode, int32_t y, int32_t x, bool be, int32_t* removed) {
    mc.m_iaRailList = mc.getRailListR(y, x, be);
    return removeRailList(mc, mode, removed);
}

ActResult removeTrackArea(MainCanvas& mc, ActMode mode, int32_t my0, int32_t mx0, int32_t my1, int32_t mx1,
                          bool be, int32_t* removed) {
    // getRailListM(be, true) takes its rectangle from these fields. They are in meshes here, so
    // the stroke start held in m_iFY and m_iFX is overwritten.
    mc.m_iFY = my0;
    mc.m_iFX = mx0;
    mc.m_swa[swa::cursorY] = static_cast<int16_t>(my1);
    mc.m_swa[swa::cursorX] = static_cast<int16_t>(mx1);
    mc.m_iaRailList = mc.getRailListM(be, true);
    return removeRailList(mc, mode, removed);
}

ActResult changeRailList(MainCanvas& mc, ActMode mode) {
    const int32_t spd = mc.m_iRailSpd;
    // A segment listed twice changes (and is paid for) once.
    std::vector<int32_t> changing;
    int64_t cost = 0;
    for (size_t i = 0; i + 4 < mc.m_iaRailList.size(); i += 5) {
        const int32_t n = mc.m_iaRailList[i];
        // Segments already in the class are left out of both the work and the price.
        if (!Rail::isValid(n) || Rail::getSpd(n) == spd) continue;
        if (std::find(changing.begin(), changing.end(), n) != changing.end()) continue;
        changing.push_back(n);
        cost += MainCanvas::getRailCost(Rail::length_cm(n), spd);
    }
    if (changing.empty()) {
        if (mode == ActMode::Execute) mc.m_bRepaint = 1;
        return notOffered();
    }
    const ActPlan plan{cost, FundsTest::None};
    auto work = [&] {
        Rail::PutListBatch batch;
        // Classes are set in a loop of their own so that the checks below see the final class on
        // both sides of a joint between two changed segments.
        for (int32_t n : changing)
            Rail::setSpd(n, spd);
        // A class change at a joint bounds the sections there, as it does
        // for track laid with different classes.
        for (int32_t n : changing)
            Heisoku::checkSignalAntennaHeisoku_rail(n);
        mc.m_bRepaint = 1;
        ActResult w;
        w.done = true;
        return w;
    };
    return mc.runAct(mode, plan, noCheck, work);
}

ActResult changeTrackClass(MainCanvas& mc, ActMode mode, int32_t fy, int32_t fx, int32_t ty, int32_t tx,
                           bool be, int32_t spd) {
    // changeRailList reads the class and the list from the canvas, so a preview replaces both as
    // well.
    mc.m_iRailSpd = spd;
    mc.m_iaRailList = mc.getRailListR(fy, fx, ty, tx, be);
    ActResult r = changeRailList(mc, mode);
    if (mode == ActMode::Execute) Rail::renewPutList();
    if (mc.m_iaRailList.empty()) r.done = false; // no track there
    return r;
}

ActResult setSignal(MainCanvas& mc, ActMode mode, int32_t z, int32_t y, int32_t x) {
    auto work = [&] {
        ActResult w;
        // Only the attempt itself shows whether the point takes a signal, so a refusal comes back
        // as a result that is not done and carries no message.
        if (!Heisoku::addSignalAntennaHeisoku(z, y, x, 3)) return w;
        mc.m_bRepaint = 1;
        w.done = true;
        return w;
    };
    return mc.runAct(mode, ActPlan{kSignalCost, FundsTest::None}, noCheck, work);
}

} // namespace TrackActs
