// Land-value levels of the blocks, the mesh price they give, their slow
// diffusion, and the hourly demand decay with the daily decline of unused
// buildings.
#include <algorithm>

#include "game/MainCanvas.h"
#include "game/Sub.h"
#include "land/Block.h"
#include "land/Map.h"
#include "land/SubLand.h"

namespace {
constexpr int32_t kNei[4][2] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};

// The lowest bit is the flag that checkMapVal_byx tests, so a level over the limit is cut down
// without losing it.
int32_t cappedLevel(int32_t v) {
    return v > Block::kMaxLevel ? (Block::kMaxLevel - 1) | (v & 1) : v;
}
} // namespace

int64_t MainCanvas::pow_2(int32_t n) {
    return SubLand::pow_2(n);
}
int64_t MainCanvas::pow_2_8(int32_t n) {
    return SubLand::pow_2_8(n);
}
int64_t MainCanvas::pow_2_16(int32_t n) {
    return SubLand::pow_2_16(n);
}

// Halving drops the flag bit, so levels 10 and 11 have the same price and a price step is two
// levels.
int64_t MainCanvas::getLandValue(int32_t v) {
    return SubLand::pow_2_16(cappedLevel(v) / 2) / 4;
}

int32_t MainCanvas::getMapVal_byx(int32_t by, int32_t bx) const {
    const int32_t n = Block::index(by, bx);
    return n >= 0 ? Block::getLandValue(n) : -1;
}

// The bounds test comes before the division because -1 / 8 is 0 in C++, which would pass a mesh
// off the map as one in block 0.
int32_t MainCanvas::getMapVal_myx(int32_t my, int32_t mx) const {
    if (!Map::isInside(my, mx)) return -1;
    return getMapVal_byx(my / blockSide(), mx / blockSide());
}

// A negative level is ignored rather than raised to zero, so adding -2 to a block at level 1
// leaves it at 1.
void MainCanvas::setMapVal_byx(int32_t by, int32_t bx, int32_t v) {
    const int32_t n = Block::index(by, bx);
    if (n < 0 || v < 0) return;
    v = cappedLevel(v);
    const int64_t before = getLandValue(Block::getLandValue(n));
    const int64_t after = getLandValue(v);
    // A change of the flag alone leaves the price as it was and skips the scan of the block.
    if (before != after) {
        // The company's land is booked at the current price.
        const int32_t s = blockSide();
        const int32_t y0 = by * s, x0 = bx * s;
        // Blocks at the far edges may be cut short: one starting at mesh 96 on a side of 100 ends
        // at 100, not 104.
        const int32_t y1 = std::min(y0 + s, Map::m_my), x1 = std::min(x0 + s, Map::m_mx);
        for (int32_t y = y0; y < y1; ++y)
            for (int32_t x = x0; x < x1; ++x) {
                const int32_t t = Map::m_aTyp[Map::meshIndex(y, x)];
                if (t == Map::kCompanyLand || t == Map::kRailway || t == Map::kStation)
                    m_la[la::landBook] += after - before;
            }
    }
    Block::setLandValue(n, v);
}

void MainCanvas::setMapVal_myx(int32_t my, int32_t mx, int32_t v) {
    if (Map::isInside(my, mx)) setMapVal_byx(my / blockSide(), mx / blockSide(), v);
}

void MainCanvas::addMapVal_byx(int32_t by, int32_t bx, int32_t a) {
    if (Block::index(by, bx) >= 0) setMapVal_byx(by, bx, getMapVal_byx(by, bx) + a);
}

void MainCanvas::addMapVal_myx(int32_t my, int32_t mx, int32_t a) {
    if (Map::isInside(my, mx)) addMapVal_byx(my / blockSide(), mx / blockSide(), a);
}

// Sets bits without the cap or the rebooking of setMapVal_byx. That holds for bit 0, which has no
// effect on the price.
void MainCanvas::setMapValBit_byx(int32_t by, int32_t bx, int32_t v) {
    const int32_t n = Block::index(by, bx);
    if (n >= 0) Block::orLandValue(n, v);
}

