// New-world generation: rice fields, forest patches, a town centre with four
// main roads out to the border, branch roads between them, four road networks
// in the quadrants and 288 small town buildings along the roads. The land
// knows nothing of track or trains: a scenario's starter line is laid on top
// by the game set-up.
//
// Every decision is drawn from the controller's generator, in a fixed order,
// so one seed always gives the same world.
#include <algorithm>
#include <array>
#include <cmath>

#include "game/MainCanvas.h"
#include "game/Sub.h"
#include "land/Block.h"
#include "land/Building.h"
#include "land/Map.h"
#include "platform/Platform.h"

namespace {

constexpr int32_t kTownBuildings = 288;
constexpr int32_t kForestTile = 128;

int32_t sign(int32_t v) {
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

// A point of a road being laid, in R coordinates, and its heading.
struct RoadHead {
    int32_t y = 0, x = 0, vy = 0, vx = 0;
};

class WorldGen {
  public:
    explicit WorldGen(MainCanvas& mc)
        : mc(mc), my(mc.m_swa[swa::mapHeight]), mx(mc.m_swa[swa::mapWidth]), ms(mc.m_swa[swa::meshSize]),
          L(9 - mc.m_sba[sba::timeScale]) {}

    // Returns the town centre's mesh {y, x}.
    std::array<int32_t, 2> run();

  private:
    MainCanvas& mc;
    const int32_t my, mx, ms, L;

    int32_t rnd(int32_t n) { return mc.RND_get(n); }
    bool isRice(int32_t y, int32_t x) const { return Map::getTyp(y, x) == Map::kRiceField; }
    // Progress is painted at once: this work runs inside one tick, and the
    // loop could not paint before it ends.
    void showProgress() {
        mc.repaint();
        mc.platform().paintNow();
    }

    void createMap_hayashi(int32_t sy, int32_t sx);
    void growForest(int32_t sy, int32_t sx, int32_t limit);

    // One road step; returns what createRoad answered for the step's mesh
    // and leaves that mesh in (row, col).
    int32_t step(RoadHead& h, int32_t& row, int32_t& col);
    void wiggle(RoadHead& h, bool alongX);
    RoadHead createMap_extendRoadN(RoadHead h);
    void createMap_extendRoadP(const RoadHead* P, int32_t i, int32_t* ty, int32_t* tx);
    RoadHead curve(const RoadHead& p, int32_t a) const;
    void createMap_extendRoadP_main(RoadHead h, int32_t ty, int32_t tx);
    void createMap_extendRoadC(int32_t rmy, int32_t smy, int32_t rmx, int32_t smx, int32_t* qy, int32_t* qx);
    void createMap_extendRoadC_main(RoadHead h);

    void createMap_building(int32_t cy, int32_t cx);
    void placeBuilding(int32_t y, int32_t x, int32_t t) {
        mc.constructBuilding_main(y, x, t, -1, mc.m_iIdx++);
    }
};

std::array<int32_t, 2> WorldGen::run() {
    // 3. Forest, one 128 x 128 tile at a time.
    for (int32_t sy = 0; sy < my; sy += kForestTile) {
        for (int32_t sx = 0; sx < mx; sx += kForestTile) {
            createMap_hayashi(sy, sx);
            ++mc.m_iIdx;
            showProgress();
        }
    }

    // 4. Town centre and cursor.
    int32_t cy = rnd(my / 3) + my / 3;
    int32_t cx = rnd(mx / 3) + mx / 3;
    mc.m_swa[swa::cursorY] = static_cast<int16_t>(cy);
    mc.m_swa[swa::cursorX] = static_cast<int16_t>(cx);
    mc.setRYXfromAYX();
    const int32_t ry = cy * ms + ms / 2, rx = cx * ms + ms / 2;
    mc.createRoad(cy, cx);

    // 5. Main roads east, north, west and south.
    RoadHead P[4];
    P[0] = createMap_extendRoadN({ry, rx + ms / 2, 0, 1});
    P[1] = createMap_extendRoadN({ry + ms / 2, rx, 1, 0});
    P[2] = createMap_extendRoadN({ry, rx - ms / 2, 0, -1});
    P[3] = createMap_extendRoadN({ry - ms / 2, rx, -1, 0});

    // 6, 7. Branch roads and quadrant networks give the eight building spots.
    int32_t qy[8], qx[8];
    for (int32_t k = 0; k < 4; ++k)
        createMap_extendRoadP(P, 4 * k, &qy[k], &qx[k]);
    createMap_extendRoadC(my / 4, my / 8, mx / 4, mx / 8, &qy[4], &qx[4]);
    createMap_extendRoadC(my / 4, 5 * my / 8, mx / 4, mx / 8, &qy[5], &qx[5]);
    createMap_extendRoadC(my / 4, my / 8, mx / 4, 5 * mx / 8, &qy[6], &qx[6]);
    createMap_extendRoadC(my / 4, 5 * my / 8, mx / 4, 5 * mx / 8, &qy[7], &qx[7]);

    // 8. Buildings, numbered from 0 in the order they are placed.
    mc.m_iIdx = 0;
    Building::resize(kTownBuildings);
    createMap_building(cy, cx);
    createMap_building(cy, cx);
    for (int32_t k = 0; k < 8; ++k)
        createMap_building(qy[k], qx[k]);
    showProgress();
    // A map always has room for them along its roads; the bound only keeps
    // a map without any road from spinning for ever.
    for (int64_t tries = 0; mc.m_iIdx < kTownBuildings && tries < int64_t{64} * my * mx; ++tries) {
        const int32_t y = rnd(my), x = rnd(mx);
        if (!isRice(y, x) || mc.searchNeiRoad4(y, x, 0) < 0) continue;
        placeBuilding(y, x, rnd(3) == 0 ? Map::kOffice1 : Map::kHouse1);
    }
    showProgress();
    return {cy, cx};
}

void WorldGen::createMap_hayashi(int32_t sy, int32_t sx) {
    const int32_t y0 = sy + rnd(124), x0 = sx + rnd(124);
    for (int32_t y = y0; y < y0 + 5; ++y)
        for (int32_t x = x0; x < x0 + 5; ++x)
            mc.setMapTyp(y, x, Map::kForest);
    growForest(sy, sx, 128);
    for (int32_t k = 0; k < 8; ++k) {
        const int32_t y = sy + rnd(kForestTile), x = sx + rnd(kForestTile);
        if (isRice(y, x)) mc.setMapTyp(y, x, Map::kForest);
    }
    growForest(sy, sx, 1024);
}

void WorldGen::growForest(int32_t sy, int32_t sx, int32_t limit) {
    static constexpr int32_t kNei[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    int32_t converted = 0;
    for (int32_t sweep = 0; sweep < 8 && converted < limit; ++sweep) {
        for (int32_t y = sy; y < sy + kForestTile; ++y) {
            for (int32_t x = sx; x < sx + kForestTile; ++x) {
                if (!isRice(y, x)) continue;
                for (const auto& d : kNei) {
                    if (Map::getTyp(y + d[0], x + d[1]) != Map::kForest) continue;
                    if (rnd(8) == 0) {
                        mc.setMapTyp(y, x, Map::kForest);
                        ++converted;
                        break;
                    }
                }
            }
        }
    }
}

int32_t WorldGen::step(RoadHead& h, int32_t& row, int32_t& col) {
    const bool diagonal = h.vy != 0 && h.vx != 0;
    const int32_t len = diagonal ? ms / 2 : ms;
    const int32_t ny = h.y + h.vy * len, nx = h.x + h.vx * len;
    row = (h.y + ny) / 2 / ms;
    col = (h.x + nx) / 2 / ms;
    h.y = ny;
    h.x = nx;
    return mc.createRoad(row, col);
}

void WorldGen::wiggle(RoadHead& h, bool alongX) {
    int32_t& cross = alongX ? h.vy : h.vx;
    const int32_t along = alongX ? h.x : h.y;
    if (cross == 0)
        cross += rnd(3) - 1;
    else if (along % ms == 0 && rnd(2) == 0)
        cross = 0;
}

RoadHead WorldGen::createMap_extendRoadN(RoadHead h) {
    const bool alongX = h.vy == 0;
    for (int32_t seg = 0;; ++seg) {
        const int32_t n = rnd(4 * L) + 2 * L;
        if (seg >= 2) wiggle(h, alongX);
        for (int32_t k = 0; k < n; ++k) {
            int32_t row, col;
            step(h, row, col);
            if (row == 5 || row == my - 6 || col == 5 || col == mx - 6) return h;
            // The heading's main component never changes, so the road
            // always meets one of those lines; this only guards the loop.
            if (!Map::isInside(row, col)) return h;
        }
    }
}

void WorldGen::createMap_extendRoadP(const RoadHead* P, int32_t i, int32_t* pty, int32_t* ptx) {
    const RoadHead& a = P[i / 4];
    const RoadHead& b = P[((i + 4) % 16) / 4];
    int32_t ty = (a.y + b.y) / 2 / ms, tx = (a.x + b.x) / 2 / ms;
    if (ty < my / 2)
        ty = std::max(ty - rnd(my / 4), 3);
    else
        ty = std::min(ty + rnd(my / 4), my - 4);
    if (tx < mx / 2)
        tx = std::max(tx - rnd(mx / 4), 3);
    else
        tx = std::min(tx + rnd(mx / 4), mx - 4);
    createMap_extendRoadP_main(curve(a, 90), ty, tx);
    createMap_extendRoadP_main(curve(b, -90), ty, tx);
    *pty = ty;
    *ptx = tx;
}

RoadHead WorldGen::curve(const RoadHead& p, int32_t a) const {
    RoadHead h = p;
    h.y -= p.vy * ms / 2;
    h.x -= p.vx * ms / 2;
    const int32_t angle = static_cast<int32_t>(std::lround(std::atan2(p.vy, p.vx) * 180.0 / M_PI));
    const double d = ((angle + 360 + a) % 360) * M_PI / 180.0;
    const double s = std::sin(d), c = std::cos(d);
    h.vy = s > 0.01 ? 1 : (s < -0.01 ? -1 : 0);
    h.vx = c > 0.01 ? 1 : (c < -0.01 ? -1 : 0);
    h.y += h.vy * ms / 2;
    h.x += h.vx * ms / 2;
    return h;
}

void WorldGen::createMap_extendRoadP_main(RoadHead h, int32_t ty, int32_t tx) {
    // Steering toward the target closes in on it by a mesh every step or
    // two; the bound only guards against a head pushed off the map.
    const int64_t bound = int64_t{8} * (my + mx);
    for (int64_t k = 0; k < bound; ++k) {
        int32_t row, col;
        step(h, row, col);
        if (row == ty && col == tx) return;
        const bool ring = row <= 0 || row >= my - 1 || col <= 0 || col >= mx - 1;
        if (k >= 10 || (k >= 2 && ring)) {
            h.vy = sign(ty - row);
            h.vx = sign(tx - col);
        }
    }
}

void WorldGen::createMap_extendRoadC(int32_t rmy, int32_t smy, int32_t rmx, int32_t smx, int32_t* qy,
                                     int32_t* qx) {
    int32_t y, x;
    // A quarter of the map always has meshes away from the roads; the bound
    // keeps a crowded one from spinning for ever.
    int32_t tries = 0;
    do {
        y = smy + rnd(rmy);
        x = smx + rnd(rmx);
    } while (mc.searchNeiRoad4(y, x, 0) >= 0 && ++tries < 1000000);
    mc.createRoad(y, x);
    createMap_extendRoadC_main({y * ms + ms / 2, x * ms + ms, 0, 1});
    createMap_extendRoadC_main({y * ms + ms, x * ms + ms / 2, 1, 0});
    createMap_extendRoadC_main({y * ms + ms / 2, x * ms, 0, -1});
    createMap_extendRoadC_main({y * ms, x * ms + ms / 2, -1, 0});
    *qy = y;
    *qx = x;
}

void WorldGen::createMap_extendRoadC_main(RoadHead h) {
    const bool alongX = h.vy == 0;
    for (int32_t k = 0;; ++k) {
        int32_t row, col;
        const int32_t t = step(h, row, col);
        if (k > 0 && MainCanvas::isRoadCross(t)) return;
        if (k > 5 && k % 4 == 0) wiggle(h, alongX);
        if (row < 2 || row > my - 3 || col < 2 || col > mx - 3) return;
    }
}

void WorldGen::createMap_building(int32_t cy, int32_t cx) {
    for (int32_t k = 0; k < 8; ++k) {
        const int32_t y = cy + rnd(7) - 3, x = cx + rnd(7) - 3;
        if (isRice(y, x)) placeBuilding(y, x, Map::kOffice1 + rnd(5) / 3);
    }
    for (int32_t k = 0; k < 16; ++k) {
        const int32_t y = cy + rnd(11) - 5, x = cx + rnd(11) - 5;
        if (isRice(y, x)) placeBuilding(y, x, Map::kHouse1 + rnd(5) / 3);
    }
}

} // namespace

bool MainCanvas::createLand(int32_t by, int32_t bx, int32_t& cy, int32_t& cx) {
    // A new world starts with clean accounts, whatever the last game left.
    resetAccounts();
    setFund(10000000); // game setup sets the real starting funds
    Block::init(by * bx);
    for (int32_t y = 0; y < by; ++y)
        for (int32_t x = 0; x < bx; ++x)
            setMapVal_byx(y, x, 0);
    // The town of the last game goes with its land, in every mode, so that
    // no old record comes back as points or property after a save and load.
    Building::clear();
    // A fresh map has no buildings, so filling the types directly leaves the
    // same state as retyping every mesh, without touching the map index.
    std::fill(Map::m_aTyp.begin(), Map::m_aTyp.end(), static_cast<int8_t>(Map::kRiceField));
    for (size_t i = 0; i < m_sdwaMapIdx.size(); ++i)
        if (m_sdwaMapIdx[i] != 0) m_sdwaMapIdx[i] = 0;
    m_iIdx = 0;
    if (m_bEmptyLand) {
        m_swa[swa::cursorY] = static_cast<int16_t>(Map::m_my / 2);
        m_swa[swa::cursorX] = static_cast<int16_t>(Map::m_mx / 2);
        setRYXfromAYX();
        return false;
    }
    const std::array<int32_t, 2> centre = WorldGen(*this).run();
    cy = centre[0];
    cx = centre[1];
    return true;
}
