/*
 * Reads the shape of the road network from the mesh types and stores in the mesh parameters which
 * crossing each sense of travel leads to. setRoadCrossingFollow writes those links, stepping mesh
 * by mesh with getRoadNextD360 for the heading and getRoadNextD4 for the exit; getRoadConnectD4
 * reads them back to choose an exit. The getRoadNext and getRoadRTYX overloads turn an exit into a
 * lane point.
 */
#include "land/RoadMap.h"

#include "land/Map.h"
#include "runtime/KzJLib.h"

bool RoadMap::isRoad(int32_t my, int32_t mx) {
    return isRoad(Map::getTyp(my, mx));
}

bool RoadMap::isRoadCross(int32_t my, int32_t mx) {
    return isRoadCross(Map::getTyp(my, mx));
}

int32_t RoadMap::getRoadD(int32_t my, int32_t mx) {
    // Type 14 joins north and west and type 17 joins east and south, so both run along 45 degrees.
    // Dead ends and crossings fall to the default as well as the two 135 degree bends.
    switch (Map::getTyp(my, mx)) {
    case 13:
        return 0;
    case 14:
    case 17:
        return 45;
    case 18:
        return 90;
    default:
        return 135;
    }
}

int32_t RoadMap::searchRoadNei4(int32_t my, int32_t mx, int32_t d4) {
    for (int32_t d = d4 < 0 ? 0 : d4; d < 4; ++d)
        if (isRoad(my + vy4(d), mx + vx4(d))) return d;
    return -1;
}

int32_t RoadMap::getRoadD4(int32_t my, int32_t mx, int32_t st) {
    const int32_t t = Map::getTyp(my, mx);
    if (!isRoad(t)) return -1;
    const int32_t mask = t - 8;
    for (int32_t d = st < 0 ? 0 : st; d < 4; ++d)
        if (mask & (1 << d)) return d;
    return -1;
}

int32_t RoadMap::getRoadNextD4(int32_t my, int32_t mx, int32_t d4) {
    const int32_t back = ((d4 + 2) % 4 + 4) % 4;
    const int32_t first = searchRoadNei4(my, mx, 0);
    // For d4 = 0 the way back is 2. With road to the west and south the first hit is 2, so the
    // search resumes at 3 and returns 3.
    if (first != back) return first;
    return searchRoadNei4(my, mx, first + 1);
}

std::vector<int32_t> RoadMap::getRoadNextRYX(int32_t my, int32_t mx, int32_t d4) {
    const int32_t back = ((d4 + 2) % 4 + 4) % 4;
    int32_t e = getRoadD4(my, mx, 0);
    if (e == back) e = getRoadD4(my, mx, e + 1);
    return getRoadRTYX(my, mx, e);
}

int32_t RoadMap::getRoadNextD360(int32_t my, int32_t mx, int32_t d) {
    const int32_t a = getRoadD(my, mx);
    // Dividing by 91 gives 0 for a difference up to 90 and 1 from 91 to 180. An axis of 45 with a
    // difference of 135 becomes 225.
    return a + KzJLib::diffAngle360(d, a) / 91 * 180;
}

int32_t RoadMap::getRoadConnectD4(int32_t my, int32_t mx, int32_t ci) {
    const int32_t t = Map::getTyp(my, mx);
    // Parameter 0 belongs to headings 0 to 179, so a match picks the exit on that side: north for
    // type 14, west for type 20. Parameter 1 is not compared; any other ci takes the opposite
    // exit.
    if (Map::getPrm(my, mx, 0) == ci) {
        if (t == 13 || t == 17) return 0;
        return t == 20 ? 2 : 1;
    }
    if (t == 11) return 0;
    return t == 14 || t == 13 ? 2 : 3;
}

std::vector<int32_t> RoadMap::getCrossingShortest(int32_t my, int32_t mx) {
    return {Map::getPrm(my, mx, 0), Map::getPrm(my, mx, 1)};
}

std::vector<int32_t> RoadMap::getRoadNext(int32_t d4) {
    int32_t y, x;
    switch (d4) {
    case 0:
        y = 66, x = 100;
        break;
    case 1:
        y = 100, x = 34;
        break;
    case 2:
        y = 34, x = 0;
        break;
    default:
        y = 0, x = 66;
        break;
    }
    const int32_t ms = Map::m_ms;
    return {y * ms / 100, x * ms / 100};
}

std::vector<int32_t> RoadMap::getRoadNext(int32_t vy, int32_t vx) {
    if (vy == 0 && vx == 1) return getRoadNext(0);
    if (vy == 1 && vx == 0) return getRoadNext(1);
    if (vy == 0 && vx == -1) return getRoadNext(2);
    if (vy == -1 && vx == 0) return getRoadNext(3);
    const int32_t c = 50 * Map::m_ms / 100;
    return {c, c};
}

std::vector<int32_t> RoadMap::getRoadRTYX(int32_t my, int32_t mx, int32_t d4) {
    std::vector<int32_t> p = getRoadNext(d4);
    p[0] += my * Map::m_ms;
    p[1] += mx * Map::m_ms;
    return p;
}

std::vector<int32_t> RoadMap::getRoadRTYX(int32_t my, int32_t mx, int32_t ty, int32_t tx) {
    std::vector<int32_t> p = getRoadNext(ty - my, tx - mx);
    p[0] += my * Map::m_ms;
    p[1] += mx * Map::m_ms;
    return p;
}

void RoadMap::setRoadCrossingFollow(int32_t my, int32_t mx, int32_t d4, int32_t ci) {
    if (ci < 0 || d4 < 0 || d4 > 3) return;
    int32_t d = 90 * d4;
    RoadWalkGuard guard(my, mx, d4);
    for (;;) {
        my += vy4(d4);
        mx += vx4(d4);
        // A stale link may point off the road; nothing there to mark.
        if (!isRoad(my, mx)) return;
        // The heading picks the parameter slot: axes 0 to 135 give slot 0, the same axes plus 180
        // give slot 1.
        d = getRoadNextD360(my, mx, d);
        d4 = getRoadNextD4(my, mx, d4);
        Map::setPrm(my, mx, d / 180, ci);
        // Tested after the mark, so the dead end or crossing that ends the walk is marked too,
        // while the starting mesh is not.
        if (d4 < 0 || isRoadCross(my, mx)) return;
        if (guard.looped(my, mx, d4)) return;
    }
}
