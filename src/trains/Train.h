// The fleet: one Train record per train and one Train_rs record per car.
//
// Positions along track are fine units (115,200,000 per decimetre), speeds
// fine units per game millisecond, times game milliseconds. A car is 200 dm
// long; its two track points are 198 dm apart and the cars leave 2 dm gaps.
//
// Rail references held by trains point "backwards": a car point on rail r
// with bit 0x4000 set travels from r's from-point to its to-point, and its
// distance m_arp counts down to the end it is heading for. Flipping the bit
// gives the ordinary rail reference of the direction of travel.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/RecordTable.h"
#include "runtime/J_String.h"
#include "trains/TrainPath.h"

class Train_rs : public RecordTableFacade<Train_rs> {
  public:
    // Car indexes are int32: a full fleet has 99,000 cars.
    static std::vector<int32_t> m_ac;             // 2 per car: car ahead, car behind; kFreeCar in [2n] = free
    static std::vector<int16_t> m_ari;            // 2 per car: rail under the front and rear point
    static std::vector<int64_t> m_arp;            // 2 per car: distance to the rail end ahead
    static std::vector<int16_t> m_gym;            // year-month of purchase
    static std::vector<int32_t> m_az, m_ay, m_ax; // 2 per car: cached 3D points
    static std::vector<int32_t> m_as4;            // 8 per car: screen polygon

    // m_ac: no car ahead (the leading car) or behind (the last car), and the
    // mark of a free element.
    static constexpr int32_t kNoCar = -1;
    static constexpr int32_t kFreeCar = -2;

    static constexpr int64_t kPointGap = 22809600000; // 198 dm, front to rear point
    static constexpr int64_t kCarGap = 230400000;     // 2 dm, rear point to next front point
    static constexpr int64_t kCarPitch = 23040000000; // 200 dm
    // A saved game keeps car indexes in 16 bits, so the fleet that can be
    // bought holds at most this many cars.
    static constexpr int32_t kMaxCars = 32767;

    static RecordTable& table();
    static int32_t size() { return static_cast<int32_t>(m_ac.size() / 2); }
    static void resize(int32_t n) { table().resize(n); }
    // Adds rc cars behind car fr (-1: a new train); returns the first.
    static int32_t add(int32_t rc, int32_t fr, int32_t gym);
    // Frees every car of the chain that starts at st.
    static void remove(int32_t st);
    static int32_t getRSIndex(int32_t st, int32_t n);
    static int32_t getIndex(int32_t st, int32_t p);
    static std::vector<int32_t> getAllRS(int32_t st);
    static int32_t um2cm(int64_t um) { return static_cast<int32_t>(um / 115200000); }
    static float um2cmf(int64_t um) { return static_cast<float>(um) / 115200000.0f; }
    // Refreshes the cached 3D points of one car; false when a point lies on a
    // rail that no longer exists.
    static bool renewRZYX_rs(int32_t rs);
};

class Train : public RecordTableFacade<Train> {
  public:
    static constexpr int32_t kTypes = 12;
    static constexpr int32_t kDia = 1024;
    static constexpr int32_t kNameBytes = 18;
    static constexpr int32_t kMaxCompose = 99;
    static constexpr int64_t kUm = 115200000;

    // --- target codes ------------------------------------------------------------
    // m_NF is the platform the train makes for or stands at (a Form index),
    // or one of these when it has none. They decide what m_NP measures.
    // Running with no platform ahead: m_NP is the rest of the rail under the
    // head, so the next event is that rail's end.
    static constexpr int16_t kNoTarget = -1;
    // Pulling out of a platform after the travellers boarded: m_NP is what
    // is still to run until the last car has cleared it.
    static constexpr int16_t kDeparting = -2;
    // Bought but not on the track (never placed, or taken off): the train
    // neither runs nor holds block sections nor carries anyone.
    static constexpr int16_t kUnplaced = -3;

