// The track tools on the controller: strokes of ground track, viaduct,
// embankment and tunnel; removal; class change; the player's signals.
#include <algorithm>
#include <cmath>

#include "game/MainCanvas.h"
#include "land/Map.h"
#include "land/SubLand.h"
#include "rail/Bunki.h"
#include "rail/Heisoku.h"
#include "rail/Rail.h"
#include "rail/TrackActs.h"
#include "runtime/KzJLib.h"

namespace {

// These are the types stored with a segment. The typ passed to computeStroke, extendRail and
// checkTrackRoom is a tool code instead, where 2 means the tunnel tool and not a cutting.
constexpr int32_t kRailTypGround = 0;
constexpr int32_t kRailTypViaduct = 1;
constexpr int32_t kRailTypCutting = 2;
constexpr int32_t kRailTypTunnel = 3;
constexpr int32_t kStrokeLimit = 32000; // a stroke spans less than 3.2 km per axis

// Compared with the message of a refused act in layTrack, so the text must equal that in
// TrackActs.cpp.
const char* const kMsgTrackFull = "線路数の上限です";
const char* const kMsgPointFull = "ポイント数の上限です";

// Takes grid point numbers, that is, coordinates already divided by the grid unit.
bool onGrid(int32_t gy, int32_t gx) {
    return gy >= 0 && gx >= 0 && gy < Map::m_gy && gx < Map::m_gx;
}

} // namespace

// ---------------------------------------------------------------------------
// Small helpers.

int64_t MainCanvas::getRailCost(int64_t len, int32_t c) {
    // Multiplying first keeps the fraction until the end: length 250 at a price of 30 gives 75,
    // while dividing first would give 60. The result is rounded down.
    return len * Rail::getCost(c) / 100;
}

int64_t MainCanvas::getRailCost(int32_t z, int32_t y, int32_t x, int32_t c) {
    // The squares are summed in 64 bits. Two plan differences of 32000 already make 2,048,000,000,
    // close to the 32-bit limit before the height is added.
    const int64_t sq = int64_t{z} * z + int64_t{y} * y + int64_t{x} * x;
    return getRailCost(KzJLib::sqrt_sqw(sq), c);
}

int32_t MainCanvas::getRailColor(int32_t n) {
    return Rail::getRailColor_spd(Rail::getSpd(n));
}

int32_t MainCanvas::getGradientPrm(int32_t k) {
    // Steps around the middle value 5 double in size: k 5 gives 0, 4 gives 1, 3 gives 2, 2 gives 4
    // and 1 gives 8, while 6 gives -1 and 7 gives -2.
    const int32_t d = 5 - k;
    if (d == 0) return 0;
    const int32_t a = d < 0 ? -d : d;
    return (1 << (a - 1)) * (d < 0 ? -1 : 1);
}

void MainCanvas::addRailSpd(int32_t a) {
    m_iRailSpd += a;
    // The class stays within 3 to 100 and wraps at either end. The overshoot is dropped, so 99
    // plus 5 becomes 3, not 6.
    if (m_iRailSpd < 3) m_iRailSpd = 100;
    if (m_iRailSpd > 100) m_iRailSpd = 3;
}

void MainCanvas::renewRailPutList() {
    Rail::renewPutList();
}

void MainCanvas::clearRailTables() {
    Rail::clear();
    Bunki::init(Bunki::kDefaultMax);
    Heisoku::clearAll();
    // A negative m_iFY means that no stroke has a start; computeStroke, layTunnel and
    // raiseEmbankment test for it and do nothing.
    m_iFY = m_iNY = -1;
    m_iFZ = m_iFX = m_iNZ = m_iNX = 0;
    m_iFT = 0;
    m_iCmdPrm = kFollowGround;
    m_iRailSpd = 11;
    m_sqwCost = -1;
    m_iaRailList.clear();
    m_bCCost = m_bRailTyp = false;
}

