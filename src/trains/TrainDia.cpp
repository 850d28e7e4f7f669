// Timetables: the departure rule of platforms and the timetable each train
// records of the stops it makes.
#include <algorithm>
#include <bit>

#include "base/DedupIndex.h"
#include "stations/DiaCode.h"
#include "trains/Train.h"

namespace {

constexpr int64_t kDay = 86400000;
constexpr int64_t kWeek = 604800000;
constexpr int64_t kSlot = 600000;

inline size_t ix(int32_t n, int32_t e) {
    return static_cast<size_t>(n) * Train::kDia + static_cast<size_t>(e);
}

int64_t modPos(int64_t a, int64_t m) {
    return ((a % m) + m) % m;
}

// Kinds 5..7 are not defined; they are read as a 15-second stop.
int32_t kindOf(int32_t code) {
    const int32_t k = DiaCode::kind(code);
    return k > DiaCode::kPass ? DiaCode::kShortStop : k;
}

int32_t dd(int32_t fo, int32_t slot) {
    return Train::formLinks.getDD ? Train::formLinks.getDD(fo, static_cast<int32_t>(modPos(slot, 144)))
                                  : DiaCode::kShortStop;
}

int32_t stationOf(int32_t fo) {
    return Train::formLinks.getSt && fo >= 0 ? Train::formLinks.getSt(fo) : -1;
}

} // namespace

int64_t Train::getStandingTime(int32_t fo, int32_t k0, int64_t t) {
    const int32_t c0 = dd(fo, k0);
    if (kindOf(c0) == DiaCode::kShortStop) return 15000;
    if (kindOf(c0) == DiaCode::kLongStop) return 300000;
    // Times on a line that starts at the beginning of slot k0: the arrival,
    // and the departures of the slots from k0 on. The train leaves at the
    // first departure not before its arrival, so a late train takes the next
    // one instead of waiting a whole day; after one full day of slots with no
    // departure it leaves after the minimum stop.
    const int64_t arr = modPos(t - int64_t{k0} * kSlot, kDay);
    const int32_t last = 144 + static_cast<int32_t>(arr / kSlot);
    for (int32_t i = 0; i <= last; ++i) {
        const int32_t code = dd(fo, k0 + i);
        const int32_t kind = kindOf(code);
        const bool mark = (code & DiaCode::kDeparture) != 0;
        // A stop or turn-back slot without the mark is no departure.
        if (!mark && kind < DiaCode::kShortStop) continue;
        int64_t d; // from the start of slot k0
        if (kind == DiaCode::kShortStop)
            d = int64_t{i + 1} * kSlot - 285000;
        else if (kind == DiaCode::kLongStop)
            d = int64_t{i + 1} * kSlot - 300000;
        else if (kind == DiaCode::kPass)
            d = int64_t{i} * kSlot;
        else
            d = int64_t{i + 1} * kSlot;
        if (d >= arr) return std::max<int64_t>(d - arr, 15000);
    }
    return 15000;
}

void Train::clearDia(int32_t n) {
    noteDia(n);
    m_DiaIdx[static_cast<size_t>(n)] = kDiaEmpty;
    for (int32_t e = 0; e < kDia; ++e) {
        m_aDiaAr[ix(n, e)] = kDiaUnwritten;
        m_aDiaLe[ix(n, e)] = kDiaUnwritten;
    }
}

bool Train::isTestRun(int32_t n) {
    const int32_t i = m_DiaIdx[static_cast<size_t>(n)];
    if (i < 0 || i >= kDia - 1) return true;
    return m_aDiaLe[ix(n, i + 1)] == kDiaUnwritten;
}

int32_t Train::getDiaSize(int32_t n) {
    for (int32_t e = 0; e < kDia; ++e)
        if (m_aDiaLe[ix(n, e)] < 0) return e;
    return -1;
}

int32_t Train::getDiaSt(int32_t n, int32_t e) {
    return e < 0 ? -1 : stationOf(getDiaFo(n, e));
}

