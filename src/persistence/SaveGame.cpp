// Saving and loading the game image and the stat record.
//
// A save builds the whole image in memory and replaces the file in one
// atomic step, so a failed save leaves the last good one whole. A load reads
// the whole image into staged copies, checks every record and every index
// the rebuild will follow, and installs the arrays only when all of them are
// sound; a damaged, truncated or hostile file leaves the running game as it
// was.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <new>
#include <tuple>

#include "game/MainCanvas.h"
#include "game/Sub.h"
#include "land/Block.h"
#include "land/Building.h"
#include "land/Crossing.h"
#include "land/Map.h"
#include "land/RoadExtend.h"
#include "passengers/Car.h"
#include "passengers/Destination.h"
#include "passengers/Route.h"
#include "passengers/Transfer.h"
#include "passengers/Traveler.h"
#include "persistence/SaveColumns.h"
#include "platform/Platform.h"
#include "rail/Bunki.h"
#include "rail/Heisoku.h"
#include "rail/Rail.h"
#include "runtime/Connector.h"
#include "stations/FoBuild.h"
#include "stations/Form.h"
#include "stations/StBuild.h"
#include "stations/Station.h"
#include "trains/Train.h"

namespace {

using namespace save;

constexpr const char* kStatName = "scratchpad:///0;pos=0";
constexpr const char* kImageName = "scratchpad:///0;pos=256";

// The declared list: the column behind each record. A record with no
// column belongs to a table this build does not have yet.
struct SaveList {
    std::array<std::unique_ptr<Column>, kRecordCount> cols;

