#include "app/TestNetwork.h"

#include <algorithm>
#include <vector>

#include "game/MainCanvas.h"
#include "land/Building.h"
#include "land/Map.h"
#include "rail/Rail.h"
#include "stations/DiaCode.h"
#include "stations/FoBuild.h"
#include "stations/Form.h"
#include "stations/StBuild.h"
#include "stations/Station.h"
#include "trains/Train.h"

namespace {

// One double-track line from column c0 to c1: track A on the mesh edge
// above row `row`, track B on the edge three rows down; track runs on grid
// points, which are mesh corners, and takes the rows on both sides of its
// edge. The station buildings stand on row + 1, between the two tracks'
// land, so that each joins the two platforms beside it.
// A car's length in track units (the length a platform must give it).
constexpr int64_t kCarLength = Train_rs::kCarPitch / Train::kUm;

// Meshes of platform a train of `cars` cars needs: a train longer than its
// platform passes it by, never stops and so never records a timetable.
int32_t platformMeshesFor(int32_t cars, int32_t ms) {
    return static_cast<int32_t>((cars * kCarLength + ms - 1) / ms);
}

// The most cars a platform of `meshes` meshes holds.
int32_t carsFor(int32_t meshes, int32_t ms) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(int64_t{meshes} * ms / kCarLength, 1, Train::kMaxCompose));
}

// Stop and leave on the hour, around the clock. A train records the stops
// it makes and serves travellers only once that record closes into a daily
// cycle, which takes departures that come back at the same time of day:
// fifteen-second stops leave at drifting times and keep the shuttles in test
// run for ever, and a departure at every slot end repeats daily only when a
// round trip happens to divide the day. Hourly departures do for any line
// whose hops each take the same whole number of hours, as long as the round
// trip divides the day.
void departOnTheHour(int32_t fo) {
    int8_t* dd = Form::m_DD.data() + static_cast<ptrdiff_t>(fo) * 144;
    for (int32_t k = 0; k < 144; ++k)
        dd[k] = static_cast<int8_t>(k % 6 == 5 ? DiaCode::kStop | DiaCode::kDeparture : DiaCode::kStop);
}

struct LinePlan {
    int32_t row = 0, c0 = 0, c1 = 0;
    int32_t platformMeshes = 4; // platform length, meshes
    int32_t strokes = 1;        // track strokes between the platforms, per track
    int32_t townHalfWidth = 8;  // meshes either side of a station building
    int32_t trainType = 3;
    int32_t cars[2] = {4, 4}; // the trains on track A and track B
};

class Layer {
  public:
    explicit Layer(MainCanvas& mc) : mc(mc), ms(mc.m_swa[swa::meshSize]) {}

    // False with the failed act in result.error.
    bool line(const LinePlan& s) {
        const int32_t ys[2] = {s.row * ms, (s.row + 3) * ms};
        const int32_t x0 = s.c0 * ms, x1 = s.c1 * ms, pl = s.platformMeshes * ms;
        for (int32_t y : ys)
            if (!track(y, x0, x1, pl, s.strokes)) return false;
        // The buildings come first: a platform joins the station beside it,
        // so both tracks' platforms in a town make one station.
        const int32_t stCols[2] = {s.c0 + s.platformMeshes / 2, s.c1 - s.platformMeshes / 2};
        for (int32_t c : stCols) {
            const MainCanvas::ActOutcome r = mc.buildStation(s.row + 1, c);
            if (!r.done) return fail("station building", s.row + 1, c, r.msg);
            ++result.stations;
        }
        // The platforms reach the track's ends: trains turn at them.
        for (int32_t y : ys)
            if (!platform(y, x0, x0 + pl) || !platform(y, x1 - pl, x1)) return false;
        for (int32_t c : stCols)
            town(s.row, c, s.townHalfWidth);
        // One shuttle per track, started in opposite directions mid-line.
        for (int32_t k = 0; k < 2; ++k) {
            const int32_t num = nextTrain++;
            if (!mc.buyTrain_main(s.trainType, s.cars[k], num)) return fail("train purchase", num, s.cars[k]);
            mc.m_sdwa[sdwa::cursorZ] = kZ;
            mc.m_sdwa[sdwa::cursorRY] = ys[k];
            mc.m_sdwa[sdwa::cursorRX] = (s.c0 + s.c1) / 2 * ms;
            if (!mc.placeTrain(Train::toIndex(num), 0, k == 0 ? 1 : -1)) return fail("train placing", num, 0);
            ++result.trains;
        }
        ++result.lines;
        return true;
    }

