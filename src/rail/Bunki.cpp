// Point records and their timetables.
#include "rail/Bunki.h"

#include <algorithm>
#include <cmath>

#include "land/Map.h"
#include "rail/Rail.h"
#include "runtime/KzJLib.h"

// The vectors below are parallel: one index is one point in all of them, except that m_sbaDia
// holds kDiaBytes entries per point.
int32_t Bunki::m_max = Bunki::kDefaultMax;
std::vector<int8_t> Bunki::m_sbaDia;
std::vector<int16_t> Bunki::m_z;
std::vector<int32_t> Bunki::m_y, Bunki::m_x;
std::vector<int16_t> Bunki::m_my, Bunki::m_mx;

namespace {
inline size_t at(int32_t n) {
    return static_cast<size_t>(n);
}
} // namespace

// m_y is the key column, with -1 as its free mark, so no real point may have y = -1. A new
// per-point vector must be added as a column here, or it will not grow along with the others.
RecordTable& Bunki::table() {
    static RecordTable t = [] {
        RecordTable r(m_y, 1, 0, RecordTable::FreeRule::Equals, int32_t{-1}, int32_t{-1});
        r.column(m_sbaDia, kDiaBytes).column(m_z).column(m_x).column(m_my).column(m_mx);
        return r;
    }();
    return t;
}

void Bunki::init(int32_t m) {
    m_max = m;
    table().resize(0);
}

// A reused slot is returned without being claimed: it stays free until m_y is written, so a second
// call before that gives the same number.
int32_t Bunki::addIndex() {
    const int32_t n = table().lowestFree();
    if (n < size()) return n;
    if (size() >= m_max) return -1;
    return table().allocate();
}

// With 10 slots, 7 of them used, and a cap of 4096 this gives 3 + 4086 = 4089. The max covers a
// cap set below the current size.
int32_t Bunki::freeSlots() {
    return (size() - count()) + std::max(0, m_max - size());
}

// Tells whether a point may be added here. A spot with a record, without rail, or at the end of
// its only rail is refused. Every rail through the spot can veto, while a single one at a suitable
// angle is enough to allow.
bool Bunki::isSet(int32_t z, int32_t y, int32_t x, int32_t d, int32_t w, int32_t v) {
    if (searchIndex(z, y, x) >= 0) return false;
    const std::vector<int32_t> r = Rail::getAll_RZYX(z, y, x);
    if (r.empty()) return false;
    if (r.size() == 1 && (Rail::isStart(r[0], y, x) || Rail::isEnd(r[0], y, x))) return false;
    bool ok = false;
    for (int32_t s : r) {
        if (Rail::isPointOnLine(s, z, w, v)) return false;
        if (Rail::links.foBuildOnRail && Rail::links.foBuildOnRail(s) >= 0) return false;
        const int32_t a = KzJLib::diffAngle90(d, Rail::getAngleYX360(s, y, x));
        // An angle difference of 0 or above 47 does not count: 45 passes, 48 does not.
        if (a > 0 && a <= 47) ok = true;
    }
    return ok;
}

int32_t Bunki::add(int32_t z, int32_t y, int32_t x, int32_t d) {
    const int32_t n = addIndex();
    if (n < 0) return -1;
    m_z[at(n)] = static_cast<int16_t>(z);
    m_y[at(n)] = y;
    m_x[at(n)] = x;
    // A reused slot may still hold the timetable of its former point, so all slots are set to
    // straight.
    for (int32_t k = 0; k < kDiaBytes; ++k)
        m_sbaDia[at(n) * kDiaBytes + at(k)] = 0;
    int32_t b = d;
    const std::vector<int32_t> r = Rail::getAll_RZYX(z, y, x);
    if (r.size() >= 2) {
        const int32_t a0 = Rail::getAngleYX360(r[0], y, x), a1 = Rail::getAngleYX360(r[1], y, x);
        // Picks the branch that does not lie along d, comparing modulo 180 so that opposite
        // directions count as the same line. With d = 90, a0 = 270 and a1 = 315, a0 matches and b
        // becomes 315.
        if (a0 % 180 == d % 180)
            b = a1;
        else if (a1 % 180 == d % 180)
            b = a0;
    }
    const float ms = static_cast<float>(Map::m_ms);
    const float fb = static_cast<float>(b);
    // Takes the map cell half a cell away from the point in direction b. With ms = 16, y = 104 and
    // a sine of 1 this is 112 / 16 = 7, while the point's own cell is 6.
    m_my[at(n)] = static_cast<int16_t>(static_cast<int32_t>((y + FastMath::sin(fb) * ms / 2) / ms));
    m_mx[at(n)] = static_cast<int16_t>(static_cast<int32_t>((x + FastMath::cos(fb) * ms / 2) / ms));
    return n;
}

