// Buildings on the map, and the player's property acts: land purchase and
// sale, houses and offices of the company, and the terrain tool.
#include <algorithm>

#include "game/MainCanvas.h"
#include "land/Block.h"
#include "land/Building.h"
#include "land/LandActs.h"
#include "land/Map.h"

int32_t MainCanvas::getBuildingAt(int32_t my, int32_t mx) const {
    const int32_t t = getMapTyp(my, mx);
    if (!isHouse(t) && !isOffice(t)) return -1;
    const int32_t n = getMapIdx(my, mx);
    if (Building::isValid(n) && Building::m_type[n] == t && Building::m_my[n] == my &&
        Building::m_mx[n] == mx)
        return n;
    return Building::searchIndex(my, mx);
}

void MainCanvas::removeBuildingRecord(int32_t my, int32_t mx) {
    Building::remove(getBuildingAt(my, mx));
}

int32_t MainCanvas::rndID(int32_t t) {
    const std::vector<int32_t> list = Building::getBuildingList(t);
    return list[static_cast<size_t>(RND_get(static_cast<int32_t>(list.size())))];
}

int32_t MainCanvas::constructBuilding(int32_t my, int32_t mx, int32_t t, int32_t owner) {
    return constructBuilding2(my, mx, t, rndID(t), owner);
}

int32_t MainCanvas::constructBuilding2(int32_t my, int32_t mx, int32_t t, int32_t id, int32_t owner) {
    if (!Map::isInside(my, mx)) return -1;
    const int32_t old = getMapTyp(my, mx);
    const int32_t oldRecord = getBuildingAt(my, mx);
    // The company's own land becomes part of its building, which is not
    // booked as land.
    const bool onCompanyLand = old == Map::kCompanyLand;
    const int64_t landValue = onCompanyLand ? getLandValue_myx(my, mx) : 0;
    // A building that replaces another takes over its record, so that the
    // table neither grows nor has to look for a free slot.
    int32_t n = oldRecord;
    if (n >= 0) {
        if (!Building::replace(n, t, id, owner)) return -1;
    } else {
        n = Building::add(my, mx, t, id, owner);
        if (n < 0) return -1;
    }
    if (onCompanyLand) m_la[la::landBook] -= landValue;
    setMapTyp(my, mx, t, n);
    clearGroundID(my, mx);
    return n;
}

void MainCanvas::constructBuilding_main(int32_t my, int32_t mx, int32_t t, int32_t id, int32_t owner,
                                        int32_t a) {
    if (!Map::isInside(my, mx) || a < 0) return;
    const int32_t oldRecord = getBuildingAt(my, mx);
    if (oldRecord != a) Building::remove(oldRecord);
    setMapTyp(my, mx, t, a);
    Building::add_main(my, mx, t, id, owner, a);
}

void MainCanvas::constructBuilding_main(int32_t my, int32_t mx, int32_t t, int32_t owner, int32_t a) {
    constructBuilding_main(my, mx, t, rndID(t), owner, a);
}

bool MainCanvas::isOwner(int32_t my, int32_t mx) const {
    if (getMapTyp(my, mx) == Map::kCompanyLand) return true;
    const int32_t n = getBuildingAt(my, mx);
    return n >= 0 && Building::m_owner[n] >= 0;
}

void MainCanvas::renewBuildingsAfterLoad() {
    Building::init_ary();
    Building::renewOwner();
    // One record per mesh, the newest; a record whose mesh now holds
    // something else was left behind by an older version of the game.
    const int32_t s = Building::size();
    for (int32_t i = s - 1; i >= 0; --i) {
        if (!Building::isValid(i)) continue;
        const int32_t my = Building::m_my[i], mx = Building::m_mx[i];
        const bool stands = getMapTyp(my, mx) == Building::m_type[i];
        const int32_t claimed = getMapIdx(my, mx);
        if (!stands || (claimed > i && Building::isValid(claimed) && Building::m_my[claimed] == my &&
                        Building::m_mx[claimed] == mx && Building::m_type[claimed] == Building::m_type[i])) {
            Building::remove(i);
            continue;
        }
        setMapIdx(my, mx, i);
    }
    Building::table().rescan();
    Property::table().rescan();
}

