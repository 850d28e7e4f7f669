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
#pragma once

#include <cstdint>
#include <vector>

struct PathSeg {
    int32_t ref;  // train reference (bit 0x4000: travelling from-point to to-point)
    int32_t hs;   // block section claimed for it, -1 none
    int64_t s;    // odometer at the rail's start
    int64_t len;  // length in fine units
};

struct TrainPath {
    std::vector<PathSeg> seg;  // seg[first] is under the tail, seg.back() under the head
    size_t first = 0;
    int64_t H = 0;  // odometer of the head point
    int32_t line = 0;  // line limit of the head's rail (km field of the rail), refreshed on every change of head
    std::vector<std::pair<int32_t, int32_t>> held;  // (section, rails of the list in it), from heldFirst on
    size_t heldFirst = 0;  // the tail's sections go first; they are dropped from the front without a move

    static std::vector<TrainPath> all;
    static void resize(int32_t n) { all.resize(static_cast<size_t>(n < 0 ? 0 : n)); }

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
    }
    int64_t headRP() const { return head().s + head().len - H; }
    // Distance the tail point (at extent E behind the head) still has on its rail.
    int64_t tailRP(int64_t E) const { return tail().s + tail().len - (H - E); }
};
