// Stations: the logical places where travellers wait and trains stop. A
// station owns station buildings (StBuild) and platforms or yards (Form and
// FoBuild); it exists from its first part to its last.
//
// Record table: a slot is free when m_y is -1. Indexes are referred to by
// every part, by travellers, journeys and timetables, so they never move.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "base/RecordTable.h"
#include "stations/WaitingRide.h"
#include "runtime/J_String.h"

class Station : public RecordTableFacade<Station> {
  public:
    static constexpr int32_t kNameBytes = 18;
    static constexpr int32_t m_max = 1000;

    static std::vector<int16_t> m_y, m_x;  // reference mesh; m_y = -1 free
    static std::vector<int32_t> m_PDH;     // house development potential
    static std::vector<int32_t> m_PDO;     // office development potential
    static std::vector<int32_t> m_PLM;     // passengers last month; -1 = yard
    static std::vector<int32_t> m_PTM;     // passengers this month
    static std::vector<int8_t> m_sName;    // 18 cp932 bytes per station
    static std::vector<WaitingRide> m_wrT; // not saved

    // Where stations meet the tables of travellers, which live elsewhere.
    struct Links {
        // People per traveller unit (the travellers' column), for the
        // waiting numbers; none counts nobody.
        const std::vector<int16_t>* peoplePerUnit = nullptr;
        // A station was freed: the travellers waiting there or heading for
        // it must let go of its index before the slot is reused.
        void (*stationRemoved)(int32_t st) = nullptr;
        // A platform was freed: trains heading for it choose again.
        void (*formRemoved)(int32_t fo) = nullptr;
        // Trains standing at the point are taken off the track (a platform
        // piece there was removed).
        void (*trainsOffAt)(int32_t z, int32_t y, int32_t x) = nullptr;
    };
    static Links links;

    static RecordTable& table();
    // Empties the table (new game).
    static void clear();
    // After the columns were replaced whole (a load): fresh waiting lists.
    static void init_ary();

    static bool isYard(int32_t n) { return isValid(n) && m_PLM[n] < 0; }
    static int32_t countYard();
    static int32_t countNoYard();

    // A new station at reference mesh (y, x); an existing one there is
    // returned instead. -1 when no slot below the cap is free.
    static int32_t add(bool yard, int32_t y, int32_t x);
    static void remove(int32_t n);

    // A station building for station st (a new station when st < 0).
    static int32_t addStBuild(bool yard, int32_t my, int32_t mx, int32_t st, int32_t gym);
    // Frees the building on the mesh and re-homes its station when the
    // building was its reference mesh. Returns the StBuild index, -1 none.
    static int32_t removeStBuild(int32_t my, int32_t mx);
    // A platform piece for station si, or for the station around it.
    static int32_t addFoBuild(bool yard, int32_t ri, int32_t fz, int32_t fy, int32_t fx, int32_t tz,
                              int32_t ty, int32_t tx, int32_t si, int32_t fi, int32_t gym);
    // The station of a part on or next to the footprint of a piece from
    // (fy, fx) to (ty, tx); -1 none. Creates nothing.
    static int32_t findNeighbor(int32_t fy, int32_t fx, int32_t ty, int32_t tx);
    static int32_t getStIndexNeighbor(bool yard, int32_t fz, int32_t fy, int32_t fx, int32_t tz, int32_t ty,
                                      int32_t tx);
    // Moves the reference mesh to a remaining part, or removes the station
    // when it has none.
    static void changeStation(int32_t n);
    static void checkStation(int32_t n);
    // A segment under a platform piece goes; returns the piece's station.
    static int32_t remove_rail(int32_t ri);
    static int32_t removeFoBuild(int32_t fz, int32_t fy, int32_t fx, int32_t tz, int32_t ty, int32_t tx);

    // --- names ------------------------------------------------------------------
    static J_String getName(int32_t n);
    static J_String getName(int32_t my, int32_t mx) { return getName(searchIndex_myx(my, mx)); }
    static J_String getName_Form(int32_t fi);
    // The 18 bytes and a 0 (19 bytes); false for an invalid n.
    static bool getNamecp(int32_t n, int8_t* dst19);
    // At most 18 bytes of whole characters, zero-padded. Only valid n.
    static bool setName(int32_t n, const J_String& s);
    static void setNameAuto(int32_t n, int32_t y, int32_t x);
    static const J_String& placeName(int32_t i);
    static const J_String& placeAdd(int32_t i);

    // --- lookups -------------------------------------------------------------
    static int32_t searchIndex_myx(int32_t my, int32_t mx);
    static int32_t searchIndex_Name(const J_String& s);
    static int32_t searchStIndex_myx(int32_t my, int32_t mx);
    static int32_t searchStIndex(int32_t z, int32_t y, int32_t x);
    static int32_t searchStIndex_rail(int32_t ri);
    static bool isYard_fi(int32_t fi);
    // Non-yard stations within Manhattan distance len, highest index first.
    static std::vector<int32_t> getStList(int32_t my, int32_t mx, int32_t len);
    static void getStList(int32_t my, int32_t mx, int32_t len, std::vector<int32_t>& out);
    // While one is held, getStList answers from a grid of the stations
    // taken at its first call: for a batch of journey plans, in which no
    // station is built, moved or removed.
    class ListBatch {
      public:
        ListBatch();
        ~ListBatch();
        ListBatch(const ListBatch&) = delete;
        ListBatch& operator=(const ListBatch&) = delete;
    };
    // (station, waiting number) of every station, most waiting first.
    static std::vector<std::pair<int32_t, int32_t>> getList();

    // --- waiting list -----------------------------------------------------------
    static int32_t getWaitingNum(int32_t n);
    static void addWaitingRide(int32_t n, int32_t tr);
    static void delWaitingRide(int32_t n, int32_t tr);
    static void clearWaitingRide();

    // --- money ----------------------------------------------------------------
    static int64_t getValue(int32_t n, int32_t ym);
    static int32_t getGYM(int32_t n);
    // The book value of every station at month ym, in one pass.
    static int64_t sumValue(int32_t ym);
    // Month end: this month's passengers become last month's (not yards).
    static void rollCounts();

  private:
    static bool nameTaken(const J_String& s);
};
