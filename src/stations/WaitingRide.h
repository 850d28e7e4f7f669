// The list of traveller units waiting at one station. A negative entry is a
// free slot, so entries keep their places while others board.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class WaitingRide {
  public:
    std::vector<int16_t> m_swT;

    // Writes tr into the first free entry, else appends one.
    void addTraveler(int16_t tr);
    // Frees the last entry holding tr.
    void delTraveler(int16_t tr);
    void clearTraveler() { std::vector<int16_t>().swap(m_swT); }
    // People waiting: the sum of peoplePerUnit over the listed units (the
    // travellers' people-per-unit column). Entries outside it count nothing.
    int32_t getNum(const std::vector<int16_t>& peoplePerUnit) const;
    int32_t size() const { return static_cast<int32_t>(m_swT.size()); }
};
