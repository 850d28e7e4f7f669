/*
 * Holds the stations and ties buildings and platform pieces to them. Adding either one without
 * naming a station finds or creates one; removing one may lead to changeStation, which moves the
 * station to a remaining building or piece, or frees it when neither is left. Names are 18-byte
 * fields, and storing and searching cut them in the same way. Yards share the table, marked by a
 * negative m_PLM, and radius queries skip them. Those queries use a cell grid while a ListBatch is
 * held, so stations must not be added, moved or removed during one.
 */
#include "stations/Station.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "game/Sub.h"
#include "land/Map.h"
#include "land/SubLand.h"
#include "stations/FoBuild.h"
#include "stations/Form.h"
#include "stations/StBuild.h"

std::vector<int16_t> Station::m_y, Station::m_x;
std::vector<int32_t> Station::m_PDH, Station::m_PDO, Station::m_PLM, Station::m_PTM;
std::vector<int8_t> Station::m_sName;
std::vector<WaitingRide> Station::m_wrT;
Station::Links Station::links;

namespace {
// Read as eight rows of eight, north to south and each west to east; setNameAuto picks the entry
// by map area.
const char* const kPlaceName[64] = {
    "坂戸", "桶川", "上尾", "蓮田", "久喜",   "春日部", "野田",   "つくば", "高麗川", "狭山",   "川越",
    "大宮", "岩槻", "越谷", "三郷", "守谷",   "飯能",   "入間",   "志木",   "与野",   "浦和",   "草加",
    "八潮", "流山", "羽村", "所沢", "朝霞",   "戸田",   "川口",   "竹ノ塚", "流山",   "柏",     "拝島",
    "村山", "練馬", "板橋", "赤羽", "千住",   "松戸",   "鎌ヶ谷", "立川",   "国分寺", "三鷹",   "中野",
    "池袋", "上野", "市川", "船橋", "日野",   "府中",   "調布",   "代々木", "新宿",   "日本橋", "亀戸",
    "葛西", "多摩", "稲城", "狛江", "世田谷", "渋谷",   "品川",   "木場",   "浦安",
};
// Entries 0 to 4 go before the place name and 5 to 7 after it; setNameAuto relies on this split.
const char* const kPlaceAdd[8] = {"新", "上", "中", "下", "武蔵", "本町", "公園", "台"};

// The name as the 18-byte field would hold it.
void toField(const J_String& s, int8_t out[Station::kNameBytes]) {
    // The zero fill matters: searchIndex_Name compares all 18 bytes, so whatever follows a short
    // name must be the same each time. A 20-byte name is cut to at most 18 bytes without splitting
    // a character.
    int8_t buf[Station::kNameBytes + 1] = {};
    const std::vector<int8_t>& b = s.getBytes();
    const size_t n = J_String::wholeCharBytes(b.data(), b.size(), Station::kNameBytes);
    std::memcpy(buf, b.data(), n);
    std::memcpy(out, buf, Station::kNameBytes);
}
} // namespace

RecordTable& Station::table() {
    static RecordTable t = [] {
        RecordTable r(m_y, 1, 0, RecordTable::FreeRule::Equals, int16_t{-1}, int16_t{-1}, m_max);
        r.column(m_x).column(m_PDH).column(m_PDO).column(m_PLM).column(m_PTM);
        r.column(m_sName, kNameBytes, int8_t{0}).column(m_wrT, 1, WaitingRide{});
        return r;
    }();
    return t;
}

void Station::clear() {
    table().resize(0);
}

void Station::init_ary() {
    // Waiting lists start out empty here, with one entry for each station row.
    m_wrT.assign(m_y.size(), WaitingRide{});
    table().rescan();
}

int32_t Station::countYard() {
    int32_t c = 0;
    table().forEachValid([&c](int32_t i) { c += m_PLM[i] < 0; });
    return c;
}

int32_t Station::countNoYard() {
    return count() - countYard();
}

