// The runner meets what a player meets: a stopped clock, a bankruptcy, a
// cleared stage, a term end. Each case starts from one small saved game with
// one setting changed in the file, as a game could have saved it.
#include "app/SimRunner.h"
#include "persistence/SaveImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

struct Outcome {
    int rc = -1;
    std::string out, err;
};

Outcome run(const std::vector<std::string>& args) {
    std::string error;
    auto o = parseSimOptions(args, &error);
    EXPECT_TRUE(o) << error;
    Outcome r;
    if (!o) return r;
    std::ostringstream out, err;
    r.rc = runSim(*o, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

// Gives the matching lines in the order they were printed; the cases count them to show that an
// event was reported exactly once.
std::vector<std::string> linesOf(const std::string& text, const std::string& head) {
    std::vector<std::string> found;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(head, 0) == 0) found.push_back(line);
    return found;
}

int64_t field(const std::string& line, const std::string& key) {
    const size_t at = line.find(" " + key + "=");
    if (at == std::string::npos) {
        // A missing key fails the case but still returns 0, so the caller goes on and can show its
        // other mismatches.
        ADD_FAILURE() << "no " << key << " in " << line;
        return 0;
    }
    // stoll stops at the first character that is no digit, so the rest of the line need not be cut
    // off: " capital=6 date=..." gives 6.
    return std::stoll(line.substr(at + key.size() + 2));
}

Bytes readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const fs::path& p, const Bytes& b) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Sets element i of a record of the save image in the folder.
void patchSave(const fs::path& dir, const char* record, size_t i, int64_t value) {
    const fs::path file = dir / "savedata_256.bin";
    Bytes image = readBytes(file);
    std::string why;
    // The views hold offsets into the image, so the element can be overwritten in place and the
    // length of the file stays as it was.
    const auto views = save::parseImage(image, save::kRecordCount, &why);
    // A failed ASSERT leaves only this function; the case goes on with the unpatched file, already
    // marked as failed.
    ASSERT_TRUE(views) << why;
    const int32_t r = save::recordIndex(record);
    ASSERT_GE(r, 0) << record;
    // The same index serves the table of records, which knows the bytes per element, and the
    // views, which know where the record lies.
    const int width = save::kRecords[static_cast<size_t>(r)].width;
    const save::RecordView& v = (*views)[static_cast<size_t>(r)];
    ASSERT_LT(i, v.count(width)) << record;
    uint8_t* p = image.data() + v.offset + i * static_cast<size_t>(width);
    // Writes the highest byte first. With a width of 2, the value 258 becomes 1 and then 2; bits
    // above the width are dropped.
    for (int k = width - 1; k >= 0; --k)
        *p++ = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * k));
    writeBytes(file, image);
}

class SimEvents : public ::testing::Test {
  protected:
    // A free game with the small test network, played until its trains
    // earn fares (the fourth day), saved once for all cases.
    static void SetUpTestSuite() {
        s_base = fs::path(::testing::TempDir()) / ("zelvor-sim-events-" + std::to_string(::getpid()));
        fs::remove_all(s_base);
        const Outcome r = run({"--new", "free", "--network", "small", "--seed", "3", "--days", "4", "--save",
                               (s_base / "base").string(), "--report", "none"});
        ASSERT_EQ(r.rc, 0) << r.err;
    }
    static void TearDownTestSuite() { fs::remove_all(s_base); }

    // Every case patches a copy of its own, so the base stays as it was saved and the cases can
    // run in any order. fs::copy without options takes the files directly in the folder, not those
    // of folders inside it.
    fs::path copyOfBase(const std::string& name) {
        const fs::path dir = s_base / name;
        fs::remove_all(dir);
        fs::copy(s_base / "base", dir);
        return dir;
    }

    // Static because SetUpTestSuite runs before there is a fixture object, while the cases read
    // the path through theirs.
    static fs::path s_base;
};
fs::path SimEvents::s_base;

