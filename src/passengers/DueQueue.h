// Pieces shared by the travellers' and the road cars' event-driven steps.
#pragma once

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
using DueQueue = std::priority_queue<Due, std::vector<Due>, std::greater<Due>>;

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
