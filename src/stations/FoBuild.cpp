/*
 * Keeps the platform and yard pieces as parallel columns indexed by slot, with m_fo deciding
 * whether a slot is in use. Pieces are found by plan point, rail segment, mesh or platform number,
 * and most queries are linear scans over the table. Neighbours are not stored but worked out from
 * equal end points, so changing an end changes the connections. Code that changes a piece's
 * geometry or frees it also clears its m_bDL flag.
 */
#include "stations/FoBuild.h"

#include <algorithm>

#include "game/Sub.h"
#include "land/Map.h"
#include "land/SubLand.h"
#include "runtime/KzJLib.h"

std::vector<int8_t> FoBuild::m_typ;
std::vector<int16_t> FoBuild::m_fo, FoBuild::m_ri, FoBuild::m_fz, FoBuild::m_tz, FoBuild::m_gym;
std::vector<int32_t> FoBuild::m_fy, FoBuild::m_fx, FoBuild::m_ty, FoBuild::m_tx;
std::vector<uint32_t> FoBuild::m_uiDL;
std::vector<uint8_t> FoBuild::m_bDL;

RecordTable& FoBuild::table() {
    // add() writes every column at the allocated index without resizing any, so a new column has
    // to be registered here as well.
    static RecordTable t = [] {
        RecordTable r(m_fo, 1, 0, RecordTable::FreeRule::Equals, int16_t{-1}, int16_t{-1});
        r.column(m_typ).column(m_ri).column(m_fz).column(m_fy).column(m_fx);
        r.column(m_tz).column(m_ty).column(m_tx).column(m_gym).column(m_uiDL).column(m_bDL);
        return r;
    }();
    return t;
}

// The two display-list columns are not saved, so they are sized from m_fo and zeroed before the
// table rescans.
void FoBuild::init_ary() {
    m_uiDL.assign(m_fo.size(), 0);
    m_bDL.assign(m_fo.size(), 0);
    table().rescan();
}

// Only the flag is reset; the number in m_uiDL stays. Pieces without a list keep their flag as it
// is.
void FoBuild::clearDL() {
    for (size_t i = 0; i < m_bDL.size(); ++i)
        if (m_uiDL[i] != 0) m_bDL[i] = 0;
}

// Heights are ignored and the ends are compared in order, so the same line with its ends swapped
// is not a duplicate.
bool FoBuild::isDuplicate(int32_t ri, int32_t fy, int32_t fx, int32_t ty, int32_t tx) {
    bool dup = false;
    table().forEachValid([&](int32_t i) {
        dup = dup || (m_ri[i] == ri && m_fy[i] == fy && m_fx[i] == fx && m_ty[i] == ty && m_tx[i] == tx);
    });
    return dup;
}

int32_t FoBuild::add(bool yard, int32_t fo, int32_t ri, int32_t fz, int32_t fy, int32_t fx, int32_t tz,
                     int32_t ty, int32_t tx, int32_t gym) {
    // A negative platform number is refused because -1 in m_fo marks a free slot.
    if (fo < 0 || isDuplicate(ri, fy, fx, ty, tx)) return -1;
    const int32_t n = table().allocate();
    if (n < 0) return -1;
    m_typ[n] = yard ? 0 : 1;
    m_fo[n] = static_cast<int16_t>(fo);
    m_ri[n] = static_cast<int16_t>(ri);
    m_fz[n] = static_cast<int16_t>(fz);
    m_fy[n] = fy;
    m_fx[n] = fx;
    m_tz[n] = static_cast<int16_t>(tz);
    m_ty[n] = ty;
    m_tx[n] = tx;
    m_gym[n] = static_cast<int16_t>(gym);
    m_uiDL[n] = 0;
    m_bDL[n] = 0;
    return n;
}

int32_t FoBuild::checkStartEnd(int32_t n, int32_t z, int32_t y, int32_t x) {
    if (!isValid(n)) return 0;
    if (isStart(n, z, y, x)) return 1;
    if (isEnd(n, z, y, x)) return 2;
    return 0;
}

