// Block sections, signals and markers, and how they follow the track.
#include "rail/Heisoku.h"

#include <algorithm>

#include "rail/Bunki.h"
#include "rail/Rail.h"

// Records are addressed by index: rails keep a section number in m_iHS and the signal numbers of
// their two ends in m_iSS and m_iSE, while markers are found by their coordinates.
std::vector<int8_t> Signal::m_st;
std::vector<int8_t> Antenna::m_t;
std::vector<int16_t> Antenna::m_z;
std::vector<int32_t> Antenna::m_y, Antenna::m_x;
std::vector<int16_t> Heisoku::m_ti;
std::vector<int16_t> Heisoku::m_si0, Heisoku::m_si1;

namespace {

inline size_t at(int32_t n) {
    return static_cast<size_t>(n);
}
// A directed rail number is the rail index plus the kRev bit. The bit must be stripped before the
// number is used as an index.
inline int32_t ix(int32_t nb) {
    return nb & Rail::kMask;
}
inline bool rv(int32_t nb) {
    return (nb & Rail::kRev) != 0;
}

} // namespace

// ---------------------------------------------------------------------------
// Signal.

RecordTable& Signal::table() {
    static RecordTable t(m_st, 1, 0, RecordTable::FreeRule::Equals, int8_t{-1}, int8_t{-1});
    return t;
}

// The cap is checked before allocating, so a full table is not grown by a failed add. A new signal
// starts as kClear.
int32_t Signal::add() {
    const int32_t n = table().lowestFree();
    if (n >= kCap) return -1;
    if (table().allocate() != n) return -1;
    m_st[at(n)] = kClear;
    return n;
}

// ---------------------------------------------------------------------------
// Antenna.

RecordTable& Antenna::table() {
    static RecordTable t = [] {
        RecordTable r(m_t, 1, 0, RecordTable::FreeRule::Equals, int8_t{-1}, int8_t{-1});
        r.column(m_z).column(m_y).column(m_x);
        return r;
    }();
    return t;
}

int32_t Antenna::searchIndex(int32_t z, int32_t y, int32_t x) {
    // The type test is needed because a freed slot may still hold the coordinates of its former
    // marker.
    for (int32_t i = size() - 1; i >= 0; --i)
        if (m_t[at(i)] >= 0 && m_y[at(i)] == y && m_x[at(i)] == x && m_z[at(i)] == z) return i;
    return -1;
}

int32_t Antenna::searchIndex(const std::vector<int32_t>& zyx) {
    return zyx.size() < 3 ? -1 : searchIndex(zyx[0], zyx[1], zyx[2]);
}

int32_t Antenna::add(int32_t t, int32_t z, int32_t y, int32_t x) {
    const int32_t e = searchIndex(z, y, x);
    // A spot holds one marker. If it is taken, the old marker keeps its type and the result
    // encodes it: type 0 gives -1, type 1 gives -2. Any negative result therefore means nothing
    // was added.
    if (e >= 0) return -1 - m_t[at(e)];
    const int32_t n = table().allocate();
    if (n < 0) return -1;
    m_t[at(n)] = static_cast<int8_t>(t);
    m_z[at(n)] = static_cast<int16_t>(z);
    m_y[at(n)] = y;
    m_x[at(n)] = x;
    return n;
}

// Moves a marker of type 0 only; others give -2. If the target already has a marker the moved one
// is dropped, a type 0 marker there goes too, and the result is -3. Otherwise the unchanged index
// is returned.
int32_t Antenna::move(int32_t fz, int32_t fy, int32_t fx, int32_t tz, int32_t ty, int32_t tx) {
    const int32_t a = searchIndex(fz, fy, fx);
    if (a < 0) return -1;
    if (m_t[at(a)] != 0) return -2;
    const int32_t b = searchIndex(tz, ty, tx);
    if (b >= 0) {
        remove(a);
        if (m_t[at(b)] == 0) remove(b);
        return -3;
    }
    m_z[at(a)] = static_cast<int16_t>(tz);
    m_y[at(a)] = ty;
    m_x[at(a)] = tx;
    return a;
}

bool Antenna::remove(int32_t z, int32_t y, int32_t x) {
    const int32_t a = searchIndex(z, y, x);
    return a >= 0 && remove(a);
}

bool Antenna::remove(const std::vector<int32_t>& zyx) {
    return zyx.size() >= 3 && remove(zyx[0], zyx[1], zyx[2]);
}

