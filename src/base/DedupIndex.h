// Finds records by a 64-bit key without scanning their table.
//
// Routes, transfers and journeys are shared: an add first looks for an
// identical record and returns it. The tables reach tens of thousands of
// records, so the candidates are kept by a hash of their end points; the
// caller still compares each candidate in full, in index order, so the answer
// is the one a linear scan from index 0 would give. The route search keeps
// its answers by pair of stations the same way.
#pragma once

#include <algorithm>
#include <cstdint>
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

    void clear() {
        m_slots.clear();
        m_filter.clear();
        m_used = m_dead = m_stale = 0;
    }
    void insert(uint64_t k, int32_t n) {
        if ((m_used + m_dead + 1) * 2 > m_slots.size()) grow();
        for (size_t i = home(k);; i = (i + 1) & mask()) {
            Slot& s = m_slots[i];
            if (s.n == kEmpty || s.n == kDead) {
                if (s.n == kDead) --m_dead;
                s = {k, n};
                ++m_used;
                mark(k);
                return;
            }
        }
    }
    void erase(uint64_t k, int32_t n) {
        if (m_slots.empty()) return;
        for (size_t i = home(k); m_slots[i].n != kEmpty; i = (i + 1) & mask())
            if (m_slots[i].n == n && m_slots[i].key == k) {
                m_slots[i].n = kDead;
                --m_used;
                ++m_dead;
                if (++m_stale > m_used / 2 + 64) refilter();
                return;
            }
    }
    // The records under the key, in ascending order; valid until the next call.
    const std::vector<int32_t>& candidates(uint64_t k) const {
        m_found.clear();
        if (m_slots.empty() || !marked(k)) return m_found;
        for (size_t i = home(k); m_slots[i].n != kEmpty; i = (i + 1) & mask())
            if (m_slots[i].n >= 0 && m_slots[i].key == k) m_found.push_back(m_slots[i].n);
        if (m_found.size() > 1) std::sort(m_found.begin(), m_found.end());
        return m_found;
    }

  private:
    // One flat table probed in line: the tables of records reach tens of
    // thousands, and a lookup should cost one cache line, not a walk
    // through scattered nodes. The keys pack small coordinates side by
    // side, so they are mixed before they pick a slot.
    static constexpr int32_t kEmpty = -1, kDead = -2;
    struct Slot {
        uint64_t key = 0;
        int32_t n = kEmpty;
    };
    size_t mask() const { return m_slots.size() - 1; }
    static uint64_t mix(uint64_t k) {
        k ^= k >> 33;
        k *= 0xff51afd7ed558ccdull;
        k ^= k >> 33;
        k *= 0xc4ceb9fe1a85ec53ull;
        k ^= k >> 33;
        return k;
    }
    size_t home(uint64_t k) const { return static_cast<size_t>(mix(k)) & mask(); }

    // At the caps nearly every add asks for a record that does not exist,
    // and a miss in the table costs a cache miss. A bit per key, eight bits
    // per slot (small enough to stay in cache), turns most of those away
    // before the table is read. Erased keys leave their bits set until the
    // bits are drawn again from the live keys.
    size_t bit(uint64_t k) const { return static_cast<size_t>(mix(k) >> 24) & (m_filter.size() * 64 - 1); }
    void mark(uint64_t k) {
        const size_t b = bit(k);
        m_filter[b >> 6] |= uint64_t{1} << (b & 63);
    }
    bool marked(uint64_t k) const {
        const size_t b = bit(k);
        return (m_filter[b >> 6] >> (b & 63)) & 1;
    }
    void refilter() {
        m_filter.assign(m_slots.size() / 8, 0);
        m_stale = 0;
        for (const Slot& s : m_slots)
            if (s.n >= 0) mark(s.key);
    }
    void grow() {
        std::vector<Slot> old;
        old.swap(m_slots);
        size_t cap = 64;
        while (cap < (m_used + 1) * 4)
            cap *= 2;
        m_slots.assign(cap, Slot{});
        m_filter.assign(cap / 8, 0);
        m_used = m_dead = m_stale = 0;
        for (const Slot& s : old)
            if (s.n >= 0) insert(s.key, s.n);
    }

    std::vector<Slot> m_slots;
    std::vector<uint64_t> m_filter;
    size_t m_used = 0, m_dead = 0, m_stale = 0;
    mutable std::vector<int32_t> m_found;
};
