// The map grid: one land-use code per mesh, two road parameters per mesh and
// a lattice of corner heights. One map exists at a time, so everything is
// static.
//
// Units: decimetres for every R coordinate and height; meshes are squares of
// m_ms decimetres; y grows northward and x eastward from the south-west
// corner. Per-mesh arrays are row-major (index = my * m_mx + mx), the corner
// lattice has one more row and column (index = gy * (m_mx + 1) + gx).
#pragma once

#include "land/RoadMap.h"
#include <cstddef>
#include <cstdint>
#include <vector>

#include "land/ZeroPage.h"

class Map : public RoadMap {
  public:
    // Map types (per-mesh land-use codes).
    enum : int8_t {
        kSea = 0,
        kRiver = 1,
        kCompanyLand = 2,
        kVacantLot = 3,
        kRiceField = 4,
        kForest = 5,
        kRailway = 6,
        kCutting = 7,
        kRoad = 8,     // 8 + neighbour mask, up to 23
        kStation = 24, // station building
        kHouse1 = 25,  // houses of level 1..12: 25..36
        kOffice1 = 37, // offices of level 1..12: 37..48
    };
    static constexpr int16_t kSeaCorner = -32768; // corner height under the sea
    static constexpr int16_t kDefaultHeight = 80; // 8.0 m

    static int32_t m_my, m_mx;   // meshes north-south, east-west
    static int32_t m_ms;         // mesh size, dm
    static int32_t m_gs;         // grid unit, dm
    static int32_t m_gy, m_gx;   // grid points
    static int32_t m_bms;        // meshes per block side
    static int32_t m_puy, m_pux; // put areas (8 x 8 meshes)
    // R bounds of the put areas in view (written by the map view).
    static int32_t m_rfy, m_rfx, m_rty, m_rtx;

    static std::vector<int8_t> m_aTyp;
    static ZeroPageVector<int16_t> m_aPrm;
    static std::vector<int16_t> m_aSLv;
    // Packed copies, only around a save or load.
    static std::vector<int8_t> m_aTyC;
    static std::vector<int16_t> m_aSLC;

    static bool isMeshSize(int32_t ms) { return ms == 400 || ms == 200 || ms == 100 || ms == 50 || ms == 25; }
    static bool isGridUnit(int32_t gs) { return gs == 100 || gs == 50 || gs == 10 || gs == 5 || gs == 1; }
    static constexpr int32_t kMaxMeshes = 8192; // largest map side

    // Allocates a map of my x mx meshes, all type 0 and every corner 8.0 m.
    // The old arrays are released first so that replacing a large map does
    // not need room for two. On failure (or sizes that are not a map) the
    // map is left empty (0 x 0) and false is returned.
    static bool init(int32_t my, int32_t mx, int32_t ms, int32_t gs);
    static void init_gs(int32_t gs);

    // --- map types -----------------------------------------------------------
    static bool isInside(int32_t my, int32_t mx) { return my >= 0 && mx >= 0 && my < m_my && mx < m_mx; }
    static size_t meshIndex(int32_t my, int32_t mx) {
        return static_cast<size_t>(my) * static_cast<size_t>(m_mx) + static_cast<size_t>(mx);
    }
    static int32_t getTyp(int32_t my, int32_t mx) {
        return isInside(my, mx) ? m_aTyp[meshIndex(my, mx)] : -1;
    }
    // Writes without the block bookkeeping of MainCanvas::setMapTyp; only for
    // code that rebuilds the map wholesale.
    static void setTyp(int32_t my, int32_t mx, int32_t v) {
        if (isInside(my, mx)) m_aTyp[meshIndex(my, mx)] = static_cast<int8_t>(v);
    }
    static void setTyp(const std::vector<int32_t>& yx, int32_t v);
    static void checkTypSea();

    static bool isHouse(int32_t t) { return t >= 25 && t <= 36; }
    static bool isOffice(int32_t t) { return t >= 37 && t <= 48; }

    // Road parameters (crossing indexes for the two travel senses); 0 outside.
    static int32_t getPrm(int32_t my, int32_t mx, int32_t i) {
        return isInside(my, mx) && (i == 0 || i == 1) ? m_aPrm[meshIndex(my, mx) * 2 + static_cast<size_t>(i)]
                                                      : 0;
    }
    static void setPrm(int32_t my, int32_t mx, int32_t i, int32_t v) {
        if (isInside(my, mx) && (i == 0 || i == 1))
            m_aPrm[meshIndex(my, mx) * 2 + static_cast<size_t>(i)] = static_cast<int16_t>(v);
    }