bool Antenna::setType(int32_t n, int32_t t) {
    if (!isValid(n)) return false;
    m_t[at(n)] = static_cast<int8_t>(t);
    return true;
}

// ---------------------------------------------------------------------------
// Heisoku: the table.

RecordTable& Heisoku::table() {
    static RecordTable t = [] {
        // The free mark is -2 because -1 in m_ti already means a section in use without a train.
        RecordTable r(m_ti, 1, 0, RecordTable::FreeRule::Equals, int16_t{-2}, int16_t{-2});
        r.column(m_si0, 1, int16_t{-1}).column(m_si1, 1, int16_t{-1});
        return r;
    }();
    return t;
}

int32_t Heisoku::add() {
    const int32_t n = table().lowestFree();
    if (n >= kCap) return -1;
    if (table().allocate() != n) return -1;
    m_ti[at(n)] = -1;
    m_si0[at(n)] = m_si1[at(n)] = -1;
    return n;
}

// The section and signal numbers held by rails are not reset here, so rails that stay would refer
// to emptied tables.
void Heisoku::clearAll() {
    table().resize(0);
    Signal::table().resize(0);
    Antenna::table().resize(0);
}

// Frees a section only if no train holds it and no valid rail carries its number, so it can be
// called after any change that might have emptied one.
void Heisoku::reclaim(int32_t h) {
    if (!isValid(h) || m_ti[at(h)] != -1) return;
    for (int32_t i = 0; i < Rail::size(); ++i)
        if (Rail::m_iHS[at(i)] == h && Rail::isValid(i)) return;
    remove(h);
}

// ---------------------------------------------------------------------------
// Rail members: sections.

void Rail::setHS(int32_t n, int32_t v) {
    if (!isValid(n)) return;
    m_iHS[at(ix(n))] = static_cast<int16_t>(v);
    requestPutList();
}

// Finds the section for a rail from its neighbours at both ends, leaving out rails for which the
// formOnRail hook finds something. This is not a pure read: if the neighbours have sections 3 and
// 5, every rail of 5 is changed to 3, 5 is reclaimed and 3 is returned. Without a usable neighbour
// the result is -1.
int32_t Rail::getHeisoku(int32_t n) {
    auto plain = [](int32_t r) { return r >= 0 && !(links.formOnRail && links.formOnRail(ix(r)) >= 0); };
    int32_t h = -1;
    const int32_t a = searchNext(n & kMask);
    if (plain(a)) h = m_iHS[at(ix(a))];
    const int32_t b = searchNext((n & kMask) | kRev);
    if (plain(b)) {
        const int32_t hb = m_iHS[at(ix(b))];
        if (h < 0)
            h = hb;
        else if (hb >= 0 && hb != h) {
            changeHeisoku(hb, h);
            Heisoku::reclaim(hb);
        }
    }
    return h;
}

// Relabels by number across the whole rail table, connected or not. An f of -1 would match every
// rail that has no section yet.
void Rail::changeHeisoku(int32_t f, int32_t t) {
    const int32_t s = size();
    bool any = false;
    for (int32_t i = 0; i < s; ++i)
        if (m_iHS[at(i)] == f) {
            m_iHS[at(i)] = static_cast<int16_t>(t);
            any = true;
        }
    if (any) requestPutList();
}

// The old number is read before the relabelling and returned, so that Heisoku::merge can free it.
int32_t Rail::mergeHeisoku(int32_t f, int32_t t) {
    const int32_t hf = getHS(f);
    changeHeisoku(hf, getHS(t));
    return hf;
}

// Walks from r in its direction and writes section t on each rail until the track ends, a marker
// of any type stands at the far end, or the walk is back at its first rail. Markers must therefore
// be in place before a section is spread.
void Rail::spreadHeisoku(int32_t r, int32_t t) {
    if (!isValid(r)) return;
    const int32_t first = ix(r);
    int32_t cur = r;
    // Bounds the walk by the number of rails, so a loop that never returns to the first rail still
    // ends.
    for (int32_t guard = size(); guard >= 0; --guard) {
        m_iHS[at(ix(cur))] = static_cast<int16_t>(t);
        const int32_t nx = searchNext(cur);
        if (nx < 0) break;
        if (getAntenna(cur) >= 0) break;
        if (ix(nx) == first) break;
        // nx arrives at the joint; run on through it in the other sense.
        cur = nx ^ kRev;
    }
    requestPutList();
}