    // --- running phases -----------------------------------------------------------
    // m_ac: how the train moves now, and so which speed limit it heeds.
    // Setting off from a stand (after placing, an arrival or a reversal),
    // accelerating to the line limit.
    static constexpr int8_t kPhaseStarting = 0;
    // Accelerating again: the line limit rose, or braking ended short of the
    // stop point and the train creeps on.
    static constexpr int8_t kPhaseAccelerating = 1;
    // Running at the line limit.
    static constexpr int8_t kPhaseAtLimit = 2;
    // Entering the target platform at no more than the approach speed.
    static constexpr int8_t kPhaseApproach = 3;
    // Holding its speed (it may only be lowered) up to the braking point of
    // the target platform; m_NP is the distance to that point.
    static constexpr int8_t kPhaseToBrakingPoint = 4;
    // Braking for the stop point; m_NP is the distance to it.
    static constexpr int8_t kPhaseBraking = 5;
    // Reaching the line limit moves a train on by one phase: starting to
    // accelerating to at the limit, and from the approach to holding its
    // speed towards the braking point.
    // The approach speed, tenths of km/h.
    static constexpr int32_t kApproachSpeed_km = 150;

    // --- the recorded timetable -----------------------------------------------------
    // An arrival or departure time (m_aDiaAr, m_aDiaLe) not recorded yet: the
    // first unwritten departure after the current entry keeps the train in
    // test run.
    static constexpr int32_t kDiaUnwritten = -2;
    // The departure of the entry that closes a cycle: the record repeats from
    // entry 0 and the train is in service.
    static constexpr int32_t kDiaCycleEnd = -1;
    // m_DiaIdx of a record without any entry.
    static constexpr int16_t kDiaEmpty = -1;

    // --- catalogue -------------------------------------------------------------
    static const char* const m_sSpecName[kTypes]; // UTF-8
    static const int16_t m_swSpecSpeed[kTypes];   // km/h
    static int32_t m_BuyColor[kTypes];
    static int32_t m_max;
    static int32_t m_timesc;

    // --- columns ---------------------------------------------------------------
    static std::vector<int16_t> m_n; // train number; -1 free
    static std::vector<int8_t> m_rc;
    static std::vector<int32_t> m_rs, m_re;
    static std::vector<int16_t> m_NF; // target platform, or a target code above
    static std::vector<int64_t> m_NP;
    static std::vector<int8_t> m_di;
    static std::vector<int32_t> m_SP;
    static std::vector<int8_t> m_ac; // running phase, above
    static std::vector<int64_t> m_lLastMS;
    static std::vector<int8_t> m_Typ;
    static std::vector<int32_t> m_Clr;
    static std::vector<int64_t> m_IncomeD, m_IncomeM, m_IncomeY;
    static std::vector<int16_t> m_DiaIdx;
    static std::vector<int16_t> m_aDiaFo;
    static std::vector<int32_t> m_aDiaAr, m_aDiaLe;
    static std::vector<int8_t> m_sName;
    static std::vector<int32_t> m_iPassenger;
    static std::vector<int32_t> m_iNextCount;

    // --- where trains meet the platforms ----------------------------------------
    // Platforms live with the stations; until they are wired every train runs
    // as if there were none.
    struct FormLinks {
        bool (*isValid)(int32_t fo) = nullptr;
        // A platform whose first rail, travelled in the sense of the train
        // reference rib, is the one the head is entering; fo excluded.
        int32_t (*searchIndex_rib)(int32_t rib, int32_t fo) = nullptr;
        // The platform with a piece on segment ri (-1 none).
        int32_t (*searchIndex_ri)(int32_t ri) = nullptr;
        int32_t (*getLength_cm)(int32_t fo) = nullptr; // total of its pieces
        int32_t (*getDD)(int32_t fo, int32_t slot) = nullptr;
        int32_t (*getSt)(int32_t fo) = nullptr;
        bool (*isYard)(int32_t fo) = nullptr;
        bool (*isStopForm)(int32_t fo) = nullptr; // ends at a buffer stop
        bool (*isYardStation)(int32_t st) = nullptr;
        // Opens (true) and closes a run of steps in which no track or
        // platform changes, so that platform searches may use an index.
        void (*holdTrack)(bool open) = nullptr;
    };
    static FormLinks formLinks;
    // A train is taken off the track (travelers aboard are dropped there).
    static void (*onNonPlacement)(int32_t ti);

