// The stretch of track under a placed train, kept as the list of rails its
// head has entered and its tail not yet left.
//
// Every car point lies at a fixed distance behind the head, so the whole
// chain is described by one odometer: a point's rail and distance follow from
// where along the list it falls. Moving a train is then one addition, however
// many cars it has; the per-car columns of Train_rs are written from the list
// when someone needs them (drawing, saving, tests).
//
// The list also counts how many of its rails lie in each block section, so
// that a section is released exactly when the tail leaves its last rail.
//
// The odometer at the far end of the head's and of the tail's rail is kept
// beside H: a step that moves the train without crossing a rail end then
// reads nothing but this record (the list lies elsewhere on the heap). Every
// change of the list ends with renewEnds().
#pragma once

#include <cstdint>
#include <vector>

struct PathSeg {
    int32_t ref; // train reference (bit 0x4000: travelling from-point to to-point)
    int32_t hs;  // block section claimed for it, -1 none
    int64_t s;   // odometer at the rail's start
    int64_t len; // length in fine units
};

// What a step reads of a train that crosses no rail end sits in the first
// cache line: the odometers, the ends of the list and the head's rail.
struct TrainPath {
    int64_t H = 0;                    // odometer of the head point
    int64_t headEnd = 0, tailEnd = 0; // s + len of the head's and of the tail's rail
    std::vector<PathSeg> seg;         // seg[first] is under the tail, seg.back() under the head
    size_t first = 0;
    int32_t line =
        0; // line limit of the head's rail (km field of the rail), refreshed on every change of head
    int32_t headRef = -1;                          // seg.back().ref, -1 when empty
    std::vector<std::pair<int32_t, int32_t>> held; // (section, rails of the list in it), from heldFirst on
    size_t heldFirst = 0; // the tail's sections go first; they are dropped from the front without a move
    // The run of steps in which every section of held was found held by
    // this train (0: not known). Within a run nobody else writes a section
    // a train holds, so the test of its sections need not be repeated.
    uint32_t allMine = 0;

    static std::vector<TrainPath> all;
    static void resize(int32_t n) { all.resize(static_cast<size_t>(n < 0 ? 0 : n)); }
    // Train::headRP and Train::headRail for the step code, read inline.
    static int64_t headRPOf(int32_t ti) {
        const TrainPath& p = all[static_cast<size_t>(ti)];
        return p.empty() ? 0 : p.headRP();
    }
    static int32_t headRailOf(int32_t ti) {
        if (ti < 0 || static_cast<size_t>(ti) >= all.size()) return -1;
        return all[static_cast<size_t>(ti)].headRef;
    }

    bool empty() const { return first >= seg.size(); }
    const PathSeg& head() const { return seg.back(); }
    const PathSeg& tail() const { return seg[first]; }
    size_t count() const { return seg.size() - first; }
    void clear() {
        seg.clear();
        first = 0;
        H = 0;
        line = 0;
        held.clear();
        heldFirst = 0;
        headEnd = tailEnd = 0;
        headRef = -1;
        allMine = 0;
    }
    void renewEnds() {
        if (empty()) {
            headEnd = tailEnd = 0;
            headRef = -1;
            return;
        }
        headEnd = head().s + head().len;
        tailEnd = tail().s + tail().len;
        headRef = head().ref;
    }
    int64_t headRP() const { return headEnd - H; }
    // Distance the tail point (at extent E behind the head) still has on its rail.
    int64_t tailRP(int64_t E) const { return tailEnd - (H - E); }
};
