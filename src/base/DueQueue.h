// Pieces shared by the travellers' and the road cars' event-driven steps.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <queue>
#include <vector>

// A unit due at a time; gen tells a stale entry (the unit changed since it
// was queued) from a live one.
struct Due {
    int64_t at;
    int32_t n;
    uint32_t gen;
    bool operator>(const Due& o) const { return at > o.at; }
};

// The entries due by a time, taken in no particular order (the callers sort
// what they take by unit index).
//
// A step takes everything due within it, so the entries need no order among
// themselves: they are kept in buckets of 2^kShift ms on a ring that covers
// a bit more than a game hour ahead of the last step, and a step empties the
// buckets it has passed and sifts the one it ends in. Entries due later than
// the ring reaches wait in a heap and move onto the ring as it comes near;
// an hour's start delays all fit on the ring, so the heap is almost empty.
class DueQueue {
  public:
    static constexpr int kShift = 6;
    static constexpr int64_t kBuckets = int64_t{1} << 16;

    void push(const Due& d) {
        ++m_size;
        const int64_t b = std::max(d.at >> kShift, m_cur);
        if (b >= m_cur + kBuckets) {
            m_far.push(d);
            return;
        }
        if (m_head.empty()) m_head.assign(static_cast<size_t>(kBuckets), -1);
        int32_t i;
        if (m_free >= 0) {
            i = m_free;
            m_free = m_pool[static_cast<size_t>(i)].next;
        } else {
            i = static_cast<int32_t>(m_pool.size());
            m_pool.emplace_back();
        }
        int32_t& h = m_head[static_cast<size_t>(b & (kBuckets - 1))];
        m_pool[static_cast<size_t>(i)] = Node{d, h};
        h = i;
    }

    // Hands every entry with at <= end to take, and removes it.
    template <class Fn> void popUntil(int64_t end, Fn&& take) {
        const int64_t last = std::max(end >> kShift, m_cur);
        if (!m_head.empty()) {
            const int64_t stop = std::min(last, m_cur + kBuckets - 1);
            for (int64_t b = m_cur; b <= stop; ++b) {
                int32_t* link = &m_head[static_cast<size_t>(b & (kBuckets - 1))];
                // Buckets before the last lie wholly before end.
                const bool whole = b < last;
                while (*link >= 0) {
                    const int32_t i = *link;
                    Node& nd = m_pool[static_cast<size_t>(i)];
                    if (whole || nd.d.at <= end) {
                        const Due d = nd.d;
                        *link = nd.next;
                        nd.next = m_free;
                        m_free = i;
                        --m_size;
                        take(d);
                    } else {
                        link = &nd.next;
                    }
                }
            }
        }
        m_cur = last;
        while (!m_far.empty() && m_far.top().at <= end) {
            const Due d = m_far.top();
            m_far.pop();
            --m_size;
            take(d);
        }
        while (!m_far.empty() && (m_far.top().at >> kShift) < m_cur + kBuckets) {
            const Due d = m_far.top();
            m_far.pop();
            --m_size;
            push(d);
        }
    }

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

    // Drops every entry; the ring stays where the steps have brought it.
    void clear() {
        if (!m_head.empty()) std::fill(m_head.begin(), m_head.end(), -1);
        m_pool.clear();
        m_free = -1;
        m_far = {};
        m_size = 0;
    }

  private:
    struct Node {
        Due d;
        int32_t next;
    };
    std::vector<int32_t> m_head; // per bucket: first node, -1 none
    std::vector<Node> m_pool;    // nodes; free ones chained from m_free
    int32_t m_free = -1;
    std::priority_queue<Due, std::vector<Due>, std::greater<Due>> m_far;
    int64_t m_cur = 0; // bucket of the end of the last step
    size_t m_size = 0;
};

// How many live units use each journey, so that "is this journey in use"
// needs no scan.
class JourneyUse {
  public:
    void reset(size_t journeys) { m_use.assign(journeys, 0); }
    void count(int32_t di, int32_t by) {
        if (di < 0) return;
        if (static_cast<size_t>(di) >= m_use.size()) m_use.resize(static_cast<size_t>(di) + 1, 0);
        m_use[static_cast<size_t>(di)] += by;
    }
    bool inUse(int32_t di) const {
        return di >= 0 && static_cast<size_t>(di) < m_use.size() && m_use[static_cast<size_t>(di)] > 0;
    }

  private:
    std::vector<int32_t> m_use;
};
