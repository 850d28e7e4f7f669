// Stations and station buildings: founding and joining, names, money and
// land, removal with everything that depends on it, and refused acts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stations/StationWorld.h"

namespace {

using Stations = StationWorld;

TEST_F(Stations, BuildingBesideTheLineFoundsANamedStation) {
    layLine();
    const int64_t cash = mc.m_la[la::funds], land = mc.m_la[la::landBook];
    const int64_t lv = mc.getLandValue_myx(33, 20);
    ASSERT_EQ(mc.getCostStation(33, 20), 300000 + lv);

    const MainCanvas::ActOutcome r = mc.buildStation(33, 20);
    ASSERT_TRUE(r.done);
    const int32_t sb = r.index;
    const int32_t st = StBuild::m_st[sb];
    EXPECT_EQ(name(st), "朝霞"); // row band 4 from the south, column band 2
    EXPECT_EQ(mc.getMapTyp(33, 20), Map::kStation);
    EXPECT_EQ(mc.getMapIdx(33, 20), sb);
    EXPECT_EQ(mc.getStIndex(33, 20), st);
    EXPECT_EQ(Station::m_y[st], 33);
    EXPECT_EQ(Station::m_PDH[st], 100);
    EXPECT_EQ(Station::m_PLM[st], 0);
    // Cost and land: 300 000 booked as station value, the land at its price.
    EXPECT_EQ(mc.m_la[la::funds], cash - 300000 - lv);
    EXPECT_EQ(mc.m_la[la::stationsBook], 300000);
    EXPECT_EQ(mc.m_la[la::landBook], land + lv);
    const int32_t ym = mc.getYM();
    EXPECT_EQ(Station::getValue(st, ym), 300000);
    EXPECT_EQ(Station::getValue(st, ym + 12), 300000 - 300000 * 12 / 480);
    EXPECT_EQ(Station::getGYM(st), ym);
    // Roads start on the side away from the track, one step north.
    int32_t works = 0;
    for (int32_t i = 0; i < RoadExtend::size(); ++i)
        if (RoadExtend::isValid(i)) {
            ++works;
            EXPECT_EQ(RoadExtend::m_sb[i], sb);
            EXPECT_EQ(RoadExtend::m_my[i], 34);
            EXPECT_EQ(RoadExtend::m_mx[i], 20);
        }
    EXPECT_EQ(works, 4);
    // The accounts count it.
    ASSERT_NE(mc.m_accountLinks.countNoYard, nullptr);
    EXPECT_EQ(mc.m_accountLinks.countNoYard(), 1);
    EXPECT_EQ(mc.m_accountLinks.countStBuild(), 1);
    EXPECT_EQ(mc.m_accountLinks.sumStationValue(ym), 300000);
    EXPECT_EQ(mc.reportStations(), 1);
}

TEST_F(Stations, CompanyLandIsNotBoughtAgain) {
    mc.setMapTyp(10, 10, Map::kCompanyLand);
    const int64_t cash = mc.m_la[la::funds], land = mc.m_la[la::landBook];
    EXPECT_EQ(mc.getCostStation(10, 10), 300000);
    ASSERT_TRUE(mc.buildStation(10, 10).done);
    EXPECT_EQ(mc.m_la[la::funds], cash - 300000);
    EXPECT_EQ(mc.m_la[la::landBook], land);
}

TEST_F(Stations, NeighboursJoinAndTheBandCellNamesTheRest) {
    // (my, mx) of each building in the order built, and the name its station
    // gets. All lie in the band cell of rows 32..39, columns 16..23.
    struct Case {
        int32_t my, mx;
        const char* name;
    };
    const Case cases[] = {
        {33, 20, "朝霞"},   // founds the station
        {34, 21, "朝霞"},   // diagonal neighbour: joins it
        {38, 23, "東朝霞"}, // dx 3 > dy 2
        {32, 16, "西朝霞"}, {39, 20, "北朝霞"}, {32, 18, "南朝霞"},
    };
    std::vector<int32_t> st;
    for (const Case& c : cases) {
        const MainCanvas::ActOutcome r = mc.buildStation(c.my, c.mx);
        ASSERT_TRUE(r.done) << c.my << "," << c.mx;
        st.push_back(StBuild::m_st[r.index]);
        EXPECT_EQ(name(st.back()), c.name) << c.my << "," << c.mx;
    }
    EXPECT_EQ(st[0], st[1]);
    EXPECT_EQ(Station::count(), 5);

    // Every direction is taken now: the next ones get an affix, then a
    // number, and no two stations share a name.
    std::vector<std::string> names;
    for (int32_t x = 16; x < 24; x += 2) {
        const MainCanvas::ActOutcome r = mc.buildStation(36, x);
        ASSERT_TRUE(r.done);
        names.push_back(name(StBuild::m_st[r.index]));
    }
    for (int32_t x = 16; x < 24; x += 2) {
        const MainCanvas::ActOutcome r = mc.buildStation(35 - 3, x + 1);
        if (r.done) names.push_back(name(StBuild::m_st[r.index]));
    }
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_NE(names[i].find("朝霞"), std::string::npos) << names[i];
        for (size_t j = 0; j < i; ++j)
            EXPECT_NE(names[i], names[j]);
    }
    // A yard first tries the place name with its suffix.
    const int32_t y = Station::add(true, 5, 60);
    EXPECT_EQ(name(y), "浦安操車場");
    EXPECT_TRUE(Station::isYard(y));
    EXPECT_EQ(Station::m_PDH[y], 0);
}

