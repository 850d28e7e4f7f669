// Road-extension works: heads of roads that grow out from a station
// building, one mesh at a time, as the town around it develops.
//
// Record table: a slot is in use while m_sb >= 0.
#pragma once

#include <cstdint>
#include <vector>

#include "base/RecordTable.h"

class RoadExtend : public RecordTableFacade<RoadExtend> {
  public:
    static std::vector<int16_t> m_sb;       // the station building the work belongs to
    static std::vector<int16_t> m_my, m_mx; // the head mesh
    static std::vector<int8_t> m_vy, m_vx;  // growth direction, a unit step

    static RecordTable& table();
    static void init() { table().resize(0); }
    // After the columns were replaced whole (a load).

    // Checks columns that were replaced whole (a load): false when their
    // lengths do not form a table; works whose direction is not a unit step
    // are stopped.
    static bool checkLoaded();

    static int32_t add(int32_t sb, int32_t my, int32_t mx, int32_t vy, int32_t vx);
    // The head moves one step in the growth direction.
    static void advance(int32_t n);
    static bool erase(int32_t n) { return remove(n); }
    // Every work whose head is at (my, mx).
    static void erase(int32_t my, int32_t mx);
    // Every work of station building sb.
    static void removeStBuild(int32_t sb);
    // The four works of a new station building at (my, mx): they start one
    // step away from the railway beside it and head south, west, north and
    // east.
    static void addStBuild(int32_t sb, int32_t my, int32_t mx);
};
