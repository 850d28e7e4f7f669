// Traveller units: groups of people on a journey, walking its legs, waiting
// at stations and riding trains.
//
// Record table: a slot is free when m_swDI is negative.
//
// State m_sdwFT: >= 0 milliseconds spent on the current leg; below 0 and
// above INT32_MIN minus the delay still to wait before setting out;
// INT32_MIN waiting at a station; -1 - ti riding train ti.
//
// Advancing is event driven. A walking unit's state grows with time alone,
// so it is stored as the value it had at a base time and read as that value
// plus the time since; each unit is touched only in the step in which it
// finishes a leg, reaches a station or sets out, which is known in advance.
// Waiting and riding units change only when a train acts on them. The
// results are those of visiting every unit in every step, highest index
// first.
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "base/RecordTable.h"
#include "passengers/TrainLinks.h"
#include "runtime/J_String.h"

class Traveler {
  public:
    // m_sdwFT of a unit waiting at a station for a train.
    static constexpr int32_t kWaiting = INT32_MIN;
    // m_sdwFT of a unit riding train ti, and the train of such a state.
    static constexpr int32_t ridingState(int32_t ti) { return -1 - ti; }
    static constexpr int32_t trainOfRidingState(int32_t ft) { return -1 - ft; }
    // Bounds after which a unit that cannot go on is given up (lost demand):
    // its station is no longer served, or its train never stops where it
    // wants to alight.
    static constexpr int64_t kMaxWaitMs = 24LL * 3600000;
    static constexpr int64_t kMaxRideMs = 7LL * 24 * 3600000;

    static std::vector<int16_t> m_swDI;  // journey; -1 free
    static std::vector<int8_t> m_sbDTI;  // current transfer of the journey
    static std::vector<int8_t> m_sbTRI;  // current leg, or position in the station list
    static std::vector<int32_t> m_sdwFT; // state (walking units: as of m_lBase)
    static std::vector<int16_t> m_swNP;  // people in the unit
    static int32_t m_max;
    static int32_t m_timesc;

    // Not saved.
    static std::vector<int64_t> m_lBase;  // advance time at which a walking state was stored
    static std::vector<int64_t> m_lSince; // game time the unit began to wait or ride
    static std::vector<uint32_t> m_uGen;  // schedule generation

    static TrainLinks trains;
    // Puts the fleet's tables back behind the links.
    static void bindFleet();

    static RecordTable& table();
    // The table's own answers, read from the key column without a call.
    static int32_t size() { return static_cast<int32_t>(m_swDI.size()); }
    static bool isValid(int32_t n) {
        return n >= 0 && static_cast<size_t>(n) < m_swDI.size() && m_swDI[static_cast<size_t>(n)] >= 0;
    }
    static int32_t count() { return table().count(); }
    static void resize(int32_t n);
    // Empties the table, every waiting list and every train's count.
    static void init();
    // After the columns were replaced whole (a load): derived data rebuilt,
    // walking states taken as of now.
    static void rescan();
    // Writes the free mark (and keeps the derived counts).
    static void remove(int32_t n);
    // Removes a unit, taking it off its waiting list or train first.
    static void erase(int32_t n);
    static int32_t getNewIndex();
    static bool isMax() { return size() >= m_max; }

    // A new unit on journey di at transfer 0, leg 0, state ft: -1 when di
    // is negative, -2 when the table is full.
    static int32_t add(int32_t di, int32_t ft, int32_t np);
    static int32_t createClone(int32_t n, int32_t p);

    // One simulation step of aft ms: (journey, people) of every unit that
    // completed its journey, flat.
    static const std::vector<int32_t>& advance(int64_t aft);
    // The same by visiting every unit (for comparison and tests).
    static const std::vector<int32_t>& advancePlain(int64_t aft);
    // Makes advance() visit every unit from now on (false: event driven).
    static void setPlainAdvance(bool plain);
    // Writes every walking unit's current state into m_sdwFT (before a
    // save image is taken or the columns are compared).
    static void settle();
    // The unit's state now.
    static int32_t getFT(int32_t n);
    // Time passed through advance() since the table was emptied.
    static int64_t clock();

    // Boarding at train ti's departure from station st: {people boarded,
    // of them at their first station from a house, from an office}.
    static std::array<int32_t, 3> takeTrain(int32_t ti, int32_t st);
    // Alighting from train ti at station st: {people alighted, of them
    // ending their train ride towards a house, towards an office}.
    static std::array<int32_t, 3> trainGetOff(int32_t ti, int32_t st);
    // Deletes the units riding ti, then takes the train off the track.
    static void setTrainNonPlacement(int32_t ti);
    // Deletes the units riding ti (the train is being taken off).
    static void dropRiders(int32_t ti);
    static void setTrainNonPlacement_Rail(int32_t rn);
    // Records of five integers, the rail first in each.
    static void setTrainNonPlacement_Rail(const std::vector<int32_t>& ra);
    // Every train with a car on a rail through the point (at its height).
    static void setTrainNonPlacement_RZYX(int32_t z, int32_t y, int32_t x);
    // Deletes the transfers calling at si, the journeys using them and the
    // units on those journeys; rebuilds the trains' counts and the lists.
    static void remove_Station(int32_t si);
    static void remove_Destination(const std::vector<int32_t>& da);
    static void renewTrainPassenger();
    static void renewStationWaitingRide();
    // Gives up units that waited or rode beyond the bounds above.
    static int32_t dropStale(int64_t now);

    // --- queries --------------------------------------------------------------
    static bool isStart(int32_t n) { return isValid(n) && getFT(n) >= 0; }
    static bool isWaiting(int32_t n) { return isValid(n) && m_sdwFT[n] == kWaiting; }
    static int32_t getRidingTrain(int32_t n);
    static bool isUseDestination(int32_t di);
    static std::vector<int32_t> getTakeTrainList(int32_t ti);
    static std::vector<int32_t> getPassengerList(int32_t ti);
    // (alighting station, people) summed per station, most people first.
    static std::vector<int32_t> getPassengerListSort(int32_t ti);
    // (final station, people) of the units waiting at si, most first.
    static std::vector<int32_t> getStationWaitingList(int32_t si);
    static std::vector<int32_t> searchIndex(int32_t y, int32_t x, int32_t s);
    static std::vector<int32_t> getRYX(int32_t n);
    static std::vector<float> getRYXf(int32_t n);
    static float getAngle(int32_t n);
    static float getAngleZ(int32_t) { return 0.0f; }
    static int32_t getTransferIndex(int32_t n);
    static int32_t getTransferEnd(int32_t n);
    static int32_t getRoute(int32_t n);
    static int32_t getRouteEnd(int32_t n);
    static int32_t getStationIndex(int32_t n, int32_t tri);
    static int32_t getStationIndexEnd(int32_t n);
    static J_String getStationName(int32_t n);
    static J_String getStationNameEnd(int32_t n);
    static int32_t getTypeStart(int32_t n);
    static int32_t getTypeEnd(int32_t n);

  private:
    static void schedule(int32_t n);
    static void stepUnit(int32_t n, int64_t aft);
};
