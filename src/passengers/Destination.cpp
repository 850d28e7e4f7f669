/*
 * Keeps journeys as rows of two parallel columns, end points in m_swaP and transfer chains in
 * m_swaT, and answers questions about them mostly by passing the chain's transfer index on to
 * Transfer. Beside the columns stand a lookup by end points and a use count per transfer, both
 * derived and built on first need by ensureBuilt. add, remove and isUseTransfer(tn) rely on the
 * two, and resize, rescan and decompress mark them stale. Other code that rewrites the columns has
 * to call rescan afterwards, or lookups and counts describe the old rows.
 */
#include "passengers/Destination.h"

#include <algorithm>

#include "game/Sub.h"
#include "land/Block.h"
#include "land/Map.h"
#include "base/DedupIndex.h"
#include "passengers/Transfer.h"
#include "runtime/KzJLib.h"

std::vector<int16_t> Destination::m_swaP;
std::vector<int16_t> Destination::m_swaT;
std::vector<int16_t> Destination::m_swaC;
// isFull refuses a lowest free slot at or above this, so 32768 leaves 32767 as the highest index.
// MainCanvas::setPassengerLimits lowers it to 7000 on some maps.
int32_t Destination::m_max = 32768;

namespace {
DedupIndex s_index;
// How many valid journeys name each transfer.
std::vector<int32_t> s_transferUse;
bool s_built = false;

size_t at(int32_t n, int32_t i) {
    return static_cast<size_t>(n) * Destination::kTransfers + static_cast<size_t>(i);
}

uint64_t keyOf(int32_t n) {
    const size_t a = static_cast<size_t>(n) * 4;
    return DedupIndex::key(Destination::m_swaP[a], Destination::m_swaP[a + 1], Destination::m_swaP[a + 2],
                           Destination::m_swaP[a + 3]);
}

// The chain ends at the first negative entry: 4, 9, -1 gives 2, eight filled entries give 8 and a
// free slot gives 0.
int32_t transfers(int32_t n) {
    int32_t i = 0;
    while (i < Destination::kTransfers && Destination::m_swaT[at(n, i)] >= 0)
        ++i;
    return i;
}

void countTransfers(int32_t n, int32_t by) {
    for (int32_t i = 0; i < transfers(n); ++i) {
        const size_t t = static_cast<size_t>(Destination::m_swaT[at(n, i)]);
        // Transfers made after the build can have indices past the end of the counts, so the list
        // grows on demand.
        if (t >= s_transferUse.size()) s_transferUse.resize(t + 1, 0);
        s_transferUse[t] += by;
    }
}

void ensureBuilt() {
    if (s_built) return;
    s_index.clear();
    s_transferUse.assign(static_cast<size_t>(Transfer::size()), 0);
    // Counts directly rather than through add, since s_built is still false here.
    Destination::table().forEachValid([](int32_t n) {
        s_index.insert(keyOf(n), n);
        countTransfers(n, 1);
    });
    s_built = true;
}

// Clears every block slot that holds one of the journeys, in one pass.
void eraseFromBlocks(const std::vector<int32_t>& ds) {
    if (ds.empty()) return;
    if (ds.size() == 1) {
        Block::eraseDestiantion(ds[0]);
        return;
    }
    // One flag per journey lets a single sweep over both slot columns clear any number of
    // journeys, instead of one sweep for each.
    std::vector<uint8_t> gone(static_cast<size_t>(Destination::size()), 0);
    for (int32_t d : ds)
        if (d >= 0 && static_cast<size_t>(d) < gone.size()) gone[static_cast<size_t>(d)] = 1;
    for (auto* a : {&Block::m_swaDH, &Block::m_swaDO})
        for (auto& v : *a)
            if (v >= 0 && static_cast<size_t>(v) < gone.size() && gone[static_cast<size_t>(v)]) v = -1;
}
} // namespace

RecordTable& Destination::table() {
    static RecordTable t = [] {
        RecordTable r(m_swaT, kTransfers, 0, RecordTable::FreeRule::Negative, int16_t{-1}, int16_t{-1});
        r.column(m_swaP, 4).sizeFrom(m_swaP, 4);
        return r;
    }();
    return t;
}

void Destination::resize(int32_t n) {
    table().resize(n);
    freeCompressArea();
    s_built = false;
}

void Destination::rescan() {
    table().rescan();
    s_built = false;
}