bool Train::arrive(int32_t n, int64_t ms, int32_t fn) {
    noteDia(n);
    int16_t& idx = m_DiaIdx[static_cast<size_t>(n)];
    if (idx < kDiaEmpty || idx >= kDia - 1) idx = kDiaEmpty;
    const int32_t x = idx + 1;
    if (isTestRun(n)) {
        m_aDiaFo[ix(n, x)] = static_cast<int16_t>(fn);
        m_aDiaAr[ix(n, x)] = static_cast<int32_t>(ms);
        m_aDiaLe[ix(n, x)] = kDiaUnwritten;
        idx = static_cast<int16_t>(x);
        return idx < kDia - 1;
    }
    idx = static_cast<int16_t>(m_aDiaLe[ix(n, x)] < 0 ? 0 : x);
    if (m_aDiaFo[ix(n, idx)] != fn || modPos(m_aDiaAr[ix(n, idx)], kDay) != modPos(ms, kDay)) {
        // Off its record: this arrival starts a new test run.
        clearDia(n);
        m_aDiaFo[ix(n, 0)] = static_cast<int16_t>(fn);
        m_aDiaAr[ix(n, 0)] = static_cast<int32_t>(ms);
        idx = 0;
    }
    return true;
}

bool Train::leave(int32_t n, int64_t ms) {
    if (!isTestRun(n)) return true;
    noteDia(n);
    const int32_t i = m_DiaIdx[static_cast<size_t>(n)];
    // Nothing to record against before the first arrival.
    if (i < 0 || i >= kDia - 1) return false;
    const int32_t first = m_aDiaLe[ix(n, 0)];
    if (ms < first) ms += kWeek;
    const int64_t tau = modPos(ms, kDay);
    for (int32_t j = 0; j < i - 1; ++j) {
        if (m_aDiaFo[ix(n, j)] != m_aDiaFo[ix(n, i - 1)] || m_aDiaFo[ix(n, j + 1)] != m_aDiaFo[ix(n, i)])
            continue;
        if (m_aDiaLe[ix(n, j + 1)] < 0 || modPos(m_aDiaLe[ix(n, j + 1)], kDay) != tau) continue;
        const int32_t L = i - j;
        const int32_t arrNow = m_aDiaAr[ix(n, i)];
        for (int32_t k = 0; k < L; ++k) {
            m_aDiaFo[ix(n, k)] = m_aDiaFo[ix(n, j + 1 + k)];
            m_aDiaAr[ix(n, k)] = m_aDiaAr[ix(n, j + 1 + k)];
            m_aDiaLe[ix(n, k)] = m_aDiaLe[ix(n, j + 1 + k)];
        }
        m_aDiaLe[ix(n, L)] = kDiaCycleEnd;
        m_aDiaLe[ix(n, L - 1)] = kDiaCycleEnd;
        m_aDiaAr[ix(n, 0)] = arrNow;
        m_DiaIdx[static_cast<size_t>(n)] = 0;
        return true;
    }
    m_aDiaLe[ix(n, i)] = static_cast<int32_t>(ms);
    return ms - m_aDiaLe[ix(n, 0)] < kWeek;
}

int32_t Train::getStartStation(int32_t n) {
    int32_t e = m_DiaIdx[static_cast<size_t>(n)] - 1;
    if (e < 0) e = getDiaSize(n) - 1;
    return getDiaSt(n, e);
}

int32_t Train::getRotationDay(int32_t n) {
    const int32_t s = getDiaSize(n);
    if (s <= 0) return 1;
    int64_t d = (int64_t{getDiaLe(n, s - 1)} - getDiaLe(n, 0)) / kDay;
    if (d < 0) d += 7;
    return static_cast<int32_t>(d + 1);
}

int64_t Train::getArriveDT(int32_t n, int32_t e) {
    int64_t d = int64_t{getDiaAr(n, e)} - getDiaAr(n, m_DiaIdx[static_cast<size_t>(n)]);
    if (d < 0) d += ((-d + kDay - 1) / kDay) * kDay;
    return m_lLastMS[static_cast<size_t>(n)] + d;
}

