/*
 * Holds the road network as a graph of crossing records in parallel columns, finds a record by its
 * mesh and plans car routes over the links. Adding a crossing walks the roads leaving it and
 * stores the links found at both ends; releasing one cuts the links that point to it. Route
 * searches read only the stored links and costs, so these must be rescanned after the road map
 * changes. Mesh lookups share one sorted index, which is rebuilt on demand and must be dropped
 * when the columns are rewritten in place.
 */
#include "land/Crossing.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <functional>
#include <limits>
#include <queue>
#include <utility>

#include "land/Map.h"
#include "land/RoadMap.h"

std::vector<int16_t> Crossing::m_my, Crossing::m_mx;
std::vector<int16_t> Crossing::m_aNI, Crossing::m_aNT;

namespace {
// Records by mesh, each key with the lowest index holding it: the answer of
// a scan from the first record. Built on the first search after the
// columns changed other than through add and release.
struct MeshIndex {
    // At most one entry per mesh, so a binary search by key gives the answer directly.
    std::vector<std::pair<int64_t, int32_t>> e; // sorted by key
    bool built = false;
    bool shared = false; // some mesh is held by more than one record
    const int16_t* my = nullptr;
    const int16_t* mx = nullptr;
    size_t n = 0;
};
MeshIndex s_index;

// Shifting mx by 32768 maps the int16 range onto 0..65535, so two meshes within the columns' range
// never share a key: (2, 3) gives 131072 + 32771 = 163843.
int64_t meshKey(int32_t my, int32_t mx) {
    return int64_t{my} * 65536 + (mx + 32768);
}

bool inColumn(int32_t v) {
    return v >= -32768 && v <= 32767;
}

// Compares only the addresses and lengths of the columns. A value overwritten in place goes
// unnoticed here, so code that does this has to call dropIndex as well.
bool indexCurrent() {
    return s_index.built && s_index.my == Crossing::m_my.data() && s_index.mx == Crossing::m_mx.data() &&
           s_index.n == Crossing::m_my.size() && s_index.n == Crossing::m_mx.size();
}

void noteColumns() {
    s_index.my = Crossing::m_my.data();
    s_index.mx = Crossing::m_mx.data();
    s_index.n = Crossing::m_my.size();
}

void buildIndex() {
    auto& e = s_index.e;
    e.clear();
    const size_t s = std::min(Crossing::m_my.size(), Crossing::m_mx.size());
    for (size_t i = 0; i < s; ++i)
        if (Crossing::m_my[i] >= 0)
            e.emplace_back(meshKey(Crossing::m_my[i], Crossing::m_mx[i]), static_cast<int32_t>(i));
    // Pairs sort by key and then by record index, so unique keeps the lowest index of each mesh:
    // with records 4 and 9 on one mesh, 4 stays and shared becomes true.
    std::sort(e.begin(), e.end());
    const size_t all = e.size();
    e.erase(std::unique(e.begin(), e.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
            e.end());
    s_index.shared = e.size() != all;
    s_index.built = true;
    noteColumns();
}

// INT32_MIN sorts before any record index, so the result is the entry with key k or, when there is
// none, the place where it has to be inserted to keep the order.
std::vector<std::pair<int64_t, int32_t>>::iterator findKey(int64_t k) {
    return std::lower_bound(s_index.e.begin(), s_index.e.end(), std::pair<int64_t, int32_t>{k, INT32_MIN});
}
} // namespace

void Crossing::dropIndex() {
    s_index.built = false;
}

RecordTable& Crossing::table() {
    // New slots are free (m_my = -1): only add() makes a record, and it
    // writes every column.
    static RecordTable t = [] {
        // m_my decides whether a slot is free. The two link columns hold four values per record,
        // which is why they are indexed as n * 4 + d throughout.
        RecordTable r(m_my, 1, 0, RecordTable::FreeRule::Negative, int16_t{-1}, int16_t{-1}, kCap);
        r.column(m_mx).column(m_aNI, 4, int16_t{-1}).column(m_aNT, 4);
        return r;
    }();
    return t;
}

// The index goes first because shrinking and growing back may leave the columns at the same
// address and length, which indexCurrent could not tell from no change. Passing through size 0
// keeps old records from surviving.
void Crossing::init(int32_t n) {
    dropIndex();
    table().resize(0);
    table().resize(n);
}

bool Crossing::checkLoaded() {
    const size_t n = m_my.size();
    if (m_mx.size() != n || m_aNI.size() != n * 4 || m_aNT.size() != n * 4 || n > static_cast<size_t>(kCap))
        return false;
    // The lengths are checked before this point, so the loops below can index all four columns by
    // record.
    rescan();
    const int32_t s = size();
    for (int32_t i = 0; i < s; ++i)
        if (m_my[i] >= 0 && !Map::isInside(m_my[i], m_mx[i])) m_my[i] = -1;
    // Runs after the off-map records are freed, so that links to those are cut too.
    for (int32_t i = 0; i < s; ++i)
        for (int32_t d = 0; d < 4; ++d) {
            const int32_t j = m_aNI[i * 4 + d];
            if (j >= 0 && !isValid(j)) m_aNI[i * 4 + d] = -1;
        }
    // The loop above freed records by writing m_my directly, past the table, so the table has to
    // take stock again.
    rescan();
    return true;
}

int32_t Crossing::add(int32_t my, int32_t mx) {
    const int32_t found = searchIndex(my, mx);
    if (found >= 0) {
        // The mesh keeps its record, but the roads around it may have changed, so its links are
        // walked again.
        scanNeighbor(found);
        return found;
    }
    const int32_t n = table().allocate();
    if (n < 0) return -1;
    // allocate may have lengthened the columns by one slot and moved them. The index still
    // describes the older records then, so it can be extended instead of rebuilt.
    const bool current = indexCurrent() || (s_index.built && s_index.n + 1 == m_my.size());
    m_my[n] = static_cast<int16_t>(my);
    m_mx[n] = static_cast<int16_t>(mx);
    if (current && m_my[n] >= 0) {
        const int64_t k = meshKey(m_my[n], m_mx[n]);
        const auto it = findKey(k);
        if (it == s_index.e.end() || it->first != k) {
            s_index.e.insert(it, {k, n});
        } else {
            // Only a mesh out of the columns' range wraps onto a held one.
            s_index.shared = true;
            it->second = std::min(it->second, n);
        }
        noteColumns();
    } else {
        dropIndex();
    }
    // A reused slot may hold old links. scanNeighbor_main leaves the cost alone when it finds no
    // crossing, so the cost needs its reset here.
    for (int32_t d = 0; d < 4; ++d) {
        m_aNI[n * 4 + d] = -1;
        m_aNT[n * 4 + d] = 0;
    }
    scanNeighbor(n);
    return n;
}

void Crossing::release(int32_t n, std::vector<int32_t>* relink) {
    if (!isValid(n)) return;
    const int32_t s = size();
    // Links are not always mutual, so all records are searched and not just the neighbours of n. A
    // crossing goes into relink once, even if several of its sides led to n.
    for (int32_t i = 0; i < s; ++i) {
        if (i == n || !isValid(i)) continue;
        bool linked = false;
        for (int32_t d = 0; d < 4; ++d)
            if (m_aNI[i * 4 + d] == n) {
                m_aNI[i * 4 + d] = -1;
                m_aNT[i * 4 + d] = 0;
                linked = true;
            }
        if (linked && relink) relink->push_back(i);
    }
    // With a shared mesh, erasing the entry would hide the other record standing there, so the
    // index is dropped and rebuilt at the next search. This must precede the table's remove,
    // because the key is read from the record's own columns.
    if (indexCurrent() && !s_index.shared) {
        const auto it = findKey(meshKey(m_my[n], m_mx[n]));
        if (it != s_index.e.end() && it->second == n)
            s_index.e.erase(it);
        else
            dropIndex();
    } else {
        dropIndex();
    }
    table().remove(n);
}

int32_t Crossing::searchIndex(int32_t my, int32_t mx) {
    // Values outside the columns' range are refused before the key is made, as they would alias:
    // (2, 32768) has the same key as (3, -32768).
    if (my < 0 || !inColumn(my) || !inColumn(mx)) return -1;
    if (!indexCurrent()) buildIndex();
    const int64_t k = meshKey(my, mx);
    const auto it = findKey(k);
    return it != s_index.e.end() && it->first == k ? it->second : -1;
}

int32_t Crossing::searchNI(int32_t n, int32_t t) {
    if (!isValid(n)) return -1;
    for (int32_t d = 0; d < 4; ++d)
        if (m_aNI[n * 4 + d] == t) return d;
    return -1;
}

int32_t Crossing::getNI(int32_t n, int32_t d4) {
    return isValid(n) && d4 >= 0 && d4 < 4 ? m_aNI[n * 4 + d4] : -1;
}

int32_t Crossing::getNT(int32_t n, int32_t d4) {
    return isValid(n) && d4 >= 0 && d4 < 4 ? m_aNT[n * 4 + d4] : 0;
}

void Crossing::setNI(int32_t n, int32_t d4, int32_t v) {
    if (isValid(n) && d4 >= 0 && d4 < 4) m_aNI[n * 4 + d4] = static_cast<int16_t>(v);
}

void Crossing::setNT(int32_t n, int32_t d4, int32_t v) {
    if (isValid(n) && d4 >= 0 && d4 < 4) m_aNT[n * 4 + d4] = static_cast<int16_t>(v);
}

void Crossing::scanNeighbor(int32_t n, std::vector<int32_t>* reached) {
    for (int32_t d4 = 0; d4 < 4; ++d4) {
        const int32_t r = scanNeighbor_main(n, d4);
        if (r >= 0) {
            // r packs crossing and direction as 4 * c + b, and r % 2 equals b % 2. For r = 31,
            // crossing 7 was reached and its way back is 3, so its direction 1 is walked as well.
            scanNeighbor_main(r / 4, r % 2);
            if (reached) reached->push_back(r / 4);
        }
    }
}

int32_t Crossing::walkToCrossing(int32_t my, int32_t mx, int32_t d4, bool clearPrm, int32_t* arrive) {
    int32_t y = my, x = mx;
    RoadWalkGuard guard(y, x, d4);
    for (;;) {
        // The step comes before any test, so the starting mesh is neither matched as a crossing
        // nor cleared.
        y += RoadMap::vy4(d4);
        x += RoadMap::vx4(d4);
        const int32_t t = Map::getTyp(y, x);
        if (!RoadMap::isRoad(t)) return -1;
        // A crossing mesh without a record (the table was full) is passed
        // like plain road.
        const int32_t c = RoadMap::isRoadCross(t) ? searchIndex(y, x) : -1;
        if (c >= 0) {
            if (arrive) *arrive = d4;
            return c;
        }
        // Comes after the crossing test, so the crossing that ends the walk keeps its parameters.
        if (clearPrm) {
            Map::setPrm(y, x, 0, -1);
            Map::setPrm(y, x, 1, -1);
        }
        const int32_t back = (d4 + 2) % 4;
        // Straight on has priority; only when no road lies ahead is a turn looked for. The way
        // back is skipped by resuming the search one direction later, and a dead end gives -1.
        if (!RoadMap::isRoad(y + RoadMap::vy4(d4), x + RoadMap::vx4(d4))) {
            int32_t nd = RoadMap::searchRoadNei4(y, x, 0);
            if (nd == back) nd = RoadMap::searchRoadNei4(y, x, nd + 1);
            if (nd < 0) return -1;
            d4 = nd;
        }
        // Round a ring that holds no crossing: the road leads nowhere.
        if (guard.looped(y, x, d4)) return -1;
    }
}

int32_t Crossing::scanNeighbor_main(int32_t n, int32_t d40) {
    if (!isValid(n) || d40 < 0 || d40 > 3) return -1;
    const int32_t y0 = m_my[n], x0 = m_mx[n];
    int32_t d4 = d40;
    const int32_t c = walkToCrossing(y0, x0, d40, false, &d4);
    if (c < 0) {
        setNI(n, d40, -1);
        return -1;
    }
    // The cost is twice the grid distance between the two crossings, not the length of the road:
    // (10, 10) to (14, 13) costs 2 * (4 + 3) = 14. A road that returns to its own crossing costs
    // 0, and getTimeNeed ignores such a link.
    const int32_t cost = 2 * (std::abs(m_my[c] - y0) + std::abs(m_mx[c] - x0));
    // The heading on arrival turned round is the exit of c that leads back to n: arriving with 3
    // gives 1.
    const int32_t b = (d4 + 2) % 4;
    setNI(n, d40, c);
    setNT(n, d40, cost);
    setNI(c, b, n);
    setNT(c, b, cost);
    return 4 * c + b;
}

void Crossing::setRoadCrossingAll() {
    // Every road mesh is recomputed: what no walk reaches has no crossing
    // ahead, whatever an earlier world left in its parameters.
    for (int32_t y = 0; y < Map::m_my; ++y)
        for (int32_t x = 0; x < Map::m_mx; ++x)
            if (RoadMap::isRoad(Map::m_aTyp[Map::meshIndex(y, x)])) {
                Map::setPrm(y, x, 0, -1);
                Map::setPrm(y, x, 1, -1);
            }
    // The links are used as stored and not walked again here, so they must be up to date before
    // this call.
    const int32_t s = size();
    for (int32_t n = 0; n < s; ++n) {
        if (!isValid(n)) continue;
        // A record whose mesh stopped being a crossing has links that no
        // longer describe the road.
        if (!RoadMap::isRoadCross(m_my[n], m_mx[n])) continue;
        for (int32_t d4 = 0; d4 < 4; ++d4)
            RoadMap::setRoadCrossingFollow(m_my[n], m_mx[n], d4, m_aNI[n * 4 + d4]);
    }
}

std::vector<int32_t> Crossing::getTimeNeed(int32_t si, int32_t di) {
    const int32_t s = size();
    if (s == 0 || !isValid(si) || !isValid(di)) return {};
    std::vector<int32_t> t(static_cast<size_t>(s), 0), p(static_cast<size_t>(s), -1);
    // The start counts as 1 so that 0 can mean not reached; the total returned is therefore one
    // too high.
    t[si] = 1;
    // The levels are taken in rising order, and within a level the crossings
    // in index order; values only ever exceed the level that sets them, so a
    // queue ordered by (value, index) visits them exactly in that order.
    using Entry = std::pair<int32_t, int32_t>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> q;
    q.emplace(1, si);
    while (t[di] == 0 && !q.empty()) {
        const int32_t level = q.top().first;
        while (!q.empty() && q.top().first == level) {
            const int32_t i = q.top().second;
            q.pop();
            for (int32_t d = 0; d < 4; ++d) {
                const int32_t j = m_aNI[i * 4 + d];
                const int32_t cost = m_aNT[i * 4 + d];
                // A value once set is not lowered. With links A-C of 10, A-B of 2 and B-C of 2, C
                // is fixed at 11 from A, although the way through B would give 5.
                if (j < 0 || j >= s || t[j] != 0 || !isValid(j) || cost <= 0) continue;
                const int64_t v = int64_t{level} + cost;
                if (v > std::numeric_limits<int32_t>::max()) continue;
                t[j] = static_cast<int32_t>(v);
                p[j] = i;
                q.emplace(t[j], j);
            }
        }
    }
    if (t[di] == 0) return {};
    std::vector<int32_t> path;
    for (int32_t c = di; c != si; c = p[c])
        path.push_back(c);
    // The path leaves out si, so it is empty when both ends are the same and has one entry when
    // they are adjacent.
    if (path.size() < 2) return {};
    std::vector<int32_t> r;
    r.reserve(path.size() + 2);
    r.push_back(t[di]);
    r.push_back(si);
    for (auto it = path.rbegin(); it != path.rend(); ++it)
        r.push_back(*it);
    return r;
}

std::vector<int32_t> Crossing::getViaList(int32_t fmy, int32_t fmx, int32_t tmy, int32_t tmx) {
    const int32_t f[2] = {Map::getPrm(fmy, fmx, 0), Map::getPrm(fmy, fmx, 1)};
    const int32_t to[2] = {Map::getPrm(tmy, tmx, 0), Map::getPrm(tmy, tmx, 1)};
    std::vector<int32_t> best;
    for (int32_t a = 0; a < 2; ++a) {
        if (f[a] < 0) continue;
        for (int32_t b = 0; b < 2; ++b) {
            if (to[b] < 0) continue;
            std::vector<int32_t> r = getTimeNeed(f[a], to[b]);
            // Totals carry the same extra 1, so they compare directly; on a tie the pair tried
            // first stays.
            if (r.empty() || (!best.empty() && r[0] >= best[0])) continue;
            r.push_back(searchNI(to[b], to[1 - b]));
            best = std::move(r);
        }
    }
    return best;
}

int32_t Crossing::getRoadConnectD4(int32_t my, int32_t mx, int32_t ci) {
    if (!RoadMap::isRoadCross(my, mx)) return RoadMap::getRoadConnectD4(my, mx, ci);
    const int32_t n = searchIndex(my, mx);
    // Direction 3 is not tested: it is the answer left over, also when the mesh has no record or
    // no side leads to ci.
    for (int32_t d = 0; d < 3; ++d)
        if (n >= 0 && m_aNI[n * 4 + d] == ci) return d;
    return 3;
}

std::vector<int32_t> Crossing::getRoadNextMRYX(int32_t my, int32_t mx, int32_t ci) {
    return RoadMap::getRoadNext(getRoadConnectD4(my, mx, ci));
}

std::vector<int32_t> Crossing::getRoadNextRYX(int32_t my, int32_t mx, int32_t cy, int32_t cx) {
    if (my == cy && mx == cx) return {};
    const int32_t dy = cy - my, dx = cx - mx;
    // A target one mesh away gives its direction by the difference alone, without a crossing
    // record. Otherwise the stored links choose the exit.
    std::vector<int32_t> p = std::abs(dy) + std::abs(dx) == 1 ? RoadMap::getRoadNext(dy, dx)
                                                              : getRoadNextMRYX(my, mx, searchIndex(cy, cx));
    // The offsets are relative to the mesh, so its origin, m_ms units per mesh, is added. Both
    // elements must exist in the list.
    p[0] += my * Map::m_ms;
    p[1] += mx * Map::m_ms;
    return p;
}
