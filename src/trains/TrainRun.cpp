// Trains on the track: placing, the path under a train, block sections,
// moving onto the next rail, reversing and choosing a target platform.
#include <algorithm>

#include "game/Sub.h"
#include "rail/Heisoku.h"
#include "rail/Rail.h"
#include "stations/DiaCode.h"
#include "trains/Train.h"
#include "trains/TrainPath.h"
#include "trains/TrainQueue.h"
#include "trains/TrainStep.h"

std::vector<TrainPath> TrainPath::all;

namespace {

inline size_t at(int32_t i) {
    return static_cast<size_t>(i);
}
inline TrainPath& path(int32_t ti) {
    return TrainPath::all[at(ti)];
}

// The run of steps now open (0: none); see TrainPath::allMine.
uint32_t g_run = 0, g_lastRun = 0;

int64_t extent(int32_t ti) {
    return Train::m_rc[at(ti)] * Train_rs::kCarPitch - Train_rs::kCarGap;
}

int32_t sectionOf(int32_t ref) {
    const int32_t h = Rail::getHS(ref & Rail::kMask);
    return h >= 0 && h < Heisoku::size() && Heisoku::m_ti[at(h)] != -2 ? h : -1;
}

// A section train ti may occupy: none, free, or its own.
bool sectionOpen(int32_t ti, int32_t h) {
    return h < 0 || Heisoku::m_ti[at(h)] == -1 || Heisoku::m_ti[at(h)] == ti;
}

// Counts one more rail of the path in section h; at is h's entry in the
// held list when the caller has found it already (held.size() when absent).
void holdSectionAt(int32_t ti, int32_t h, size_t at) {
    TrainPath& p = path(ti);
    if (at < p.held.size()) {
        ++p.held[at].second;
        return;
    }
    p.held.emplace_back(h, 1);
    Heisoku::m_ti[static_cast<size_t>(h)] = static_cast<int16_t>(ti);
    Heisoku::renewSignal(h);
}

void holdSection(int32_t ti, int32_t h) {
    if (h < 0) return;
    TrainPath& p = path(ti);
    for (size_t k = p.heldFirst; k < p.held.size(); ++k)
        if (p.held[k].first == h) {
            ++p.held[k].second;
            return;
        }
    p.held.emplace_back(h, 1);
    Heisoku::m_ti[at(h)] = static_cast<int16_t>(ti);
    Heisoku::renewSignal(h);
}

void dropSection(int32_t ti, int32_t h) {
    if (h < 0) return;
    TrainPath& p = path(ti);
    for (size_t k = p.heldFirst; k < p.held.size(); ++k)
        if (p.held[k].first == h) {
            if (--p.held[k].second > 0) return;
            if (k == p.heldFirst) {
                ++p.heldFirst;
                if (p.heldFirst > 32 && p.heldFirst * 2 > p.held.size()) {
                    p.held.erase(p.held.begin(), p.held.begin() + static_cast<std::ptrdiff_t>(p.heldFirst));
                    p.heldFirst = 0;
                }
            } else {
                p.held.erase(p.held.begin() + static_cast<std::ptrdiff_t>(k));
            }
            if (h < Heisoku::size() && Heisoku::m_ti[at(h)] == ti) {
                Heisoku::m_ti[at(h)] = -1;
                Heisoku::renewSignal(h);
            }
            return;
        }
}

void releaseAll(int32_t ti) {
    TrainPath& p = path(ti);
    for (size_t k = p.heldFirst; k < p.held.size(); ++k) {
        const int32_t h = p.held[k].first;
        if (h < Heisoku::size() && Heisoku::m_ti[at(h)] == ti) {
            Heisoku::m_ti[at(h)] = -1;
            Heisoku::renewSignal(h);
        }
    }
    p.held.clear();
    p.heldFirst = 0;
    p.allMine = 0;
}

// Re-counts the sections under the path after its rails changed.
void recountHeld(int32_t ti) {
    TrainPath& p = path(ti);
    p.held.clear();
    p.heldFirst = 0;
    p.allMine = 0;
    for (size_t k = p.first; k < p.seg.size(); ++k) {
        const int32_t h = p.seg[k].hs;
        if (h < 0) continue;
        bool found = false;
        for (auto& e : p.held)
            if (e.first == h) {
                ++e.second;
                found = true;
            }
        if (!found) p.held.emplace_back(h, 1);
    }
}

void compact(TrainPath& p) {
    if (p.first > 32 && p.first * 2 > p.seg.size()) {
        p.seg.erase(p.seg.begin(), p.seg.begin() + static_cast<std::ptrdiff_t>(p.first));
        p.first = 0;
    }
}

} // namespace