TEST_F(Stations, AffixesThenNumbersWhenAllElseIsTaken) {
    // Take the place name, the four directions and the eight affixes.
    const std::string place = "朝霞";
    std::vector<std::string> taken = {place,      "北朝霞",   "南朝霞", "東朝霞", "西朝霞",
                                      "新朝霞",   "上朝霞",   "中朝霞", "下朝霞", "武蔵朝霞",
                                      "朝霞本町", "朝霞公園", "朝霞台"};
    for (size_t i = 0; i < taken.size(); ++i) {
        const int32_t s = Station::add(false, 0, static_cast<int32_t>(i));
        Station::setName(s, J_String::fromUtf8(taken[i]));
    }
    const int32_t a = Station::add(false, 33, 20);
    EXPECT_EQ(name(a), "朝霞1丁目");
    const int32_t b = Station::add(false, 34, 20);
    EXPECT_EQ(name(b), "朝霞2丁目");
}

TEST_F(Stations, RemovingBuildingsMovesTheReferenceThenRemovesTheStation) {
    layLine();
    std::vector<int32_t> removed;
    static std::vector<int32_t>* sink;
    sink = &removed;
    Station::links.stationRemoved = [](int32_t st) { sink->push_back(st); };

    const int32_t a = mc.buildStation(33, 20).index;
    const int32_t b = mc.buildStation(33, 21).index;
    const int32_t st = StBuild::m_st[a];
    ASSERT_EQ(StBuild::m_st[b], st);
    Station::addWaitingRide(st, 7);
    ASSERT_EQ(Station::m_wrT[st].size(), 1);
    const int64_t value = mc.m_la[la::stationsBook], cash = mc.m_la[la::funds];

    // The reference building goes: the reference moves to the other one.
    ASSERT_TRUE(mc.demolishStation(33, 20).done);
    EXPECT_TRUE(Station::isValid(st));
    EXPECT_EQ(Station::m_x[st], 21);
    EXPECT_EQ(mc.getMapTyp(33, 20), Map::kCompanyLand);
    EXPECT_EQ(mc.getStIndex(33, 20), -1);
    EXPECT_EQ(mc.m_la[la::funds], cash - 1000);
    EXPECT_EQ(mc.m_la[la::stationsBook], value - 300000); // its book value is written off
    for (int32_t i = 0; i < RoadExtend::size(); ++i)
        if (RoadExtend::isValid(i)) {
            EXPECT_NE(RoadExtend::m_sb[i], a);
        }
    EXPECT_TRUE(removed.empty());

    // The last part goes: so does the station, with its waiting list.
    ASSERT_TRUE(mc.demolishStation(33, 21).done);
    EXPECT_FALSE(Station::isValid(st));
    EXPECT_EQ(name(st), "----");
    EXPECT_EQ(Station::m_sName[st * Station::kNameBytes], ' ');
    EXPECT_EQ(Station::m_wrT[st].size(), 0);
    EXPECT_EQ(removed, std::vector<int32_t>{st});
    EXPECT_EQ(StBuild::count(), 0);
    EXPECT_EQ(RoadExtend::count(), 0);
    EXPECT_EQ(mc.m_la[la::stationsBook], 0);
    EXPECT_EQ(mc.reportStations(), 0);

    // The slot is reused with a fresh record.
    const int32_t again = mc.buildStation(40, 40).index;
    EXPECT_EQ(StBuild::m_st[again], st);
    EXPECT_EQ(Station::m_wrT[st].size(), 0);
    EXPECT_EQ(Station::m_PDH[st], 100);
}

TEST_F(Stations, BuildingOverAHouseReplacesItsRecord) {
    const int32_t h = mc.constructBuilding(20, 20, Map::kHouse1 + 2, -1);
    ASSERT_GE(h, 0);
    ASSERT_EQ(Block::getHP(Block::index(20 / Map::m_bms, 20 / Map::m_bms)), 3);
    ASSERT_TRUE(mc.buildStation(20, 20).done);
    EXPECT_FALSE(Building::isValid(h));
    EXPECT_EQ(Block::getHP(Block::index(20 / Map::m_bms, 20 / Map::m_bms)), 0);
    EXPECT_EQ(Block::getOP(Block::index(20 / Map::m_bms, 20 / Map::m_bms)), 5);
}

