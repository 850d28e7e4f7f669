// The rail segment table: every piece of track is a straight, sloped segment
// between two points (R coordinates and heights in decimetres).
//
// A rail reference is an int32 that adds a travel sense to an index: bits
// 0..13 hold the segment, bit 14 (kRev) says the segment is travelled from
// its to-point to its from-point. Negative values are never references: -1 is
// "none", -2 "dead end". Every accessor tests the sign before it masks, so
// that those two never turn into segments 16383 and 16382.
//
// Curves are chains of short segments; points, block sections, signals and
// platforms are other tables that refer to segments by index, which is why
// indexes never move.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "base/RecordTable.h"

class Rail {
  public:
    static constexpr int32_t kRev = 0x4000;
    static constexpr int32_t kMask = 0x3FFF;
    static constexpr int32_t kCap = 16384;
    static constexpr int32_t kNone = -1;
    static constexpr int32_t kDeadEnd = -2;
    // Fine units per decimetre: positions along track.
    static constexpr int64_t kUm = 115200000;
    // "Any height" for isPointOnLine.
    static constexpr int32_t kAnyZ = 2147483647;

    // --- columns (saved: the first eleven) -----------------------------------
    static std::vector<int8_t> m_typ;
    static std::vector<int8_t> m_spd;
    static std::vector<int16_t> m_iFZ;
    static std::vector<int32_t> m_iFY, m_iFX;
    static std::vector<int16_t> m_iTZ;
    static std::vector<int32_t> m_iTY, m_iTX;
    static std::vector<int16_t> m_iHS;
    static std::vector<int16_t> m_iSS, m_iSE;
    // Derived: cached lengths (0 = not computed), successor cache (4 per
    // segment, -2 = not computed) and the rail put list.
    static std::vector<int32_t> m_iLenC;
    static std::vector<int32_t> m_ia4Con;
    // How many rail ends meet at the end of each rail in each sense (2 per
    // rail; -2 not known yet), kept with the connections: it tells a dead
    // end without a search over the table.
    static std::vector<int16_t> m_iaEnds;
    static std::vector<int32_t> m_iaPutList;

    // --- links to the tables of other subsystems -----------------------------
    // Platforms, yards and trains sit on segments but live elsewhere; until
    // their tables exist the links are empty and report "nothing there".
    struct Links {
        // The platform or yard piece lying on segment n (-1 none).
        int32_t (*foBuildOnRail)(int32_t n) = nullptr;
        // The platform with a piece on segment n (-1 none).
        int32_t (*formOnRail)(int32_t n) = nullptr;
        // The marker type platform pieces give the point: 1 at a platform
        // end or between two platforms, -1 inside a platform or with none.
        int32_t (*platformMarker)(int32_t z, int32_t y, int32_t x) = nullptr;
        // A segment is about to be erased: its platform piece goes.
        void (*removeStationRail)(int32_t n) = nullptr;
        // Platform pieces and platform end references on n find their
        // segment again after n was split, shortened or merged.
        void (*renewFoBuildRI_rail)(int32_t n) = nullptr;
        void (*renewFormRIRP_rail)(int32_t n) = nullptr;
        // Block sections changed: trains release and re-claim theirs.
        void (*renewHeisoku)() = nullptr;
        // Trains with a car on any segment of a 5-value removal list are
        // taken off the track.
        void (*setNonPlacementRail)(const std::vector<int32_t>& list) = nullptr;
        // A railway-land mesh lost track: its map index points at a platform
        // or yard piece still there, else -1.
        void (*resetMeshIndex)(int32_t my, int32_t mx) = nullptr;
    };
    static Links links;

    // What trains need to follow a segment whose geometry or index changed.
    // Coordinates are (fz, fy, fx, tz, ty, tx) before and after the change.
    struct Change {
        enum class Kind {
            Split,   // n was cut at its old to-point side: n keeps its from-
                     // point, the new segment m runs from the cut to n's old
                     // to-point
            Merge,   // m was erased and its length joined to n at the point
                     // where they met
            Reverse, // n's from- and to-point swapped
            Extend,  // one end of n moved (a stroke continued the line)
            Erase,   // n is gone
        };
        Kind kind;
        int32_t n;
        int32_t m; // Split: the new half; Merge: the erased segment; else -1
        int32_t before[6];
        int32_t mBefore[6]; // Merge: m's points before it was erased
    };
    // Observers are called after the change, in the order they were added.
    static std::vector<std::function<void(const Change&)>> observers;

