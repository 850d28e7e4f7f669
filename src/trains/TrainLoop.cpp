// The simulation step: trains, travelers and the game clock.
//
// The step jumps from one movement event to the next. Written plainly, every
// sub-step asks every train for its next event and moves every train, so the
// cost grows with trains x sub-steps. Here a train whose motion until its
// next change is known (standing, or running at constant speed, accelerating
// or braking at a constant rate) is carried forward in one go: the distance
// run in a sum of sub-steps equals the distance run in one span, because the
// acceleration is even and a*t*t/2 is exact. Such a train sits in a queue
// until its wake-up time: the time the sub-step search would give it (its
// event, the end of a standing time, reaching its limit). Only trains that
// have just met an event are looked at one by one.
//
// The tail leaving a rail changes nothing but the block sections it frees,
// and those matter only to a train that wants to enter one: such a train
// first brings the holder up to the clock (TrainQueue::bringUp), and every
// train is brought up at the end of a call.
//
// advanceTrainPlain runs the same step the straightforward way; the two must
// agree exactly, which the tests check.
#include <algorithm>
#include <bit>
#include <queue>

#include "game/MainCanvas.h"
#include "game/Sub.h"
#include "platform/Platform.h"
#include "rail/Bunki.h"
#include "rail/Rail.h"
#include "stations/DiaCode.h"
#include "trains/Train.h"
#include "trains/TrainPath.h"
#include "trains/TrainQueue.h"
#include "trains/TrainStep.h"

namespace {

inline size_t at(int32_t i) {
    return static_cast<size_t>(i);
}

struct Fast {
    uint32_t ver = 0;             // of the wake-up entry
    uint8_t state = 0;            // 0 not queued, 1 looked at each sub-step, 2 carried forward
    uint8_t where = 0;            // its wake-up entry: 0 none, 1 on the ring, 2 in the far heap
    int32_t prev = -1, next = -1; // neighbours in its ring bucket
    int64_t wakeAt = 0;
    int64_t syncAt = 0;
    TrainStep::Motion m;
};

struct Entry {
    int64_t t;
    int32_t ti;
    uint32_t ver;
    bool operator>(const Entry& o) const { return t != o.t ? t > o.t : ti > o.ti; }
};
using MinQueue = std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>>;

std::vector<Fast> g_fast;
std::vector<int32_t> g_dirty;

// Wake-up times keyed by millisecond. A train has one wake-up at most, so the
// ring's buckets are lists threaded through the trains themselves and a train
// leaves its bucket the moment its wake-up is void: the ring holds only live
// entries, and a bit per filled bucket finds the next one by the word. The
// ring reaches kRing ms beyond the clock; later wake-ups wait in a heap, where
// outdated entries are dropped when met. A sub-step never runs past the
// earliest wake-up, so those due are due at the clock itself.
class WakeQueue {
  public:
    static constexpr int64_t kRing = int64_t{1} << 16;

    void push(int32_t ti, int64_t t) {
        Fast& f = g_fast[at(ti)];
        unlink(ti);
        f.wakeAt = t;
        if (t < m_base || t >= m_base + kRing) {
            f.where = 2;
            m_far.push({t, ti, f.ver});
            return;
        }
        if (m_head.empty()) {
            m_head.assign(static_cast<size_t>(kRing), -1);
            m_bits.assign(static_cast<size_t>(kRing / 64), 0);
        }
        const size_t b = slot(t);
        f.where = 1;
        f.prev = -1;
        f.next = m_head[b];
        if (f.next >= 0) g_fast[at(f.next)].prev = ti;
        m_head[b] = ti;
        m_bits[b >> 6] |= uint64_t{1} << (b & 63);
    }