int32_t Destination::add(int32_t fgy, int32_t fgx, int32_t tgy, int32_t tgx, const std::vector<int32_t>& ta) {
    if (ta.size() > static_cast<size_t>(kTransfers)) return -1;
    ensureBuilt();
    // Narrowed before the key is made, so that key and comparison use the same values the column
    // stores.
    const int16_t p[4] = {static_cast<int16_t>(fgy), static_cast<int16_t>(fgx), static_cast<int16_t>(tgy),
                          static_cast<int16_t>(tgx)};
    const uint64_t k = DedupIndex::key(p[0], p[1], p[2], p[3]);
    for (int32_t n : s_index.candidates(k)) {
        if (!std::equal(p, p + 4, m_swaP.begin() + static_cast<ptrdiff_t>(n) * 4)) continue;
        // Only the given transfers are compared: a request for 4, 9 also finds a stored 4, 9, 12,
        // and an empty list matches any journey with these end points.
        bool same = true;
        for (size_t i = 0; i < ta.size() && same; ++i)
            same = m_swaT[at(n, static_cast<int32_t>(i))] == ta[i];
        if (same) return n;
    }
    // -2 is kept apart from the -1 for too long a chain: createDestination, when forced, frees a
    // journey and tries again only on -2.
    if (isFull()) return -2;
    const int32_t n = table().allocate();
    if (n < 0) return -2;
    std::copy(p, p + 4, m_swaP.begin() + static_cast<ptrdiff_t>(n) * 4);
    // The -1 entries behind the chain are what ends it; a value left from an earlier journey would
    // be read as a further transfer.
    for (int32_t i = 0; i < kTransfers; ++i)
        m_swaT[at(n, i)] = -1;
    for (size_t i = 0; i < ta.size(); ++i)
        m_swaT[at(n, static_cast<int32_t>(i))] = static_cast<int16_t>(ta[i]);
    // With an empty ta the first transfer stays negative, so the slot still counts as free and
    // must not enter the index or the counts.
    if (isValid(n)) {
        s_index.insert(k, n);
        countTransfers(n, 1);
    }
    return n;
}

void Destination::remove(int32_t n) {
    if (!isValid(n)) return;
    ensureBuilt();
    // Key and transfers are read from the row itself, so both must be taken out before the table
    // frees it.
    s_index.erase(keyOf(n), n);
    countTransfers(n, -1);
    table().remove(n);
}

void Destination::del(int32_t n) {
    if (!isValid(n)) return;
    // The chain is copied first because the row is free after remove, and remove must come before
    // the use test, or this journey's own count would keep its transfers alive. Block slots naming
    // n are left for the caller to clear.
    std::vector<int32_t> ta;
    for (int32_t i = 0; i < transfers(n); ++i)
        ta.push_back(m_swaT[at(n, i)]);
    remove(n);
    for (int32_t t : ta)
        if (Transfer::isValid(t) && !isUseTransfer(t) && !Transfer::isPinned(t)) Transfer::del(t);
}

bool Destination::removeTransfer(int32_t tn) {
    if (isUseTransfer(tn)) return false;
    Transfer::remove(tn);
    return true;
}

std::vector<int32_t> Destination::remove_Transfer(const std::vector<int32_t>& ta) {
    std::vector<int32_t> out;
    if (ta.empty()) return out;
    // The journeys are collected first, so that none is deleted while the table is being walked.
    table().forEachValid([&](int32_t n) {
        if (isUseTransfer(n, ta)) out.push_back(n);
    });
    for (int32_t n : out)
        del(n);
    eraseFromBlocks(out);
    return out;
}

bool Destination::isUseTransfer(int32_t tn) {
    ensureBuilt();
    return tn >= 0 && static_cast<size_t>(tn) < s_transferUse.size() &&
           s_transferUse[static_cast<size_t>(tn)] > 0;
}

bool Destination::isUseTransfer(int32_t n, int32_t tn) {
    if (!isValid(n)) return false;
    // The search stops at the chain's end, so a negative tn never matches the filler entries.
    for (int32_t i = 0; i < transfers(n); ++i)
        if (m_swaT[at(n, i)] == tn) return true;
    return false;
}

bool Destination::isUseTransfer(int32_t n, const std::vector<int32_t>& ta) {
    for (int32_t t : ta)
        if (isUseTransfer(n, t)) return true;
    return false;
}

int32_t Destination::getTIEnd(int32_t n) {
    if (!isValid(n)) return -1;
    const int32_t k = transfers(n);
    return k > 0 ? m_swaT[at(n, k - 1)] : -1;
}

int32_t Destination::countTI(int32_t n) {
    return isValid(n) ? transfers(n) : 0;
}
// This and the forwarding calls below do no checks of their own: getTI turns an invalid journey or
// an out-of-range dti into -1, and Transfer receives that.
int32_t Destination::getTransferTyp(int32_t n, int32_t dti) {
    return Transfer::getTyp(getTI(n, dti));
}
bool Destination::isTrain(int32_t n, int32_t dti) {
    return Transfer::isTrain(getTI(n, dti));
}
bool Destination::isWalk(int32_t n) {
    return Transfer::isWalk(getTI(n, 0));
}