void trainDropTail(int32_t ti, int64_t E) {
    TrainPath& p = path(ti);
    while (p.count() > 1 && p.tailRP(E) <= 0) {
        dropSection(ti, p.tail().hs);
        ++p.first;
        p.tailEnd = p.tail().s + p.tail().len;
    }
    compact(p);
}

namespace {

// The tail leaves the rails it has passed; their sections go when no other
// rail under the train lies in them. Most steps leave the tail on its rail,
// which the odometers beside the head tell at once.
inline void dropPassedRails(int32_t ti) {
    TrainPath& p = path(ti);
    const int64_t E = extent(ti);
    if (p.tailRP(E) > 0 || p.count() <= 1) return;
    trainDropTail(ti, E);
}

void renewLine(TrainPath& p) {
    p.line = p.empty() ? 0 : Rail::getMaxSP_km(p.head().ref & Rail::kMask);
}

void takeOff(int32_t ti) {
    if (Train::onNonPlacement) Train::onNonPlacement(ti);
    Train::setNonPlacement(ti);
}

} // namespace

// ---------------------------------------------------------------------------
// Head geometry.

int64_t Train::headRP(int32_t ti) {
    return TrainPath::headRPOf(ti);
}

int32_t Train::headRail(int32_t ti) {
    return ti < 0 || ti >= size() ? -1 : path(ti).headRef;
}

int32_t Train::getRI(int32_t ti) {
    if (!isArrange(ti)) return -1;
    return headRail(ti);
}

int64_t Train::getRP(int32_t ti) {
    return isArrange(ti) ? headRP(ti) : 0;
}

std::vector<int32_t> Train::getRZYX(int32_t ti) {
    if (!isArrange(ti)) return {};
    return Rail::getPosRZYX(headRail(ti), Train_rs::um2cm(headRP(ti)));
}

bool Train::isOnTheRail(int32_t ti) {
    return headRP(ti) > 0;
}
bool Train::isOnTheWay(int32_t ti) {
    return isOnTheRail(ti) && m_NP[at(ti)] > 0;
}

bool Train::isYard(int32_t ti) {
    const int32_t fo = m_NF[at(ti)];
    if (fo < 0 || m_NP[at(ti)] > 0 || !formLinks.isYard) return false;
    if (formLinks.isValid && !formLinks.isValid(fo)) return false;
    return formLinks.isYard(fo);
}

void Train::syncCars(int32_t ti) {
    if (!isArrange(ti)) return;
    const TrainPath& p = path(ti);
    if (p.empty()) return;
    size_t idx = p.seg.size() - 1;
    int32_t rs = m_rs[at(ti)];
    for (int32_t c = 0; rs >= 0 && c < m_rc[at(ti)]; ++c) {
        for (int j = 0; j < 2; ++j) {
            const int64_t s = p.H - c * Train_rs::kCarPitch - j * Train_rs::kPointGap;
            while (idx > p.first && s < p.seg[idx].s)
                --idx;
            const PathSeg& g = p.seg[idx];
            Train_rs::m_ari[at(rs) * 2 + j] = static_cast<int16_t>(g.ref);
            Train_rs::m_arp[at(rs) * 2 + j] = std::min(g.len, g.s + g.len - s);
        }
        rs = Train_rs::m_ac[at(rs) * 2 + 1];
    }
}

