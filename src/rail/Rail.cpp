// The rail segment table: storage, geometry of one segment, and the edits
// (add, extend, split, merge, erase, reverse) with their successor cache.
#include "rail/Rail.h"

#include <algorithm>
#include <cmath>

#include "land/Map.h"
#include "rail/Heisoku.h"
#include "runtime/KzJLib.h"

// The table is kept as parallel columns, one entry per segment, and a reference nb packs the index
// with kRev, so the same row can be read from either end. Typ, spd, end points, section and
// signals are the data; the length, successor and end-count columns are derived from the end
// points and can be rebuilt by init_ary.
std::vector<int8_t> Rail::m_typ;
std::vector<int8_t> Rail::m_spd;
std::vector<int16_t> Rail::m_iFZ;
std::vector<int32_t> Rail::m_iFY, Rail::m_iFX;
std::vector<int16_t> Rail::m_iTZ;
std::vector<int32_t> Rail::m_iTY, Rail::m_iTX;
// The section of each segment, -1 when it has none. extend_main and division keep both sides of a
// joint consistent here.
std::vector<int16_t> Rail::m_iHS;
// Signal at the from-point and at the to-point, -1 for none. They belong to a stored end, not to a
// sense, so reverse has to swap them.
std::vector<int16_t> Rail::m_iSS, Rail::m_iSE;
// Cached slope length. Moving an end zeroes the entry, and measure_cm writes the new value.
std::vector<int32_t> Rail::m_iLenC;
// Four entries per segment: best and second successor when read forward, then the same pair for
// the reversed sense. -2 means not worked out yet, -1 means worked out and absent.
std::vector<int32_t> Rail::m_ia4Con;
// Number of rail ends, the segment's own included, at the to-point and then at the from-point; -2
// as for m_ia4Con.
std::vector<int16_t> Rail::m_iaEnds;
std::vector<int32_t> Rail::m_iaPutList;
Rail::Links Rail::links;
std::vector<std::function<void(const Rail::Change&)>> Rail::observers;
// Depth of the open PutListBatch scopes; s_putDirty remembers that a rebuild was asked for
// meanwhile.
int Rail::s_batch = 0;
bool Rail::s_putDirty = false;

namespace {

inline size_t at(int32_t n) {
    return static_cast<size_t>(n);
}

// Index and sense of a reference already known to be non-negative.
inline int32_t ix(int32_t nb) {
    // A negative value such as -1 would come out of the mask as a plausible index, so error
    // results must be tested before this is used.
    return nb & Rail::kMask;
}
inline bool rv(int32_t nb) {
    return (nb & Rail::kRev) != 0;
}

// Reduced direction without the axis sign rule: two pieces share a direction
// only when their gradients agree too.
std::vector<int32_t> reduceFull(int32_t z, int32_t y, int32_t x) {
    std::vector<int32_t> v{z, y, x};
    const int32_t g = KzJLib::getGCD(v);
    // {0, 300, 600} has the divisor 300 and becomes {0, 1, 2}. A divisor of 0 or 1 leaves the
    // vector alone, which also keeps a zero vector from being divided by zero.
    if (g > 1)
        for (int32_t& c : v)
            c /= g;
    return v;
}

} // namespace

// ---------------------------------------------------------------------------
// Record table.

RecordTable& Rail::table() {
    static RecordTable t = [] {
        RecordTable r(m_iFY, 1, 0, RecordTable::FreeRule::Custom, int32_t{0}, int32_t{0}, kCap);
        r.column(m_typ).column(m_spd).column(m_iFZ).column(m_iFX).column(m_iTZ).column(m_iTY).column(m_iTX);
        r.column(m_iHS).column(m_iSS).column(m_iSE);
        r.column(m_iLenC).column(m_ia4Con, 4, int32_t{-2}).column(m_iaEnds, 2, int16_t{-2});
        r.sizeFrom(m_typ, 1);
        // A slot is free when both ends share the same plan point; height is not looked at. A
        // purely vertical segment would therefore read as free, which is why add and add_new
        // refuse one. Freeing writes -1 to all four plan coordinates, so end points needed later
        // must be copied first.
        r.setFreeTest([](int32_t n) { return m_iFY[at(n)] == m_iTY[at(n)] && m_iFX[at(n)] == m_iTX[at(n)]; },
                      [](int32_t n) { m_iFY[at(n)] = m_iFX[at(n)] = m_iTY[at(n)] = m_iTX[at(n)] = -1; });
        return r;
    }();
    return t;
}

int32_t Rail::count() {
    return table().count();
}

bool Rail::resize(int32_t i) {
    if (i >= kCap + 1 || i < 0) return false;
    return table().resize(i);
}

// Grows the derived columns to the length of m_typ and never shrinks them. New entries start as
// not worked out, so a later getConnect or isStop fills them on demand.
void Rail::checkSize() {
    const size_t s = m_typ.size();
    if (m_iLenC.size() < s) m_iLenC.resize(s, 0);
    if (m_ia4Con.size() < 4 * s) m_ia4Con.resize(4 * s, -2);
    if (m_iaEnds.size() < 2 * s) m_iaEnds.resize(2 * s, -2);
}

// Rebuilds what follows from the stored columns. The derived columns are emptied first because
// checkSize leaves existing entries as they are and would otherwise keep stale ones.
void Rail::init_ary() {
    m_iLenC.clear();
    m_ia4Con.clear();
    m_iaEnds.clear();
    checkSize();
    table().rescan();
    renewConnectAll();
    renewPutList();
}

