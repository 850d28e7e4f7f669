// Ready-made test networks for the headless runner, laid on a freshly
// started game with the acts a player uses: track strokes, platforms,
// station buildings, buying and placing trains. The towns beside the
// stations are placed the way world generation places its buildings.
#pragma once

#include <cstdint>
#include <string>

class MainCanvas;

struct TestNetworkResult {
    bool ok = false;
    std::string error;  // the act that failed, when !ok
    int32_t lines = 0, stations = 0, platforms = 0, trains = 0, segments = 0, buildings = 0;
    int64_t cost = 0;   // what the acts cost; the funds are left as they were
};

// "small": two towns, a double-track line between them with a platform on
// each track in each town, a station building joining each pair, and a
// shuttle train on each track. "large": as many such lines as the station,
// train and segment tables allow, with long trains and large towns, on a
// map of at least 2048 x 2048 meshes. Everything is decided by position
// and by the game's own generator, so one seed lays one network.
TestNetworkResult layTestNetwork(MainCanvas& mc, const std::string& kind);