    // Takes the train's wake-up out of the ring (the heap's copy goes stale).
    void unlink(int32_t ti) {
        Fast& f = g_fast[at(ti)];
        if (f.where == 1) {
            const size_t b = slot(f.wakeAt);
            if (f.prev >= 0)
                g_fast[at(f.prev)].next = f.next;
            else
                m_head[b] = f.next;
            if (f.next >= 0) g_fast[at(f.next)].prev = f.prev;
            if (m_head[b] < 0) m_bits[b >> 6] &= ~(uint64_t{1} << (b & 63));
        }
        f.where = 0;
        f.prev = f.next = -1;
    }

    // The earliest wake-up time, or kNever.
    int64_t next() {
        while (!m_far.empty() && !liveFar(m_far.top()))
            m_far.pop();
        const int64_t farT = m_far.empty() ? TrainStep::kNever : m_far.top().t;
        if (m_head.empty()) return farT;
        const int64_t end = std::min(m_base + kRing, farT);
        int64_t t = m_base;
        while (t < end) {
            const size_t b = slot(t);
            const uint64_t w = m_bits[b >> 6] >> (b & 63);
            if (w != 0) return std::min(t + std::countr_zero(w), farT);
            t += 64 - static_cast<int64_t>(b & 63);
        }
        return farT;
    }

    // Moves the ring's start to the clock and hands out the wake-ups due by
    // then, in the order of their time and train index.
    void takeDue(int64_t now, std::vector<Entry>& out) {
        out.clear();
        if (!m_head.empty()) {
            // Only the bucket at the clock can be filled; the sweep of those
            // before it is a safeguard.
            const int64_t stop = std::min(now + 1, m_base + kRing);
            for (int64_t t = m_base; t < stop; ++t) {
                const size_t w0 = slot(t);
                const uint64_t w = m_bits[w0 >> 6] >> (w0 & 63);
                if (w == 0) {
                    t += 63 - static_cast<int64_t>(w0 & 63);
                    continue;
                }
                t += std::countr_zero(w);
                if (t >= stop) break;
                const size_t b = slot(t);
                for (int32_t ti = m_head[b]; ti >= 0;) {
                    Fast& f = g_fast[at(ti)];
                    out.push_back({f.wakeAt, ti, f.ver});
                    const int32_t nx = f.next;
                    f.where = 0;
                    f.prev = f.next = -1;
                    ti = nx;
                }
                m_head[b] = -1;
                m_bits[b >> 6] &= ~(uint64_t{1} << (b & 63));
            }
        }
        m_base = now + 1;
        while (!m_far.empty() && m_far.top().t <= now) {
            const Entry e = m_far.top();
            m_far.pop();
            if (liveFar(e)) {
                g_fast[at(e.ti)].where = 0;
                out.push_back(e);
            }
        }
        if (out.size() > 1)
            std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return b > a; });
    }

    void clear() {
        if (!m_head.empty()) {
            std::fill(m_head.begin(), m_head.end(), -1);
            std::fill(m_bits.begin(), m_bits.end(), 0);
        }
        m_far = MinQueue();
        for (Fast& f : g_fast) {
            f.where = 0;
            f.prev = f.next = -1;
        }
    }

  private:
    static size_t slot(int64_t t) { return static_cast<size_t>(t & (kRing - 1)); }
    static bool liveFar(const Entry& e) {
        return at(e.ti) < g_fast.size() && g_fast[at(e.ti)].where == 2 && g_fast[at(e.ti)].ver == e.ver;
    }

    std::vector<int32_t> m_head;
    std::vector<uint64_t> m_bits;
    MinQueue m_far;
    int64_t m_base = 0; // nothing on the ring is due before it
};

WakeQueue g_wake; // the train must be brought up to date; bounds the sub-step
std::vector<Entry> g_due;
// Scratch lists of the sub-step, kept to spare an allocation per step.
std::vector<int32_t> g_keep, g_evented, g_list;
std::vector<int64_t> g_r;

void ensureSize() {
    if (g_fast.size() < at(Train::size())) g_fast.resize(at(Train::size()));
}

void markDirty(int32_t ti) {
    Fast& f = g_fast[at(ti)];
    ++f.ver;
    g_wake.unlink(ti);
    if (f.state != 1) {
        f.state = 1;
        g_dirty.push_back(ti);
    }
}