int64_t Train::searchArrive(int32_t n, int32_t fs, int32_t ts) {
    if (!isValid(n) || !isService(n)) return 0;
    const int32_t cur = m_DiaIdx[static_cast<size_t>(n)];
    // The cycle ends at the first entry whose departure is -1.
    const int32_t size = getDiaSize(n);
    if (size <= 0) return 0;
    auto step = [size](int32_t e) { return e + 1 >= size ? 0 : e + 1; };
    int32_t i = cur;
    if (m_SP[static_cast<size_t>(n)] > 0) i = step(i);
    for (int32_t k = 0; getDiaSt(n, i) != fs; ++k) {
        i = step(i);
        if (i == cur || k > kDia) return 0;
    }
    int64_t extra = 0;
    int32_t j = i;
    for (int32_t k = 0; k <= kDia; ++k) {
        j = step(j);
        if (j == cur) extra = int64_t{getRotationDay(n)} * kDay;
        if (j == i) return 0;
        const int32_t st = getDiaSt(n, j);
        if (st == ts) return getArriveDT(n, j) + extra;
        if (st == fs) return 0;
    }
    return 0;
}

namespace {

// While trains step, boarding asks for the soonest train between two
// stations thousands of times; only trains whose record stops at the first
// can answer, so the trains are kept by the stations their records name.
// A record that changes marks its train, which is filed again before the
// next question.
struct StopIndex {
    bool built = false;
    std::vector<std::vector<int32_t>> byStation; // trains, by station
    std::vector<std::vector<int32_t>> ofTrain;   // stations filed, by train
    std::vector<uint8_t> marked;
    std::vector<int32_t> changed;
};
int32_t g_stopHolds = 0;
StopIndex g_stops;

void fileTrain(int32_t n) {
    StopIndex& x = g_stops;
    std::vector<int32_t>& mine = x.ofTrain[static_cast<size_t>(n)];
    for (int32_t st : mine) {
        auto& list = x.byStation[static_cast<size_t>(st)];
        const auto it = std::find(list.begin(), list.end(), n);
        if (it != list.end()) list.erase(it);
    }
    mine.clear();
    // What searchArrive reads: the cycle's entries and the current one.
    const int32_t size = Train::getDiaSize(n);
    const int32_t cur = Train::m_DiaIdx[static_cast<size_t>(n)];
    auto file = [&](int32_t e) {
        const int32_t st = Train::getDiaSt(n, e);
        if (st < 0 || std::find(mine.begin(), mine.end(), st) != mine.end()) return;
        if (x.byStation.size() <= static_cast<size_t>(st)) x.byStation.resize(static_cast<size_t>(st) + 1);
        x.byStation[static_cast<size_t>(st)].push_back(n);
        mine.push_back(st);
    };
    for (int32_t e = 0; e < size; ++e)
        file(e);
    if (cur >= 0 && cur < Train::kDia) file(cur);
}

void refreshStops() {
    StopIndex& x = g_stops;
    if (!x.built) {
        x.byStation.clear();
        x.ofTrain.assign(static_cast<size_t>(Train::size()), {});
        x.marked.assign(static_cast<size_t>(Train::size()), 0);
        x.changed.clear();
        for (int32_t n = 0; n < Train::size(); ++n)
            if (Train::isValid(n)) fileTrain(n);
        x.built = true;
        return;
    }
    for (int32_t n : x.changed) {
        x.marked[static_cast<size_t>(n)] = 0;
        fileTrain(n);
    }
    x.changed.clear();
}

} // namespace

void Train::holdStops(bool open) {
    if (open) {
        ++g_stopHolds;
        return;
    }
    if (g_stopHolds > 0 && --g_stopHolds == 0) g_stops = StopIndex{};
}