    template <class C, class... A> C& bind(const char* name, A&&... a) {
        const int32_t i = recordIndex(name);
        auto c = std::make_unique<C>(std::forward<A>(a)...);
        C& ref = *c;
        cols[static_cast<size_t>(i)] = std::move(c);
        return ref;
    }
    template <class T> VecColumn<T>& vec(const char* name, std::vector<T>& v) {
        return bind<VecColumn<T>>(name, v);
    }
    template <class T> const std::vector<T>& staged(const char* name) const {
        return static_cast<const VecColumn<T>&>(*cols[static_cast<size_t>(recordIndex(name))]).staged;
    }
    size_t count(const char* name) const {
        return cols[static_cast<size_t>(recordIndex(name))]->stagedCount();
    }
};

SaveList getSaveAry(MainCanvas& mc) {
    SaveList l;
    l.bind<FixedColumn<int8_t, 24>>("m_sba.bin", mc.m_sba);
    l.bind<FixedColumn<int16_t, 10>>("m_swa.bin", mc.m_swa);
    l.bind<FixedColumn<int32_t, 24>>("m_sdwa.bin", mc.m_sdwa);
    l.bind<FixedColumn<int64_t, 20>>("m_la.bin", mc.m_la);
    l.bind<PackedColumn<int8_t>>("Map-m_aTyC.bin", Map::m_aTyp);
    l.bind<PackedColumn<int16_t>>("Map-m_aSLC.bin", Map::m_aSLv);
    l.bind<PackedColumn<int8_t>>("Block-m_sbC.bin", Block::m_sb);
    l.bind<PackedColumn<int16_t>>("Block-m_swC.bin", Block::m_sw);
    l.bind<PackedColumn<int16_t>>("Block-m_swLVC.bin", Block::m_swLV);
    l.bind<FixedColumn<int32_t, 47>>("BuyTrainClr.bin", mc.BuyTrainClr);

    l.vec("Bunki-m_sbaDia.bin", Bunki::m_sbaDia);
    l.vec("Bunki-m_z.bin", Bunki::m_z);
    l.vec("Bunki-m_y.bin", Bunki::m_y);
    l.vec("Bunki-m_x.bin", Bunki::m_x);
    l.vec("Bunki-m_my.bin", Bunki::m_my);
    l.vec("Bunki-m_mx.bin", Bunki::m_mx);

    l.vec("Station-m_my.bin", Station::m_y);
    l.vec("Station-m_mx.bin", Station::m_x);
    l.vec("Station-m_PDH.bin", Station::m_PDH);
    l.vec("Station-m_PDO.bin", Station::m_PDO);
    l.vec("Station-m_PLM.bin", Station::m_PLM);
    l.vec("Station-m_PTM.bin", Station::m_PTM);
    l.vec("Station-m_sName.bin", Station::m_sName);

    l.vec("Train-m_n.bin", Train::m_n);
    l.vec("Train-m_rc.bin", Train::m_rc);
    l.vec("Train-m_rs.bin", Train::m_rs);
    l.vec("Train-m_re.bin", Train::m_re);
    l.vec("Train-m_NF.bin", Train::m_NF);
    l.vec("Train-m_NP.bin", Train::m_NP);
    l.vec("Train-m_di.bin", Train::m_di);
    l.vec("Train-m_SP.bin", Train::m_SP);
    l.vec("Train-m_ac.bin", Train::m_ac);
    l.vec("Train-m_lLastMS.bin", Train::m_lLastMS);
    l.vec("Train-m_Typ.bin", Train::m_Typ);
    l.vec("Train-m_Clr.bin", Train::m_Clr);
    l.vec("Train-m_IncomeD.bin", Train::m_IncomeD);
    l.vec("Train-m_IncomeM.bin", Train::m_IncomeM);
    l.vec("Train-m_IncomeY.bin", Train::m_IncomeY);
    l.vec("Train-m_DiaIdx.bin", Train::m_DiaIdx);
    l.vec("Train-m_aDiaFo.bin", Train::m_aDiaFo);
    l.vec("Train-m_aDiaAr.bin", Train::m_aDiaAr);
    l.vec("Train-m_aDiaLe.bin", Train::m_aDiaLe);
    l.vec("Train-m_sName.bin", Train::m_sName);

    l.vec("Train_rs-m_ac.bin", Train_rs::m_ac);
    l.vec("Train_rs-m_ari.bin", Train_rs::m_ari);
    l.vec("Train_rs-m_arp.bin", Train_rs::m_arp);
    l.vec("Train_rs-m_gym.bin", Train_rs::m_gym);
    l.vec("Train_rs-m_az.bin", Train_rs::m_az);
    l.vec("Train_rs-m_ay.bin", Train_rs::m_ay);
    l.vec("Train_rs-m_ax.bin", Train_rs::m_ax);

    l.vec("Rail-m_typ.bin", Rail::m_typ);
    l.vec("Rail-m_spd.bin", Rail::m_spd);
    l.vec("Rail-m_iFZ.bin", Rail::m_iFZ);
    l.vec("Rail-m_iFY.bin", Rail::m_iFY);
    l.vec("Rail-m_iFX.bin", Rail::m_iFX);
    l.vec("Rail-m_iTZ.bin", Rail::m_iTZ);
    l.vec("Rail-m_iTY.bin", Rail::m_iTY);
    l.vec("Rail-m_iTX.bin", Rail::m_iTX);
    l.vec("Rail-m_iHS.bin", Rail::m_iHS);
    l.vec("Rail-m_iSS.bin", Rail::m_iSS);
    l.vec("Rail-m_iSE.bin", Rail::m_iSE);

    l.vec("Form-m_st.bin", Form::m_st);
    l.vec("Form-m_no.bin", Form::m_no);
    l.vec("Form-m_DD.bin", Form::m_DD);

    l.vec("FoBuild-m_typ.bin", FoBuild::m_typ);
    l.vec("FoBuild-m_fo.bin", FoBuild::m_fo);
    l.vec("FoBuild-m_ri.bin", FoBuild::m_ri);
    l.vec("FoBuild-m_fz.bin", FoBuild::m_fz);
    l.vec("FoBuild-m_fy.bin", FoBuild::m_fy);
    l.vec("FoBuild-m_fx.bin", FoBuild::m_fx);
    l.vec("FoBuild-m_tz.bin", FoBuild::m_tz);
    l.vec("FoBuild-m_ty.bin", FoBuild::m_ty);
    l.vec("FoBuild-m_tx.bin", FoBuild::m_tx);
    l.vec("FoBuild-m_gym.bin", FoBuild::m_gym);

    l.vec("StBuild-m_st.bin", StBuild::m_st);
    l.vec("StBuild-m_my.bin", StBuild::m_my);
    l.vec("StBuild-m_mx.bin", StBuild::m_mx);
    l.vec("StBuild-m_gym.bin", StBuild::m_gym);

    l.vec("Property-m_bi.bin", Property::m_bi);
    l.vec("Building-m_type.bin", Building::m_type);
    l.vec("Building-m_my.bin", Building::m_my);
    l.vec("Building-m_mx.bin", Building::m_mx);
    l.vec("Building-m_id.bin", Building::m_id);

    l.vec("Heisoku-m_ti.bin", Heisoku::m_ti);
    l.vec("Heisoku-m_si0.bin", Heisoku::m_si0);
    l.vec("Heisoku-m_si1.bin", Heisoku::m_si1);
    l.vec("Antenna-m_t.bin", Antenna::m_t);
    l.vec("Antenna-m_z.bin", Antenna::m_z);
    l.vec("Antenna-m_y.bin", Antenna::m_y);
    l.vec("Antenna-m_x.bin", Antenna::m_x);
    l.vec("Signal-m_st.bin", Signal::m_st);

    l.vec("Road-m_sb.bin", RoadExtend::m_sb);
    l.vec("Road-m_my.bin", RoadExtend::m_my);
    l.vec("Road-m_mx.bin", RoadExtend::m_mx);
    l.vec("Road-m_vy.bin", RoadExtend::m_vy);
    l.vec("Road-m_vx.bin", RoadExtend::m_vx);

    l.vec("Traveler-m_swDI.bin", Traveler::m_swDI);
    l.vec("Traveler-m_sbDTI.bin", Traveler::m_sbDTI);
    l.vec("Traveler-m_sbTRI.bin", Traveler::m_sbTRI);
    l.vec("Traveler-m_sdwFT.bin", Traveler::m_sdwFT);
    l.vec("Traveler-m_swNP.bin", Traveler::m_swNP);
    l.vec("Destination-m_swaP.bin", Destination::m_swaP);
    l.bind<PackedColumn<int16_t>>("Destination-m_swaC.bin", Destination::m_swaT);
    l.vec("Transfer-m_typ.bin", Transfer::m_typ);
    l.vec("Transfer-m_swaP.bin", Transfer::m_swaP);
    l.bind<PackedColumn<int16_t>>("Transfer-m_swaC.bin", Transfer::m_swaR);
    l.vec("Route-m_sw.bin", Route::m_sw);

    l.vec("Crossing-m_my.bin", Crossing::m_my);
    l.vec("Crossing-m_mx.bin", Crossing::m_mx);
    l.vec("Crossing-m_aNI.bin", Crossing::m_aNI);
    l.vec("Crossing-m_aNT.bin", Crossing::m_aNT);
    l.vec("Car-m_swDI.bin", Car::m_swDI);
    l.vec("Car-m_sbDTI.bin", Car::m_sbDTI);
    l.vec("Car-m_sbTRI.bin", Car::m_sbTRI);
    l.vec("Car-m_swNP.bin", Car::m_swNP);
    l.vec("Car-m_fy.bin", Car::m_fy);
    l.vec("Car-m_fx.bin", Car::m_fx);
    l.vec("Car-m_ty.bin", Car::m_ty);
    l.vec("Car-m_tx.bin", Car::m_tx);
    l.vec("Car-m_SP.bin", Car::m_SP);
    l.vec("Car-m_RP.bin", Car::m_RP);
    return l;
}

// The records of one table: each with its elements per record.
struct TableLayout {
    const char* table;
    std::vector<std::pair<const char*, size_t>> records;
    int64_t cap; // records at most
};

const std::vector<TableLayout>& tableLayouts() {
    static const std::vector<TableLayout> t = {
        {"Bunki",
         {{"Bunki-m_y.bin", 1},
          {"Bunki-m_sbaDia.bin", 18},
          {"Bunki-m_z.bin", 1},
          {"Bunki-m_x.bin", 1},
          {"Bunki-m_my.bin", 1},
          {"Bunki-m_mx.bin", 1}},
         4096},
        {"Station",
         {{"Station-m_my.bin", 1},
          {"Station-m_mx.bin", 1},
          {"Station-m_PDH.bin", 1},
          {"Station-m_PDO.bin", 1},
          {"Station-m_PLM.bin", 1},
          {"Station-m_PTM.bin", 1},
          {"Station-m_sName.bin", 18}},
         Station::m_max},
        {"Train",
         {{"Train-m_n.bin", 1},         {"Train-m_rc.bin", 1},        {"Train-m_rs.bin", 1},
          {"Train-m_re.bin", 1},        {"Train-m_NF.bin", 1},        {"Train-m_NP.bin", 1},
          {"Train-m_di.bin", 1},        {"Train-m_SP.bin", 1},        {"Train-m_ac.bin", 1},
          {"Train-m_lLastMS.bin", 1},   {"Train-m_Typ.bin", 1},       {"Train-m_Clr.bin", 1},
          {"Train-m_IncomeD.bin", 1},   {"Train-m_IncomeM.bin", 1},   {"Train-m_IncomeY.bin", 1},
          {"Train-m_DiaIdx.bin", 1},    {"Train-m_aDiaFo.bin", 1024}, {"Train-m_aDiaAr.bin", 1024},
          {"Train-m_aDiaLe.bin", 1024}, {"Train-m_sName.bin", 18}},
         1000},
        {"Train_rs",
         {{"Train_rs-m_ac.bin", 2},
          {"Train_rs-m_ari.bin", 2},
          {"Train_rs-m_arp.bin", 2},
          {"Train_rs-m_gym.bin", 1},
          {"Train_rs-m_az.bin", 2},
          {"Train_rs-m_ay.bin", 2},
          {"Train_rs-m_ax.bin", 2}},
         32767},
        {"Rail",
         {{"Rail-m_typ.bin", 1},
          {"Rail-m_spd.bin", 1},
          {"Rail-m_iFZ.bin", 1},
          {"Rail-m_iFY.bin", 1},
          {"Rail-m_iFX.bin", 1},
          {"Rail-m_iTZ.bin", 1},
          {"Rail-m_iTY.bin", 1},
          {"Rail-m_iTX.bin", 1},
          {"Rail-m_iHS.bin", 1},
          {"Rail-m_iSS.bin", 1},
          {"Rail-m_iSE.bin", 1}},
         Rail::kCap},
        {"Form", {{"Form-m_st.bin", 1}, {"Form-m_no.bin", 1}, {"Form-m_DD.bin", 144}}, 32767},
        {"FoBuild",
         {{"FoBuild-m_typ.bin", 1},
          {"FoBuild-m_fo.bin", 1},
          {"FoBuild-m_ri.bin", 1},
          {"FoBuild-m_fz.bin", 1},
          {"FoBuild-m_fy.bin", 1},
          {"FoBuild-m_fx.bin", 1},
          {"FoBuild-m_tz.bin", 1},
          {"FoBuild-m_ty.bin", 1},
          {"FoBuild-m_tx.bin", 1},
          {"FoBuild-m_gym.bin", 1}},
         32767},
        {"StBuild",
         {{"StBuild-m_st.bin", 1},
          {"StBuild-m_my.bin", 1},
          {"StBuild-m_mx.bin", 1},
          {"StBuild-m_gym.bin", 1}},
         32767},
        {"Property", {{"Property-m_bi.bin", 1}}, 32767},
        {"Building",
         {{"Building-m_type.bin", 1},
          {"Building-m_my.bin", 1},
          {"Building-m_mx.bin", 1},
          {"Building-m_id.bin", 1}},
         int64_t{Map::kMaxMeshes} * Map::kMaxMeshes},
        {"Heisoku",
         {{"Heisoku-m_ti.bin", 1}, {"Heisoku-m_si0.bin", 1}, {"Heisoku-m_si1.bin", 1}},
         Heisoku::kCap},
        {"Antenna",
         {{"Antenna-m_t.bin", 1}, {"Antenna-m_z.bin", 1}, {"Antenna-m_y.bin", 1}, {"Antenna-m_x.bin", 1}},
         1 << 24},
        {"Signal", {{"Signal-m_st.bin", 1}}, Signal::kCap},
        {"Road",
         {{"Road-m_sb.bin", 1},
          {"Road-m_my.bin", 1},
          {"Road-m_mx.bin", 1},
          {"Road-m_vy.bin", 1},
          {"Road-m_vx.bin", 1}},
         1 << 24},
        {"Traveler",
         {{"Traveler-m_swDI.bin", 1},
          {"Traveler-m_sbDTI.bin", 1},
          {"Traveler-m_sbTRI.bin", 1},
          {"Traveler-m_sdwFT.bin", 1},
          {"Traveler-m_swNP.bin", 1}},
         32768},
        {"Destination", {{"Destination-m_swaP.bin", 4}}, 32768},
        {"Transfer", {{"Transfer-m_typ.bin", 1}, {"Transfer-m_swaP.bin", 4}}, 32768},
        {"Route", {{"Route-m_sw.bin", 5}}, 32768},
        {"Crossing",
         {{"Crossing-m_my.bin", 1},
          {"Crossing-m_mx.bin", 1},
          {"Crossing-m_aNI.bin", 4},
          {"Crossing-m_aNT.bin", 4}},
         Crossing::kCap},
        {"Car",
         {{"Car-m_swDI.bin", 1},
          {"Car-m_sbDTI.bin", 1},
          {"Car-m_sbTRI.bin", 1},
          {"Car-m_swNP.bin", 1},
          {"Car-m_fy.bin", 1},
          {"Car-m_fx.bin", 1},
          {"Car-m_ty.bin", 1},
          {"Car-m_tx.bin", 1},
          {"Car-m_SP.bin", 1},
          {"Car-m_RP.bin", 1}},
         1 << 24},
    };
    return t;
}

bool isMapSide(int32_t v) {
    for (int32_t s = 256; s <= Map::kMaxMeshes; s *= 2)
        if (v == s) return true;
    return false;
}

// Every index the rebuild follows must name a record of its table (or be
// "none"); train car chains must end. The first fault found is reported.
bool checkReferences(const SaveList& l, int32_t my, int32_t mx, std::string* why) {
    auto fail = [why](const std::string& s) {
        *why = s;
        return false;
    };
    auto onMap = [my, mx](int64_t y, int64_t x) { return y >= 0 && x >= 0 && y < my && x < mx; };
    // An index below n, or negative for "none".
    auto ref = [](int64_t v, size_t n) { return v < 0 || static_cast<size_t>(v) < n; };

    const auto& bType = l.staged<int8_t>("Building-m_type.bin");
    const auto& bY = l.staged<int16_t>("Building-m_my.bin");
    const auto& bX = l.staged<int16_t>("Building-m_mx.bin");
    for (size_t i = 0; i < bType.size(); ++i) {
        if (bType[i] == -1) continue;
        if (!Map::isHouse(bType[i]) && !Map::isOffice(bType[i]))
            return fail("building " + std::to_string(i) + " has no building type");
        if (!onMap(bY[i], bX[i])) return fail("building " + std::to_string(i) + " lies off the map");
    }
    for (int16_t bi : l.staged<int16_t>("Property-m_bi.bin"))
        if (bi >= 0 && (static_cast<size_t>(bi) >= bType.size() || bType[bi] == -1))
            return fail("a property entry names no building");

    const auto& stY = l.staged<int16_t>("Station-m_my.bin");
    auto station = [&stY](int64_t s) {
        return s >= 0 && static_cast<size_t>(s) < stY.size() && stY[s] != -1;
    };
    const auto& sbSt = l.staged<int16_t>("StBuild-m_st.bin");
    const auto& sbY = l.staged<int16_t>("StBuild-m_my.bin");
    const auto& sbX = l.staged<int16_t>("StBuild-m_mx.bin");
    for (size_t i = 0; i < sbSt.size(); ++i) {
        if (sbSt[i] == -1) continue;
        if (!station(sbSt[i])) return fail("station building " + std::to_string(i) + " names no station");
        if (!onMap(sbY[i], sbX[i]))
            return fail("station building " + std::to_string(i) + " lies off the map");
    }
    for (int16_t s : l.staged<int16_t>("Form-m_st.bin"))
        if (s != -1 && !station(s)) return fail("a platform names no station");
    const auto& foSt = l.staged<int16_t>("Form-m_st.bin");
    const size_t rails = l.staged<int8_t>("Rail-m_typ.bin").size();
    const auto& fbFo = l.staged<int16_t>("FoBuild-m_fo.bin");
    const auto& fbRi = l.staged<int16_t>("FoBuild-m_ri.bin");
    for (size_t i = 0; i < fbFo.size(); ++i) {
        if (fbFo[i] == -1) continue;
        if (fbFo[i] < 0 || static_cast<size_t>(fbFo[i]) >= foSt.size() || foSt[fbFo[i]] == -1)
            return fail("platform piece " + std::to_string(i) + " names no platform");
        if (fbRi[i] < 0 || static_cast<size_t>(fbRi[i]) >= rails)
            return fail("platform piece " + std::to_string(i) + " lies on no track");
    }

    const size_t sections = l.staged<int16_t>("Heisoku-m_ti.bin").size();
    const size_t signals = l.staged<int8_t>("Signal-m_st.bin").size();
    const auto& hs = l.staged<int16_t>("Rail-m_iHS.bin");
    const auto& ss = l.staged<int16_t>("Rail-m_iSS.bin");
    const auto& se = l.staged<int16_t>("Rail-m_iSE.bin");
    for (size_t i = 0; i < rails; ++i)
        if (!ref(hs[i], sections) || !ref(ss[i], signals) || !ref(se[i], signals))
            return fail("track segment " + std::to_string(i) +
                        " names a section or signal that does not exist");
    const size_t trains = l.staged<int16_t>("Train-m_n.bin").size();
    const auto& si0 = l.staged<int16_t>("Heisoku-m_si0.bin");
    const auto& si1 = l.staged<int16_t>("Heisoku-m_si1.bin");
    const auto& ti = l.staged<int16_t>("Heisoku-m_ti.bin");
    for (size_t i = 0; i < sections; ++i)
        if (!ref(ti[i], trains) || !ref(si0[i], signals) || !ref(si1[i], signals))
            return fail("block section " + std::to_string(i) +
                        " names a train or signal that does not exist");

    const auto& rsAc = l.staged<int32_t>("Train_rs-m_ac.bin");
    const auto& rsAri = l.staged<int16_t>("Train_rs-m_ari.bin");
    const size_t cars = rsAc.size() / 2;
    for (size_t i = 0; i < rsAc.size(); ++i)
        if (rsAc[i] < -2 || (rsAc[i] >= 0 && static_cast<size_t>(rsAc[i]) >= cars))
            return fail("car " + std::to_string(i / 2) + " is linked to a car that does not exist");
    const auto& tn = l.staged<int16_t>("Train-m_n.bin");
    const auto& trs = l.staged<int32_t>("Train-m_rs.bin");
    const auto& tre = l.staged<int32_t>("Train-m_re.bin");
    const auto& trc = l.staged<int8_t>("Train-m_rc.bin");
    const auto& typ = l.staged<int8_t>("Train-m_Typ.bin");
    const auto& dia = l.staged<int16_t>("Train-m_DiaIdx.bin");
    const auto& nf = l.staged<int16_t>("Train-m_NF.bin");
    const auto& diaFo = l.staged<int16_t>("Train-m_aDiaFo.bin");
    const size_t forms = foSt.size();
    std::vector<uint8_t> owned(cars, 0);
    for (size_t t = 0; t < trains; ++t) {
        if (tn[t] == -1) continue;
        const std::string name = "train " + std::to_string(t);
        if (trc[t] < 1 || trc[t] > Train::kMaxCompose || typ[t] < 0 || typ[t] >= Train::kTypes)
            return fail(name + " has no valid make-up");
        if (dia[t] < -1 || dia[t] >= Train::kDia || nf[t] >= static_cast<int64_t>(forms))
            return fail(name + " has a timetable position out of range");
        for (size_t e = t * Train::kDia; e < (t + 1) * Train::kDia; ++e)
            if (diaFo[e] >= static_cast<int64_t>(forms)) return fail(name + "'s timetable names no platform");
        // The chain of cars from the first must be the train's own, end at
        // the last car, and be as long as the train.
        int32_t c = trs[t], last = -1, n = 0;
        while (c >= 0) {
            if (static_cast<size_t>(c) >= cars || rsAc[2 * c] == -2 || owned[c] || n >= trc[t])
                return fail(name + "'s cars do not form a chain");
            owned[c] = 1;
            // Only a placed train's cars stand on track; the points of the
            // cars of a train not placed are never read (a train bought
            // before any track is laid has them on rail 0 of no rails).
            if (nf[t] != -3)
                for (int k = 0; k < 2; ++k) {
                    const int32_t r = rsAri[2 * c + k];
                    if (r >= 0 && static_cast<size_t>(r & Rail::kMask) >= rails)
                        return fail("car " + std::to_string(c) + " stands on track that does not exist");
                }
            last = c;
            ++n;
            c = rsAc[2 * c + 1];
        }
        if (n != trc[t] || last != tre[t]) return fail(name + "'s cars do not form a chain");
    }

    // Journeys: travellers and cars name journeys, journeys name transfers.
    const size_t journeys = l.count("Destination-m_swaP.bin") / 4;
    for (const char* n : {"Traveler-m_swDI.bin", "Car-m_swDI.bin"})
        for (int16_t d : l.staged<int16_t>(n))
            if (!ref(d, journeys)) return fail("a traveller names a journey that does not exist");
    const size_t transfers = l.count("Transfer-m_typ.bin");
    for (int16_t t :
         static_cast<const PackedColumn<int16_t>&>(*l.cols[recordIndex("Destination-m_swaC.bin")]).grid)
        if (!ref(t, transfers)) return fail("a journey names a transfer that does not exist");

    // Transfers: a train transfer's legs name stations, every other kind's
    // legs name routes; the legs end at the first negative entry.
    const auto& tTyp = l.staged<int8_t>("Transfer-m_typ.bin");
    const auto& tLegs =
        static_cast<const PackedColumn<int16_t>&>(*l.cols[recordIndex("Transfer-m_swaC.bin")]).grid;
    const size_t routes = l.count("Route-m_sw.bin") / 5;
    if (tLegs.size() < tTyp.size() * Transfer::kLegs) return fail("the transfers' legs are cut short");
    for (size_t t = 0; t < tTyp.size(); ++t) {
        if (tTyp[t] < 0) continue;
        if (tTyp[t] > Transfer::kTrain) return fail("transfer " + std::to_string(t) + " has no kind");
        for (size_t k = 0; k < static_cast<size_t>(Transfer::kLegs); ++k) {
            const int32_t r = tLegs[t * Transfer::kLegs + k];
            if (r < 0) break;
            // In range is enough: the game itself tolerates legs of freed
            // records, and refusing a sound save would lose it.
            const bool ok = tTyp[t] == Transfer::kTrain
                                ? r >= Transfer::kStationLeg &&
                                      static_cast<size_t>(r - Transfer::kStationLeg) < stY.size()
                                : static_cast<size_t>(r) < routes;
            if (!ok) return fail("transfer " + std::to_string(t) + " has a leg that leads nowhere");
        }
    }

    const auto& rdSb = l.staged<int16_t>("Road-m_sb.bin");
    for (int16_t sb : rdSb)
        if (!ref(sb, sbSt.size())) return fail("a road work names no station building");

    // A unit riding a train keeps the train's index in its state; the
    // rebuild lists the riders per train by that index.
    const auto& trDI = l.staged<int16_t>("Traveler-m_swDI.bin");
    const auto& trDTI = l.staged<int8_t>("Traveler-m_sbDTI.bin");
    const auto& trFT = l.staged<int32_t>("Traveler-m_sdwFT.bin");
    const auto& dT =
        static_cast<const PackedColumn<int16_t>&>(*l.cols[recordIndex("Destination-m_swaC.bin")]).grid;
    for (size_t n = 0; n < trDI.size(); ++n) {
        const int32_t ft = trFT[n];
        if (trDI[n] < 0 || ft >= 0 || ft == Traveler::kWaiting) continue;
        const size_t a = static_cast<size_t>(trDI[n]) * Destination::kTransfers;
        const int32_t dti = trDTI[n];
        if (dti < 0 || dti >= Destination::kTransfers || a + Destination::kTransfers > dT.size() || dT[a] < 0)
            continue;
        const int32_t t = dT[a + static_cast<size_t>(dti)];
        if (t < 0 || static_cast<size_t>(t) >= tTyp.size() || tTyp[t] != Transfer::kTrain) continue;
        if (static_cast<size_t>(-1 - int64_t{ft}) >= trains)
            return fail("traveller " + std::to_string(n) + " rides a train that does not exist");
    }
    return true;
}

// Track, points, platform pieces and road cars lie on the map: the rebuild
// walks each piece mesh by mesh, so a piece far off it would be walked for
// minutes, and the differences of points far apart overflow.
bool checkPlacement(const SaveList& l, int64_t ymax, int64_t xmax, std::string* why) {
    auto on = [ymax, xmax](int64_t y, int64_t x) { return y >= 0 && x >= 0 && y <= ymax && x <= xmax; };
    const auto& fy = l.staged<int32_t>("Rail-m_iFY.bin");
    const auto& fx = l.staged<int32_t>("Rail-m_iFX.bin");
    const auto& ty = l.staged<int32_t>("Rail-m_iTY.bin");
    const auto& tx = l.staged<int32_t>("Rail-m_iTX.bin");
    for (size_t i = 0; i < fy.size(); ++i) {
        if (fy[i] == ty[i] && fx[i] == tx[i]) continue; // a free slot
        if (!on(fy[i], fx[i]) || !on(ty[i], tx[i])) {
            *why = "track segment " + std::to_string(i) + " lies off the map";
            return false;
        }
    }
    const auto& pFo = l.staged<int16_t>("FoBuild-m_fo.bin");
    const auto& pFy = l.staged<int32_t>("FoBuild-m_fy.bin");
    const auto& pFx = l.staged<int32_t>("FoBuild-m_fx.bin");
    const auto& pTy = l.staged<int32_t>("FoBuild-m_ty.bin");
    const auto& pTx = l.staged<int32_t>("FoBuild-m_tx.bin");
    for (size_t i = 0; i < pFo.size(); ++i)
        if (pFo[i] != -1 && (!on(pFy[i], pFx[i]) || !on(pTy[i], pTx[i]))) {
            *why = "platform piece " + std::to_string(i) + " lies off the map";
            return false;
        }
    // A road car drives between two points on the map.
    const auto& cDI = l.staged<int16_t>("Car-m_swDI.bin");
    const auto& cFy = l.staged<int32_t>("Car-m_fy.bin");
    const auto& cFx = l.staged<int32_t>("Car-m_fx.bin");
    const auto& cTy = l.staged<int32_t>("Car-m_ty.bin");
    const auto& cTx = l.staged<int32_t>("Car-m_tx.bin");
    for (size_t i = 0; i < cDI.size(); ++i)
        if (cDI[i] >= 0 && (!on(cFy[i], cFx[i]) || !on(cTy[i], cTx[i]))) {
            *why = "road car " + std::to_string(i) + " lies off the map";
            return false;
        }
    const auto& bY = l.staged<int32_t>("Bunki-m_y.bin");
    const auto& bX = l.staged<int32_t>("Bunki-m_x.bin");
    for (size_t i = 0; i < bY.size(); ++i)
        if (bY[i] != -1 && !on(bY[i], bX[i])) {
            *why = "junction " + std::to_string(i) + " lies off the map";
            return false;
        }
    return true;
}

// The clock of a saved game never runs back from the start: year 1,
// April 1, 09:00, or for a scenario stage 32 days earlier (a stage whose
// run up to April 1 was stopped is saved from there, and its load finishes
// that run). The latest is the end of the year 30827, the last the calendar
// conversion was ever made for; the game's own counters stay far from
// overflow before it.
constexpr int64_t kFirstClock = 7808400000;
constexpr int64_t kFirstStageClock = kFirstClock - 2764800000;
constexpr int64_t kLastClock = 910670515199999;

// Money and counters: the game adds to them step by step, so each must
// stand well clear of the limit of its integer. Money is held within what
// can also be counted in the trains' cost units (300 000 to a money unit,
// about 15 trillion), cost units within 2^62; a station's monthly counters
// within 2^30 people.
constexpr int64_t kCostLimit = int64_t{1} << 62;
constexpr int64_t kMoneyLimit = kCostLimit / 300000;
constexpr int64_t kPeopleLimit = int64_t{1} << 30;

bool checkFigures(const SaveList& l, const int64_t* la, std::string* why) {
    auto fail = [why](const std::string& s) {
        *why = s;
        return false;
    };
    auto within = [](int64_t v, int64_t lim) { return v >= -lim && v <= lim; };
    for (int i : {1, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13})
        if (!within(la[i], kMoneyLimit)) return fail("the accounts hold a sum no game reaches");
    if (!within(la[2], kCostLimit)) return fail("the accrued running cost is beyond any game");

    const auto& tn = l.staged<int16_t>("Train-m_n.bin");
    const auto& last = l.staged<int64_t>("Train-m_lLastMS.bin");
    for (size_t t = 0; t < tn.size(); ++t) {
        if (tn[t] == -1) continue;
        for (const char* n : {"Train-m_IncomeD.bin", "Train-m_IncomeM.bin", "Train-m_IncomeY.bin"})
            if (!within(l.staged<int64_t>(n)[t], kCostLimit))
                return fail("train " + std::to_string(t) + " has an income no game reaches");
        if (last[t] < 0 || last[t] > kLastClock)
            return fail("train " + std::to_string(t) + " last arrived at a time that does not exist");
    }
    const auto& stY = l.staged<int16_t>("Station-m_my.bin");
    for (size_t i = 0; i < stY.size(); ++i) {
        if (stY[i] == -1) continue;
        for (const char* n :
             {"Station-m_PDH.bin", "Station-m_PDO.bin", "Station-m_PLM.bin", "Station-m_PTM.bin"})
            if (!within(l.staged<int32_t>(n)[i], kPeopleLimit))
                return fail("station " + std::to_string(i) + " counts more people than a game can");
    }
    // A road car is somewhere on its way between its two points, which lie
    // on the map (checked before); its position counts fine units, 115 200 000
    // to the decimetre, and the way is at most as long as its two legs.
    const auto& cDI = l.staged<int16_t>("Car-m_swDI.bin");
    const auto& rp = l.staged<int64_t>("Car-m_RP.bin");
    const auto& cFy = l.staged<int32_t>("Car-m_fy.bin");
    const auto& cFx = l.staged<int32_t>("Car-m_fx.bin");
    const auto& cTy = l.staged<int32_t>("Car-m_ty.bin");
    const auto& cTx = l.staged<int32_t>("Car-m_tx.bin");
    for (size_t i = 0; i < cDI.size(); ++i) {
        if (cDI[i] < 0) continue;
        const int64_t way =
            (std::abs(int64_t{cTy[i]} - cFy[i]) + std::abs(int64_t{cTx[i]} - cFx[i]) + 1) * 115200000;
        if (!within(rp[i], way)) return fail("road car " + std::to_string(i) + " stands off its way");
    }
    return true;
}

} // namespace

