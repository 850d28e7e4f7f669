/*
 * Checks the command line of the simulation runner and one short run made from it. Argument lists
 * go through parseSimOptions, which yields either a filled SimOptions or nothing plus a reason,
 * and the reasons are compared word for word. The last test hands parsed options to runSim and
 * searches the text it prints.
 */
#include "app/SimRunner.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// The caller's error is overwritten on success too, so a reason left from an earlier call cannot
// linger there.
std::optional<SimOptions> parse(std::vector<std::string> args, std::string* error = nullptr) {
    std::string e;
    auto r = parseSimOptions(args, &e);
    if (error) *error = e;
    return r;
}

TEST(SimOptions, ParsesEveryOption) {
    auto o = parse({"--new",    "free",   "--stage",   "3",     "--mesh",  "50", "--map",  "512",
                    "--scale",  "2",      "--seed",    "42",    "--speed", "12", "--days", "3",
                    "--report", "hourly", "--network", "small", "--load",  "in", "--save", "out"});
    ASSERT_TRUE(o);
    EXPECT_EQ(o->mode, SimOptions::Mode::Free);
    EXPECT_EQ(o->stage, 3);
    EXPECT_EQ(o->mesh, 50);
    EXPECT_EQ(o->map, 512);
    EXPECT_EQ(o->scale, 2);
    EXPECT_EQ(o->seed, 42);
    EXPECT_EQ(o->speed, 12);
    // Days are stored as hours: --days 3 gives 3 * 24 = 72. This shared field is also why --hours
    // and --days exclude each other.
    EXPECT_EQ(o->hours, 72);
    EXPECT_EQ(o->report, SimOptions::Report::Hourly);
    EXPECT_EQ(o->network, "small");
    EXPECT_EQ(o->loadDir, "in");
    EXPECT_EQ(o->saveDir, "out");
}

TEST(SimOptions, RefusesBadValuesWithAReason) {
    struct Case {
        std::vector<std::string> args;
        const char* reason;
    };
    // Near misses matter here: 9x starts with a valid number but is refused for its tail, and 17
    // is one past the top of the range.
    const Case cases[] = {
        {{"--mesh", "75"}, "--mesh takes 400, 200, 100, 50 or 25"},
        {{"--map", "300"}, "--map takes 256, 512, 1024, 2048, 4096 or 8192"},
        {{"--speed", "17"}, "--speed takes a number from 1 to 16"},
        {{"--speed", "9x"}, "--speed takes a number from 1 to 16"},
        {{"--new", "sandbox"}, "--new takes scenario, free or empty"},
        {{"--hours", "5", "--days", "1"}, "give either --hours or --days, once"},
        {{"--days"}, "--days needs a value"},
        {{"--fast"}, "unknown option --fast"},
        {{"--save", ""}, "--save takes a folder"},
        {{"--load", "", "--days", "1"}, "--load takes a folder"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(parse(c.args, &error));
        EXPECT_EQ(error, c.reason);
    }
}

// Help has to win even over arguments that would fail alone, wherever it stands: a speed of 99, an
// unknown option, or a --days without its value.
TEST(SimOptions, AskingForHelpWinsOverEverythingElse) {
    const std::vector<std::string> cases[] = {
        {"--help"},
        {"-h"},
        {"--help", "--days", "3"},
        {"--new", "free", "--days", "3", "-h"},
        {"--speed", "99", "--help"},
        {"--fast", "--help"},
        {"--help", "--days"},
    };
    for (const auto& args : cases) {
        std::string error;
        auto o = parse(args, &error);
        ASSERT_TRUE(o) << args.front() << ": " << error;
        EXPECT_TRUE(o->help) << args.front();
    }
    // A folder of that name is not a call for help.
    auto o = parse({"--save", "--help"});
    ASSERT_TRUE(o);
    EXPECT_FALSE(o->help);
    EXPECT_EQ(o->saveDir, "--help");
}

// The game starts at 09:00 on 1-04-01 and runs 48 hours, to 09:00 on 1-04-03. It crosses midnight
// twice, hence the two day lines looked for.
TEST(SimRun, EmptyLandGameReportsEveryDay) {
    auto o = parse({"--new", "empty", "--days", "2", "--seed", "7"});
    ASSERT_TRUE(o);
    std::ostringstream out, err;
    EXPECT_EQ(runSim(*o, out, err), 0) << err.str();
    const std::string text = out.str();
    EXPECT_NE(text.find("start date=1-04-01 time=09:00:00 funds=10000000"), std::string::npos) << text;
    EXPECT_NE(text.find("day date=1-04-02 time=00:00:00"), std::string::npos) << text;
    EXPECT_NE(text.find("day date=1-04-03 time=00:00:00"), std::string::npos) << text;
    EXPECT_NE(text.find("done game_days="), std::string::npos) << text;
}

} // namespace
