/*
 * Moves cars along road journeys, either by visiting each car in each step or by visiting just
 * those whose due time has come. In the event driven mode m_SP and m_RP hold the state at m_lBase,
 * and getSP and getRP work out the present value from s_clock. schedule turns that state into a
 * due time in s_due; advance pops the due cars, brings them up to date, runs stepCar and schedules
 * the survivors again. Code that changes m_SP, m_RP, m_lBase or the speed must therefore settle
 * first and schedule afterwards, or the queue no longer matches the cars.
 */
#include "passengers/Car.h"
#include "base/DueQueue.h"

#include <algorithm>
#include <cmath>
#include <queue>

#include "land/Block.h"
#include "land/Crossing.h"
#include "land/Map.h"
#include "land/RoadMap.h"
#include "passengers/Destination.h"
#include "passengers/Route.h"
#include "passengers/Transfer.h"
#include "runtime/KzJLib.h"

std::vector<int16_t> Car::m_swDI;
std::vector<int8_t> Car::m_sbDTI;
std::vector<int8_t> Car::m_sbTRI;
std::vector<int16_t> Car::m_swNP;
std::vector<int32_t> Car::m_fy, Car::m_fx, Car::m_ty, Car::m_tx;
std::vector<int32_t> Car::m_SP;
std::vector<int64_t> Car::m_RP;
int32_t Car::m_timesc = 1000;
std::vector<int64_t> Car::m_lBase;
// Number of the car's latest queue entry. schedule and remove raise it, so older entries in s_due
// no longer match and are dropped when popped, even if the slot has been given to another car.
std::vector<uint32_t> Car::m_uGen;

namespace {
DueQueue s_due;
int64_t s_clock = 0;
bool s_plain = false;
std::vector<int32_t> s_arrived;
std::vector<int32_t> s_batch;
// Number of cars on each journey, kept in step by add, remove and rescan so that isUseDestination
// needs no scan.
JourneyUse s_destUse;

void countDest(int32_t di, int32_t by) {
    s_destUse.count(di, by);
}

// The factor turns R units into the fine units of m_RP. At the default m_timesc speed() is 400000
// per ms, so one R unit takes 115200000 / 400000 = 288 ms. From 19 R units on, the result no
// longer fits an int32.
int64_t lengthUm(int64_t dy, int64_t dx) {
    return static_cast<int64_t>(std::sqrt(static_cast<double>(dy * dy + dx * dx)) * 115200000.0);
}

int32_t transferOf(int32_t n) {
    return Destination::getTI(Car::m_swDI[n], Car::m_sbDTI[n]);
}

// The answers of getTransferTyp and getRouteTYX read from the columns
// directly, for the per-waypoint path.
int32_t kindOf(int32_t n) {
    const int32_t tn = Destination::getTIFast(Car::m_swDI[n], Car::m_sbDTI[n]);
    return tn >= 0 && static_cast<size_t>(tn) < Transfer::m_typ.size()
               ? Transfer::m_typ[static_cast<size_t>(tn)]
               : -1;
}

// Finds the end mesh of the current leg. It returns false, leaving gy and gx untouched, for a
// missing or train transfer, a leg index out of range or a free route.
bool legEnd(int32_t n, int32_t& gy, int32_t& gx) {
    const int32_t tn = Destination::getTIFast(Car::m_swDI[n], Car::m_sbDTI[n]);
    const int32_t tri = Car::m_sbTRI[n];
    if (tn < 0 || static_cast<size_t>(tn) >= Transfer::m_typ.size() ||
        Transfer::m_typ[static_cast<size_t>(tn)] < 0 ||
        Transfer::m_typ[static_cast<size_t>(tn)] == Transfer::kTrain || tri < 0 || tri >= Transfer::kLegs)
        return false;
    const int32_t r = Transfer::m_swaR[static_cast<size_t>(tn) * Transfer::kLegs + static_cast<size_t>(tri)];
    const size_t a = static_cast<size_t>(r) * Route::kStride;
    if (r < 0 || a + Route::kStride > Route::m_sw.size() || Route::m_sw[a + 4] == Route::kFree) return false;
    gy = Route::m_sw[a + 2];
    gx = Route::m_sw[a + 3];
    return true;
}
} // namespace

RecordTable& Car::table() {
    static RecordTable t = [] {
        RecordTable r(m_swDI, 1, 0, RecordTable::FreeRule::Negative, int16_t{-1}, int16_t{-1});
        r.column(m_sbDTI).column(m_sbTRI).column(m_swNP).column(m_fy).column(m_fx).column(m_ty).column(m_tx);
        r.column(m_SP).column(m_RP).column(m_lBase).column(m_uGen);
        return r;
    }();
    return t;
}