int32_t Station::add(bool yard, int32_t y, int32_t x) {
    if (table().lowestFree() >= m_max) return -1;
    const int32_t old = searchIndex_myx(y, x);
    // A mesh holds one station, so the existing one is returned as it is, even if its yard state
    // differs from the one asked for.
    if (old >= 0) return old;
    const int32_t n = table().allocate();
    if (n < 0) return -1;
    m_y[n] = static_cast<int16_t>(y);
    m_x[n] = static_cast<int16_t>(x);
    m_PDH[n] = yard ? 0 : 100;
    m_PDO[n] = 0;
    // The -1 marks a yard and has to be set before setNameAuto, which asks isYard whether to add
    // the yard suffix.
    m_PLM[n] = yard ? -1 : 0;
    m_PTM[n] = 0;
    m_wrT[n].clearTraveler();
    setNameAuto(n, y, x);
    return n;
}

void Station::remove(int32_t n) {
    if (!isValid(n)) return;
    // The hook is called while the row is still valid, so listeners can look the station up.
    if (links.stationRemoved) links.stationRemoved(n);
    table().remove(n);
    std::fill_n(m_sName.begin() + static_cast<ptrdiff_t>(n) * kNameBytes, kNameBytes, int8_t{0});
    m_sName[static_cast<size_t>(n) * kNameBytes] = ' ';
    m_wrT[n].clearTraveler();
}

int32_t Station::addStBuild(bool yard, int32_t my, int32_t mx, int32_t st, int32_t gym) {
    if (st < 0) st = add(yard, my, mx);
    if (!isValid(st)) return -1;
    const int32_t sb = StBuild::add(my, mx, st, gym);
    if (sb < 0) return -1;
    // A station stays put while one of its own buildings stands on its mesh; otherwise it moves to
    // the new one. A station founded by a platform at (10, 10) thus moves to its first building at
    // (11, 10), and a second building no longer shifts it. The test has to follow StBuild::add so
    // that the new building counts.
    if (StBuild::searchStIndex(m_y[st], m_x[st]) != st) {
        m_y[st] = static_cast<int16_t>(my);
        m_x[st] = static_cast<int16_t>(mx);
    }
    return sb;
}

int32_t Station::removeStBuild(int32_t my, int32_t mx) {
    const int32_t sb = StBuild::searchIndex(my, mx);
    if (sb < 0) return -1;
    const int32_t st = StBuild::m_st[sb];
    StBuild::remove(sb);
    // Only losing the building on the station's own mesh makes it look for a new place. The
    // station was read above because the row is free by now.
    if (isValid(st) && m_y[st] == my && m_x[st] == mx) changeStation(st);
    return sb;
}

int32_t Station::addFoBuild(bool yard, int32_t ri, int32_t fz, int32_t fy, int32_t fx, int32_t tz, int32_t ty,
                            int32_t tx, int32_t si, int32_t fi, int32_t gym) {
    // A duplicate piece is refused before anything is created for it.
    if (FoBuild::isDuplicate(ri, fy, fx, ty, tx)) return -1;
    if (si < 0) si = getStIndexNeighbor(yard, fz, fy, fx, tz, ty, tx);
    if (!isValid(si)) return -1;
    return Form::addFoBuild(yard, si, fi, ri, fz, fy, fx, tz, ty, tx, gym);
}

int32_t Station::findNeighbor(int32_t fy, int32_t fx, int32_t ty, int32_t tx) {
    // The list is flat, y then x, so the loop steps by two. The first mesh that leads to a station
    // decides.
    const std::vector<int32_t> around = SubLand::extendMesh9(SubLand::getUseMeshRail(fy, fx, ty, tx, 19));
    for (size_t i = 0; i + 1 < around.size(); i += 2) {
        const int32_t st = searchStIndex_myx(around[i], around[i + 1]);
        if (st >= 0) return st;
    }
    return -1;
}

