// The controller's road acts: laying and removing road meshes, the player's
// road tool, and the growth of roads out of station buildings.
#include <algorithm>
#include <cstdlib>

#include "game/MainCanvas.h"
#include "land/Crossing.h"
#include "land/LandActs.h"
#include "land/Map.h"
#include "land/RoadExtend.h"
#include "land/RoadMap.h"

// Gives one mesh the road type that fits its present neighbours. It serves new roads and existing
// ones whose surroundings changed, and does not touch the neighbours itself.
int32_t MainCanvas::createRoad_main(int32_t my, int32_t mx) {
    const int32_t t = getRoadTyp(my, mx);
    const int32_t old = getMapTyp(my, mx);
    // A crossing that lost a road neighbour no longer joins anything; its
    // record is freed for reuse and the crossings it linked are relinked.
    if (isRoadCross(old) && !isRoadCross(t))
        Crossing::release(Crossing::searchIndex(my, mx), &m_iaRoadRelink);
    setMapTyp(my, mx, t);
    // -1 stands for no known crossing until renewRoadGraph has followed the road again.
    Map::setPrm(my, mx, 0, -1);
    Map::setPrm(my, mx, 1, -1);
    if (isRoadCross(t)) Crossing::add(my, mx);
    clearGroundID(my, mx);
    return t;
}

// Returns the new road type, -2 off the map or -1 on a station building. The caller still has to
// run renewRoadGraph, since the parameters are only reset here.
int32_t MainCanvas::createRoad(int32_t my, int32_t mx) {
    const int32_t old = getMapTyp(my, mx);
    if (old < 0) return -2;
    if (old == Map::kStation) return -1;
    // The building goes while the mesh still has its type, before the road overwrites it.
    if (isHouse(old) || isOffice(old)) removeBuildingAt(my, mx);
    const int32_t t = createRoad_main(my, mx);
    // Only now does the new mesh count as a road, so the roads beside it can take up its bit.
    for (int32_t d = 0; d < 4; ++d) {
        const int32_t y = my + getVY4(d), x = mx + getVX4(d);
        if (isRoad(getMapTyp(y, x))) createRoad_main(y, x);
    }
    if (!m_iaRoadRelink.empty()) relinkRoads(nullptr);
    return t;
}

void MainCanvas::relinkRoads(std::vector<int32_t>* touched) {
    std::vector<int32_t> relink;
    // The queue is emptied before the scans, so anything queued meanwhile waits for the next call.
    relink.swap(m_iaRoadRelink);
    for (int32_t c : relink) {
        // A queued crossing may itself have been released since.
        if (!Crossing::isValid(c)) continue;
        Crossing::scanNeighbor(c, touched);
        if (touched) touched->push_back(c);
    }
}

int32_t MainCanvas::getRoadNeighbor(int32_t y, int32_t x) const {
    int32_t n = 0;
    for (int32_t d = 0; d < 4; ++d)
        if (isRoad(getMapTyp(y + getVY4(d), x + getVX4(d)))) ++n;
    return n;
}

// d4 is the first direction tried, so passing the last hit plus one continues the search. A start
// of 4 finds nothing and gives -1.
int32_t MainCanvas::searchNeiRoad4(int32_t y, int32_t x, int32_t d4) const {
    for (int32_t d = std::max(d4, 0); d < 4; ++d)
        if (isRoad(getMapTyp(y + getVY4(d), x + getVX4(d)))) return d;
    return -1;
}