void Train::noteDia(int32_t n) {
    StopIndex& x = g_stops;
    if (!x.built || n < 0 || static_cast<size_t>(n) >= x.marked.size() || x.marked[static_cast<size_t>(n)])
        return;
    x.marked[static_cast<size_t>(n)] = 1;
    x.changed.push_back(n);
}

int32_t Train::searchFirstArrive(int32_t fs, int32_t ts) {
    int32_t best = -1;
    int64_t bt = 0;
    if (g_stopHolds > 0) {
        // The table does not grow within a run; should it, filing starts over.
        if (g_stops.ofTrain.size() != static_cast<size_t>(size())) g_stops.built = false;
        refreshStops();
        if (fs < 0 || static_cast<size_t>(fs) >= g_stops.byStation.size()) return -1;
        // The plain scan runs from the highest train down and keeps the
        // first of equal times.
        for (int32_t n : g_stops.byStation[static_cast<size_t>(fs)]) {
            const int64_t t = searchArrive(n, fs, ts);
            if (t > 0 && (best < 0 || t < bt || (t == bt && n > best))) {
                best = n;
                bt = t;
            }
        }
        return best;
    }
    for (int32_t n = size() - 1; n >= 0; --n) {
        if (!isValid(n)) continue;
        const int64_t t = searchArrive(n, fs, ts);
        if (t > 0 && (best < 0 || t < bt)) {
            best = n;
            bt = t;
        }
    }
    return best;
}

bool Train::isConnect(int32_t n, int32_t st0, int32_t st1) {
    if (!isValid(n) || !isService(n)) return false;
    if (formLinks.isYardStation && (formLinks.isYardStation(st0) || formLinks.isYardStation(st1)))
        return false;
    bool a = false, b = false;
    for (int32_t e = 0; e < kDia && m_aDiaAr[ix(n, e)] >= 0; ++e) {
        const int32_t st = getDiaSt(n, e);
        a = a || st == st0;
        b = b || st == st1;
    }
    return a && b;
}

bool Train::isConnect(int32_t st0, int32_t st1) {
    if (st0 == st1) return false;
    for (int32_t n = 0; n < size(); ++n)
        if (isConnect(n, st0, st1)) return true;
    return false;
}

namespace {

// Which trains stop at which stations, by the recorded stops of trains in
// service (yards left out): two stations are connected when one train's
// stops hold both. Kept both ways round, each list in ascending order.
struct RouteGraph {
    int32_t maxSt = -1;             // the highest station any record names
    std::vector<size_t> trainFirst; // by line (a train in service), into trainStops
    std::vector<int32_t> trainStops;
    std::vector<size_t> stationFirst; // by station, into stationLines
    std::vector<int32_t> stationLines;
    // Kept for batches of planning while the stops stay the same: the levels
    // out from a station, once it was asked from (0 = not reached within the
    // search's depth), and the answers given.
    std::vector<std::vector<int8_t>> levels;
    bool allSearched = false; // levels holds every station's
    DedupIndex answerOf;      // by pair of stations, into answers
    std::vector<std::vector<int32_t>> answers;