// ---------------------------------------------------------------------------
// Placing and taking off.

bool Train::setRail(int32_t n, int32_t z, int32_t y, int32_t x, int32_t w, int32_t v) {
    if (!isValid(n) || isArrange(n)) return false;
    const int32_t rb = Rail::getRB_rzyxwv(z, y, x, w, v);
    if (rb < 0) return false;
    const int64_t d = int64_t{Rail::getPos_cm_yx(rb, y, x)} * kUm - 11404800000;
    TrainPath& p = path(n);
    p.clear();
    const int64_t len = Rail::length_um(rb & Rail::kMask);
    p.seg.push_back({rb, sectionOf(rb), 0, len});
    p.H = len - d;
    // The cars behind the head are laid back along the track they came
    // from, so that every car stands on a rail and its section is held.
    const int64_t tailAt = p.H - extent(n);
    std::vector<PathSeg> back;
    int64_t start = 0;
    int32_t cur = rb;
    while (start > tailAt) {
        const int32_t r = Rail::getConnect(cur, 0);
        if (r < 0) {
            p.clear();
            return false;
        }
        // Followed backwards, the rail behind is already in the train's sense.
        const int32_t prev = r;
        for (const PathSeg& g : back)
            if ((g.ref & Rail::kMask) == (prev & Rail::kMask)) {
                p.clear();
                return false;
            }
        if ((prev & Rail::kMask) == (rb & Rail::kMask)) {
            p.clear();
            return false;
        }
        const int64_t l = Rail::length_um(prev & Rail::kMask);
        start -= l;
        back.push_back({prev, sectionOf(prev), start, l});
        cur = prev;
    }
    std::reverse(back.begin(), back.end());
    back.push_back(p.seg.front());
    p.seg = std::move(back);
    p.first = 0;
    p.renewEnds();
    renewLine(p);
    // Every section under the train must be free (none is ours yet).
    for (const PathSeg& g : p.seg)
        if (g.hs >= 0 && Heisoku::m_ti[at(g.hs)] != -1) {
            p.clear();
            return false;
        }
    for (const PathSeg& g : p.seg)
        holdSection(n, g.hs);
    m_SP[at(n)] = 0;
    m_ac[at(n)] = kPhaseStarting;
    m_iPassenger[at(n)] = 0;
    m_iNextCount[at(n)] = 0;
    m_NF[at(n)] = kNoTarget;
    m_NP[at(n)] = 0;
    searchForm(n);
    syncCars(n);
    TrainQueue::touch(n);
    return true;
}

namespace {

struct CarPoint {
    int64_t at; // odometer
    int32_t ref;
    int64_t rp;
};

// Lays rails behind the one starting at odometer start until the tail point
// is covered, each rail agreeing with the car points that fall on it.
// Short rails between two car points leave no trace of their own, so every
// way back through points is tried.
bool layBack(std::vector<PathSeg>& back, int32_t cur, int64_t start, int64_t tailAt,
             const std::vector<CarPoint>& pts, size_t next) {
    if (start <= tailAt) return next == pts.size();
    if (back.size() > 4096) return false;
    int32_t tried = -1;
    for (int32_t i = 0; i < 2; ++i) {
        const int32_t r = Rail::getConnect(cur, i);
        if (r < 0 || r == tried || !Rail::isValid(r & Rail::kMask)) continue;
        tried = r;
        const int64_t len = Rail::length_um(r & Rail::kMask);
        const int64_t s = start - len;
        size_t k = next;
        bool ok = len > 0;
        for (; ok && k < pts.size() && pts[k].at >= s; ++k)
            ok = pts[k].ref == r && pts[k].rp == s + len - pts[k].at;
        if (!ok) continue;
        back.push_back({r, sectionOf(r), s, len});
        if (layBack(back, r, s, tailAt, pts, k)) return true;
        back.pop_back();
    }
    return false;
}

} // namespace

