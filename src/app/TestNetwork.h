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
    std::string error; // the act that failed, when !ok
    int32_t lines = 0, stations = 0, platforms = 0, trains = 0, segments = 0, buildings = 0;
    int64_t cost = 0; // what the acts cost; the funds are left as they were
};

// "small": two towns, a double-track line between them with a platform on
// each track in each town, a station building joining each pair, and a
// shuttle train on each track. "large": a grid of 31 x 31 stations on a map
// of at least 2048 x 2048 meshes, joined by shuttles on ground track along
// the rows and on viaducts along the columns, so that any station reaches
// any other in at most six rides; long trains (99 cars where the mesh is
// 400 dm) and a town beside every station. Everything is decided by
// position and by the game's own generator, so one seed lays one network.
TestNetworkResult layTestNetwork(MainCanvas& mc, const std::string& kind);

// The large network's grid with `stationsPerSide` stations a side and
// `expressLanes` express tracks along each row and column, on any map that
// holds it (31 and 6 for the large network).
TestNetworkResult layGridNetwork(MainCanvas& mc, int32_t stationsPerSide, int32_t expressLanes);
