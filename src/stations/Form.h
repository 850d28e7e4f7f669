// Platforms and yards. A platform is a set of touching pieces (FoBuild) on
// the track; it belongs to a station and carries the platform timetable,
// one code per ten-minute slot of the day.
//
// Record table: a slot is free when m_st is -1.
#pragma once

#include <cstdint>
#include <vector>

#include "base/RecordTable.h"

class Form : public RecordTableFacade<Form> {
  public:
    static constexpr int32_t kSlots = 144;
    static constexpr int32_t kRev = 0x4000;

    static std::vector<int16_t> m_st; // station; -1 free
    static std::vector<int8_t> m_no;  // platform number within the station
    static std::vector<int8_t> m_DD;  // 144 timetable bytes per platform
    // The two end pieces: piece index, + 0x4000 when the outer end is the
    // piece's to-point; -1 not set. Derived, not saved.
    static std::vector<int16_t> m_afb;

    static RecordTable& table();
    // After a load: the end pieces are recomputed later from the pieces.
    static void init_ary();

    static int32_t add(int32_t st);
    static int32_t addFoBuild(bool yard, int32_t st, int32_t fo, int32_t ri, int32_t fz, int32_t fy,
                              int32_t fx, int32_t tz, int32_t ty, int32_t tx, int32_t gym);
    // Frees the slot; returns its station (-1 when invalid).
    static int32_t remove(int32_t n);
    static int32_t removeFoBuild(int32_t fz, int32_t fy, int32_t fx, int32_t tz, int32_t ty, int32_t tx);
    static int32_t removeFoBuild_rail(int32_t ri);
    static int32_t remove_rail(int32_t ri);

    static int32_t getDD(int32_t n, int32_t t);
    static void copyDia(int32_t n, int8_t* buf);
    static void pasteDia(int32_t n, const int8_t* buf);
    static int32_t getFB(int32_t n, int32_t i);
    static void setFB(int32_t n, int32_t i, int32_t v);
    // The rail reference that starts at end i and points into the platform;
    // -1 while the end is not set.
    static int32_t getRI(int32_t n, int32_t i);
    static std::vector<int32_t> getRZYX(int32_t n);
    static int32_t getSt(int32_t n) { return isValid(n) ? m_st[n] : -1; }
    static int32_t getLength(int32_t n);
    static int64_t getLength_um(int32_t n);
    static int64_t getValue(int32_t n, int32_t ym);
    static int64_t getValue_si(int32_t st, int32_t ym);
    static int32_t getGYM(int32_t n);
    static int32_t getGYM_si(int32_t st);
    static bool isUseRail(int32_t n, int32_t ri);
    static int32_t searchFoBuild(int32_t rib, int32_t n);
    // While one is held, searchFoBuild answers from an index of the
    // platforms' ends taken at its first call: for a run of trains' steps,
    // in which no track or platform changes.
    static void openEndBatch();
    static void closeEndBatch();
    class EndBatch {
      public:
        EndBatch() { openEndBatch(); }
        ~EndBatch() { closeEndBatch(); }
        EndBatch(const EndBatch&) = delete;
        EndBatch& operator=(const EndBatch&) = delete;
    };
    static int32_t searchIndex_rib(int32_t rib, int32_t n);
    static int32_t searchIndex_ri(int32_t ri);
    static int32_t searchIndex(int32_t z, int32_t y, int32_t x);
    static std::vector<int32_t> searchIndex(int32_t y, int32_t x);
    static std::vector<int32_t> searchFoBuild_Station(int32_t st);
};