std::vector<int32_t> MainCanvas::getUseMeshRail_Buy(int32_t fy, int32_t fx, int32_t ty, int32_t tx,
                                                    int32_t len) {
    const std::vector<int32_t> am = SubLand::getUseMeshRail(fy, fx, ty, tx, len);
    std::vector<int32_t> out;
    for (size_t i = 0; i + 1 < am.size(); i += 2) {
        const int32_t t = getMapTyp(am[i], am[i + 1]);
        // Meshes that are already railway, river or cutting are left out of the purchase. The
        // result keeps the flat y, x pairs of the input.
        if (t == Map::kRailway || t == Map::kRiver || t == Map::kCutting) continue;
        out.insert(out.end(), {am[i], am[i + 1]});
    }
    return out;
}

int32_t MainCanvas::getRailStartZ(TrackTool tool, int32_t y, int32_t x, int32_t cz) {
    if (tool == TrackTool::Ground) return cz;
    const std::vector<int32_t> r = Rail::getAll_RYX(y, x);
    if (r.empty()) return cz;
    // The first track found gives the height. If that height is 0 the second one decides, so 0 and
    // 70 give 70; with a single track the 0 stands.
    int32_t z = Rail::getZ(r[0], y, x);
    if (z == 0 && r.size() > 1) z = Rail::getZ(r[1], y, x);
    return z;
}

// ---------------------------------------------------------------------------
// The stroke.