    // --- record table --------------------------------------------------------
    static RecordTable& table();
    static int32_t size() { return static_cast<int32_t>(m_typ.size()); }
    static int32_t count();
    // The trains ask these of every rail they enter, so they are read
    // inline.
    static bool isValid(int32_t i) {
        if (i < 0) return false;
        const size_t n = static_cast<size_t>(i & kMask);
        if (n >= m_typ.size()) return false;
        return m_iFY[n] != m_iTY[n] || m_iFX[n] != m_iTX[n];
    }
    static bool resize(int32_t i);
    static void resizeAuto(int32_t i) {
        if (size() < i) resize(i);
    }
    static void checkSize();
    // After a load: the derived columns are rebuilt from the saved ones.
    static void init_ary();
    // Empties the table (new game).
    static void clear();
    // Free slots left below the cap.
    static int32_t freeSlots() { return kCap - count(); }

    // --- building and editing ------------------------------------------------
    static int32_t add(int32_t typ, int32_t spd, int32_t fz, int32_t fy, int32_t fx, int32_t tz, int32_t ty,
                       int32_t tx);
    static int32_t add_main(int32_t typ, int32_t spd, int32_t fz, int32_t fy, int32_t fx, int32_t tz,
                            int32_t ty, int32_t tx);
    static int32_t extend(int32_t typ, int32_t spd, int32_t fz, int32_t fy, int32_t fx, int32_t tz,
                          int32_t ty, int32_t tx);
    // Whether add would extend an existing segment (no new record).
    static bool canExtend(int32_t typ, int32_t spd, int32_t fz, int32_t fy, int32_t fx, int32_t tz,
                          int32_t ty, int32_t tx);
    static int32_t division(int32_t n, int32_t z, int32_t y, int32_t x);
    static void division(int32_t z, int32_t y, int32_t x);
    static int32_t divisionSegment(int32_t n, int32_t fy, int32_t fx, int32_t ty, int32_t tx);
    static int32_t merge(int32_t z, int32_t y, int32_t x);
    static std::vector<int32_t> erase(int32_t nb);
    static void erase(const std::vector<int32_t>& list);
    static void reverse(int32_t n);
    static int32_t getIndex(int32_t fz, int32_t fy, int32_t fx, int32_t tz, int32_t ty, int32_t tx);
    static void setSpd(int32_t n, int32_t c);
    static int32_t getSpd(int32_t nb);

    // --- geometry of one segment ---------------------------------------------
    static std::vector<int32_t> getStartZYX(int32_t nb);
    static std::vector<int32_t> getEndZYX(int32_t nb);
    static std::vector<int32_t> getStartZYX(int32_t n, bool b);
    static std::vector<int32_t> getStartRZYX(int32_t nb) { return getStartZYX(nb); }
    static std::vector<int32_t> getEndRZYX(int32_t nb) { return getEndZYX(nb); }
    static std::vector<int32_t> getStartRYX(int32_t nb);
    static int32_t getSZ(int32_t nb);
    static int32_t getSY(int32_t nb);
    static int32_t getSX(int32_t nb);
    static int32_t getEZ(int32_t nb);
    static int32_t getEY(int32_t nb);
    static int32_t getEX(int32_t nb);
    static int32_t getVectorZ(int32_t nb) { return getEZ(nb) - getSZ(nb); }
    static int32_t getVectorY(int32_t nb) { return getEY(nb) - getSY(nb); }
    static int32_t getVectorX(int32_t nb) { return getEX(nb) - getSX(nb); }
    static std::vector<int32_t> getVectorZYX(int32_t nb);
    static std::vector<int32_t> getVectorYX(int32_t nb);
    // The vector pointing away from the given point (reversed when it is the
    // to-point).
    static std::vector<int32_t> getVectorZYX(int32_t n, int32_t z, int32_t y, int32_t x);
    static std::vector<int32_t> getVectorYX(int32_t n, int32_t y, int32_t x);
    static int32_t length_cm(int32_t nb) {
        if (!isValid(nb)) return 0;
        const size_t i = static_cast<size_t>(nb & kMask);
        if (i < m_iLenC.size() && m_iLenC[i] != 0) return m_iLenC[i];
        return measure_cm(nb);
    }
    static int32_t length_h_cm(int32_t nb);
    static int64_t length_um(int32_t n) { return int64_t{length_cm(n)} * kUm; }
    static int32_t getAngleYX360(int32_t nb);
    static float getAngleYX360f(int32_t nb);
    static int32_t getAngleYX360(int32_t n, int32_t y, int32_t x);
    static float getAngleYX360f(int32_t n, int32_t y, int32_t x);
    static float getAngle(int32_t nb);
    static float getAngleZ(int32_t nb);
    static int32_t diffAngleYX360(int32_t nb0, int32_t nb1);
    static int32_t diffAngleYX360(int32_t y, int32_t x, int32_t n);
    static int32_t getZ(int32_t n, int32_t y, int32_t x);
    static int32_t getPosRZ(int32_t nb, int32_t l);
    static int32_t getPosRY(int32_t nb, int32_t l);
    static int32_t getPosRX(int32_t nb, int32_t l);
    static std::vector<int32_t> getPosRZYX(int32_t nb, int32_t l);
    static std::vector<int32_t> getPosRYX(int32_t nb, int32_t l);
    static std::vector<float> getPosRYXf(int32_t nb, float l);
    static std::vector<int32_t> getPosRZYX_um(int32_t nb, int64_t p);
    static std::vector<float> getPosRZYXf_um(int32_t nb, int64_t p);
    static float getPosRZf_um(int32_t nb, int64_t p);
    static int32_t getPos_cm(int32_t nb, int32_t z, int32_t y, int32_t x);
    static int32_t getPos_cm_yx(int32_t nb, int32_t y, int32_t x);
    static int32_t getPos_h_cm(int32_t nb, int32_t y, int32_t x);
    static int64_t getPos_um(int32_t nb, int32_t z, int32_t y, int32_t x);
    static int64_t getPos_um(int32_t nb, const std::vector<int32_t>& zyx);
    static int64_t getPos_um_ryx(int32_t nb, int32_t y, int32_t x);
    static bool isStart(int32_t n, int32_t z, int32_t y, int32_t x);
    static bool isEnd(int32_t n, int32_t z, int32_t y, int32_t x);
    static bool isStart(int32_t n, int32_t y, int32_t x);
    static bool isEnd(int32_t n, int32_t y, int32_t x);
    static bool isPointOnLine(int32_t n, int32_t y, int32_t x);
    static bool isPointOnLine(int32_t n, int32_t z, int32_t y, int32_t x);
    static bool isElevated(int32_t n) { return isValid(n) && m_typ[static_cast<size_t>(n & kMask)] == 1; }
    static int32_t getElevated(int32_t n) { return isElevated(n) ? 1 : 0; }
    static int32_t getMaxSP_km(int32_t n) {
        return isValid(n) ? 50 * m_spd[static_cast<size_t>(n & kMask)] : 0;
    }
    static int64_t getCost(int32_t c) { return int64_t{c} * c; }
    static int32_t getRailColor_spd(int32_t c) { return 0x808000 | ((c * 0x30810 + 0x1E7DFF) & 0x7F7FFF); }