    TestNetworkResult result;

  private:
    static constexpr int32_t kZ = Map::kDefaultHeight;
    MainCanvas& mc;
    const int32_t ms;
    int32_t nextTrain = 0;

    bool fail(const char* what, int32_t a, int32_t b, const J_String& msg = J_String()) {
        result.error = std::string(what) + " at " + std::to_string(a) + "," + std::to_string(b) + " refused";
        const std::string m = msg.toUtf8();
        if (!m.empty()) result.error += ": " + m;
        return false;
    }

    // The end strokes hold the platforms whole (a platform needs one
    // segment without junctions); the stretch between them is cut into
    // `strokes` strokes, as a player lays a long line piece by piece.
    bool track(int32_t y, int32_t x0, int32_t x1, int32_t pl, int32_t strokes) {
        std::vector<int32_t> xs = {x0, x0 + pl + ms};
        const int32_t a = x0 + pl + ms, b = x1 - pl - ms;
        for (int32_t k = 1; k < strokes; ++k)
            xs.push_back(a + static_cast<int32_t>(int64_t{b - a} / ms * k / strokes) * ms);
        xs.push_back(b);
        xs.push_back(x1);
        for (size_t k = 0; k + 1 < xs.size(); ++k) {
            const MainCanvas::TrackResult r =
                mc.layTrack(MainCanvas::TrackTool::Ground, kZ, y, xs[k], kZ, y, xs[k + 1], 0, 11, true);
            if (r.outcome != MainCanvas::TrackOutcome::Built) return fail("track", y, xs[k]);
        }
        return true;
    }

    bool platform(int32_t y, int32_t xa, int32_t xb) {
        const MainCanvas::ActOutcome r = mc.buildForm(false, kZ, y, xa, y, xb);
        if (!r.done) return fail("platform", y, xa, r.msg);
        departOnTheHour(FoBuild::m_fo[r.index]);
        ++result.platforms;
        return true;
    }

    // A street above and one below the line, houses and offices on both
    // sides of each, on free fields only; within walking distance of the
    // station.
    void town(int32_t row, int32_t col, int32_t halfWidth) {
        const int32_t streets[2] = {row - 4, row + 6};
        for (int32_t sr : streets) {
            for (int32_t c = col - halfWidth; c <= col + halfWidth; ++c)
                if (free(sr, c)) mc.createRoad(sr, c);
            for (int32_t br : {sr - 1, sr + 1}) {
                for (int32_t c = col - halfWidth; c <= col + halfWidth; ++c) {
                    if (!free(br, c)) continue;
                    const int32_t t = mc.RND_get(3) == 0 ? Map::kOffice1 : Map::kHouse1;
                    if (mc.constructBuilding(br, c, t, -1) >= 0) ++result.buildings;
                }
            }
        }
    }
    bool free(int32_t y, int32_t x) const {
        if (!Map::isInside(y, x)) return false;
        const int32_t t = mc.getMapTyp(y, x);
        return t == Map::kRiceField || t == Map::kForest;
    }
};

