// Bookkeeping of the event-queue step loop: which trains are carried forward
// in one go until their next wake-up time, and which must be looked at in the
// next sub-step.
#pragma once

#include <cstdint>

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
}  // namespace TrainQueue

// Defined with the running code.
bool trainMoveRail(int32_t ti, int32_t rb);
bool trainAdvance(int32_t ti, int64_t l);
// Opens (true) and closes a run of steps: within one, nothing but the trains
// themselves claims or frees a block section.
void trainSteps(bool open);