    // --- searches ------------------------------------------------------------
    static std::vector<int32_t> getAll_RZYX(int32_t z, int32_t y, int32_t x);
    static std::vector<int32_t> getAll_RYX(int32_t y, int32_t x);
    static std::vector<int32_t> getAll_StartEnd(int32_t z, int32_t y, int32_t x);
    static std::vector<int32_t> getAll_StartEnd(int32_t y, int32_t x);
    static std::vector<int32_t> searchRailEnd(int32_t z, int32_t y, int32_t x);
    static int32_t searchIndex(int32_t fz, int32_t fy, int32_t fx, int32_t tz, int32_t ty, int32_t tx);
    static std::vector<int32_t> getAll_Cross(int32_t fy, int32_t fx, int32_t ty, int32_t tx);
    static std::vector<int32_t> getAll_Cross(int32_t fy, int32_t fx, int32_t ty, int32_t tx, int32_t lo,
                                             int32_t hi);
    static std::vector<int32_t> getAll_Region(int32_t fy, int32_t fx, int32_t ty, int32_t tx);
    static std::vector<int32_t> getAll_Region(int32_t fy, int32_t fx, int32_t ty, int32_t tx, int32_t lo,
                                              int32_t hi);
    static std::vector<int32_t> getAllM_main(int32_t my, int32_t mx, int32_t lo, int32_t hi);
    static std::vector<int32_t> getCrossM(int32_t n, int32_t my, int32_t mx);
    static std::vector<int32_t> getAllM(int32_t my, int32_t mx, int32_t lo, int32_t hi);
    static std::vector<int32_t> getAllM(int32_t my, int32_t mx, bool be);
    static std::vector<int32_t> getAllR(int32_t y, int32_t x, bool be);
    static std::vector<int32_t> getAllR(int32_t fy, int32_t fx, int32_t ty, int32_t tx, bool be);
    static std::vector<int32_t> searchMP(int32_t my, int32_t mx);
    static std::vector<int32_t> searchMP(int32_t my, int32_t mx, bool be);
    static int32_t searchIndexM(int32_t my, int32_t mx);
    static int32_t getRB_rzyxwv(int32_t z, int32_t y, int32_t x, int32_t w, int32_t v);
    static std::vector<int32_t> getAllDVYX(int32_t z, int32_t y, int32_t x);
    static std::vector<int32_t> getAllDVYX(int32_t n);

