#include "app/TestNetwork.h"

#include <algorithm>
#include <vector>

#include "core/MainCanvas.h"
#include "land/Building.h"
#include "land/Map.h"
#include "rail/Rail.h"
#include "stations/FoBuild.h"
#include "stations/Form.h"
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
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{meshes} * ms / kCarLength, 1, Train::kMaxCompose));
}

struct LineSpec {
    int32_t row = 0, c0 = 0, c1 = 0;
    int32_t platformMeshes = 4;  // platform length, meshes
    int32_t strokes = 1;         // track strokes between the platforms, per track
    int32_t townHalfWidth = 8;   // meshes either side of a station building
    int32_t trainType = 3;
    int32_t cars[2] = {4, 4};    // the trains on track A and track B
};

class Layer {
  public:
    explicit Layer(MainCanvas& mc) : mc(mc), ms(mc.m_swa[6]) {}

    // False with the failed act in result.error.
    bool line(const LineSpec& s) {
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
        for (int32_t c : stCols) town(s.row, c, s.townHalfWidth);
        // One shuttle per track, started in opposite directions mid-line.
        for (int32_t k = 0; k < 2; ++k) {
            const int32_t num = nextTrain++;
            if (!mc.buyTrain_main(s.trainType, s.cars[k], num)) return fail("train purchase", num, s.cars[k]);
            mc.m_sdwa[12] = kZ;
            mc.m_sdwa[13] = ys[k];
            mc.m_sdwa[14] = (s.c0 + s.c1) / 2 * ms;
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
        // Stop and leave on the hour, around the clock. A train records the
        // stops it makes and serves travellers only once that record closes
        // into a daily cycle, which takes departures that come back at the
        // same time of day: fifteen-second stops leave at drifting times and
        // keep the shuttles in test run for ever, and a departure at every
        // slot end repeats daily only when a round trip happens to divide
        // the day. Hourly departures do for any line run within the hour,
        // or two, three, four, six or twelve.
        const int32_t fo = FoBuild::m_fo[r.index];
        int8_t* dd = Form::m_DD.data() + static_cast<ptrdiff_t>(fo) * 144;
        for (int32_t k = 0; k < 144; ++k) dd[k] = k % 6 == 5 ? int8_t{8} : int8_t{0};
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

// The acts are paid from a grant that is taken back afterwards: the world
// starts with its own funds whatever the network cost, and no act is
// refused for money in a world that starts poor.
constexpr int64_t kGrant = int64_t{1} << 50;

TestNetworkResult finish(Layer& layer, int64_t funds0, MainCanvas& mc) {
    TestNetworkResult r = layer.result;
    r.cost = funds0 + kGrant - mc.m_la[1];
    r.segments = Rail::count();
    mc.setFund(funds0);
    return r;
}

}  // namespace

TestNetworkResult layTestNetwork(MainCanvas& mc, const std::string& kind) {
    Layer layer(mc);
    const int32_t my = Map::m_my, mx = Map::m_mx;
    const int64_t funds0 = mc.m_la[1];
    if (kind == "small") {
        mc.setFund(funds0 + kGrant);
        LineSpec s;
        s.row = std::min(my / 2 + 12, my - 12);
        s.c0 = mx / 4;
        s.c1 = 3 * mx / 4;
        s.platformMeshes = std::max(s.platformMeshes, platformMeshesFor(std::max(s.cars[0], s.cars[1]), mc.m_swa[6]));
        layer.result.ok = layer.line(s);
        return finish(layer, funds0, mc);
    }
    if (kind != "large") {
        layer.result.error = "unknown network " + kind;
        return layer.result;
    }
    if (my < 2048 || mx < 2048) {
        layer.result.error = "the large network needs a map of at least 2048 x 2048 meshes";
        return layer.result;
    }
    mc.setFund(funds0 + kGrant);
    // Each line takes two stations and two trains; its track, in two
    // strokes more per track than it has middle strokes, shares the segment
    // table.
    const int32_t lines = std::min(Station::m_max, Train::m_max) / 2;
    constexpr int32_t kPlatform = 21;
    const int32_t maxCars = carsFor(kPlatform, mc.m_swa[6]);
    constexpr int32_t kPitchX = 68, kMargin = 8;
    const int32_t cols = (mx - 2 * kMargin) / kPitchX;
    const int32_t bands = (lines + cols - 1) / cols;
    const int32_t pitchY = (my - 2 * kMargin) / bands;
    const int32_t segmentsPerTrack = Rail::kCap / (2 * lines);
    for (int32_t n = 0; n < lines; ++n) {
        LineSpec s;
        s.row = kMargin + 4 + (n / cols) * pitchY;
        s.c0 = kMargin + (n % cols) * kPitchX;
        s.c1 = s.c0 + kPitchX - 4;
        s.platformMeshes = kPlatform;
        s.strokes = std::max(1, segmentsPerTrack - 2);
        s.townHalfWidth = 10;
        s.trainType = 3 + mc.RND_get(3);
        s.cars[0] = 1 + mc.RND_get(maxCars);
        s.cars[1] = 1 + mc.RND_get(maxCars);
        if (!layer.line(s)) return finish(layer, funds0, mc);
    }
    layer.result.ok = true;
    return finish(layer, funds0, mc);
}
