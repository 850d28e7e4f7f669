/*
 * Reads bits, lengths and comparisons out of byte arrays and writes text into fixed fields inside
 * them. The writers first find the room left in the field, then how many whole cp932 characters
 * fit, and only then copy. The toByteAryNull forms build on toByteAry and add a closing 0 when a
 * byte is left.
 */
#include "runtime/KzJLib_bytes.h"

#include <algorithm>
#include <cstring>

namespace KzJLib {

int32_t toUnsigned(int8_t b) {
    // Going through uint8_t prevents sign extension: -1 becomes 255.
    return static_cast<int32_t>(static_cast<uint8_t>(b));
}

int32_t toBitFromSBYTE(int8_t b, int32_t n) {
    if (n < 0 || n > 7) return 0;
    return (static_cast<uint8_t>(b) >> n) & 1;
}

int32_t toBitFromASB(const std::vector<int8_t>& a, int32_t n) {
    if (n < 0 || static_cast<uint64_t>(n) >= 8 * static_cast<uint64_t>(a.size())) return -1;
    // Bits count from the lowest of each byte, so n 10 is bit 2 of byte 1.
    return toBitFromSBYTE(a[static_cast<size_t>(n / 8)], n % 8);
}

int32_t m_strlen(const std::vector<int8_t>& a, int32_t off, int32_t len) {
    if (off < 0 || len <= 0 || static_cast<size_t>(off) >= a.size()) return 0;
    const size_t end = std::min(a.size(), static_cast<size_t>(off) + static_cast<size_t>(len));
    size_t i = static_cast<size_t>(off);
    while (i < end && a[i] != 0)
        ++i;
    return static_cast<int32_t>(i - static_cast<size_t>(off));
}

int32_t m_strncmp(const std::vector<int8_t>& str1, int32_t idx1, const std::vector<int8_t>& str2,
                  int32_t idx2, int32_t count) {
    for (int64_t k = 0; k < count; ++k) {
        const int64_t i1 = idx1 + k, i2 = idx2 + k;
        const bool end1 = i1 < 0 || i1 >= static_cast<int64_t>(str1.size());
        const bool end2 = i2 < 0 || i2 >= static_cast<int64_t>(str2.size());
        if (end1 && end2) return 0;
        // An ended text acts as if a 0 followed: it equals a text with a 0 here and sorts before
        // one that goes on.
        if (end1) return str2[static_cast<size_t>(i2)] == 0 ? 0 : -1;
        if (end2) return str1[static_cast<size_t>(i1)] == 0 ? 0 : 1;
        const int8_t c1 = str1[static_cast<size_t>(i1)], c2 = str2[static_cast<size_t>(i2)];
        if (c1 != c2) return c1 < c2 ? -1 : 1;
        if (c1 == 0) return 0;
    }
    return 0;
}

bool isLeadByte(uint8_t b) {
    // Bytes 0xA0 to 0xDF fall between the ranges, so half-width katakana stay one byte wide.
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

namespace {
// How many of the n source bytes fit in limit bytes without splitting a
// double-byte character. A lead byte with no trail byte after it is dropped.
size_t fitBytes(const uint8_t* s, size_t n, size_t limit) {
    size_t i = 0;
    while (i < n) {
        const size_t w = isLeadByte(s[i]) ? 2 : 1;
        if (i + w > limit || i + w > n) break;
        i += w;
    }
    return i;
}

// Room in a from idx, limited to len; -1 when idx is not inside a.
int64_t room(const std::vector<int8_t>& a, int32_t idx, int32_t len) {
    if (idx < 0 || static_cast<size_t>(idx) > a.size() || len <= 0) return -1;
    return std::min<int64_t>(len, static_cast<int64_t>(a.size()) - idx);
}
} // namespace

int32_t toByteAry(std::vector<int8_t>& a, int32_t idx, const std::vector<int8_t>& s, int32_t len) {
    const int64_t r = room(a, idx, len);
    if (r <= 0) return 0;
    const auto* src = reinterpret_cast<const uint8_t*>(s.data());
    // The full size of s is used, so 0 bytes in it are copied like others and no terminator is
    // added.
    const size_t n = fitBytes(src, s.size(), static_cast<size_t>(r));
    std::copy_n(s.begin(), n, a.begin() + idx);
    return static_cast<int32_t>(n);
}

int32_t toByteAry(std::vector<int8_t>& a, int32_t idx, const char* s, int32_t len) {
    const int64_t r = room(a, idx, len);
    if (r <= 0 || s == nullptr) return 0;
    const auto* src = reinterpret_cast<const uint8_t*>(s);
    // One byte of the room is held back for the 0. With room 4 and two double-byte characters the
    // limit is 3, so one character and the 0 are written and 3 is returned.
    const size_t n = fitBytes(src, std::strlen(s), static_cast<size_t>(r - 1));
    std::copy_n(s, n, a.begin() + idx);
    a[static_cast<size_t>(idx) + n] = 0;
    return static_cast<int32_t>(n + 1);
}

int32_t toByteAryNull(std::vector<int8_t>& a, int32_t idx, const std::vector<int8_t>& s, int32_t len) {
    const int32_t count = toByteAry(a, idx, s, len);
    // A field filled completely gets no 0, and an added 0 is not part of the returned count.
    if (count < len && idx >= 0 && static_cast<size_t>(idx) + static_cast<size_t>(count) < a.size())
        a[static_cast<size_t>(idx + count)] = 0;
    return count;
}

int32_t toByteAryNull(std::vector<int8_t>& a, int32_t idx, const char* s, int32_t len) {
    // This count already includes the 0 that toByteAry wrote, so a second 0 follows when there is
    // room. A null s gives count 0, and the field then starts with a 0.
    const int32_t count = toByteAry(a, idx, s, len);
    if (count < len && idx >= 0 && static_cast<size_t>(idx) + static_cast<size_t>(count) < a.size())
        a[static_cast<size_t>(idx + count)] = 0;
    return count;
}

} // namespace KzJLib