    // --- record table ------------------------------------------------------------
    static RecordTable& table();
    static int32_t size() { return static_cast<int32_t>(m_n.size()); }
    // The table's own test, read straight off the key column: the step
    // asks it of every train it looks at.
    static bool isValid(int32_t n) {
        return n >= 0 && static_cast<size_t>(n) < m_n.size() && m_n[static_cast<size_t>(n)] != -1;
    }
    static void resize(int32_t n);
    static void resizeAuto(int32_t n) {
        if (size() < n) resize(n);
    }
    static void resizeDia();
    static void init();
    static void init_ary();
    static void clearPassenger();
    static int32_t add(int32_t tn, int32_t tp, int32_t rc, int32_t gym);
    static void sell(int32_t ti);
    static void remove(int32_t ti);
    static int32_t toIndex(int32_t number);
    static bool isNonPurchase(int32_t n) { return !isValid(n); }
    static bool isNonPlacement(int32_t n) { return n >= 0 && n < size() && m_NF[n] == kUnplaced; }
    static bool isNonPurchaseFromNo(int32_t no) { return isNonPurchase(toIndex(no)); }
    static bool isNonPlacementFromNo(int32_t no) { return isNonPlacement(toIndex(no)); }
    static bool isArrange(int32_t n) { return isValid(n) && m_NF[n] != kUnplaced; }

    // --- catalogue and values ----------------------------------------------------
    static int64_t getPrice(int32_t t);
    static int32_t getCapacity(int32_t ti) { return m_rc[ti] * 100; }
    static int32_t getMaxSP_km(int32_t ti) { return m_swSpecSpeed[m_Typ[ti]] * 10; }
    static int32_t length_cm(int32_t ti) { return m_rc[ti] * 200; }
    static int64_t length_um(int32_t ti) { return int64_t{length_cm(ti)} * kUm; }
    static int64_t getValue(int32_t ti, int32_t ym);
    static int32_t getGYM(int32_t ti);
    static int64_t sumValue(int32_t ym);
    static void resetIncome(int32_t period);

    // --- names and passengers ------------------------------------------------------
    static J_String getName(int32_t n, int32_t m);
    static J_String getNameFromNo(int32_t no, int32_t m) { return getName(toIndex(no), m); }
    static void setName(int32_t n, const J_String& s);
    static void setName(int32_t n, const int8_t* p);
    static int32_t getTakeP(int32_t n) { return m_iPassenger[n]; }
    static int32_t getTakeRate(int32_t n) { return m_iPassenger[n] / m_rc[n]; }
    static int32_t addPassenger(int32_t n, int32_t p);

    // --- geometry of the head -------------------------------------------------------
    static int32_t getRI(int32_t ti);
    static int64_t getRP(int32_t ti);
    static std::vector<int32_t> getRZYX(int32_t ti);

    // --- placing and taking off -------------------------------------------------------
    static bool setRail(int32_t n, int32_t z, int32_t y, int32_t x, int32_t w, int32_t v);
    static void setNonPlacement(int32_t ti);
    static void setNonPlacement_Rail(int32_t rn);
    static void setNonPlacement_Rail(const std::vector<int32_t>& list);
    static void renewHeisoku();
    static std::vector<int32_t> renewRZYX();