MainCanvas::RailStroke MainCanvas::computeStroke(int32_t typ) const {
    // Walks from the start towards the cursor in equal grid steps until the cursor, existing
    // track, an obstacle or a limit ends the stroke. It only reads state, so the same walk serves
    // preview and building. ok is set only when the end differs from the start in plan.
    RailStroke st;
    const int32_t sz = m_iFZ, sy = m_iFY, sx = m_iFX;
    // The end begins on the start, so each early return below describes a stroke that did not
    // move.
    st.ez = sz;
    st.ey = sy;
    st.ex = sx;
    if (sy < 0) return st;
    const int32_t cz = m_sdwa[sdwa::cursorZ], cy = m_sdwa[sdwa::cursorRY], cx = m_sdwa[sdwa::cursorRX];
    const int32_t g = m_swa[swa::gridUnit] > 0 ? m_swa[swa::gridUnit] : 1;
    const int32_t ms = m_swa[swa::meshSize] > 0 ? m_swa[swa::meshSize] : 1;
    // Heights are carried multiplied by f, the grid steps in a mesh, so slopes smaller than one
    // unit per step are not lost. With meshes of 100, a grid of 25 and p 3 along one axis, f is 4
    // and h is 3: from height 0, four steps give 0, 1, 2 and 3.
    const int32_t f = std::max(1, ms / g);
    const int32_t p = m_iCmdPrm;
    const bool tunnel = typ == 2, viaduct = typ == 1;
    // Code 0 stands for two tools. The special value kFollowGround means ground track, and any
    // other value is the gradient of an embankment.
    const bool ground = typ == 0 && p == kFollowGround;
    const bool embankment = typ == 0 && !ground;

    int32_t gy = sy / g, gx = sx / g;
    const int32_t ty = cy / g, tx = cx / g;
    const int32_t dy = ty - gy, dx = tx - gx;
    // The cursor on the start's grid point: no stroke, and no height step
    // worked out from a zero distance.
    if (dy == 0 && dx == 0) return st;
    // Dividing by the common divisor gives the shortest step that lands on grid points along the
    // exact direction. A cursor 4 down and 6 across gives a step of 2 and 3, reaching it in two
    // steps.
    const int32_t k = KzJLib::getGCD(dy, dx);
    const int32_t vy = dy / k, vx = dx / k;
    const int32_t a = KzJLib::getAngleYX360(vy, vx);

    {
        const std::vector<int32_t> at = Rail::getAll_RZYX(sz, sy, sx);
        // With exactly one track at the start, the new one must run within 27 degrees of its line,
        // either way along it: 27 and 153 pass, 28 and 152 do not.
        if (at.size() == 1) {
            const int32_t d = Rail::diffAngleYX360(vy, vx, at[0]);
            if (d > 27 && d < 153) return st;
        }
        // Never back along track already at the start: that piece exists.
        for (int32_t n : at)
            if (Rail::isPointOnLine(n, sy + vy * g, sx + vx * g)) return st;
    }

    const double vlen = std::sqrt(double{1.0} * vy * vy + double{1.0} * vx * vx);
    int32_t h;
    if (ground) {
        // Ground track aims at the cursor's height in a straight line, so the rise per step is the
        // share of the whole height difference that the step covers. The other tools use the fixed
        // gradient p.
        const double dist =
            std::sqrt(double{1.0} * (cy - sy) * (cy - sy) + double{1.0} * (cx - sx) * (cx - sx));
        h = dist > 0 ? static_cast<int32_t>((cz - sz) * (vlen * ms) / dist) : 0;
    } else {
        h = static_cast<int32_t>(p * vlen);
    }
    int64_t zq = int64_t{sz} * f;

    if (!onGrid(gy + vy, gx + vx)) return st;
    {
        // The first step is tested here because the matching tests in the loop start at i > 0.
        // Tunnel and viaduct compare the start's own height with the ground one step ahead; a
        // failure means no stroke at all.
        const double g1 = Map::getZ_RYX((gy + vy) * g, (gx + vx) * g);
        if (tunnel && !(sz >= -19 && sz <= g1)) return st;
        if (viaduct && !(sz >= g1)) return st;
        // Ground track follows the ground: the first step may rise with it
        // as far as every later step may.
        if (ground && std::fabs(static_cast<double>((zq + h) / f) - g1) > 1.0) return st;
    }
    (void)embankment;

    auto isTarget = [&](int32_t y, int32_t x) { return y == ty && x == tx; };
    int32_t i = 0;
    // Set when the point just reached cannot be the end, so the last step is undone after the
    // loop. Tests made before a step is taken simply break and leave it unset.
    bool back = false;
    for (;;) {
        const int32_t py = gy * g, px = gx * g;
        const int32_t z = static_cast<int32_t>(zq / f);
        const std::vector<int32_t> e = Rail::searchRailEnd(z, py, px);
        bool platform = false;
        // Two track ends meeting here are normally a joint the stroke can stop at, but not when
        // the hook finds a building on either of them. The hook may be unset.
        if (e.size() == 2 && Rail::links.foBuildOnRail)
            for (int32_t r : e)
                platform = platform || Rail::links.foBuildOnRail(r & Rail::kMask) >= 0;
        // Nothing more can join here. At the start this leaves the stroke without any length;
        // further on, it ends one step earlier.
        if (e.size() > 2 || platform) {
            back = i > 0;
            break;
        }
        // The stroke ends on the track end it meets if the directions differ by at most 30
        // degrees, and one step before it otherwise.
        if (i > 0 && !e.empty()) {
            for (int32_t r : e)
                if (KzJLib::diffAngle90(a, Rail::getAngleYX360(r)) > 30) back = true;
            break;
        }
        const bool target = isTarget(gy, gx);
        // An end in the middle of existing track needs a point there. This matters only at the
        // start and at the cursor; in between, the stroke may cross track without joining it.
        if ((i == 0 && e.empty()) || target) {
            const std::vector<int32_t> through = Rail::getAll_RZYX(z, py, px);
            if (!through.empty()) {
                // The overlap test looks a few steps along the new track.
                const int32_t w = i == 0 ? py + 4 * vy : py - 4 * vy;
                const int32_t v = i == 0 ? px + 4 * vx : px - 4 * vx;
                // The direction must lead from the point into the new track, so it is reversed at
                // the far end: 300 becomes 120. The probe position above is chosen on the same
                // side.
                const int32_t d = i == 0 ? a : (a + 180) % 360;
                if (!Bunki::isSet(z, py, px, d, w, v)) {
                    back = i > 0;
                    break;
                }
            }
        }
        if (i > 0) {
            // Looks at the meshes under the step just taken. This comes before the cursor test, so
            // a cursor reached across a station mesh is refused as well.
            const std::vector<int32_t> am = SubLand::getUseMeshRail((gy - vy) * g, (gx - vx) * g, py, px, 19);
            bool station = false;
            for (size_t q = 0; q + 1 < am.size() && !station; q += 2)
                station = getMapTyp(am[q], am[q + 1]) == Map::kStation;
            if (station) {
                back = true;
                break;
            }
            if (target) break;
            // Looks one step ahead, so the finished stroke stays below the limit. With single
            // steps of 25 it stops after 1279 steps at 31975, since the next would reach 32000.
            if (int64_t{i + 1} * std::abs(vy) * g >= kStrokeLimit ||
                int64_t{i + 1} * std::abs(vx) * g >= kStrokeLimit)
                break;
        }
        const int32_t ny = gy + vy, nx = gx + vx;
        if (i > 0) {
            if (!onGrid(ny, nx)) break;
            // Tests the height and ground of the next point before moving there, so these breaks
            // keep the current point as the end. A viaduct may lie up to one unit below the
            // ground, and ground track may differ from it by one either way.
            const int32_t zn = static_cast<int32_t>((zq + h) / f);
            const double gn = Map::getZ_RYX(ny * g, nx * g);
            if (tunnel && (zn < -19 || zn > gn)) break;
            if (ground && std::fabs(zn - gn) > 1.0) break;
            if (viaduct && zn + 1 < gn) break;
        }
        ++i;
        zq += h;
        gy = ny;
        gx = nx;
    }
    // Takes back exactly what one step added. If that was the only step, the end falls on the
    // start and the result below is no stroke.
    if (back) {
        gy -= vy;
        gx -= vx;
        zq -= h;
        --i;
    }
    st.ez = static_cast<int32_t>(zq / f);
    st.ey = gy * g;
    st.ex = gx * g;
    // The height is restored as well, so a caller copying the end gets precisely the start.
    if (st.ey == sy && st.ex == sx) {
        st.ez = sz;
        return st;
    }
    st.ok = true;
    st.cost = getRailCost(st.ez - sz, st.ey - sy, st.ex - sx, m_iRailSpd);
    return st;
}

