// Walking transfers and journey planning.
#include <algorithm>
#include <cstdlib>

#include "game/MainCanvas.h"
#include "game/Sub.h"
#include "land/Block.h"
#include "land/Building.h"
#include "land/Crossing.h"
#include "land/Map.h"
#include "land/RoadMap.h"
#include "passengers/Car.h"
#include "passengers/Destination.h"
#include "passengers/Route.h"
#include "passengers/Transfer.h"
#include "passengers/Traveler.h"
#include "stations/Station.h"

namespace {
// Frees what a failed plan made: transfers no journey uses, then routes no
// transfer uses. Records found shared by deduplication stay.
void release(const std::vector<int32_t>& ta, const std::vector<int32_t>& routes = {}) {
    for (int32_t t : ta)
        if (Transfer::isValid(t) && !Destination::isUseTransfer(t) && !Transfer::isPinned(t))
            Transfer::del(t);
    Transfer::removeRoute(routes);
}

// A transfer of one route, stored with the list (route, -2).
int32_t singleRouteTransfer(int32_t typ, int32_t fy, int32_t fx, int32_t ty, int32_t tx,
                            std::vector<int32_t>& routes) {
    const int32_t r = Route::add(fy, fx, ty, tx);
    if (r < 0) return -1;
    routes.push_back(r);
    return Transfer::add(typ, fy, fx, ty, tx, std::vector<int32_t>{r, -2});
}
} // namespace

int32_t MainCanvas::getWalkLimit() const {
    return (7 - m_sba[sba::timeScale]) * 16;
}

bool MainCanvas::createRoute_min(const std::vector<int32_t>& ma, int32_t y, int32_t x, int32_t w,
                                 int32_t v) const {
    const int32_t rows = m_swa[swa::mapHeight], cols = m_swa[swa::mapWidth];
    auto inside = [rows, cols](int32_t a, int32_t b) { return a >= 0 && a < rows && b >= 0 && b < cols; };
    if (!inside(y, x) || !inside(y + w, x + v)) return false;
    const size_t here = static_cast<size_t>(y) * static_cast<size_t>(cols) + static_cast<size_t>(x);
    const size_t there = static_cast<size_t>(y + w) * static_cast<size_t>(cols) + static_cast<size_t>(x + v);
    if (there >= ma.size() || here >= ma.size()) return false;
    return ma[there] > 0 && ma[there] < ma[here];
}

int32_t MainCanvas::createRoute_len(const std::vector<int32_t>& ma, int32_t y, int32_t x, int32_t w,
                                    int32_t v) const {
    int32_t n = 0;
    if (w == 0 && v == 0) return 0;
    while (createRoute_min(ma, y, x, w, v)) {
        y += w;
        x += v;
        ++n;
    }
    return n;
}

MainCanvas::WalkTransfer MainCanvas::createTransferW(int32_t typ, int32_t fy, int32_t fx, int32_t ty,
                                                     int32_t tx, bool make) {
    const int32_t ms = m_swa[swa::meshSize] > 0 ? m_swa[swa::meshSize] : 1;
    const int32_t fmy = fy / ms, fmx = fx / ms, tmy = ty / ms, tmx = tx / ms;
    const int32_t dy = std::abs(tmy - fmy), dx = std::abs(tmx - fmx);
    if (dy + dx > getWalkLimit()) return {};
    if (!make) return {true, {}};
    if (!Map::isInside(fmy, fmx) || !Map::isInside(tmy, tmx)) return {};
    // Every mesh is walkable, so the labelled way back from the target
    // runs first along its longer axis (y on a tie) to the start's line:
    // seen from the start, the shorter axis first, x on a tie.
    // Planning runs tens of thousands of times a game hour: the corners and
    // legs are kept without allocating more than the one list the transfer
    // is made from.
    int32_t c[6] = {fmy, fmx};
    int32_t nc = 2;
    auto corner = [&c, &nc](int32_t y, int32_t x) {
        c[nc++] = y;
        c[nc++] = x;
    };
    if (dy < dx) {
        if (dy > 0) corner(tmy, fmx);
    } else if (dx > 0) {
        corner(fmy, tmx);
    }
    // A walk within one mesh is one leg of no length.
    corner(tmy, tmx);
    // At the caps most plans end at the first leg, before any list is made.
    int32_t r[2];
    int32_t legs = 0;
    for (int32_t i = 0; i + 3 < nc; i += 2) {
        r[legs] = Route::add(c[i], c[i + 1], c[i + 2], c[i + 3]);
        if (r[legs] < 0) {
            for (int32_t k = 0; k < legs; ++k)
                Transfer::removeRoute(r[k]);
            return {};
        }
        ++legs;
    }
    std::vector<int32_t> ra(r, r + legs);
    ra.push_back(-1);
    const int32_t tn = Transfer::add(typ, fy, fx, ty, tx, ra);
    if (tn < 0) {
        ra.pop_back();
        Transfer::removeRoute(ra);
        return {};
    }
    WalkTransfer w{true, std::vector<int32_t>(8, -1)};
    w.a[0] = tn;
    return w;
}