void Car::resize(int32_t n) {
    // rescan moves the base times to s_clock without touching m_SP and m_RP, so the time passed
    // since the old base must be written into them first.
    settle();
    table().resize(n);
    rescan();
}

// Rebuilds the queue, the journey counts and the base times from the columns. It takes m_SP and
// m_RP to be current as of s_clock.
void Car::rescan() {
    table().rescan();
    s_due.clear();
    s_destUse.reset(static_cast<size_t>(Destination::size()));
    table().forEachValid([](int32_t n) {
        countDest(m_swDI[n], 1);
        m_lBase[n] = s_clock;
        schedule(n);
    });
}

int32_t Car::add(int32_t di, int32_t ms, int32_t np) {
    const int32_t r = Destination::getRoute(di, 0, 0);
    if (!Route::isValid(r)) return -1;
    const int32_t n = table().allocate();
    if (n < 0) return -1;
    m_swDI[n] = static_cast<int16_t>(di);
    m_sbDTI[n] = 0;
    m_sbTRI[n] = 0;
    m_swNP[n] = static_cast<int16_t>(np);
    // Lane offsets laid out for a 100 dm mesh, scaled to the mesh size.
    const int32_t h = Map::m_ms / 2;
    // The waypoints lie half a mesh before and after the centre of the first mesh. With a mesh
    // size of 100, mesh row 3 and direction +1, the centre is 350 and the car runs from 300 to
    // 400. Half the length as remaining distance then puts it on the centre.
    const int32_t sy = Route::getVYS(r), sx = Route::getVXS(r);
    const int32_t cy = Route::getFY(r) * Map::m_ms + h, cx = Route::getFX(r) * Map::m_ms + h;
    m_fy[n] = cy - sy * h;
    m_fx[n] = cx - sx * h;
    m_ty[n] = cy + sy * h;
    m_tx[n] = cx + sx * h;
    m_SP[n] = ms;
    m_RP[n] = getLength_um(n) / 2;
    m_lBase[n] = s_clock;
    countDest(di, 1);
    schedule(n);
    return n;
}

void Car::remove(int32_t n) {
    if (!isValid(n)) return;
    // The journey number must be read before the table frees the slot.
    countDest(m_swDI[n], -1);
    ++m_uGen[n];
    table().remove(n);
}

void Car::delDestination(int32_t n) {
    if (!isValid(n)) return;
    const int32_t di = m_swDI[n];
    // The car goes first, so that the use count below covers only the other cars.
    remove(n);
    if (!isUseDestination(di)) {
        Destination::del(di);
        Block::eraseDestiantion(di);
    }
}

bool Car::isUseDestination(int32_t di) {
    return s_destUse.inUse(di);
}

void Car::setPlainAdvance(bool plain) {
    if (plain == s_plain) return;
    // Going to plain mode, this makes the raw columns current, since getSP and getRP then return
    // them as they are. Coming from plain mode it does nothing, as the columns already are
    // current, and rescan supplies base times and queue.
    settle();
    s_plain = plain;
    if (!plain) rescan();
}

int32_t Car::getSP(int32_t n) {
    if (s_plain || m_SP[n] >= 0) return m_SP[n];
    // A car that set out has been visited in that step; until then it waits.
    return static_cast<int32_t>(m_SP[n] + (s_clock - m_lBase[n]));
}

int64_t Car::getRP(int32_t n) {
    if (s_plain || m_SP[n] < 0) return m_RP[n];
    return m_RP[n] - speed() * (s_clock - m_lBase[n]);
}

void Car::settle() {
    if (s_plain) return;
    table().forEachValid([](int32_t n) {
        // Both values are worked out against the old base time before it moves.
        const int32_t sp = getSP(n);
        const int64_t rp = getRP(n);
        m_SP[n] = sp;
        m_RP[n] = rp;
        m_lBase[n] = s_clock;
    });
}

// Raising the generation first makes any earlier entry stale, so a car has at most one live entry.
void Car::schedule(int32_t n) {
    ++m_uGen[n];
    if (s_plain || !isValid(n)) return;
    int64_t at;
    if (m_SP[n] < 0) {
        at = m_lBase[n] - m_SP[n];
    } else {
        const int64_t v = speed() > 0 ? speed() : 1;
        // The waypoint counts as passed once the distance is below 0, hence the extra millisecond:
        // 800000 left at 400000 per ms reaches 0 after 2 ms and is due at 3.
        at = m_RP[n] < 0 ? s_clock : m_lBase[n] + m_RP[n] / v + 1;
    }
    s_due.push({at, n, m_uGen[n]});
}