// Moves the cursor and the view centre by the same amount, but limits each to the map on its own,
// so their distance can change at the edge. The sums are 64-bit so that they cannot overflow
// before the limit applies. The height is not limited.
void MainCanvas::moveRailCursor(int32_t dz, int32_t dy, int32_t dx) {
    const int32_t ms = m_swa[swa::meshSize];
    auto clampY = [ms](int64_t v) {
        return static_cast<int32_t>(std::clamp<int64_t>(v, ms, Map::getRYMax()));
    };
    auto clampX = [ms](int64_t v) {
        return static_cast<int32_t>(std::clamp<int64_t>(v, ms, Map::getRXMax()));
    };
    m_sdwa[sdwa::cursorZ] += dz;
    m_sdwa[sdwa::cursorRY] = clampY(int64_t{m_sdwa[sdwa::cursorRY]} + dy);
    m_sdwa[sdwa::cursorRX] = clampX(int64_t{m_sdwa[sdwa::cursorRX]} + dx);
    m_sdwa[sdwa::centreRY] = clampY(int64_t{m_sdwa[sdwa::centreRY]} + dy);
    m_sdwa[sdwa::centreRX] = clampX(int64_t{m_sdwa[sdwa::centreRX]} + dx);
}

// With s 0 this previews: it stores the end in m_iN* and the cursor height, and asks for a repaint
// only if the end moved. With any other s it lays the stroke and moves the start to its end, ready
// for the next one. Either way m_sqwCost is the price, or 0 without a stroke.
void MainCanvas::extendRail(int32_t s, int32_t typ) {
    m_sqwCost = 0;
    const RailStroke st = computeStroke(typ);
    if (st.ok) m_sqwCost = st.cost;
    if (s == 0) {
        m_sdwa[sdwa::cursorZ] = st.ez;
        if (st.ez != m_iNZ || st.ey != m_iNY || st.ex != m_iNX) m_bRepaint = 1;
        m_iNZ = st.ez;
        m_iNY = st.ey;
        m_iNX = st.ex;
        return;
    }
    if (!st.ok) return;
    // Embankment track is stored as ground track. Tunnels are built by TrackActs::layTunnel, which
    // picks a type for each piece.
    const int32_t segTyp = typ == 1 ? kRailTypViaduct : kRailTypGround;
    addRail(segTyp, m_iRailSpd, m_iFZ, m_iFY, m_iFX, st.ez, st.ey, st.ex);
    // Taken before m_iF* is overwritten, or the cursor would not move.
    const int32_t dz = st.ez - m_iFZ, dy = st.ey - m_iFY, dx = st.ex - m_iFX;
    m_iFZ = st.ez;
    m_iFY = st.ey;
    m_iFX = st.ex;
    moveRailCursor(dz, dy, dx);
}