TEST_F(SimEvents, AGameSavedWhileStoppedIsResumedAndPlaysTheTimeAsked) {
    const fs::path dir = copyOfBase("stopped");
    // The stopped clock is part of the save. The run must report it once, at the date of the save,
    // and then still play the full day asked.
    patchSave(dir, "m_sba.bin", 2, 1);
    const Outcome r = run({"--load", dir.string(), "--days", "1"});
    EXPECT_EQ(r.rc, 0) << r.err;
    const auto events = linesOf(r.out, "event paused-by-save ");
    ASSERT_EQ(events.size(), 1u) << r.out;
    EXPECT_NE(events[0].find(" date=1-04-05 "), std::string::npos) << events[0];
    // The save stands at 1-04-05 after four days, so one more day ends at the midnight that opens
    // 1-04-06.
    EXPECT_EQ(linesOf(r.out, "day date=1-04-06 time=00:00:00").size(), 1u) << r.out;
    const auto done = linesOf(r.out, "done ");
    ASSERT_EQ(done.size(), 1u);
    EXPECT_NE(done[0].find(" reason=time-up"), std::string::npos) << done[0];
}

TEST_F(SimEvents, ABankruptcyIsConfirmedAndEndsTheRunWithoutASave) {
    const fs::path dir = copyOfBase("bankrupt");
    patchSave(dir, "m_sba.bin", 18, 1);
    // Read after the patch, so the comparison at the end is with the patched file and not with the
    // base.
    const Bytes before = readBytes(dir / "savedata_256.bin");
    // Loads from and saves to the same folder, so a save made after the bankruptcy would overwrite
    // the file and show in its bytes.
    const Outcome r = run({"--load", dir.string(), "--days", "30", "--save", dir.string()});
    EXPECT_EQ(r.rc, kSimExitBankrupt) << r.err;
    const auto events = linesOf(r.out, "event bankrupt ");
    ASSERT_EQ(events.size(), 1u) << r.out;
    EXPECT_NE(events[0].find(" date=1-04-05 "), std::string::npos) << events[0];
    EXPECT_EQ(field(events[0], "capital"), 6);
    const auto done = linesOf(r.out, "done ");
    ASSERT_EQ(done.size(), 1u);
    EXPECT_NE(done[0].find(" reason=bankrupt"), std::string::npos) << done[0];
    // The game went back to the title: there is nothing left to save.
    EXPECT_TRUE(linesOf(r.out, "saved ").empty()) << r.out;
    EXPECT_NE(r.err.find("bankrupt"), std::string::npos) << r.err;
    EXPECT_EQ(readBytes(dir / "savedata_256.bin"), before);
}

TEST_F(SimEvents, AClearedStageIsReportedAndEndsTheRun) {
    // The same company as a scenario stage with its means past the goal:
    // the first payment clears the stage.
    const fs::path dir = copyOfBase("stage");
    // The stage set here is the one the event must name below.
    patchSave(dir, "m_sba.bin", 6, 1);
    patchSave(dir, "m_la.bin", 1, 2000000);
    const Outcome r = run({"--load", dir.string(), "--days", "30"});
    EXPECT_EQ(r.rc, kSimExitStageCleared) << r.err;
    const auto events = linesOf(r.out, "event stage-clear ");
    ASSERT_EQ(events.size(), 1u) << r.out;
    EXPECT_EQ(field(events[0], "stage"), 1);
    const auto done = linesOf(r.out, "done ");
    ASSERT_EQ(done.size(), 1u);
    EXPECT_NE(done[0].find(" reason=stage-clear"), std::string::npos) << done[0];
    // Fewer days than asked, so it was the cleared stage that stopped the run and not the end of
    // its time.
    EXPECT_LT(field(done[0], "game_days"), 30);
}