// Brings a carried train up to the clock.
uint32_t syncTo(int32_t ti, int64_t now) {
    Fast& f = g_fast[at(ti)];
    const uint32_t r = TrainStep::moveSpan(ti, f.m, now - f.syncAt);
    f.syncAt = now;
    return r;
}

// Puts a train into the queue when its motion is steady; false when it must
// be looked at in the next sub-step.
bool defer(int32_t ti, int64_t now) {
    const TrainStep::Motion m = TrainStep::motion(ti);
    if (m.kind == TrainStep::Motion::Unsteady) return false;
    int64_t b;
    if (m.kind == TrainStep::Motion::Standing) {
        b = -int64_t{Train::m_SP[at(ti)]};
    } else {
        if (std::min(TrainPath::headRPOf(ti), Train::m_NP[at(ti)]) <= 0) return false;
        // The search's time never lies beyond the first tick at which the
        // head reaches its event point (the root is exact in integers), so
        // waking there finds every event on time.
        // What the search has just cached is still the time to the same
        // point: nothing but the clock has moved since.
        // A train deferred straight after its event has not been searched:
        // what the search would keep is worked out here.
        b = Train::m_iNextCount[at(ti)];
        if (b <= 0) {
            int64_t cacheT;
            b = TrainStep::bound(ti, cacheT);
            if (cacheT > 0) b = std::min<int64_t>(cacheT, 2147483646);
        }
    }
    Fast& f = g_fast[at(ti)];
    ++f.ver;
    f.state = 2;
    f.syncAt = now;
    f.m = m;
    Train::m_iNextCount[at(ti)] = 0;
    if (b < TrainStep::kNever)
        g_wake.push(ti, now + b);
    else
        g_wake.unlink(ti);
    return true;
}

// A wake-up taken from the queue still stands unless the train was looked
// at meanwhile.
bool live(const Entry& e) {
    return at(e.ti) < g_fast.size() && g_fast[at(e.ti)].ver == e.ver && g_fast[at(e.ti)].state == 2;
}

[[gnu::noinline]] void sortDirtyList() {
    const size_t n = g_dirty.size();
    int32_t* d = g_dirty.data();
    if (n <= 16) {
        for (size_t i = 1; i < n; ++i) {
            const int32_t v = d[i];
            size_t j = i;
            for (; j > 0 && d[j - 1] > v; --j)
                d[j] = d[j - 1];
            d[j] = v;
        }
    } else {
        std::sort(g_dirty.begin(), g_dirty.end());
    }
    size_t out = 0;
    int32_t prev = -1;
    for (size_t i = 0; i < n; ++i) {
        const int32_t ti = d[i];
        if (ti == prev) continue;
        prev = ti;
        if (Train::isArrange(ti) && g_fast[at(ti)].state == 1) d[out++] = ti;
    }
    if (out < n) g_dirty.erase(g_dirty.begin() + static_cast<std::ptrdiff_t>(out), g_dirty.end());
}

// Puts the list in train order, each train once, keeping only trains still
// to be looked at. The list is short (the trains of one event, mostly), so
// it is sorted by insertion.
inline void sortDirty() {
    const size_t n = g_dirty.size();
    if (n == 0) return;
    if (n == 1) {
        const int32_t ti = g_dirty[0];
        if (!Train::isArrange(ti) || g_fast[at(ti)].state != 1) g_dirty.clear();
        return;
    }
    sortDirtyList();
}

} // namespace

