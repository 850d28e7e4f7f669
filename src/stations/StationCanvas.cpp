// The controller's station acts: station buildings, platforms and yards on
// the map, their costs and book values, and the lookups from a mesh or a
// point to a station.
#include <algorithm>

#include "game/MainCanvas.h"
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
#include "stations/StationActs.h"
#include "stations/StationTrack.h"

namespace {
// These free functions give linkStations plain addresses to store, so the accounts and roads reach
// the station tables through pointers.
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
// The outputs are written only when the result is true; an invalid index leaves them as they were.
bool stBuildMesh(int32_t sb, int32_t* my, int32_t* mx) {
    if (!StBuild::isValid(sb)) return false;
    *my = StBuild::m_my[sb];
    *mx = StBuild::m_mx[sb];
    return true;
}

} // namespace

// --- tables ------------------------------------------------------------------------

void MainCanvas::linkStations() {
    // Only pointers are assigned here, so calling it again after every new game or load is
    // harmless.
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
    // The order matters: the tables' own working data is rebuilt first, then the platform ends,
    // which are derived from the pieces, and last the map indexes, which are derived from pieces
    // and buildings.
    Station::init_ary();
    StBuild::rescan();
    Form::init_ary();
    FoBuild::init_ary();
    StationTrack::renewFormRIRP();
    FoBuild::table().forEachValid([this](int32_t i) {
        const std::vector<int32_t> m = FoBuild::getUseMesh(i);
        // The map index is rewritten from the piece tables, and only on railway meshes. Where two
        // pieces cover one mesh, the one visited last stays.
        for (size_t k = 0; k + 1 < m.size(); k += 2)
            if (getMapTyp(m[k], m[k + 1]) == Map::kRailway) setMapIdx(m[k], m[k + 1], i);
    });
    StBuild::table().forEachValid([this](int32_t i) {
        // A building whose mesh is no longer typed as a station must not overwrite an index that
        // belongs to something else.
        if (getMapTyp(StBuild::m_my[i], StBuild::m_mx[i]) == Map::kStation)
            setMapIdx(StBuild::m_my[i], StBuild::m_mx[i], i);
    });
    linkStations();
}

int32_t MainCanvas::reportStations() {
    return Station::count();
}

void MainCanvas::writeOffStation(int64_t v) {
    // Zero and negative amounts change nothing. A value of 300 lowers the station book by 300 and
    // raises the term's expenses by 300, so the loss shows up in both.
    if (v <= 0) return;
    m_la[la::stationsBook] -= v;
    m_la[la::termExpenses] += v;
}

// --- station buildings -------------------------------------------------------------

// The building steps as the set-up code and the tools call them: no funds
// test, the price paid through the act runner.
namespace {
// The plan is taken by reference because the work may fill in its cost while running; callers that
// start with cost 0 rely on this.
template <class Work> ActResult payAfter(MainCanvas& mc, ActPlan& plan, Work&& work) {
    return mc.runAct(ActMode::Execute, plan, noCheck, std::forward<Work>(work));
}
// The runner wants a result, not an index. Callers with only a yes or no pass 0 or -1 to get the
// same test.
ActResult madeAt(int32_t index) {
    ActResult w;
    w.done = index >= 0;
    w.index = index;
    return w;
}
} // namespace

int32_t MainCanvas::constructStation(bool yard, int32_t my, int32_t mx, int32_t si) {
    ActPlan plan{0, FundsTest::None};
    // The cost starts at 0 and placeStBuild writes the real price into it, land included. The
    // caller gets the building's index, or -1.
    return payAfter(*this, plan,
                    [&] { return madeAt(StationActs::placeStBuild(*this, yard, my, mx, si, &plan.cost)); })
        .index;
}

int32_t MainCanvas::constructStation(bool yard, int32_t my, int32_t mx) {
    // Joins a station on the mesh or touching it, diagonals included; with none, -1 makes
    // placeStBuild open a new station.
    return constructStation(yard, my, mx, searchStIndexNeighbor(my, mx));
}

int32_t MainCanvas::constructStation() {
    return constructStation(false, m_swa[swa::cursorY], m_swa[swa::cursorX]);
}

