/*
 * Records which mesh carries a building of which station and since when, and finds buildings by
 * mesh, corner point or station with linear scans. A station may own several buildings, so value
 * and earliest month are folded over all of its rows. Station relies on these lookups to choose
 * the mesh a station sits on.
 */
#include "stations/StBuild.h"

#include <algorithm>

#include "game/Sub.h"
#include "land/Map.h"

std::vector<int16_t> StBuild::m_st, StBuild::m_my, StBuild::m_mx, StBuild::m_gym;

RecordTable& StBuild::table() {
    static RecordTable t = [] {
        RecordTable r(m_st, 1, 0, RecordTable::FreeRule::Equals, int16_t{-1}, int16_t{-1});
        r.column(m_my).column(m_mx).column(m_gym);
        return r;
    }();
    return t;
}

int32_t StBuild::add(int32_t my, int32_t mx, int32_t st, int32_t gym) {
    if (st < 0) return -1;
    const int32_t n = table().allocate();
    if (n < 0) return -1;
    m_st[n] = static_cast<int16_t>(st);
    m_my[n] = static_cast<int16_t>(my);
    m_mx[n] = static_cast<int16_t>(mx);
    m_gym[n] = static_cast<int16_t>(gym);
    return n;
}

// Returns the index the building had, which is already free by then, or -1 if the mesh had none.
int32_t StBuild::remove(int32_t my, int32_t mx) {
    const int32_t n = searchIndex(my, mx);
    if (n >= 0) remove(n);
    return n;
}

// Only buildings in use count: a freed slot keeps its old mesh, and must not
// hide a building standing there now.
int32_t StBuild::searchIndex(int32_t my, int32_t mx) {
    const int32_t s = size();
    for (int32_t i = 0; i < s; ++i)
        if (m_st[i] != -1 && m_my[i] == my && m_mx[i] == mx) return i;
    return -1;
}

int32_t StBuild::searchStIndex(int32_t my, int32_t mx) {
    const int32_t n = searchIndex(my, mx);
    return n >= 0 ? m_st[n] : -1;
}

int32_t StBuild::searchStIndex_gyx(int32_t gy, int32_t gx) {
    const int32_t ms = Map::m_ms > 0 ? Map::m_ms : 1;
    const int32_t my = gy / ms, mx = gx / ms;
    // A corner touches four meshes. With ms 20, point (40, 60) tries (2, 3), (2, 2), (1, 3) and
    // (1, 2), and the first building found wins.
    const int32_t around[4][2] = {{my, mx}, {my, mx - 1}, {my - 1, mx}, {my - 1, mx - 1}};
    for (const auto& m : around) {
        const int32_t st = searchStIndex(m[0], m[1]);
        if (st >= 0) return st;
    }
    return -1;
}

int32_t StBuild::searchStation(int32_t st) {
    const int32_t s = size();
    for (int32_t i = 0; i < s; ++i)
        if (m_st[i] != -1 && m_st[i] == st) return i;
    return -1;
}

int64_t StBuild::getValue(int32_t n, int32_t ym) {
    if (!isValid(n)) return 0;
    return Sub::getAssets(kCost, m_gym[n], ym, kLifeYears);
}

int64_t StBuild::getValue_si(int32_t st, int32_t ym) {
    int64_t v = 0;
    table().forEachValid([&](int32_t i) {
        if (m_st[i] == st) v += getValue(i, ym);
    });
    return v;
}

int32_t StBuild::getGYM_si(int32_t st) {
    // This stays at the maximum when the station has no building, so it never wins a minimum
    // against a real month.
    int32_t g = 2147483647;
    table().forEachValid([&](int32_t i) {
        if (m_st[i] == st) g = std::min<int32_t>(g, m_gym[i]);
    });
    return g;
}