namespace TrainQueue {
void touch(int32_t ti) {
    if (ti < 0) return;
    ensureSize();
    if (at(ti) >= g_fast.size()) return;
    Fast& f = g_fast[at(ti)];
    if (f.state == 2 && Sub::m_la) syncTo(ti, Sub::m_la[la::clock]);
    markDirty(ti);
}
void bringUp(int32_t ti) {
    if (ti < 0 || at(ti) >= g_fast.size() || !Sub::m_la) return;
    if (g_fast[at(ti)].state == 2) syncTo(ti, Sub::m_la[la::clock]);
}
void reset() {
    g_fast.assign(at(Train::size()), Fast{});
    g_dirty.clear();
    g_wake.clear();
    for (int32_t ti = 0; ti < Train::size(); ++ti)
        markDirty(ti);
}
} // namespace TrainQueue

// ---------------------------------------------------------------------------
// The step loop.

int64_t MainCanvas::advanceTrain(int64_t step) {
    return advanceTrain_main(step, false);
}
int64_t MainCanvas::advanceTrainPlain(int64_t step) {
    return advanceTrain_main(step, true);
}

int64_t MainCanvas::advanceTrain_main(int64_t ft, bool plain) {
    initTrains();
    // Nothing lays or lifts track while trains step.
    struct TrackHold {
        void (*hold)(bool) = Train::formLinks.holdTrack;
        TrackHold() {
            if (hold) hold(true);
            Train::holdStops(true);
            trainSteps(true);
        }
        ~TrackHold() {
            trainSteps(false);
            Train::holdStops(false);
            if (hold) hold(false);
        }
    } trackHold;
    // The plain loop keeps no queue: trains it moves must not be carried
    // forward again from where the queue last saw them.
    if (plain) TrainQueue::reset();
    Train::renewLineLimits();
    int64_t done = 0;
    while (done < ft) {
        if (done > 0 && m_platform.timeGetTime() - m_dwLastRefresh >= 500) {
            repaint();
            break;
        }
        if (plain) {
            const std::vector<int64_t> r = advanceTrain_nextCountPlain(ft - done);
            done += r[0];
            advanceTraveler(r[0]);
            for (int32_t ti = 0; ti < Train::size(); ++ti)
                if (Train::isArrange(ti)) handleTrain(ti);
            if (r[0] == 0 && r.size() == 1) break; // nothing left that could move
        } else {
            advanceTrain_nextCountInto(ft - done, g_r);
            done += g_r[0];
            advanceTraveler(g_r[0]);
            sortDirty();
            g_list = g_dirty;
            for (int32_t ti : g_list)
                if (Train::isArrange(ti)) handleTrain(ti);
            // A train whose motion is steady after its event goes straight
            // into the queue instead of through one more sub-step in the list:
            // the spans add up the same. One above its limit is left to the
            // search, which brings it down to the limit first.
            for (int32_t ti : g_list)
                if (Train::isArrange(ti) && g_fast[at(ti)].state == 1 &&
                    Train::m_SP[at(ti)] <= Train::getMaxSP_um(ti))
                    defer(ti, m_la[la::clock]);
            if (g_r[0] == 0 && g_r.size() == 1) break;
        }
    }
    if (!plain) {
        const int64_t now = m_la[la::clock];
        for (int32_t ti = 0; ti < static_cast<int32_t>(g_fast.size()); ++ti)
            if (g_fast[at(ti)].state == 2) syncTo(ti, now);
    }
    if (m_platform.timeGetTime() - m_dwLastRefresh >= 16) repaint();
    payRunningCost();
    return done;
}

std::vector<int64_t> MainCanvas::advanceTrain_nextCountPlain(int64_t ft) {
    std::vector<int64_t> r{0};
    while (ft > 0) {
        int64_t ms = ft;
        bool zero = false;
        for (int32_t ti = 0; ti < Train::size() && !zero; ++ti)
            if (Train::isArrange(ti)) ms = TrainStep::research(ti, ms, zero);
        const int64_t dt = zero ? 0 : ms;
        ft -= dt;
        m_la[la::clock] += dt;
        r[0] += dt;
        bool any = false;
        for (int32_t ti = 0; ti < Train::size(); ++ti) {
            if (!Train::isArrange(ti)) continue;
            const uint32_t f = TrainStep::move(ti, dt);
            if (f & TrainStep::kClearState && ti == m_iTrainIdx) setTrainStateC(ti, -1);
            if (f & TrainStep::kEvent) {
                any = true;
                r.push_back(ti);
            }
        }
        if (any) break;
    }
    return r;
}

