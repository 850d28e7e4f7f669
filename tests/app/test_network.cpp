// The runner's ready-made networks: what the small one lays, and that one
// seed plays one game, run after run in the same process.
#include "app/SimRunner.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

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
    for (const std::string& d : days) fares += std::stoll(field(d, "day", "fares"));
    EXPECT_GT(fares, 0) << r.out;
    EXPECT_NE(field(days.back(), "day", "travelers"), "0") << r.out;
}

TEST(TestNetwork, AFullWeekFromOneSeedEndsTheSameTwice) {
    const std::vector<std::string> args = {"--new", "free", "--network", "small", "--seed", "11", "--days", "7"};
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

}  // namespace