void Rail::renewConnectAll() {
    checkSize();
    // Every end point once, its rail ends in the order getAll_StartEnd gives
    // (ascending segment, the from-point tested first): one sort instead of
    // a pass over the table for every end.
    struct End {
        int32_t z, y, x, ref;
    };
    std::vector<End> ends;
    const int32_t s = size();
    for (int32_t i = 0; i < s; ++i) {
        if (!isValid(i)) continue;
        const size_t k = at(i);
        const bool same = m_iFY[k] == m_iTY[k] && m_iFX[k] == m_iTX[k] && m_iFZ[k] == m_iTZ[k];
        // The reference is stored with the sense that leaves the point: i starts at the
        // from-point, i with kRev at the to-point.
        ends.push_back({m_iFZ[k], m_iFY[k], m_iFX[k], i});
        if (!same) ends.push_back({m_iTZ[k], m_iTY[k], m_iTX[k], i | kRev});
    }
    // Grouping needs equal points side by side; the index as last key gives connectFrom the
    // candidates in ascending order, which decides ties between equally good branches.
    std::sort(ends.begin(), ends.end(), [](const End& a, const End& b) {
        if (a.z != b.z) return a.z < b.z;
        if (a.y != b.y) return a.y < b.y;
        if (a.x != b.x) return a.x < b.x;
        return ix(a.ref) < ix(b.ref);
    });
    std::vector<int32_t> e;
    // With segment 3 from A to B and segment 5 from B to C, the group at B is {3 reversed, 5}.
    // Flipping each gives the rails arriving at B: 3 gets 5 as successor, and 5 reversed gets 3
    // reversed.
    for (size_t a = 0; a < ends.size();) {
        size_t b = a;
        e.clear();
        while (b < ends.size() && ends[b].z == ends[a].z && ends[b].y == ends[a].y && ends[b].x == ends[a].x)
            e.push_back(ends[b++].ref);
        // Each rail end here is the end point of that rail read the other way.
        for (int32_t r : e)
            connectFrom(r ^ kRev, e);
        a = b;
    }
}

// Drops a pending rebuild too, since the list is already right for an empty table. Observers are
// not told.
void Rail::clear() {
    table().resize(0);
    m_iaPutList.clear();
    s_putDirty = false;
}

// ---------------------------------------------------------------------------
// Put list and observers.

Rail::PutListBatch::~PutListBatch() {
    // Batches nest, so an edit that calls other edits rebuilds the list once, when the outermost
    // scope ends. Edits that call notify do so inside their batch, so an observer still sees the
    // list from before the edit.
    if (--s_batch == 0 && s_putDirty) renewPutList();
}

void Rail::requestPutList() {
    if (s_batch > 0)
        s_putDirty = true;
    else
        renewPutList();
}

void Rail::renewPutList() {
    s_putDirty = false;
    m_iaPutList.clear();
    const int32_t s = size();
    // Segments with getElevated 0 go in first and those with 1 after them, each pass from the
    // highest index down. Readers of the list depend on this order and on the twelve values per
    // segment.
    for (int32_t p = 0; p < 2; ++p) {
        for (int32_t i = s - 1; i >= 0; --i) {
            if (!isValid(i) || getElevated(i) != p) continue;
            // Segments whose plan line misses the Map rectangle are left out, so the list has to
            // be rebuilt when that rectangle changes as well as after edits.
            if (!KzJLib::isLineInRectangle_yx(Map::m_rfy, Map::m_rfx, Map::m_rty, Map::m_rtx, m_iFY[at(i)],
                                              m_iFX[at(i)], m_iTY[at(i)], m_iTX[at(i)]))
                continue;
            m_iaPutList.insert(m_iaPutList.end(), {m_typ[at(i)], m_spd[at(i)], m_iHS[at(i)], m_iFZ[at(i)],
                                                   m_iFY[at(i)], m_iFX[at(i)], m_iTZ[at(i)], m_iTY[at(i)],
                                                   m_iTX[at(i)], length_cm(i), m_iSS[at(i)], m_iSE[at(i)]});
        }
    }
}

void Rail::notify(const Change& c) {
    // Observers run during the walk over the vector, so none of them may add or remove an observer
    // from inside its call.
    for (const auto& o : observers)
        if (o) o(c);
}

// Takes a plain index without kRev and does not check it. Change::before uses this order,
// from-point in 0 to 2 and to-point in 3 to 5.
void Rail::getPoints(int32_t n, int32_t out[6]) {
    out[0] = m_iFZ[at(n)];
    out[1] = m_iFY[at(n)];
    out[2] = m_iFX[at(n)];
    out[3] = m_iTZ[at(n)];
    out[4] = m_iTY[at(n)];
    out[5] = m_iTX[at(n)];
}

// Moves the end only. The successors at the old and new point are left to the caller, and z is
// narrowed to int16.
void Rail::setTo(int32_t n, int32_t z, int32_t y, int32_t x) {
    m_iTZ[at(n)] = static_cast<int16_t>(z);
    m_iTY[at(n)] = y;
    m_iTX[at(n)] = x;
    m_iLenC[at(n)] = 0;
}

void Rail::setFrom(int32_t n, int32_t z, int32_t y, int32_t x) {
    m_iFZ[at(n)] = static_cast<int16_t>(z);
    m_iFY[at(n)] = y;
    m_iFX[at(n)] = x;
    m_iLenC[at(n)] = 0;
}

// ---------------------------------------------------------------------------
// Geometry of one segment.

std::vector<int32_t> Rail::getStartZYX(int32_t nb) {
    if (!isValid(nb)) return {};
    // A reversed reference starts at the stored to-point, so the sense bit alone picks the point;
    // getEndZYX asks for the same with the bit negated.
    return getStartZYX(ix(nb), rv(nb));
}

std::vector<int32_t> Rail::getEndZYX(int32_t nb) {
    if (!isValid(nb)) return {};
    return getStartZYX(ix(nb), !rv(nb));
}

std::vector<int32_t> Rail::getStartZYX(int32_t n, bool b) {
    if (!isValid(n)) return {};
    const size_t i = at(n & kMask);
    if (b) return {m_iTZ[i], m_iTY[i], m_iTX[i]};
    return {m_iFZ[i], m_iFY[i], m_iFX[i]};
}

