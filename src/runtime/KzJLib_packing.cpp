/*
 * Packs a list of small integers by run length and unpacks it again, with one template pair
 * serving both int8 and int16. Both sides depend on one rule: the second of two equal values opens
 * a run, and what follows it is a count, not data. Changing the rule on one side alone makes the
 * other misread what follows. The unpacker checks sizes and counts as it goes and returns no value
 * at the first bad one.
 */
#include "runtime/KzJLib_packing.h"

#include <algorithm>
#include <limits>

namespace KzJLib {

namespace {

template <class T> std::vector<T> compress(const std::vector<T>& a) {
    constexpr T M = std::numeric_limits<T>::max();
    std::vector<T> out;
    out.reserve(a.size() + a.size() / 2 + 1);
    bool haveCand = false, inRun = false;
    T cand = 0, runValue = 0;
    T count = 0;
    for (const T v : a) {
        if (inRun) {
            if (v == runValue) {
                // count stays below M between values, so the increment cannot overflow T. With
                // int8, 130 equal values v become v, v, 127, 1.
                if (++count == M) {
                    out.push_back(M);
                    count = 0;
                }
                continue;
            }
            // Written even when it is 0, or the unpacker would take the next value for the count:
            // 1, 1, 2 becomes 1, 1, 0, 2.
            out.push_back(count);
            inRun = false;
            out.push_back(v);
            cand = v;
            haveCand = true;
        } else if (haveCand && cand == v) {
            out.push_back(v);
            inRun = true;
            runValue = v;
            count = 0;
            haveCand = false;
        } else {
            out.push_back(v);
            cand = v;
            haveCand = true;
        }
    }
    // A zero count may be dropped only here, because the unpacker accepts a run that ends with the
    // data.
    if (inRun && count > 0) out.push_back(count);
    return out;
}

template <class T> std::optional<std::vector<T>> decompress(const std::vector<T>& packed, size_t maxOut) {
    constexpr T M = std::numeric_limits<T>::max();
    std::vector<T> out;
    // A hostile image may claim far more than it holds; never reserve more
    // than this input can legitimately produce.
    out.reserve(std::min(maxOut, packed.size() * static_cast<size_t>(M)));
    const auto put = [&](T v, size_t n) {
        // out never grows past maxOut, so this subtraction cannot wrap, while out.size() + n
        // could.
        if (n > maxOut - out.size()) return false;
        out.insert(out.end(), n, v);
        return true;
    };
    bool haveCand = false;
    T cand = 0;
    size_t i = 0;
    while (i < packed.size()) {
        const T v = packed[i++];
        if (!haveCand || v != cand) {
            if (!put(v, 1)) return std::nullopt;
            cand = v;
            haveCand = true;
            continue;
        }
        if (!put(v, 1)) return std::nullopt; // the pair's second copy
        haveCand = false;
        while (i < packed.size() && packed[i] == M) {
            if (!put(v, static_cast<size_t>(M))) return std::nullopt;
            ++i;
        }
        if (i < packed.size()) {
            const T n = packed[i++];
            // Must come before the cast, which would turn -1 into a huge size_t.
            if (n < 0) return std::nullopt;
            if (!put(v, static_cast<size_t>(n))) return std::nullopt;
        }
    }
    return out;
}

} // namespace

std::vector<int8_t> compressSB(const std::vector<int8_t>& a) {
    return compress(a);
}
std::vector<int16_t> compressSW(const std::vector<int16_t>& a) {
    return compress(a);
}

std::optional<std::vector<int8_t>> decompressSB(const std::vector<int8_t>& packed, size_t maxOut) {
    return decompress(packed, maxOut);
}
std::optional<std::vector<int16_t>> decompressSW(const std::vector<int16_t>& packed, size_t maxOut) {
    return decompress(packed, maxOut);
}

} // namespace KzJLib
