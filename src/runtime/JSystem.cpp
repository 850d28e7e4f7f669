/*
 * Parses a decimal int32 from a sized buffer, which needs no terminating 0.
 */
#include "runtime/JSystem.h"

#include <climits>

int32_t Integer::parseInt(const char* s, size_t size) {
    if (!s) return 0;
    size_t i = 0;
    while (i < size &&
           (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r' || s[i] == '\v' || s[i] == '\f'))
        ++i;
    bool neg = false;
    if (i < size && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
    int64_t v = 0;
    for (; i < size && s[i] >= '0' && s[i] <= '9'; ++i) {
        v = v * 10 + (s[i] - '0');
        // The cap is one above INT32_MAX so that "-2147483648" stays exact, and applying it at
        // each digit keeps v * 10 far from overflowing.
        if (v > static_cast<int64_t>(INT32_MAX) + 1) v = static_cast<int64_t>(INT32_MAX) + 1; // saturate
    }
    if (neg) v = -v;
    if (v > INT32_MAX) v = INT32_MAX;
    return static_cast<int32_t>(v);
}

int32_t Integer::parseInt(const J_String& s) {
    return parseInt(reinterpret_cast<const char*>(s.getBytes().data()), static_cast<size_t>(s.byteLength()));
}
