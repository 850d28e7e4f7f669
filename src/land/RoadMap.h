// Road queries on the map grid: a road mesh's type is 8 + its neighbour mask
// (bit d4 set when the neighbour in direction d4 is road), so the shape of
// the network is read straight from the map types. These are the map's own
// road operations; Map offers them as its members.
//
// Positions outside the map count as not road. Points ("RYX") are flat
// {y, x} pairs in decimetres; an empty vector means there is none.
#pragma once

#include <cstdint>
#include <vector>

class RoadMap {
  public:
    static bool isRoad(int32_t t) { return t >= 8 && t <= 23; }
    static bool isRoad(int32_t my, int32_t mx);
    // Three or four road neighbours.
    static bool isRoadCross(int32_t t) { return t == 15 || t == 19 || t == 21 || t == 22 || t == 23; }
    static bool isRoadCross(int32_t my, int32_t mx);

    // Road axis of a plain road mesh in degrees: 0, 45, 90 or 135.
    static int32_t getRoadD(int32_t my, int32_t mx);
    // The first direction from d4 up to 3 whose neighbour is road, or -1.
    static int32_t searchRoadNei4(int32_t my, int32_t mx, int32_t d4);
    // The first bit >= st of the mesh's own neighbour mask, or -1.
    static int32_t getRoadD4(int32_t my, int32_t mx, int32_t st);
    // Where a car that arrived moving in d4 goes on, from the neighbours'
    // types: the first road neighbour that is not the way back; -1 at a
    // dead end.
    static int32_t getRoadNextD4(int32_t my, int32_t mx, int32_t d4);
    // The same choice from the mesh's own mask; the lane point of that exit.
    static std::vector<int32_t> getRoadNextRYX(int32_t my, int32_t mx, int32_t d4);
    // The road axis turned to point along d (within 90 degrees of it).
    static int32_t getRoadNextD360(int32_t my, int32_t mx, int32_t d);
    // The exit of a plain road mesh toward crossing ci, from its road
    // parameters.
    static int32_t getRoadConnectD4(int32_t my, int32_t mx, int32_t ci);
    // The mesh's two road parameters {sense 0..179, sense 180..359}.
    static std::vector<int32_t> getCrossingShortest(int32_t my, int32_t mx);

    // Lane points: offsets from a mesh's south-west corner of the point where
    // a car leaves it in direction d4. They are laid out on a 100 dm mesh
    // and scale with the mesh size, so that both lanes stay inside the mesh.
    static std::vector<int32_t> getRoadNext(int32_t d4);
    // For a unit step (vy, vx); the mesh centre for any other vector.
    static std::vector<int32_t> getRoadNext(int32_t vy, int32_t vx);
    // The lane point with the mesh origin added: toward d4, or toward the
    // neighbour (ty, tx).
    static std::vector<int32_t> getRoadRTYX(int32_t my, int32_t mx, int32_t d4);
    static std::vector<int32_t> getRoadRTYX(int32_t my, int32_t mx, int32_t ty, int32_t tx);

    // Walks the road from (my, mx) in direction d4 and marks every mesh up to
    // the next crossing as leading to crossing ci in its sense of travel.
    // The walk ends at a dead end, at a crossing, or when it comes round to
    // a place it has already passed (a ring without a crossing).
    static void setRoadCrossingFollow(int32_t my, int32_t mx, int32_t d4, int32_t ci);

    static int32_t vy4(int32_t d4) { return d4 == 1 ? 1 : (d4 == 3 ? -1 : 0); }
    static int32_t vx4(int32_t d4) { return d4 == 0 ? 1 : (d4 == 2 ? -1 : 0); }
};

// Tells when a walk over the road network has come round into a loop. A walk
// is a function of (mesh, heading), so it either ends or repeats a state;
// Brent's scheme sees the repeat within a few laps using no memory.
class RoadWalkGuard {
  public:
    RoadWalkGuard(int32_t my, int32_t mx, int32_t d4) : m_y(my), m_x(mx), m_d(d4) {}
    // True when (my, mx, d4) closes a loop.
    bool looped(int32_t my, int32_t mx, int32_t d4) {
        if (my == m_y && mx == m_x && d4 == m_d) return true;
        if (++m_lap == m_power) {
            m_y = my;
            m_x = mx;
            m_d = d4;
            m_power *= 2;
            m_lap = 0;
        }
        return false;
    }

  private:
    int32_t m_y, m_x, m_d;
    int64_t m_power = 1, m_lap = 0;
};
