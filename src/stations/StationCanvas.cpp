// The controller's station acts: station buildings, platforms and yards on
// the map, their costs and book values, and the lookups from a mesh or a
// point to a station.
#include <algorithm>

#include "core/MainCanvas.h"
#include "land/Building.h"
#include "land/Crossing.h"
#include "land/Map.h"
#include "land/RoadExtend.h"
#include "land/SubLand.h"
#include "rail/Bunki.h"
#include "rail/Rail.h"
#include "runtime/KzJLib.h"
#include "stations/FoBuild.h"
#include "stations/Form.h"
#include "stations/StBuild.h"
#include "stations/Station.h"
#include "stations/StationTrack.h"

namespace {
int32_t countNoYard() {
    return Station::countNoYard();
}
int32_t countYard() {
    return Station::countYard();
}
int32_t countStBuild() {
    return StBuild::count();
}
int64_t sumStationValue(int32_t ym) {
    return Station::sumValue(ym);
}
void rollStationCounts() {
    Station::rollCounts();
}
bool stBuildMesh(int32_t sb, int32_t* my, int32_t* mx) {
    if (!StBuild::isValid(sb)) return false;
    *my = StBuild::m_my[sb];
    *mx = StBuild::m_mx[sb];
    return true;
}

} // namespace

// --- tables ------------------------------------------------------------------------

void MainCanvas::linkStations() {
    StationTrack::link(this);
    m_accountLinks.countNoYard = &countNoYard;
    m_accountLinks.countYard = &countYard;
    m_accountLinks.countStBuild = &countStBuild;
    m_accountLinks.sumStationValue = &sumStationValue;
    m_accountLinks.rollStationCounts = &rollStationCounts;
    m_roadLinks.stBuildMesh = &stBuildMesh;
}

void MainCanvas::clearStationTables() {
    Station::clear();
    StBuild::clear();
    Form::clear();
    FoBuild::clear();
    Building::clear();
    linkStations();
}

void MainCanvas::renewStationsAfterLoad() {
    Station::init_ary();
    StBuild::rescan();
    Form::init_ary();
    FoBuild::init_ary();
    StationTrack::renewFormRIRP();
    FoBuild::table().forEachValid([this](int32_t i) {
        const std::vector<int32_t> m = FoBuild::getUseMesh(i);
        for (size_t k = 0; k + 1 < m.size(); k += 2)
            if (getMapTyp(m[k], m[k + 1]) == Map::kRailway) setMapIdx(m[k], m[k + 1], i);
    });
    StBuild::table().forEachValid([this](int32_t i) {
        if (getMapTyp(StBuild::m_my[i], StBuild::m_mx[i]) == Map::kStation)
            setMapIdx(StBuild::m_my[i], StBuild::m_mx[i], i);
    });
    linkStations();
}

int32_t MainCanvas::reportStations() {
    return Station::count();
}

void MainCanvas::writeOffStation(int64_t v) {
    if (v <= 0) return;
    m_la[5] -= v;
    m_la[12] += v;
}

// --- station buildings -------------------------------------------------------------

int32_t MainCanvas::constructStation(bool yard, int32_t my, int32_t mx, int32_t si) {
    if (my < 0 || mx < 0 || !Map::isInside(my, mx)) return -1;
    const int32_t sb = Station::addStBuild(yard, my, mx, si, getYM());
    if (sb < 0) return -1;
    const int32_t old = getMapTyp(my, mx);
    if (old != Map::kCompanyLand) buyAssetsL(getLandValue_myx(my, mx));
    if (isHouse(old) || isOffice(old)) removeBuildingRecord(my, mx);
    const bool road = isRoad(old);
    if (road) {
        if (isRoadCross(old)) Crossing::release(Crossing::searchIndex(my, mx), &m_iaRoadRelink);
        RoadExtend::erase(my, mx);
    }
    setMapTyp(my, mx, Map::kStation, sb);
    if (road) {
        // The road around loses this mesh.
        for (int32_t d = 0; d < 4; ++d) {
            const int32_t y = my + getVY4(d), x = mx + getVX4(d);
            if (isRoad(getMapTyp(y, x))) createRoad_main(y, x);
        }
        renewRoadGraph(my, mx);
    }
    m_la[5] += StBuild::getCost();
    addFund(-StBuild::getCost());
    clearGroundID(my, mx);
    RoadExtend::addStBuild(sb, my, mx);
    return sb;
}

