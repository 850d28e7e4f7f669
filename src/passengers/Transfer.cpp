/*
 * Stores journey stretches in parallel columns and shares equal ones. add finds a match through a
 * key index or writes a new record, while s_routeUse counts how often valid non-train transfers
 * name a route, so that removeRoute frees it only at a count of zero. Index and counts are derived
 * from the columns: built on first need after a resize, rescan or decompress, then adjusted by add
 * and remove. Code that replaces the columns directly must therefore call rescan. Position queries
 * go to Route, or to Station for a train transfer.
 */
#include "passengers/Transfer.h"

#include <algorithm>

#include "base/DedupIndex.h"
#include "passengers/Route.h"
#include "runtime/KzJLib.h"
#include "stations/Station.h"
#include "land/Map.h"

std::vector<int8_t> Transfer::m_typ;
std::vector<int16_t> Transfer::m_swaP;
std::vector<int16_t> Transfer::m_swaR;
std::vector<int16_t> Transfer::m_swaC;
int32_t Transfer::m_max = 32768;

namespace {
DedupIndex s_index;
// How many legs of valid non-train transfers name each route.
std::vector<int32_t> s_routeUse;
bool s_built = false;
// Pins add up: a transfer pinned twice needs two unpins before isPinned turns false.
std::vector<int32_t> s_pins;

size_t at(int32_t n, int32_t i) {
    return static_cast<size_t>(n) * Transfer::kLegs + static_cast<size_t>(i);
}

uint64_t keyOf(int32_t n) {
    const size_t a = static_cast<size_t>(n) * 4;
    return DedupIndex::key(Transfer::m_swaP[a], Transfer::m_swaP[a + 1], Transfer::m_swaP[a + 2],
                           Transfer::m_swaP[a + 3], Transfer::m_typ[n]);
}

int32_t legs(int32_t n) {
    int32_t i = 0;
    while (i < Transfer::kLegs && Transfer::m_swaR[at(n, i)] >= 0)
        ++i;
    return i;
}

// Adds by to the use count of the routes the transfer names; a route named by two legs counts
// twice. Train transfers are left out, since their legs are station numbers + 0x4000 and would be
// taken for routes.
void countRoutes(int32_t n, int32_t by) {
    if (Transfer::m_typ[n] == Transfer::kTrain) return;
    const int32_t k = legs(n);
    for (int32_t i = 0; i < k; ++i) {
        const int32_t r = Transfer::m_swaR[at(n, i)];
        // Route may have grown since the counts were built.
        if (static_cast<size_t>(r) >= s_routeUse.size()) s_routeUse.resize(static_cast<size_t>(r) + 1, 0);
        s_routeUse[static_cast<size_t>(r)] += by;
    }
}

void ensureBuilt() {
    if (s_built) return;
    s_index.clear();
    s_routeUse.assign(static_cast<size_t>(Route::size()), 0);
    Transfer::table().forEachValid([](int32_t n) {
        s_index.insert(keyOf(n), n);
        countRoutes(n, 1);
    });
    s_built = true;
}
} // namespace

RecordTable& Transfer::table() {
    static RecordTable t = [] {
        RecordTable r(m_typ, 1, 0, RecordTable::FreeRule::Negative, int8_t{-1}, int8_t{-1});
        // m_swaC is not registered as a column: its packed length does not follow the record
        // count.
        r.column(m_swaP, 4).column(m_swaR, kLegs, int16_t{-1});
        return r;
    }();
    return t;
}

void Transfer::resize(int32_t n) {
    table().resize(n);
    freeCompressArea();
    s_built = false;
}

void Transfer::rescan() {
    table().rescan();
    s_built = false;
}

int32_t Transfer::add(int32_t typ, int32_t fgy, int32_t fgx, int32_t tgy, int32_t tgx,
                      const std::vector<int32_t>& ra) {
    if (typ < 0 || ra.size() > static_cast<size_t>(kLegs)) return -1;
    ensureBuilt();
    const int16_t p[4] = {static_cast<int16_t>(fgy), static_cast<int16_t>(fgx), static_cast<int16_t>(tgy),
                          static_cast<int16_t>(tgx)};
    // Narrowed just as the columns store them, or the key would differ from the one keyOf computes
    // for the same record.
    const uint64_t k = DedupIndex::key(p[0], p[1], p[2], p[3], static_cast<int8_t>(typ));
    for (int32_t n : s_index.candidates(k)) {
        if (m_typ[n] != typ || !std::equal(p, p + 4, m_swaP.begin() + static_cast<ptrdiff_t>(n) * 4))
            continue;
        bool same = true;
        // The comparison stops at the legs given: ra {7} also matches a record with legs 7 and 9.
        for (size_t i = 0; i < ra.size() && same; ++i)
            same = m_swaR[at(n, static_cast<int32_t>(i))] == static_cast<int16_t>(ra[i]);
        if (same) return n;
    }
    if (table().lowestFree() >= m_max) return -1;
    const int32_t n = table().allocate();
    if (n < 0) return -1;
    m_typ[n] = static_cast<int8_t>(typ);
    std::copy(p, p + 4, m_swaP.begin() + static_cast<ptrdiff_t>(n) * 4);
    for (int32_t i = 0; i < kLegs; ++i)
        m_swaR[at(n, i)] = -1;
    for (size_t i = 0; i < ra.size(); ++i)
        m_swaR[at(n, static_cast<int32_t>(i))] = static_cast<int16_t>(ra[i]);
    s_index.insert(k, n);
    countRoutes(n, 1);
    return n;
}

