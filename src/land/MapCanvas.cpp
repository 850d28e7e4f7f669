// The controller's side of the map grid: set-up, the screen and bitmap
// conversions, map types with their block bookkeeping, and the map index.
#include <algorithm>
#include <cstdlib>
#include <new>

#include "game/MainCanvas.h"
#include "game/Sub.h"
#include "land/Block.h"
#include "land/Crossing.h"
#include "land/Map.h"

// The memory comes back zeroed. A request for no elements succeeds with a null pointer and size 0,
// and m_n is set only once the memory is there.
template <class T> bool MainCanvas::MeshArray<T>::allocate(size_t n) {
    release();
    if (n == 0) return true;
    m_p = static_cast<T*>(std::calloc(n, sizeof(T)));
    if (!m_p) return false;
    m_n = n;
    return true;
}

template <class T> void MainCanvas::MeshArray<T>::release() {
    std::free(m_p);
    m_p = nullptr;
    m_n = 0;
}

// The member bodies are in this source file, so each element type used elsewhere has to be
// instantiated here.
template class MainCanvas::MeshArray<int32_t>;
template class MainCanvas::MeshArray<int8_t>;

// Never returns 0, so callers can divide by it.
int32_t MainCanvas::blockSide() const {
    return Map::m_bms > 0 ? Map::m_bms : 1;
}

// Changes the settings only; the map arrays keep their mesh size until setMapSize runs. The grid
// unit is lowered to fit the mesh but not raised again.
void MainCanvas::setMeshSize(int32_t s) {
    m_swa[swa::meshSize] = static_cast<int16_t>(s);
    m_swa[swa::gridUnit] = std::min<int16_t>(m_swa[swa::gridUnit], static_cast<int16_t>(s));
}

bool MainCanvas::setMapSize(int32_t y, int32_t x) {
    const int32_t ms = m_swa[swa::meshSize];
    const bool sane = y >= 0 && x >= 0 && y <= Map::kMaxMeshes && x <= Map::kMaxMeshes && Map::isMeshSize(ms);
    // The old map goes first, so that the new one never needs room for both.
    m_sdwaMapIdx.release();
    m_sbaSelectRegion.release();

    bool ok = sane;
    if (ok) {
        m_swa[swa::mapHeight] = static_cast<int16_t>(y);
        m_swa[swa::mapWidth] = static_cast<int16_t>(x);
        Sub::init(y, x, ms);
        const size_t meshes = static_cast<size_t>(y) * static_cast<size_t>(x);
        // Sub::init has to come first, since the number of blocks is read from it. The chain stops
        // at the first allocation that fails.
        ok = Block::init(Sub::m_iBY * Sub::m_iBX) && Map::init(y, x, ms, m_swa[swa::gridUnit]) &&
             m_sdwaMapIdx.allocate(meshes) && m_sbaSelectRegion.allocate(meshes);
    }
    // Everything goes back to size zero together, so that the settings, blocks, map and index
    // grids still agree with each other.
    if (!ok) {
        m_swa[swa::mapHeight] = m_swa[swa::mapWidth] = 0;
        Sub::init(0, 0, Map::isMeshSize(ms) ? ms : 100);
        Block::init(0);
        Map::init(0, 0, Sub::m_iMS, m_swa[swa::gridUnit]);
        m_sdwaMapIdx.release();
        m_sbaSelectRegion.release();
    }
    // Crossings are stored by mesh position, so those of the old map go whether or not the new one
    // was allocated.
    Crossing::init(0);
    m_iIdx = 0;
    clearGroundID();
    return ok;
}

void MainCanvas::clearGroundID() {
    std::fill(std::begin(m_iaGroundID), std::end(m_iaGroundID), -1);
}

void MainCanvas::clearGroundID(int32_t ig) {
    if (ig >= 0 && ig < kGroundSlots) m_iaGroundID[ig] = -1;
}

void MainCanvas::clearGroundID(int32_t my, int32_t mx) {
    // Put areas outnumbering the slots share them by remainder. With 13 areas in a row, mesh (17,
    // 9) lies in area 2 * 13 + 1 = 27 and clears slot 27 % kGroundSlots.
    if (Map::isInside(my, mx)) clearGroundID(Map::putAreaIndex(my, mx) % kGroundSlots);
}

void MainCanvas::clearGroundID(const std::vector<int32_t>& am) {
    for (size_t i = 0; i + 1 < am.size(); i += 2)
        clearGroundID(am[i], am[i + 1]);
}

// Directions run counterclockwise from east in steps of 45 degrees. The double remainder wraps
// negative values too, so -1 becomes 7.
int32_t MainCanvas::getVX8(int32_t d8) {
    static constexpr int8_t kVX[8] = {1, 1, 0, -1, -1, -1, 0, 1};
    return kVX[((d8 % 8) + 8) % 8];
}

