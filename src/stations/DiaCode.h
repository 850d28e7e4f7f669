// The platform timetable: one code per ten-minute slot of the day. A train
// heeds the code of the slot in which it chose the platform as its target.
#pragma once

#include <cstdint>

namespace DiaCode {

// The low three bits say what the train does there.
inline constexpr int8_t kStop = 0;      // stops and waits for the next departure slot
inline constexpr int8_t kTurnBack = 1;  // stops, turns round and waits for the next departure slot
inline constexpr int8_t kShortStop = 2; // stands 15 seconds, then leaves
inline constexpr int8_t kLongStop = 3;  // stands 5 minutes, then leaves
inline constexpr int8_t kPass = 4;      // runs through without stopping
inline constexpr int32_t kKindMask = 7;
// Set on the last slot of a group of stop or turn-back slots: a train
// waiting there leaves at the end of that slot.
inline constexpr int8_t kDeparture = 8;

inline constexpr int32_t kind(int32_t code) {
    return code & kKindMask;
}

} // namespace DiaCode