int32_t MainCanvas::constructStation(bool yard, int32_t my, int32_t mx) {
    return constructStation(yard, my, mx, searchStIndexNeighbor(my, mx));
}

int32_t MainCanvas::constructStation() {
    return constructStation(false, m_swa[4], m_swa[5]);
}

bool MainCanvas::removeStBuild(int32_t my, int32_t mx) {
    if (getMapTyp(my, mx) != Map::kStation) return false;
    int32_t sb = getMapIdx(my, mx);
    if (!StBuild::isValid(sb) || StBuild::m_my[sb] != my || StBuild::m_mx[sb] != mx)
        sb = StBuild::searchIndex(my, mx);
    if (sb >= 0) {
        writeOffStation(StBuild::getValue(sb, getYM()));
        // Removing the station's last part also lets its travellers go
        // (Station::remove tells them).
        Station::removeStBuild(my, mx);
        RoadExtend::removeStBuild(sb);
    }
    setMapTyp(my, mx, Map::kCompanyLand);
    addFund(-StBuild::kRemoveCost);
    clearGroundID(my, mx);
    return true;
}

bool MainCanvas::removeStBuild() {
    return removeStBuild(m_swa[4], m_swa[5]);
}

int32_t MainCanvas::getStIndex(int32_t my, int32_t mx) const {
    const int32_t t = getMapTyp(my, mx);
    const int32_t i = getMapIdx(my, mx);
    if (t == Map::kStation) return StBuild::isValid(i) ? StBuild::m_st[i] : StBuild::searchStIndex(my, mx);
    if (t == Map::kRailway && i >= 0) return Form::getSt(FoBuild::getFo(i));
    return -1;
}

int32_t MainCanvas::searchStIndexNeighbor(int32_t my, int32_t mx) const {
    static constexpr int32_t kAround[9][2] = {{0, 0}, {-1, -1}, {-1, 0}, {-1, 1}, {0, -1},
                                              {0, 1}, {1, -1},  {1, 0},  {1, 1}};
    for (const auto& d : kAround) {
        const int32_t st = getStIndex(my + d[0], mx + d[1]);
        if (st >= 0) return st;
    }
    return -1;
}

J_String MainCanvas::getStationName(int32_t my, int32_t mx) const {
    return Station::getName(getStIndex(my, mx));
}

int32_t MainCanvas::searchStBuildIndex(const std::vector<int32_t>& myx) const {
    for (size_t i = 0; i + 1 < myx.size(); i += 2)
        if (getMapTyp(myx[i], myx[i + 1]) == Map::kStation) return getMapIdx(myx[i], myx[i + 1]);
    return -1;
}

int32_t MainCanvas::searchStationIndex(const std::vector<int32_t>& myx) const {
    const int32_t sb = searchStBuildIndex(myx);
    if (StBuild::isValid(sb)) return StBuild::m_st[sb];
    return Form::getSt(searchFormIndex(myx));
}

int32_t MainCanvas::searchStationIndex(int32_t y, int32_t x) const {
    return searchStationIndex(SubLand::RtoM(y, x));
}

int32_t MainCanvas::searchStationIndex() const {
    return searchStationIndex(m_sdwa[13], m_sdwa[14]);
}

// --- platforms and yards -------------------------------------------------------------

