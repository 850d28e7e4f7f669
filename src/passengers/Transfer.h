// Transfers: one stretch of a journey travelled in one manner, with up to
// eight legs. The legs of a train transfer (kind 6) are stations + 0x4000;
// those of every other kind are routes. A leg is always read by the kind of
// its transfer, so a route index can never pass for a station.
//
// Record table: a slot is free when m_typ is negative.
#pragma once

#include <cstdint>
#include <vector>

#include "base/RecordTable.h"
#include "passengers/Route.h"

class Transfer : public RecordTableFacade<Transfer> {
  public:
    static constexpr int32_t kLegs = 8;
    static constexpr int32_t kStationLeg = 0x4000;
    enum Kind : int8_t {
        kWalk = 0,        // building to building on foot
        kWalkStation = 1, // between a building and a station on foot
        kWalkRoad = 2,    // between a building and its road mesh
        kRoadStart = 3,   // road mesh to the first crossing
        kRoadEnd = 4,     // last crossing to the road mesh at the end
        kRoad = 5,        // crossing to crossing
        kTrain = 6,       // stations
    };

    static std::vector<int8_t> m_typ;
    static std::vector<int16_t> m_swaP; // 4 per record: the creator's end points
    static std::vector<int16_t> m_swaR; // 8 per record: legs, ended by a negative entry
    static std::vector<int16_t> m_swaC; // packed m_swaR, only around a save or load
    static int32_t m_max;               // records allowed, set at every game start

    static RecordTable& table();
    // The table's own answers, read from the columns without a call.
    static int32_t size() { return static_cast<int32_t>(m_typ.size()); }
    static bool isValid(int32_t n) {
        return n >= 0 && static_cast<size_t>(n) < m_typ.size() && m_typ[static_cast<size_t>(n)] >= 0;
    }
    static void init() { resize(0); }
    static void resize(int32_t n);
    // After the columns were replaced whole (a load).
    static void rescan();

    // An existing valid record of the same kind and end points whose first
    // ra.size() legs equal ra, else a new one (legs beyond ra are -1); -1
    // when the new one would lie at or above m_max, or ra holds more than
    // eight legs.
    static int32_t add(int32_t typ, int32_t fgy, int32_t fgx, int32_t tgy, int32_t tgx,
                       const std::vector<int32_t>& ra);
    static int32_t add(int32_t typ, int32_t fgy, int32_t fgx, int32_t tgy, int32_t tgx, int32_t st0,
                       int32_t st1) {
        return add(typ, fgy, fgx, tgy, tgx, std::vector<int32_t>{st0, st1});
    }
    // Frees the record; its routes stay for reuse.
    static void remove(int32_t n);
    // Frees the record and then every route of it that no transfer uses.
    static void del(int32_t n);
    // True when route rn was freed because no valid transfer uses it.
    static bool removeRoute(int32_t rn);
    static bool removeRoute(const std::vector<int32_t>& ra);
    static bool isUseRoute(int32_t rn);
    // Frees every train transfer that calls at station si; their indexes.
    static std::vector<int32_t> remove_Station(int32_t si);

    // A transfer being built into a journey: a journey deleted meanwhile to
    // make room must not free it.
    static void pin(int32_t n);
    static void unpin(int32_t n);
    static bool isPinned(int32_t n);

    static int32_t getTyp(int32_t n) { return isValid(n) ? m_typ[n] : -1; }
    static bool isWalk(int32_t n) { return isValid(n) && (m_typ[n] == kWalk || m_typ[n] == kWalkStation); }
    static bool isTrain(int32_t n) { return isValid(n) && m_typ[n] == kTrain; }
    static int32_t countRoute(int32_t n);
    static int32_t getRI(int32_t n, int32_t tri) {
        return isValid(n) && tri >= 0 && tri < kLegs ? m_swaR[static_cast<size_t>(n) * kLegs + tri] : -1;
    }
    static int32_t getRIEnd(int32_t n);
    static bool isEndRoute(int32_t n, int32_t tri) { return getRI(n, tri) < 0; }
    // Route of leg tri, -1 for a train transfer or no leg.
    static int32_t getRoute(int32_t n, int32_t tri) { return isTrain(n) ? -1 : getRI(n, tri); }
    // Station of leg tri, -1 for any other kind or no leg.
    static int32_t getStation(int32_t n, int32_t tri) {
        const int32_t r = getRI(n, tri);
        return isTrain(n) && r >= 0 ? r - kStationLeg : -1;
    }
    // The kind and a route leg's time read straight from the columns (the
    // same answers as getTyp and getScheduledSpeedRoute), for per-step paths.
    static int32_t kindFast(int32_t n) {
        return n >= 0 && static_cast<size_t>(n) < m_typ.size() ? m_typ[static_cast<size_t>(n)] : -1;
    }
    static int32_t legTimeFast(int32_t n, int32_t tri) {
        const int32_t k = kindFast(n);
        if (k < 0 || k == kTrain || tri < 0 || tri >= kLegs) return -1;
        const int32_t r = m_swaR[static_cast<size_t>(n) * kLegs + static_cast<size_t>(tri)];
        const size_t a = static_cast<size_t>(r) * Route::kStride + 4;
        if (r < 0 || a >= Route::m_sw.size() || Route::m_sw[a] == Route::kFree) return -1;
        return Route::m_sw[a];
    }
    // The station of leg tri of train transfer n (the caller knows the kind).
    static int32_t stationLegFast(int32_t n, int32_t tri) {
        const int32_t r =
            tri >= 0 && tri < kLegs ? m_swaR[static_cast<size_t>(n) * kLegs + static_cast<size_t>(tri)] : -1;
        return r >= 0 ? r - kStationLeg : -1;
    }
    static int32_t getTypeStart(int32_t n);
    static int32_t getTypeEnd(int32_t n);
    static std::vector<int32_t> getRYX(int32_t n, int32_t tri, int64_t ms);
    static std::vector<float> getRYXf(int32_t n, int32_t tri, int64_t ms);
    static float getAngle(int32_t n, int32_t tri);
    static std::vector<int32_t> getRYXStart(int32_t n);
    static std::vector<int32_t> getRYXEnd(int32_t n);
    // Leg time in seconds of leg tri; -1 when there is no route leg.
    static int32_t getScheduledSpeedRoute(int32_t n, int32_t tri);
    static int32_t getRouteTYXAddress(int32_t n, int32_t tri);

    static void compress();
    // False, with the legs unchanged, when the packed data does not unpack
    // to eight legs for every record.
    static bool decompress();
    static void freeCompressArea();
};