void MainCanvas::clampLoadedSettings(int8_t* sba, int16_t* swa) {
    auto clamp8 = [sba](int i, int lo, int hi) {
        sba[i] = static_cast<int8_t>(std::clamp<int>(sba[i], lo, hi));
    };
    sba[2] &= 1; // only the player's stop survives a load
    clamp8(3, 1, 16);
    clamp8(4, 0, 7);
    clamp8(5, 0, 4);
    clamp8(6, 0, 127);
    clamp8(15, 0, 2);
    clamp8(16, 0, 2);
    clamp8(17, 1, 6);
    clamp8(20, 0, 127);
    clamp8(23, 0, 2);
    static constexpr int kTicks[] = {16, 20, 24, 32, 40, 80, 100};
    if (std::find(std::begin(kTicks), std::end(kTicks), sba[22]) == std::end(kTicks)) sba[22] = 16;
    for (int i : {7, 8, 9, 10, 11, 12, 13, 14, 19, 21})
        clamp8(i, 0, 1);
    if (swa != nullptr) {
        swa[2] = static_cast<int16_t>(std::clamp<int>(swa[2], 3, 116));
        swa[3] = static_cast<int16_t>(((swa[3] % 360) + 360) % 360);
        swa[4] = static_cast<int16_t>(std::clamp<int>(swa[4], 0, swa[0] - 1));
        swa[5] = static_cast<int16_t>(std::clamp<int>(swa[5], 0, swa[1] - 1));
    }
}

