/*
 * Keeps platforms as parallel record columns for station, number, timetable and two end
 * references. The geometry lives in FoBuild pieces that name their platform, so length, value and
 * position queries go there, while adding or removing a piece here can also create or free the
 * platform around it. getRI turns a stored end into a directed rail reference, and searchFoBuild
 * matches such references to find the next platform. While a batch is held, that search reads an
 * index built once, so tracks, platforms and ends must stay unchanged until the last batch closes.
 */
#include "stations/Form.h"

#include <algorithm>
#include <cstring>

#include "rail/Rail.h"
#include "stations/DiaCode.h"
#include "stations/FoBuild.h"
#include "stations/Station.h"

std::vector<int16_t> Form::m_st;
std::vector<int8_t> Form::m_no;
std::vector<int8_t> Form::m_DD;
std::vector<int16_t> Form::m_afb;

RecordTable& Form::table() {
    static RecordTable t = [] {
        RecordTable r(m_st, 1, 0, RecordTable::FreeRule::Equals, int16_t{-1}, int16_t{-1});
        r.column(m_no).column(m_DD, kSlots, DiaCode::kShortStop).column(m_afb, 2, int16_t{-1});
        return r;
    }();
    return t;
}

void Form::init_ary() {
    // With both ends of each platform unset, getRI returns -1 and searchFoBuild finds no neighbour
    // until setFB has been called again.
    m_afb.assign(m_st.size() * 2, -1);
    table().rescan();
}

int32_t Form::add(int32_t st) {
    if (st < 0) return -1;
    // The new number is one above the station's highest, so gaps stay open: platforms 1, 2 and 4
    // lead to 5, and a first platform gets 1.
    int32_t no = 0;
    table().forEachValid([&](int32_t i) {
        if (m_st[i] == st) no = std::max<int32_t>(no, m_no[i]);
    });
    const int32_t n = table().allocate();
    if (n < 0) return -1;
    m_st[n] = static_cast<int16_t>(st);
    m_no[n] = static_cast<int8_t>(no + 1);
    int8_t* dd = m_DD.data() + static_cast<size_t>(n) * kSlots;
    // Night: stop until 03:50, where the day's first departure is marked;
    // then short stops all day.
    std::fill_n(dd, 23, DiaCode::kStop);
    // Slot 23 begins 23 x 10 = 230 minutes after midnight, which is 03:50.
    dd[23] = DiaCode::kStop | DiaCode::kDeparture;
    std::fill_n(dd + 24, kSlots - 24, DiaCode::kShortStop);
    m_afb[2 * static_cast<size_t>(n)] = -1;
    m_afb[2 * static_cast<size_t>(n) + 1] = -1;
    return n;
}

// The piece joins platform fo if that is valid, else a platform found at its from-point, then one
// at its to-point; only when all three fail is a new one made for st. A piece that joins an
// existing platform takes on that platform's station, whatever st says.
int32_t Form::addFoBuild(bool yard, int32_t st, int32_t fo, int32_t ri, int32_t fz, int32_t fy, int32_t fx,
                         int32_t tz, int32_t ty, int32_t tx, int32_t gym) {
    if (st < 0) return -1;
    if (!isValid(fo)) {
        fo = FoBuild::searchFoIndex(fz, fy, fx);
        if (fo < 0) fo = FoBuild::searchFoIndex(tz, ty, tx);
    }
    const bool fresh = fo < 0;
    if (fresh) fo = add(st);
    if (fo < 0) return -1;
    const int32_t n = FoBuild::add(yard, fo, ri, fz, fy, fx, tz, ty, tx, gym);
    // A platform made for a piece that could not be laid would have no piece.
    if (n < 0 && fresh) remove(fo);
    return n;
}

int32_t Form::remove(int32_t n) {
    if (!isValid(n)) return -1;
    const int32_t st = m_st[n];
    // The hook runs before the row is freed, so a listener can still read the platform's station
    // and timetable.
    if (Station::links.formRemoved) Station::links.formRemoved(n);
    table().remove(n);
    m_afb[2 * static_cast<size_t>(n)] = -1;
    m_afb[2 * static_cast<size_t>(n) + 1] = -1;
    return st;
}

int32_t Form::removeFoBuild(int32_t fz, int32_t fy, int32_t fx, int32_t tz, int32_t ty, int32_t tx) {
    const int32_t r = FoBuild::remove(fz, fy, fx, tz, ty, tx);
    // When kRev is set, the low 14 bits name a platform to free as well: 0x4005 removes platform
    // 5. The sign test must come first, since -1 has every bit set and would pass the kRev test.
    if (r >= 0 && (r & kRev)) remove(r & 0x3FFF);
    return r;
}

int32_t Form::removeFoBuild_rail(int32_t ri) {
    const int32_t r = FoBuild::remove_rail(ri);
    if (r >= 0 && (r & kRev)) remove(r & 0x3FFF);
    return r;
}

