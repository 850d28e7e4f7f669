/*
 * Keeps growing road heads as rows of one record table over parallel vectors, where the sign of
 * m_sb tells whether a row is in use. addStBuild starts four works through add, advance moves a
 * head by its stored step, and removal by position or by station building scans all slots. When
 * the columns have been replaced whole, checkLoaded brings the table back in line with them.
 */
#include "land/RoadExtend.h"

#include <cstdlib>

#include "land/Map.h"

std::vector<int16_t> RoadExtend::m_sb;
std::vector<int16_t> RoadExtend::m_my, RoadExtend::m_mx;
std::vector<int8_t> RoadExtend::m_vy, RoadExtend::m_vx;

RecordTable& RoadExtend::table() {
    static RecordTable t = [] {
        RecordTable r(m_sb, 1, 0, RecordTable::FreeRule::Negative, int16_t{-1}, int16_t{-1});
        r.column(m_my).column(m_mx).column(m_vy).column(m_vx);
        return r;
    }();
    return t;
}

bool RoadExtend::checkLoaded() {
    const size_t n = m_sb.size();
    if (m_my.size() != n || m_mx.size() != n || m_vy.size() != n || m_vx.size() != n) return false;
    rescan();
    for (size_t i = 0; i < n; ++i)
        if (m_sb[i] >= 0 && std::abs(m_vy[i]) + std::abs(m_vx[i]) != 1) m_sb[i] = -1;
    // The loop above stops works by writing m_sb directly instead of calling remove, so the table
    // must be scanned again.
    rescan();
    return true;
}

int32_t RoadExtend::add(int32_t sb, int32_t my, int32_t mx, int32_t vy, int32_t vx) {
    const int32_t n = table().allocate();
    if (n < 0) return -1;
    m_sb[n] = static_cast<int16_t>(sb);
    m_my[n] = static_cast<int16_t>(my);
    m_mx[n] = static_cast<int16_t>(mx);
    m_vy[n] = static_cast<int8_t>(vy);
    m_vx[n] = static_cast<int8_t>(vx);
    return n;
}

void RoadExtend::advance(int32_t n) {
    if (!isValid(n)) return;
    m_my[n] = static_cast<int16_t>(m_my[n] + m_vy[n]);
    m_mx[n] = static_cast<int16_t>(m_mx[n] + m_vx[n]);
}

void RoadExtend::erase(int32_t my, int32_t mx) {
    const int32_t s = size();
    for (int32_t i = 0; i < s; ++i)
        if (isValid(i) && m_my[i] == my && m_mx[i] == mx) remove(i);
}

void RoadExtend::removeStBuild(int32_t sb) {
    const int32_t s = size();
    for (int32_t i = 0; i < s; ++i)
        if (isValid(i) && m_sb[i] == sb) remove(i);
}

void RoadExtend::addStBuild(int32_t sb, int32_t my, int32_t mx) {
    // The first railway found, looking north, south, east, then west, decides the start. With the
    // building at (10, 20) and railway at (11, 20), all four heads start at (9, 20); with none,
    // they start on the building's own mesh.
    int32_t y = my, x = mx;
    if (Map::getTyp(my + 1, mx) == Map::kRailway)
        y = my - 1;
    else if (Map::getTyp(my - 1, mx) == Map::kRailway)
        y = my + 1;
    else if (Map::getTyp(my, mx + 1) == Map::kRailway)
        x = mx - 1;
    else if (Map::getTyp(my, mx - 1) == Map::kRailway)
        x = mx + 1;
    add(sb, y, x, -1, 0);
    add(sb, y, x, 0, -1);
    add(sb, y, x, 1, 0);
    add(sb, y, x, 0, 1);
}