TEST_F(SimEvents, TheDayOfTheTermEndReportsTheFaresOfThatDay) {
    // The same game a year on, the evening before the term ends, with the
    // fares of the term so far on the books.
    const fs::path dir = copyOfBase("term");
    // Milliseconds from January 1 of year 1: 39225600000 is 454 days of 86400000, which is 365 for
    // the first year and 89 more to March 31, and then 18 hours.
    constexpr int64_t kMarch31Year2At18 = 39225600000LL + 18 * 3600000LL;
    patchSave(dir, "m_la.bin", 0, kMarch31Year2At18);
    // Fares already on the books make the change of term visible: were an hour's fares a plain
    // difference of the term's total, a fall from 123456 to zero would come out negative.
    patchSave(dir, "m_la.bin", 11, 123456);
    // Six hours reach midnight and the new term; the other 24 cover the whole of April 1.
    const Outcome r = run({"--load", dir.string(), "--hours", "30", "--report", "hourly"});
    ASSERT_EQ(r.rc, 0) << r.err;
    const auto hours = linesOf(r.out, "hour ");
    ASSERT_EQ(hours.size(), 30u) << r.out;
    int64_t total = 0;
    for (const std::string& line : hours) {
        EXPECT_GE(field(line, "fares"), 0) << line;
        total += field(line, "fares");
    }
    EXPECT_EQ(linesOf(r.out, "hour date=2-04-01 time=00:00:00").size(), 1u) << r.out;
    // Without fares the checks for negative values above would pass on zeros alone.
    EXPECT_GT(total, 0) << "the trains earned nothing; the case shows nothing";
}

// Keeps what was written at every flush.
class FlushLog : public std::stringbuf {
  public:
    // The length of the whole text at each flush, not the length of the piece flushed.
    std::vector<size_t> flushedAt;

  protected:
    // The stream calls this on flush. Returning 0 reports success; -1 would set the stream's bad
    // bit.
    int sync() override {
        flushedAt.push_back(str().size());
        return 0;
    }
};

TEST(SimRun, EveryReportLineIsFlushedAsItIsWritten) {
    std::string error;
    auto o = parseSimOptions({"--new", "empty", "--days", "3", "--seed", "7"}, &error);
    ASSERT_TRUE(o) << error;
    FlushLog log;
    std::ostream out(&log);
    std::ostringstream err;
    ASSERT_EQ(runSim(*o, out, err), 0) << err.str();
    const std::string text = log.str();
    size_t lines = 0;
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) {
        ++lines;
        // The text up to and including this newline is at + 1 characters long, and some flush must
        // have happened at exactly that length. Two lines flushed together would leave the first
        // one's length out of the log.
        EXPECT_NE(std::find(log.flushedAt.begin(), log.flushedAt.end(), at + 1), log.flushedAt.end())
            << "not flushed after: " << text.substr(0, at + 1);
    }
    // The start line, three day lines and the done line.
    EXPECT_EQ(lines, 5u) << text;
}

TEST(SimRun, ALoadFromAFolderWithoutASaveTouchesNothing) {
    const fs::path root =
        fs::path(::testing::TempDir()) / ("zelvor-sim-noload-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "empty");
    // Three bytes that are no save; they are compared at the end to show that the file was left
    // alone.
    writeBytes(root / "file", Bytes(3, 7));
    struct Case {
        fs::path dir;
        const char* reason;
    };
    const Case cases[] = {
        {root / "missing", "there is no folder"},
        {root / "missing" / "deeper", "there is no folder"},
        {root / "file", "is not a folder"},
        {root / "empty", "no saved game"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dir.string());
        const Outcome r = run({"--load", c.dir.string(), "--days", "1"});
        EXPECT_EQ(r.rc, 1);
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
        EXPECT_TRUE(linesOf(r.out, "start ").empty()) << r.out;
    }
    // Covers "deeper" as well: making that folder would have made its parent too.
    EXPECT_FALSE(fs::exists(root / "missing"));
    EXPECT_TRUE(fs::is_empty(root / "empty"));
    EXPECT_EQ(readBytes(root / "file"), Bytes(3, 7));
    fs::remove_all(root);
}

TEST(SimRun, ANewGameLeavesThePlayersSaveFolderAlone) {
    const fs::path home = fs::path(::testing::TempDir()) / ("zelvor-sim-home-" + std::to_string(::getpid()));
    // The folder must be absent before the run, because its existence afterwards is the sign of a
    // write.
    fs::remove_all(home);
    ::setenv("ZELVOR_DATA_DIR", home.c_str(), 1);
    const Outcome r = run({"--new", "empty", "--days", "1", "--report", "none"});
    ::unsetenv("ZELVOR_DATA_DIR");
    EXPECT_EQ(r.rc, 0) << r.err;
    EXPECT_FALSE(fs::exists(home));
    // Does nothing when the case passes; it clears up what a failing run left behind.
    fs::remove_all(home);
}

} // namespace