bool Car::stepCar(int32_t n, int64_t ms) {
    int64_t t = ms;
    if (m_SP[n] < 0) {
        const int64_t sp = m_SP[n] + ms;
        m_SP[n] = static_cast<int32_t>(sp < INT32_MAX ? sp : INT32_MAX);
        if (m_SP[n] < 0) return false;
        // Only the time left after the wait is driven: a car at -300 in a step of 1000 ms drives
        // for 700 ms.
        t = m_SP[n];
    }
    m_RP[n] -= speed() * t;
    int32_t guard = 0;
    while (m_RP[n] < 0) {
        // Bounds the loop, since a pass that only changes leg or direction uses up no distance. A
        // car needing a 65th pass is removed with its journey.
        if (++guard > kMaxWaypointsPerStep) {
            delDestination(n);
            return false;
        }
        const int32_t my = getMY(n), mx = getMX(n);
        int32_t gy = 0, gx = 0;
        const bool hasGoal = legEnd(n, gy, gx);
        const bool atGoal = hasGoal && gy == my && gx == mx;
        // The end mesh of a leg may be the destination building itself.
        if (!Map::isInside(my, mx) || (!atGoal && !RoadMap::isRoad(my, mx))) {
            delDestination(n);
            return false;
        }
        std::vector<int32_t> next;
        const int32_t kind = kindOf(n);
        if (kind == Transfer::kRoadStart || kind == Transfer::kRoad) {
            // On road legs the crossings choose the way. If they offer nothing towards this goal,
            // the next leg is tried once before the journey is given up.
            if (hasGoal) next = Crossing::getRoadNextRYX(my, mx, gy, gx);
            if (next.empty()) {
                if (!nextRoute(n)) {
                    delDestination(n);
                    return false;
                }
                if (legEnd(n, gy, gx)) next = Crossing::getRoadNextRYX(my, mx, gy, gx);
                if (next.empty()) {
                    delDestination(n);
                    return false;
                }
            }
        } else {
            const int32_t g = hasGoal ? std::abs(my - gy) + std::abs(mx - gx) : -1;
            if (g < 0) {
                delDestination(n);
                return false;
            }
            // Goal mesh reached. With no further leg the car has arrived and stays in the table
            // for the caller to handle; otherwise m_RP is still negative and the loop goes on with
            // the new leg.
            if (g == 0) {
                if (!nextRoute(n)) {
                    m_RP[n] = 0;
                    return true;
                }
                continue;
            }
            if (g == 1) {
                next = RoadMap::getRoadRTYX(my, mx, gy, gx);
                // The car already stands at the waypoint for the goal. Moving its start to the
                // mesh centre changes its direction, so the next pass of the loop may find the
                // mesh across the edge ahead.
                if (next.size() == 2 && next[0] == m_ty[n] && next[1] == m_tx[n]) {
                    m_fy[n] = my * Map::m_ms + Map::m_ms / 2;
                    m_fx[n] = mx * Map::m_ms + Map::m_ms / 2;
                    continue;
                }
            } else {
                if (RoadMap::isRoadCross(my, mx)) {
                    delDestination(n);
                    return false;
                }
                next = RoadMap::getRoadNextRYX(my, mx, getD4(n));
            }
        }
        // A waypoint equal to the current one would have no length and bring the car no further.
        if (next.size() != 2 || (next[0] == m_ty[n] && next[1] == m_tx[n])) {
            delDestination(n);
            return false;
        }
        m_fy[n] = m_ty[n];
        m_fx[n] = m_tx[n];
        m_ty[n] = next[0];
        m_tx[n] = next[1];
        // Adding keeps the overshoot: a car 1200000 past its waypoint starts the next stretch that
        // much shorter.
        m_RP[n] += getLength_um(n);
    }
    return false;
}

const std::vector<int32_t>& Car::advancePlain(int64_t ms) {
    s_arrived.clear();
    const int32_t s = size();
    for (int32_t n = 0; n < s; ++n)
        if (isValid(n) && stepCar(n, ms)) s_arrived.push_back(n);
    s_clock += ms;
    return s_arrived;
}

const std::vector<int32_t>& Car::advance(int64_t ms) {
    if (s_plain) return advancePlain(ms);
    s_arrived.clear();
    const int64_t end = s_clock + ms;
    s_batch.clear();
    s_due.popUntil(end, [](const Due& d) {
        if (isValid(d.n) && m_uGen[d.n] == d.gen) s_batch.push_back(d.n);
    });
    // The queue yields cars by time; stepping them in index order gives the order of advancePlain.
    std::sort(s_batch.begin(), s_batch.end());
    for (int32_t n : s_batch) {
        // The distance comes first because getRP depends on the sign m_SP has before the next line
        // writes it.
        m_RP[n] = getRP(n);
        m_SP[n] = getSP(n);
        if (stepCar(n, ms)) s_arrived.push_back(n);
    }
    // The clock moves after the cars are stepped, as getRP and getSP need the old time, and before
    // schedule, which uses the new one.
    s_clock = end;
    for (int32_t n : s_batch) {
        if (!isValid(n)) continue;
        m_lBase[n] = end;
        schedule(n);
    }
    // Stale entries stay queued until their time comes. With 1000 slots the queue is rebuilt once
    // it holds more than 6096.
    if (s_due.size() > 2 * static_cast<size_t>(size()) + 4096) {
        s_due.clear();
        table().forEachValid([](int32_t n) { schedule(n); });
    }
    return s_arrived;
}