TEST_F(Stations, BuildingOnARoadRetypesTheRoadAround) {
    for (int32_t x = 10; x <= 14; ++x)
        mc.createRoad(20, x);
    mc.createRoad(21, 12); // a crossing at (20, 12)
    ASSERT_TRUE(MainCanvas::isRoadCross(mc.getMapTyp(20, 12)));
    ASSERT_TRUE(mc.buildStation(20, 12).done);
    EXPECT_EQ(mc.getMapTyp(20, 12), Map::kStation);
    // The road neighbours no longer see a road on the station's side.
    EXPECT_EQ(mc.getMapTyp(20, 11), Map::kRoad + 4); // only west
    EXPECT_EQ(mc.getMapTyp(20, 13), Map::kRoad + 1); // only east
    EXPECT_EQ(mc.getMapTyp(21, 12), Map::kRoad);
    EXPECT_EQ(Crossing::searchIndex(20, 12), -1);
}

TEST_F(Stations, RefusedActsChangeNothing) {
    // Not enough money: nothing is built or charged.
    mc.setFund(1000);
    const int64_t cash = mc.m_la[la::funds];
    MainCanvas::ActOutcome r = mc.buildStation(10, 10);
    EXPECT_FALSE(r.done);
    EXPECT_EQ(r.msg.toUtf8(), "資金が足りません");
    EXPECT_EQ(mc.m_la[la::funds], cash);
    EXPECT_EQ(mc.getMapTyp(10, 10), Map::kRiceField);
    EXPECT_EQ(Station::count(), 0);
    mc.setFund(100000000);

    // Not offered on the sea or on a station building.
    mc.setMapTyp(5, 5, Map::kSea);
    EXPECT_FALSE(mc.buildStation(5, 5).done);
    EXPECT_EQ(mc.getMapTyp(5, 5), Map::kSea);
    EXPECT_FALSE(mc.demolishStation(10, 10).done); // no station there
    EXPECT_EQ(mc.getMapTyp(10, 10), Map::kRiceField);

    // A negative mesh never reaches the tables.
    EXPECT_EQ(mc.constructStation(false, -1, 3, -1), -1);
    EXPECT_EQ(Station::count(), 0);
    EXPECT_EQ(StBuild::size(), 0);

    // A rename of "no station" writes nowhere.
    EXPECT_FALSE(mc.renameStation(-1, J_String("x")).done);
    EXPECT_FALSE(Station::setName(0, J_String("x")));
}

TEST_F(Stations, TheThousandAndFirstStationIsRefused) {
    for (int32_t i = 0; i < Station::m_max; ++i)
        ASSERT_EQ(Station::add(false, i / 64, i % 64), i);
    EXPECT_EQ(Station::add(false, 63, 63), -1);

    const int64_t cash = mc.m_la[la::funds];
    const MainCanvas::ActOutcome r = mc.buildStation(60, 60);
    EXPECT_FALSE(r.done);
    EXPECT_EQ(r.msg.toUtf8(), "駅数の上限です");
    EXPECT_EQ(mc.m_sMsg.toUtf8(), "駅数の上限です");
    EXPECT_EQ(mc.m_iMsgWait, 2000);
    EXPECT_EQ(mc.m_la[la::funds], cash);
    EXPECT_EQ(mc.getMapTyp(60, 60), Map::kRiceField);
    EXPECT_EQ(StBuild::count(), 0);
}

TEST_F(Stations, NamesKeepTo18BytesAndStopAtTheirEnd) {
    const int32_t st = Station::add(false, 1, 1);
    ASSERT_TRUE(mc.renameStation(st, J_String::fromUtf8("あいうえおかきくけこ")).done); // 20 bytes
    EXPECT_EQ(name(st), "あいうえおかきくけ"); // 18 bytes, whole characters
    Station::setName(st, J_String("ab"));
    EXPECT_EQ(name(st), "ab");
    EXPECT_EQ(Station::searchIndex_Name(J_String("ab")), st);
}

TEST_F(Stations, WaitingListSortsByWaitingNumber) {
    static const std::vector<int16_t> people = {5, 1, 3};
    Station::links.peoplePerUnit = &people;
    const int32_t a = Station::add(false, 1, 1), b = Station::add(false, 2, 2), c = Station::add(false, 3, 3);
    Station::addWaitingRide(a, 1); // 1
    Station::addWaitingRide(b, 0); // 5
    Station::addWaitingRide(c, 2); // 3
    Station::addWaitingRide(c, 1); // 4
    const auto list = Station::getList();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0], std::make_pair(b, 5));
    EXPECT_EQ(list[1], std::make_pair(c, 4));
    EXPECT_EQ(list[2], std::make_pair(a, 1));
    Station::delWaitingRide(c, 2);
    EXPECT_EQ(Station::getWaitingNum(c), 1);
    Station::clearWaitingRide();
    EXPECT_EQ(Station::getWaitingNum(b), 0);
}

} // namespace