void Transfer::remove(int32_t n) {
    if (!isValid(n)) return;
    ensureBuilt();
    // Key, kind and legs are read from the record, so index and counts are corrected before the
    // slot is freed.
    s_index.erase(keyOf(n), n);
    countRoutes(n, -1);
    table().remove(n);
}

void Transfer::del(int32_t n) {
    if (!isValid(n)) return;
    const bool train = m_typ[n] == kTrain;
    // Kind and legs are copied because the record is gone after remove. The routes can be freed
    // only after that call, since until then this transfer's own use still holds them.
    std::vector<int32_t> ra;
    for (int32_t i = 0; i < legs(n); ++i)
        ra.push_back(m_swaR[at(n, i)]);
    remove(n);
    if (!train) removeRoute(ra);
}

bool Transfer::isUseRoute(int32_t rn) {
    ensureBuilt();
    return rn >= 0 && static_cast<size_t>(rn) < s_routeUse.size() && s_routeUse[static_cast<size_t>(rn)] > 0;
}

bool Transfer::removeRoute(int32_t rn) {
    if (!Route::isValid(rn) || isUseRoute(rn)) return false;
    Route::remove(rn);
    return true;
}

bool Transfer::removeRoute(const std::vector<int32_t>& ra) {
    bool all = true;
    for (int32_t r : ra)
        if (!removeRoute(r)) all = false;
    return all;
}

std::vector<int32_t> Transfer::remove_Station(int32_t si) {
    std::vector<int32_t> out;
    // Station 5, for example, is stored as 16384 + 5 = 16389.
    const int16_t leg = static_cast<int16_t>(si + kStationLeg);
    table().forEachValid([&](int32_t n) {
        if (m_typ[n] != kTrain) return;
        for (int32_t i = 0; i < legs(n); ++i)
            if (m_swaR[at(n, i)] == leg) {
                out.push_back(n);
                return;
            }
    });
    // Freed after the walk, so that the table does not change under forEachValid.
    for (int32_t n : out)
        remove(n);
    return out;
}

void Transfer::pin(int32_t n) {
    s_pins.push_back(n);
}
void Transfer::unpin(int32_t n) {
    auto it = std::find(s_pins.begin(), s_pins.end(), n);
    if (it != s_pins.end()) s_pins.erase(it);
}
bool Transfer::isPinned(int32_t n) {
    return std::find(s_pins.begin(), s_pins.end(), n) != s_pins.end();
}

int32_t Transfer::countRoute(int32_t n) {
    return isValid(n) ? legs(n) : 0;
}

// The raw last entry: a route, or for a train transfer a station + 0x4000.
int32_t Transfer::getRIEnd(int32_t n) {
    if (!isValid(n)) return -1;
    const int32_t k = legs(n);
    return k > 0 ? m_swaR[at(n, k - 1)] : -1;
}

int32_t Transfer::getTypeStart(int32_t n) {
    const int32_t r = getRoute(n, 0);
    return r >= 0 ? Route::getType(r, 0) : -1;
}

int32_t Transfer::getTypeEnd(int32_t n) {
    if (isTrain(n) || !isValid(n)) return -1;
    return Route::getType(getRIEnd(n), 1);
}

std::vector<int32_t> Transfer::getRYX(int32_t n, int32_t tri, int64_t ms) {
    if (!isValid(n)) return {};
    if (isTrain(n)) {
        const int32_t st = getStation(n, tri);
        if (!Station::isValid(st)) return {};
        // The centre of the station's mesh, whatever ms is.
        return {Station::m_y[st] * Map::m_ms + Map::m_ms / 2, Station::m_x[st] * Map::m_ms + Map::m_ms / 2};
    }
    return Route::getRYX(getRI(n, tri), ms);
}

std::vector<float> Transfer::getRYXf(int32_t n, int32_t tri, int64_t ms) {
    if (!isValid(n)) return {};
    if (isTrain(n)) {
        auto p = getRYX(n, tri, ms);
        if (p.empty()) return {};
        return {static_cast<float>(p[0]), static_cast<float>(p[1])};
    }
    return Route::getRYXf(getRI(n, tri), ms);
}

float Transfer::getAngle(int32_t n, int32_t tri) {
    if (!isValid(n) || isTrain(n)) return -1.0f;
    return Route::getAngle(getRI(n, tri));
}

std::vector<int32_t> Transfer::getRYXStart(int32_t n) {
    return getRYX(n, 0, 0);
}

std::vector<int32_t> Transfer::getRYXEnd(int32_t n) {
    if (!isValid(n)) return {};
    const int32_t k = legs(n);
    return k > 0 ? getRYX(n, k - 1, 0) : std::vector<int32_t>{};
}

int32_t Transfer::getScheduledSpeedRoute(int32_t n, int32_t tri) {
    const int32_t r = getRoute(n, tri);
    return r >= 0 ? Route::getScheduledSpeed(r) : -1;
}

int32_t Transfer::getRouteTYXAddress(int32_t n, int32_t tri) {
    const int32_t r = getRoute(n, tri);
    return r >= 0 ? Route::getTYXAddress(r) : -1;
}

void Transfer::compress() {
    m_swaC = KzJLib::compressSW(m_swaR);
}

bool Transfer::decompress() {
    // The expected length comes from size(), so m_typ has to be in place before this runs.
    auto r = KzJLib::decompressSW(m_swaC, static_cast<size_t>(size()) * kLegs);
    if (!r || r->size() != static_cast<size_t>(size()) * kLegs) return false;
    m_swaR = std::move(*r);
    freeCompressArea();
    // The route counts were taken from the old legs and have to be built again.
    s_built = false;
    return true;
}

void Transfer::freeCompressArea() {
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
    std::vector<int16_t>().swap(m_swaC);
}
