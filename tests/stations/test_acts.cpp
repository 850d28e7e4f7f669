// The player's acts through the act runner, each on a fresh world: a
// preview changes nothing and gives the price the act then pays; an act the
// funds do not cover changes nothing and says why (or, where no test
// applies, goes ahead into debt); funds exactly at the price suffice.
#include <functional>
#include <vector>

#include "StationWorld.h"
#include "land/LandActs.h"
#include "rail/TrackActs.h"
#include "stations/StationActs.h"
#include "trains/Train.h"
#include "trains/TrainActs.h"
#include "trains/TrainQueue.h"

namespace {

struct ActCase {
    const char* name;
    FundsTest test;
    bool pricedAhead; // the preview's price is all the act pays
    std::function<void(MainCanvas&)> prepare;
    std::function<ActResult(MainCanvas&, ActMode)> act;
};

void PrintTo(const ActCase& c, std::ostream* os) {
    *os << c.name;
}

// Everything an act may change that the tests can see.
struct Snapshot {
    std::vector<int64_t> la;
    std::vector<int8_t> map;
    int32_t rails, stBuilds, foBuilds, stations, trains;
    bool operator==(const Snapshot&) const = default;
};

Snapshot snap(const MainCanvas& mc) {
    return {std::vector<int64_t>(std::begin(mc.m_la), std::end(mc.m_la)),
            Map::m_aTyp,
            Rail::count(),
            StBuild::count(),
            FoBuild::count(),
            Station::count(),
            Train::count()};
}

constexpr int32_t kZ = 80, kLineY = 3250; // the height and line of the station world

void layLine(MainCanvas& mc) {
    ASSERT_TRUE(TrackActs::layTrack(mc, ActMode::Execute, MainCanvas::TrackTool::Ground, kZ, kLineY, 1000, kZ,
                                    kLineY, 5000, 0, 11)
                    .done);
}

const ActCase kCases[] = {
    {"TrackStroke", FundsTest::Construction, false, nullptr,
     [](MainCanvas& mc, ActMode m) {
         return TrackActs::layTrack(mc, m, MainCanvas::TrackTool::Ground, kZ, 1500, 1000, kZ, 1500, 3000, 0,
                                    11);
     }},
    {"StationBuilding", FundsTest::Construction, true, nullptr,
     [](MainCanvas& mc, ActMode m) { return StationActs::buildStation(mc, m, 33, 20); }},
    {"Platform", FundsTest::Construction, true, layLine,
     [](MainCanvas& mc, ActMode m) {
         return StationActs::buildForm(mc, m, false, kZ, kLineY, 1500, kLineY, 2500);
     }},
    {"LandRectangle", FundsTest::Purchase, true, nullptr,
     [](MainCanvas& mc, ActMode m) { return LandActs::buyLand(mc, m, 5, 5, 8, 9); }},
    {"Train", FundsTest::Purchase, true,
     [](MainCanvas&) {
         Train::init();
         TrainQueue::reset();
     },
     [](MainCanvas& mc, ActMode m) { return TrainActs::buyTrain(mc, m, 0, 3, 7); }},
    {"House", FundsTest::None, true, nullptr,
     [](MainCanvas& mc, ActMode m) { return LandActs::buildProp(mc, m, 12, 12, Map::kHouse1 + 2); }},
    {"Road", FundsTest::None, true, nullptr,
     [](MainCanvas& mc, ActMode m) { return LandActs::createRoad(mc, m, 14, 14); }},
    {"StationRemoval", FundsTest::None, true,
     [](MainCanvas& mc) { ASSERT_TRUE(mc.buildStation(33, 20).done); },
     [](MainCanvas& mc, ActMode m) { return StationActs::demolishStation(mc, m, 33, 20); }},
};

class Acts : public StationWorld, public ::testing::WithParamInterface<ActCase> {
  protected:
    void SetUp() override {
        StationWorld::SetUp();
        if (GetParam().prepare) GetParam().prepare(mc);
        mc.clearMsg();
    }
    void TearDown() override {
        Train::init(); // the train case leaves no train for the tests after it
        TrainQueue::reset();
        StationWorld::TearDown();
    }
    ActResult run(ActMode m) { return GetParam().act(mc, m); }
    // Cash so that cash and assets come to exactly v.
    void meansAt(int64_t v) {
        mc.setFund(v - mc.getAssets());
        mc.clearMsg();
    }
};

TEST_P(Acts, PreviewChangesNothingAndPricesTheExecute) {
    const Snapshot before = snap(mc);
    const ActResult p = run(ActMode::Preview);
    EXPECT_TRUE(p.done);
    EXPECT_GT(p.cost, 0);
    EXPECT_TRUE(p.message.isEmpty());
    EXPECT_EQ(snap(mc), before);
    EXPECT_TRUE(mc.m_sMsg.isEmpty());

    const int64_t cash = mc.m_la[la::funds];
    const ActResult e = run(ActMode::Execute);
    ASSERT_TRUE(e.done) << e.message.toUtf8();
    EXPECT_EQ(cash - mc.m_la[la::funds], e.cost);
    if (GetParam().pricedAhead)
        EXPECT_EQ(e.cost, p.cost);
    else
        EXPECT_GT(e.cost, p.cost); // the land under new track is bought as it is laid
    EXPECT_NE(snap(mc), before);
}

TEST_P(Acts, ShortOfFundsRefusedWithTheReasonOrPaidIntoDebt) {
    const int64_t price = run(ActMode::Preview).cost;
    meansAt(price - 1);
    const Snapshot before = snap(mc);
    const ActResult p = run(ActMode::Preview);
    EXPECT_TRUE(mc.m_sMsg.isEmpty()) << "a preview says nothing";
    const ActResult e = run(ActMode::Execute);
    if (GetParam().test == FundsTest::None) {
        EXPECT_TRUE(p.done);
        EXPECT_TRUE(e.done);
        EXPECT_LT(mc.m_la[la::funds], 0);
        return;
    }
    const char* why = GetParam().test == FundsTest::Purchase ? "資金不足です" : "資金が足りません";
    EXPECT_FALSE(p.done);
    EXPECT_EQ(p.message.toUtf8(), why);
    EXPECT_FALSE(e.done);
    EXPECT_EQ(e.cost, price);
    EXPECT_EQ(e.message.toUtf8(), why);
    EXPECT_EQ(mc.m_sMsg.toUtf8(), why);
    EXPECT_EQ(mc.m_iMsgWait, 2000);
    EXPECT_EQ(snap(mc), before);
}

TEST_P(Acts, FundsExactlyAtThePriceSuffice) {
    const int64_t price = run(ActMode::Preview).cost;
    meansAt(price);
    const ActResult e = run(ActMode::Execute);
    EXPECT_TRUE(e.done) << e.message.toUtf8();
}

INSTANTIATE_TEST_SUITE_P(Table, Acts, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ActCase>& i) {
                             return std::string(i.param.name);
                         });

} // namespace
