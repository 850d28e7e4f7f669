/*
 * Works out how many milliseconds a train can run before its motion changes, and carries it
 * forward by such a step. research() gets the step length from bound() and move() applies it to
 * speed, distance, phase and cost; motion() and moveSpan() cover a span of constant acceleration.
 * They share the arrays in Train, where a negative m_SP is a wait still to run and m_NP the
 * distance left to the next target point. A step must not outlast its limit, because distance is
 * computed with the acceleration at its start.
 */
#include "trains/TrainStep.h"

#include <algorithm>

#include "game/Sub.h"
#include "runtime/KzJLib_math.h"
#include "trains/Train.h"
#include "trains/TrainQueue.h"

namespace TrainStep {
namespace {

inline size_t at(int32_t i) {
    return static_cast<size_t>(i);
}

// Rounds up for either sign: 7 / 2 gives 4 and -7 / 2 gives -3, as integer division truncates
// towards zero.
int64_t ceilDiv(int64_t p, int64_t q) {
    // q > 0
    return p >= 0 ? (p + q - 1) / q : -((-p) / q);
}

int64_t sqrtUp(__int128 q) {
    if (q <= 0) return 0;
    // Half the range leaves callers room to subtract a speed and ceilDiv() to add q - 1 without
    // overflow.
    if (q > static_cast<__int128>(INT64_MAX)) return INT64_MAX / 2;
    return KzJLib::sqrti_sqw_up(static_cast<int64_t>(q));
}

// Distance run in t ms from speed u with acceleration a (a is even, so the
// half is exact).
__int128 dist(int64_t u, int64_t a, int64_t t) {
    return static_cast<__int128>(u) * t + static_cast<__int128>(a) * t * t / 2;
}

// A train making for its braking point holds its speed even below the limit: searchForm_checkBD()
// has already taken the braking distance for that speed off m_NP.
bool accelerating(int32_t ti, int64_t u, int64_t L) {
    return u < L && Train::m_ac[at(ti)] != Train::kPhaseToBrakingPoint;
}

} // namespace

// Charge per ms, from the speed limit and not the actual speed: 128 km/h with 6 cars gives 128 * 8
// / 512 = 2.
int64_t cost(int32_t ti) {
    return int64_t{Train::getMaxSP_km(ti)} * (Train::m_rc[at(ti)] + 2) / 512;
}

void pay(int32_t ti, int64_t c) {
    if (c == 0) return;
    Sub::m_la[la::runningCost] += c;
    Train::m_IncomeD[at(ti)] -= c;
    Train::m_IncomeM[at(ti)] -= c;
    Train::m_IncomeY[at(ti)] -= c;
}

int64_t bound(int32_t ti, int64_t& cacheT) {
    cacheT = 0;
    const int64_t a = Train::getAcceleration();
    const int64_t L = Train::getMaxSP_um(ti);
    const int64_t v = Train::m_SP[at(ti)];
    const int64_t d = std::min(TrainPath::headRPOf(ti), Train::m_NP[at(ti)]);
    const int32_t ph = Train::m_ac[at(ti)];
    if (ph == Train::kPhaseBraking) {
        if (a <= 0) return kNever;
        // At least one ms: a speed below one step of deceleration still has
        // to come to rest, or the search would stand still.
        const int64_t h = std::max<int64_t>(1, v / a);
        // A negative q means the train comes to rest short of d. With v = 10, a = 2 and d = 16, q
        // is 36 and t is (10 - 6) / 2 = 2, ahead of the stop at h = 5.
        const __int128 q = static_cast<__int128>(v) * v - static_cast<__int128>(2) * a * d;
        const __int128 e = static_cast<__int128>(v) - static_cast<__int128>(a) * h;
        if (q >= 0 && e * e <= q) {
            const int64_t t = ceilDiv(v - sqrtUp(q), a);
            cacheT = t > 0 ? t : 0;
            return std::max<int64_t>(1, std::min(h, t));
        }
        return h;
    }
    if (!accelerating(ti, v, L)) {
        if (v <= 0) return kNever;
        const int64_t t = ceilDiv(d, v);
        if (t < 2147483647) cacheT = t;
        return t;
    }
    if (a <= 0) return kNever;
    // The limit is reached after h; e * e > q means d is covered sooner. With v = 10, a = 2, L =
    // 20 and d = 24, h is 5, q is 196 and t is 2.
    const int64_t h = ceilDiv(L - v, a);
    const __int128 q = static_cast<__int128>(v) * v + static_cast<__int128>(2) * a * d;
    const __int128 e = static_cast<__int128>(v) + static_cast<__int128>(a) * h;
    if (e * e > q) {
        const int64_t t = ceilDiv(sqrtUp(q) - v, a);
        cacheT = t > 0 ? t : 0;
        return std::max<int64_t>(1, std::min(h, t));
    }
    return h;
}

int64_t research(int32_t ti, int64_t ms, bool& zero) {
    int32_t& cache = Train::m_iNextCount[at(ti)];
    // The cached time replaces the calculation until move() has counted it down, so a change from
    // outside the step has to zero it, as Train::reverse() does.
    if (cache > 0) return std::min<int64_t>(ms, cache);
    if (Train::m_SP[at(ti)] < 0) return std::min<int64_t>(ms, -int64_t{Train::m_SP[at(ti)]});
    const int64_t L = Train::getMaxSP_um(ti);
    if (Train::m_SP[at(ti)] > L) {
        Train::m_SP[at(ti)] = static_cast<int32_t>(L);
        if (Train::m_ac[at(ti)] == Train::kPhaseToBrakingPoint) {
            // m_NP was measured to the braking point of the old speed. Clearing the target makes
            // searchForm() run in full and measure again.
            Train::m_NF[at(ti)] = Train::kNoTarget;
            Train::m_NP[at(ti)] = 0;
            Train::searchForm(ti);
        } else if (Train::m_ac[at(ti)] == Train::kPhaseBraking) {
            Train::searchForm_checkBD(ti, true);
        }
    }
    if (std::min(TrainPath::headRPOf(ti), Train::m_NP[at(ti)]) <= 0) {
        zero = true;
        return 0;
    }
    int64_t t = 0;
    const int64_t b = bound(ti, t);
    if (t > 0) cache = static_cast<int32_t>(std::min<int64_t>(t, 2147483646));
    return std::min(ms, b);
}

// A standing train waits dt more; the wait's end is an event, and at a
// platform it is the departure the train records.
static uint32_t stand(int32_t ti, int64_t dt) {
    int32_t& sp = Train::m_SP[at(ti)];
    if (!Train::isYard(ti)) pay(ti, dt);
    // A wait of -1000 after 400 ms stands at -600; another 600 ms ends it.
    const int64_t s = sp + dt;
    if (s < 0) {
        sp = static_cast<int32_t>(s);
        return 0;
    }
    sp = 0;
    uint32_t f = kEvent;
    // Only a stop at a platform is a departure in the record; the wait for
    // an occupied section is not.
    if (Train::m_NF[at(ti)] >= 0 && Train::m_NP[at(ti)] <= 0) {
        Train::leave(ti, Sub::m_la[la::clock] % 604800000);
        f |= kClearState;
    }
    return f;
}

uint32_t move(int32_t ti, int64_t dt) {
    int32_t& cache = Train::m_iNextCount[at(ti)];
    cache = static_cast<int32_t>(std::max<int64_t>(0, cache - dt));
    int32_t& sp = Train::m_SP[at(ti)];
    if (sp < 0) return stand(ti, dt);
    int64_t c = cost(ti);
    const int64_t acc = Train::getAcceleration();
    const int64_t u = sp;
    int64_t a = 0;
    int8_t& ph = Train::m_ac[at(ti)];
    if (ph == Train::kPhaseBraking) {
        c = 0;
        a = -acc;
        sp = static_cast<int32_t>(std::max<int64_t>(0, u + a * dt));
    } else {
        const int64_t L = Train::getMaxSP_um(ti);
        if (u > L) {
            sp = static_cast<int32_t>(L);
        } else if (u < L && ph != Train::kPhaseToBrakingPoint) {
            if (ph == Train::kPhaseAtLimit) ph = Train::kPhaseAccelerating;
            a = acc;
            c *= 2;
            sp = static_cast<int32_t>(std::min(L, u + a * dt));
            if (sp == L) {
                // m_SP already holds L here, which searchForm_checkBD() needs for the braking
                // distance.
                ++ph;
                // NP already counts down to the stop point, so only the
                // braking point needs finding again.
                if (ph == Train::kPhaseToBrakingPoint) Train::searchForm_checkBD(ti, false);
            }
        }
    }
    int64_t l = static_cast<int64_t>(dist(u, a, dt));
    // The last braking step can come out negative: u = 1, a = -4, dt = 1 gives 1 - 2 = -1.
    // trainAdvance() reports zero distance as an event.
    if (l < 0) l = 0;
    const bool ev = trainAdvance(ti, l);
    pay(ti, c * dt);
    return ev ? kEvent : 0;
}

Motion motion(int32_t ti) {
    Motion m;
    const int64_t u = Train::m_SP[at(ti)];
    if (u < 0) {
        m.kind = Motion::Standing;
        return m;
    }
    const int64_t acc = Train::getAcceleration();
    const int64_t L = Train::getMaxSP_um(ti);
    const int32_t ph = Train::m_ac[at(ti)];
    if (ph == Train::kPhaseBraking) {
        if (u <= 0 || acc <= 0) return m;
        m.kind = Motion::Moving;
        m.a = -acc;
        m.c = 0;
        return m;
    }
    // Here and at the limit phase below, m stays as constructed: the speed or phase needs a
    // correction that move() makes and moveSpan() does not.
    if (u > L) return m;
    if (accelerating(ti, u, L)) {
        if (ph == Train::kPhaseAtLimit || acc <= 0) return m;
        m.kind = Motion::Moving;
        m.a = acc;
        m.c = 2 * cost(ti);
        return m;
    }
    if (u <= 0) return m;
    m.kind = Motion::Moving;
    m.a = 0;
    m.c = cost(ti);
    return m;
}

uint32_t moveSpan(int32_t ti, const Motion& m, int64_t d) {
    if (d <= 0) return 0;
    int32_t& sp = Train::m_SP[at(ti)];
    if (m.kind == Motion::Standing) return stand(ti, d);
    const int64_t u = sp;
    if (m.a < 0) {
        sp = static_cast<int32_t>(std::max<int64_t>(0, u + m.a * d));
    } else if (m.a > 0) {
        const int64_t L = Train::getMaxSP_um(ti);
        sp = static_cast<int32_t>(std::min(L, u + m.a * d));
        if (sp == L) {
            int8_t& ph = Train::m_ac[at(ti)];
            ++ph;
            if (ph == Train::kPhaseToBrakingPoint) Train::searchForm_checkBD(ti, false);
        }
    }
    int64_t l = static_cast<int64_t>(dist(u, m.a, d));
    if (l < 0) l = 0;
    const bool ev = trainAdvance(ti, l);
    pay(ti, m.c * d);
    return ev ? kEvent : 0;
}

// Smallest t from 1 to limit that covers d, by bisection. Distance must not shrink within limit,
// so a braking train's limit may not pass its stop. With u = 10, a = -2, d = 16 and limit 5, it
// tries 3, 2 and 1 and returns 2.
int64_t reach(int64_t u, int64_t a, int64_t d, int64_t limit) {
    if (d <= 0) return 1;
    if (a == 0) {
        if (u <= 0) return kNever;
        const int64_t t = ceilDiv(d, u);
        return t <= limit ? t : kNever;
    }
    if (limit >= kNever) limit = kNever / 2;
    if (dist(u, a, limit) < d) return kNever;
    int64_t lo = 1, hi = limit; // dist(hi) >= d
    while (lo < hi) {
        const int64_t mid = lo + (hi - lo) / 2;
        if (dist(u, a, mid) >= d)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

} // namespace TrainStep