bool MainCanvas::removeStBuild(int32_t my, int32_t mx) {
    ActPlan plan{StBuild::kRemoveCost, FundsTest::None};
    return payAfter(*this, plan, [&] { return madeAt(StationActs::clearStBuild(*this, my, mx) ? 0 : -1); })
        .done;
}

bool MainCanvas::removeStBuild() {
    return removeStBuild(m_swa[swa::cursorY], m_swa[swa::cursorX]);
}

int32_t MainCanvas::getStIndex(int32_t my, int32_t mx) const {
    // The meaning of the map index depends on the type: on a station mesh it is a building, on a
    // railway mesh a platform piece. A building index that is not valid falls back to a search by
    // position, while a railway with index -1 simply has no platform.
    const int32_t t = getMapTyp(my, mx);
    const int32_t i = getMapIdx(my, mx);
    if (t == Map::kStation) return StBuild::isValid(i) ? StBuild::m_st[i] : StBuild::searchStIndex(my, mx);
    if (t == Map::kRailway && i >= 0) return Form::getSt(FoBuild::getFo(i));
    return -1;
}

int32_t MainCanvas::searchStIndexNeighbor(int32_t my, int32_t mx) const {
    // The mesh itself comes first, then the eight around it row by row, and the first station
    // found wins. With one station at the upper left and another at the right, the upper left is
    // taken.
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
    // The first station mesh decides, even if its index is -1, so callers must check the result
    // for validity.
    for (size_t i = 0; i + 1 < myx.size(); i += 2)
        if (getMapTyp(myx[i], myx[i + 1]) == Map::kStation) return getMapIdx(myx[i], myx[i + 1]);
    return -1;
}

int32_t MainCanvas::searchStationIndex(const std::vector<int32_t>& myx) const {
    const int32_t sb = searchStBuildIndex(myx);
    // A station building takes precedence over a platform when the meshes hold both.
    if (StBuild::isValid(sb)) return StBuild::m_st[sb];
    return Form::getSt(searchFormIndex(myx));
}

int32_t MainCanvas::searchStationIndex(int32_t y, int32_t x) const {
    // y and x are point coordinates here, not meshes; RtoM gives the meshes to look at.
    return searchStationIndex(SubLand::RtoM(y, x));
}

int32_t MainCanvas::searchStationIndex() const {
    return searchStationIndex(m_sdwa[sdwa::cursorRY], m_sdwa[sdwa::cursorRX]);
}

// --- platforms and yards -------------------------------------------------------------

int32_t MainCanvas::constructFoBuild(bool yard, int32_t fz, int32_t fy, int32_t fx, int32_t tz, int32_t ty,
                                     int32_t tx, int32_t si, int32_t fi) {
    ActPlan plan{0, FundsTest::None};
    return payAfter(*this, plan,
                    [&] {
                        return madeAt(StationActs::placeFoBuild(*this, yard, fz, fy, fx, tz, ty, tx, si, fi,
                                                                &plan.cost));
                    })
        .index;
}

int64_t MainCanvas::getCostForm(bool yard, int32_t sz, int32_t sy, int32_t sx, int32_t cy, int32_t cx,
                                int32_t* ri) const {
    // Set before the search, so a caller that gets -1 back also finds -1 here.
    if (ri) *ri = -1;
    // A piece must lie on one segment, so the segments through both points are collected and the
    // first common one that qualifies is used.
    const std::vector<int32_t> atCursor = Rail::getAll_RZYX(sz, cy, cx),
                               atStart = Rail::getAll_RZYX(sz, sy, sx);
    for (int32_t c : atCursor)
        for (int32_t s : atStart) {
            // A segment already carrying a piece cannot take a second one.
            if (c != s || FoBuild::searchIndex_rail(c) >= 0) continue;
            // A Bunki record at either end rules the segment out. Each end is tested at the
            // segment's own height there.
            if (Bunki::searchIndex(Rail::getZ(c, sy, sx), sy, sx) >= 0 ||
                Bunki::searchIndex(Rail::getZ(c, cy, cx), cy, cx) >= 0)
                continue;
            if (ri) *ri = c;
            // Widened to 64 bits before multiplying. A length of 40 costs 4000 as a platform and
            // 40 as a yard.
            const int64_t cost = int64_t{KzJLib::getLength(sz, sy, sx, sz, cy, cx)} * 100;
            return yard ? cost / 100 : cost;
        }
    return -1;
}