// Collects the crossings around the mesh, rescans their links, and then writes the results along
// the roads. The road types must be final by now, because the walks follow them.
void MainCanvas::renewRoadGraph(int32_t my, int32_t mx) {
    // The crossings at both ends of every stretch that passes the mesh or
    // its neighbours, and those released crossings left without a link.
    std::vector<int32_t> crossings;
    relinkRoads(&crossings);
    // k = 0 is the mesh itself, and 1 to 4 are its neighbours in directions 0 to 3.
    for (int32_t k = 0; k < 5; ++k) {
        const int32_t y = my + (k == 0 ? 0 : getVY4(k - 1)), x = mx + (k == 0 ? 0 : getVX4(k - 1));
        const int32_t t = getMapTyp(y, x);
        if (!isRoad(t)) continue;
        const int32_t c = isRoadCross(t) ? Crossing::searchIndex(y, x) : -1;
        if (c >= 0) {
            crossings.push_back(c);
            continue;
        }
        // Cleared before the walks, so a stretch that reaches no crossing does not keep an old
        // index.
        Map::setPrm(y, x, 0, -1);
        Map::setPrm(y, x, 1, -1);
        for (int32_t d = 0; d < 4; ++d) {
            if (!isRoad(getMapTyp(y + getVY4(d), x + getVX4(d)))) continue;
            const int32_t e = Crossing::walkToCrossing(y, x, d, true, nullptr);
            if (e >= 0) crossings.push_back(e);
        }
    }
    // Several walks can end at the same crossing; sorting lets unique drop the repeats, so each is
    // scanned once.
    std::sort(crossings.begin(), crossings.end());
    crossings.erase(std::unique(crossings.begin(), crossings.end()), crossings.end());
    // The scans get a copy to add to, because growing the vector being looped over would
    // invalidate the loop.
    std::vector<int32_t> all = crossings;
    for (int32_t c : crossings)
        Crossing::scanNeighbor(c, &all);
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    // Runs after all the scans, so that the links read through getNI are the new ones.
    for (int32_t c : all) {
        if (!Crossing::isValid(c)) continue;
        const int32_t y = Crossing::m_my[c], x = Crossing::m_mx[c];
        for (int32_t d = 0; d < 4; ++d)
            RoadMap::setRoadCrossingFollow(y, x, d, Crossing::getNI(c, d));
    }
}

// Station buildings are not ruled out here; LandActs::createRoad refuses them before it asks for
// the price.
int64_t MainCanvas::getCostCreateRoad(int32_t my, int32_t mx) const {
    const int32_t t = getMapTyp(my, mx);
    if (t < 0 || isRoad(t)) return -1;
    return getPrice(my, mx) + 3000;
}

MainCanvas::RoadOutcome MainCanvas::createRoad() {
    const ActResult a =
        LandActs::createRoad(*this, ActMode::Execute, m_swa[swa::cursorY], m_swa[swa::cursorX]);
    return {a.done, a.done ? a.cost : 0, a.message};
}

MainCanvas::RoadOutcome MainCanvas::eraseRoad() {
    const ActResult a =
        LandActs::eraseRoad(*this, ActMode::Execute, m_swa[swa::cursorY], m_swa[swa::cursorX]);
    return {a.done, a.done ? a.cost : 0, a.message};
}

// The result for the starting mesh is ignored, and only the mesh ahead decides success. Renewing
// around that one takes in the start as its neighbour.
bool MainCanvas::extendRoad(int32_t my, int32_t mx, int32_t vy, int32_t vx) {
    createRoad(my, mx);
    if (createRoad(my + vy, mx + vx) < 0) return false;
    renewRoadGraph(my + vy, mx + vx);
    return true;
}

void MainCanvas::developRoad() {
    const int32_t s = RoadExtend::size();
    for (int32_t w = 0; w < s; ++w) {
        if (!RoadExtend::isValid(w)) continue;
        const int32_t y = RoadExtend::m_my[w], x = RoadExtend::m_mx[w];
        const int32_t vy = RoadExtend::m_vy[w], vx = RoadExtend::m_vx[w];
        // Off the map this is -1, which passes the tests below; extendRoad then fails and the
        // point is erased.
        const int32_t ahead = getMapTyp(y + vy, x + vx);
        if (ahead == Map::kStation || ahead == Map::kRailway) continue;
        // The town does not grow over the company's land or buildings.
        if (ahead == Map::kCompanyLand || isOwner(y + vy, x + vx)) continue;
        if (RND_get(32) != 0) continue;
        int32_t sy = 0, sx = 0;
        if (!m_roadLinks.stBuildMesh || !m_roadLinks.stBuildMesh(RoadExtend::m_sb[w], &sy, &sx)) continue;
        // The town's reach grows with land value: a point 6 meshes north and 5 east of the station
        // needs a level of at least 11.
        if (getMapVal_myx(y, x) < std::abs(y - sy) + std::abs(x - sx)) continue;
        if (extendRoad(y, x, vy, vx)) {
            RoadExtend::advance(w);
            const int32_t d = getNeiMapValMax_myx(y, x) - getMapVal_myx(y, x);
            // Lifts the block until it trails its best neighbour by just the time scale: at level
            // 12 beside 20 with a scale of 3, it gains 5 and reaches 17.
            if (d > m_sba[sba::timeScale]) addMapVal_myx(y, x, d - m_sba[sba::timeScale]);
        } else {
            RoadExtend::erase(w);
        }
    }
}
