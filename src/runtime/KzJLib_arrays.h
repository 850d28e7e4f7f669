// Array growth helpers of the record tables, and searches and lists over flat
// int32 tuple lists.
//
// Arrays are std::vector; an empty vector stands for a missing (null) array.
// Every helper returns a new vector that the caller stores back into its
// column, so a copy taken earlier keeps the old contents.
#pragma once

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace KzJLib {

// A new array of `length` zeros holding the first min(length, src size)
// elements of src. A negative length gives an empty array.
template <class T> std::vector<T> arrayresize(const std::vector<T>& src, int32_t length) {
    if (length <= 0) return {};
    std::vector<T> out(static_cast<size_t>(length), T{});
    const size_t n = std::min(src.size(), out.size());
    std::copy_n(src.begin(), n, out.begin());
    return out;
}

// The same with every new element set to v (for int8 and int16 columns v is
// passed as an int32 and narrowed).
template <class T>
std::vector<T> arrayresize(const std::vector<T>& src, int32_t length, std::type_identity_t<T> v) {
    if (length <= 0) return {};
    std::vector<T> out(static_cast<size_t>(length), v);
    const size_t n = std::min(src.size(), out.size());
    std::copy_n(src.begin(), n, out.begin());
    return out;
}

inline std::vector<int8_t> arrayresize(const std::vector<int8_t>& src, int32_t length, int32_t v) {
    return arrayresize<int8_t>(src, length, static_cast<int8_t>(v));
}
inline std::vector<int16_t> arrayresize(const std::vector<int16_t>& src, int32_t length, int32_t v) {
    return arrayresize<int16_t>(src, length, static_cast<int16_t>(v));
}

// src[idx .. idx+length-1] as a new array; elements beyond src read as 0.
std::vector<int32_t> arrayresize_idx(const std::vector<int32_t>& src, int32_t idx, int32_t length);

// a with v appended.
template <class T> std::vector<T> arrayadd(const std::vector<T>& a, std::type_identity_t<T> v) {
    std::vector<T> out;
    out.reserve(a.size() + 1);
    out.assign(a.begin(), a.end());
    out.push_back(v);
    return out;
}

std::vector<int32_t> arrayadd(const std::vector<int32_t>& a, int32_t v0, int32_t v1);
std::vector<int32_t> arrayadd(const std::vector<int32_t>& a, int32_t v0, int32_t v1, int32_t v2);
std::vector<int32_t> arrayadd(const std::vector<int32_t>& a, int32_t v0, int32_t v1, int32_t v2, int32_t v3);

// The concatenation a then b.
template <class T> std::vector<T> arrayadd(const std::vector<T>& a, const std::vector<T>& b) {
    std::vector<T> out;
    out.reserve(a.size() + b.size());
    out.assign(a.begin(), a.end());
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

// a with b[idx .. idx+len-1] appended; the range is cut to what b holds.
template <class T>
std::vector<T> arrayadd(const std::vector<T>& a, const std::vector<T>& b, int32_t idx, int32_t len) {
    std::vector<T> out(a);
    if (idx < 0 || len <= 0 || static_cast<size_t>(idx) >= b.size()) return out;
    const size_t n = std::min(static_cast<size_t>(len), b.size() - static_cast<size_t>(idx));
    out.insert(out.end(), b.begin() + idx, b.begin() + static_cast<std::ptrdiff_t>(idx + n));
    return out;
}

// Reverses a in place and returns it.
template <class T> std::vector<T>& arrayreverse(std::vector<T>& a) {
    std::reverse(a.begin(), a.end());
    return a;
}

// The values of a without repeats, first occurrences kept, in order.
std::vector<int32_t> eraseRepeat(const std::vector<int32_t>& a);
// The same for (y, x) pairs; a trailing odd value is dropped.
std::vector<int32_t> eraseRepeat2(const std::vector<int32_t>& a);
// The same for n-tuples; a trailing incomplete tuple is dropped.
std::vector<int32_t> eraseRepeatN(const std::vector<int32_t>& a, int32_t n);

int32_t getCount(const std::vector<int32_t>& a, int32_t v);
// The values occurring at least cnt times, each once, in order of first
// occurrence.
std::vector<int32_t> getManyList(const std::vector<int32_t>& a, int32_t cnt);

// First index below s (cut to the length) holding x, else -1.
template <class T> int32_t searchIndex(const std::vector<T>& a, std::type_identity_t<T> x, int32_t s) {
    const size_t end = s <= 0 ? 0 : std::min(a.size(), static_cast<size_t>(s));
    for (size_t i = 0; i < end; ++i)
        if (a[i] == x) return static_cast<int32_t>(i);
    return -1;
}
template <class T> int32_t searchIndex(const std::vector<T>& a, std::type_identity_t<T> x) {
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] == x) return static_cast<int32_t>(i);
    return -1;
}

// Flat index of the first pair (y, x) that starts below s, else -1.
int32_t searchIndex2(const std::vector<int32_t>& a, int32_t y, int32_t x, int32_t s);
// The same over the whole list; -2 for a missing (empty) list.
int32_t searchIndex2(const std::vector<int32_t>& a, int32_t y, int32_t x);
// Flat index of the first n-tuple of a (starting below s) equal to
// b[bi .. bi+n-1], else -1.
int32_t searchIndexN(const std::vector<int32_t>& a, const std::vector<int32_t>& b, int32_t bi, int32_t n,
                     int32_t s);
// Number of the first row (rows of `size` values) whose column clm equals x,
// else -1.
int32_t searchIndexColumn(const std::vector<int32_t>& a, int32_t size, int32_t clm, int32_t x);
// The rows of a ordered by column clm (descending when desc); rows with equal
// keys keep their order. A trailing incomplete row is dropped.
std::vector<int32_t> sortAry(const std::vector<int32_t>& a, int32_t size, int32_t clm, bool desc);

} // namespace KzJLib
