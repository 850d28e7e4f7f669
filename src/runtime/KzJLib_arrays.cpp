/*
 * Extends, filters, sorts and searches flat int32 lists whose consecutive values form pairs,
 * tuples or table rows. Inputs stay untouched: results are new vectors, indexes or counts. The
 * duplicate removers share one hash-based routine, while the tuple searches advance a whole tuple
 * at a time, so a match straddling two tuples is not found. A bad tuple size or column ends a call
 * early.
 */
#include "runtime/KzJLib_arrays.h"

#include <unordered_map>
#include <unordered_set>

namespace KzJLib {

std::vector<int32_t> arrayresize_idx(const std::vector<int32_t>& src, int32_t idx, int32_t length) {
    if (length <= 0) return {};
    std::vector<int32_t> out(static_cast<size_t>(length), 0);
    for (int32_t i = 0; i < length; ++i) {
        // The sum is 64-bit so that a large idx plus i cannot overflow. idx may be negative: with
        // src {7, 8}, idx -1 and length 3, j runs -1, 0, 1 and the result is {0, 7, 8}.
        const int64_t j = static_cast<int64_t>(idx) + i;
        if (j >= 0 && j < static_cast<int64_t>(src.size()))
            out[static_cast<size_t>(i)] = src[static_cast<size_t>(j)];
    }
    return out;
}

std::vector<int32_t> arrayadd(const std::vector<int32_t>& a, int32_t v0, int32_t v1) {
    std::vector<int32_t> out;
    out.reserve(a.size() + 2);
    out.assign(a.begin(), a.end());
    out.push_back(v0);
    out.push_back(v1);
    return out;
}

std::vector<int32_t> arrayadd(const std::vector<int32_t>& a, int32_t v0, int32_t v1, int32_t v2) {
    std::vector<int32_t> out;
    out.reserve(a.size() + 3);
    out.assign(a.begin(), a.end());
    out.insert(out.end(), {v0, v1, v2});
    return out;
}

std::vector<int32_t> arrayadd(const std::vector<int32_t>& a, int32_t v0, int32_t v1, int32_t v2, int32_t v3) {
    std::vector<int32_t> out;
    out.reserve(a.size() + 4);
    out.assign(a.begin(), a.end());
    out.insert(out.end(), {v0, v1, v2, v3});
    return out;
}

std::vector<int32_t> eraseRepeat(const std::vector<int32_t>& a) {
    return eraseRepeatN(a, 1);
}

std::vector<int32_t> eraseRepeat2(const std::vector<int32_t>& a) {
    return eraseRepeatN(a, 2);
}

namespace {
// Hash of one tuple, for the seen-set of eraseRepeatN.
struct TupleKey {
    // Points into the caller's list instead of copying the tuple, so that list must stay alive and
    // unchanged while the key is in the set.
    const int32_t* p;
    size_t n;
    // Reads n values on both sides without looking at o.n, so all keys of one set must have the
    // same tuple size.
    bool operator==(const TupleKey& o) const { return std::equal(p, p + n, o.p); }
};
struct TupleHash {
    size_t operator()(const TupleKey& k) const {
        uint64_t h = 1469598103934665603ull;
        for (size_t i = 0; i < k.n; ++i)
            h = (h ^ static_cast<uint32_t>(k.p[i])) * 1099511628211ull;
        return static_cast<size_t>(h);
    }
};
} // namespace

// Lists reach thousands of tuples (mesh lists of long track), so repeats are
// found with a hash set instead of a quadratic scan.
std::vector<int32_t> eraseRepeatN(const std::vector<int32_t>& a, int32_t n) {
    if (n <= 0) return {};
    const size_t k = static_cast<size_t>(n);
    const size_t rows = a.size() / k;
    std::vector<int32_t> out;
    out.reserve(rows * k);
    std::unordered_set<TupleKey, TupleHash> seen;
    seen.reserve(rows);
    for (size_t r = 0; r < rows; ++r) {
        const TupleKey key{a.data() + r * k, k};
        if (seen.insert(key).second) out.insert(out.end(), key.p, key.p + k);
    }
    return out;
}

int32_t getCount(const std::vector<int32_t>& a, int32_t v) {
    return static_cast<int32_t>(std::count(a.begin(), a.end(), v));
}

std::vector<int32_t> getManyList(const std::vector<int32_t>& a, int32_t cnt) {
    std::unordered_map<int32_t, int32_t> counts;
    // Counting must finish before the second pass, which needs a value's total at its first
    // occurrence. With {5, 3, 5, 7} and cnt 2 only 5 is returned, once.
    for (int32_t v : a)
        ++counts[v];
    std::vector<int32_t> out;
    for (int32_t v : a) {
        auto it = counts.find(v);
        if (it == counts.end()) continue;
        if (it->second >= cnt) out.push_back(v);
        counts.erase(it); // each value once, at its first occurrence
    }
    return out;
}

int32_t searchIndex2(const std::vector<int32_t>& a, int32_t y, int32_t x, int32_t s) {
    // Stepping by two keeps the roles apart: in {1, 2, 3, 4} a search for (2, 3) fails. s limits
    // only where a pair starts, so its second value may lie at index s.
    for (size_t i = 0; i + 1 < a.size() && static_cast<int64_t>(i) < s; i += 2)
        if (a[i] == y && a[i + 1] == x) return static_cast<int32_t>(i);
    return -1;
}

int32_t searchIndex2(const std::vector<int32_t>& a, int32_t y, int32_t x) {
    if (a.empty()) return -2;
    return searchIndex2(a, y, x, static_cast<int32_t>(a.size()));
}

int32_t searchIndexN(const std::vector<int32_t>& a, const std::vector<int32_t>& b, int32_t bi, int32_t n,
                     int32_t s) {
    // Checks the range in b once here, because the loop bound below only protects reads from a.
    if (n <= 0 || bi < 0 || static_cast<size_t>(bi) + static_cast<size_t>(n) > b.size()) return -1;
    const size_t k = static_cast<size_t>(n);
    for (size_t i = 0; i + k <= a.size() && static_cast<int64_t>(i) < s; i += k)
        if (std::equal(a.begin() + static_cast<std::ptrdiff_t>(i),
                       a.begin() + static_cast<std::ptrdiff_t>(i + k), b.begin() + bi))
            return static_cast<int32_t>(i);
    return -1;
}

int32_t searchIndexColumn(const std::vector<int32_t>& a, int32_t size, int32_t clm, int32_t x) {
    if (size <= 0 || clm < 0 || clm >= size) return -1;
    const size_t k = static_cast<size_t>(size);
    // An incomplete last row is not searched. The result counts rows, so multiply it by size for a
    // flat index.
    for (size_t r = 0; (r + 1) * k <= a.size(); ++r)
        if (a[r * k + static_cast<size_t>(clm)] == x) return static_cast<int32_t>(r);
    return -1;
}

std::vector<int32_t> sortAry(const std::vector<int32_t>& a, int32_t size, int32_t clm, bool desc) {
    // A bad size or column returns the input whole, including an incomplete last row that sorting
    // would drop.
    if (size <= 0 || clm < 0 || clm >= size) return a;
    const size_t k = static_cast<size_t>(size);
    const size_t rows = a.size() / k;
    std::vector<size_t> order(rows);
    for (size_t r = 0; r < rows; ++r)
        order[r] = r;
    const size_t c = static_cast<size_t>(clm);
    std::stable_sort(order.begin(), order.end(), [&](size_t l, size_t r) {
        // Both directions compare strictly, as std::stable_sort requires, so equal keys keep their
        // order even when descending. Rows of 2 in {1, 9, 2, 4, 3, 9}, sorted descending by column
        // 1, give {1, 9, 3, 9, 2, 4}.
        return desc ? a[l * k + c] > a[r * k + c] : a[l * k + c] < a[r * k + c];
    });
    std::vector<int32_t> out;
    out.reserve(rows * k);
    for (size_t r : order)
        out.insert(out.end(), a.begin() + static_cast<std::ptrdiff_t>(r * k),
                   a.begin() + static_cast<std::ptrdiff_t>((r + 1) * k));
    return out;
}

} // namespace KzJLib