std::vector<int32_t> Rail::getStartRYX(int32_t nb) {
    if (!isValid(nb)) return {};
    return {getSY(nb), getSX(nb)};
}

// The six coordinate getters follow the sense of nb. They give 0 for an invalid reference, which
// is also a real coordinate, so validity has to be checked separately.
int32_t Rail::getSZ(int32_t nb) {
    return isValid(nb) ? (rv(nb) ? m_iTZ[at(ix(nb))] : m_iFZ[at(ix(nb))]) : 0;
}
int32_t Rail::getSY(int32_t nb) {
    return isValid(nb) ? (rv(nb) ? m_iTY[at(ix(nb))] : m_iFY[at(ix(nb))]) : 0;
}
int32_t Rail::getSX(int32_t nb) {
    return isValid(nb) ? (rv(nb) ? m_iTX[at(ix(nb))] : m_iFX[at(ix(nb))]) : 0;
}
int32_t Rail::getEZ(int32_t nb) {
    return isValid(nb) ? (rv(nb) ? m_iFZ[at(ix(nb))] : m_iTZ[at(ix(nb))]) : 0;
}
int32_t Rail::getEY(int32_t nb) {
    return isValid(nb) ? (rv(nb) ? m_iFY[at(ix(nb))] : m_iTY[at(ix(nb))]) : 0;
}
int32_t Rail::getEX(int32_t nb) {
    return isValid(nb) ? (rv(nb) ? m_iFX[at(ix(nb))] : m_iTX[at(ix(nb))]) : 0;
}

std::vector<int32_t> Rail::getVectorZYX(int32_t nb) {
    if (!isValid(nb)) return {};
    return {getVectorZ(nb), getVectorY(nb), getVectorX(nb)};
}

std::vector<int32_t> Rail::getVectorYX(int32_t nb) {
    if (!isValid(nb)) return {};
    return {getVectorY(nb), getVectorX(nb)};
}

// Vector pointing away from the given end, whatever sense n carries. A point that is not the
// to-point gives the forward vector, even if it is no end at all.
std::vector<int32_t> Rail::getVectorZYX(int32_t n, int32_t z, int32_t y, int32_t x) {
    if (!isValid(n)) return {};
    const int32_t i = ix(n);
    return getVectorZYX(isEnd(i, z, y, x) ? (i | kRev) : i);
}

std::vector<int32_t> Rail::getVectorYX(int32_t n, int32_t y, int32_t x) {
    if (!isValid(n)) return {};
    const int32_t i = ix(n);
    return getVectorYX(isEnd(i, y, x) ? (i | kRev) : i);
}

// Plan length first, then that length and the rise as the two sides of a right angle: 400 along
// with a rise of 300 gives 500. The reference must be valid. A cache still shorter than the table
// is skipped, and the length is returned all the same.
int32_t Rail::measure_cm(int32_t nb) {
    const size_t i = at(ix(nb));
    const int32_t h = KzJLib::getLength(m_iFY[i], m_iFX[i], m_iTY[i], m_iTX[i]);
    const int32_t l = KzJLib::getLength(0, 0, m_iTZ[i] - m_iFZ[i], h);
    if (i < m_iLenC.size()) m_iLenC[i] = l;
    return l;
}

int32_t Rail::length_h_cm(int32_t nb) {
    if (!isValid(nb)) return -1;
    const size_t i = at(ix(nb));
    return KzJLib::getLength(m_iFY[i], m_iFX[i], m_iTY[i], m_iTX[i]);
}

int32_t Rail::getAngleYX360(int32_t nb) {
    if (!isValid(nb)) return -1;
    return KzJLib::getAngleYX360(getVectorY(nb), getVectorX(nb));
}

float Rail::getAngleYX360f(int32_t nb) {
    if (!isValid(nb)) return -1.0f;
    return KzJLib::getAngleYX360f(static_cast<float>(getVectorY(nb)), static_cast<float>(getVectorX(nb)));
}

// Direction of the segment as seen when leaving the given plan point, chosen as in getVectorZYX.
int32_t Rail::getAngleYX360(int32_t n, int32_t y, int32_t x) {
    if (!isValid(n)) return -1;
    return getAngleYX360(isEnd(ix(n), y, x) ? (ix(n) | kRev) : ix(n));
}

float Rail::getAngleYX360f(int32_t n, int32_t y, int32_t x) {
    if (!isValid(n)) return -1.0f;
    return getAngleYX360f(isEnd(ix(n), y, x) ? (ix(n) | kRev) : ix(n));
}

float Rail::getAngle(int32_t nb) {
    if (!isValid(nb)) return 0.0f;
    return KzJLib::getAngle(getVectorY(nb), getVectorX(nb));
}

float Rail::getAngleZ(int32_t nb) {
    if (!isValid(nb)) return 0.0f;
    return KzJLib::getAngle(getVectorZ(nb), length_cm(nb));
}

// Both references must be valid, because an invalid one enters the difference as an angle of -1.
int32_t Rail::diffAngleYX360(int32_t nb0, int32_t nb1) {
    return KzJLib::diffAngle360(getAngleYX360(nb0), getAngleYX360(nb1));
}

int32_t Rail::diffAngleYX360(int32_t y, int32_t x, int32_t n) {
    return KzJLib::diffAngle360(KzJLib::getAngleYX360(y, x), getAngleYX360(n));
}