int32_t MainCanvas::getNeiMapValMax_byx(int32_t by, int32_t bx) const {
    int32_t m = 0;
    for (const auto& d : kNei)
        m = std::max(m, getMapVal_byx(by + d[0], bx + d[1]));
    return m;
}

int32_t MainCanvas::getNeiMapValMax_myx(int32_t my, int32_t mx) const {
    return getNeiMapValMax_byx(my / blockSide(), mx / blockSide());
}

// Neighbours off the map are left out of the count instead of entering as -1: a corner block
// beside levels 4 and 7 gets 5.5.
double MainCanvas::getNeiMapValAvg_byx(int32_t by, int32_t bx) const {
    int32_t sum = 0, cnt = 0;
    for (const auto& d : kNei) {
        const int32_t v = getMapVal_byx(by + d[0], bx + d[1]);
        if (v < 0) continue;
        sum += v;
        ++cnt;
    }
    return cnt > 0 ? static_cast<double>(sum) / cnt : 0.0;
}

double MainCanvas::getNeiMapValAvg_myx(int32_t my, int32_t mx) const {
    return getNeiMapValAvg_byx(my / blockSide(), mx / blockSide());
}

// i counts blocks row by row: with 10 blocks in a row, 27 is row 2, column 7.
void MainCanvas::checkMapVal(int32_t i) {
    if (Sub::m_iBX <= 0 || i < 0) return;
    checkMapVal_byx(i / Sub::m_iBX, i % Sub::m_iBX);
}

void MainCanvas::checkMapVal_myx(int32_t my, int32_t mx) {
    if (Map::isInside(my, mx)) checkMapVal_byx(my / blockSide(), mx / blockSide());
}

// Works only on flagged, that is odd, levels. With a time scale of 1, a block at 5 goes to 6 if
// its highest neighbour is 7, and to 4, at an unchanged price, if that neighbour is 6. Either way
// the flag clears here and passes to the four neighbours, which carries the diffusion on.
void MainCanvas::checkMapVal_byx(int32_t by, int32_t bx) {
    int32_t v = getMapVal_byx(by, bx);
    if (v < 0 || (v & 1) == 0) return;
    // A neighbour ahead by more than the time-scale exponent pulls this block
    // up one price step; otherwise only the flag clears.
    if (getNeiMapValMax_byx(by, bx) > v + m_sba[sba::timeScale])
        ++v;
    else
        --v;
    setMapVal_byx(by, bx, v);
    for (const auto& d : kNei)
        setMapValBit_byx(by + d[0], bx + d[1], 1);
}

void MainCanvas::renewPassenger(int32_t nt) {
    Block::restore();
    // Demand is restored on every call, but the decline below runs only when nt is 0, and then for
    // a single random mesh.
    if (nt != 0) return;
    const int32_t my = RND_get(m_swa[swa::mapHeight]);
    const int32_t mx = RND_get(m_swa[swa::mapWidth]);
    if (!Map::isInside(my, mx)) return;
    const int32_t n = Block::index(my / blockSide(), mx / blockSide());
    if (n < 0) return;
    const int32_t hin = Block::getHIn(n), oin = Block::getOIn(n);
    // A building goes only if its own demand is negative and the lower of the two. With hin -5 and
    // oin -3 a house may go but an office may not; when both are equal neither does.
    if (hin < 0 && (oin < 0 || hin < oin) && isHouse(getMapTyp(my, mx))) {
        removeBuildingAt(my, mx);
        setMapTyp(my, mx, Map::kVacantLot);
        // Two levels are one price step, and the flag bit stays as it was.
        addMapVal_myx(my, mx, -2);
    }
    if (oin < 0 && (hin < 0 || oin < hin) && isOffice(getMapTyp(my, mx))) {
        removeBuildingAt(my, mx);
        setMapTyp(my, mx, Map::kVacantLot);
        addMapVal_myx(my, mx, -2);
    }
}
