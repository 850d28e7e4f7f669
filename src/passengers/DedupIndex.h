// Finds the records that may equal a new one without scanning the table.
//
// Routes, transfers and journeys are shared: an add first looks for an
// identical record and returns it. The tables reach tens of thousands of
// records, so the candidates are kept by a hash of their end points; the
// caller still compares each candidate in full, in index order, so the answer
// is the one a linear scan from index 0 would give.
#pragma once

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

class DedupIndex {
public:
    static uint64_t key(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e = 0) {
        uint64_t k = static_cast<uint16_t>(a);
        k = k << 16 | static_cast<uint16_t>(b);
        k = k << 16 | static_cast<uint16_t>(c);
        k = k << 16 | static_cast<uint16_t>(d);
        return k ^ (static_cast<uint64_t>(static_cast<uint32_t>(e)) * 0x9E3779B97F4A7C15ull);
    }

    void clear() { m_map.clear(); }
    // Records are kept in ascending order under their key.
    void insert(uint64_t k, int32_t n) {
        auto& v = m_map[k];
        v.insert(std::lower_bound(v.begin(), v.end(), n), n);
    }
    void erase(uint64_t k, int32_t n) {
        auto it = m_map.find(k);
        if (it == m_map.end()) return;
        auto& v = it->second;
        auto p = std::lower_bound(v.begin(), v.end(), n);
        if (p != v.end() && *p == n) v.erase(p);
        if (v.empty()) m_map.erase(it);
    }
    const std::vector<int32_t>& candidates(uint64_t k) const {
        static const std::vector<int32_t> none;
        auto it = m_map.find(k);
        return it == m_map.end() ? none : it->second;
    }

private:
    std::unordered_map<uint64_t, std::vector<int32_t>> m_map;
};