// Height at a plan point, in proportion to its distance from the stored from-point, so the sense
// of n makes no difference. The distance has no sign: the point should lie on the segment. The
// divisor is not zero because a valid segment has plan extent.
int32_t Rail::getZ(int32_t n, int32_t y, int32_t x) {
    if (!isValid(n)) return -1;
    const size_t i = at(ix(n));
    const int64_t len = length_h_cm(ix(n));
    const int64_t dz = m_iTZ[i] - m_iFZ[i];
    const int64_t d = KzJLib::getLength(m_iFY[i], m_iFX[i], y, x);
    const int64_t sg = dz > 0 ? 1 : (dz < 0 ? -1 : 0);
    // Adding half the length with the sign of the slope rounds to the nearest unit, halves away
    // from zero. A rise of 5 over 1000 at distance 500 gives (2500 + 500) / 1000 = 3, and a fall
    // of 5 gives -3.
    return static_cast<int32_t>(m_iFZ[i] + (dz * d + (len / 2) * sg) / len);
}

// l is measured along the slope from the start of nb and is not clamped, so a value beyond the
// length runs past the end. The product is taken in 64 bits and the quotient truncated: start
// 1000, vector -500, length 1000 and l 333 give 1000 - 166 = 834.
int32_t Rail::getPosRZ(int32_t nb, int32_t l) {
    if (!isValid(nb)) return 0;
    return static_cast<int32_t>(getSZ(nb) + int64_t{getVectorZ(nb)} * l / length_cm(nb));
}
int32_t Rail::getPosRY(int32_t nb, int32_t l) {
    if (!isValid(nb)) return 0;
    return static_cast<int32_t>(getSY(nb) + int64_t{getVectorY(nb)} * l / length_cm(nb));
}
int32_t Rail::getPosRX(int32_t nb, int32_t l) {
    if (!isValid(nb)) return 0;
    return static_cast<int32_t>(getSX(nb) + int64_t{getVectorX(nb)} * l / length_cm(nb));
}

std::vector<int32_t> Rail::getPosRZYX(int32_t nb, int32_t l) {
    if (!isValid(nb)) return {};
    return KzJLib::addVector(getStartZYX(nb), getVectorZYX(nb), l);
}

std::vector<int32_t> Rail::getPosRYX(int32_t nb, int32_t l) {
    if (!isValid(nb)) return {};
    return KzJLib::addVector(getStartRYX(nb), getVectorYX(nb), l);
}

std::vector<float> Rail::getPosRYXf(int32_t nb, float l) {
    if (!isValid(nb)) return {};
    return KzJLib::addVector_f(getStartRYX(nb), getVectorYX(nb), l);
}

// Whole-number division drops the part below one length unit; the float variants keep it.
std::vector<int32_t> Rail::getPosRZYX_um(int32_t nb, int64_t p) {
    return getPosRZYX(nb, static_cast<int32_t>(p / kUm));
}

std::vector<float> Rail::getPosRZYXf_um(int32_t nb, int64_t p) {
    if (!isValid(nb)) return {};
    // The quotient is formed in double and narrowed afterwards, since a large p would lose its low
    // digits as a float.
    return KzJLib::addVector_f(getStartZYX(nb), getVectorZYX(nb),
                               static_cast<float>(static_cast<double>(p) / static_cast<double>(kUm)));
}

float Rail::getPosRZf_um(int32_t nb, int64_t p) {
    if (!isValid(nb)) return 0.0f;
    const double l = static_cast<double>(p) / static_cast<double>(kUm);
    return static_cast<float>(getSZ(nb) + getVectorZ(nb) * l / length_cm(nb));
}

// Straight distance from the start of nb, not a projection. It is a position along the rail only
// for a point that lies on it.
int32_t Rail::getPos_cm(int32_t nb, int32_t z, int32_t y, int32_t x) {
    if (!isValid(nb)) return -1;
    return KzJLib::getLength(getSZ(nb), getSY(nb), getSX(nb), z, y, x);
}

int32_t Rail::getPos_cm_yx(int32_t nb, int32_t y, int32_t x) {
    if (!isValid(nb)) return -1;
    // getZ works from the stored from-point and getPos_cm from the start of nb, so the result
    // still follows the sense.
    return getPos_cm(nb, getZ(nb, y, x), y, x);
}

int32_t Rail::getPos_h_cm(int32_t nb, int32_t y, int32_t x) {
    if (!isValid(nb)) return -1;
    return KzJLib::getLength(getSY(nb), getSX(nb), y, x);
}

int64_t Rail::getPos_um(int32_t nb, int32_t z, int32_t y, int32_t x) {
    if (!isValid(nb)) return -1;
    // Multiplying by 1.0 moves the subtraction into double, where neither the difference nor its
    // square can overflow an int.
    const double dz = double{1.0} * z - getSZ(nb), dy = double{1.0} * y - getSY(nb),
                 dx = double{1.0} * x - getSX(nb);
    return static_cast<int64_t>(std::sqrt(dz * dz + dy * dy + dx * dx) * static_cast<double>(kUm));
}

int64_t Rail::getPos_um(int32_t nb, const std::vector<int32_t>& zyx) {
    if (zyx.size() < 3) return -1;
    return getPos_um(nb, zyx[0], zyx[1], zyx[2]);
}

int64_t Rail::getPos_um_ryx(int32_t nb, int32_t y, int32_t x) {
    if (!isValid(nb)) return -1;
    return getPos_um(nb, getZ(nb, y, x), y, x);
}

// isStart and isEnd test the stored from- and to-points and ignore kRev, unlike getSY and its
// companions.
bool Rail::isStart(int32_t n, int32_t z, int32_t y, int32_t x) {
    if (!isValid(n)) return false;
    const size_t i = at(ix(n));
    return m_iFZ[i] == z && m_iFY[i] == y && m_iFX[i] == x;
}
bool Rail::isEnd(int32_t n, int32_t z, int32_t y, int32_t x) {
    if (!isValid(n)) return false;
    const size_t i = at(ix(n));
    return m_iTZ[i] == z && m_iTY[i] == y && m_iTX[i] == x;
}
bool Rail::isStart(int32_t n, int32_t y, int32_t x) {
    if (!isValid(n)) return false;
    return m_iFY[at(ix(n))] == y && m_iFX[at(ix(n))] == x;
}
bool Rail::isEnd(int32_t n, int32_t y, int32_t x) {
    if (!isValid(n)) return false;
    return m_iTY[at(ix(n))] == y && m_iTX[at(ix(n))] == x;
}