int32_t Station::getStIndexNeighbor(bool yard, int32_t, int32_t fy, int32_t fx, int32_t, int32_t ty,
                                    int32_t tx) {
    const int32_t st = findNeighbor(fy, fx, ty, tx);
    if (st >= 0) return st;
    const int32_t ms = Map::m_ms > 0 ? Map::m_ms : 1;
    // With no neighbour, the station is founded on the mesh under the piece's midpoint: with ms
    // 20, fy 30 and ty 50 give 40 / 20 = mesh row 2.
    return add(yard, ((fy + ty) / 2) / ms, ((fx + tx) / 2) / ms);
}

// Buildings take precedence over platform pieces as the station's place, and a station with
// neither is removed. The caller must therefore take the building or piece out of its table first,
// or it would be found again.
void Station::changeStation(int32_t n) {
    if (!isValid(n)) return;
    const int32_t sb = StBuild::searchStation(n);
    if (sb >= 0) {
        m_y[n] = StBuild::m_my[sb];
        m_x[n] = StBuild::m_mx[sb];
        return;
    }
    const std::vector<int32_t> pieces = Form::searchFoBuild_Station(n);
    if (!pieces.empty()) {
        const double ms = Map::m_ms > 0 ? Map::m_ms : 1;
        m_y[n] = static_cast<int16_t>(FoBuild::getCY(pieces[0]) / ms);
        m_x[n] = static_cast<int16_t>(FoBuild::getCX(pieces[0]) / ms);
        return;
    }
    remove(n);
}

void Station::checkStation(int32_t n) {
    if (!isValid(n)) return;
    const int32_t first = searchIndex_myx(m_y[n], m_x[n]);
    // When a lower-numbered station holds the same mesh, n is left as it is.
    if (first >= 0 && first < n) return;
    changeStation(n);
}

int32_t Station::remove_rail(int32_t ri) {
    const int32_t st = Form::remove_rail(ri);
    // If no piece lay on the rail, st is -1 and checkStation returns at once.
    checkStation(st);
    return st;
}

int32_t Station::removeFoBuild(int32_t fz, int32_t fy, int32_t fx, int32_t tz, int32_t ty, int32_t tx) {
    // The station is that of the piece itself; a building touching the
    // point could belong to a neighbour.
    const int32_t piece = FoBuild::searchIndex(fz, fy, fx, tz, ty, tx);
    // This lookup has to precede the removal, which may free the platform and with it the link to
    // the station. Without an exact piece, the station is sought at the from-point.
    const int32_t st = piece >= 0 ? Form::getSt(FoBuild::m_fo[piece]) : searchStIndex(fz, fy, fx);
    const int32_t r = Form::removeFoBuild(fz, fy, fx, tz, ty, tx);
    checkStation(st);
    return r;
}

// --- names ----------------------------------------------------------------------

const J_String& Station::placeName(int32_t i) {
    return J_String::lit(kPlaceName[i & 63]);
}
const J_String& Station::placeAdd(int32_t i) {
    return J_String::lit(kPlaceAdd[i & 7]);
}

J_String Station::getName(int32_t n) {
    if (!isValid(n)) return J_String("----");
    return J_String(m_sName.data(), m_sName.size(), n * kNameBytes, kNameBytes);
}

J_String Station::getName_Form(int32_t fi) {
    return getName(Form::getSt(fi));
}

// dst19 must have room for 19 bytes, the 18 of the field and a closing zero; it isn't written when
// n is invalid.
bool Station::getNamecp(int32_t n, int8_t* dst19) {
    if (!isValid(n)) return false;
    std::memcpy(dst19, m_sName.data() + static_cast<size_t>(n) * kNameBytes, kNameBytes);
    dst19[kNameBytes] = 0;
    return true;
}

bool Station::setName(int32_t n, const J_String& s) {
    if (!isValid(n)) return false;
    toField(s, m_sName.data() + static_cast<size_t>(n) * kNameBytes);
    return true;
}