// --- the large network ------------------------------------------------------
//
// A square grid of stations. Along every row of stations runs a corridor of
// parallel ground tracks, "lanes" two rows apart; down every column a
// corridor of parallel viaducts, which pass over the ground track without
// joining it. A station is a crossing of two corridors: a platform on every
// lane that stops there, the ground ones running under the viaducts and the
// viaduct ones over the ground track, so that each touches the others and
// joins the crossing's one station. The crossings lie far enough apart that
// no platform touches another crossing's.
//
// Every lane carries shuttles, one to a track. Lanes 0 and 1 are locals:
// runs of up to seven neighbouring stations laid end to end along the lane,
// the two lanes' runs ending at different stations. The other lanes are
// expresses stopping at every fifth station. On the 31-station rows and
// columns of the large network every local run holds an express stop, so
// two stations of one corridor are at most three rides apart (local,
// express, local) and two stations of the grid at most six: along the
// first one's row to the second one's column, then down that column.
//
// A local hop, from one crossing to the next, takes well under an hour and
// an express hop, at 400 dm a mesh, well over one and under two, so each
// shuttle's hops all take the same whole hours, its round trip divides the
// day and its record closes within it.

struct GridPlan {
    int32_t nodes = 31;    // stations per side
    int32_t pitch = 66;    // meshes from one station to the next
    int32_t origin = 34;   // first lane of the first corridor, meshes
    int32_t platform = 50; // meshes; 99 cars at 400 dm a mesh
    int32_t expressLanes = 6;
    int32_t expressStep = 5; // stations per express hop
};

// Stops a shuttle may make for its round trip to close within the day:
// 2 (hops - 1) hours divide 24 when every hop takes one hour, and twice that
// when every hop takes two.
bool closesDaily(int32_t stops) {
    return stops == 2 || stops == 3 || stops == 4 || stops == 5 || stops == 7;
}

// Runs of consecutive stations covering 0..nodes-1, the first of up to
// `first` stations, then of up to seven, each as long as a shuttle serves
// and leaving no single station over.
std::vector<std::vector<int32_t>> localRuns(int32_t nodes, int32_t first) {
    std::vector<std::vector<int32_t>> runs;
    for (int32_t at = 0; at < nodes;) {
        const int32_t left = nodes - at;
        int32_t n = std::min(runs.empty() ? first : 7, left);
        while (n > 2 && (!closesDaily(n) || left - n == 1))
            --n;
        std::vector<int32_t> run;
        for (int32_t k = 0; k < n; ++k)
            run.push_back(at + k);
        runs.push_back(std::move(run));
        at += n;
    }
    return runs;
}

std::vector<int32_t> expressRun(int32_t nodes, int32_t step) {
    std::vector<int32_t> run;
    for (int32_t n = 0; n < nodes; n += step)
        run.push_back(n);
    while (!run.empty() && !closesDaily(static_cast<int32_t>(run.size())))
        run.pop_back();
    return run;
}

class GridLayer {
  public:
    GridLayer(MainCanvas& mc, const GridPlan& plan)
        : mc(mc), plan(plan), ms(mc.m_swa[swa::meshSize]), maxCars(carsFor(plan.platform, ms)) {
        lanes.push_back(localRuns(plan.nodes, 7));
        lanes.push_back(localRuns(plan.nodes, 5));
        const std::vector<int32_t> express = expressRun(plan.nodes, plan.expressStep);
        if (express.size() >= 2)
            for (int32_t k = 0; k < plan.expressLanes; ++k)
                lanes.push_back({express});
    }