std::vector<int64_t> MainCanvas::advanceTrain_nextCount(int64_t ft) {
    std::vector<int64_t> r;
    advanceTrain_nextCountInto(ft, r);
    return r;
}

void MainCanvas::advanceTrain_nextCountInto(int64_t ft, std::vector<int64_t>& r) {
    ensureSize();
    r.assign(1, 0);
    std::vector<int32_t>& keep = g_keep;
    std::vector<int32_t>& evented = g_evented;
    while (ft > 0) {
        sortDirty();
        int64_t ms = ft;
        bool zero = false;
        for (int32_t ti : g_dirty) {
            ms = TrainStep::research(ti, ms, zero);
            if (zero) break;
        }
        if (zero) {
            ms = 0;
        } else {
            const int64_t w = g_wake.next();
            if (w < TrainStep::kNever) ms = std::min(ms, std::max<int64_t>(0, w - m_la[la::clock]));
        }
        const int64_t dt = ms;
        ft -= dt;
        m_la[la::clock] += dt;
        r[0] += dt;
        const int64_t now = m_la[la::clock];
        g_wake.takeDue(now, g_due);
        keep.clear();
        evented.clear();
        for (int32_t ti : g_dirty) {
            const uint32_t f = TrainStep::move(ti, dt);
            if (f & TrainStep::kClearState && ti == m_iTrainIdx) setTrainStateC(ti, -1);
            if (f & TrainStep::kEvent) {
                evented.push_back(ti);
                g_fast[at(ti)].state = 0;
            } else if (!defer(ti, now)) {
                keep.push_back(ti);
                g_fast[at(ti)].state = 0;
            }
        }
        for (const Entry& e : g_due) {
            if (!live(e)) continue;
            const uint32_t f = syncTo(e.ti, now);
            if (f & TrainStep::kClearState && e.ti == m_iTrainIdx) setTrainStateC(e.ti, -1);
            if (f & TrainStep::kEvent) {
                evented.push_back(e.ti);
                g_fast[at(e.ti)].state = 0;
            } else if (!defer(e.ti, now)) {
                g_fast[at(e.ti)].state = 0;
                keep.push_back(e.ti);
            }
        }
        g_dirty.clear();
        for (int32_t ti : keep)
            markDirty(ti);
        for (int32_t ti : evented)
            markDirty(ti);
        if (!evented.empty()) {
            if (evented.size() > 1) std::sort(evented.begin(), evented.end());
            for (int32_t ti : evented)
                r.push_back(ti);
            break;
        }
    }
}

// ---------------------------------------------------------------------------
// Events of one train.