void Rail::changeHeisokuOne(int32_t f, int32_t t, int32_t o) {
    if (!isValid(f)) return;
    f = ix(f);
    // Enter f from o: run away from the point they share.
    bool fromO = false;
    if (o >= 0 && isValid(o)) {
        const int32_t oi = ix(o);
        const int32_t tz = m_iTZ[at(f)], ty = m_iTY[at(f)], tx = m_iTX[at(f)];
        fromO = isStart(oi, tz, ty, tx) || isEnd(oi, tz, ty, tx);
    }
    // A plain number runs towards the m_iT end and kRev runs away from it. If o touches that end,
    // the walk has to start there and go in reverse.
    spreadHeisoku(fromO ? (f | kRev) : f, t);
}

// Spreads both ways from f, so the whole stretch between the nearest markers or track ends gets
// section t.
void Rail::changeHeisokuOne(int32_t f, int32_t t) {
    if (!isValid(f)) return;
    spreadHeisoku(ix(f), t);
    spreadHeisoku(ix(f) | kRev, t);
}

// ---------------------------------------------------------------------------
// Rail members: signals and markers.

int32_t Rail::getSignal(int32_t nb) {
    if (!isValid(nb)) return -1;
    return rv(nb) ? m_iSE[at(ix(nb))] : m_iSS[at(ix(nb))];
}

int32_t Rail::getSignal(int32_t n, bool b) {
    if (!isValid(n)) return -1;
    return b ? m_iSE[at(ix(n))] : m_iSS[at(ix(n))];
}

bool Rail::setSignal(int32_t nb, int32_t v) {
    if (!isValid(nb)) return false;
    return setSignal(ix(nb), rv(nb), v);
}

// Only the rail's reference changes; a signal record it held before is not freed. A v of -1 clears
// the reference.
bool Rail::setSignal(int32_t n, bool b, int32_t v) {
    if (!isValid(n)) return false;
    (b ? m_iSE : m_iSS)[at(ix(n))] = static_cast<int16_t>(v);
    requestPutList();
    return true;
}

void Rail::setSignal(int32_t nb) {
    addSignal(nb);
}

// A valid signal already there is returned as it is, so repeated calls use up no numbers; a
// reference to a freed signal is replaced. With the signal table full the rail stays unchanged and
// the result is -1.
int32_t Rail::addSignal(int32_t nb) {
    if (!isValid(nb)) return -1;
    const int32_t s = getSignal(nb);
    if (s >= 0 && Signal::isValid(s)) return s;
    const int32_t n = Signal::add();
    if (n >= 0) setSignal(nb, n);
    return n;
}

bool Rail::removeSignal(int32_t nb) {
    if (!isValid(nb)) return false;
    const int32_t s = getSignal(nb);
    if (s < 0) return false;
    Signal::remove(s);
    setSignal(nb, -1);
    return true;
}

bool Rail::removeSignal(int32_t z, int32_t y, int32_t x) {
    bool any = false;
    // The call stands before "|| any" so that it is made for every rail; the other way round it
    // would be skipped after the first success.
    for (int32_t r : getAll_StartEnd(z, y, x))
        any = removeSignal(r) || any;
    return any;
}

void Rail::setSignalAdd(int32_t z, int32_t y, int32_t x) {
    const std::vector<int32_t> e = getAll_StartEnd(z, y, x);
    // Goes through the ends backwards, so when new signals are needed the last end gets the lowest
    // free number.
    for (auto it = e.rbegin(); it != e.rend(); ++it)
        setSignal(*it);
}

std::vector<int32_t> Rail::getSignalAll(int32_t h) {
    std::vector<int32_t> out;
    const int32_t s = size();
    // The limit of 2 is tested once per rail, so three can come back: one signal from the first
    // rail, then two from the next.
    for (int32_t i = 0; i < s && out.size() < 2; ++i) {
        if (m_iHS[at(i)] != h || !isValid(i)) continue;
        if (m_iSS[at(i)] >= 0) out.push_back(m_iSS[at(i)]);
        if (m_iSE[at(i)] >= 0) out.push_back(m_iSE[at(i)]);
    }
    return out;
}

int32_t Rail::getAntenna(int32_t nb) {
    if (!isValid(nb)) return -1;
    return Antenna::searchIndex(getEZ(nb), getEY(nb), getEX(nb));
}