    bool lay() {
        for (int32_t c = 0; c < plan.nodes; ++c)
            for (size_t k = 0; k < lanes.size(); ++k)
                for (const std::vector<int32_t>& run : lanes[k]) {
                    const int32_t e = laneEdge(c, k) * ms;
                    const int32_t from = (centre(run.front()) - plan.platform / 2) * ms;
                    const int32_t to = (centre(run.back()) + plan.platform - plan.platform / 2) * ms;
                    if (!track(false, e, from, to) || !track(true, e, from, to)) return false;
                    result.lines += 2;
                }
        for (int32_t i = 0; i < plan.nodes; ++i)
            for (int32_t j = 0; j < plan.nodes; ++j)
                if (!station(i, j)) return false;
        trainsLeft = 0;
        for (const auto& lane : lanes)
            trainsLeft += 2 * plan.nodes * static_cast<int32_t>(lane.size());
        for (int32_t c = 0; c < plan.nodes; ++c)
            for (size_t k = 0; k < lanes.size(); ++k)
                for (const std::vector<int32_t>& run : lanes[k])
                    for (bool v : {false, true})
                        if (!train(v, c, k, run)) return false;
        return true;
    }

    // The last crossing's platforms stay on the map; the origin leaves the
    // first crossing's town its room.
    bool fits() const {
        const int32_t far = centre(plan.nodes - 1) + plan.platform - plan.platform / 2 + 1;
        return plan.nodes >= 2 && far < std::min(Map::m_my, Map::m_mx);
    }

    TestNetworkResult result;

  private:
    static constexpr int32_t kZ = Map::kDefaultHeight;
    // Viaducts stand high enough to clear the trains below.
    static constexpr int32_t kViaductZ = kZ + 100;
    // The track tools end a stroke before it spans 32 000 along an axis.
    static constexpr int32_t kStroke = 30000;
    // The nearest a station is sought from a house and the farthest one
    // walks to it, at the smallest scale; larger scales reach farther.
    static constexpr int32_t kReach = 15;

    MainCanvas& mc;
    const GridPlan plan;
    const int32_t ms;
    const int32_t maxCars;
    std::vector<std::vector<std::vector<int32_t>>> lanes; // per lane, the runs of stations
    int32_t nextTrain = 0, trainsLeft = 0;
    // A save keeps car indexes in 16 bits.
    static constexpr int32_t kCarBudget = 32767;
    int32_t carsBought = 0;

    int32_t base(int32_t c) const { return plan.origin + c * plan.pitch; }
    int32_t laneEdge(int32_t c, size_t k) const { return base(c) + 2 * static_cast<int32_t>(k); }
    // Middle of corridor c's lanes: the platforms crossing it are centred
    // on it.
    int32_t centre(int32_t c) const { return base(c) + static_cast<int32_t>(lanes.size()) - 1; }

    bool fail(const char* what, int32_t a, int32_t b, const J_String& msg = J_String()) {
        result.error = std::string(what) + " at " + std::to_string(a) + "," + std::to_string(b) + " refused";
        const std::string m = msg.toUtf8();
        if (!m.empty()) result.error += ": " + m;
        return false;
    }

    // Ground track along edge e (a row) or a viaduct down edge e (a column),
    // from `from` to `to`, in strokes a player could draw.
    bool track(bool viaduct, int32_t e, int32_t from, int32_t to) {
        const MainCanvas::TrackTool tool =
            viaduct ? MainCanvas::TrackTool::Viaduct : MainCanvas::TrackTool::Ground;
        const int32_t z = viaduct ? kViaductZ : kZ;
        for (int32_t at = from; at < to;) {
            const int32_t next = std::min(to, at + kStroke / ms * ms);
            const MainCanvas::TrackResult r = viaduct ? mc.layTrack(tool, z, at, e, z, next, e, 0, 100, true)
                                                      : mc.layTrack(tool, z, e, at, z, e, next, 0, 100, true);
            const int32_t reached = viaduct ? r.ey : r.ex;
            if (r.outcome != MainCanvas::TrackOutcome::Built || reached <= at)
                return fail(viaduct ? "viaduct" : "track", viaduct ? at / ms : e / ms,
                            viaduct ? e / ms : at / ms);
            at = reached;
        }
        return true;
    }

    // The run of lane k that stops at station n, if any.
    const std::vector<int32_t>* runAt(size_t k, int32_t n) const {
        for (const std::vector<int32_t>& run : lanes[k])
            if (std::find(run.begin(), run.end(), n) != run.end()) return &run;
        return nullptr;
    }

