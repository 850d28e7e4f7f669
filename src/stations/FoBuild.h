// Platform and yard pieces: each lies on one rail segment between two
// points; touching pieces form one platform (Form).
//
// Record table: a slot is free when m_fo is -1.
#pragma once

#include <cstdint>
#include <vector>

#include "base/RecordTable.h"

class FoBuild {
  public:
    static constexpr int32_t kRev = 0x4000;
    static constexpr int32_t kLifeYears = 40;
    static constexpr int32_t kAnyZ = -2147483647 - 1;
    static constexpr int64_t kRemoveCost = 1000;

    static std::vector<int8_t> m_typ; // 0 yard, 1 platform
    static std::vector<int16_t> m_fo; // platform; -1 free
    static std::vector<int16_t> m_ri; // the segment under the piece
    static std::vector<int16_t> m_fz;
    static std::vector<int32_t> m_fy, m_fx;
    static std::vector<int16_t> m_tz;
    static std::vector<int32_t> m_ty, m_tx;
    static std::vector<int16_t> m_gym;
    static std::vector<uint32_t> m_uiDL; // 3D display list, not saved
    static std::vector<uint8_t> m_bDL;

    static RecordTable& table();
    static int32_t size() { return table().size(); }
    static bool isValid(int32_t n) { return table().isValid(n); }
    static int32_t count() { return table().count(); }
    static bool resize(int32_t n) { return table().resize(n); }
    static void clear() { table().resize(0); }
    static void init_ary();
    static void clearDL(int32_t n) {
        if (n >= 0 && n < size()) m_bDL[n] = 0;
    }
    static void clearDL();

    // -1 when a piece on ri with the same plan points exists.
    static int32_t add(bool yard, int32_t fo, int32_t ri, int32_t fz, int32_t fy, int32_t fx, int32_t tz,
                       int32_t ty, int32_t tx, int32_t gym);
    static bool isDuplicate(int32_t ri, int32_t fy, int32_t fx, int32_t ty, int32_t tx);
    // Removes or shortens the piece between the two points. Returns its
    // platform, + 0x4000 when the platform has no piece left; -1 none.
    static int32_t remove(int32_t fz, int32_t fy, int32_t fx, int32_t tz, int32_t ty, int32_t tx);
    static int32_t remove(int32_t n);
    static int32_t remove_rail(int32_t ri) { return remove(searchIndex_rail(ri)); }
    static void removeAll(int32_t fo);

    static std::vector<int32_t> getAll_Form(int32_t fo);
    static std::vector<int32_t> getAll_RZYX(int32_t z, int32_t y, int32_t x);
    static std::vector<int32_t> getAll_RYX(int32_t y, int32_t x);
    static std::vector<int32_t> getNeighbor(int32_t n);
    static int32_t getNeighborCount(int32_t n) { return static_cast<int32_t>(getNeighbor(n).size()); }
    static int32_t getNeighbor_F(int32_t n);
    static int32_t getNeighbor_T(int32_t n);
    static std::vector<int32_t> searchIndex(int32_t z, int32_t y, int32_t x);
    static std::vector<int32_t> searchIndex(int32_t y, int32_t x) { return searchIndex(kAnyZ, y, x); }
    static int32_t searchIndex(int32_t fz, int32_t fy, int32_t fx, int32_t tz, int32_t ty, int32_t tx);
    static int32_t searchFoIndex(int32_t z, int32_t y, int32_t x);
    static std::vector<int32_t> searchFoIndex(int32_t y, int32_t x);
    static int32_t searchIndex_ri(int32_t ri);
    static int32_t searchIndex_rail(int32_t ri);
    static int32_t searchIndex_Rail(int32_t ri) { return searchIndex_rail(ri); }
    static int32_t searchIndex_myx(int32_t my, int32_t mx);
    static int32_t searchFormIndex_myx(int32_t my, int32_t mx);
    static std::vector<int32_t> searchFoBuild_Form(int32_t fo) { return getAll_Form(fo); }
    static std::vector<int32_t> getAllM_main(int32_t my, int32_t mx, int32_t lo, int32_t hi);
    // The meshes under the piece.
    static std::vector<int32_t> getUseMesh(int32_t n);

    static int32_t getZ(int32_t n, int32_t y, int32_t x);
    static int32_t getZ(int32_t n) { return (m_fz[n] + m_tz[n]) / 2; }
    static double getCY(int32_t n) { return (m_fy[n] + m_ty[n]) / 2.0; }
    static double getCX(int32_t n) { return (m_fx[n] + m_tx[n]) / 2.0; }
    static double getCZ(int32_t n) { return (m_fz[n] + m_tz[n]) / 2.0; }
    static int32_t getLength(int32_t n);
    static int64_t getLength_um(int32_t n);
    static int32_t getFormTotalLength(int32_t fo);
    static int64_t getFormTotalLength_um(int32_t fo);
    static int64_t getCost(int32_t n);
    static int64_t getCost(bool yard, int32_t length) { return int64_t{length} * (yard ? 1 : 100); }
    static int64_t getValue(int32_t n, int32_t ym);
    static int64_t getValue_fi(int32_t fo, int32_t ym);
    static int32_t getGYM_fi(int32_t fo);
    static int32_t getPassageMonth(int32_t n, int32_t ym) { return ym - m_gym[n]; }

    static int32_t getRI(int32_t n) { return isValid(n) ? m_ri[n] : -1; }
    static void setRI(int32_t n, int32_t v) {
        if (isValid(n)) m_ri[n] = static_cast<int16_t>(v);
    }
    static int32_t getFo(int32_t n) { return isValid(n) ? m_fo[n] : -1; }
    static int32_t getFI(int32_t nb) { return getFo(nb & 0x3FFF); }
    // The point at the end a piece reference names: from-point, or to-point
    // when flagged. Empty for an invalid piece.
    static std::vector<int32_t> getRZYX(int32_t nb);
    static bool isYard(int32_t n) { return isValid(n) && m_typ[n] == 0; }
    static bool isForm(int32_t n, int32_t fo) { return isValid(n) && m_fo[n] == fo; }
    static bool isUseRail(int32_t n, int32_t ri) { return isValid(n) && m_ri[n] == (ri & 0x3FFF); }
    static bool isUseMesh(int32_t n, int32_t my, int32_t mx);
    static bool isStart(int32_t n, int32_t z, int32_t y, int32_t x) {
        return m_fz[n] == z && m_fy[n] == y && m_fx[n] == x;
    }
    static bool isEnd(int32_t n, int32_t z, int32_t y, int32_t x) {
        return m_tz[n] == z && m_ty[n] == y && m_tx[n] == x;
    }
    // 1 from-point, 2 to-point, 0 neither.
    static int32_t checkStartEnd(int32_t n, int32_t z, int32_t y, int32_t x);
    // The plan line passes exactly through (y, x).
    static bool isThrough(int32_t n, int32_t y, int32_t x);

  private:
    static bool hasEndAt(int32_t n, int32_t z, int32_t y, int32_t x) {
        return isStart(n, z, y, x) || isEnd(n, z, y, x);
    }
};