void MainCanvas::handleTrain(int32_t ti) {
    if (Train::m_SP[at(ti)] < 0) return;
    const int32_t nf = Train::m_NF[at(ti)];
    // A target platform that was removed meanwhile is forgotten.
    if (nf >= 0 && Train::formLinks.isValid && !Train::formLinks.isValid(nf)) {
        Train::m_NF[at(ti)] = Train::kNoTarget;
        Train::m_NP[at(ti)] = 0;
        Train::searchForm(ti);
    }
    if (TrainPath::headRPOf(ti) > 0 && Train::m_NP[at(ti)] > 0) {
        // Braking ended short of the stop point: creep on.
        if (Train::m_ac[at(ti)] == Train::kPhaseBraking && Train::m_SP[at(ti)] == 0) {
            Train::m_ac[at(ti)] = Train::kPhaseAccelerating;
            Train::m_iNextCount[at(ti)] = 0;
        }
        return;
    }
    // Whatever the train meets now, what it had worked out before is void.
    Train::m_iNextCount[at(ti)] = 0;
    const Train::FormLinks& fl = Train::formLinks;
    auto formLen_cm = [&fl](int32_t fo) { return fl.getLength_cm ? fl.getLength_cm(fo) : 0; };
    if (Train::m_NP[at(ti)] <= 0 && Train::m_SP[at(ti)] == 0 &&
        Train::m_ac[at(ti)] == Train::kPhaseStarting && Train::m_NF[at(ti)] >= 0) {
        // The standing time at the platform is over.
        takeTrain(ti);
        Train::m_NP[at(ti)] =
            (int64_t{formLen_cm(Train::m_NF[at(ti)])} * Train::kUm - Train::length_um(ti)) / 2 + 12672000000;
        Train::m_NF[at(ti)] = Train::kDeparting;
        return;
    }
    if (Train::m_NF[at(ti)] == Train::kDeparting && Train::m_NP[at(ti)] <= 0) {
        const int32_t fo =
            fl.searchIndex_ri ? fl.searchIndex_ri(TrainPath::headRailOf(ti) & Rail::kMask) : -1;
        if (fo >= 0) {
            Train::m_NP[at(ti)] = int64_t{formLen_cm(fo)} * Train::kUm;
        } else {
            Train::m_NF[at(ti)] = Train::kNoTarget;
            Train::searchForm(ti);
        }
        return;
    }
    if (Train::m_NF[at(ti)] < 0 || Train::m_NP[at(ti)] > 0) {
        const int32_t e = TrainPath::headRailOf(ti) ^ Rail::kRev;
        int32_t p, q;
        Rail::getConnects(e, p, q);
        if (p < 0) {
            if (!Train::reverse(ti, true)) {
                if (Train::onNonPlacement) Train::onNonPlacement(ti);
                Train::setNonPlacement(ti);
            }
        } else if (q < 0) {
            moveRail(ti, p);
        } else {
            moveRail(ti, Bunki::isStraight(Rail::getEndZYX(e), getDiaTime()) ? p : q);
        }
        return;
    }
    // The target is reached.
    const int32_t fo = Train::m_NF[at(ti)];
    if (Train::m_ac[at(ti)] == Train::kPhaseToBrakingPoint) {
        Train::m_ac[at(ti)] = Train::kPhaseBraking;
        Train::m_NP[at(ti)] += Train::getBrakingDistance(ti, 0);
        return;
    }
    const int32_t k0 = Train::m_di[at(ti)] + 16;
    const int32_t code = fl.getDD ? fl.getDD(fo, k0) : DiaCode::kShortStop;
    if (DiaCode::kind(code) == DiaCode::kPass || formLen_cm(fo) < Train::length_cm(ti)) {
        Train::searchForm(ti);
        if (ti == m_iTrainIdx) setTrainStateC(ti, -1);
        return;
    }
    if (!Train::arrive(ti, getDiaRecordTime(), fo)) {
        Train::m_DiaIdx[at(ti)] = 0;
        Train::noteDia(ti);
    }
    trainGetOff(ti, fl.getSt ? fl.getSt(fo) : -1);
    Train::m_ac[at(ti)] = Train::kPhaseStarting;
    if (DiaCode::kind(code) == DiaCode::kTurnBack || (fl.isStopForm && fl.isStopForm(fo)))
        Train::reverse(ti, false);
    const int64_t s = Train::getStandingTime(fo, k0, m_la[la::clock] % 86400000);
    Train::m_SP[at(ti)] = static_cast<int32_t>(-s);
}

bool MainCanvas::moveRail(int32_t ti, int32_t rb) {
    const bool ok = trainMoveRail(ti, rb ^ Rail::kRev);
    if (ok && ti == m_iTrainIdx && Train::m_NF[at(ti)] != Train::kDeparting) {
        const auto& fl = Train::formLinks;
        const int32_t fo =
            fl.searchIndex_ri ? fl.searchIndex_ri(TrainPath::headRailOf(ti) & Rail::kMask) : -1;
        setTrainStateC(ti, fo);
    }
    return ok;
}