    // --- heights -------------------------------------------------------------
    static bool isCorner(int32_t gy, int32_t gx) { return gy >= 0 && gx >= 0 && gy <= m_my && gx <= m_mx; }
    static size_t cornerIndex(int32_t gy, int32_t gx) {
        return static_cast<size_t>(gy) * static_cast<size_t>(m_mx + 1) + static_cast<size_t>(gx);
    }
    // The stored corner height; the position must lie on the lattice.
    static int32_t getZ(int32_t gy, int32_t gx) { return m_aSLv[cornerIndex(gy, gx)]; }
    static int32_t getSLv(int32_t gmy, int32_t gmx) { return getZ(gmy, gmx); }
    static void setSLv(int32_t gy, int32_t gx, int32_t v) {
        if (isCorner(gy, gx)) m_aSLv[cornerIndex(gy, gx)] = static_cast<int16_t>(v);
    }
    static void setSLvBlend(int32_t gy, int32_t gx, int32_t v, int32_t bef, int32_t now);

    static int32_t getRYMax() { return m_my * m_ms; }
    static int32_t getRXMax() { return m_mx * m_ms; }

    static double getZ_RY(int32_t y, int32_t gx) {
        const int32_t gy0 = y / m_ms;
        const int32_t z0 = getZ(gy0, gx);
        const int32_t d = y - gy0 * m_ms;
        if (d == 0) return z0;
        return z0 + static_cast<double>(getZ(gy0 + 1, gx) - z0) * d / m_ms;
    }
    static double getZ_RX(int32_t gy, int32_t x) {
        const int32_t gx0 = x / m_ms;
        const int32_t z0 = getZ(gy, gx0);
        const int32_t d = x - gx0 * m_ms;
        if (d == 0) return z0;
        return z0 + static_cast<double>(getZ(gy, gx0 + 1) - z0) * d / m_ms;
    }
    // Ground height at an R point: the plane through the south-west corner of
    // the mesh and its two interpolated edges. -99999 off the map.
    static double getZ_RYX(int32_t y, int32_t x) {
        if (y < 0 || x < 0 || y > getRYMax() || x > getRXMax()) return -99999.0;
        const int32_t gy0 = y / m_ms, gx0 = x / m_ms;
        const double z0 = getZ(gy0, gx0);
        return z0 + (getZ_RY(y, gx0) - z0) + (getZ_RX(gy0, x) - z0);
    }
    static int32_t getAZ(int32_t my, int32_t mx) {
        return (getZ(my, mx) + getZ(my + 1, mx) + getZ(my, mx + 1) + getZ(my + 1, mx + 1)) / 4;
    }
    static double getZAngle(int32_t my, int32_t mx, double vy, double vx) {
        const int32_t z00 = getZ(my, mx), z01 = getZ(my, mx + 1);
        const int32_t z10 = getZ(my + 1, mx), z11 = getZ(my + 1, mx + 1);
        return static_cast<double>((z10 + z11) - (z00 + z01)) * vy +
               static_cast<double>((z01 + z11) - (z00 + z10)) * vx;
    }
    static bool isHorizontal(int32_t my, int32_t mx) {
        const int32_t z = getZ(my, mx);
        return z == getZ(my + 1, mx) && z == getZ(my, mx + 1) && z == getZ(my + 1, mx + 1);
    }
    static int64_t getArea() { return int64_t{m_my} * m_mx * m_ms / 10; }

    // --- save image --------------------------------------------------------
    // Packs the types and heights into m_aTyC / m_aSLC.
    static void compress();
    // Unpacks them over the live arrays of the current size and empties the
    // packed copies. False, with the live arrays unchanged, when the packed
    // data is malformed, unpacks to another size than this map's, or holds a
    // type that is no map type.
    static bool decompress();
    static void freeCompressArea();
    static constexpr int32_t kMaxTyp = 48;

    // Put area of a mesh.
    static int32_t putAreaIndex(int32_t my, int32_t mx) { return (my / 8) * m_pux + mx / 8; }
};