int32_t Form::remove_rail(int32_t ri) {
    const int32_t piece = FoBuild::searchIndex_rail(ri);
    if (piece < 0) return -1;
    // Read the station before removing the piece; once the platform is freed, getSt would give -1.
    const int32_t st = getSt(FoBuild::m_fo[piece]);
    const int32_t r = FoBuild::remove(piece);
    if (r >= 0 && (r & kRev)) remove(r & 0x3FFF);
    return st;
}

int32_t Form::getDD(int32_t n, int32_t t) {
    if (!isValid(n) || t < 0 || t >= kSlots) return 2;
    return m_DD[static_cast<size_t>(n) * kSlots + t];
}

// buf needs room for kSlots bytes and is left untouched when n is invalid.
void Form::copyDia(int32_t n, int8_t* buf) {
    if (isValid(n)) std::memcpy(buf, m_DD.data() + static_cast<size_t>(n) * kSlots, kSlots);
}

void Form::pasteDia(int32_t n, const int8_t* buf) {
    if (isValid(n)) std::memcpy(m_DD.data() + static_cast<size_t>(n) * kSlots, buf, kSlots);
}

int32_t Form::getFB(int32_t n, int32_t i) {
    if (!isValid(n) || (i != 0 && i != 1)) return -1;
    return m_afb[2 * static_cast<size_t>(n) + i];
}

void Form::setFB(int32_t n, int32_t i, int32_t v) {
    // The largest reference, 0x3FFF + 0x4000 = 0x7FFF, still fits a positive int16_t, so it can't
    // be confused with -1.
    if (isValid(n) && (i == 0 || i == 1)) m_afb[2 * static_cast<size_t>(n) + i] = static_cast<int16_t>(v);
}

// The sense is taken from the geometry rather than from the piece's own
// orientation, so that it stays right after the segment under the piece was
// split, reversed or is longer than the piece.
int32_t Form::getRI(int32_t n, int32_t i) {
    const int32_t fb = getFB(n, i);
    if (fb < 0) return -1;
    const int32_t p = fb & 0x3FFF;
    if (!FoBuild::isValid(p)) return -1;
    const int32_t ri = FoBuild::m_ri[p];
    if (!Rail::isValid(ri)) return -1;
    // The vector v runs from the outer end towards the piece's other end, that is, into the
    // platform.
    const bool outerIsTo = (fb & kRev) != 0;
    const int64_t vy = outerIsTo ? int64_t{FoBuild::m_fy[p]} - FoBuild::m_ty[p]
                                 : int64_t{FoBuild::m_ty[p]} - FoBuild::m_fy[p];
    const int64_t vx = outerIsTo ? int64_t{FoBuild::m_fx[p]} - FoBuild::m_tx[p]
                                 : int64_t{FoBuild::m_tx[p]} - FoBuild::m_fx[p];
    const int64_t sy = int64_t{Rail::m_iTY[ri]} - Rail::m_iFY[ri],
                  sx = int64_t{Rail::m_iTX[ri]} - Rail::m_iFX[ri];
    // A negative dot product means the rail runs against v. For a piece from x 0 to 100 whose
    // outer end is the to-point, vx is -100; on a rail with sx 300 the product is -30000, so the
    // reversed reference is returned.
    return vy * sy + vx * sx >= 0 ? ri : ri | Rail::kRev;
}