int64_t Car::getLength_um(int32_t n) {
    return lengthUm(getVY(n), getVX(n));
}

// Interpolates back from the to-waypoint: from 300 to 400 with half the length left gives 400 - 50
// = 350. The clamp keeps the point between the two waypoints.
std::vector<int32_t> Car::getRYX(int32_t n) {
    if (!isValid(n)) return {};
    const int64_t len = getLength_um(n);
    const int64_t rp = std::clamp<int64_t>(getRP(n), 0, len);
    if (len <= 0) return {m_ty[n], m_tx[n]};
    return {static_cast<int32_t>(m_ty[n] - getVY(n) * rp / len),
            static_cast<int32_t>(m_tx[n] - getVX(n) * rp / len)};
}

float Car::getAngle(int32_t n) {
    return KzJLib::getAngle(getVY(n), getVX(n));
}

// Looks one unit beyond the waypoint to find the mesh being entered: with size 100, waypoint 400
// and direction +1, 401 / 100 is row 4. Negative values are caught because -1 / 100 would give 0,
// a mesh on the map.
int32_t Car::getMY(int32_t n) {
    const int32_t y = m_ty[n] + getVYS(n);
    return y < 0 ? -1 : y / Map::m_ms;
}

int32_t Car::getMX(int32_t n) {
    const int32_t x = m_tx[n] + getVXS(n);
    return x < 0 ? -1 : x / Map::m_ms;
}

// Tells on which edge of the mesh ahead the waypoint lies: 0 low x, 1 low y, 2 high x, 3
// otherwise.
int32_t Car::getD4(int32_t n) {
    const int32_t my = getMY(n), mx = getMX(n);
    if (m_tx[n] == mx * Map::m_ms) return 0;
    if (m_ty[n] == my * Map::m_ms) return 1;
    if (m_tx[n] == (mx + 1) * Map::m_ms) return 2;
    return 3;
}

int32_t Car::getGoalLen(int32_t n) {
    const std::vector<int32_t> g = getRouteTYX(n);
    if (g.size() != 2) return -1;
    return std::abs(getMY(n) - g[0]) + std::abs(getMX(n) - g[1]);
}

int32_t Car::getTransferIndex(int32_t n) {
    return isValid(n) ? transferOf(n) : -1;
}
int32_t Car::getTransferTyp(int32_t n) {
    return Transfer::getTyp(getTransferIndex(n));
}
int32_t Car::getRouteIndex(int32_t n) {
    return isValid(n) ? Transfer::getRoute(transferOf(n), m_sbTRI[n]) : -1;
}
int32_t Car::getRouteTYXAddress(int32_t n) {
    const int32_t r = getRouteIndex(n);
    return Route::isValid(r) ? Route::getTYXAddress(r) : -1;
}

std::vector<int32_t> Car::getRouteTYX(int32_t n) {
    const int32_t r = getRouteIndex(n);
    if (!Route::isValid(r)) return {};
    return {Route::getTY(r), Route::getTX(r)};
}

bool Car::isToCrossing(int32_t n) {
    const int32_t t = getTransferTyp(n);
    return t == Transfer::kRoadStart || t == Transfer::kRoad;
}

// Transfers whose first leg is already an end mark are skipped. The indices move even when the
// result is false, so the car then no longer points at a leg.
bool Car::nextRoute(int32_t n) {
    const int32_t di = m_swDI[n];
    ++m_sbTRI[n];
    if (m_sbTRI[n] < Transfer::kLegs && !Transfer::isEndRoute(transferOf(n), m_sbTRI[n])) return true;
    for (;;) {
        ++m_sbDTI[n];
        m_sbTRI[n] = 0;
        if (m_sbDTI[n] >= Destination::kTransfers || Destination::isEndTransfer(di, m_sbDTI[n])) return false;
        if (!Transfer::isEndRoute(transferOf(n), 0)) return true;
    }
}

// Scans the table and leaves out waiting cars. The area is a square reaching s to each side, edges
// included.
std::vector<int32_t> Car::searchIndex(int32_t y, int32_t x, int32_t s) {
    std::vector<int32_t> out;
    table().forEachValid([&](int32_t n) {
        if (getSP(n) < 0) return;
        const auto p = getRYX(n);
        if (std::abs(p[0] - y) <= s && std::abs(p[1] - x) <= s) out.push_back(n);
    });
    return out;
}
