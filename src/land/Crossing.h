// The crossing graph of the road network. Every road mesh with three or
// four road neighbours is a crossing; for each direction it records the
// crossing reached along the road leaving that way and the travel cost of
// that stretch. Car journeys are planned on this graph.
//
// Record table: a slot is in use while m_my >= 0. Indexes are kept in int16
// columns (here, in the map's road parameters and in the save), so the table
// never holds more records than an int16 can name.
#pragma once

#include <cstdint>
#include <vector>

#include "base/RecordTable.h"

class Crossing : public RecordTableFacade<Crossing> {
  public:
    static std::vector<int16_t> m_my, m_mx;
    static std::vector<int16_t> m_aNI; // 4 per crossing: neighbour crossing, -1 none
    static std::vector<int16_t> m_aNT; // 4 per crossing: travel cost of that edge

    static constexpr int32_t kCap = 32767;

    static RecordTable& table();
    static bool resize(int32_t n) {
        dropIndex();
        return table().resize(n);
    }
    // Empties the table to n free slots.
    static void init(int32_t n);
    // After the columns were replaced whole (a load).
    static void rescan() {
        table().rescan();
        dropIndex();
    }

    // Checks columns that were replaced whole (a load) before anything walks
    // them. False when their lengths do not form a table, which the caller
    // treats as a broken file. Otherwise records whose mesh lies off the map
    // are freed and links to no record are cut, so that no later step reads
    // outside the table.
    static bool checkLoaded();

    // The crossing at (my, mx): an existing one is rescanned and returned;
    // otherwise a new record is linked to its neighbours. -1 when the table
    // is full; the mesh then works as plain road.
    static int32_t add(int32_t my, int32_t mx);
    // Frees the record of a mesh that is no longer a crossing. Crossings that
    // led to it lose that link; their indexes are appended to relink, and
    // they must be rescanned once the map around has settled.
    static void release(int32_t n, std::vector<int32_t>* relink);

    // The first record at (my, mx), or -1; answered from an index by mesh
    // that add, release, resize and rescan keep up to date.
    static int32_t searchIndex(int32_t my, int32_t mx);
    // The direction of crossing n whose neighbour is t, or -1.
    static int32_t searchNI(int32_t n, int32_t t);
    static int32_t getNI(int32_t n, int32_t d4);
    static int32_t getNT(int32_t n, int32_t d4);
    static void setNI(int32_t n, int32_t d4, int32_t v);
    static void setNT(int32_t n, int32_t d4, int32_t v);

    // Links crossing n in all four directions; a crossing reached is
    // rescanned toward east or north as well. Crossings reached are appended
    // to reached when given.
    static void scanNeighbor(int32_t n, std::vector<int32_t>* reached = nullptr);
    // Walks from crossing n in direction d4 to the next crossing c and links
    // the two both ways. Returns 4 * c + (direction from c back toward n),
    // or -1 when the road ends first.
    static int32_t scanNeighbor_main(int32_t n, int32_t d4);

    // The crossing reached by following the road that leaves (my, mx) in
    // direction d4, or -1 when it ends first or runs round a ring without
    // one. The heading on arrival goes to arrive; with clearPrm the road
    // parameters of the meshes passed are reset on the way.
    static int32_t walkToCrossing(int32_t my, int32_t mx, int32_t d4, bool clearPrm, int32_t* arrive);

    // Marks every road mesh with the crossing ahead in each sense of travel.
    static void setRoadCrossingAll();

    // The cheapest-looking route from crossing si to di, as found by a level
    // search in which a crossing's value is fixed when first reached:
    // {total + 1, si, ..., di}. Empty when there is none, or when si and di
    // are the same or adjacent.
    static std::vector<int32_t> getTimeNeed(int32_t si, int32_t di);
    // The crossings a car passes from road mesh (fmy, fmx) to road mesh
    // (tmy, tmx): the best getTimeNeed over the two crossings of each end,
    // followed by the direction at the last crossing toward the target
    // mesh's other crossing (-1 none). Empty when there is no route.
    static std::vector<int32_t> getViaList(int32_t fmy, int32_t fmx, int32_t tmy, int32_t tmx);

    // The exit of mesh (my, mx) toward crossing ci.
    static int32_t getRoadConnectD4(int32_t my, int32_t mx, int32_t ci);
    // Lane point offsets of that exit.
    static std::vector<int32_t> getRoadNextMRYX(int32_t my, int32_t mx, int32_t ci);
    // The next waypoint of a car on (my, mx) heading for the crossing at
    // (cy, cx): empty on that mesh itself, else the lane point toward it.
    static std::vector<int32_t> getRoadNextRYX(int32_t my, int32_t mx, int32_t cy, int32_t cx);

  private:
    static void dropIndex();
};