bool MainCanvas::writeSaveImage(std::vector<uint8_t>& out, std::string* why) {
    out.clear();
    SaveList l = getSaveAry(*this);
    std::string missing;
    for (size_t i = 0; i < kRecordCount; ++i)
        if (!l.cols[i]) missing += std::string(missing.empty() ? "" : ", ") + kRecords[i].name;
    if (!missing.empty()) {
        *why = "this build cannot write the records " + missing;
        return false;
    }
    for (size_t i = 0; i < kRecordCount; ++i) {
        size_t bad = 0;
        if (!l.cols[i]->write(out, kRecords[i], &bad)) {
            *why = std::string("entry ") + std::to_string(bad) + " of " + kRecords[i].name +
                   " does not fit the saved element";
            out.clear();
            return false;
        }
    }
    return true;
}

void MainCanvas::settleForSave() {
    // The columns must hold the state of this moment: travellers and cars
    // keep theirs as of a base time, trains their cars' positions lazily.
    Traveler::settle();
    Car::settle();
    Train::renewRZYX();
    // How long a unit has waited or ridden is not saved either: a loaded
    // unit counts from the load, so the game played on counts from the save.
    for (int32_t n = 0; n < Traveler::size(); ++n)
        if (Traveler::isValid(n)) Traveler::m_lSince[static_cast<size_t>(n)] = m_la[la::clock];
    // The blocks' journey slots are not saved but refilled from the journeys
    // on loading; they are refilled now too, so that the game played on and
    // the game loaded choose their journeys alike.
    std::fill(Block::m_swaDH.begin(), Block::m_swaDH.end(), int16_t{-1});
    std::fill(Block::m_swaDO.begin(), Block::m_swaDO.end(), int16_t{-1});
    Destination::renewBlockDestiantion();
    // Nor is the cursor that picks the buildings travellers head for.
    Building::m_ni = 0;
}