    bool platform(bool viaduct, int32_t e, int32_t mid, int32_t* st) {
        const int32_t a = (mid - plan.platform / 2) * ms, b = (mid + plan.platform - plan.platform / 2) * ms;
        const MainCanvas::ActOutcome r = viaduct ? mc.buildForm(false, kViaductZ, a, e * ms, b, e * ms)
                                                 : mc.buildForm(false, kZ, e * ms, a, e * ms, b);
        if (!r.done) return fail("platform", viaduct ? mid : e, viaduct ? e : mid, r.msg);
        const int32_t fo = FoBuild::m_fo[r.index];
        departOnTheHour(fo);
        ++result.platforms;
        // The first platform of a crossing founds its station; every other
        // joins that one, and none the station of another crossing.
        const int32_t s = Form::getSt(fo);
        const bool founding = *st < 0;
        if (founding ? s < 0 || claimed[static_cast<size_t>(s)] : s != *st)
            return fail("platform joining the wrong station", viaduct ? mid : e, viaduct ? e : mid);
        if (founding) {
            *st = s;
            claimed[static_cast<size_t>(s)] = true;
        }
        return true;
    }
    std::vector<bool> claimed = std::vector<bool>(Station::m_max); // stations of the crossings laid so far

    // Crossing of row corridor i and column corridor j.
    bool station(int32_t i, int32_t j) {
        int32_t st = -1;
        for (size_t k = 0; k < lanes.size(); ++k) {
            if (runAt(k, i) && !platform(true, laneEdge(j, k), centre(i), &st)) return false;
            if (runAt(k, j) && !platform(false, laneEdge(i, k), centre(j), &st)) return false;
        }
        // The station building, on the free land north-west of the
        // crossing beside the outer local platform, becomes the place the
        // station is reached from on foot; it stands far enough west for
        // the town within reach of it to stay on that land.
        const int32_t row = base(i) - 2;
        const int32_t col = std::clamp(base(j) - 2 - kReach, centre(j) - plan.platform / 2 - 1, base(j) - 2);
        const MainCanvas::ActOutcome r = mc.buildStation(row, col);
        if (!r.done) return fail("station building", row, col, r.msg);
        if (StBuild::m_st[r.index] != st) return fail("station building joining another station", row, col);
        ++result.stations;
        town(row, col);
        return true;
    }

    // Houses and offices on the free land within reach of the station
    // building, north of it, with two streets through them. Buildings of
    // the first few levels send out enough travellers to fill the
    // journey tables within a few days.
    static constexpr int32_t kLevels = 4;
    void town(int32_t row, int32_t col) {
        for (int32_t dy = 0; dy <= kReach; ++dy) {
            const int32_t y = row - dy, w = kReach - dy;
            const bool street = dy == 5 || dy == 11;
            for (int32_t x = col - w; x <= col + w; ++x) {
                if (!free(y, x)) continue;
                if (street) {
                    mc.createRoad(y, x);
                    continue;
                }
                const int32_t t = (mc.RND_get(3) == 0 ? Map::kOffice1 : Map::kHouse1) + mc.RND_get(kLevels);
                if (mc.constructBuilding(y, x, t, -1) >= 0) ++result.buildings;
            }
        }
    }
    bool free(int32_t y, int32_t x) const {
        if (!Map::isInside(y, x)) return false;
        const int32_t t = mc.getMapTyp(y, x);
        return t == Map::kRiceField || t == Map::kForest;
    }