bool Station::nameTaken(const J_String& s) {
    return searchIndex_Name(s) >= 0;
}

void Station::setNameAuto(int32_t n, int32_t y, int32_t x) {
    if (!isValid(n)) return;
    const int32_t my = Map::m_my > 0 ? Map::m_my : 1, mx = Map::m_mx > 0 ? Map::m_mx : 1;
    // The map is split into 8 x 8 areas, and the row is flipped because y grows northward. On a
    // 400 x 400 map, y 390 and x 60 give r 7 and c 1, so the place is entry 0 * 8 + 1 = 1.
    const int32_t r = std::clamp((y * 8) / my, 0, 7), c = std::clamp((x * 8) / mx, 0, 7);
    const J_String& place = placeName((7 - r) * 8 + c);

    J_String cand = place;
    // Only this first candidate carries the yard suffix; the fallbacks below leave it out.
    if (isYard(n)) cand += J_String::lit("操車場");
    if (!nameTaken(cand)) {
        setName(n, cand);
        return;
    }
    // Offsets from the centre of the area. In the same example dy is 390 - 350 - 25 = 15 and dx is
    // 60 - 50 - 25 = -15; a tie goes to east or west, so the prefix is west.
    const int32_t dy = y - (r * my) / 8 - my / 16, dx = x - (c * mx) / 8 - mx / 16;
    const char* dir = std::abs(dy) > std::abs(dx) ? (dy > 0 ? "北" : "南") : (dx > 0 ? "東" : "西");
    cand = J_String::lit(dir);
    cand += place;
    if (!nameTaken(cand)) {
        setName(n, cand);
        return;
    }
    for (int32_t a : Sub::RND_getAry(8)) {
        if (a < 5) {
            cand = placeAdd(a);
            cand += place;
        } else {
            cand = place;
            cand += placeAdd(a);
        }
        if (!nameTaken(cand)) {
            setName(n, cand);
            return;
        }
    }
    // At most 1000 stations exist, so a free number is found.
    for (int32_t k = 1;; ++k) {
        cand = place;
        cand += k;
        cand += J_String::lit("丁目");
        if (!nameTaken(cand)) {
            setName(n, cand);
            return;
        }
    }
}

// --- lookups ------------------------------------------------------------------

int32_t Station::searchIndex_myx(int32_t my, int32_t mx) {
    const int32_t s = size();
    // Free rows have m_y -1 and are passed over, so even a search for row -1 can't hit one.
    for (int32_t i = 0; i < s; ++i)
        if (m_y[i] != -1 && m_y[i] == my && m_x[i] == mx) return i;
    return -1;
}

int32_t Station::searchIndex_Name(const J_String& s) {
    int8_t f[kNameBytes];
    // The searched name is cut like a stored one, so two long names that agree after cutting count
    // as the same.
    toField(s, f);
    for (int32_t i = size() - 1; i >= 0; --i)
        if (isValid(i) &&
            std::memcmp(f, m_sName.data() + static_cast<size_t>(i) * kNameBytes, kNameBytes) == 0)
            return i;
    return -1;
}

int32_t Station::searchStIndex_myx(int32_t my, int32_t mx) {
    // A station's own mesh comes first; otherwise a platform found on the mesh supplies its
    // station.
    const int32_t st = searchIndex_myx(my, mx);
    if (st >= 0) return st;
    return Form::getSt(FoBuild::searchFormIndex_myx(my, mx));
}

int32_t Station::searchStIndex(int32_t z, int32_t y, int32_t x) {
    // Buildings touching the corner are tried before platforms, and height z matters only for the
    // platforms.
    const int32_t st = StBuild::searchStIndex_gyx(y, x);
    if (st >= 0) return st;
    return Form::getSt(FoBuild::searchFoIndex(z, y, x));
}

int32_t Station::searchStIndex_rail(int32_t ri) {
    return Form::getSt(FoBuild::getFo(FoBuild::searchIndex_ri(ri)));
}

