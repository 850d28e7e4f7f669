// Station buildings: one mesh each, belonging to a station.
//
// Record table: a slot is free when m_st is -1. A station-building mesh has
// map type 24 and its map index is the StBuild index.
#pragma once

#include <cstdint>
#include <vector>

#include "base/RecordTable.h"

class StBuild : public RecordTableFacade<StBuild> {
  public:
    static constexpr int64_t kCost = 300000;
    static constexpr int64_t kRemoveCost = 1000;
    static constexpr int32_t kLifeYears = 40;

    static std::vector<int16_t> m_st; // station; -1 free
    static std::vector<int16_t> m_my, m_mx;
    static std::vector<int16_t> m_gym; // month of construction

    static RecordTable& table();

    // -1 when st is -1.
    static int32_t add(int32_t my, int32_t mx, int32_t st, int32_t gym);
    static bool remove(int32_t i) { return table().remove(i); }
    static int32_t remove(int32_t my, int32_t mx);
    // The building on the mesh, -1 none.
    static int32_t searchIndex(int32_t my, int32_t mx);
    static int32_t searchStIndex(int32_t my, int32_t mx);
    // The station of a building on one of the meshes touching corner point
    // (gy, gx) given in R coordinates.
    static int32_t searchStIndex_gyx(int32_t gy, int32_t gx);
    // The first building of station st, -1 none.
    static int32_t searchStation(int32_t st);

    static int64_t getCost() { return kCost; }
    static int32_t getPassageMonth(int32_t n, int32_t ym) { return ym - m_gym[n]; }
    static int64_t getValue(int32_t n, int32_t ym);
    static int64_t getValue_si(int32_t st, int32_t ym);
    static int32_t getGYM_si(int32_t st);
};
