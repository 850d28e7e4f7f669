/*
 * Keeps a waiting list by blanking and refilling slots in place, and counts its people by looking
 * each listed unit up in a column the caller passes.
 */
#include "stations/WaitingRide.h"

void WaitingRide::addTraveler(int16_t tr) {
    for (auto& e : m_swT) {
        if (e < 0) {
            e = tr;
            return;
        }
    }
    m_swT.push_back(tr);
}

// A unit that is not listed changes nothing.
void WaitingRide::delTraveler(int16_t tr) {
    for (size_t i = m_swT.size(); i-- > 0;) {
        if (m_swT[i] == tr) {
            m_swT[i] = -1;
            return;
        }
    }
}

int32_t WaitingRide::getNum(const std::vector<int16_t>& peoplePerUnit) const {
    int32_t n = 0;
    for (int16_t e : m_swT)
        if (e >= 0 && static_cast<size_t>(e) < peoplePerUnit.size()) n += peoplePerUnit[e];
    return n;
}