int64_t MainCanvas::getCostRForm(int32_t sz, int32_t sy, int32_t sx, int32_t cy, int32_t cx, int32_t* piece,
                                 int32_t* nz) const {
    (void)sz;
    if (piece) *piece = -1;
    // Both ends on one point span no piece, and the search below would otherwise match any piece
    // touching it.
    if (cy == sy && cx == sx) return -1;
    // Pieces are matched by position alone, whatever their height; the height at the cursor is
    // handed back through nz. On failure nz keeps the caller's value.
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
    ActPlan plan{FoBuild::kRemoveCost, FundsTest::None};
    payAfter(*this, plan, [&] {
        StationActs::clearFoBuild(*this, fz, fy, fx, nz, ny, nx);
        return madeAt(0);
    });
}

void MainCanvas::removeFoBuild_setIdx(int32_t my, int32_t mx, int32_t s) {
    // The range is half open and clamped to the map: my = 2 with s = 5 covers rows 0 to 6, never
    // row 7.
    const int32_t y0 = std::max(0, my - s), y1 = std::min(Map::m_my, my + s);
    const int32_t x0 = std::max(0, mx - s), x1 = std::min(Map::m_mx, mx + s);
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x)
            removeFoBuild_setIdx_main(y, x);
}

void MainCanvas::removeFoBuild_setIdx_main(int32_t my, int32_t mx) {
    // Other meshes use the index for records of their own, so only railway meshes are touched. A
    // mesh still covered by another piece takes the first one found, and an uncovered one gets -1.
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
        // Railway meshes without a piece are passed over, so a platform on a later mesh is still
        // found.
        if (getMapTyp(my, mx) != Map::kRailway) continue;
        const int32_t p = getMapIdx(my, mx);
        if (p >= 0) return FoBuild::getFo(p);
    }
    return -1;
}

int32_t MainCanvas::searchFormIndex() const {
    return searchFormIndex(SubLand::RtoM(m_sdwa[sdwa::cursorRY], m_sdwa[sdwa::cursorRX]));
}

// --- the player's acts ---------------------------------------------------------------

int64_t MainCanvas::getCostStation(int32_t my, int32_t mx) const {
    // The quote for the building act: -1 where a station may not stand, otherwise the same sum
    // placeStBuild books, worked out before anything changes.
    const int32_t t = getMapTyp(my, mx);
    const bool offered = t == Map::kCompanyLand || t == Map::kVacantLot || t == Map::kRiceField ||
                         t == Map::kForest || isRoad(t) || isHouse(t) || isOffice(t);
    if (!offered) return -1;
    return StBuild::getCost() + (t == Map::kCompanyLand ? 0 : getLandValue_myx(my, mx));
}

MainCanvas::ActOutcome MainCanvas::buildStation(int32_t my, int32_t mx) {
    return toOutcome(StationActs::buildStation(*this, ActMode::Execute, my, mx));
}

MainCanvas::ActOutcome MainCanvas::demolishStation(int32_t my, int32_t mx) {
    return toOutcome(StationActs::demolishStation(*this, ActMode::Execute, my, mx));
}

MainCanvas::ActOutcome MainCanvas::buildForm(bool yard, int32_t sz, int32_t sy, int32_t sx, int32_t cy,
                                             int32_t cx) {
    return toOutcome(StationActs::buildForm(*this, ActMode::Execute, yard, sz, sy, sx, cy, cx));
}

MainCanvas::ActOutcome MainCanvas::demolishForm(int32_t sz, int32_t sy, int32_t sx, int32_t cy, int32_t cx) {
    return toOutcome(StationActs::demolishForm(*this, ActMode::Execute, sz, sy, sx, cy, cx));
}

MainCanvas::ActOutcome MainCanvas::renameStation(int32_t st, const J_String& name) {
    ActOutcome r;
    r.index = st;
    // A refused name leaves done false, while the index still names the station asked for.
    r.done = Station::setName(st, name);
    return r;
}