bool Rail::isPointOnLine(int32_t n, int32_t y, int32_t x) {
    if (!isValid(n)) return false;
    const size_t i = at(ix(n));
    return KzJLib::isPointOnLine(y, x, m_iFY[i], m_iFX[i], m_iTY[i], m_iTX[i]);
}

bool Rail::isPointOnLine(int32_t n, int32_t z, int32_t y, int32_t x) {
    if (!isPointOnLine(n, y, x)) return false;
    // The height must equal the rounded one from getZ exactly; kAnyZ makes this a test in plan
    // only.
    return z == kAnyZ || z == getZ(n, y, x);
}

void Rail::setSpd(int32_t n, int32_t c) {
    if (!isValid(n)) return;
    m_spd[at(ix(n))] = static_cast<int8_t>(c);
    // The speed is part of each put-list row. Joints are not reconsidered here: a segment stays
    // whole even if its neighbour now has the same speed.
    requestPutList();
}

int32_t Rail::getSpd(int32_t nb) {
    return isValid(nb) ? m_spd[at(ix(nb))] : -1;
}

// ---------------------------------------------------------------------------
// Building and editing.

int32_t Rail::add(int32_t typ, int32_t spd, int32_t fz, int32_t fy, int32_t fx, int32_t tz, int32_t ty,
                  int32_t tx) {
    // A piece without plan extent would sit in a slot that reads as free; a
    // negative coordinate lies off the map.
    if (fy > Map::getRYMax() || ty > Map::getRYMax() || fx > Map::getRXMax() || tx > Map::getRXMax())
        return -1;
    if (fy < 0 || ty < 0 || fx < 0 || tx < 0) return -1;
    if (fy == ty && fx == tx) return -1;
    const std::vector<int32_t> v = reduceFull(tz - fz, ty - fy, tx - fx);
    {
        // Track laid back over the segment it starts from would lie on that
        // segment twice; there is nothing to add.
        int32_t t = extend_test(v, typ, spd, fz, fy, fx, tz, ty, tx);
        // -1 says that the first point does not have exactly one rail end, so the piece is tried
        // from its other end. Other refusals are not retried, here or in extend_main below.
        if (t == -1) t = extend_test(v, typ, spd, tz, ty, tx, fz, fy, fx);
        if (t == -4) return -1;
    }
    PutListBatch batch;
    // This has to precede extend_main, which removes the marker at the joint. A negative result
    // leads to a try in the opposite direction.
    if (Antenna::move(fz, fy, fx, tz, ty, tx) < 0) Antenna::move(tz, ty, tx, fz, fy, fx);
    int32_t n = extend_main(v, typ, spd, fz, fy, fx, tz, ty, tx);
    if (n == -1) n = extend_main(v, typ, spd, tz, ty, tx, fz, fy, fx);
    // The old joint held no rail end but the one that moved, so refreshing the two present ends of
    // n covers every rail affected.
    if (n >= 0) {
        renewConnect(m_iFZ[at(n)], m_iFY[at(n)], m_iFX[at(n)]);
        renewConnect(m_iTZ[at(n)], m_iTY[at(n)], m_iTX[at(n)]);
        if (links.renewFormRIRP_rail) links.renewFormRIRP_rail(n);
        requestPutList();
        return n;
    }
    return add_main(typ, spd, fz, fy, fx, tz, ty, tx);
}

int32_t Rail::add_main(int32_t typ, int32_t spd, int32_t fz, int32_t fy, int32_t fx, int32_t tz, int32_t ty,
                       int32_t tx) {
    return add_new(typ, spd, fz, fy, fx, tz, ty, tx, true);
}

// Returns -1 without touching the table for a piece without plan extent, and -1 when no slot can
// be allocated. Observers are not notified of a plain new segment.
int32_t Rail::add_new(int32_t typ, int32_t spd, int32_t fz, int32_t fy, int32_t fx, int32_t tz, int32_t ty,
                      int32_t tx, bool inherit) {
    if (fy == ty && fx == tx) return -1;
    const int32_t n = table().allocate();
    if (n < 0) return -1;
    // The derived columns must cover the new index before the writes below.
    checkSize();
    const size_t i = at(n);
    m_typ[i] = static_cast<int8_t>(typ);
    m_spd[i] = static_cast<int8_t>(spd);
    m_iFZ[i] = static_cast<int16_t>(fz);
    m_iFY[i] = fy;
    m_iFX[i] = fx;
    m_iTZ[i] = static_cast<int16_t>(tz);
    m_iTY[i] = ty;
    m_iTX[i] = tx;
    m_iSS[i] = m_iSE[i] = -1;
    m_iLenC[i] = 0;
    m_iHS[i] = -1;
    // getHeisoku is given just the index, so the end points have to be stored before this call.
    if (inherit) m_iHS[i] = static_cast<int16_t>(getHeisoku(n));
    PutListBatch batch;
    // Refreshes every rail ending at either point, not just the new one: a third rail can turn a
    // plain joint into a choice by angle.
    renewConnect(fz, fy, fx);
    renewConnect(tz, ty, tx);
    requestPutList();
    return n;
}

int32_t Rail::extend(int32_t typ, int32_t spd, int32_t fz, int32_t fy, int32_t fx, int32_t tz, int32_t ty,
                     int32_t tx) {
    const std::vector<int32_t> v = reduceFull(tz - fz, ty - fy, tx - fx);
    int32_t r = extend_main(v, typ, spd, fz, fy, fx, tz, ty, tx);
    if (r == -1) r = extend_main(v, typ, spd, tz, ty, tx, fz, fy, fx);
    // A piece laid back over the segment it starts from is not an extension.
    return r == -4 ? -2 : r;
}

