#include "runtime/Random.h"

namespace {
int32_t wrap(int64_t v) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
}
} // namespace

int32_t RandomGen::get(int32_t n) {
    if (n < 1) return 0;
    const bool game = kind == Kind::Game;
    if (count < 1 || count > 2047) {
        count = count % 2047;
        type = wrap(static_cast<int64_t>(type) + (game ? 1 : n));
    }
    const int32_t range = game ? 4095 : 65535;
    if (type < 0 || type > range) type = type % range;
    count = wrap(static_cast<int64_t>(count) + 1);
    if (count == 0) count = 1; // only after a wrapped count; never divide by zero
    // Drawn hundreds of thousands of times a game hour: with a positive
    // count (all but a wrapped one) the quotient and remainder are those of
    // 32-bit unsigned division, the numerator being positive and below 2^31.
    const int32_t c = count;
    count = wrap(static_cast<int64_t>(count) + n);
    if (c > 0) {
        const uint32_t r = (1561650090u - static_cast<uint32_t>(type)) / static_cast<uint32_t>(c);
        return static_cast<int32_t>(r % static_cast<uint32_t>(n));
    }
    const int32_t r = static_cast<int32_t>((1561650090LL - type) / c);
    return r % n;
}