bool Station::isYard_fi(int32_t fi) {
    return isYard(Form::getSt(fi));
}

namespace {

// Non-yard stations by cells of kCell x kCell meshes.
struct StationGrid {
    static constexpr int32_t kCell = 32;
    int32_t y0 = 0, x0 = 0, rows = 0, cols = 0;
    std::vector<uint32_t> first; // by cell, rows * cols + 1 entries
    std::vector<int32_t> st;
};

int32_t g_listBatches = 0;
bool g_gridBuilt = false;
StationGrid g_grid;

int32_t floorDiv(int32_t a, int32_t b) {
    // Rounds down for negatives too, which a search range reaching past the map's edge needs: -1 /
    // 32 would be 0, but this gives -1.
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

void buildGrid() {
    StationGrid& g = g_grid;
    std::vector<int32_t> list;
    int32_t y0 = 0, y1 = -1, x0 = 0, x1 = -1;
    for (int32_t i = 0; i < Station::size(); ++i) {
        if (!Station::isValid(i) || Station::m_PLM[i] < 0) continue;
        const int32_t cy = floorDiv(Station::m_y[i], StationGrid::kCell);
        const int32_t cx = floorDiv(Station::m_x[i], StationGrid::kCell);
        if (list.empty()) {
            y0 = y1 = cy;
            x0 = x1 = cx;
        }
        y0 = std::min(y0, cy), y1 = std::max(y1, cy), x0 = std::min(x0, cx), x1 = std::max(x1, cx);
        list.push_back(i);
    }
    g.y0 = y0, g.x0 = x0, g.rows = y1 - y0 + 1, g.cols = x1 - x0 + 1;
    if (list.empty()) g.rows = g.cols = 0;
    const size_t cells = static_cast<size_t>(g.rows) * static_cast<size_t>(g.cols);
    g.first.assign(cells + 1, 0);
    auto cellOf = [&g](int32_t i) {
        return static_cast<size_t>(floorDiv(Station::m_y[i], StationGrid::kCell) - g.y0) *
                   static_cast<size_t>(g.cols) +
               static_cast<size_t>(floorDiv(Station::m_x[i], StationGrid::kCell) - g.x0);
    };
    // Counting placement: after summing, cell c owns g.st from first[c] to first[c + 1], in
    // ascending station order.
    for (int32_t i : list)
        ++g.first[cellOf(i) + 1];
    for (size_t c = 0; c < cells; ++c)
        g.first[c + 1] += g.first[c];
    g.st.assign(list.size(), 0);
    std::vector<uint32_t> fill(g.first.begin(), g.first.end() - 1);
    for (int32_t i : list)
        g.st[fill[cellOf(i)]++] = i;
    g_gridBuilt = true;
}

} // namespace

Station::ListBatch::ListBatch() {
    ++g_listBatches;
}

Station::ListBatch::~ListBatch() {
    // The grid lasts until the outermost batch ends; the next batch builds a new one at its first
    // query.
    if (--g_listBatches == 0) g_gridBuilt = false;
}

std::vector<int32_t> Station::getStList(int32_t my, int32_t mx, int32_t len) {
    std::vector<int32_t> out;
    getStList(my, mx, len, out);
    return out;
}

void Station::getStList(int32_t my, int32_t mx, int32_t len, std::vector<int32_t>& out) {
    out.clear();
    // Distance is counted along the axes and the limit is inclusive: (10, 10) and (12, 13) are 5
    // apart and match for len 5.
    auto near = [my, mx, len](int32_t i) { return std::abs(m_y[i] - my) + std::abs(m_x[i] - mx) <= len; };
    if (g_listBatches > 0) {
        if (!g_gridBuilt) buildGrid();
        const StationGrid& g = g_grid;
        if (len < 0 || g.rows == 0) return;
        // The range is clamped to the cells that exist. For my 40 and len 10, rows 30 to 50 fall
        // in cells 0 and 1; near then drops the stations that are too far away.
        const int32_t ya = std::max(g.y0, floorDiv(my - len, StationGrid::kCell));
        const int32_t yb = std::min(g.y0 + g.rows - 1, floorDiv(my + len, StationGrid::kCell));
        const int32_t xa = std::max(g.x0, floorDiv(mx - len, StationGrid::kCell));
        const int32_t xb = std::min(g.x0 + g.cols - 1, floorDiv(mx + len, StationGrid::kCell));
        for (int32_t cy = ya; cy <= yb; ++cy)
            for (int32_t cx = xa; cx <= xb; ++cx) {
                const size_t c = static_cast<size_t>(cy - g.y0) * static_cast<size_t>(g.cols) +
                                 static_cast<size_t>(cx - g.x0);
                for (uint32_t k = g.first[c]; k < g.first[c + 1]; ++k)
                    if (near(g.st[k])) out.push_back(g.st[k]);
            }
        // Cells yield stations in cell order, so sorting in descending order restores the sequence
        // of the plain scan below.
        std::sort(out.begin(), out.end(), std::greater<>());
        return;
    }
    for (int32_t i = size() - 1; i >= 0; --i)
        if (isValid(i) && m_PLM[i] >= 0 && near(i)) out.push_back(i);
}

std::vector<std::pair<int32_t, int32_t>> Station::getList() {
    std::vector<std::pair<int32_t, int32_t>> out;
    // Waiting numbers are worked out once per station, not in each comparison, and the stable sort
    // keeps table order among equal ones.
    table().forEachValid([&out](int32_t i) { out.emplace_back(i, getWaitingNum(i)); });
    std::stable_sort(out.begin(), out.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    return out;
}

// --- waiting list -----------------------------------------------------------------

int32_t Station::getWaitingNum(int32_t n) {
    if (!isValid(n)) return 0;
    // An empty list is passed when the link is not set.
    static const std::vector<int16_t> none;
    return m_wrT[n].getNum(links.peoplePerUnit ? *links.peoplePerUnit : none);
}

void Station::addWaitingRide(int32_t n, int32_t tr) {
    if (isValid(n)) m_wrT[n].addTraveler(static_cast<int16_t>(tr));
}

void Station::delWaitingRide(int32_t n, int32_t tr) {
    if (isValid(n)) m_wrT[n].delTraveler(static_cast<int16_t>(tr));
}

void Station::clearWaitingRide() {
    for (auto& w : m_wrT)
        w.clearTraveler();
}

// --- money ------------------------------------------------------------------------

int64_t Station::getValue(int32_t n, int32_t ym) {
    return StBuild::getValue_si(n, ym) + Form::getValue_si(n, ym);
}

int32_t Station::getGYM(int32_t n) {
    // Either side gives 2147483647 when it has nothing, so that value comes back only for a
    // station with neither buildings nor pieces.
    return std::min(StBuild::getGYM_si(n), Form::getGYM_si(n));
}

int64_t Station::sumValue(int32_t ym) {
    int64_t v = 0;
    // One pass over each table avoids the full scans that getValue would repeat for every station.
    // Rows whose station is not valid are left out.
    StBuild::table().forEachValid([&](int32_t i) {
        if (isValid(StBuild::m_st[i])) v += StBuild::getValue(i, ym);
    });
    FoBuild::table().forEachValid([&](int32_t i) {
        if (isValid(Form::getSt(FoBuild::m_fo[i]))) v += FoBuild::getValue(i, ym);
    });
    return v;
}

void Station::rollCounts() {
    table().forEachValid([](int32_t i) {
        // Yards must be skipped: copying m_PTM over their -1 would turn them into ordinary
        // stations.
        if (m_PLM[i] < 0) return;
        m_PLM[i] = m_PTM[i];
        m_PTM[i] = 0;
    });
}