int32_t MainCanvas::constructFoBuild(bool yard, int32_t fz, int32_t fy, int32_t fx, int32_t tz, int32_t ty,
                                     int32_t tx, int32_t si, int32_t fi) {
    const int32_t piece = StationTrack::addFoBuild(yard, fz, fy, fx, tz, ty, tx, si, fi, getYM());
    if (piece < 0) return -1;
    // Only the track's own land takes the piece: a road, a building or a
    // station building beside the track keeps its record.
    const std::vector<int32_t> m = FoBuild::getUseMesh(piece);
    for (size_t i = 0; i + 1 < m.size(); i += 2) {
        const int32_t t = getMapTyp(m[i], m[i + 1]);
        if (t == Map::kRailway || t == Map::kCutting) setMapTyp(m[i], m[i + 1], Map::kRailway, piece);
    }
    const int64_t cost = FoBuild::getCost(piece);
    m_la[5] += cost;
    addFund(-cost);
    return piece;
}

int64_t MainCanvas::getCostForm(bool yard, int32_t sz, int32_t sy, int32_t sx, int32_t cy, int32_t cx,
                                int32_t* ri) const {
    if (ri) *ri = -1;
    const std::vector<int32_t> atCursor = Rail::getAll_RZYX(sz, cy, cx),
                               atStart = Rail::getAll_RZYX(sz, sy, sx);
    for (int32_t c : atCursor)
        for (int32_t s : atStart) {
            if (c != s || FoBuild::searchIndex_rail(c) >= 0) continue;
            if (Bunki::searchIndex(Rail::getZ(c, sy, sx), sy, sx) >= 0 ||
                Bunki::searchIndex(Rail::getZ(c, cy, cx), cy, cx) >= 0)
                continue;
            if (ri) *ri = c;
            const int64_t cost = int64_t{KzJLib::getLength(sz, sy, sx, sz, cy, cx)} * 100;
            return yard ? cost / 100 : cost;
        }
    return -1;
}

int64_t MainCanvas::getCostRForm(int32_t sz, int32_t sy, int32_t sx, int32_t cy, int32_t cx, int32_t* piece,
                                 int32_t* nz) const {
    (void)sz;
    if (piece) *piece = -1;
    if (cy == sy && cx == sx) return -1;
    const std::vector<int32_t> atCursor = FoBuild::getAll_RYX(cy, cx), atStart = FoBuild::getAll_RYX(sy, sx);
    for (int32_t c : atCursor)
        if (std::find(atStart.begin(), atStart.end(), c) != atStart.end()) {
            if (piece) *piece = c;
            if (nz) *nz = FoBuild::getZ(c, cy, cx);
            return FoBuild::kRemoveCost;
        }
    return -1;
}

void MainCanvas::removeFoBuild(int32_t fz, int32_t fy, int32_t fx, int32_t nz, int32_t ny, int32_t nx) {
    const int32_t ms = m_swa[6] > 0 ? m_swa[6] : 1;
    const int32_t piece = FoBuild::searchIndex(fz, fy, fx, nz, ny, nx);
    const int32_t fo = piece >= 0 ? FoBuild::m_fo[piece] : -1;
    const int32_t ym = getYM();
    const int64_t before = fo >= 0 ? FoBuild::getValue_fi(fo, ym) : 0;
    const int32_t l = StationTrack::removeFoBuild(fz, fy, fx, nz, ny, nx) / ms + 1;
    if (fo >= 0) writeOffStation(before - (Form::isValid(fo) ? FoBuild::getValue_fi(fo, ym) : 0));
    removeFoBuild_setIdx(fy / ms, fx / ms, l);
    removeFoBuild_setIdx(ny / ms, nx / ms, l);
    addFund(-FoBuild::kRemoveCost);
    if (Station::links.trainsOffAt) {
        Station::links.trainsOffAt(fz, fy, fx);
        Station::links.trainsOffAt(nz, ny, nx);
    }
}

void MainCanvas::removeFoBuild_setIdx(int32_t my, int32_t mx, int32_t s) {
    const int32_t y0 = std::max(0, my - s), y1 = std::min(Map::m_my, my + s);
    const int32_t x0 = std::max(0, mx - s), x1 = std::min(Map::m_mx, mx + s);
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x)
            removeFoBuild_setIdx_main(y, x);
}