// Lays the stroke described by m_iF*, the cursor, m_iFT and m_iCmdPrm. The plan starts at 0
// because the price is known only once extendRail has run inside the act.
void MainCanvas::constructRail() {
    // The stroke is priced again as it is laid, and that price is paid.
    ActPlan plan{0, FundsTest::None};
    runAct(ActMode::Execute, plan, noCheck, [&] {
        extendRail(1, m_iFT);
        plan.cost = m_sqwCost;
        m_la[la::trackBook] += plan.cost;
        ActResult w;
        w.done = true;
        return w;
    });
}

int32_t MainCanvas::constructRail(int32_t typ, int32_t spd, int32_t fz, int32_t fy, int32_t fx, int32_t tz,
                                  int32_t ty, int32_t tx) {
    const int32_t n = addRail(typ, spd, fz, fy, fx, tz, ty, tx);
    // Drops the stroke start, so the next tool use has to set a new one. No track price is booked
    // here, though addRail still buys the land.
    m_iFY = -1;
    return n;
}

// Needs the end point of a preview in m_iN*, which raiseEmbankment reads before constructRail
// moves the start.
void MainCanvas::constructMorido() {
    TrackActs::raiseEmbankment(*this);
    constructRail();
}

void MainCanvas::constructTunnel() {
    // layTunnel works out no price, so m_sqwCost must still hold the one from the preview of this
    // stroke.
    ActPlan plan{m_sqwCost, FundsTest::None};
    runAct(ActMode::Execute, plan, noCheck, [&] {
        ActResult w;
        w.done = TrackActs::layTunnel(*this);
        if (w.done) m_la[la::trackBook] += plan.cost;
        return w;
    });
}

// ---------------------------------------------------------------------------
// Adding track.

int32_t MainCanvas::addPoint(int32_t z, int32_t y, int32_t x, int32_t d, int32_t s) {
    // Room is checked before any track is divided, so a full table leaves the track whole. With s
    // 0 the call only reports the free index.
    const int32_t n = Bunki::addIndex();
    if (n < 0) return -1;
    if (s == 0) return n;
    Rail::PutListBatch batch;
    // Track running through the position is split there first, in the rail table and then in the
    // section data, so that the new point sits on segment ends.
    Rail::division(z, y, x);
    Heisoku::division(z, y, x);
    return Bunki::add(z, y, x, d);
}

int32_t MainCanvas::addRail(int32_t typ, int32_t spd, int32_t fz, int32_t fy, int32_t fx, int32_t tz,
                            int32_t ty, int32_t tx) {
    const int32_t vy = ty - fy, vx = tx - fx;
    // A segment without plan length has no direction, and the common divisor used below would be
    // 0.
    if (vy == 0 && vx == 0) return -1;
    Rail::PutListBatch batch;
    const int32_t k = KzJLib::getGCD(vy, vx);
    // Four shortest whole steps along the segment, used to probe beside each end. From 0, 0 to
    // 200, 300 the divisor is 100, giving 8 and 12.
    const int32_t ry = vy / k * 4, rx = vx / k * 4;
    const int32_t a = KzJLib::getAngleYX360(vy, vx);
    // Points come before the segment, because adding one splits the track already there. The far
    // end is probed backwards, so both probes lie on the new segment.
    if (Bunki::isSet(fz, fy, fx, a, fy + ry, fx + rx)) addPoint(fz, fy, fx, a, 1);
    if (Bunki::isSet(tz, ty, tx, (a + 180) % 360, ty - ry, tx - rx)) addPoint(tz, ty, tx, (a + 180) % 360, 1);
    const int32_t n = Heisoku::addRail(typ, spd, fz, fy, fx, tz, ty, tx);
    // Leaves before the purchase, so no land is bought for a segment that was not added.
    if (n < 0) return -1;
    Heisoku::checkSignalAntennaHeisoku(fz, fy, fx);
    Heisoku::checkSignalAntennaHeisoku(tz, ty, tx);
    if (Rail::links.renewHeisoku) Rail::links.renewHeisoku();
    buyRailLand(typ, fy, fx, ty, tx);
    m_bRepaint = 1;
    return n;
}