int32_t MainCanvas::createDestination(int32_t fmy, int32_t fmx, int32_t tmy, int32_t tmx, bool walk,
                                      bool force) {
    const int32_t ms = m_swa[swa::meshSize];
    // 1. On foot.
    const WalkTransfer w = createTransferW(0, fmy * ms, fmx * ms, tmy * ms, tmx * ms, walk);
    if (w.found) {
        if (!walk) return -1;
        const int32_t d = Destination::add(fmy, fmx, tmy, tmx, {w.a[0]});
        if (d < 0) release({w.a[0]});
        return d;
    }
    // 2. By train, through the first pair of nearby stations that trains join.
    if (Traveler::trains.searchRoute) {
        const int32_t r = (9 - m_sba[sba::timeScale]) * 5;
        // Tens of thousands of plans an hour: the lists are kept from plan
        // to plan rather than allocated for each.
        static std::vector<int32_t> as, bs, list;
        Station::getStList(fmy, fmx, r, as);
        bs.clear();
        if (!as.empty()) Station::getStList(tmy, tmx, r, bs);
        // The stations themselves are read only once the walks are made.
        auto stopsOf = [](int32_t a, int32_t b) {
            if (Traveler::trains.searchRouteLength)
                return static_cast<size_t>(Traveler::trains.searchRouteLength(a, b));
            Traveler::trains.searchRoute(a, b, list);
            return list.size();
        };
        for (int32_t a : as)
            for (int32_t b : bs) {
                if (a == b) continue;
                const size_t stops = stopsOf(a, b);
                if (stops < 2) continue;
                if (stops > static_cast<size_t>(Transfer::kLegs)) return -1;
                const WalkTransfer w1 =
                    createTransferW(1, fmy * ms, fmx * ms, Station::m_y[a] * ms, Station::m_x[a] * ms, true);
                if (!w1.found) return -1;
                const WalkTransfer w2 =
                    createTransferW(1, Station::m_y[b] * ms, Station::m_x[b] * ms, tmy * ms, tmx * ms, true);
                if (!w2.found) {
                    release({w1.a[0]});
                    return -1;
                }
                Traveler::trains.searchRoute(a, b, list);
                const int32_t tr = Transfer::add(Transfer::kTrain, Station::m_y[a], Station::m_x[a],
                                                 Station::m_y[b], Station::m_x[b], list);
                if (tr < 0) {
                    release({w1.a[0], w2.a[0]});
                    return -1;
                }
                const std::vector<int32_t> ta{w1.a[0], tr, w2.a[0]};
                // A journey deleted to make room must not take these along.
                for (int32_t t : ta)
                    Transfer::pin(t);
                int32_t d = Destination::add(fmy, fmx, tmy, tmx, ta);
                if (d == -2 && force && renewDestinationForced())
                    d = Destination::add(fmy, fmx, tmy, tmx, ta);
                for (int32_t t : ta)
                    Transfer::unpin(t);
                if (d < 0) release(ta);
                return d;
            }
    }
    // 3. By road.
    const int32_t d0 = RoadMap::searchRoadNei4(fmy, fmx, 0);
    const int32_t d1 = RoadMap::searchRoadNei4(tmy, tmx, 0);
    if (d0 < 0 || d1 < 0) return -1;
    const int32_t sy = fmy + RoadMap::vy4(d0), sx = fmx + RoadMap::vx4(d0);
    const int32_t ey = tmy + RoadMap::vy4(d1), ex = tmx + RoadMap::vx4(d1);
    const std::vector<int32_t> via = Crossing::getViaList(sy, sx, ey, ex);
    if (via.size() < 3) return -1;
    const std::vector<int32_t> cs(via.begin() + 1, via.end() - 1);
    const int32_t dir = via.back();
    // Crossing to crossing must fit in the eight legs of one transfer.
    if (cs.size() - 1 > static_cast<size_t>(Transfer::kLegs)) return -1;
    std::vector<int32_t> ta, routes;
    auto fail = [&]() {
        release(ta, routes);
        return -1;
    };
    auto cy = [&](size_t i) { return static_cast<int32_t>(Crossing::m_my[cs[i]]); };
    auto cx = [&](size_t i) { return static_cast<int32_t>(Crossing::m_mx[cs[i]]); };
    int32_t t = singleRouteTransfer(Transfer::kWalkRoad, fmy, fmx, sy, sx, routes);
    if (t < 0) return fail();
    ta.push_back(t);
    t = singleRouteTransfer(Transfer::kRoadStart, sy, sx, cy(0), cx(0), routes);
    if (t < 0) return fail();
    ta.push_back(t);
    // A single crossing has no stretch between crossings: no empty transfer.
    if (cs.size() >= 2) {
        std::vector<int32_t> ra;
        for (size_t i = 0; i + 1 < cs.size(); ++i) {
            const int32_t r = Route::add(cy(i), cx(i), cy(i + 1), cx(i + 1));
            if (r < 0) return fail();
            routes.push_back(r);
            ra.push_back(r);
        }
        if (ra.size() < static_cast<size_t>(Transfer::kLegs)) ra.push_back(-1);
        t = Transfer::add(Transfer::kRoad, cy(0), cx(0), cy(cs.size() - 1), cx(cs.size() - 1), ra);
        if (t < 0) return fail();
        ta.push_back(t);
    }
    const size_t k = cs.size() - 1;
    const int32_t ny = cy(k) + RoadMap::vy4(dir), nx = cx(k) + RoadMap::vx4(dir);
    const int32_t r1 = Route::add(cy(k), cx(k), ny, nx);
    if (r1 < 0) return fail();
    routes.push_back(r1);
    const int32_t r2 = Route::add(ny, nx, ey, ex);
    if (r2 < 0) return fail();
    routes.push_back(r2);
    t = Transfer::add(Transfer::kRoadEnd, cy(k), cx(k), ey, ex, std::vector<int32_t>{r1, r2, -1});
    if (t < 0) return fail();
    ta.push_back(t);
    t = singleRouteTransfer(Transfer::kWalkRoad, ey, ex, tmy, tmx, routes);
    if (t < 0) return fail();
    ta.push_back(t);
    const int32_t d = Destination::add(fmy, fmx, tmy, tmx, ta);
    if (d < 0) return fail();
    return d;
}

