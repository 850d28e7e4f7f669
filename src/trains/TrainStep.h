// One train's part of a simulation sub-step, shared by the plain step loop
// and the event-queue loop so that both compute exactly the same thing.
#pragma once

#include <cstdint>
#include <limits>

namespace TrainStep {

constexpr int64_t kNever = std::numeric_limits<int64_t>::max() / 4;

// Movement flags.
constexpr uint32_t kEvent = 1;      // the train met an event
constexpr uint32_t kClearState = 2; // its standing at a platform ended

// How a train moves from now until something changes.
struct Motion {
    enum Kind { Standing, Moving, Unsteady } kind = Unsteady;
    int64_t a = 0; // signed acceleration
    int64_t c = 0; // cost units per ms
};

// The time to the train's next event as the sub-step search sees it, from
// its own state only (a moving train not above its limit). cacheT receives
// the value the train may keep in m_iNextCount (0: nothing to keep).
int64_t bound(int32_t ti, int64_t& cacheT);
// The search of one train: lowers ms, and sets zero (returning 0) when the
// train has an event now.
int64_t research(int32_t ti, int64_t ms, bool& zero);
// Moves one train through a sub-step of dt ms.
uint32_t move(int32_t ti, int64_t dt);
// The motion of a train that may be carried forward in one go.
Motion motion(int32_t ti);
// Moves a train d ms along its steady motion m (the sum of any sub-steps
// making up d).
uint32_t moveSpan(int32_t ti, const Motion& m, int64_t d);
// First time (ms from now, at least 1) at which motion m has carried the
// train d fine units; kNever when not within limit ms.
int64_t reach(int64_t u, int64_t a, int64_t d, int64_t limit);
// Running cost of a train per ms at constant speed.
int64_t cost(int32_t ti);
// Books c cost units against the train and the running-cost accumulator.
void pay(int32_t ti, int64_t c);

} // namespace TrainStep