void MainCanvas::buyRailLand(int32_t typ, int32_t fy, int32_t fx, int32_t ty, int32_t tx) {
    // A tunnel takes no land. A cutting passes on the meshes it uses unfiltered, while other track
    // leaves out those that getUseMeshRail_Buy drops.
    if (typ == kRailTypTunnel) return;
    std::vector<int32_t> am;
    if (typ == kRailTypCutting)
        am = buyTochi(SubLand::getUseMeshRail(fy, fx, ty, tx, -1), true);
    else
        am = buyTochi(getUseMeshRail_Buy(fy, fx, ty, tx, 19), false);
    clearGroundID(am);
}

MainCanvas::TrackOutcome MainCanvas::checkTrackRoom(int32_t typ, int32_t sz, int32_t sy, int32_t sx,
                                                    int32_t ez, int32_t ey, int32_t ex) const {
    // The pieces the act will add: one stroke, or one piece per mesh for a
    // tunnel.
    std::vector<int32_t> pts;
    // Mirrors how the track will be laid: layTunnel divides at the same places, so a tunnel over
    // five meshes is counted piece by piece. Counting changes nothing in the tables.
    if (typ == 2)
        pts = SubLand::divisionMesh(sz, sy, sx, ez, ey, ex);
    else
        pts = {sz, sy, sx, ez, ey, ex};
    int32_t segs = 0, points = 0;
    for (size_t i = 0; i + 5 < pts.size(); i += 3) {
        const int32_t f[3] = {pts[i], pts[i + 1], pts[i + 2]};
        const int32_t t[3] = {pts[i + 3], pts[i + 4], pts[i + 5]};
        const int32_t vy = t[1] - f[1], vx = t[2] - f[2];
        if (vy == 0 && vx == 0) continue;
        const int32_t k = KzJLib::getGCD(vy, vx);
        const int32_t ry = vy / k * 4, rx = vx / k * 4;
        const int32_t a = KzJLib::getAngleYX360(vy, vx);
        const int32_t segTyp = typ == 1 ? kRailTypViaduct : (typ == 2 ? kRailTypCutting : kRailTypGround);
        // A stroke that merely lengthens an existing segment needs no new record. Tunnel pieces
        // are counted without that test.
        if (typ == 2 || !Rail::canExtend(segTyp, m_iRailSpd, f[0], f[1], f[2], t[0], t[1], t[2])) ++segs;
        const int32_t ends[2][4] = {{f[0], f[1], f[2], a}, {t[0], t[1], t[2], (a + 180) % 360}};
        for (int e = 0; e < 2; ++e) {
            const int32_t* q = ends[e];
            const int32_t w = e == 0 ? q[1] + ry : q[1] - ry, v = e == 0 ? q[2] + rx : q[2] - rx;
            // The same test as in addRail, and the two must stay in step, or the count would not
            // match the points really added.
            if (!Bunki::isSet(q[0], q[1], q[2], q[3], w, v)) continue;
            ++points;
            // Each track passing through the new point is split and needs one more record; track
            // that starts or ends there does not. A stroke from the middle of one segment to the
            // middle of another thus needs three segments and two points.
            for (int32_t n : Rail::getAll_RZYX(q[0], q[1], q[2]))
                if (!Rail::isStart(n, q[1], q[2]) && !Rail::isEnd(n, q[1], q[2])) ++segs;
        }
    }
    if (segs > Rail::freeSlots()) return TrackOutcome::TrackFull;
    if (points > Bunki::freeSlots()) return TrackOutcome::PointFull;
    return TrackOutcome::Built;
}