int32_t MainCanvas::createDestination(int32_t f, int32_t t, bool walk, bool force) {
    if (f == t || f < 0 || t < 0 || !Building::isValid(f) || !Building::isValid(t)) return -1;
    return createDestination(Building::m_my[f], Building::m_mx[f], Building::m_my[t], Building::m_mx[t], walk,
                             force);
}

int32_t MainCanvas::searchDestinationH(int32_t bf, int32_t bt) {
    if (!Block::isValid(bf) || bt < 0) return -1;
    for (int32_t i = 0; i < Block::kSlots; ++i) {
        const int32_t d = Block::getSlotH(bf, i);
        if (d >= 0 && Destination::getBI(d, 1) == bt) return d;
    }
    return -1;
}

int32_t MainCanvas::searchDestinationO(int32_t bf, int32_t bt) {
    if (!Block::isValid(bf) || bt < 0) return -1;
    for (int32_t i = 0; i < Block::kSlots; ++i) {
        const int32_t d = Block::getSlotO(bf, i);
        if (d >= 0 && Destination::getBI(d, 1) == bt) return d;
    }
    return -1;
}

void MainCanvas::renewDestination(bool force) {
    if (Block::size() <= 0) return;
    if (force) {
        renewDestinationForced();
        return;
    }
    // On the largest maps the quotient is 0: then every hour is a try.
    const int32_t q = std::max(1, 2686321 / Block::size());
    if (RND_get(q) == 0) renewDestination_main();
}

bool MainCanvas::renewDestinationForced() {
    if (Block::size() <= 0) return false;
    const int64_t tries = std::min<int64_t>(int64_t{Block::size()} * kRenewTriesPerBlock, 1 << 20);
    for (int64_t i = 0; i < tries; ++i)
        if (renewDestination_main()) return true;
    return false;
}

bool MainCanvas::renewDestination_main() {
    const int32_t i = RND_get(Block::size());
    checkMapVal(i);
    const int32_t d = Block::getDestination(i, RND_get(2));
    if (d < 0) return false;
    if (!Destination::isValid(d)) {
        Block::eraseDestiantion(d);
        return false;
    }
    if (Traveler::isUseDestination(d) || Car::isUseDestination(d)) return false;
    Destination::del(d);
    Block::eraseDestiantion(d);
    return true;
}

namespace {
// The building found through the map index, which names the one record of
// a house or office mesh (a scan of the building table only when it does
// not).
int32_t rndBuilding(const MainCanvas& mc, int32_t bi, bool house) {
    if (!Block::isValid(bi) || Sub::m_iBX <= 0) return -1;
    const int32_t bms = Map::m_bms, by = bi / Sub::m_iBX, bx = bi % Sub::m_iBX;
    // Drawn for every journey planned: the order is kept in one list.
    static std::vector<int32_t> order;
    Sub::RND_getAry(bms * bms, order);
    for (int32_t k : order) {
        const int32_t my = by * bms + k / bms, mx = bx * bms + k % bms;
        const int32_t t = Map::getTyp(my, mx);
        if (house ? Map::isHouse(t) : Map::isOffice(t)) return mc.getBuildingAt(my, mx);
    }
    return -1;
}
} // namespace

int32_t MainCanvas::rndHouse(int32_t bi) {
    return rndBuilding(*this, bi, true);
}
int32_t MainCanvas::rndOffice(int32_t bi) {
    return rndBuilding(*this, bi, false);
}
int32_t MainCanvas::rndHouse() {
    return Building::nextHouse();
}
int32_t MainCanvas::rndOffice() {
    return Building::nextOffice();
}

int32_t MainCanvas::toBl_Bu(int32_t bu) const {
    if (bu < 0 || !Building::isValid(bu) || Map::m_bms <= 0) return -1;
    return Building::m_my[bu] / Map::m_bms * Sub::m_iBX + Building::m_mx[bu] / Map::m_bms;
}