    // --- running -------------------------------------------------------------------
    static int64_t getAcceleration() { return 2 * int64_t{m_timesc / 1000} * (m_timesc / 1000); }
    static int64_t getMaxSP_um(int32_t ti) {
        if (m_ac[static_cast<size_t>(ti)] == kPhaseApproach) return int64_t{kApproachSpeed_km} * m_timesc;
        const int32_t line = TrainPath::all[static_cast<size_t>(ti)].line;
        return int64_t{std::min(getMaxSP_km(ti), line)} * m_timesc;
    }
    // Reads again the line limit under every head (speed classes may change
    // between steps).
    static void renewLineLimits();
    static int64_t getBrakingDistance(int32_t ti, int64_t w);
    static bool reverse(int32_t ti, bool sf);
    static void searchForm(int32_t ti);
    // Platform fo is being freed: trains making for it or standing at it
    // choose again, so that a platform later built into the same record
    // does not draw them to the old stop point.
    static void formRemoved(int32_t fo);
    static void searchForm_setNP(int32_t ti, int32_t fi);
    static void searchForm_checkBD(int32_t ti, bool slow);
    static bool isOnTheRail(int32_t ti);
    static bool isOnTheWay(int32_t ti);
    static bool isStopStation(int32_t n) { return m_SP[n] < 0 && m_NP[n] == 0 && m_NF[n] >= 0; }
    static bool isYard(int32_t ti);
    // Head point's distance to the end of its rail.
    static int64_t headRP(int32_t ti);
    // The rail the head is on (train reference), -1 when not placed.
    static int32_t headRail(int32_t ti);
    // Writes every car point of a train into Train_rs from the train's path.
    static void syncCars(int32_t ti);
    // The reverse: the path from the car points (after a load); false when
    // the cars do not stand on a connected stretch of track.
    static bool rebuildPath(int32_t ti);
    // Rebuilds every placed train's path; trains whose cars do not fit the
    // track are taken off.
    static void rebuildPaths();

    // --- timetables ----------------------------------------------------------------
    static void clearDia(int32_t n);
    static bool arrive(int32_t n, int64_t ms, int32_t fn);
    static bool leave(int32_t n, int64_t ms);
    static int32_t getDiaSize(int32_t n);
    static int32_t getDiaIdx(int32_t n) { return n < 0 || n >= size() ? kDiaEmpty : m_DiaIdx[n]; }
    static int32_t getDiaFo(int32_t n, int32_t e) { return m_aDiaFo[static_cast<size_t>(n) * kDia + e]; }
    static int32_t getDiaSt(int32_t n, int32_t e);
    static int32_t getDiaAr(int32_t n, int32_t e) {
        return e < 0 ? kDiaUnwritten : m_aDiaAr[static_cast<size_t>(n) * kDia + e];
    }
    static int32_t getDiaLe(int32_t n, int32_t e) {
        return e < 0 ? kDiaUnwritten : m_aDiaLe[static_cast<size_t>(n) * kDia + e];
    }
    static int32_t getDiaAr(int32_t n) { return getDiaAr(n, m_DiaIdx[n]); }
    static bool isTestRun(int32_t n);
    static bool isService(int32_t n) { return isArrange(n) && !isTestRun(n); }
    static int32_t getStartStation(int32_t n);
    static int32_t getRotationDay(int32_t n);
    static int64_t getArriveDT(int32_t n, int32_t e);
    static int64_t searchArrive(int32_t n, int32_t fs, int32_t ts);
    static int32_t searchFirstArrive(int32_t fs, int32_t ts);
    // Opens (true) and closes a run of steps within which searchFirstArrive
    // keeps the trains by the stations their records stop at; every change
    // of a record inside the run goes through noteDia.
    static void holdStops(bool open);
    static void noteDia(int32_t n);
    static bool isConnect(int32_t n, int32_t st0, int32_t st1);
    static bool isConnect(int32_t st0, int32_t st1);
    static std::vector<int32_t> searchRoute(int32_t f, int32_t t);
    static void searchRoute(int32_t f, int32_t t, std::vector<int32_t>& out);
    // The number of stations searchRoute(f, t) gives, without the list.
    static int32_t searchRouteLength(int32_t f, int32_t t);
    // While one is held, searchRoute works from one picture of the station
    // connections, taken at its first call (or kept from the last batch when
    // the trains' stops are the same): for a batch of journey plans made
    // while no train records a stop and no platform changes.
    class RouteBatch {
      public:
        RouteBatch();
        ~RouteBatch();
        RouteBatch(const RouteBatch&) = delete;
        RouteBatch& operator=(const RouteBatch&) = delete;
    };
    static int32_t getDiaIdx2(int32_t n);
    static int32_t getDiaMin2(int32_t n, int32_t d2);
    // Standing time at platform fo for a train that chose it in slot k0 and
    // arrives at time of day t (ms).
    static int64_t getStandingTime(int32_t fo, int32_t k0, int64_t t);
};
