// Development around stations: every game hour each station and station
// building may raise the land value at its mesh and put one house and one
// office somewhere around it, sized by the station's potentials, the
// distance, the roads beside the mesh and what already stands there.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "game/MainCanvas.h"
#include "land/Block.h"
#include "land/Building.h"
#include "land/Map.h"
#include "stations/StBuild.h"
#include "stations/Station.h"

namespace {
constexpr int32_t kNever = 2147483647;
// Keeps 900 * P within int32.
constexpr int32_t kPotentialCap = 2386092;
constexpr int32_t kEdge[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
} // namespace

int32_t MainCanvas::isqrt(int64_t v) {
    return v <= 0 ? 0 : static_cast<int32_t>(std::sqrt(static_cast<double>(v)) + 0.5);
}

bool MainCanvas::isConstruct(int32_t my, int32_t mx) const {
    const int32_t t = getMapTyp(my, mx);
    switch (t) {
    case Map::kSea:
    case Map::kRiver:
    case Map::kCompanyLand:
    case Map::kRailway:
    case Map::kCutting:
    case Map::kStation:
        return false;
    default:
        return !isRoad(t);
    }
}

int32_t MainCanvas::eviction(int32_t y, int32_t x) const {
    const int32_t t = getMapTyp(y, x);
    if (t < 0 || t == Map::kRailway || isRoad(t) || t == Map::kStation || t == Map::kCompanyLand)
        return kNever;
    if (t == Map::kVacantLot || t == Map::kRiceField) return 0;
    if (t == Map::kForest) return 2;
    if (isHouse(t) || isOffice(t)) {
        // The town does not take the company's buildings.
        const int32_t b = getBuildingAt(y, x);
        if (b >= 0 && Building::m_owner[b] >= 0) return kNever;
        return (isHouse(t) ? t - 24 : t - 36) + 1;
    }
    // Sea, river and cutting land are never built on.
    return kNever;
}

void MainCanvas::develop() {
    for (int32_t st = Station::size() - 1; st >= 0; --st)
        if (Station::isValid(st) && !Station::isYard(st)) develop_main(st, -1);
    for (int32_t sb = StBuild::size() - 1; sb >= 0; --sb)
        if (StBuild::isValid(sb)) develop_main(-1, sb);
    developRoad();
}

void MainCanvas::develop_main(int32_t st, int32_t sb) {
    int32_t cy, cx;
    if (sb >= 0) {
        st = StBuild::m_st[sb];
        cy = StBuild::m_my[sb];
        cx = StBuild::m_mx[sb];
    } else {
        cy = Station::m_y[st];
        cx = Station::m_x[st];
    }
    if (!Station::isValid(st)) return;

    if (RND_get(32) == 0) {
        if (getMapVal_myx(cy, cx) < isqrt(Station::m_PLM[st] >> 5))
            addMapVal_myx(cy, cx, 3);
        else
            addMapVal_myx(cy, cx, -1);
    }

    const int32_t spread = 30 - 2 * m_sba[sba::timeScale];
    const int32_t r = spread * spread;
    // The product of two uniform draws puts most candidates near the centre.
    auto offset = [this](int32_t range) {
        const int32_t a = RND_get(range);
        const int32_t b = RND_get(range);
        const int32_t s = 2 * RND_get(2) - 1;
        return (a * b / 4096) * s;
    };
    // lv before the resistance is taken off.
    auto rawLevel = [this](int32_t p, int32_t dist, int32_t f) {
        const int32_t draw = RND_get(500 * p);
        return isqrt(isqrt(int64_t{draw} + 400 * int64_t{p})) / (dist * f + 5);
    };
    auto consume = [](int32_t& pot, int32_t lv) { pot = std::max(0, pot - 128 * lv * lv); };

    if (Station::m_PDH[st] >= 16) {
        const int32_t dy = offset(r);
        const int32_t dx = offset(r);
        const int32_t y = cy + dy, x = cx + dx;
        if (isConstruct(y, x)) {
            checkMapVal_myx(y, x);
            const int32_t e = eviction(y, x);
            const int32_t f = 5 / (getRoadNeighbor(y, x) + 1);
            const int32_t p = std::min(Station::m_PDH[st], kPotentialCap);
            const int64_t lv = int64_t{rawLevel(p, std::abs(dy) + std::abs(dx), f)} - e;
            if (lv >= 1 && (lv >= e || getMapTyp(y, x) == Map::kForest)) {
                const int32_t l = static_cast<int32_t>(std::min<int64_t>(lv, 12));
                consume(Station::m_PDH[st], l);
                constructBuilding(y, x, 24 + l, -1);
                addMapVal_myx(y, x, 2);
            }
        }
    }

    if (Station::m_PDO[st] >= 16) {
        const int32_t r2 = r / 2;
        const int32_t dy = offset(r2);
        const int32_t dx = offset(r2);
        const int32_t y = cy + dy, x = cx + dx;
        if (isConstruct(y, x)) {
            checkMapVal_myx(y, x);
            const int32_t e = eviction(y, x);
            int32_t b = -1;
            int32_t p = Station::m_PDO[st];
            for (const auto& d : kEdge) {
                const int32_t t = getMapTyp(y + d[0], x + d[1]);
                if (!isOffice(t)) continue;
                b = 0;
                // Capped at every doubling: the stored potential has no cap.
                if (t - 36 >= 2) p = static_cast<int32_t>(std::min<int64_t>(2 * int64_t{p}, kPotentialCap));
            }
            p = std::min(p, kPotentialCap);
            const int32_t f = 5 / (getRoadNeighbor(y, x) + 1);
            const int64_t lv = int64_t{rawLevel(p, std::abs(dy) + std::abs(dx), f)} - e + b;
            if (lv >= 1 && (lv >= e || getMapTyp(y, x) == Map::kForest)) {
                const int32_t l = static_cast<int32_t>(std::min<int64_t>(lv, 12));
                consume(Station::m_PDO[st], l);
                constructBuilding(y, x, 36 + l, -1);
                addMapVal_myx(y, x, 2);
            }
        }
    }
}
