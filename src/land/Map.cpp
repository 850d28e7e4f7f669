/*
 * Allocates the static map grid, derives its block, put-area and grid-point counts, and packs
 * types and heights for a save. init settles the sizes first, because the array lengths and the
 * counts follow from them, and falls back to an empty map on bad sizes or lack of memory.
 * decompress measures the packed data against the live arrays, so init must have set up a map of
 * the right size before a load. The type writers here go straight to the array and leave the block
 * totals alone.
 */
#include "land/Map.h"

#include <new>
#include <utility>

#include "runtime/KzJLib_packing.h"

int32_t Map::m_my = 0, Map::m_mx = 0;
int32_t Map::m_ms = 100;
int32_t Map::m_gs = 100;
int32_t Map::m_gy = 1, Map::m_gx = 1;
int32_t Map::m_bms = 8;
int32_t Map::m_puy = 0, Map::m_pux = 0;
int32_t Map::m_rfy = 0, Map::m_rfx = 0, Map::m_rty = 0, Map::m_rtx = 0;

std::vector<int8_t> Map::m_aTyp;
ZeroPageVector<int16_t> Map::m_aPrm;
std::vector<int16_t> Map::m_aSLv;
std::vector<int8_t> Map::m_aTyC;
std::vector<int16_t> Map::m_aSLC;

void Map::init_gs(int32_t gs) {
    if (gs <= 0) gs = 1;
    m_gs = gs;
    // The extra one counts the closing grid point: 100 meshes of 100 dm at a grid unit of 100 give
    // 101 points.
    m_gy = static_cast<int32_t>(int64_t{m_my} * m_ms / gs + 1);
    m_gx = static_cast<int32_t>(int64_t{m_mx} * m_ms / gs + 1);
}

bool Map::init(int32_t my, int32_t mx, int32_t ms, int32_t gs) {
    // Release first: an 8192 x 8192 map holds about half a GiB here.
    std::vector<int8_t>().swap(m_aTyp);
    ZeroPageVector<int16_t>().swap(m_aPrm);
    std::vector<int16_t>().swap(m_aSLv);

    const bool sane = my >= 0 && mx >= 0 && my <= kMaxMeshes && mx <= kMaxMeshes && isMeshSize(ms);
    if (sane) {
        m_my = my;
        m_mx = mx;
        m_ms = ms;
    } else {
        m_my = m_mx = 0;
        if (isMeshSize(ms)) m_ms = ms;
    }
    // A block side is 800 dm, so meshes of 100 give 8 per side and meshes of 25 give 32. m_ms only
    // ever takes accepted sizes here and cannot be zero.
    m_bms = 800 / m_ms;
    // Rounded up so that a partly filled area at the edge counts: 100 meshes need 13.
    m_puy = (m_my + 7) / 8;
    m_pux = (m_mx + 7) / 8;
    init_gs(gs);

    bool ok = sane;
    if (ok) {
        try {
            const size_t meshes = static_cast<size_t>(m_my) * static_cast<size_t>(m_mx);
            m_aTyp.assign(meshes, 0);
            m_aPrm = ZeroPageVector<int16_t>(meshes * 2);
            m_aSLv.assign(static_cast<size_t>(m_my + 1) * static_cast<size_t>(m_mx + 1), kDefaultHeight);
        } catch (const std::bad_alloc&) {
            ok = false;
        }
    }
    if (!ok) {
        std::vector<int8_t>().swap(m_aTyp);
        ZeroPageVector<int16_t>().swap(m_aPrm);
        m_my = m_mx = 0;
        m_puy = m_pux = 0;
        init_gs(m_gs);
        m_aSLv.assign(1, kDefaultHeight); // the single corner of an empty map
    }
    return ok;
}

void Map::setTyp(const std::vector<int32_t>& yx, int32_t v) {
    // A last value without a partner is ignored.
    for (size_t i = 0; i + 1 < yx.size(); i += 2)
        setTyp(yx[i], yx[i + 1], v);
}

void Map::checkTypSea() {
    for (int32_t my = 0; my < m_my; ++my)
        for (int32_t mx = 0; mx < m_mx; ++mx)
            if (getZ(my, mx) == kSeaCorner && getZ(my + 1, mx) == kSeaCorner &&
                getZ(my, mx + 1) == kSeaCorner && getZ(my + 1, mx + 1) == kSeaCorner)
                setTyp(my, mx, kSea);
}

// Averages the stored height and v by the weights bef and now: 80 with weight 3 and 120 with
// weight 1 give 90. Without an earlier weight v simply replaces the height.
void Map::setSLvBlend(int32_t gy, int32_t gx, int32_t v, int32_t bef, int32_t now) {
    if (!isCorner(gy, gx)) return;
    if (bef == 0) {
        setSLv(gy, gx, v);
        return;
    }
    const int32_t old = getZ(gy, gx);
    if (old == v) return;
    const double sum = static_cast<double>(bef) + now;
    // Weights that cancel out would divide by zero.
    if (sum == 0) return;
    const double blended = (static_cast<double>(old) * bef + static_cast<double>(v) * now) / sum;
    // Weights from a file could push the mean outside the corner's range.
    const double clamped = blended < -32768.0 ? -32768.0 : (blended > 32767.0 ? 32767.0 : blended);
    setSLv(gy, gx, static_cast<int16_t>(clamped));
}

void Map::compress() {
    m_aTyC = KzJLib::compressSB(m_aTyp);
    m_aSLC = KzJLib::compressSW(m_aSLv);
}

bool Map::decompress() {
    auto typ = KzJLib::decompressSB(m_aTyC, m_aTyp.size());
    auto slv = KzJLib::decompressSW(m_aSLC, m_aSLv.size());
    freeCompressArea();
    // Both arrays are checked in full before either is moved into place, so a failure cannot leave
    // new types over old heights.
    if (!typ || !slv || typ->size() != m_aTyp.size() || slv->size() != m_aSLv.size()) return false;
    for (const int8_t t : *typ)
        if (t < 0 || t > kMaxTyp) return false;
    m_aTyp = std::move(*typ);
    m_aSLv = std::move(*slv);
    return true;
}

void Map::freeCompressArea() {
    std::vector<int8_t>().swap(m_aTyC);
    std::vector<int16_t>().swap(m_aSLC);
}