// True when r is parallel to v, in either direction and with the same gradient, and no building
// stands on it. Without the foBuildOnRail link the building test is skipped.
bool Rail::extend_check(const std::vector<int32_t>& v, int32_t r) {
    const std::vector<int32_t> w = reduceFull(getVectorZ(r), getVectorY(r), getVectorX(r));
    if (KzJLib::compareVector(w, v) == 0) return false;
    return !(links.foBuildOnRail && links.foBuildOnRail(ix(r)) >= 0);
}

// Changes nothing. Returns -1 unless exactly one rail end stands at A, -3 for another type or
// speed, -2 when extend_check refuses and -4 when the piece folds back. Otherwise it gives the
// reference that leaves A into the segment.
int32_t Rail::extend_test(const std::vector<int32_t>& v, int32_t typ, int32_t spd, int32_t az, int32_t ay,
                          int32_t ax, int32_t bz, int32_t by, int32_t bx) {
    const std::vector<int32_t> e = getAll_StartEnd(az, ay, ax);
    if (e.size() != 1) return -1;
    const int32_t r = e[0], n = ix(r);
    if (m_typ[at(n)] != typ || m_spd[at(n)] != spd) return -3;
    if (!extend_check(v, r)) return -2;
    // r leaves A into n: the piece must run on away from n, never back over
    // it (that would shorten or swallow the segment).
    const std::vector<int32_t> away = reduceFull(bz - az, by - ay, bx - ax);
    const std::vector<int32_t> into = reduceFull(getVectorZ(r), getVectorY(r), getVectorX(r));
    // For a segment from x 0 to 1000 and a piece from 1000 to 1500, into is -1 and away is 1:
    // opposite, so it extends. A piece from 1000 to 600 has away -1 and gets -4.
    if (KzJLib::compareVector(away, into) != 1) return -4;
    return r;
}

bool Rail::canExtend(int32_t typ, int32_t spd, int32_t fz, int32_t fy, int32_t fx, int32_t tz, int32_t ty,
                     int32_t tx) {
    const std::vector<int32_t> v = reduceFull(tz - fz, ty - fy, tx - fx);
    int32_t r = extend_test(v, typ, spd, fz, fy, fx, tz, ty, tx);
    if (r == -1) r = extend_test(v, typ, spd, tz, ty, tx, fz, fy, fx);
    return r >= 0;
}

// Lengthens the segment ending at A so that it reaches B. The successor cache is not renewed here;
// add does that after the call.
int32_t Rail::extend_main(const std::vector<int32_t>& v, int32_t typ, int32_t spd, int32_t az, int32_t ay,
                          int32_t ax, int32_t bz, int32_t by, int32_t bx) {
    const int32_t r = extend_test(v, typ, spd, az, ay, ax, bz, by, bx);
    if (r < 0) return r;
    const int32_t n = ix(r);

    PutListBatch batch;
    Change c{Change::Kind::Extend, n, -1, {}, {}};
    getPoints(n, c.before);
    removeSignal(r);
    Antenna::remove(az, ay, ax);
    // Read before the end moves, so the segment being extended is not counted. A single end at B
    // means that the extension closes a gap and B becomes a plain joint.
    const std::vector<int32_t> eb = getAll_StartEnd(bz, by, bx);
    if (eb.size() == 1) {
        Antenna::remove(bz, by, bx);
        // A plain joint may not separate two sections, so the neighbour's section is replaced by
        // that of n. Reclaiming comes last because a section is freed only once no segment belongs
        // to it.
        const int32_t old = m_iHS[at(ix(eb[0]))];
        if (old >= 0 && old != m_iHS[at(n)]) {
            changeHeisoku(old, m_iHS[at(n)]);
            Heisoku::reclaim(old);
        }
    }
    // r leaves A. If it is reversed, the stored to-point stood at A and is the end to move;
    // otherwise it is the from-point.
    if (rv(r))
        setTo(n, bz, by, bx);
    else
        setFrom(n, bz, by, bx);
    length_cm(n);
    requestPutList();
    notify(c);
    return n;
}

// Cuts n at a point that must lie on it; this is not tested. n keeps the from-side and the
// returned m takes the to-side. A point that matches either end in plan gives -1.
int32_t Rail::division(int32_t n, int32_t z, int32_t y, int32_t x) {
    if (!isValid(n)) return -1;
    n = ix(n);
    const size_t i = at(n);
    if ((y == m_iFY[i] && x == m_iFX[i]) || (y == m_iTY[i] && x == m_iTX[i])) return -1;
    PutListBatch batch;
    Change c{Change::Kind::Split, n, -1, {}, {}};
    getPoints(n, c.before);
    // The new half is part of n's section; looking for neighbours' sections
    // here could join sections across the cut.
    const int32_t m = add_new(m_typ[i], m_spd[i], z, y, x, m_iTZ[i], m_iTY[i], m_iTX[i], false);
    if (m < 0) return -1;
    c.m = m;
    m_iHS[at(m)] = m_iHS[i];
    const int32_t fz = m_iFZ[i], fy = m_iFY[i], fx = m_iFX[i];
    const int32_t tz = m_iTZ[i], ty = m_iTY[i], tx = m_iTX[i];
    // n is shortened only after m exists, so a full table leaves it whole.
    setTo(n, z, y, x);
    m_iSS[at(m)] = -1;
    // add_new refreshed these points while n still had its old length, so those results are out of
    // date. The far point is included because the rails there must now lead into m.
    renewConnect(z, y, x);
    renewConnect(fz, fy, fx);
    renewConnect(tz, ty, tx);
    // The signal at the old to-point goes with m, which now owns that end. It is read before the
    // next call clears it on n.
    setSignal(m, true, m_iSE[i]);
    setSignal(n, true, -1);
    if (links.renewFoBuildRI_rail) links.renewFoBuildRI_rail(n);
    if (links.renewFormRIRP_rail) links.renewFormRIRP_rail(n);
    requestPutList();
    notify(c);
    return m;
}

