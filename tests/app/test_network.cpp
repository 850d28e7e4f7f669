// The runner's ready-made networks: what the small one lays, and that one
// seed plays one game, run after run in the same process.
#include "app/SimRunner.h"
#include "app/TestNetwork.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "game/MainCanvas.h"
#include "game/Sub.h"
#include "land/Building.h"
#include "passengers/Destination.h"
#include "platform/HeadlessPlatform.h"
#include "stations/Station.h"
#include "trains/Train.h"

namespace {

struct RunResult {
    int status = -1;
    std::string out, err;
};

RunResult run(std::vector<std::string> args) {
    std::string e;
    auto o = parseSimOptions(args, &e);
    EXPECT_TRUE(o) << e;
    RunResult r;
    if (!o) return r;
    std::ostringstream out, err;
    r.status = runSim(*o, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

// The value of key= in the first line starting with head.
std::string field(const std::string& text, const std::string& head, const std::string& key) {
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(head + " ", 0) != 0) continue;
        const size_t at = line.find(" " + key + "=");
        if (at == std::string::npos) return "";
        const size_t from = at + key.size() + 2;
        return line.substr(from, line.find(' ', from) - from);
    }
    return "";
}

std::vector<std::string> dayLines(const std::string& text) {
    std::vector<std::string> days;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("day ", 0) == 0) days.push_back(line);
    return days;
}