    size_t lines() const { return trainFirst.empty() ? 0 : trainFirst.size() - 1; }
};

int32_t g_routeBatches = 0;
bool g_routeGraphBuilt = false;
RouteGraph g_routeGraph;

constexpr int32_t kRouteDepth = 7;
// Answers kept from batch to batch at most (pairs of stations asked).
constexpr size_t kKeptAnswers = 1 << 18;

void buildRouteGraph(RouteGraph& g) {
    g.maxSt = -1;
    g.trainFirst.assign(1, 0);
    g.trainStops.clear();
    g.levels.clear();
    g.allSearched = false;
    g.answerOf.clear();
    g.answers.clear();
    const Train::FormLinks& fl = Train::formLinks;
    std::vector<int32_t> stops;
    for (int32_t n = 0; n < Train::size(); ++n) {
        if (!Train::isValid(n)) continue;
        const bool service = Train::isService(n);
        stops.clear();
        for (int32_t e = 0; e < Train::kDia && Train::m_aDiaAr[ix(n, e)] >= 0; ++e) {
            const int32_t st = Train::getDiaSt(n, e);
            g.maxSt = std::max(g.maxSt, st);
            if (!service || st < 0 || (fl.isYardStation && fl.isYardStation(st))) continue;
            if (std::find(stops.begin(), stops.end(), st) == stops.end()) stops.push_back(st);
        }
        // A train stopping at one station only connects nothing.
        if (stops.size() < 2) continue;
        std::sort(stops.begin(), stops.end());
        g.trainStops.insert(g.trainStops.end(), stops.begin(), stops.end());
        g.trainFirst.push_back(g.trainStops.size());
    }
    const size_t ns = static_cast<size_t>(g.maxSt + 1);
    g.stationFirst.assign(ns + 1, 0);
    for (int32_t st : g.trainStops)
        ++g.stationFirst[static_cast<size_t>(st) + 1];
    for (size_t i = 0; i < ns; ++i)
        g.stationFirst[i + 1] += g.stationFirst[i];
    g.stationLines.assign(g.trainStops.size(), 0);
    std::vector<size_t> fill(g.stationFirst.begin(), g.stationFirst.end() - 1);
    for (size_t l = 0; l < g.lines(); ++l)
        for (size_t k = g.trainFirst[l]; k < g.trainFirst[l + 1]; ++k)
            g.stationLines[fill[static_cast<size_t>(g.trainStops[k])]++] = static_cast<int32_t>(l);
}

// Levels out from f (f itself 1), to the search's depth; with stopAt >= 0
// the search ends at the level where stopAt is reached. Levels are distances
// from f, whatever order a level is visited in.
void searchLevels(const RouteGraph& g, int32_t f, int32_t stopAt, std::vector<int8_t>& label) {
    static std::vector<int32_t> level, next;
    static std::vector<uint8_t> lineSeen;
    lineSeen.assign(g.lines(), 0);
    label[static_cast<size_t>(f)] = 1;
    level.assign(1, f);
    bool found = false;
    for (int32_t lv = 1; lv <= kRouteDepth && !found && !level.empty(); ++lv) {
        next.clear();
        for (int32_t s : level) {
            if (s > g.maxSt) continue;
            for (size_t k = g.stationFirst[static_cast<size_t>(s)];
                 k < g.stationFirst[static_cast<size_t>(s) + 1]; ++k) {
                const size_t l = static_cast<size_t>(g.stationLines[k]);
                if (lineSeen[l]) continue;
                lineSeen[l] = 1;
                for (size_t j = g.trainFirst[l]; j < g.trainFirst[l + 1]; ++j) {
                    const int32_t u = g.trainStops[j];
                    if (label[static_cast<size_t>(u)] != 0) continue;
                    label[static_cast<size_t>(u)] = static_cast<int8_t>(lv + 1);
                    next.push_back(u);
                    if (u == stopAt) found = true;
                }
            }
        }
        level.swap(next);
    }
}

// The level search and the way back, for one question.
std::vector<int32_t> routeByLevels(RouteGraph& g, int32_t f, int32_t t, bool batch);

} // namespace

Train::RouteBatch::RouteBatch() {
    ++g_routeBatches;
}

Train::RouteBatch::~RouteBatch() {
    if (--g_routeBatches == 0) {
        // The picture is kept: the next batch reuses what was searched in it
        // when the trains' stops have not changed meanwhile.
        g_routeGraphBuilt = false;
    }
}

std::vector<int32_t> Train::searchRoute(int32_t f, int32_t t) {
    std::vector<int32_t> out;
    searchRoute(f, t, out);
    return out;
}

