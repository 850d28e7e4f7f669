/*
 * Keeps the counters, points, land levels and journey slots of the blocks in flat arrays, together
 * with a list of the blocks the hourly decay has to visit. Changing a counter or a point wakes its
 * block, which queues it once; live() merges the queue into the ordered list, and restore() decays
 * the listed blocks and drops the dead ones. Code that fills the arrays in place must call
 * renewLive afterwards, because the staleness check compares sizes and addresses, not contents.
 */
#include "land/Block.h"

#include <algorithm>
#include <new>
#include <utility>

#include "game/Sub.h"
#include "runtime/KzJLib_packing.h"

std::vector<int16_t> Block::m_sw;
std::vector<int16_t> Block::m_swaValue;
std::vector<int16_t> Block::m_swLV;
std::vector<int16_t> Block::m_swaDH;
std::vector<int16_t> Block::m_swaDO;
std::vector<int8_t> Block::m_sb;
std::vector<int8_t> Block::m_sbC;
std::vector<int16_t> Block::m_swC;
std::vector<int16_t> Block::m_swLVC;
std::vector<int32_t> Block::m_live;
std::vector<int32_t> Block::m_liveNew;
std::vector<uint64_t> Block::m_inLive;
size_t Block::m_liveExtent = 0;
bool Block::m_liveStale = true;
bool Block::m_liveAll = false;

namespace {
// What the list was built over: arrays swapped in from elsewhere (a load that
// was undone, a test's fixture) make it stale.
const int16_t* s_liveSw = nullptr;
const int16_t* s_liveValue = nullptr;
} // namespace

namespace {
// clear() would keep the capacity; swapping with an empty vector gives the memory back.
template <class V> void drop(V& v) {
    V().swap(v);
}
// Clamps before narrowing: 40000 is stored as 32767, where a bare cast would give a negative
// count.
int16_t saturate16(int32_t v) {
    return static_cast<int16_t>(std::clamp<int32_t>(v, -32768, 32767));
}
} // namespace

bool Block::init(int32_t n) {
    // The old arrays go before the new ones are allocated, so both sets never have to fit in
    // memory at once.
    drop(m_sw);
    drop(m_swaValue);
    drop(m_swLV);
    drop(m_swaDH);
    drop(m_swaDO);
    drop(m_sb);
    if (n < 0) n = 0;
    try {
        const size_t s = static_cast<size_t>(n);
        m_sw.assign(s * 4, 0);
        m_swaValue.assign(s * 2, 0);
        m_swLV.assign(s, 0);
        m_swaDH.resize(s * kSlots);
        m_swaDO.resize(s * kSlots);
        m_sb.resize(s * 2);
    } catch (const std::bad_alloc&) {
        drop(m_sw);
        drop(m_swaValue);
        drop(m_swLV);
        drop(m_swaDH);
        drop(m_swaDO);
        drop(m_sb);
        // Brings the list, its bits and its extent down to the now empty arrays.
        renewLive();
        return false;
    }
    // resize filled the journey slots with 0, which counts as a journey; init_d turns them into
    // -1, the empty mark.
    init_d();
    // The counters start at 0, so every block lives until the first hour.
    std::vector<int32_t>().swap(m_live);
    m_liveNew.clear();
    // With every bit set, wake queues nothing while m_liveAll stands, so live() can write out
    // 0..n-1 without duplicates.
    m_inLive.assign((static_cast<size_t>(n) + 63) / 64, ~uint64_t{0});
    m_liveExtent = static_cast<size_t>(n);
    s_liveSw = m_sw.data();
    s_liveValue = m_swaValue.data();
    m_liveStale = false;
    m_liveAll = true;
    return true;
}

void Block::init_d() {
    std::fill(m_swaDH.begin(), m_swaDH.end(), int16_t{-1});
    std::fill(m_swaDO.begin(), m_swaDO.end(), int16_t{-1});
    std::fill(m_sb.begin(), m_sb.end(), int8_t{0});
}

int32_t Block::index(int32_t by, int32_t bx) {
    if (by < 0 || bx < 0 || by >= Sub::m_iBY || bx >= Sub::m_iBX) return -1;
    const int32_t n = by * Sub::m_iBX + bx;
    return n < size() ? n : -1;
}

// n is not checked here and must be a valid index; the (by, bx) forms filter out the -1 of index()
// first.
void Block::set(int32_t n, Counter c, int32_t v) {
    m_sw[static_cast<size_t>(n) * 4 + c] = saturate16(v);
    wake(n);
}

namespace {
// The smallest count that all three arrays can serve, so that isDead never reads past the end when
// one was resized alone.
size_t liveExtent() {
    return std::min(
        {static_cast<size_t>(Block::size()), Block::m_sw.size() / 4, Block::m_swaValue.size() / 2});
}
// Whether the list (or the every-block mark) was made over the arrays as
// they are.
bool liveCurrent(size_t n) {
    return !Block::m_liveStale && Block::m_liveExtent == n && s_liveSw == Block::m_sw.data() &&
           s_liveValue == Block::m_swaValue.data();
}
} // namespace