// Tells which marker type the track calls for: 0 at a single end, 2 at a junction, 3 where two
// ends differ in m_spd. Otherwise the platformMarker hook decides, with -1 for no marker if the
// hook is unset. Without any rail the result is -2.
int32_t Rail::investigateAntenna(int32_t z, int32_t y, int32_t x) {
    if (getAll_RZYX(z, y, x).empty()) return -2;
    const std::vector<int32_t> e = getAll_StartEnd(z, y, x);
    if (e.size() == 1) return 0;
    // Every point where three or more ends meet is a junction.
    if (e.size() >= 3) return 2;
    if (e.size() == 2 && m_spd[at(ix(e[0]))] != m_spd[at(ix(e[1]))]) return 3;
    return links.platformMarker ? links.platformMarker(z, y, x) : -1;
}

// The result tells whether a signal was removed and says nothing of the marker.
bool Rail::eraseSignalAntenna(int32_t z, int32_t y, int32_t x) {
    Antenna::remove(z, y, x);
    return removeSignal(z, y, x);
}

// ---------------------------------------------------------------------------
// Heisoku: signals of a section.

void Heisoku::addsi(int32_t h, int32_t si) {
    // The first signal fills m_si0 and later ones go to m_si1, so a third replaces the second. A
    // negative si, as from a failed addSignal, is ignored.
    if (!isValid(h) || si < 0) return;
    if (m_si0[at(h)] == -1)
        m_si0[at(h)] = static_cast<int16_t>(si);
    else
        m_si1[at(h)] = static_cast<int16_t>(si);
}

void Heisoku::addsi_ri(int32_t ri, int32_t si) {
    addsi(Rail::getHS(ri), si);
}

// Rebuilds both entries from the rails, so it must run after the rails have their new sections and
// signals. When three signals are found only the first is kept.
void Heisoku::renewsi(int32_t h) {
    if (!isValid(h)) return;
    m_si0[at(h)] = m_si1[at(h)] = -1;
    const std::vector<int32_t> s = Rail::getSignalAll(h);
    if (s.size() == 2) {
        m_si0[at(h)] = static_cast<int16_t>(s[0]);
        m_si1[at(h)] = static_cast<int16_t>(s[1]);
    } else if (s.size() == 1 || s.size() == 3) {
        m_si0[at(h)] = static_cast<int16_t>(s[0]);
    }
}

// ---------------------------------------------------------------------------
// Heisoku: trains.

bool Heisoku::canEnter(int32_t ri, int32_t ti) {
    // A rail without a valid section cannot be entered. A train may always go on into a section it
    // holds itself.
    const int32_t h = Rail::getHS(ri);
    if (!isValid(h)) return false;
    return m_ti[at(h)] == -1 || m_ti[at(h)] == ti;
}

void Heisoku::delTrain(int32_t ti) {
    // A negative ti must not get through: -1 would match every unoccupied section, and -2 would
    // match free slots and turn them into sections in use.
    if (ti < 0) return;
    for (int32_t h = 0; h < size(); ++h)
        if (m_ti[at(h)] == ti) {
            m_ti[at(h)] = -1;
            renewSignal(h);
        }
}

// Overwrites the holder without asking, so canEnter has to be consulted first. A v of -1 releases
// the section.
void Heisoku::setTI_Rail(int32_t rn, int32_t v) {
    const int32_t h = Rail::getHS(rn);
    if (!isValid(h)) return;
    m_ti[at(h)] = static_cast<int16_t>(v);
    renewSignal(h);
}

int32_t Heisoku::getTI_ri(int32_t ri) {
    const int32_t h = Rail::getHS(ri);
    // -1 stands both for an unoccupied section and for a rail without one.
    return isValid(h) ? m_ti[at(h)] : -1;
}

// ---------------------------------------------------------------------------
// Heisoku: track and points.

int32_t Heisoku::addRail(int32_t typ, int32_t spd, int32_t fz, int32_t fy, int32_t fx, int32_t tz, int32_t ty,
                         int32_t tx) {
    Rail::PutListBatch batch;
    const int32_t n = Rail::add(typ, spd, fz, fy, fx, tz, ty, tx);
    if (n < 0) return -1;
    int32_t p[6];
    Rail::getPoints(n, p);
    // A rail that has no section after Rail::add starts one of its own, with type 0 markers at
    // both ends. Where a marker already stands, Antenna::add leaves it alone.
    if (Rail::m_iHS[at(n)] < 0) {
        Rail::setHS(n, add());
        Antenna::add(0, p[0], p[1], p[2]);
        Antenna::add(0, p[3], p[4], p[5]);
    }
    // Markers above type 0 need a signal on the new rail too. The plain number stands for the
    // signal at the first point, kRev for the one at the second.
    if (Antenna::getType(p[0], p[1], p[2]) > 0) addsi_ri(n, Rail::addSignal(n));
    if (Antenna::getType(p[3], p[4], p[5]) > 0) addsi_ri(n, Rail::addSignal(n | Rail::kRev));
    return n;
}