bool Train::rebuildPath(int32_t ti) {
    TrainPath& p = path(ti);
    p.clear();
    if (!isArrange(ti)) return true;
    std::vector<CarPoint> pts;
    int32_t rs = m_rs[at(ti)];
    for (int32_t c = 0; c < m_rc[at(ti)]; ++c) {
        if (rs < 0 || rs >= Train_rs::size()) return false;
        for (int j = 0; j < 2; ++j)
            pts.push_back({-(c * Train_rs::kCarPitch + j * Train_rs::kPointGap),
                           Train_rs::m_ari[at(rs) * 2 + j], Train_rs::m_arp[at(rs) * 2 + j]});
        rs = Train_rs::m_ac[at(rs) * 2 + 1];
    }
    const int32_t head = pts[0].ref;
    if (!Rail::isValid(head & Rail::kMask)) return false;
    const int64_t len = Rail::length_um(head & Rail::kMask);
    if (pts[0].rp < 0 || pts[0].rp > len) return false;
    // The head's rail starts at odometer 0.
    const int64_t H = len - pts[0].rp;
    for (CarPoint& q : pts)
        q.at += H;
    size_t k = 0;
    for (; k < pts.size() && pts[k].at >= 0; ++k)
        if (pts[k].ref != head || pts[k].rp != len - pts[k].at) return false;
    std::vector<PathSeg> back;
    if (!layBack(back, head, 0, H - extent(ti), pts, k)) return false;
    std::reverse(back.begin(), back.end());
    back.push_back({head, sectionOf(head), 0, len});
    p.seg = std::move(back);
    p.first = 0;
    p.H = H;
    p.renewEnds();
    recountHeld(ti);
    renewLine(p);
    return true;
}

void Train::rebuildPaths() {
    TrainPath::resize(size());
    for (int32_t ti = 0; ti < size(); ++ti) {
        m_iNextCount[at(ti)] = 0;
        if (isArrange(ti) && !rebuildPath(ti)) takeOff(ti);
    }
    TrainQueue::reset();
}

void Train::setNonPlacement(int32_t ti) {
    if (ti < 0 || ti >= size()) return;
    releaseAll(ti);
    Heisoku::delTrain(ti);
    path(ti).clear();
    m_NP[at(ti)] = 0;
    m_NF[at(ti)] = kUnplaced;
    m_SP[at(ti)] = 0;
    m_iPassenger[at(ti)] = 0;
    m_iNextCount[at(ti)] = 0;
    for (int32_t rs : Train_rs::getAllRS(m_rs[at(ti)]))
        for (int j = 0; j < 8; ++j)
            Train_rs::m_as4[at(rs) * 8 + j] = -1;
    TrainQueue::touch(ti);
}

void Train::setNonPlacement_Rail(int32_t rn) {
    rn &= Rail::kMask;
    for (int32_t ti = 0; ti < size(); ++ti) {
        if (!isArrange(ti)) continue;
        const TrainPath& p = path(ti);
        for (size_t k = p.first; k < p.seg.size(); ++k)
            if ((p.seg[k].ref & Rail::kMask) == rn) {
                takeOff(ti);
                break;
            }
    }
}

void Train::setNonPlacement_Rail(const std::vector<int32_t>& list) {
    for (size_t k = 0; k + 4 < list.size() + 4 && k < list.size(); k += 5)
        setNonPlacement_Rail(list[k]);
}