void MainCanvas::removeFoBuild_setIdx_main(int32_t my, int32_t mx) {
    if (getMapTyp(my, mx) != Map::kRailway) return;
    const std::vector<int32_t> p = FoBuild::getAllM_main(my, mx, 0, 32767);
    setMapIdx(my, mx, p.empty() ? -1 : p[0]);
}

std::vector<int32_t> MainCanvas::searchFormIndex(int32_t y, int32_t x) const {
    return Form::searchIndex(y, x);
}

int32_t MainCanvas::searchFormIndex(const std::vector<int32_t>& myx) const {
    for (size_t i = 0; i + 1 < myx.size(); i += 2) {
        const int32_t my = myx[i], mx = myx[i + 1];
        if (getMapTyp(my, mx) != Map::kRailway) continue;
        const int32_t p = getMapIdx(my, mx);
        if (p >= 0) return FoBuild::getFo(p);
    }
    return -1;
}

int32_t MainCanvas::searchFormIndex() const {
    return searchFormIndex(SubLand::RtoM(m_sdwa[13], m_sdwa[14]));
}

// --- the player's acts ---------------------------------------------------------------

int64_t MainCanvas::getCostStation(int32_t my, int32_t mx) const {
    const int32_t t = getMapTyp(my, mx);
    const bool offered = t == Map::kCompanyLand || t == Map::kVacantLot || t == Map::kRiceField ||
                         t == Map::kForest || isRoad(t) || isHouse(t) || isOffice(t);
    if (!offered) return -1;
    return StBuild::getCost() + (t == Map::kCompanyLand ? 0 : getLandValue_myx(my, mx));
}

MainCanvas::ActOutcome MainCanvas::buildStation(int32_t my, int32_t mx) {
    ActOutcome r;
    r.cost = getCostStation(my, mx);
    if (r.cost < 0) return r;
    if (!checkCost(r.cost)) {
        r.msg = J_String::lit("資金が足りません");
        return r;
    }
    const int32_t si = searchStIndexNeighbor(my, mx);
    const int32_t sb = constructStation(false, my, mx, si);
    if (sb < 0) {
        r.msg = J_String::lit("駅数の上限です");
        putMsg(r.msg, 2000);
        return r;
    }
    r.done = true;
    r.index = sb;
    return r;
}

MainCanvas::ActOutcome MainCanvas::demolishStation(int32_t my, int32_t mx) {
    ActOutcome r;
    if (getMapTyp(my, mx) != Map::kStation) return r;
    r.cost = StBuild::kRemoveCost;
    r.done = removeStBuild(my, mx);
    return r;
}

MainCanvas::ActOutcome MainCanvas::buildForm(bool yard, int32_t sz, int32_t sy, int32_t sx, int32_t cy,
                                             int32_t cx) {
    ActOutcome r;
    r.cost = getCostForm(yard, sz, sy, sx, cy, cx, nullptr);
    if (r.cost <= 0) return r;
    if (!checkCost(r.cost)) {
        r.msg = J_String::lit("資金が足りません");
        return r;
    }
    const int32_t piece = constructFoBuild(yard, sz, sy, sx, sz, cy, cx);
    if (piece < 0) {
        r.msg = J_String::lit("駅数の上限です");
        putMsg(r.msg, 2000);
        return r;
    }
    r.done = true;
    r.index = piece;
    return r;
}

MainCanvas::ActOutcome MainCanvas::demolishForm(int32_t sz, int32_t sy, int32_t sx, int32_t cy, int32_t cx) {
    ActOutcome r;
    int32_t piece = -1, nz = 0;
    r.cost = getCostRForm(sz, sy, sx, cy, cx, &piece, &nz);
    if (r.cost <= 0) return r;
    removeFoBuild(sz, sy, sx, nz, cy, cx);
    r.done = true;
    r.index = piece;
    return r;
}

MainCanvas::ActOutcome MainCanvas::renameStation(int32_t st, const J_String& name) {
    ActOutcome r;
    r.index = st;
    r.done = Station::setName(st, name);
    return r;
}