// Splits the track at a point so that the legs meeting there get sections of their own. Returns
// the marker's index, or a negative number if fewer than two ends meet or no marker could be
// added.
int32_t Heisoku::division(int32_t z, int32_t y, int32_t x) {
    Rail::PutListBatch batch;
    std::vector<int32_t> e = Rail::getAll_StartEnd(z, y, x);
    // With no rail end here, the rail passing through is cut first, which gives the two ends
    // needed.
    if (e.empty()) {
        Rail::division(z, y, x);
        e = Rail::getAll_StartEnd(z, y, x);
    }
    if (e.size() <= 1) return -1;
    auto hs = [](int32_t r) { return Rail::m_iHS[at(ix(r))]; };
    // Two ends in different sections are already divided, so the marker that is there is returned.
    if (e.size() == 2 && hs(e[0]) != hs(e[1])) return Antenna::searchIndex(z, y, x);
    // The marker has to stand before the spreading below, which would otherwise not stop at this
    // point when coming back to it.
    const int32_t a = Antenna::add(1, z, y, x);
    const int32_t old1 = hs(e[1]);
    Rail::spreadHeisoku(e[1], add());
    reclaim(old1); // a ring takes the new section all the way round
    Rail::setSignal(e[0]);
    Rail::setSignal(e[1]);
    renewsi(hs(e[0]));
    renewsi(hs(e[1]));
    if (e.size() == 2) return a;
    // With three legs all in section 4, the step above gives e[1] a new one, say 5. At k = 2, e[0]
    // still shares 4 with e[2] and gets another, say 6, so the legs end as 6, 5 and 4. Section 4
    // is not reclaimed, since e[2] still uses it.
    for (size_t k = 2; k < e.size(); ++k) {
        addsi_ri(e[k], Rail::addSignal(e[k]));
        renewsi(hs(e[1]));
        // Every earlier leg still sharing a section with this one is cut off
        // from it; this covers points where four or more ends meet.
        for (size_t j = 0; j < k; ++j) {
            if (hs(e[j]) != hs(e[k])) continue;
            Antenna::add(2, z, y, x);
            const int32_t old = hs(e[j]);
            Rail::spreadHeisoku(e[j], add());
            reclaim(old);
        }
    }
    return a;
}

bool Heisoku::addSignalAntennaHeisoku(int32_t z, int32_t y, int32_t x, int32_t t) {
    // A failed division gives a negative index, which setType refuses, so the result is false.
    return Antenna::setType(division(z, y, x), t);
}

// Brings one point in line with the track after a change by comparing the marker that is there
// with the type the track needs. A missing marker leads to a division, one no longer needed to a
// merge, and a different type to a change of type without touching the sections.
void Heisoku::checkSignalAntennaHeisoku(int32_t z, int32_t y, int32_t x) {
    Rail::PutListBatch batch;
    const int32_t a = Antenna::searchIndex(z, y, x);
    const int32_t need = Rail::investigateAntenna(z, y, x);
    if (a < 0 && need < 0) {
        Rail::eraseSignalAntenna(z, y, x);
    } else if (a >= 0 && Antenna::getType(a) == need) {
        Rail::setSignalAdd(z, y, x);
    } else if (a < 0) {
        addSignalAntennaHeisoku(z, y, x, need);
    } else if (need < 0) {
        eraseSignalAntennaHeisoku(z, y, x);
    } else {
        // Both types call for a marker here, so the existing one is kept and only its type and
        // signals change.
        Antenna::setType(a, need);
        if (need == 0)
            Rail::removeSignal(z, y, x);
        else
            Rail::setSignalAdd(z, y, x);
    }
}

void Heisoku::checkSignalAntennaHeisoku(const std::vector<int32_t>& zyx) {
    // Takes the list in threes and ignores an incomplete rest. Writing i + 2 on the left avoids
    // the unsigned wrap that size() - 2 would have on an empty list.
    for (size_t i = 0; i + 2 < zyx.size(); i += 3)
        checkSignalAntennaHeisoku(zyx[i], zyx[i + 1], zyx[i + 2]);
}