void Train::renewHeisoku() {
    for (int32_t ti = 0; ti < size(); ++ti)
        if (isArrange(ti)) {
            releaseAll(ti);
            Heisoku::delTrain(ti);
        }
    for (int32_t ti = 0; ti < size(); ++ti) {
        if (!isArrange(ti)) continue;
        TrainPath& p = path(ti);
        bool ok = true;
        for (size_t k = p.first; k < p.seg.size(); ++k) {
            p.seg[k].hs = sectionOf(p.seg[k].ref);
            if (p.seg[k].hs >= 0 && Heisoku::m_ti[at(p.seg[k].hs)] != -1) ok = false;
        }
        if (!ok) {
            takeOff(ti);
            continue;
        }
        for (size_t k = p.first; k < p.seg.size(); ++k)
            holdSection(ti, p.seg[k].hs);
    }
}

std::vector<int32_t> Train::renewRZYX() {
    std::vector<int32_t> lost;
    for (int32_t ti = 0; ti < size(); ++ti) {
        if (!isArrange(ti)) continue;
        syncCars(ti);
        bool ok = true;
        for (int32_t rs : Train_rs::getAllRS(m_rs[at(ti)]))
            ok = Train_rs::renewRZYX_rs(rs) && ok;
        if (!ok) lost.push_back(ti);
    }
    return lost;
}