namespace {

// The picture of the batch, taken at its first question.
RouteGraph& batchGraph() {
    RouteGraph& g = g_routeGraph;
    if (!g_routeGraphBuilt) {
        // Answers are a matter of the stops alone: with the same stops as in
        // the last batch, its searches and answers stand.
        RouteGraph local;
        buildRouteGraph(local);
        const bool same =
            local.maxSt == g.maxSt && local.trainFirst == g.trainFirst && local.trainStops == g.trainStops;
        if (!same || g.answers.size() > kKeptAnswers) g = std::move(local);
        g_routeGraphBuilt = true;
    }
    return g;
}

// Up to this many stations the levels out from all of them are searched
// together (their bit sets take stations^2 / 8 bytes, three times over).
constexpr int32_t kAllLevelsStations = 4096;

// The levels out from every station at once, a bit per starting station:
// a station's set holds the starts that have reached it, and a line met by
// some starts at one level carries them on to all its stops at the next.
// That is the level search of each start, run side by side: a start uses a
// line at the level it first reaches one of the line's stops. After a load
// or a change of stops every station is asked from within the hour, and one
// pass is many times cheaper than a search per station.
void searchAllLevels(RouteGraph& g) {
    const size_t ns = static_cast<size_t>(g.maxSt + 1), words = (ns + 63) / 64;
    std::vector<uint64_t> reach(ns * words, 0), front(ns * words, 0), next(ns * words, 0), carry(words);
    g.levels.assign(ns, std::vector<int8_t>(ns, 0));
    for (size_t s = 0; s < ns; ++s) {
        reach[s * words + s / 64] = front[s * words + s / 64] = uint64_t{1} << (s % 64);
        g.levels[s][s] = 1;
    }
    for (int32_t lv = 1; lv <= kRouteDepth; ++lv) {
        bool any = false;
        std::fill(next.begin(), next.end(), 0);
        for (size_t l = 0; l < g.lines(); ++l) {
            std::fill(carry.begin(), carry.end(), 0);
            bool met = false;
            for (size_t j = g.trainFirst[l]; j < g.trainFirst[l + 1]; ++j) {
                const uint64_t* f = &front[static_cast<size_t>(g.trainStops[j]) * words];
                for (size_t w = 0; w < words; ++w) {
                    carry[w] |= f[w];
                    met = met || f[w] != 0;
                }
            }
            if (!met) continue;
            for (size_t j = g.trainFirst[l]; j < g.trainFirst[l + 1]; ++j) {
                const size_t u = static_cast<size_t>(g.trainStops[j]);
                for (size_t w = 0; w < words; ++w) {
                    uint64_t nb = carry[w] & ~reach[u * words + w];
                    if (nb == 0) continue;
                    reach[u * words + w] |= nb;
                    next[u * words + w] |= nb;
                    any = true;
                    for (; nb != 0; nb &= nb - 1)
                        g.levels[w * 64 + static_cast<size_t>(std::countr_zero(nb))][u] =
                            static_cast<int8_t>(lv + 1);
                }
            }
        }
        front.swap(next);
        if (!any) break;
    }
    g.allSearched = true;
}

// The number of stations of the route to t read off the levels out from its
// start: t's level, or 0 when t is not reached or is the start itself.
int32_t routeStops(const std::vector<int8_t>& lab, int32_t t) {
    const int32_t found = static_cast<size_t>(t) < lab.size() ? lab[static_cast<size_t>(t)] : 0;
    return found >= 2 ? found : 0;
}

// The levels out from f, searched once per picture.
const std::vector<int8_t>& levelsFrom(RouteGraph& g, int32_t f) {
    if (!g.allSearched && f <= g.maxSt && g.maxSt < kAllLevelsStations) searchAllLevels(g);
    if (g.levels.size() <= static_cast<size_t>(f)) g.levels.resize(static_cast<size_t>(f) + 1);
    std::vector<int8_t>& label = g.levels[static_cast<size_t>(f)];
    if (label.empty()) {
        label.assign(static_cast<size_t>(std::max(f, g.maxSt)) + 1, 0);
        searchLevels(g, f, -1, label);
    }
    return label;
}

} // namespace