// The piece is found through searchIndex, so both heights must match its mean height. On a level
// piece from x 0 to x 100 that nothing else touches, removing 0 to 40 moves the from-point to 40
// and leaves 40 to 100. A stretch covering both ends, or neither, takes the whole piece.
int32_t FoBuild::remove(int32_t fz, int32_t fy, int32_t fx, int32_t tz, int32_t ty, int32_t tx) {
    const int32_t n = searchIndex(fz, fy, fx, tz, ty, tx);
    if (n < 0) return -1;
    const int32_t s = checkStartEnd(n, fz, fy, fx), e = checkStartEnd(n, tz, ty, tx);
    if (s != 0 && e != 0) return remove(n);
    // If another piece also passes through either point, the piece goes whole instead of being
    // shortened.
    if (searchIndex(fz, fy, fx).size() > 1 || searchIndex(tz, ty, tx).size() > 1) return remove(n);
    auto setFrom = [n](int32_t z, int32_t y, int32_t x) {
        m_fz[n] = static_cast<int16_t>(z);
        m_fy[n] = y;
        m_fx[n] = x;
    };
    auto setTo = [n](int32_t z, int32_t y, int32_t x) {
        m_tz[n] = static_cast<int16_t>(z);
        m_ty[n] = y;
        m_tx[n] = x;
    };
    if (s == 1)
        setFrom(tz, ty, tx);
    else if (s == 2)
        setTo(tz, ty, tx);
    else if (e == 1)
        setFrom(fz, fy, fx);
    else if (e == 2)
        setTo(fz, fy, fx);
    else
        return remove(n);
    // The piece survives with a new shape, so its flag is cleared and the platform is returned
    // without kRev.
    clearDL(n);
    return m_fo[n];
}

int32_t FoBuild::remove(int32_t n) {
    if (!isValid(n)) return -1;
    // Platform and neighbour count are read before the slot is freed, because both depend on the
    // record.
    const int32_t fo = m_fo[n];
    const int32_t c = getNeighborCount(n);
    // A platform is never cut in two: taking out a middle piece takes all.
    if (c > 1) removeAll(fo);
    table().remove(n);
    clearDL(n);
    // In a chain of three pieces of platform 7, taking an outer one returns 7; taking the middle
    // one clears all three and returns 7 | 0x4000 = 16391. A lone piece has no neighbours and is
    // flagged too.
    return c != 1 ? fo | kRev : fo;
}

void FoBuild::removeAll(int32_t fo) {
    // Slots are freed from inside the walk, so forEachValid has to tolerate the visited record
    // disappearing.
    table().forEachValid([fo](int32_t i) {
        if (m_fo[i] == fo) {
            table().remove(i);
            clearDL(i);
        }
    });
}

// Goes from the highest slot down. The test against -1 keeps a call with fo -1 from returning the
// free slots.
std::vector<int32_t> FoBuild::getAll_Form(int32_t fo) {
    std::vector<int32_t> out;
    for (int32_t i = size() - 1; i >= 0; --i)
        if (m_fo[i] != -1 && m_fo[i] == fo) out.push_back(i);
    return out;
}

// Matches end points only, height included; getAll_RYX instead takes any point along the plan line
// and ignores height.
std::vector<int32_t> FoBuild::getAll_RZYX(int32_t z, int32_t y, int32_t x) {
    std::vector<int32_t> out;
    table().forEachValid([&](int32_t i) {
        if (hasEndAt(i, z, y, x)) out.push_back(i);
    });
    return out;
}

bool FoBuild::isThrough(int32_t n, int32_t y, int32_t x) {
    return KzJLib::isPointOnLine(y, x, m_fy[n], m_fx[n], m_ty[n], m_tx[n]);
}

std::vector<int32_t> FoBuild::getAll_RYX(int32_t y, int32_t x) {
    std::vector<int32_t> out;
    table().forEachValid([&](int32_t i) {
        if (isThrough(i, y, x)) out.push_back(i);
    });
    return out;
}

// Only pieces of the same platform count, and one that touches both ends is listed once.
std::vector<int32_t> FoBuild::getNeighbor(int32_t n) {
    std::vector<int32_t> out;
    if (!isValid(n)) return out;
    const int32_t fo = m_fo[n];
    table().forEachValid([&](int32_t i) {
        if (i == n || m_fo[i] != fo) return;
        if (hasEndAt(i, m_fz[n], m_fy[n], m_fx[n]) || hasEndAt(i, m_tz[n], m_ty[n], m_tx[n]))
            out.push_back(i);
    });
    return out;
}

