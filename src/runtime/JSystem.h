// JSystem::arraycopy and Integer::parseInt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "runtime/J_String.h"

struct JSystem {
    // Copies length elements from src[src_position..] to dst[dst_position..]
    // as if through a temporary buffer, so overlapping ranges of one array
    // copy correctly. A negative position or length, or a range that does
    // not lie inside its array, copies nothing and returns false.
    template <class T>
    static bool arraycopy(const T* src, size_t srcSize, int32_t src_position, T* dst, size_t dstSize,
                          int32_t dst_position, int32_t length) {
        static_assert(std::is_trivially_copyable_v<T>);
        if (src_position < 0 || dst_position < 0 || length < 0) return false;
        size_t sp = static_cast<size_t>(src_position), dp = static_cast<size_t>(dst_position);
        size_t n = static_cast<size_t>(length);
        if (sp > srcSize || n > srcSize - sp || dp > dstSize || n > dstSize - dp) return false;
        if (n) std::memmove(dst + dp, src + sp, n * sizeof(T)); // memmove = via a temporary buffer
        return true;
    }

    static bool arraycopy(const std::vector<int8_t>& src, int32_t sp, std::vector<int8_t>& dst, int32_t dp,
                          int32_t len) {
        return arraycopy(src.data(), src.size(), sp, dst.data(), dst.size(), dp, len);
    }
    static bool arraycopy(const std::vector<uint8_t>& src, int32_t sp, std::vector<uint8_t>& dst, int32_t dp,
                          int32_t len) {
        return arraycopy(src.data(), src.size(), sp, dst.data(), dst.size(), dp, len);
    }
    static bool arraycopy(const std::vector<int16_t>& src, int32_t sp, std::vector<int16_t>& dst, int32_t dp,
                          int32_t len) {
        return arraycopy(src.data(), src.size(), sp, dst.data(), dst.size(), dp, len);
    }
    static bool arraycopy(const std::vector<int32_t>& src, int32_t sp, std::vector<int32_t>& dst, int32_t dp,
                          int32_t len) {
        return arraycopy(src.data(), src.size(), sp, dst.data(), dst.size(), dp, len);
    }
    static bool arraycopy(const std::vector<uint32_t>& src, int32_t sp, std::vector<uint32_t>& dst,
                          int32_t dp, int32_t len) {
        return arraycopy(src.data(), src.size(), sp, dst.data(), dst.size(), dp, len);
    }
    static bool arraycopy(const std::vector<int64_t>& src, int32_t sp, std::vector<int64_t>& dst, int32_t dp,
                          int32_t len) {
        return arraycopy(src.data(), src.size(), sp, dst.data(), dst.size(), dp, len);
    }
    static bool arraycopy(const std::vector<float>& src, int32_t sp, std::vector<float>& dst, int32_t dp,
                          int32_t len) {
        return arraycopy(src.data(), src.size(), sp, dst.data(), dst.size(), dp, len);
    }
};

struct Integer {
    // The leading decimal number of s: optional white space, an optional sign,
    // digits up to the first non-digit; 0 when there is none. Values beyond
    // the int32 range saturate at INT32_MIN / INT32_MAX.
    static int32_t parseInt(const char* s, size_t size);
    static int32_t parseInt(const char* s) { return parseInt(s, s ? std::strlen(s) : 0); }
    static int32_t parseInt(const std::string& s) { return parseInt(s.data(), s.size()); }
    static int32_t parseInt(const J_String& s);
};