void Block::renewLive() {
    const size_t n = liveExtent();
    // Afresh, so that a list once of every block does not keep its room.
    std::vector<int32_t> live;
    m_liveNew.clear();
    m_inLive.assign((n + 63) / 64, 0);
    m_liveExtent = n;
    for (size_t i = 0; i < n; ++i)
        if (!isDead(static_cast<int32_t>(i))) {
            // Block 70 is bit 6 of word 1.
            m_inLive[i >> 6] |= uint64_t{1} << (i & 63);
            live.push_back(static_cast<int32_t>(i));
        }
    m_live.swap(live);
    m_liveAll = false;
    s_liveSw = m_sw.data();
    s_liveValue = m_swaValue.data();
    m_liveStale = false;
}

const std::vector<int32_t>& Block::live() {
    const size_t n = liveExtent();
    if (!liveCurrent(n)) {
        renewLive();
        return m_live;
    }
    if (m_liveAll) {
        // The list of a new table is written out only now, when someone asks for it.
        m_live.resize(n);
        for (size_t i = 0; i < n; ++i)
            m_live[i] = static_cast<int32_t>(i);
        m_liveNew.clear();
        m_liveAll = false;
    }
    if (!m_liveNew.empty()) {
        // Blocks are queued in the order they woke. Only these few are sorted, then merged with
        // the part already in order. The bits in m_inLive keep a block from standing in both
        // parts.
        std::sort(m_liveNew.begin(), m_liveNew.end());
        const size_t mid = m_live.size();
        m_live.insert(m_live.end(), m_liveNew.begin(), m_liveNew.end());
        std::inplace_merge(m_live.begin(), m_live.begin() + static_cast<std::ptrdiff_t>(mid), m_live.end());
        m_liveNew.clear();
    }
    return m_live;
}

void Block::restore() {
    // Only the live blocks: a dead one would decay to itself. Those the
    // decay leaves dead leave the list.
    const size_t n = liveExtent();
    bool all = m_liveAll && liveCurrent(n);
    // The call to live() also renews a stale list and merges the woken blocks, so the loop further
    // down can walk m_live directly.
    if (!all) all = n > 0 && live().size() == n;
    if (all) {
        // Every block (a new map's first hour): one flat pass the compiler
        // can vectorise, counters 2j and 2j + 1 by points j, then the list
        // afresh.
        const size_t pairs = n * 2;
        int16_t* __restrict c = m_sw.data();
        const int16_t* __restrict p = m_swaValue.data();
        for (size_t j = 0; j < pairs; ++j) {
            // Points of 64 give d = 3, so a counter of 320 falls to 320 - 10 - 3 = 307. With no
            // points d is 1: a counter of 0 falls to -1 and stays there, since -1 >> 5 is -1. That
            // resting value is what isDead looks for. The results fit int16 at the upper end, and
            // the floor of -1 holds the lower.
            const int32_t d = (p[j] >> 5) + 1;
            const int32_t a = c[2 * j] - (c[2 * j] >> 5) - d;
            const int32_t b = c[2 * j + 1] - (c[2 * j + 1] >> 5) - d;
            c[2 * j] = static_cast<int16_t>(std::max(a, -1));
            c[2 * j + 1] = static_cast<int16_t>(std::max(b, -1));
        }
        renewLive();
        return;
    }
    int16_t* c = m_sw.data();
    const int16_t* p = m_swaValue.data();
    size_t kept = 0;
    for (const int32_t b : m_live) {
        const size_t i = static_cast<size_t>(b);
        for (size_t j = 0; j < 2; ++j) {
            // The same decay as in the flat pass; the two must stay alike. j = 0 takes the house
            // points for HIn and HOut, j = 1 the office points for OIn and OOut.
            const int32_t d = (p[2 * i + j] >> 5) + 1;
            int16_t* k = c + 4 * i + 2 * j;
            const int32_t a = k[0] - (k[0] >> 5) - d;
            const int32_t e = k[1] - (k[1] >> 5) - d;
            k[0] = static_cast<int16_t>(std::max(a, -1));
            k[1] = static_cast<int16_t>(std::max(e, -1));
        }
        // The bit must go together with the list entry, or wake would take the block for listed
        // and never queue it again. The survivors move forward in place, which is sound because
        // kept never passes the entry being read.
        if (isDead(b))
            m_inLive[i >> 6] &= ~(uint64_t{1} << (i & 63));
        else
            m_live[kept++] = b;
    }
    m_live.resize(kept);
}

void Block::addHP(int32_t n, int32_t a) {
    if (!isValid(n)) return;
    m_swaValue[static_cast<size_t>(n) * 2] = saturate16(getHP(n) + a);
    wake(n);
}
void Block::addOP(int32_t n, int32_t a) {
    if (!isValid(n)) return;
    m_swaValue[static_cast<size_t>(n) * 2 + 1] = saturate16(getOP(n) + a);
    wake(n);
}

