// Routes: straight legs between two mesh cells, walked or driven, with the
// time a walker takes. Shared by every transfer that needs the same leg.
//
// Record table: five int16 per record (start y, x, end y, x, leg time in
// seconds); a record is free when its leg time holds 32767.
#pragma once

#include <cstdint>
#include <vector>

#include "base/RecordTable.h"

class Route : public RecordTableFacade<Route> {
  public:
    static constexpr int16_t kFree = 32767;
    static constexpr int32_t kStride = 5;

    static std::vector<int16_t> m_sw;
    static int32_t m_max;    // records allowed, set at every game start
    static int32_t m_timesc; // 2^(6 - s) * 1000 for time scale s

    static RecordTable& table();
    // The table's own answers, read from the columns without a call.
    static int32_t size() { return static_cast<int32_t>(m_sw.size() / kStride); }
    static bool isValid(int32_t n) {
        return n >= 0 && n < size() && m_sw[static_cast<size_t>(n) * kStride + 4] != kFree;
    }
    static void init() { resize(0); }
    static void resize(int32_t n);
    static void remove(int32_t n);
    // After the column was replaced whole (a load).
    static void rescan();

    // An existing valid route with the same end points, else a new one; -1
    // when the new one would lie at or above m_max.
    static int32_t add(int32_t fgy, int32_t fgx, int32_t tgy, int32_t tgx);
    // Seconds a walker needs for the cells between the two points. Walking
    // legs are short; long road legs are held just below the free mark.
    static int32_t legTime(int32_t cells);

    static int32_t getAddress(int32_t n) { return isValid(n) ? n * kStride : -1; }
    static int32_t getTYXAddress(int32_t n) { return n * kStride + 2; }
    static int32_t getFY(int32_t n) { return isValid(n) ? m_sw[static_cast<size_t>(n) * kStride] : -1; }
    static int32_t getFX(int32_t n) { return isValid(n) ? m_sw[static_cast<size_t>(n) * kStride + 1] : -1; }
    static int32_t getTY(int32_t n) { return isValid(n) ? m_sw[static_cast<size_t>(n) * kStride + 2] : -1; }
    static int32_t getTX(int32_t n) { return isValid(n) ? m_sw[static_cast<size_t>(n) * kStride + 3] : -1; }
    static int32_t getVY(int32_t n) { return isValid(n) ? getTY(n) - getFY(n) : -1; }
    static int32_t getVX(int32_t n) { return isValid(n) ? getTX(n) - getFX(n) : -1; }
    static int32_t getVYS(int32_t n) { return sign(getVY(n)); }
    static int32_t getVXS(int32_t n) { return sign(getVX(n)); }
    // The leg time in seconds; -1 when invalid.
    static int32_t getScheduledSpeed(int32_t n) {
        return isValid(n) ? m_sw[static_cast<size_t>(n) * kStride + 4] : -1;
    }
    // Map type of the start mesh (i = 0) or the end mesh (i = 1).
    static int32_t getType(int32_t n, int32_t i);
    static float getAngle(int32_t n);

    // Position after ms milliseconds on the leg, R units {y, x}; empty for an
    // index outside the table. A walker covers the leg exactly in its leg
    // time on every mesh size.
    static std::vector<int32_t> getRYX(int32_t n, int64_t ms);
    static std::vector<float> getRYXf(int32_t n, int64_t ms);

  private:
    static int32_t sign(int32_t v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }
};
