// Bookkeeping of the event-queue step loop: which trains are carried forward
// in one go until their next wake-up time, and which must be looked at in the
// next sub-step.
#pragma once

#include <algorithm>
#include <cstdint>

#include "trains/Train.h"
#include "trains/TrainPath.h"

namespace TrainQueue {
// The train's state changed outside the step loop's knowledge (placed, taken
// off, reversed, its track edited): it is looked at again in the next
// sub-step.
void touch(int32_t ti);
// A train carried forward in one go is brought up to the clock, so that the
// sections its tail has left are free (a train wants to enter one).
void bringUp(int32_t ti);
// Forgets every train (new game, load): all of them are looked at again.
void reset();
} // namespace TrainQueue

// Defined with the running code.
bool trainMoveRail(int32_t ti, int32_t rb);
// The tail of train ti (extent E) leaves the rails it has passed.
void trainDropTail(int32_t ti, int64_t E);

// Moves the head and the cars behind it forward; true at an event. Most
// steps leave the tail on its rail, which the odometers tell at once.
inline bool trainAdvance(int32_t ti, int64_t l) {
    const size_t i = static_cast<size_t>(ti);
    TrainPath& p = TrainPath::all[i];
    int64_t& np = Train::m_NP[i];
    int64_t moved = std::min(l, np);
    if (moved < 0) moved = 0;
    p.H += moved;
    np -= moved;
    const int64_t E = Train::m_rc[i] * Train_rs::kCarPitch - Train_rs::kCarGap;
    if (p.tailRP(E) <= 0 && p.count() > 1) trainDropTail(ti, E);
    return l <= 0 || p.headRP() <= 0 || Train::m_NP[i] <= 0;
}
// Opens (true) and closes a run of steps: within one, nothing but the trains
// themselves claims or frees a block section.
void trainSteps(bool open);
