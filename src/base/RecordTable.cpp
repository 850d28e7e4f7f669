/*
 * Adds reuse the lowest free slot or grow every column together, while removal only marks the slot
 * and lowers the shared search hint.
 */
#include "base/RecordTable.h"

int32_t RecordTable::count() const {
    int32_t c = 0;
    forEachValid([&c](int32_t) { ++c; });
    return c;
}

int32_t RecordTable::lowestFree() const {
    const int32_t s = size();
    int32_t i = m_freeHint < s ? m_freeHint : s;
    while (i < s && !isFreeSlot(i))
        ++i;
    m_freeHint = i;
    return i;
}

int32_t RecordTable::allocate() {
    const int32_t i = lowestFree();
    if (m_cap != kNoCap && i >= m_cap) return -1;
    if (i == size() && !resize(i + 1)) return -1;
    // A reused slot still reads as free until the caller writes its key, so a second call before
    // that returns the same index.
    return i;
}

bool RecordTable::resize(int32_t n) {
    if (n < 0) return false;
    if (m_cap != kNoCap && n > m_cap) return false;
    for (auto& c : m_columns)
        c->resize(static_cast<size_t>(n));
    // Shrinking from 10 to 3 with the hint at 8 must lower it, or free slots 3 to 7 would be
    // skipped after regrowth.
    if (m_freeHint > n) m_freeHint = n;
    return true;
}

bool RecordTable::remove(int32_t n) {
    if (n < 0 || n >= size()) return false;
    if (m_rule == FreeRule::Custom) {
        if (m_customMark) m_customMark(n);
    } else {
        m_writeKey(m_key,
                   static_cast<size_t>(n) * static_cast<size_t>(m_keyStride) +
                       static_cast<size_t>(m_keyOffset),
                   m_freeMark);
    }
    if (n < m_freeHint) m_freeHint = n;
    return true;
}