// Unlike getNeighbor, this accepts pieces of any platform and returns the lowest slot. An invalid
// n gives -2 here, but -1 in getNeighbor_T.
int32_t FoBuild::getNeighbor_F(int32_t n) {
    if (!isValid(n)) return -2;
    const int32_t s = size();
    for (int32_t i = 0; i < s; ++i)
        if (i != n && isValid(i) && hasEndAt(i, m_fz[n], m_fy[n], m_fx[n])) return i;
    return -1;
}

int32_t FoBuild::getNeighbor_T(int32_t n) {
    if (!isValid(n)) return -1;
    const int32_t s = size();
    for (int32_t i = 0; i < s; ++i)
        if (i != n && isValid(i) && hasEndAt(i, m_tz[n], m_ty[n], m_tx[n])) return i;
    return -1;
}

std::vector<int32_t> FoBuild::searchIndex(int32_t z, int32_t y, int32_t x) {
    std::vector<int32_t> out;
    table().forEachValid([&](int32_t i) {
        // The height compared is the integer mean of both ends, not the height at the point: ends
        // at 3 and 4 match only z 3.
        if (isThrough(i, y, x) && (z == kAnyZ || (m_fz[i] + m_tz[i]) / 2 == z)) out.push_back(i);
    });
    return out;
}

int32_t FoBuild::searchIndex(int32_t fz, int32_t fy, int32_t fx, int32_t tz, int32_t ty, int32_t tx) {
    const std::vector<int32_t> a = searchIndex(fz, fy, fx), b = searchIndex(tz, ty, tx);
    for (int32_t i : a)
        if (std::find(b.begin(), b.end(), i) != b.end()) return i;
    return -1;
}

int32_t FoBuild::searchFoIndex(int32_t z, int32_t y, int32_t x) {
    const std::vector<int32_t> a = searchIndex(z, y, x);
    return a.empty() ? -1 : m_fo[a[0]];
}

// A platform appears once per piece, so a point where two of its pieces meet lists it twice.
std::vector<int32_t> FoBuild::searchFoIndex(int32_t y, int32_t x) {
    std::vector<int32_t> out;
    for (int32_t i : searchIndex(y, x))
        out.push_back(m_fo[i]);
    return out;
}

int32_t FoBuild::searchIndex_ri(int32_t ri) {
    if (ri < 0) return -1;
    // Drops the flag bits, so 0x4005 finds segment 5, whereas searchIndex_rail compares the number
    // as given. Negatives are refused first because -1 would mask to 16383.
    ri &= 0x3FFF;
    const int32_t s = size();
    for (int32_t i = 0; i < s; ++i)
        if (m_fo[i] != -1 && m_ri[i] == ri) return i;
    return -1;
}

int32_t FoBuild::searchIndex_rail(int32_t ri) {
    if (ri < 0) return -1;
    const int32_t s = size();
    for (int32_t i = 0; i < s; ++i)
        if (m_fo[i] != -1 && m_ri[i] == ri) return i;
    return -1;
}

// The result is a flat list of y, x mesh pairs, which isUseMesh reads two at a time.
std::vector<int32_t> FoBuild::getUseMesh(int32_t n) {
    if (!isValid(n)) return {};
    return SubLand::getUseMeshRail(m_fy[n], m_fx[n], m_ty[n], m_tx[n], 19);
}

bool FoBuild::isUseMesh(int32_t n, int32_t my, int32_t mx) {
    if (!isValid(n)) return false;
    // Cheap rejection first: the footprint reaches at most a mesh (plus the
    // widening) beyond the piece's bounding box.
    const int32_t ms = Map::m_ms > 0 ? Map::m_ms : 1;
    // With meshes of 100 and a level line at y 250 the band is 210 to 290: row 1 ends at 200 and
    // row 3 starts at 300, so both are rejected without building the footprint.
    const int32_t y0 = std::min(m_fy[n], m_ty[n]) - 40, y1 = std::max(m_fy[n], m_ty[n]) + 40;
    const int32_t x0 = std::min(m_fx[n], m_tx[n]) - 40, x1 = std::max(m_fx[n], m_tx[n]) + 40;
    if ((my + 1) * ms < y0 || my * ms > y1 || (mx + 1) * ms < x0 || mx * ms > x1) return false;
    const std::vector<int32_t> m = getUseMesh(n);
    for (size_t i = 0; i + 1 < m.size(); i += 2)
        if (m[i] == my && m[i + 1] == mx) return true;
    return false;
}