bool MainCanvas::saveGame(bool bNet) {
    m_sSaveError.clear();
    if (bNet) return sendSaveOnline();
    Connector::setPlatform(&platform());
    const int8_t oldMarker = m_sba[sba::savedGame];
    const int64_t oldSaveDT = m_lSaveDT;
    m_lSaveDT = m_la[la::clock];
    m_sba[sba::savedGame] = 2;
    settleForSave();
    std::vector<uint8_t> image;
    std::string why;
    bool ok = writeSaveImage(image, &why);
    if (ok) {
        saveStat();
        DataOutputStream dos = Connector::openDataOutputStream(kImageName);
        dos.write(reinterpret_cast<const int8_t*>(image.data()), static_cast<int32_t>(image.size()));
        ok = dos.close();
        if (!ok) why = "the save file could not be written: " + dos.fileError().message;
    }
    if (!ok) {
        m_sba[sba::savedGame] = oldMarker;
        m_lSaveDT = oldSaveDT;
        m_sSaveError = why;
        putMsg("保存できませんでした", -1);
        return false;
    }
    m_iFileSize = static_cast<int32_t>(image.size());
    return true;
}

bool MainCanvas::saveGameLocal() {
    return saveGame(false);
}

bool MainCanvas::saveStat() {
    Connector::setPlatform(&platform());
    DataOutputStream dos = Connector::openDataOutputStream(kStatName);
    dos.writeByte(1);
    dos.write(LoginID, 15);
    for (int i = 0; i < 15 + 32; ++i)
        dos.writeByte(0);
    const bool ok = dos.close();
    // The password lives only in the credential store; without one it is
    // simply not remembered. Only a password the service took is kept: a
    // mistyped one must not replace the good one.
    size_t n = 0;
    while (n < 15 && LoginID[n] != 0)
        ++n;
    if (n > 0 && loggedIn()) {
        size_t p = 0;
        while (p < 15 && LoginPass[p] != 0)
            ++p;
        const std::string id(reinterpret_cast<const char*>(LoginID), n);
        const std::string pw(reinterpret_cast<const char*>(LoginPass), p);
        if (p > 0)
            platform().storeSecret(id, pw);
        else
            platform().clearSecret(id);
    }
    return ok;
}