// Segments that merely end at the point are refused by the other division and stay as they are.
void Rail::division(int32_t z, int32_t y, int32_t x) {
    PutListBatch batch;
    for (int32_t n : getAll_RZYX(z, y, x))
        division(n, z, y, x);
    renewConnect(z, y, x);
}

int32_t Rail::divisionSegment(int32_t n, int32_t fy, int32_t fx, int32_t ty, int32_t tx) {
    if (!isValid(n)) return -1;
    const size_t i = at(ix(n));
    const std::vector<int64_t> p =
        KzJLib::getCrossOfSegment(m_iFY[i], m_iFX[i], m_iTY[i], m_iTX[i], fy, fx, ty, tx);
    if (p.size() < 3 || p[0] == 0) return -1;
    // The crossing comes as a fraction with a common divisor: {2, 600, 1000} is y 300, x 500. The
    // quotients are truncated, and the height is then taken from n itself.
    const int32_t y = static_cast<int32_t>(p[1] / p[0]), x = static_cast<int32_t>(p[2] / p[0]);
    return division(n, getZ(n, y, x), y, x);
}

// Joins the two segments meeting at a point into n0 and returns it. Needs exactly two ends there,
// one straight line including gradient, and no building on either. Type and speed are not
// compared, so callers must do that where it matters.
int32_t Rail::merge(int32_t z, int32_t y, int32_t x) {
    const std::vector<int32_t> e = getAll_StartEnd(z, y, x);
    if (e.size() != 2) return -1;
    const int32_t r0 = e[0], r1 = e[1];
    const int32_t n0 = ix(r0), n1 = ix(r1);
    // The two legs leave the point in opposite directions when they form one
    // straight line.
    const std::vector<int32_t> v0 = reduceFull(getVectorZ(r0), getVectorY(r0), getVectorX(r0));
    const std::vector<int32_t> v1 = reduceFull(getVectorZ(r1), getVectorY(r1), getVectorX(r1));
    if (KzJLib::compareVector(v0, v1) != 1) return -1;
    if (links.foBuildOnRail && (links.foBuildOnRail(n1) >= 0 || links.foBuildOnRail(n0) >= 0)) return -1;
    PutListBatch batch;
    Change c{Change::Kind::Merge, n0, n1, {}, {}};
    getPoints(n0, c.before);
    getPoints(n1, c.mBefore);
    // Freeing n1 overwrites its plan coordinates, so the far point is saved first.
    const int32_t ez = getEZ(r1), ey = getEY(r1), ex = getEX(r1);
    // A reversed r1 starts at the to-point of n1, so its far end is the from-point and the signal
    // is in m_iSS.
    const int32_t se1 = rv(r1) ? m_iSS[at(n1)] : m_iSE[at(n1)]; // signal at r1's far end
    // The far end's signal keeps standing where it stood.
    if (rv(r1))
        m_iSS[at(n1)] = -1;
    else
        m_iSE[at(n1)] = -1;
    // Erase first: with both of n0's ends on the far points n1 would still
    // be found there.
    erase_main(n1, false);
    // The end of n0 at the joint is the one that moves out. A far signal is taken over only when
    // the slot for that end is empty. Rails at the other end of n0 keep valid references, since
    // its index and sense stay the same.
    if (rv(r0)) {
        setTo(n0, ez, ey, ex);
        if (se1 >= 0 && m_iSE[at(n0)] < 0) m_iSE[at(n0)] = static_cast<int16_t>(se1);
    } else {
        setFrom(n0, ez, ey, ex);
        if (se1 >= 0 && m_iSS[at(n0)] < 0) m_iSS[at(n0)] = static_cast<int16_t>(se1);
    }
    length_cm(n0);
    // The hook also gets n1, whose slot is free by now, so it must accept an index that is no
    // longer valid.
    if (links.renewFormRIRP_rail) {
        links.renewFormRIRP_rail(n0);
        links.renewFormRIRP_rail(n1);
    }
    renewConnect(ez, ey, ex);
    renewConnect(z, y, x);
    requestPutList();
    // One Merge change reports both segments as they were; erase_main was called with tell false
    // so that no separate Erase goes out.
    notify(c);
    return n0;
}

// Returns the six coordinates the segment had, or an empty vector when it was not valid, so that
// the caller can reconcile both points.
std::vector<int32_t> Rail::erase(int32_t nb) {
    if (!isValid(nb)) return {};
    return erase_main(ix(nb), true);
}

std::vector<int32_t> Rail::erase_main(int32_t n, bool tell) {
    Change c{Change::Kind::Erase, n, -1, {}, {}};
    getPoints(n, c.before);
    // Called while the segment is still in the table, since its row can no longer be read as a
    // segment afterwards.
    if (links.removeStationRail) links.removeStationRail(n);
    PutListBatch batch;
    table().remove(n);
    // Reset to not worked out, so that a later segment in this slot does not inherit them.
    m_iLenC[at(n)] = 0;
    for (int k = 0; k < 4; ++k)
        m_ia4Con[at(n) * 4 + k] = -2;
    m_iaEnds[at(n) * 2] = m_iaEnds[at(n) * 2 + 1] = -2;
    // The segment no longer counts at these points, so its former neighbours drop it as a
    // successor.
    renewConnect(c.before[0], c.before[1], c.before[2]);
    renewConnect(c.before[3], c.before[4], c.before[5]);
    requestPutList();
    if (tell) notify(c);
    return {c.before, c.before + 6};
}

// A duplicate or invalid entry is skipped, because erase checks each index at its turn.
void Rail::erase(const std::vector<int32_t>& list) {
    PutListBatch batch;
    for (int32_t n : list)
        erase(n);
}

