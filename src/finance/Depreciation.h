// Straight-line book value.
#pragma once

#include <cstdint>

// Value after m months of an item bought for v with a life of l years:
// nothing once the life is over, else v less v * m / (l * 12).
inline int64_t straightLineValue(int64_t v, int32_t l, int32_t m) {
    const int64_t life = int64_t{l} * 12;
    if (life < m) return 0;
    if (life <= 0) return v; // no life at all, and no month gone yet
    return static_cast<int64_t>(v - static_cast<__int128>(v) * m / life);
}
