// The runner's autosaves on real files: the rotation in --save's folder, the
// way back into each autosave, a folder that cannot be written, and the
// player's own save folder never touched.
#include "app/SimRunner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct Outcome {
    // Stays -1 when the options do not parse, a value no case here expects, so a run that never
    // started cannot pass for a finished one.
    int rc = -1;
    std::string out, err;
};

Outcome run(const std::vector<std::string>& args) {
    std::string error;
    auto o = parseSimOptions(args, &error);
    // Not an ASSERT, since those return without a value and this function has one to give; hence
    // the early return before *o is read.
    EXPECT_TRUE(o) << error;
    Outcome r;
    if (!o) return r;
    std::ostringstream out, err;
    r.rc = runSim(*o, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

std::vector<std::string> linesOf(const std::string& text, const std::string& head) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    // rfind with position 0 can match only at the start of the line. The heads passed in end with
    // a space, so a longer first word does not match.
    while (std::getline(in, line))
        if (line.rfind(head, 0) == 0) out.push_back(line);
    return out;
}

// The value of key= in a report line.
std::string field(const std::string& line, const std::string& key) {
    // The leading space keeps a key from matching the tail of a longer one. In "autosave slot=1"
    // the space is at 8, so the value starts at 8 + 4 + 2 = 14.
    const size_t at = line.find(" " + key + "=");
    if (at == std::string::npos) return {};
    const size_t from = at + key.size() + 2;
    // For the last value of a line find gives npos, and the huge length makes substr run to the
    // end.
    return line.substr(from, line.find(' ', from) - from);
}

std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class SimAutosave : public ::testing::Test {
  public:
    fs::path root;
    void SetUp() override {
        // The process number keeps test programs that run at the same time out of each other's
        // folders.
        root = fs::path(::testing::TempDir()) / ("zelvor-sim-autosave-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
        // Where the player's own saves would be.
        ::setenv("ZELVOR_DATA_DIR", (root / "player").c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("ZELVOR_DATA_DIR");
        // SetUp names this folder but does not create it, so its mere existence shows a write.
        EXPECT_FALSE(fs::exists(root / "player")) << "the runner wrote into the player's save folder";
        fs::remove_all(root);
    }
};

TEST_F(SimAutosave, TheFourthTakesTheOldestFolderAndEachCanBeLoaded) {
    const fs::path dir = root / "game";
    const Outcome r = run({"--new", "empty", "--seed", "4", "--days", "4", "--autosave-days", "1", "--save",
                           dir.string(), "--report", "none"});
    ASSERT_EQ(r.rc, 0) << r.err;
    const auto lines = linesOf(r.out, "autosave ");
    ASSERT_EQ(lines.size(), 4u) << r.out;
    std::vector<std::string> slots, dates;
    for (const std::string& l : lines) {
        slots.push_back(field(l, "slot"));
        dates.push_back(field(l, "date"));
        // The run is over by now, so the first and fourth lines both look at slot 1, which holds
        // the fourth autosave. The check relies on the two images having the same size.
        EXPECT_EQ(fs::file_size(dir / "autosave" / slots.back() / "savedata_256.bin"),
                  std::stoull(field(l, "bytes")))
            << l;
    }
    EXPECT_EQ(slots, (std::vector<std::string>{"1", "2", "3", "1"}));
    EXPECT_EQ(dates, (std::vector<std::string>{"1-04-02", "1-04-03", "1-04-04", "1-04-05"}));
    EXPECT_EQ(readText(dir / "autosave" / "index").substr(0, 2), "1 ");
    // The run's own save is the one made at its end, beside the autosaves.
    EXPECT_TRUE(fs::exists(dir / "savedata_256.bin"));

    // 1 is the newest; the first autosave is gone.
    const char* const expect[] = {"1-04-05", "1-04-04", "1-04-03"};
    // The number counts back from the newest autosave and is not the slot: 1 is slot 1 (1-04-05),
    // 2 is slot 3 (1-04-04) and 3 is slot 2 (1-04-03).
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        // With no days to play, the start line shows the date held in the autosave itself.
        const Outcome l = run({"--load", dir.string(), "--load-autosave", std::to_string(n), "--days", "0"});
        ASSERT_EQ(l.rc, 0) << l.err;
        const auto start = linesOf(l.out, "start ");
        ASSERT_EQ(start.size(), 1u) << l.out;
        EXPECT_EQ(field(start[0], "date"), expect[n - 1]);
    }
    // An autosave folder is a save folder like any other.
    const Outcome plain = run({"--load", (dir / "autosave" / "2").string(), "--days", "0"});
    ASSERT_EQ(plain.rc, 0) << plain.err;
    // Slot 2 was written second and not reused, so this is the game that --load-autosave 3 gave
    // above.
    EXPECT_EQ(field(linesOf(plain.out, "start ").at(0), "date"), "1-04-03");
}

TEST_F(SimAutosave, AFolderThatCannotBeWrittenFailsEachAutosaveAndTheRunGoesOn) {
    // A plain file stands where a parent folder is needed, so the folder cannot be made whatever
    // rights the tests run with.
    std::ofstream(root / "file") << "x";
    const Outcome r = run({"--new", "empty", "--days", "3", "--autosave-days", "1", "--save",
                           (root / "file" / "game").string(), "--report", "none"});
    const auto lines = linesOf(r.out, "autosave ");
    ASSERT_EQ(lines.size(), 3u) << r.out;
    for (const std::string& l : lines)
        EXPECT_NE(l.find(" failed "), std::string::npos) << l;
    EXPECT_NE(r.out.find("reason=time-up"), std::string::npos) << r.out;
    // Only the save at the end fails the run.
    EXPECT_EQ(r.rc, 1);
}

TEST_F(SimAutosave, OptionsThatDoNotGoTogether) {
    struct Case {
        std::vector<std::string> args;
        const char* reason;
    };
    const Case cases[] = {
        {{"--autosave-days", "1", "--days", "1"}, "--autosave-days needs --save"},
        {{"--load-autosave", "1", "--days", "1"}, "--load-autosave needs --load"},
    };
    for (const Case& c : cases) {
        // Both sets pass the parser, or run() would record a failure; it is runSim that refuses
        // the combination, with status 2.
        const Outcome r = run(c.args);
        EXPECT_EQ(r.rc, 2);
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    }
    // No autosaves yet: nothing to load, and nothing is written.
    fs::create_directories(root / "none");
    const Outcome r = run({"--load", (root / "none").string(), "--load-autosave", "1", "--days", "1"});
    // Well-formed options that meet a missing autosave end with 1, not the 2 of a wrong
    // combination.
    EXPECT_EQ(r.rc, 1);
    EXPECT_NE(r.err.find("there is no autosave 1"), std::string::npos) << r.err;
    EXPECT_TRUE(fs::is_empty(root / "none"));
    std::string error;
    // The rotation has three slots, so 4 is already refused by the parser and no run is needed.
    EXPECT_FALSE(parseSimOptions({"--load-autosave", "4"}, &error));
    EXPECT_EQ(error, "--load-autosave takes 1 (the newest autosave), 2 or 3");
}

} // namespace