// Turns the stored direction round without moving track. Every column tied to an end is swapped;
// length and section do not depend on the direction.
void Rail::reverse(int32_t n) {
    if (!isValid(n)) return;
    n = ix(n);
    const size_t i = at(n);
    Change c{Change::Kind::Reverse, n, -1, {}, {}};
    getPoints(n, c.before);
    std::swap(m_iFZ[i], m_iTZ[i]);
    std::swap(m_iFY[i], m_iTY[i]);
    std::swap(m_iFX[i], m_iTX[i]);
    std::swap(m_iSS[i], m_iSE[i]);
    std::swap(m_ia4Con[i * 4], m_ia4Con[i * 4 + 2]);
    std::swap(m_ia4Con[i * 4 + 1], m_ia4Con[i * 4 + 3]);
    std::swap(m_iaEnds[i * 2], m_iaEnds[i * 2 + 1]);
    PutListBatch batch;
    // Neighbours name n together with a sense: one that led into 7 must now lead into 7 with kRev.
    // References held elsewhere change meaning in the same way, which the Reverse change reports.
    renewConnect(m_iFZ[i], m_iFY[i], m_iFX[i]);
    renewConnect(m_iTZ[i], m_iTY[i], m_iTX[i]);
    requestPutList();
    notify(c);
}

// More than a lookup: a segment found running the other way is reversed in the table, so the
// result runs from the first point to the second.
int32_t Rail::getIndex(int32_t fz, int32_t fy, int32_t fx, int32_t tz, int32_t ty, int32_t tx) {
    const int32_t n = searchIndex(fz, fy, fx, tz, ty, tx);
    if (n < 0) return -1;
    if (!isStart(n, fz, fy, fx)) reverse(n);
    return n;
}

// ---------------------------------------------------------------------------
// Connectivity.

void Rail::renewConnect(int32_t nb) {
    if (!isValid(nb)) return;
    checkSize();
    connectFrom(nb, getAll_StartEnd(getEZ(nb), getEY(nb), getEX(nb)));
}

// e: the rail ends at nb's end point, as getAll_StartEnd lists them.
void Rail::connectFrom(int32_t nb, const std::vector<int32_t>& e) {
    const int32_t n = ix(nb);
    // Segment 3 uses entries 12 and 13 when read forward, 14 and 15 when reversed.
    const size_t base = at(n) * 4 + (rv(nb) ? 2 : 0);
    // An empty list leaves the entries as they were, so unknown ones stay -2 and are tried again
    // later.
    if (e.empty()) return;
    m_iaEnds[at(n) * 2 + (rv(nb) ? 1 : 0)] = static_cast<int16_t>(std::min<size_t>(e.size(), 32767));
    m_ia4Con[base] = m_ia4Con[base + 1] = -1;
    if (e.size() == 1) return;
    // At a plain joint the other rail is the successor whatever the angle; the limit below applies
    // to three or more ends.
    if (e.size() == 2) {
        m_ia4Con[base] = ix(e[0]) == n ? e[1] : e[0];
        return;
    }
    // Keeps the two candidates that turn least, provided they turn by less than 48. Differences of
    // 30, 10 and 20 leave 10 as best and 20 as second. On a tie the earlier candidate stays ahead;
    // if none qualifies, both entries stay -1.
    int32_t best0 = -1, best1 = -1, d0 = 999, d1 = 999;
    for (int32_t c : e) {
        if (ix(c) == n) continue;
        const int32_t d = diffAngleYX360(nb, c);
        if (d >= 48) continue;
        if (d < d0) {
            best1 = best0;
            d1 = d0;
            best0 = c;
            d0 = d;
        } else if (d < d1) {
            best1 = c;
            d1 = d;
        }
    }
    m_ia4Con[base] = best0;
    m_ia4Con[base + 1] = best1;
}

void Rail::renewConnect(int32_t z, int32_t y, int32_t x) {
    // The references found leave the point, and flipping the sense gives those that arrive at it.
    for (int32_t r : getAll_StartEnd(z, y, x))
        renewConnect(r ^ kRev);
}

// i is 0 for the best successor and 1 for the second. An unknown entry is worked out on first use;
// -1 covers an invalid argument as well as no successor.
int32_t Rail::getConnect(int32_t nb, int32_t i) {
    if (!isValid(nb) || i < 0 || i > 1) return -1;
    if (m_ia4Con.size() < 4 * m_typ.size() || m_iLenC.size() < m_typ.size()) checkSize();
    const size_t k = at(ix(nb)) * 4 + (rv(nb) ? 2 : 0) + at(i);
    if (m_ia4Con[k] == -2) renewConnect(nb);
    return m_ia4Con[k] == -2 ? -1 : m_ia4Con[k];
}

// True for an invalid reference or when no other rail ends at that point. This is not the same as
// having no successor: a junction whose branches all turn too sharply gives -1 from getConnect but
// is no stop.
bool Rail::isStop(int32_t nb) {
    if (!isValid(nb)) return true;
    if (m_iaEnds.size() < 2 * m_typ.size() || m_ia4Con.size() < 4 * m_typ.size()) checkSize();
    const size_t k = at(ix(nb)) * 2 + (rv(nb) ? 1 : 0);
    if (m_iaEnds[k] == -2) renewConnect(nb);
    if (m_iaEnds[k] == -2) return searchNext(nb) == kDeadEnd;
    return m_iaEnds[k] <= 1;
}

// Looks the point up afresh, without the cache. Three or more ends give kNone, as no branch is
// chosen by angle here; getConnect does that.
int32_t Rail::searchNext(int32_t nb) {
    if (!isValid(nb)) return kDeadEnd;
    const std::vector<int32_t> a = searchRailEnd(getEZ(nb), getEY(nb), getEX(nb));
    if (a.size() <= 1) return kDeadEnd;
    if (a.size() == 2) return ix(a[0]) == ix(nb) ? a[1] : a[0];
    return kNone;
}