std::vector<int32_t> Form::getRZYX(int32_t n) {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < 2; ++i) {
        const std::vector<int32_t> p = FoBuild::getRZYX(getFB(n, i));
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

int32_t Form::getLength(int32_t n) {
    return FoBuild::getFormTotalLength(n);
}
int64_t Form::getLength_um(int32_t n) {
    return FoBuild::getFormTotalLength_um(n);
}
int64_t Form::getValue(int32_t n, int32_t ym) {
    return FoBuild::getValue_fi(n, ym);
}
int32_t Form::getGYM(int32_t n) {
    return FoBuild::getGYM_fi(n);
}

int64_t Form::getValue_si(int32_t st, int32_t ym) {
    int64_t v = 0;
    FoBuild::table().forEachValid([&](int32_t i) {
        if (getSt(FoBuild::m_fo[i]) == st) v += FoBuild::getValue(i, ym);
    });
    return v;
}

int32_t Form::getGYM_si(int32_t st) {
    // A station without pieces keeps this maximum, which lets Station::getGYM take a plain minimum
    // with the buildings' month.
    int32_t g = 2147483647;
    FoBuild::table().forEachValid([&](int32_t i) {
        if (getSt(FoBuild::m_fo[i]) == st) g = std::min<int32_t>(g, FoBuild::m_gym[i]);
    });
    return g;
}

// Only the rails under the two end pieces are compared, not those under pieces between them.
// Masking both sides makes the direction of ri irrelevant.
bool Form::isUseRail(int32_t n, int32_t ri) {
    for (int32_t i = 0; i < 2; ++i) {
        const int32_t r = getRI(n, i);
        if (r >= 0 && (r & 0x3FFF) == (ri & 0x3FFF)) return true;
    }
    return false;
}

namespace {

// The platforms' ends by the rail reference that points into them, each
// reference's entries in the order of the plain search: highest platform
// first, end 0 before end 1.
struct EndIndex {
    struct End {
        int32_t f;     // platform
        int32_t other; // its other end piece (getFB)
    };
    std::vector<uint32_t> first; // by reference, kRefs + 1 entries
    std::vector<End> ends;
};
constexpr int32_t kRefs = 2 * Form::kRev;

int32_t g_endBatches = 0;
bool g_endIndexBuilt = false;
EndIndex g_endIndex;
std::vector<uint32_t> g_endNext; // placing cursors, kept for their room

void buildEndIndex() {
    static std::vector<std::pair<int32_t, EndIndex::End>> all; // kept for its room
    all.clear();
    for (int32_t f = Form::size() - 1; f >= 0; --f) {
        if (!Form::isValid(f)) continue;
        for (int32_t i = 0; i < 2; ++i) {
            const int32_t r = Form::getRI(f, i);
            // Each end is filed under its own reference but stores the opposite end, since that is
            // what searchFoBuild returns.
            if (r >= 0 && r < kRefs) all.push_back({r, {f, Form::getFB(f, 1 - i)}});
        }
    }
    // Placed by counting, which keeps the gathering order within a
    // reference as a stable sort would, in one pass instead of a sort.
    EndIndex& x = g_endIndex;
    // Counts go one place up, so after summing, reference r owns the range first[r] to first[r +
    // 1]. Two entries for reference 0 and one for 2 give 0, 2, 0, 1, then 0, 2, 2, 3; reference 1
    // is empty.
    x.first.assign(static_cast<size_t>(kRefs) + 1, 0);
    for (const auto& e : all)
        ++x.first[static_cast<size_t>(e.first) + 1];
    for (size_t r = 0; r < static_cast<size_t>(kRefs); ++r)
        x.first[r + 1] += x.first[r];
    x.ends.resize(all.size());
    std::vector<uint32_t>& next = g_endNext;
    // The cursors advance on a copy, because first must keep the range starts for the lookups.
    next.assign(x.first.begin(), x.first.end() - 1);
    for (const auto& e : all)
        x.ends[next[static_cast<size_t>(e.first)]++] = e.second;
    g_endIndexBuilt = true;
}

} // namespace

void Form::openEndBatch() {
    ++g_endBatches;
}

void Form::closeEndBatch() {
    // Nested batches share one index, which is dropped only when the outermost closes. A close
    // without an open is ignored.
    if (g_endBatches > 0 && --g_endBatches == 0) g_endIndexBuilt = false;
}

int32_t Form::searchFoBuild(int32_t rib, int32_t n) {
    if (rib < 0) return -1;
    // The other platform's end must point the opposite way along the same rail, hence the flipped
    // direction bit. Platform n is skipped so that it can't find itself.
    const int32_t want = rib ^ Rail::kRev;
    if (g_endBatches > 0) {
        if (!g_endIndexBuilt) buildEndIndex();
        if (want >= kRefs) return -1;
        const EndIndex& x = g_endIndex;
        for (uint32_t k = x.first[static_cast<size_t>(want)]; k < x.first[static_cast<size_t>(want) + 1]; ++k)
            if (x.ends[k].f != n) return x.ends[k].other;
        return -1;
    }
    // This scan must keep the same order as buildEndIndex, or results would differ inside and
    // outside a batch when several ends share a reference.
    for (int32_t f = size() - 1; f >= 0; --f) {
        if (f == n || !isValid(f)) continue;
        for (int32_t i = 0; i < 2; ++i)
            if (getRI(f, i) == want) return getFB(f, 1 - i);
    }
    return -1;
}

int32_t Form::searchIndex_rib(int32_t rib, int32_t n) {
    const int32_t fb = searchFoBuild(rib, n);
    return fb < 0 ? -1 : FoBuild::getFI(fb);
}

int32_t Form::searchIndex_ri(int32_t ri) {
    return FoBuild::getFo(FoBuild::searchIndex_ri(ri));
}

int32_t Form::searchIndex(int32_t z, int32_t y, int32_t x) {
    return FoBuild::searchFoIndex(z, y, x);
}

std::vector<int32_t> Form::searchIndex(int32_t y, int32_t x) {
    return FoBuild::searchFoIndex(y, x);
}

std::vector<int32_t> Form::searchFoBuild_Station(int32_t st) {
    const int32_t s = size();
    // Only the pieces of the station's lowest-numbered valid record are returned, not those of its
    // other platforms.
    for (int32_t i = 0; i < s; ++i)
        if (isValid(i) && m_st[i] == st) return FoBuild::getAll_Form(i);
    return {};
}