int32_t MainCanvas::getVY8(int32_t d8) {
    static constexpr int8_t kVY[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    return kVY[((d8 % 8) + 8) % 8];
}

double MainCanvas::getBXfromSX(double x) const {
    const double span = static_cast<double>(meshSize()) * m_swa[swa::mapWidth];
    return span > 0 ? getRXfromSXf(x) * m_iBMPWidth / span : 0.0;
}

// The subtraction turns the axis round: y grows northward on the map, while the bitmap has its row
// 0 at the north edge.
double MainCanvas::getBYfromPY(double y) const {
    const double span = static_cast<double>(meshSize()) * m_swa[swa::mapHeight];
    return span > 0 ? (span - getRYfromPYf(y)) * m_iBMPHeight / span : 0.0;
}

// Scales a length, not a position, so there is no offset. With a bitmap 400 wide, a zoom of 10 and
// 200 meshes, a screen width of 100 becomes 20.
double MainCanvas::getBWfromSW(double w) const {
    return m_swa[swa::mapWidth] > 0 ? static_cast<double>(m_iBMPWidth) * w / zoom() / m_swa[swa::mapWidth]
                                    : 0.0;
}

double MainCanvas::getBHfromSH(double h) const {
    return m_swa[swa::mapHeight] > 0 ? static_cast<double>(m_iBMPHeight) * h / zoom() / m_swa[swa::mapHeight]
                                     : 0.0;
}

int32_t MainCanvas::getMapTyp(int32_t y, int32_t x) const {
    return Map::getTyp(y, x);
}

// Levels count from 1: house 27 adds 3, office 37 adds 1, and a station building counts as an
// office of level 5.
void MainCanvas::addBlockP(int32_t by, int32_t bx, int32_t t) {
    if (isHouse(t))
        Block::addHP(by, bx, t - 24);
    else if (isOffice(t))
        Block::addOP(by, bx, t - 36);
    else if (t == Map::kStation)
        Block::addOP(by, bx, 5);
}

// Takes the old type's share out of the block totals before adding the new one, so writing the
// same type twice changes nothing there. House 27 replaced by office 37 costs the block 3 on the
// house side and gains 1 on the office side. The map index is overwritten with p as well.
void MainCanvas::setMapTyp(int32_t y, int32_t x, int32_t t, int32_t p) {
    if (!Map::isInside(y, x)) return;
    const size_t i = Map::meshIndex(y, x);
    const int32_t old = Map::m_aTyp[i];
    const int32_t by = y / blockSide(), bx = x / blockSide();
    if (isHouse(old))
        Block::addHP(by, bx, -(old - 24));
    else if (isOffice(old))
        Block::addOP(by, bx, -(old - 36));
    else if (old == Map::kStation)
        Block::addOP(by, bx, -5);
    Map::m_aTyp[i] = static_cast<int8_t>(t);
    // Only a real change touches the page: untouched pages stay non-resident.
    if (i < m_sdwaMapIdx.size() && m_sdwaMapIdx[i] != p) m_sdwaMapIdx[i] = p;
    addBlockP(by, bx, t);
}

void MainCanvas::setMapTyp(const std::vector<int32_t>& yx, int32_t t) {
    for (size_t i = 0; i + 1 < yx.size(); i += 2)
        setMapTyp(yx[i], yx[i + 1], t);
}

// Goes mesh by mesh through setMapTyp rather than filling the array, so that the block totals
// follow.
void MainCanvas::setMapTypAll(int32_t t) {
    for (int32_t y = 0; y < Map::m_my; ++y)
        for (int32_t x = 0; x < Map::m_mx; ++x)
            setMapTyp(y, x, t);
}

// Off the map and without an index grid the answer is -1, the same value that marks plain railway
// land.
int32_t MainCanvas::getMapIdx(int32_t y, int32_t x) const {
    if (!Map::isInside(y, x)) return -1;
    const size_t i = Map::meshIndex(y, x);
    return i < m_sdwaMapIdx.size() ? m_sdwaMapIdx[i] : -1;
}

void MainCanvas::setMapIdx(int32_t y, int32_t x, int32_t p) {
    if (!Map::isInside(y, x)) return;
    const size_t i = Map::meshIndex(y, x);
    if (i < m_sdwaMapIdx.size()) m_sdwaMapIdx[i] = p;
}

void MainCanvas::setMapIdx(const std::vector<int32_t>& yx, int32_t p) {
    for (size_t i = 0; i + 1 < yx.size(); i += 2)
        setMapIdx(yx[i], yx[i + 1], p);
}

void MainCanvas::setMapIdxAll() {
    // Buildings, platform pieces and station buildings put their indexes
    // back as their tables are built; what this grid knows by itself is that
    // railway land is plain (-1) until a platform claims it.
    for (int32_t y = 0; y < Map::m_my; ++y)
        for (int32_t x = 0; x < Map::m_mx; ++x)
            if (Map::m_aTyp[Map::meshIndex(y, x)] == Map::kRailway) setMapIdx(y, x, -1);
}

// Sets the corners in a square of 100 dm from (y, x), leaving out its far edges. With meshes of
// 100, y = 200 reaches only row 2, while y = 250 reaches rows 2 and 3 because the division rounds
// down.
void MainCanvas::changeSeaLevel(int32_t z, int32_t y, int32_t x) {
    const int32_t ms = meshSize();
    // Near the north and east edges the square reaches past the lattice;
    // setSLv ignores those corners.
    for (int32_t gy = y / ms; gy * ms < y + 100; ++gy)
        for (int32_t gx = x / ms; gx * ms < x + 100; ++gx)
            Map::setSLv(gy, gx, z);
}

// Looks only at the neighbours, not at the mesh itself, so it can be asked before the road is
// laid. Roads in directions 0 and 1 give 8 + 3 = 11.
int32_t MainCanvas::getRoadTyp(int32_t my, int32_t mx) const {
    int32_t mask = 0;
    for (int32_t d4 = 0; d4 < 4; ++d4)
        if (isRoad(getMapTyp(my + getVY4(d4), mx + getVX4(d4)))) mask |= 1 << d4;
    return Map::kRoad + mask;
}