bool MainCanvas::loadStat() {
    Connector::setPlatform(&platform());
    DataInputStream dis = Connector::openDataInputStream(kStatName);
    const InputStream::Bytes& b = dis._getPtr();
    if (b.empty() || b[0] == 0) return false;
    int8_t id[15] = {}, pass[15] = {};
    for (size_t i = 0; i < 15 && 1 + i < b.size(); ++i)
        id[i] = b[1 + i];
    for (size_t i = 0; i < 15 && 16 + i < b.size(); ++i)
        pass[i] = b[16 + i];
    std::memcpy(LoginID, id, sizeof id);
    bool stored = false;
    for (int8_t c : pass)
        stored = stored || c != 0;
    if (stored) {
        // A record from a version that kept the password in the file: it
        // moves to the credential store and leaves the file.
        std::memcpy(LoginPass, pass, sizeof pass);
        const size_t n = strnlen(reinterpret_cast<const char*>(LoginID), 15);
        const size_t p = strnlen(reinterpret_cast<const char*>(LoginPass), 15);
        if (n > 0)
            platform().storeSecret(std::string(reinterpret_cast<const char*>(LoginID), n),
                                   std::string(reinterpret_cast<const char*>(LoginPass), p));
        const bool login = m_bLogin;
        m_bLogin = false;
        saveStat();
        m_bLogin = login;
        return true;
    }
    std::memset(LoginPass, 0, sizeof LoginPass);
    size_t n = 0;
    while (n < 15 && LoginID[n] != 0)
        ++n;
    if (n > 0) {
        if (auto pw = platform().lookupSecret(std::string(reinterpret_cast<const char*>(LoginID), n)))
            std::memcpy(LoginPass, pw->data(), std::min<size_t>(pw->size(), 15));
    }
    return true;
}