int32_t FoBuild::searchIndex_myx(int32_t my, int32_t mx) {
    const int32_t s = size();
    for (int32_t i = 0; i < s; ++i)
        if (m_fo[i] != -1 && isUseMesh(i, my, mx)) return i;
    return -1;
}

// A failed search hands -1 to getFo, which returns -1 for it.
int32_t FoBuild::searchFormIndex_myx(int32_t my, int32_t mx) {
    return getFo(searchIndex_myx(my, mx));
}

// Tests the bare plan line against the mesh square, without the widening of getUseMesh. Both
// height limits are inclusive.
std::vector<int32_t> FoBuild::getAllM_main(int32_t my, int32_t mx, int32_t lo, int32_t hi) {
    std::vector<int32_t> out;
    const int32_t ms = Map::m_ms;
    const int32_t y0 = my * ms, x0 = mx * ms, y1 = y0 + ms, x1 = x0 + ms;
    table().forEachValid([&](int32_t i) {
        const int32_t z = (m_fz[i] + m_tz[i]) / 2;
        if (z < lo || z > hi) return;
        if (KzJLib::isCrossOfRectangle(y0, x0, y1, x1, m_fy[i], m_fx[i], m_ty[i], m_tx[i])) out.push_back(i);
    });
    return out;
}

// Interpolates by distance from the from-point, rounding to nearest. half takes the sign of the
// slope so that descents round like climbs: from 0 to -10 over 100, distance 25 gives (-250 - 50)
// / 100 = -3. Zero length returns early to avoid the division.
int32_t FoBuild::getZ(int32_t n, int32_t y, int32_t x) {
    if (!isValid(n)) return -1;
    const int32_t len = KzJLib::getLength(m_fy[n], m_fx[n], m_ty[n], m_tx[n]);
    const int32_t dz = m_tz[n] - m_fz[n];
    if (len == 0) return m_fz[n];
    const int32_t d = KzJLib::getLength(m_fy[n], m_fx[n], y, x);
    const int32_t half = (len / 2) * (dz > 0 ? 1 : (dz < 0 ? -1 : 0));
    return m_fz[n] + static_cast<int32_t>((int64_t{dz} * d + half) / len);
}

int32_t FoBuild::getLength(int32_t n) {
    if (!isValid(n)) return 0;
    return KzJLib::getLength(m_fz[n], m_fy[n], m_fx[n], m_tz[n], m_ty[n], m_tx[n]);
}

int64_t FoBuild::getLength_um(int32_t n) {
    // Widened before multiplying, since a length of 19 already exceeds int32.
    return int64_t{getLength(n)} * 115200000;
}

int32_t FoBuild::getFormTotalLength(int32_t fo) {
    int32_t l = 0;
    for (int32_t i : getAll_Form(fo))
        l += getLength(i);
    return l;
}

int64_t FoBuild::getFormTotalLength_um(int32_t fo) {
    return int64_t{getFormTotalLength(fo)} * 115200000;
}

int64_t FoBuild::getCost(int32_t n) {
    return isValid(n) ? getCost(m_typ[n] == 0, getLength(n)) : 0;
}

int64_t FoBuild::getValue(int32_t n, int32_t ym) {
    if (!isValid(n)) return 0;
    return Sub::getAssets(getCost(n), m_gym[n], ym, kLifeYears);
}

int64_t FoBuild::getValue_fi(int32_t fo, int32_t ym) {
    int64_t v = 0;
    for (int32_t i : getAll_Form(fo))
        v += getValue(i, ym);
    return v;
}

// The smallest m_gym among the pieces; a platform without pieces returns the start value
// 2147483647.
int32_t FoBuild::getGYM_fi(int32_t fo) {
    int32_t g = 2147483647;
    for (int32_t i : getAll_Form(fo))
        g = std::min<int32_t>(g, m_gym[i]);
    return g;
}

std::vector<int32_t> FoBuild::getRZYX(int32_t nb) {
    // Must come before the mask, which would turn -1 into slot 16383. A reference of 0x4003 then
    // names the to-point of slot 3, and plain 3 its from-point.
    if (nb < 0) return {};
    const int32_t n = nb & 0x3FFF;
    if (!isValid(n)) return {};
    if (nb & kRev) return {m_tz[n], m_ty[n], m_tx[n]};
    return {m_fz[n], m_fy[n], m_fx[n]};
}