bool Bunki::isStraight(int32_t n, int32_t t) {
    if (!isValid(n) || t < 0 || t >= kSlots) return false;
    // Slot 21 is bit 5 of byte 2. Bit 7 makes the signed byte negative, but sign extension keeps
    // that bit, so the test still holds.
    return (m_sbaDia[at(n) * kDiaBytes + at(t / 8)] & (1 << (t % 8))) == 0;
}

bool Bunki::isStraight(const std::vector<int32_t>& zyx, int32_t t) {
    return isStraight(searchIndexRZYX(zyx), t);
}

void Bunki::setStraight(int32_t n, int32_t t, bool straight) {
    if (!isValid(n) || t < 0 || t >= kSlots) return;
    int8_t& b = m_sbaDia[at(n) * kDiaBytes + at(t / 8)];
    const int32_t bit = 1 << (t % 8);
    b = static_cast<int8_t>(straight ? (b & ~bit) : (b | bit));
}

// buf must have room for kDiaBytes bytes; it is left untouched when n is not a valid point.
void Bunki::copyDia(int32_t n, int8_t* buf) {
    if (!isValid(n) || !buf) return;
    for (int32_t k = 0; k < kDiaBytes; ++k)
        buf[k] = m_sbaDia[at(n) * kDiaBytes + at(k)];
}

void Bunki::pasteDia(int32_t n, const int8_t* buf) {
    if (!isValid(n) || !buf) return;
    for (int32_t k = 0; k < kDiaBytes; ++k)
        m_sbaDia[at(n) * kDiaBytes + at(k)] = buf[k];
}

// Searches from the end and removes one record at most. Freed slots are passed over by isValid.
bool Bunki::remove(int32_t z, int32_t y, int32_t x) {
    for (int32_t i = size() - 1; i >= 0; --i)
        if (m_y[at(i)] == y && m_x[at(i)] == x && m_z[at(i)] == z && isValid(i)) return table().remove(i);
    return false;
}

// Drops the point records at both ends of the rail, even if other rails still meet there. An end
// without a record is no error.
void Bunki::remove_rail(int32_t ri) {
    if (!Rail::isValid(ri)) return;
    int32_t p[6];
    Rail::getPoints(ri & Rail::kMask, p);
    remove(p[0], p[1], p[2]);
    remove(p[3], p[4], p[5]);
}

int32_t Bunki::searchIndex(int32_t z, int32_t y, int32_t x) {
    const int32_t s = size();
    for (int32_t i = 0; i < s; ++i)
        if (m_y[at(i)] == y && m_x[at(i)] == x && m_z[at(i)] == z && isValid(i)) return i;
    return -1;
}

std::vector<int32_t> Bunki::searchIndex(int32_t y, int32_t x) {
    std::vector<int32_t> out;
    const int32_t s = size();
    for (int32_t i = 0; i < s; ++i)
        if (m_y[at(i)] == y && m_x[at(i)] == x && isValid(i)) out.push_back(i);
    return out;
}

// Too short a list gives -1, which isStraight then answers with false.
int32_t Bunki::searchIndexRZYX(const std::vector<int32_t>& zyx) {
    return zyx.size() < 3 ? -1 : searchIndex(zyx[0], zyx[1], zyx[2]);
}
