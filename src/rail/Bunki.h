// Point records: one per junction, holding the points timetable that tells a
// train at a facing junction whether to go straight or diverge in each
// ten-minute slot of the day.
#pragma once

#include <cstdint>
#include <vector>

#include "base/RecordTable.h"

class Bunki : public RecordTableFacade<Bunki> {
  public:
    static constexpr int32_t kSlots = 144;
    static constexpr int32_t kDiaBytes = 18;
    static constexpr int32_t kDefaultMax = 4096;

    static int32_t m_max;
    static std::vector<int8_t> m_sbaDia; // 18 bytes per point; bit set = diverging
    static std::vector<int16_t> m_z;
    static std::vector<int32_t> m_y, m_x; // m_y = -1 marks a free slot
    static std::vector<int16_t> m_my, m_mx;

    static RecordTable& table();
    static void init(int32_t m);
    static int32_t size() { return static_cast<int32_t>(m_y.size()); }
    // The lowest free slot, growing by one below the cap; -1 when full.
    static int32_t addIndex();
    // Slots an add could still use (free ones and growth below the cap).
    static int32_t freeSlots();

    static int32_t add(int32_t z, int32_t y, int32_t x, int32_t d);
    static bool isSet(int32_t z, int32_t y, int32_t x, int32_t d, int32_t w, int32_t v);
    // A slot of a point without a record counts as diverging.
    static bool isStraight(int32_t n, int32_t t);
    static bool isStraight(const std::vector<int32_t>& zyx, int32_t t);
    static void setStraight(int32_t n, int32_t t, bool straight);
    static void copyDia(int32_t n, int8_t* buf);
    static void pasteDia(int32_t n, const int8_t* buf);
    static bool remove(int32_t z, int32_t y, int32_t x);
    static void remove_rail(int32_t ri);
    static int32_t searchIndex(int32_t z, int32_t y, int32_t x);
    static std::vector<int32_t> searchIndex(int32_t y, int32_t x);
    static int32_t searchIndexRZYX(const std::vector<int32_t>& zyx);
};
