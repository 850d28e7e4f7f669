// The player's station acts on the act runner.
#include "stations/StationActs.h"

#include "land/Crossing.h"
#include "land/Map.h"
#include "land/RoadExtend.h"
#include "stations/FoBuild.h"
#include "stations/Form.h"
#include "stations/StBuild.h"
#include "stations/Station.h"
#include "stations/StationTrack.h"

namespace StationActs {

namespace {
const char* const kMsgStationFull = "駅数の上限です";

// Returned before the runner is called, so nothing is built or charged and only the cost tells the
// caller why.
ActResult notOffered(int64_t cost) {
    ActResult r;
    r.cost = cost;
    return r;
}
// Index 0 is a valid record, so success is tested with >= 0. A failed placement keeps its -1 as
// the index.
ActResult made(int32_t index) {
    ActResult r;
    r.done = index >= 0;
    r.index = index;
    return r;
}
} // namespace

// The station record is made first because that step can still refuse. Map, road and book changes
// follow only once it has succeeded, so a return of -1 leaves them untouched.
int32_t placeStBuild(MainCanvas& mc, bool yard, int32_t my, int32_t mx, int32_t si, int64_t* price) {
    *price = -1;
    if (my < 0 || mx < 0 || !Map::isInside(my, mx)) return -1;
    const int32_t sb = Station::addStBuild(yard, my, mx, si, mc.getYM());
    if (sb < 0) return -1;
    *price = StBuild::getCost();
    // Read before setMapTyp overwrites it; every later choice about land, buildings and roads
    // depends on what stood here.
    const int32_t old = mc.getMapTyp(my, mx);
    // Other ground is bought along with the building, so its value enters both the land book and
    // the price. With a building cost of 300 000 and land worth 50 000, the price is 350 000; on
    // company land it stays 300 000.
    if (old != Map::kCompanyLand) {
        const int64_t land = mc.getLandValue_myx(my, mx);
        mc.m_la[la::landBook] += land;
        *price += land;
    }
    if (mc.isHouse(old) || mc.isOffice(old)) mc.removeBuildingRecord(my, mx);
    const bool road = mc.isRoad(old);
    if (road) {
        // Crossing and road records are released while the mesh is still typed as road, before the
        // station takes it over.
        if (mc.isRoadCross(old)) Crossing::release(Crossing::searchIndex(my, mx), &mc.m_iaRoadRelink);
        RoadExtend::erase(my, mx);
    }
    mc.setMapTyp(my, mx, Map::kStation, sb);
    // The neighbours are rebuilt only after the mesh has become a station, so the map no longer
    // shows a road here when their shapes and the graph are renewed.
    if (road) {
        // The road around loses this mesh.
        for (int32_t d = 0; d < 4; ++d) {
            const int32_t y = my + MainCanvas::getVY4(d), x = mx + MainCanvas::getVX4(d);
            if (mc.isRoad(mc.getMapTyp(y, x))) mc.createRoad_main(y, x);
        }
        mc.renewRoadGraph(my, mx);
    }
    // Only the building goes to this book. The land was booked above, so the two bookings together
    // equal the price.
    mc.m_la[la::stationsBook] += StBuild::getCost();
    mc.clearGroundID(my, mx);
    RoadExtend::addStBuild(sb, my, mx);
    return sb;
}

bool clearStBuild(MainCanvas& mc, int32_t my, int32_t mx) {
    if (mc.getMapTyp(my, mx) != Map::kStation) return false;
    // The index on the map is trusted only if that record names this very mesh; otherwise the
    // record is searched by position.
    int32_t sb = mc.getMapIdx(my, mx);
    if (!StBuild::isValid(sb) || StBuild::m_my[sb] != my || StBuild::m_mx[sb] != mx)
        sb = StBuild::searchIndex(my, mx);
    if (sb >= 0) {
        // The book value must be read while the record still exists, so the write-off comes before
        // the removal.
        mc.writeOffStation(StBuild::getValue(sb, mc.getYM()));
        // Removing the station's last part also lets its travellers go
        // (Station::remove tells them).
        Station::removeStBuild(my, mx);
        RoadExtend::removeStBuild(sb);
    }
    mc.setMapTyp(my, mx, Map::kCompanyLand);
    mc.clearGroundID(my, mx);
    return true;
}

int32_t placeFoBuild(MainCanvas& mc, bool yard, int32_t fz, int32_t fy, int32_t fx, int32_t tz, int32_t ty,
                     int32_t tx, int32_t si, int32_t fi, int64_t* price) {
    *price = -1;
    const int32_t piece = StationTrack::addFoBuild(yard, fz, fy, fx, tz, ty, tx, si, fi, mc.getYM());
    if (piece < 0) return -1;
    // Only the track's own land takes the piece: a road, a building or a
    // station building beside the track keeps its record.
    const std::vector<int32_t> m = FoBuild::getUseMesh(piece);
    // The list is flat, y then x: {4, 7, 4, 8} means meshes (4, 7) and (4, 8). A cutting that
    // takes a piece becomes railway.
    for (size_t i = 0; i + 1 < m.size(); i += 2) {
        const int32_t t = mc.getMapTyp(m[i], m[i + 1]);
        if (t == Map::kRailway || t == Map::kCutting) mc.setMapTyp(m[i], m[i + 1], Map::kRailway, piece);
    }
    *price = FoBuild::getCost(piece);
    mc.m_la[la::stationsBook] += *price;
    return piece;
}

void clearFoBuild(MainCanvas& mc, int32_t fz, int32_t fy, int32_t fx, int32_t nz, int32_t ny, int32_t nx) {
    const int32_t ms = mc.m_swa[swa::meshSize] > 0 ? mc.m_swa[swa::meshSize] : 1;
    const int32_t piece = FoBuild::searchIndex(fz, fy, fx, nz, ny, nx);
    const int32_t fo = piece >= 0 ? FoBuild::m_fo[piece] : -1;
    const int32_t ym = mc.getYM();
    // Value is compared for the whole platform, since removing a middle piece takes all of it. If
    // 900 falls to 600, 300 is written off; if the platform is gone, the full 900 is.
    const int64_t before = fo >= 0 ? FoBuild::getValue_fi(fo, ym) : 0;
    // The platform's length, turned into meshes and rounded up past the end, is the reach of the
    // index refresh: length 250 with mesh size 100 gives 3. The refresh runs around both points.
    const int32_t l = StationTrack::removeFoBuild(fz, fy, fx, nz, ny, nx) / ms + 1;
    if (fo >= 0) mc.writeOffStation(before - (Form::isValid(fo) ? FoBuild::getValue_fi(fo, ym) : 0));
    mc.removeFoBuild_setIdx(fy / ms, fx / ms, l);
    mc.removeFoBuild_setIdx(ny / ms, nx / ms, l);
    if (Station::links.trainsOffAt) {
        Station::links.trainsOffAt(fz, fy, fx);
        Station::links.trainsOffAt(nz, ny, nx);
    }
}

ActResult buildStation(MainCanvas& mc, ActMode mode, int32_t my, int32_t mx) {
    // This cost is the quote. The work captures plan by reference and replaces it with the price
    // actually booked.
    ActPlan plan{mc.getCostStation(my, mx), FundsTest::Construction};
    if (plan.cost < 0) return notOffered(plan.cost);
    auto work = [&] {
        int64_t price = 0;
        ActResult w = made(placeStBuild(mc, false, my, mx, mc.searchStIndexNeighbor(my, mx), &price));
        if (!w.done) {
            w.message = J_String::lit(kMsgStationFull);
            return w;
        }
        plan.cost = price; // the land as valued with the station on it
        return w;
    };
    return mc.runAct(mode, plan, noCheck, work);
}

ActResult demolishStation(MainCanvas& mc, ActMode mode, int32_t my, int32_t mx) {
    if (mc.getMapTyp(my, mx) != Map::kStation) return notOffered(0);
    auto work = [&] {
        ActResult w;
        w.done = clearStBuild(mc, my, mx);
        return w;
    };
    return mc.runAct(mode, ActPlan{StBuild::kRemoveCost, FundsTest::None}, noCheck, work);
}

ActResult buildForm(MainCanvas& mc, ActMode mode, bool yard, int32_t sz, int32_t sy, int32_t sx, int32_t cy,
                    int32_t cx) {
    ActPlan plan{mc.getCostForm(yard, sz, sy, sx, cy, cx, nullptr), FundsTest::Construction};
    // Zero is refused as well as -1: a start and cursor on the same point can give a piece of
    // length 0.
    if (plan.cost <= 0) return notOffered(plan.cost);
    auto work = [&] {
        int64_t price = 0;
        ActResult w = made(placeFoBuild(mc, yard, sz, sy, sx, sz, cy, cx, -1, -1, &price));
        if (!w.done) {
            w.message = J_String::lit(kMsgStationFull);
            return w;
        }
        plan.cost = price; // the piece as built
        return w;
    };
    return mc.runAct(mode, plan, noCheck, work);
}

ActResult demolishForm(MainCanvas& mc, ActMode mode, int32_t sz, int32_t sy, int32_t sx, int32_t cy,
                       int32_t cx) {
    int32_t piece = -1, nz = 0;
    // The cursor has no height of its own, so the lookup also returns the piece's height there in
    // nz, which the removal needs to find the piece.
    const int64_t cost = mc.getCostRForm(sz, sy, sx, cy, cx, &piece, &nz);
    if (cost <= 0) return notOffered(cost);
    auto work = [&] {
        clearFoBuild(mc, sz, sy, sx, nz, cy, cx);
        ActResult w;
        w.done = true;
        // The index the piece had; its slot has already been freed by now.
        w.index = piece;
        return w;
    };
    return mc.runAct(mode, ActPlan{cost, FundsTest::None}, noCheck, work);
}

} // namespace StationActs