MainCanvas::TrackResult MainCanvas::layTrack(TrackTool tool, int32_t sz, int32_t sy, int32_t sx, int32_t cz,
                                             int32_t cy, int32_t cx, int32_t p, int32_t spd, bool build) {
    const ActResult r = TrackActs::layTrack(*this, build ? ActMode::Execute : ActMode::Preview, tool, sz, sy,
                                            sx, cz, cy, cx, p, spd);
    TrackResult res;
    res.ez = m_iNZ;
    res.ey = m_iNY;
    res.ex = m_iNX;
    // This is the price of the track alone, whereas the cost in r after building is the act's own
    // and includes land.
    res.cost = m_sqwCost;
    // The order matters: without a price there was no stroke, whatever r says. A refusal is then
    // told by its text, and what remains is reported as missing funds.
    if (m_sqwCost <= 0)
        res.outcome = TrackOutcome::NoStroke;
    else if (!build)
        res.outcome = TrackOutcome::Preview;
    else if (r.done)
        res.outcome = TrackOutcome::Built;
    else if (r.message == J_String::lit(kMsgTrackFull))
        res.outcome = TrackOutcome::TrackFull;
    else if (r.message == J_String::lit(kMsgPointFull))
        res.outcome = TrackOutcome::PointFull;
    else
        res.outcome = TrackOutcome::NoFunds;
    return res;
}

// ---------------------------------------------------------------------------
// Removal and class change.

int32_t MainCanvas::removeRail() {
    // Works on the selection already in m_iaRailList and returns how many segments the rail table
    // took out.
    int32_t removed = 0;
    TrackActs::removeRailList(*this, ActMode::Execute, &removed);
    return removed;
}

void MainCanvas::changeRail() {
    TrackActs::changeRailList(*this, ActMode::Execute);
}

MainCanvas::TrackResult MainCanvas::removeTrackAt(int32_t y, int32_t x, bool be) {
    TrackResult res;
    const ActResult r = TrackActs::removeTrackAt(*this, ActMode::Execute, y, x, be, &res.segments);
    res.cost = r.done ? r.cost : 0;
    // The outcome follows the number of segments removed, not the done flag, so an act that took
    // out nothing reports Nothing.
    res.outcome = res.segments > 0 ? TrackOutcome::Done : TrackOutcome::Nothing;
    return res;
}

MainCanvas::TrackResult MainCanvas::removeTrackArea(int32_t my0, int32_t mx0, int32_t my1, int32_t mx1,
                                                    bool be) {
    TrackResult res;
    const ActResult r =
        TrackActs::removeTrackArea(*this, ActMode::Execute, my0, mx0, my1, mx1, be, &res.segments);
    res.cost = r.done ? r.cost : 0;
    res.outcome = res.segments > 0 ? TrackOutcome::Done : TrackOutcome::Nothing;
    return res;
}

MainCanvas::TrackResult MainCanvas::changeTrackClass(int32_t fy, int32_t fx, int32_t ty, int32_t tx, bool be,
                                                     int32_t spd) {
    TrackResult res;
    m_iRailSpd = spd;
    m_iaRailList = getRailListR(fy, fx, ty, tx, be);
    // Counted before the change, since afterwards the segments would already have the new class.
    for (size_t i = 0; i + 4 < m_iaRailList.size(); i += 5)
        if (Rail::getSpd(m_iaRailList[i]) != spd) ++res.segments;
    res.cost = TrackActs::changeRailList(*this, ActMode::Execute).cost;
    Rail::renewPutList();
    // Track that was already in the class still gives Done, with 0 segments; Nothing means that
    // the rectangle held no track.
    res.outcome = m_iaRailList.empty() ? TrackOutcome::Nothing : TrackOutcome::Done;
    return res;
}

// ---------------------------------------------------------------------------
// Selections.