    // One shuttle on the track of lane k of corridor c: locals of any speed,
    // expresses of the fastest kinds. It starts on the plain track after one
    // of its platforms, its tail on that platform, heading east or south:
    // the locals after their first, the expresses of a corridor each after
    // another, so that they do not all run together.
    bool train(bool viaduct, int32_t c, size_t k, const std::vector<int32_t>& run) {
        const bool express = k >= 2;
        const int32_t type = express ? 9 + mc.RND_get(3) : 7 + mc.RND_get(5);
        // Long and short trains, the fleet within what a save holds.
        const int32_t left = trainsLeft--;
        const int32_t mean = (kCarBudget - carsBought) / left;
        const int32_t most =
            std::min({maxCars, std::max(1, 2 * mean - 1), kCarBudget - carsBought - (left - 1)});
        const int32_t cars = 1 + mc.RND_get(std::max(1, most));
        const int32_t num = nextTrain++;
        if (!mc.buyTrain_main(type, cars, num)) return fail("train purchase", num, cars);
        carsBought += cars;
        const size_t from = express ? (k - 2) % (run.size() - 1) : 0;
        const int32_t gap = (centre(run[from + 1]) - centre(run[from]) - plan.platform) / 2;
        const int32_t along = (centre(run[from]) + plan.platform - plan.platform / 2 + gap) * ms;
        const int32_t e = laneEdge(c, k) * ms;
        mc.m_sdwa[sdwa::cursorZ] = viaduct ? kViaductZ : kZ;
        mc.m_sdwa[sdwa::cursorRY] = viaduct ? along : e;
        mc.m_sdwa[sdwa::cursorRX] = viaduct ? e : along;
        if (!mc.placeTrain(Train::toIndex(num), viaduct ? 1 : 0, viaduct ? 0 : 1))
            return fail("train placing", num, 0);
        ++result.trains;
        return true;
    }
};

// The acts are paid from a grant that is taken back afterwards: the world
// starts with its own funds whatever the network cost, and no act is
// refused for money in a world that starts poor.
constexpr int64_t kGrant = int64_t{1} << 50;

TestNetworkResult finish(const TestNetworkResult& laid, int64_t funds0, MainCanvas& mc) {
    TestNetworkResult r = laid;
    r.cost = funds0 + kGrant - mc.m_la[la::funds];
    r.segments = Rail::count();
    mc.setFund(funds0);
    return r;
}

} // namespace

TestNetworkResult layTestNetwork(MainCanvas& mc, const std::string& kind) {
    Layer layer(mc);
    const int32_t my = Map::m_my, mx = Map::m_mx;
    const int64_t funds0 = mc.m_la[la::funds];
    if (kind == "small") {
        mc.setFund(funds0 + kGrant);
        LinePlan s;
        s.row = std::min(my / 2 + 12, my - 12);
        s.c0 = mx / 4;
        s.c1 = 3 * mx / 4;
        s.platformMeshes = std::max(
            s.platformMeshes, platformMeshesFor(std::max(s.cars[0], s.cars[1]), mc.m_swa[swa::meshSize]));
        layer.result.ok = layer.line(s);
        return finish(layer.result, funds0, mc);
    }
    if (kind != "large") {
        layer.result.error = "unknown network " + kind;
        return layer.result;
    }
    if (my < 2048 || mx < 2048) {
        layer.result.error = "the large network needs a map of at least 2048 x 2048 meshes";
        return layer.result;
    }
    return layGridNetwork(mc, GridPlan{}.nodes, GridPlan{}.expressLanes);
}

TestNetworkResult layGridNetwork(MainCanvas& mc, int32_t stationsPerSide, int32_t expressLanes) {
    GridPlan plan;
    plan.nodes = stationsPerSide;
    plan.expressLanes = expressLanes;
    GridLayer grid(mc, plan);
    if (!grid.fits()) {
        TestNetworkResult r;
        r.error = "a grid of " + std::to_string(stationsPerSide) + " x " + std::to_string(stationsPerSide) +
                  " stations does not fit the map";
        return r;
    }
    const int64_t funds0 = mc.m_la[la::funds];
    mc.setFund(funds0 + kGrant);
    grid.result.ok = grid.lay();
    return finish(grid.result, funds0, mc);
}