void Train::searchRoute(int32_t f, int32_t t, std::vector<int32_t>& out) {
    out.clear();
    if (f < 0 || t < 0 || f == t) return;
    // Stations are found among the recorded stops of trains in service, the
    // stations each connects read off the trains stopping there: the level
    // search asks isConnect for every pair of stations, and each question
    // would scan every train's record. Within a batch of journey plans the
    // pass over the records is made once, the levels out from a station are
    // kept for every journey from it, and an answer for every pair asked again.
    RouteGraph local;
    const bool batch = g_routeBatches > 0;
    if (!batch) buildRouteGraph(local);
    RouteGraph& g = batch ? batchGraph() : local;
    const uint64_t pair = static_cast<uint64_t>(static_cast<uint32_t>(f)) << 32 | static_cast<uint32_t>(t);
    if (batch) {
        const std::vector<int32_t>& known = g.answerOf.candidates(pair);
        if (!known.empty()) {
            const std::vector<int32_t>& a = g.answers[static_cast<size_t>(known[0])];
            out.assign(a.begin(), a.end());
            return;
        }
    }
    out = routeByLevels(g, f, t, batch);
    if (batch) {
        g.answerOf.insert(pair, static_cast<int32_t>(g.answers.size()));
        g.answers.push_back(out);
    }
}

int32_t Train::searchRouteLength(int32_t f, int32_t t) {
    if (f < 0 || t < 0 || f == t) return 0;
    if (g_routeBatches <= 0) {
        std::vector<int32_t> out;
        searchRoute(f, t, out);
        return static_cast<int32_t>(out.size());
    }
    // The route has as many stations as the level of t seen from f.
    return routeStops(levelsFrom(batchGraph(), f), t);
}

namespace {

std::vector<int32_t> routeByLevels(RouteGraph& g, int32_t f, int32_t t, bool batch) {
    std::vector<int8_t> once;
    const std::vector<int8_t>* label = &once;
    if (batch) {
        label = &levelsFrom(g, f);
    } else {
        once.assign(static_cast<size_t>(std::max({f, t, g.maxSt})) + 1, 0);
        searchLevels(g, f, t, once);
    }
    const std::vector<int8_t>& lab = *label;
    const int32_t found = routeStops(lab, t);
    if (found == 0) return {};
    std::vector<int32_t> out(static_cast<size_t>(found));
    out[static_cast<size_t>(found - 1)] = t | 0x4000;
    int32_t cur = t;
    for (int32_t lv = found - 1; lv >= 1; --lv) {
        // Connections go both ways: the lowest station of the level next to cur.
        int32_t best = -1;
        if (cur <= g.maxSt)
            for (size_t k = g.stationFirst[static_cast<size_t>(cur)];
                 k < g.stationFirst[static_cast<size_t>(cur) + 1]; ++k) {
                const size_t l = static_cast<size_t>(g.stationLines[k]);
                for (size_t j = g.trainFirst[l]; j < g.trainFirst[l + 1]; ++j) {
                    const int32_t u = g.trainStops[j];
                    if (best >= 0 && u >= best) break; // stops are in ascending order
                    if (u != cur && lab[static_cast<size_t>(u)] == lv) {
                        best = u;
                        break;
                    }
                }
            }
        if (best >= 0) cur = best;
        out[static_cast<size_t>(lv - 1)] = cur | 0x4000;
    }
    return out;
}

} // namespace

int32_t Train::getDiaIdx2(int32_t n) {
    const int32_t i = m_DiaIdx[static_cast<size_t>(n)];
    return 2 * i + (!isStopStation(n) && i > 0 ? 1 : 0);
}

int32_t Train::getDiaMin2(int32_t n, int32_t d2) {
    const int32_t v = (d2 % 2 == 0) ? getDiaAr(n, d2 / 2) : getDiaLe(n, d2 / 2);
    if (v < 0) return v;
    return static_cast<int32_t>((v % kDay) / 60000);
}