int32_t Destination::getRoute(int32_t n, int32_t dti, int32_t tri) {
    return Transfer::getRI(getTI(n, dti), tri);
}
int32_t Destination::getRouteEnd(int32_t n, int32_t dti) {
    return Transfer::getRIEnd(getTI(n, dti));
}
int32_t Destination::getStationIndex(int32_t n, int32_t dti, int32_t tri) {
    return Transfer::getStation(getTI(n, dti), tri);
}
bool Destination::isEndRoute(int32_t n, int32_t dti, int32_t tri) {
    return Transfer::isEndRoute(getTI(n, dti), tri);
}
std::vector<int32_t> Destination::getRYX(int32_t n, int32_t dti, int32_t tri, int64_t ms) {
    return Transfer::getRYX(getTI(n, dti), tri, ms);
}
std::vector<float> Destination::getRYXf(int32_t n, int32_t dti, int32_t tri, int64_t ms) {
    return Transfer::getRYXf(getTI(n, dti), tri, ms);
}
float Destination::getAngle(int32_t n, int32_t dti, int32_t tri) {
    return Transfer::getAngle(getTI(n, dti), tri);
}
int32_t Destination::getScheduledSpeedRoute(int32_t n, int32_t dti, int32_t tri) {
    return Transfer::getScheduledSpeedRoute(getTI(n, dti), tri);
}
int32_t Destination::getRouteTYXAddress(int32_t n, int32_t dti, int32_t tri) {
    return Transfer::getRouteTYXAddress(getTI(n, dti), tri);
}
std::vector<int32_t> Destination::getRYXStart(int32_t n) {
    return Transfer::getRYXStart(getTI(n, 0));
}
std::vector<int32_t> Destination::getRYXEnd(int32_t n) {
    return Transfer::getRYXEnd(getTIEnd(n));
}

int32_t Destination::getTypeStart(int32_t n) {
    return isValid(n) ? Map::getTyp(getSY(n), getSX(n)) : -1;
}
int32_t Destination::getTypeEnd(int32_t n) {
    return isValid(n) ? Map::getTyp(getEY(n), getEX(n)) : -1;
}

// Appends to out, x first although the column stores y first: my 7, mx 12 gives "(12,7)". An
// invalid journey leaves out unchanged.
void Destination::getSXY(J_String& out, int32_t n) {
    if (!isValid(n)) return;
    out.op_AdditionAssignment("(")
        .appendInt(getSX(n))
        .op_AdditionAssignment(",")
        .appendInt(getSY(n))
        .op_AdditionAssignment(")");
}
void Destination::getEXY(J_String& out, int32_t n) {
    if (!isValid(n)) return;
    out.op_AdditionAssignment("(")
        .appendInt(getEX(n))
        .op_AdditionAssignment(",")
        .appendInt(getEY(n))
        .op_AdditionAssignment(")");
}

// No validity test: n must be within the table and i in 0 to 3. The division rounds down, so mesh
// 37 with blocks of 16 lies in block 2.
int32_t Destination::getPB(int32_t n, int32_t i) {
    return m_swaP[static_cast<size_t>(n) * 4 + static_cast<size_t>(i)] / (Map::m_bms > 0 ? Map::m_bms : 1);
}

int32_t Destination::getBI(int32_t n, int32_t i) {
    if (!isValid(n)) return -1;
    // Entries 2i and 2i + 1 are the y and x of one end. Block row 2, column 5 on a map 16 blocks
    // wide gives 2 * 16 + 5 = 37.
    return getPB(n, i * 2) * Sub::m_iBX + getPB(n, i * 2 + 1);
}

void Destination::renewBlockDestiantion() {
    table().forEachValid([](int32_t n) {
        const int32_t by = getPB(n, 0), bx = getPB(n, 1);
        if (Map::isHouse(getTypeStart(n)))
            Block::addDestinationH(by, bx, n);
        else
            Block::addDestinationO(by, bx, n);
    });
}

void Destination::compress() {
    m_swaC = KzJLib::compressSW(m_swaT);
}

bool Destination::decompress() {
    // The expected length comes from m_swaP, which must therefore be filled already: 400 entries
    // are 100 journeys and ask for 800 transfers. On a mismatch m_swaT and the packed data stay as
    // they were.
    const size_t want = static_cast<size_t>(m_swaP.size() / 4) * kTransfers;
    auto r = KzJLib::decompressSW(m_swaC, want);
    if (!r || r->size() != want) return false;
    m_swaT = std::move(*r);
    freeCompressArea();
    s_built = false;
    table().rescan();
    return true;
}

void Destination::freeCompressArea() {
    // Swapping with an empty temporary gives the memory back, where clear() would keep the
    // capacity.
    std::vector<int16_t>().swap(m_swaC);
}
