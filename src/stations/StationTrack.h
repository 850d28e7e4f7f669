// Where platforms meet the track: laying and removing pieces (splitting the
// segment first), the platform end pieces, and the links the rail table
// calls when a segment under a piece is split, merged or erased.
#pragma once

#include <cstdint>
#include <vector>

class MainCanvas;

class StationTrack {
  public:
    // Recomputes the two end pieces of platform fo / of every platform / of
    // every platform with an end on segment ri.
    static void renewFormRIRP(int32_t fo);
    static void renewFormRIRP();
    static void renewFormRIRP_rail(int32_t ri);
    // A piece finds its segment again (the one through both of its points).
    static void renewFoBuildRI_fb(int32_t fb);
    static void renewFoBuildRI_rail(int32_t ri);

    // Lays a piece from F to T: splits the track at both points so that
    // F..T is one segment, adds the piece and brings the markers at the
    // platform's ends up to date. -1 when it cannot be laid (nothing changes
    // except splits of the track, which are harmless).
    static int32_t addFoBuild(bool yard, int32_t fz, int32_t fy, int32_t fx, int32_t tz, int32_t ty,
                              int32_t tx, int32_t si, int32_t fi, int32_t gym);
    // Removes or shortens the piece between F and T. Returns the platform's
    // total length before removal (0 when there was no piece).
    static int32_t removeFoBuild(int32_t fz, int32_t fy, int32_t fx, int32_t tz, int32_t ty, int32_t tx);
    static bool railRemoveFoBuild(int32_t fz, int32_t fy, int32_t fx, int32_t tz, int32_t ty, int32_t tx);

    // The block marker platform pieces ask for at a point: 1 at a platform
    // end or where two platforms meet, -1 inside a platform or with none.
    static int32_t platformMarker(int32_t z, int32_t y, int32_t x);
    // A segment is about to be erased: its piece goes, and the map around it
    // forgets the piece.
    static void removeStationRail(int32_t ri);

    // Sets the rail table's links to the functions above; the controller is
    // the one whose map index the removals keep current.
    static void link(MainCanvas* mc);
    static MainCanvas* s_canvas;
};