bool MainCanvas::applySaveSettings(const std::vector<uint8_t>& image, std::string* why) {
    auto recs = parseImage(image, 1, why);
    if (!recs) return false;
    const RecordView& r = (*recs)[0];
    if (r.count(1) != 24) {
        *why = "the settings record holds " + std::to_string(r.count(1)) + " values instead of 24";
        return false;
    }
    int8_t sba[24];
    for (size_t i = 0; i < 24; ++i)
        sba[i] = static_cast<int8_t>(image[r.offset + i]);
    clampLoadedSettings(sba, nullptr);
    std::memcpy(m_sba, sba, sizeof sba);
    return true;
}

bool MainCanvas::applySaveImage(const std::vector<uint8_t>& image, std::string* why) {
    auto recs = parseImage(image, kRecordCount, why);
    if (!recs) return false;
    SaveList l = getSaveAry(*this);
    for (size_t i = 0; i < kRecordCount; ++i) {
        const RecordView& r = (*recs)[i];
        if (!l.cols[i]) {
            // A table this build does not have can only be taken when empty.
            if (r.bytes != 0) {
                *why = std::string("this build cannot hold the records of ") + kRecords[i].name;
                return false;
            }
            continue;
        }
        std::string w;
        if (!l.cols[i]->stage(image.data() + r.offset, r.count(kRecords[i].width), kRecords[i].width, &w)) {
            *why = std::string(kRecords[i].name) + ": " + w;
            return false;
        }
    }

    // Settings and sizes.
    auto& sba = static_cast<FixedColumn<int8_t, 24>&>(*l.cols[0]).staged;
    auto& swa = static_cast<FixedColumn<int16_t, 10>&>(*l.cols[1]).staged;
    if (sba[0] == 0) {
        *why = "the image is marked as holding no game";
        return false;
    }
    const int32_t my = swa[0], mx = swa[1], ms = swa[6], gs = swa[7];
    if (!isMapSide(my) || !isMapSide(mx) || !Map::isMeshSize(ms) || !Map::isGridUnit(gs) || gs > ms) {
        *why = "the map size, mesh size or grid unit is not one the game offers";
        return false;
    }
    clampLoadedSettings(sba.data(), swa.data());
    const int64_t clock = static_cast<FixedColumn<int64_t, 20>&>(*l.cols[3]).staged[0];
    if (clock < (sba[6] > 0 ? kFirstStageClock : kFirstClock) || clock > kLastClock) {
        *why = "the game clock stands outside the years a game can reach";
        return false;
    }
    const int32_t bm = 800 / ms;
    const size_t meshes = size_t(my) * size_t(mx);
    const size_t blocks = size_t((my + bm - 1) / bm) * size_t((mx + bm - 1) / bm);

    // The packed grids must unpack to exactly the map's and blocks' sizes.
    struct Grid {
        const char* name;
        size_t n;
    };
    for (const Grid& g : {Grid{"Map-m_aTyC.bin", meshes}, Grid{"Block-m_sbC.bin", blocks * 2}}) {
        auto& c = static_cast<PackedColumn<int8_t>&>(*l.cols[recordIndex(g.name)]);
        if (!c.unpack(g.n)) {
            *why = std::string(g.name) + " does not unpack to the size of the map";
            return false;
        }
    }
    for (const Grid& g : {Grid{"Map-m_aSLC.bin", (size_t(my) + 1) * (size_t(mx) + 1)},
                          Grid{"Block-m_swC.bin", blocks * 4}, Grid{"Block-m_swLVC.bin", blocks}}) {
        auto& c = static_cast<PackedColumn<int16_t>&>(*l.cols[recordIndex(g.name)]);
        if (!c.unpack(g.n)) {
            *why = std::string(g.name) + " does not unpack to the size of the map";
            return false;
        }
    }
    for (int8_t t : static_cast<PackedColumn<int8_t>&>(*l.cols[4]).grid)
        if (t < 0 || t > Map::kMaxTyp) {
            *why = "the map holds a mesh type that does not exist";
            return false;
        }
    for (int8_t& c : static_cast<PackedColumn<int8_t>&>(*l.cols[6]).grid)
        c = static_cast<int8_t>(c & 7);
    for (int16_t& v : static_cast<PackedColumn<int16_t>&>(*l.cols[8]).grid)
        v = static_cast<int16_t>(std::clamp<int32_t>(v, -1, Block::kMaxLevel));

    // Every table's columns must hold the same number of records, within
    // the table's cap.
    const int64_t passengerCap = my == 256 ? 7000 : 32768;
    for (const TableLayout& t : tableLayouts()) {
        const size_t n = l.count(t.records[0].first) / t.records[0].second;
        for (const auto& [name, stride] : t.records)
            if (l.count(name) != n * stride) {
                *why = std::string("the columns of the ") + t.table + " table do not agree in length";
                return false;
            }
        const std::string tn = t.table;
        const bool passenger = tn == "Transfer" || tn == "Route" || tn == "Destination" || tn == "Traveler";
        const int64_t cap = passenger ? passengerCap : t.cap;
        if (static_cast<int64_t>(n) > cap) {
            *why = std::string("the ") + t.table + " table holds more records than the game allows";
            return false;
        }
    }
    for (const auto& [packed, key, per] : {std::tuple{"Transfer-m_swaC.bin", "Transfer-m_typ.bin", 8},
                                           {"Destination-m_swaC.bin", "Destination-m_swaP.bin", 2}}) {
        auto& c = static_cast<PackedColumn<int16_t>&>(*l.cols[recordIndex(packed)]);
        if (!c.unpack(l.count(key) * static_cast<size_t>(per))) {
            *why = std::string(packed) + " does not unpack to the size of its table";
            return false;
        }
    }
    if (!checkPlacement(l, int64_t{my} * ms, int64_t{mx} * ms, why)) return false;
    if (!checkFigures(l, static_cast<FixedColumn<int64_t, 20>&>(*l.cols[3]).staged.data(), why)) return false;
    if (!checkReferences(l, my, mx, why)) return false;

    // Sound: install everything, then rebuild what is not saved.
    for (size_t i = 0; i < 4; ++i)
        l.cols[i]->commit();
    setMeshSize(m_swa[swa::meshSize]);
    if (!setMapSize(m_swa[swa::mapHeight], m_swa[swa::mapWidth])) {
        *why = "not enough memory for the map";
        return false;
    }
    for (size_t i = 4; i < kRecordCount; ++i)
        if (l.cols[i]) l.cols[i]->commit();
    rebuildAfterLoad();
    return true;
}