bool Train_rs::renewRZYX_rs(int32_t rs) {
    for (int j = 0; j < 2; ++j) {
        const size_t k = at(rs) * 2 + j;
        const int32_t r = m_ari[k];
        if (!Rail::isValid(r)) return false;
        const int32_t l = um2cm(m_arp[k]);
        m_az[k] = Rail::getPosRZ(r, l);
        m_ay[k] = Rail::getPosRY(r, l);
        m_ax[k] = Rail::getPosRX(r, l);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Track edits under trains: trains follow a split or a reversed segment; on
// any other change to a segment they stand on they are taken off the track,
// since their distances would be measured to ends that moved.

void trainsFollowRailChange(const Rail::Change& c) {
    for (int32_t ti = 0; ti < Train::size(); ++ti) {
        if (!Train::isArrange(ti)) continue;
        TrainPath& p = path(ti);
        bool touched = false;
        for (size_t k = p.first; k < p.seg.size(); ++k)
            if ((p.seg[k].ref & Rail::kMask) == c.n || (c.m >= 0 && (p.seg[k].ref & Rail::kMask) == c.m))
                touched = true;
        if (!touched) continue;
        if (c.kind == Rail::Change::Kind::Reverse) {
            for (size_t k = p.first; k < p.seg.size(); ++k)
                if ((p.seg[k].ref & Rail::kMask) == c.n) p.seg[k].ref ^= Rail::kRev;
            p.renewEnds();
            renewLine(p);
        } else if (c.kind == Rail::Change::Kind::Split) {
            std::vector<PathSeg> out(p.seg.begin() + static_cast<std::ptrdiff_t>(p.first), p.seg.end());
            std::vector<PathSeg> next;
            const int64_t tailAt = p.H - extent(ti);
            for (size_t k = 0; k < out.size(); ++k) {
                const PathSeg g = out[k];
                if ((g.ref & Rail::kMask) != c.n) {
                    next.push_back(g);
                    continue;
                }
                // Travelling from-point to to-point the train meets n first.
                const bool fwd = (g.ref & Rail::kRev) != 0;
                const int32_t a = fwd ? c.n : c.m, b = fwd ? c.m : c.n;
                const int64_t la = std::min(g.len, Rail::length_um(a));
                const int32_t bit = g.ref & Rail::kRev;
                PathSeg ga{a | bit, sectionOf(a), g.s, la};
                PathSeg gb{b | bit, sectionOf(b), g.s + la, g.len - la};
                const bool isHead = k + 1 == out.size(), isTail = k == 0;
                // Keep only the halves the train still stands on.
                if (!(isTail && tailAt >= gb.s)) next.push_back(ga);
                if (!(isHead && p.H < gb.s)) next.push_back(gb);
            }
            p.seg = std::move(next);
            p.first = 0;
            p.renewEnds();
            recountHeld(ti);
            renewLine(p);
        } else {
            takeOff(ti);
            continue;
        }
        Train::syncCars(ti);
        TrainQueue::touch(ti);
    }
}

// ---------------------------------------------------------------------------
// Running.

// A rail's speed class may have been changed since the trains last looked.
void Train::renewLineLimits() {
    for (int32_t ti = 0; ti < size(); ++ti)
        if (isArrange(ti)) renewLine(path(ti));
}

int64_t Train::getBrakingDistance(int32_t ti, int64_t w) {
    const int64_t a = getAcceleration();
    if (a <= 0) return 0;
    const int64_t v = m_SP[at(ti)] > 0 ? m_SP[at(ti)] : 0;
    return v * (v / a) / 2 - w * (w / a) / 2;
}

bool trainMoveRail(int32_t ti, int32_t rb) {
    TrainPath& p = path(ti);
    const int32_t h = sectionOf(rb);
    // The holder's tail may have left the section without the holder being
    // looked at since.
    if (!sectionOpen(ti, h)) TrainQueue::bringUp(Heisoku::m_ti[at(h)]);
    bool ok = sectionOpen(ti, h);
    size_t hAt = p.held.size();
    if (ok && g_run != 0 && p.allMine == g_run) {
        // Every section held is ours, so h, if held, is ours too; a free h
        // is not among them.
        if (h >= 0 && Heisoku::m_ti[at(h)] == ti)
            for (size_t k = p.held.size(); k-- > p.heldFirst;)
                if (p.held[k].first == h) {
                    hAt = k;
                    break;
                }
    } else {
        // The same pass finds h among the sections held (they are unique).
        bool mine = true;
        for (size_t k = p.heldFirst; ok && k < p.held.size(); ++k) {
            const int32_t s = p.held[k].first;
            ok = sectionOpen(ti, s);
            mine = mine && Heisoku::m_ti[at(s)] == ti;
            if (s == h) hAt = k;
        }
        if (ok && mine) p.allMine = g_run;
    }
    if (!ok) {
        Train::m_SP[at(ti)] = -1000;
        return false;
    }
    p.seg.push_back({rb, h, p.headEnd, Rail::length_um(rb & Rail::kMask)});
    p.headEnd += p.seg.back().len;
    p.headRef = rb;
    p.line = Rail::getMaxSP_km(rb & Rail::kMask); // rb is the head now
    if (h >= 0) holdSectionAt(ti, h, hAt);
    // The head may have left a short rail behind it entirely.
    dropPassedRails(ti);
    Train::searchForm(ti);
    return true;
}

bool Train::reverse(int32_t ti, bool sf) {
    if (!isArrange(ti)) return false;
    TrainPath& p = path(ti);
    if (p.empty()) return false;
    const int64_t E = extent(ti);
    // The old tail becomes the head; s' = K - s mirrors the odometer.
    const int64_t K = p.H + E;
    std::vector<PathSeg> r;
    r.reserve(p.count());
    for (size_t k = p.seg.size(); k-- > p.first;) {
        const PathSeg& g = p.seg[k];
        r.push_back({g.ref ^ Rail::kRev, g.hs, K - g.s - g.len, g.len});
    }
    p.seg = std::move(r);
    p.first = 0;
    p.H = K - (p.H - E);
    p.renewEnds();
    renewLine(p);
    if (p.headRP() < 0) return false;
    // A head that had only just entered its rail leaves it as the tail, and
    // the tail holds no rail it has left (the cars' points could not tell).
    dropPassedRails(ti);
    // The car chain runs the other way round.
    int32_t rs = m_rs[at(ti)];
    for (int32_t k = 0; rs >= 0 && k < kMaxCompose; ++k) {
        const int32_t next = Train_rs::m_ac[at(rs) * 2 + 1];
        std::swap(Train_rs::m_ac[at(rs) * 2], Train_rs::m_ac[at(rs) * 2 + 1]);
        rs = next;
    }
    std::swap(m_rs[at(ti)], m_re[at(ti)]);
    m_iNextCount[at(ti)] = 0;
    syncCars(ti);
    TrainQueue::touch(ti);
    if (m_SP[at(ti)] < 0) return true;
    m_ac[at(ti)] = kPhaseStarting;
    m_SP[at(ti)] = 0;
    if (sf) {
        // A platform it was making for lies behind the train now. A train
        // still clearing the platform it left keeps clearing it: were
        // it to look for a platform here, it would find the one it stands
        // on, stop there again and, at a platform ending at a buffer stop,
        // turn back towards the buffer, for ever.
        if (m_NF[at(ti)] >= 0) {
            m_NF[at(ti)] = kNoTarget;
            m_NP[at(ti)] = 0;
        }
        searchForm(ti);
    }
    return true;
}

void Train::searchForm(int32_t ti) {
    if (m_NF[at(ti)] != kNoTarget && m_NP[at(ti)] > 0) return;
    const int32_t fo = formLinks.searchIndex_rib ? formLinks.searchIndex_rib(headRail(ti), m_NF[at(ti)]) : -1;
    m_NF[at(ti)] = fo < 0 ? kNoTarget : static_cast<int16_t>(fo);
    if (fo < 0) {
        m_NP[at(ti)] = path(ti).empty() ? 0 : path(ti).head().len;
        return;
    }
    m_di[at(ti)] = static_cast<int8_t>(Sub::getDiaIndex() - 16);
    searchForm_setNP(ti, fo);
    const int32_t code = formLinks.getDD ? formLinks.getDD(fo, m_di[at(ti)] + 16) : DiaCode::kShortStop;
    const int32_t flen = formLinks.getLength_cm ? formLinks.getLength_cm(fo) : 0;
    if (DiaCode::kind(code) == DiaCode::kPass || flen < length_cm(ti)) return;
    searchForm_checkBD(ti, true);
}

void Train::formRemoved(int32_t fo) {
    if (fo < 0) return;
    for (int32_t ti = 0; ti < size(); ++ti) {
        if (!isArrange(ti) || m_NF[at(ti)] != fo) continue;
        TrainQueue::bringUp(ti);
        // The search runs while fo is still the target, which keeps the
        // platform being freed out of it.
        m_NP[at(ti)] = 0;
        // The approach to the stop is off: a moving train takes up its line
        // speed again (a new target sets its own phase).
        if (m_SP[at(ti)] >= 0 && m_ac[at(ti)] >= kPhaseApproach) m_ac[at(ti)] = kPhaseAccelerating;
        m_iNextCount[at(ti)] = 0;
        searchForm(ti);
        TrainQueue::touch(ti);
    }
}

void Train::searchForm_setNP(int32_t ti, int32_t fi) {
    const int64_t flen = int64_t{formLinks.getLength_cm ? formLinks.getLength_cm(fi) : 0} * kUm;
    const TrainPath& p = path(ti);
    m_NP[at(ti)] = (flen + length_um(ti)) / 2 + p.headRP() - p.head().len;
}

void Train::searchForm_checkBD(int32_t ti, bool slow) {
    const int64_t b = getBrakingDistance(ti, 0);
    if (b >= m_NP[at(ti)]) {
        m_ac[at(ti)] = kPhaseBraking;
    } else if (slow && m_SP[at(ti)] < int64_t{kApproachSpeed_km} * m_timesc) {
        m_ac[at(ti)] = kPhaseApproach;
    } else {
        m_ac[at(ti)] = kPhaseToBrakingPoint;
        m_NP[at(ti)] -= b;
    }
}

void trainSteps(bool open) {
    if (open) {
        if (++g_lastRun == 0) ++g_lastRun;
        g_run = g_lastRun;
    } else {
        g_run = 0;
    }
}