std::vector<int32_t> MainCanvas::getRailListR(int32_t y, int32_t x, bool be) {
    // Builds the record layout shared by the selection lists: segment number, start y, x and end
    // y, x. removeRailList and changeRailList step through it in fives and use only the number.
    std::vector<int32_t> out;
    for (int32_t n : Rail::getAllR(y, x, be))
        out.insert(out.end(), {n, Rail::m_iFY[static_cast<size_t>(n)], Rail::m_iFX[static_cast<size_t>(n)],
                               Rail::m_iTY[static_cast<size_t>(n)], Rail::m_iTX[static_cast<size_t>(n)]});
    return out;
}

std::vector<int32_t> MainCanvas::getRailListR(bool be) {
    return getRailListR(m_sdwa[sdwa::cursorRY], m_sdwa[sdwa::cursorRX], be);
}

std::vector<int32_t> MainCanvas::getRailListR(int32_t fy, int32_t fx, int32_t ty, int32_t tx, bool be) {
    std::vector<int32_t> out;
    for (int32_t n : Rail::getAllR(fy, fx, ty, tx, be))
        out.insert(out.end(), {n, Rail::m_iFY[static_cast<size_t>(n)], Rail::m_iFX[static_cast<size_t>(n)],
                               Rail::m_iTY[static_cast<size_t>(n)], Rail::m_iTX[static_cast<size_t>(n)]});
    return out;
}

std::vector<int32_t> MainCanvas::getRailListRA(bool be) {
    // The rectangle lies between the stroke's start and the cursor, so m_iFY and m_iFX must hold R
    // coordinates here, not meshes.
    return getRailListR(m_iFY, m_iFX, m_sdwa[sdwa::cursorRY], m_sdwa[sdwa::cursorRX], be);
}

std::vector<int32_t> MainCanvas::getRailListM(int32_t y, int32_t x, bool be) {
    std::vector<int32_t> out;
    for (int32_t n : Rail::getAllM(y, x, be)) {
        // The four coordinates come from the segment's crossing with this mesh instead of its
        // ends, so one segment can have different records in different meshes.
        const std::vector<int32_t> c = Rail::getCrossM(n, y, x);
        out.insert(out.end(), {n, c[0], c[1], c[2], c[3]});
    }
    return out;
}

std::vector<int32_t> MainCanvas::getRailListM(bool be) {
    return getRailListM(m_swa[swa::cursorY], m_swa[swa::cursorX], be);
}

std::vector<int32_t> MainCanvas::getRailListM(bool be, bool re) {
    if (!re) return getRailListM(be);
    std::vector<int32_t> out;
    const int32_t y0 = m_iFY, x0 = m_iFX, y1 = m_swa[swa::cursorY], x1 = m_swa[swa::cursorX];
    // The corners may be given in any order. From row 5 to row 3 the step is -1 and rows 5, 4 and
    // 3 are visited. The exit tests stand after the work, so both edges are included and a single
    // mesh is visited once.
    const int32_t sy = y1 >= y0 ? 1 : -1, sx = x1 >= x0 ? 1 : -1;
    for (int32_t y = y0;; y += sy) {
        for (int32_t x = x0;; x += sx) {
            const std::vector<int32_t> m = getRailListM(y, x, be);
            out.insert(out.end(), m.begin(), m.end());
            if (x == x1) break;
        }
        if (y == y1) break;
    }
    // Repeats are dropped in units of whole records of five, which keeps the layout intact for the
    // callers.
    return KzJLib::eraseRepeatN(out, 5);
}

// ---------------------------------------------------------------------------
// Signals set by the player.

bool MainCanvas::setSignal(int32_t z, int32_t y, int32_t x) {
    // A signal that could not be placed and an act that was refused both come back as false.
    return TrackActs::setSignal(*this, ActMode::Execute, z, y, x).done;
}

bool MainCanvas::eraseSignal(int32_t z, int32_t y, int32_t x) {
    // Erasing does not go through the act runner, so no price is planned for it; the screen is
    // redrawn only if a signal was taken away.
    const bool done = Heisoku::eraseSignalAntennaHeisoku(z, y, x);
    if (done) m_bRepaint = 1;
    return done;
}