// An even level above the cap becomes 960 and an odd one 961, so 1000 is stored as 960 and 1001 as
// 961. A negative level becomes 0.
void Block::setLandValue(int32_t n, int32_t v) {
    if (!isValid(n)) return;
    // The cap keeps the recheck flag (bit 0) as it was.
    if (v > kMaxLevel) v = (kMaxLevel - 1) | (v & 1);
    if (v < 0) v = 0;
    m_swLV[static_cast<size_t>(n)] = static_cast<int16_t>(v);
}

// On an empty slot the cursor stays put, so a following setDestination fills that same slot. Past
// slot 7 it wraps to 0.
int32_t Block::getDestination(int32_t n, int32_t t) {
    const size_t ci = static_cast<size_t>(n) * 2 + (t == 0 ? 0 : 1);
    const std::vector<int16_t>& a = t == 0 ? m_swaDH : m_swaDO;
    const int32_t c = m_sb[ci];
    const int32_t v = a[static_cast<size_t>(n) * kSlots + c];
    if (v >= 0) m_sb[ci] = static_cast<int8_t>((c + 1) & 7);
    return v;
}

// Overwrites the slot under the cursor whatever it holds. A journey moves the cursor on by two and
// an empty mark by one: from slot 6, storing 12 leaves it at 0, storing -1 at 7.
void Block::setDestination(int32_t n, int32_t t, int32_t d) {
    const size_t ci = static_cast<size_t>(n) * 2 + (t == 0 ? 0 : 1);
    std::vector<int16_t>& a = t == 0 ? m_swaDH : m_swaDO;
    int32_t c = m_sb[ci];
    a[static_cast<size_t>(n) * kSlots + c] = static_cast<int16_t>(d);
    c = (c + 1) & 7;
    if (d >= 0) c = (c + 1) & 7;
    m_sb[ci] = static_cast<int8_t>(c);
}

namespace {
// Does not touch the cursor. A negative n is what index() gives outside the map.
void addFirstFree(std::vector<int16_t>& a, int32_t n, int32_t d) {
    if (n < 0) return;
    for (size_t i = 0; i < Block::kSlots; ++i) {
        int16_t& s = a[static_cast<size_t>(n) * Block::kSlots + i];
        if (s < 0) {
            s = static_cast<int16_t>(d);
            return;
        }
    }
}
} // namespace

void Block::addDestinationH(int32_t by, int32_t bx, int32_t d) {
    addFirstFree(m_swaDH, index(by, bx), d);
}
void Block::addDestinationO(int32_t by, int32_t bx, int32_t d) {
    addFirstFree(m_swaDO, index(by, bx), d);
}

// Scans the slots of every block, so the cost grows with the map. The emptied slots can be filled
// again by addFirstFree.
void Block::eraseDestiantion(int32_t d) {
    if (d < 0) return; // empty and cool-down marks are not journeys
    const int16_t v = static_cast<int16_t>(d);
    std::replace(m_swaDH.begin(), m_swaDH.end(), v, int16_t{-1});
    std::replace(m_swaDO.begin(), m_swaDO.end(), v, int16_t{-1});
}

// Points and journey slots are not packed here, and decompress leaves them as they are.
void Block::compress() {
    m_sbC = KzJLib::compressSB(m_sb);
    m_swC = KzJLib::compressSW(m_sw);
    m_swLVC = KzJLib::compressSW(m_swLV);
}

bool Block::decompress() {
    // The expected sizes come from the live arrays, so init must already have run for the block
    // count of the data.
    auto sb = KzJLib::decompressSB(m_sbC, m_sb.size());
    auto sw = KzJLib::decompressSW(m_swC, m_sw.size());
    auto lv = KzJLib::decompressSW(m_swLVC, m_swLV.size());
    freeCompressArea();
    // All three results are checked before the first is moved in, so a failure cannot leave a mix
    // of old and new arrays.
    if (!sb || !sw || !lv || sb->size() != m_sb.size() || sw->size() != m_sw.size() ||
        lv->size() != m_swLV.size())
        return false;
    m_sb = std::move(*sb);
    m_sw = std::move(*sw);
    m_swLV = std::move(*lv);
    // Cursors index the eight slots directly; a loaded 9 becomes 1.
    for (int8_t& c : m_sb)
        c = static_cast<int8_t>(c & 7);
    for (size_t n = 0; n < m_swLV.size(); ++n)
        setLandValue(static_cast<int32_t>(n), m_swLV[n]);
    // Deadness is judged by the points as they stand now; points added later through addHP or
    // addOP wake their block themselves.
    renewLive();
    return true;
}

void Block::freeCompressArea() {
    drop(m_sbC);
    drop(m_swC);
    drop(m_swLVC);
}