TEST(TestNetwork, SmallLaysTwoTownsOneDoubleTrackLineAndTwoTrains) {
    const RunResult r = run({"--new", "empty", "--network", "small", "--seed", "3", "--hours", "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(field(r.out, "network", "stations"), "2") << r.out;
    EXPECT_EQ(field(r.out, "network", "platforms"), "4") << r.out;
    EXPECT_EQ(field(r.out, "network", "trains"), "2") << r.out;
    // Two tracks, each split by a platform at either end.
    EXPECT_EQ(field(r.out, "network", "segments"), "6") << r.out;
    EXPECT_NE(field(r.out, "network", "buildings"), "0") << r.out;
    // The report sees what was laid; the acts were charged, from a grant
    // that leaves the world's own funds.
    EXPECT_EQ(field(r.out, "start", "stations"), "2") << r.out;
    EXPECT_EQ(field(r.out, "start", "trains"), "2") << r.out;
    const int64_t cost = std::stoll(field(r.out, "network", "cost"));
    EXPECT_GT(cost, 0);
    EXPECT_EQ(field(r.out, "start", "funds"), "10000000") << r.out;
}

// The shuttles must stop at their platforms, close their recorded
// timetables into a daily cycle and so enter service; then the towns'
// journeys go by train and the arrivals earn fares.
TEST(TestNetwork, SmallCarriesTravellersAndEarnsFaresWithinFourDays) {
    const RunResult r = run({"--new", "empty", "--network", "small", "--seed", "3", "--days", "4"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> days = dayLines(r.out);
    ASSERT_EQ(days.size(), 4u) << r.out;
    int64_t fares = 0;
    for (const std::string& d : days)
        fares += std::stoll(field(d, "day", "fares"));
    EXPECT_GT(fares, 0) << r.out;
    EXPECT_NE(field(days.back(), "day", "travelers"), "0") << r.out;
    // Groups hold one person at least; journeys go by transfers made of routes.
    const std::string& last = days.back();
    EXPECT_GE(std::stoll(field(last, "day", "passengers")), std::stoll(field(last, "day", "travelers")))
        << last;
    EXPECT_GT(std::stoll(field(last, "day", "journeys")), 0) << last;
    EXPECT_GE(std::stoll(field(last, "day", "transfers")), 1) << last;
    EXPECT_GE(std::stoll(field(last, "day", "routes")), 1) << last;
}

TEST(TestNetwork, AFullWeekFromOneSeedEndsTheSameTwice) {
    const std::vector<std::string> args = {"--new",  "free", "--network", "small",
                                           "--seed", "11",   "--days",    "7"};
    const RunResult a = run(args), b = run(args);
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    const std::vector<std::string> da = dayLines(a.out), db = dayLines(b.out);
    ASSERT_EQ(da.size(), 7u) << a.out;
    // Every day's figures, not only the last funds, so a drift shows where
    // it starts.
    EXPECT_EQ(da, db);
    EXPECT_EQ(field(a.out, "network", "cost"), field(b.out, "network", "cost"));
}

TEST(TestNetwork, RefusedWhereItCannotBeLaid) {
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* reason;
    };
    const Case cases[] = {
        {{"--network", "small", "--load", "somewhere"}, 2, "--network lays a network on a new world"},
        // A scenario stage always plays on its own 256-mesh map.
        {{"--new", "scenario", "--network", "large", "--hours", "0"}, 1, "needs a map of at least 2048"},
    };
    for (const Case& c : cases) {
        std::string e;
        auto o = parseSimOptions(c.args, &e);
        ASSERT_TRUE(o) << e;
        std::ostringstream out, err;
        EXPECT_EQ(runSim(*o, out, err), c.status);
        EXPECT_NE(err.str().find(c.reason), std::string::npos) << err.str();
    }
}

// A new empty world of 100 dm meshes, started as the runner starts one and
// run on the runner's ticks.
class NewWorld {
  public:
    NewWorld(int32_t mapMeshes, int32_t seed) {
        platform.useVirtualClock(true);
        platform.setQuiet(true);
        mc = std::make_unique<MainCanvas>(platform);
        mc->_wm_size(432, 768);
        while (mc->m_iState < screen::title)
            tick();
        mc->m_rnd.type = seed;
        Sub::s_rnd = RandomGen{RandomGen::Kind::Permutation};
        mc->m_sba[sba::stage] = 0;
        mc->m_sba[sba::timeScale] = 6;
        started = mc->prepareNewGame(100, mapMeshes, true);
        mc->m_iState = screen::preparing;
        for (int guard = 0; started && mc->m_iState == screen::preparing && guard < 1000; ++guard)
            tick();
        started = started && mc->m_iState == screen::game;
        mc->m_sba[sba::speed] = 16;
    }
    void tick() {
        platform.advanceClock(16);
        mc->wm_timer();
        if ((mc->m_bWaitingPaint || mc->m_bRepaint) && mc->beginPaint()) mc->endPaint();
    }
    // Runs until every train is in service or `hours` have passed.
    bool runUntilInService(int64_t hours) {
        const int64_t end = mc->m_la[la::clock] + hours * 3600000;
        while (mc->m_la[la::clock] < end) {
            for (int32_t k = 0; k < 3600000 / 16 && mc->m_la[la::clock] < end; ++k)
                tick();
            bool all = true;
            for (int32_t n = 0; n < Train::size(); ++n)
                all = all && (!Train::isValid(n) || Train::isService(n));
            if (all) return true;
        }
        return false;
    }

    HeadlessPlatform platform;
    std::unique_ptr<MainCanvas> mc;
    bool started = false;
};

// The large network's grid, nine stations a side with one express track to
// a row and to a column: once its shuttles have closed their timetables,
// every station reaches every other within the six rides the layout
// promises (the journey planner allows seven), and a journey between the
// farthest towns is planned by train.
TEST(TestNetwork, GridConnectsEveryStationAndPlansJourneysByTrain) {
    NewWorld w(1024, 5);
    ASSERT_TRUE(w.started);
    const TestNetworkResult net = layGridNetwork(*w.mc, 9, 1);
    ASSERT_TRUE(net.ok) << net.error;
    EXPECT_EQ(net.stations, 81);
    EXPECT_EQ(Station::count(), 81);
    ASSERT_TRUE(w.runUntilInService(48)) << "a shuttle is still on its test run";

    std::vector<int32_t> stations;
    for (int32_t s = 0; s < Station::size(); ++s)
        if (Station::isValid(s)) stations.push_back(s);
    size_t longest = 0;
    {
        Train::RouteBatch batch;
        for (int32_t a : stations)
            for (int32_t b : stations) {
                if (a == b) continue;
                const std::vector<int32_t> route = Train::searchRoute(a, b);
                ASSERT_GE(route.size(), 2u) << a << " to " << b;
                EXPECT_LE(route.size(), 7u) << a << " to " << b;
                longest = std::max(longest, route.size());
            }
    }
    // Far stations take changes: the search went past one ride.
    EXPECT_GE(longest, 3u);

    int32_t first = -1, last = -1;
    for (int32_t b = 0; b < Building::size(); ++b)
        if (Building::isValid(b)) (first < 0 ? first : last) = b;
    ASSERT_GE(last, 0);
    const int32_t d = w.mc->createDestination(first, last, false, false);
    ASSERT_GE(d, 0);
    EXPECT_TRUE(Destination::isTrain(d));
}

} // namespace