void Heisoku::checkSignalAntennaHeisoku_rail(int32_t ri) {
    if (!Rail::isValid(ri)) return;
    int32_t p[6];
    // Both ends are copied out first, because the check of the first one may divide or merge
    // rails.
    Rail::getPoints(ri & Rail::kMask, p);
    checkSignalAntennaHeisoku(p[0], p[1], p[2]);
    checkSignalAntennaHeisoku(p[3], p[4], p[5]);
}

bool Heisoku::eraseSignalAntennaHeisoku(int32_t z, int32_t y, int32_t x) {
    // A marker the track still calls for is not erased, so the track has to be changed before this
    // is called.
    if (Rail::investigateAntenna(z, y, x) >= 0) return false;
    Rail::PutListBatch batch;
    if (!Rail::eraseSignalAntenna(z, y, x)) return false;
    // Sections are merged before the rails, so that both halves carry the same number when
    // Rail::merge joins them. A joined rail has new neighbours, so its two ends are checked next.
    merge(z, y, x);
    const int32_t n = Rail::merge(z, y, x);
    if (n >= 0)
        checkSignalAntennaHeisoku_rail(n);
    else
        checkSignalAntennaHeisoku(z, y, x);
    return true;
}

// f and t must lie in different sections. With the same number on both, the relabelling changes
// nothing and the section would be removed while still in use.
void Heisoku::merge(int32_t f, int32_t t) {
    remove(Rail::mergeHeisoku(f, t));
}

void Heisoku::merge(int32_t z, int32_t y, int32_t x) {
    const std::vector<int32_t> e = Rail::getAll_StartEnd(z, y, x);
    if (e.empty()) return;
    // The sections are looked up again at each step, since an earlier merge may already have
    // relabelled a later end.
    for (size_t k = 1; k < e.size(); ++k)
        if (Rail::getHS(e[k]) != Rail::getHS(e[0])) merge(e[k], e[0]);
}

void Heisoku::checkRail() {
    // Each new section spreads to the next markers, so rails reached from an earlier one already
    // have a number and are passed over.
    for (int32_t i = 0; i < Rail::size(); ++i)
        if (Rail::isValid(i) && Rail::m_iHS[at(i)] < 0) Rail::changeHeisokuOne(i, add());
}

void Heisoku::removeRail(int32_t ri) {
    removeRails({ri});
}

// Works in stages: erase all rails while noting their ends and sections, give the remaining pieces
// new sections, free the old ones, then check the markers. Invalid entries are skipped, and the
// result counts the rails really erased.
int32_t Heisoku::removeRails(const std::vector<int32_t>& segments) {
    Rail::PutListBatch batch;
    std::vector<int32_t> points; // (z, y, x) of every former end
    std::vector<int32_t> oldHS;  // sections of the erased segments
    int32_t removed = 0;
    for (int32_t ri : segments) {
        if (!Rail::isValid(ri)) continue;
        const int32_t n = ri & Rail::kMask;
        // The point records are found through the rail's end points, so they have to go before the
        // rail is erased.
        Bunki::remove_rail(n);
        // The segment's own signals go with it, so that laying and removing
        // track does not use up signal numbers.
        Rail::removeSignal(n);
        Rail::removeSignal(n | Rail::kRev);
        // Read before the erase, since the number is needed later to recognise the pieces left
        // over.
        oldHS.push_back(Rail::m_iHS[at(n)]);
        const std::vector<int32_t> p = Rail::erase(n);
        points.insert(points.end(), p.begin(), p.end());
        ++removed;
    }
    if (removed == 0) return 0;
    // Track that was one section may now be in pieces: every piece that
    // still carries an erased segment's section gets a section of its own.
    for (size_t i = 0; i + 2 < points.size(); i += 3) {
        for (int32_t r : Rail::getAll_StartEnd(points[i], points[i + 1], points[i + 2])) {
            // Once a piece has its new section it no longer matches, so reaching it again from its
            // other end does not use up a second number.
            if (std::find(oldHS.begin(), oldHS.end(), Rail::m_iHS[at(ix(r))]) == oldHS.end()) continue;
            const int32_t h = add();
            if (h >= 0) Rail::spreadHeisoku(r, h);
        }
    }
    for (int32_t h : oldHS) {
        // A section still held by a train or a rail survives reclaim and has its signals rebuilt;
        // for a freed one renewsi returns at once.
        reclaim(h);
        renewsi(h);
    }
    // Comes last because these checks divide and merge by section number, and the pieces must have
    // their final ones by then.
    for (size_t i = 0; i + 2 < points.size(); i += 3)
        checkSignalAntennaHeisoku(points[i], points[i + 1], points[i + 2]);
    return removed;
}