    // --- connectivity --------------------------------------------------------
    static int32_t getConnect(int32_t nb, int32_t i);
    // Both connections at once, as getConnect(nb, 0) and getConnect(nb, 1)
    // give them; read straight from the cache once it holds them.
    static void getConnects(int32_t nb, int32_t& c0, int32_t& c1) {
        if (isValid(nb) && m_ia4Con.size() >= 4 * m_typ.size() && m_iLenC.size() >= m_typ.size()) {
            const size_t k = static_cast<size_t>(nb & kMask) * 4 + ((nb & kRev) != 0 ? 2 : 0);
            const int32_t a = m_ia4Con[k], b = m_ia4Con[k + 1];
            if (a != -2 && b != -2) {
                c0 = a;
                c1 = b;
                return;
            }
        }
        c0 = getConnect(nb, 0);
        c1 = getConnect(nb, 1);
    }
    static void renewConnect(int32_t nb);
    // Every rail's connections at once (after a load).
    static void renewConnectAll();
    static void connectFrom(int32_t nb, const std::vector<int32_t>& endsThere);
    static void renewConnect(int32_t z, int32_t y, int32_t x);
    static int32_t searchNext(int32_t nb);
    static bool isStop(int32_t nb);

    // --- block sections, signals and markers ---------------------------------
    static int32_t getHS(int32_t nb) { return isValid(nb) ? m_iHS[static_cast<size_t>(nb & kMask)] : -1; }
    static void setHS(int32_t n, int32_t v);
    static int32_t getHeisoku(int32_t n);
    static void changeHeisoku(int32_t f, int32_t t);
    static void changeHeisokuOne(int32_t f, int32_t t, int32_t o);
    static void changeHeisokuOne(int32_t f, int32_t t);
    // Gives section t to the chain that starts with reference r and runs on
    // in r's sense, through plain joints without a marker.
    static void spreadHeisoku(int32_t r, int32_t t);
    static int32_t mergeHeisoku(int32_t f, int32_t t);
    static int32_t getSignal(int32_t nb);
    static int32_t getSignal(int32_t n, bool b);
    static bool setSignal(int32_t nb, int32_t v);
    static bool setSignal(int32_t n, bool b, int32_t v);
    static void setSignal(int32_t nb);
    static int32_t addSignal(int32_t nb);
    static bool removeSignal(int32_t nb);
    static bool removeSignal(int32_t z, int32_t y, int32_t x);
    static void setSignalAdd(int32_t z, int32_t y, int32_t x);
    static std::vector<int32_t> getSignalAll(int32_t h);
    static int32_t getAntenna(int32_t nb);
    static int32_t investigateAntenna(int32_t z, int32_t y, int32_t x);
    static bool eraseSignalAntenna(int32_t z, int32_t y, int32_t x);

    // --- drawing -------------------------------------------------------------
    static void renewPutList();
    // Operations that change several segments hold the rebuild of the put
    // list until the outermost one is done; the list is current whenever no
    // operation is running.
    class PutListBatch {
      public:
        PutListBatch() { ++s_batch; }
        ~PutListBatch();
        PutListBatch(const PutListBatch&) = delete;
        PutListBatch& operator=(const PutListBatch&) = delete;
    };

    // The six coordinates of a segment (fz, fy, fx, tz, ty, tx).
    static void getPoints(int32_t n, int32_t out[6]);

  private:
    // length_cm of a segment whose length is not in the cache yet.
    static int32_t measure_cm(int32_t nb);
    static void requestPutList();
    static void notify(const Change& c);
    static int32_t add_new(int32_t typ, int32_t spd, int32_t fz, int32_t fy, int32_t fx, int32_t tz,
                           int32_t ty, int32_t tx, bool inherit);
    static std::vector<int32_t> erase_main(int32_t n, bool tell);
    static void setTo(int32_t n, int32_t z, int32_t y, int32_t x);
    static void setFrom(int32_t n, int32_t z, int32_t y, int32_t x);
    // extend_main's tests: -1, -2 or -3 as extend_main, else the reference
    // leaving A.
    static int32_t extend_test(const std::vector<int32_t>& v, int32_t typ, int32_t spd, int32_t az,
                               int32_t ay, int32_t ax, int32_t bz, int32_t by, int32_t bx);
    static int32_t extend_main(const std::vector<int32_t>& v, int32_t typ, int32_t spd, int32_t az,
                               int32_t ay, int32_t ax, int32_t bz, int32_t by, int32_t bx);
    static bool extend_check(const std::vector<int32_t>& v, int32_t r);
    static int s_batch;
    static bool s_putDirty;
};