void MainCanvas::renewBlockPointsFromMap() {
    std::fill(Block::m_swaValue.begin(), Block::m_swaValue.end(), int16_t{0});
    const int32_t side = Map::m_bms > 0 ? Map::m_bms : 1;
    for (int32_t y = 0; y < Map::m_my; ++y)
        for (int32_t x = 0; x < Map::m_mx; ++x)
            addBlockP(y / side, x / side, Map::m_aTyp[Map::meshIndex(y, x)]);
    // The counters came in wholesale with the points.
    Block::renewLive();
}

// --- the player's acts ----------------------------------------------------------

namespace {
// Where the player may put a house or an office: land that holds nothing
// else (company land, vacant lots, rice fields, forest) or a building.
bool buildable(int32_t t) {
    return t == Map::kCompanyLand || t == Map::kVacantLot || t == Map::kRiceField || t == Map::kForest ||
           Map::isHouse(t) || Map::isOffice(t);
}
bool playerType(int32_t t) {
    return (t >= 25 && t <= 32) || (t >= 37 && t <= 44);
}
} // namespace

int64_t MainCanvas::getCostBuildProp(int32_t my, int32_t mx, int32_t t) const {
    if (!playerType(t) || !buildable(getMapTyp(my, mx))) return -1;
    int64_t cost = getConstructionCost(t);
    if (!isOwner(my, mx)) cost += getPrice(my, mx);
    return cost;
}

int64_t MainCanvas::getCostRemoveProp(int32_t my, int32_t mx) const {
    if (!isOwner(my, mx)) return -1;
    return getConstructionCost(getMapTyp(my, mx)) / 10;
}

MainCanvas::ActOutcome MainCanvas::buildProp(int32_t my, int32_t mx, int32_t t) {
    return toOutcome(LandActs::buildProp(*this, ActMode::Execute, my, mx, t));
}

MainCanvas::ActOutcome MainCanvas::removeProp(int32_t my, int32_t mx) {
    return toOutcome(LandActs::removeProp(*this, ActMode::Execute, my, mx));
}

MainCanvas::ActOutcome MainCanvas::buyLand(int32_t y, int32_t x, int32_t w, int32_t v) {
    return toOutcome(LandActs::buyLand(*this, ActMode::Execute, y, x, w, v));
}

MainCanvas::ActOutcome MainCanvas::sellLand(int32_t y, int32_t x, int32_t w, int32_t v) {
    // The controller's result gives the proceeds as a positive amount.
    ActOutcome r = toOutcome(LandActs::sellLand(*this, ActMode::Execute, y, x, w, v));
    r.cost = -r.cost;
    return r;
}

MainCanvas::ActOutcome MainCanvas::changeTerrain(int32_t kind, int32_t y, int32_t x, int32_t w, int32_t v,
                                                 int32_t cy, int32_t cx) {
    ActOutcome r;
    if (m_sba[sba::stage] > 0) {
        r.msg = J_String::lit("フリーモード専用です");
        putMsg(r.msg, -1);
        return r;
    }
    auto natural = [](int32_t t) {
        return t == Map::kRiver || t == Map::kVacantLot || t == Map::kRiceField || t == Map::kForest;
    };
    if (!natural(kind) || !natural(getMapTyp(cy, cx))) return r;
    std::vector<int32_t> meshes;
    selectRegion(y, x, w, v, -20, &meshes);
    for (size_t i = 0; i + 1 < meshes.size(); i += 2)
        setMapTyp(meshes[i], meshes[i + 1], kind);
    // Every put area the rectangle touched has stale 3D ground, not only the
    // cursor's.
    clearGroundID(meshes);
    clearGroundID(cy, cx);
    r.done = true;
    return r;
}
