// Road cars: one to four people driving a road journey at a fixed 40 km/h
// from waypoint to waypoint, on their own lane of each road mesh.
//
// Record table: a slot is free when m_swDI is negative.
//
// Advancing is event driven like the travellers': a car's remaining
// distance falls linearly with time, so it is stored as of a base time and
// the car is visited only in the step in which it sets out or passes its
// waypoint. The results are those of visiting every car in every step, in
// index order.
#pragma once

#include <cstdint>
#include <vector>

#include "base/RecordTable.h"

class Car : public RecordTableFacade<Car> {
  public:
    static std::vector<int16_t> m_swDI;                 // journey; -1 free
    static std::vector<int8_t> m_sbDTI;                 // current transfer
    static std::vector<int8_t> m_sbTRI;                 // current leg
    static std::vector<int16_t> m_swNP;                 // people
    static std::vector<int32_t> m_fy, m_fx, m_ty, m_tx; // waypoints, R units
    static std::vector<int32_t> m_SP;                   // < 0: ms still to wait; >= 0 driving (as of m_lBase)
    static std::vector<int64_t> m_RP;                   // fine units to the to-waypoint (as of m_lBase)
    static int32_t m_timesc;
    // Not saved.
    static std::vector<int64_t> m_lBase;
    static std::vector<uint32_t> m_uGen;

    static constexpr int32_t kMaxWaypointsPerStep = 64;

    static RecordTable& table();
    // The table's own answers, read from the key column without a call.
    static int32_t size() { return static_cast<int32_t>(m_swDI.size()); }
    static bool isValid(int32_t n) {
        return n >= 0 && static_cast<size_t>(n) < m_swDI.size() && m_swDI[static_cast<size_t>(n)] >= 0;
    }
    static void resize(int32_t n);
    static void init() { resize(0); }
    static void rescan();

    // A car on journey di waiting ms (negative) before it sets out.
    static int32_t add(int32_t di, int32_t ms, int32_t np);
    static void remove(int32_t n);
    // Removes the car, and its journey when no other car uses it.
    static void delDestination(int32_t n);
    static bool isUseDestination(int32_t di);

    // The cars that reached the end of their journey in this step.
    static const std::vector<int32_t>& advance(int64_t ms);
    static const std::vector<int32_t>& advancePlain(int64_t ms);
    static void setPlainAdvance(bool plain);
    // Writes every car's current state into m_SP and m_RP.
    static void settle();
    static int32_t getSP(int32_t n);
    static int64_t getRP(int32_t n);

    static int64_t speed() { return int64_t{400} * m_timesc; }
    static int64_t getLength_um(int32_t n);
    static std::vector<int32_t> getRYX(int32_t n);
    static float getAngle(int32_t n);
    static float getAngleZ(int32_t) { return 0.0f; }
    static int32_t getVY(int32_t n) { return m_ty[n] - m_fy[n]; }
    static int32_t getVX(int32_t n) { return m_tx[n] - m_fx[n]; }
    static int32_t getVYS(int32_t n) { return sign(getVY(n)); }
    static int32_t getVXS(int32_t n) { return sign(getVX(n)); }
    static int32_t getMY(int32_t n);
    static int32_t getMX(int32_t n);
    static int32_t getD4(int32_t n);
    static int32_t getGoalLen(int32_t n);
    static int32_t getTransferIndex(int32_t n);
    static int32_t getTransferTyp(int32_t n);
    static int32_t getRouteIndex(int32_t n);
    static int32_t getRouteTYXAddress(int32_t n);
    // End mesh of the current leg {my, mx}, empty without a leg.
    static std::vector<int32_t> getRouteTYX(int32_t n);
    static bool isToCrossing(int32_t n);
    // On to the next leg, or the first leg of the next transfer that has
    // one; false when the journey has none.
    static bool nextRoute(int32_t n);
    static std::vector<int32_t> searchIndex(int32_t y, int32_t x, int32_t s);

  private:
    static int32_t sign(int32_t v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }
    static void schedule(int32_t n);
    // One car through one step; true when it arrived.
    static bool stepCar(int32_t n, int64_t ms);
};