void MainCanvas::rebuildAfterLoad() {
    // Columns that are not saved follow their tables' loaded sizes.
    for (RecordTable* t :
         {&Bunki::table(),    &Station::table(),    &Train::table(),    &Train_rs::table(),
          &Rail::table(),     &Form::table(),       &FoBuild::table(),  &StBuild::table(),
          &Property::table(), &Building::table(),   &Heisoku::table(),  &Antenna::table(),
          &Signal::table(),   &RoadExtend::table(), &Traveler::table(), &Destination::table(),
          &Transfer::table(), &Route::table(),      &Crossing::table(), &Car::table()}) {
        t->resize(t->size());
        t->rescan();
    }
    // The journey tables keep indexes of their records beside the columns;
    // those of the game played before would be taken for this one's.
    Route::rescan();
    Transfer::rescan();
    Destination::rescan();
    Train::resizeDia();
    Train::init_ary();
    Rail::init_ary();
    Crossing::checkLoaded();
    RoadExtend::checkLoaded();
    clearGroundID();
    if (m_sba[sba::tickPeriod] < 16) m_sba[sba::tickPeriod] = 16;
    setMapIdxAll();
    renewStationsAfterLoad();
    renewBuildingsAfterLoad();
    Building::m_ni = 0;
    renewBlockPointsFromMap();
    Destination::renewBlockDestiantion();
    Traveler::renewStationWaitingRide();
    Traveler::renewTrainPassenger();
    // Walking and driving states are kept as of a base time that is not
    // saved: take them as of now.
    Traveler::rescan();
    Car::rescan();
    // The track under each train is not saved, only where its cars stand;
    // a train whose cars no longer fit the track leaves it with its riders.
    Train::rebuildPaths();
    resyncAccounts();
    // The capital state is not in the image: it follows from the figures,
    // or stays at a bankruptcy already decided.
    m_iCapitalState = m_sba[kPendingBankruptcy] != 0 ? 5 : getCapitalState();
}

namespace {
// The player's message when a save file cannot be opened: the same text as
// when one cannot be written.
std::string openFailureText(const Platform::FileError& e) {
    char text[512];
    std::snprintf(text, sizeof text, "ファイル savedata.bin のオープンに失敗しました\nErrNo=%d\n%s", e.err,
                  e.message.c_str());
    return text;
}
} // namespace

bool MainCanvas::loadGame(bool all, bool bNet) {
    m_sSaveError.clear();
    m_bSaveUnreadable = false;
    if (bNet) return all && receiveSaveOnline();
    try {
        return loadLocal(all);
    } catch (const std::bad_alloc&) {
        m_sSaveError = "there is not enough memory to load the saved game";
        onOutOfMemory();
        return false;
    }
}

bool MainCanvas::loadLocal(bool all) {
    Connector::setPlatform(&platform());
    {
        // A folder that cannot be read, or a file where the folder should
        // be, is not "no saved game".
        DataInputStream stat = Connector::openDataInputStream(kStatName);
        stat._getPtr();
        if (stat.failed()) {
            m_sSaveError = "the save file savedata_0.bin cannot be read: " + stat.fileError().message;
            m_bSaveUnreadable = true;
            if (all) platform().messageBox(openFailureText(stat.fileError()), "", Platform::MsgButtons::Ok);
            return false;
        }
    }
    if (!loadStat()) {
        m_sSaveError = "there is no saved game";
        return false;
    }
    DataInputStream dis = Connector::openDataInputStream(kImageName);
    const InputStream::Bytes& raw = dis._getPtr();
    if (dis.failed()) {
        m_sSaveError = "the save file savedata_256.bin cannot be read: " + dis.fileError().message;
        m_bSaveUnreadable = true;
        if (all) platform().messageBox(openFailureText(dis.fileError()), "", Platform::MsgButtons::Ok);
        return false;
    }
    const std::vector<uint8_t> image(reinterpret_cast<const uint8_t*>(raw.data()),
                                     reinterpret_cast<const uint8_t*>(raw.data()) + raw.size());
    std::string why;
    if (!all) {
        if (!applySaveSettings(image, &why)) m_sSaveError = why;
        return false;
    }
    if (!applySaveImage(image, &why)) {
        m_sSaveError = why;
        putMsg("保存データが壊れているため読み込めません", -1);
        return false;
    }
    m_iFileSize = static_cast<int32_t>(image.size());
    return true;
}
