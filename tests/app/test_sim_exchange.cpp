// Exchange files through the runner: the small network out to DXF and CSV
// and into a fresh world again, and a refused file ending the run.
#include "app/SimRunner.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// status stays at -1 when the options did not parse and runSim was never called, so that case
// cannot pass for the 0 of a good run.
struct RunResult {
    int status = -1;
    std::string out, err;
};

RunResult run(std::vector<std::string> args) {
    std::string e;
    auto o = parseSimOptions(args, &e);
    EXPECT_TRUE(o) << e;
    RunResult r;
    // A failed EXPECT does not leave the function, so this return keeps the empty optional from
    // being dereferenced below.
    if (!o) return r;
    std::ostringstream out, err;
    r.status = runSim(*o, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

// Gives the first line that begins with head, since rfind from position 0 can match only there. No
// match gives an empty string, which the tests also use to show that a line was not printed.
std::string lineOf(const std::string& text, const std::string& head) {
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(head, 0) == 0) return line;
    return "";
}

struct Folder {
    std::string path;
    Folder() {
        char t[] = "/tmp/zelvor-sim-exchange-XXXXXX";
        path = mkdtemp(t) ? t : "/tmp";
    }
    ~Folder() { std::system(("rm -rf '" + path + "'").c_str()); }
};

} // namespace

TEST(SimExchange, TheSmallNetworkGoesOutAndComesBackIn) {
    Folder d;
    const std::string dxf = d.path + "/net.dxf", csv = d.path + "/net.csv";
    const RunResult a = run({"--new", "empty", "--hours", "0", "--report", "none", "--network", "small",
                             "--export-rail", dxf, "--export-stations", csv});
    ASSERT_EQ(a.status, 0) << a.err;
    const std::string rail = lineOf(a.out, "export kind=rail");
    ASSERT_NE(rail, "");
    // Keeps the export line from its item count to the end, so the import line below has to repeat
    // that whole tail.
    const std::string items = rail.substr(rail.find("items="));

    // This run names no --network, so the track it reports has to come from the DXF file.
    const RunResult b = run({"--new", "empty", "--hours", "1", "--report", "none", "--import-rail", dxf,
                             "--import-stations", csv});
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(lineOf(b.out, "import kind=rail"), "import kind=rail file=" + dxf + " " + items);
    const std::string st = lineOf(b.out, "import kind=stations");
    EXPECT_NE(st.find("refused=0"), std::string::npos) << st;
}

TEST(SimExchange, ARefusedFileEndsTheRunWithItsReason) {
    Folder d;
    const std::string bad = d.path + "/bad.dxf";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the run opens it.
    std::ofstream(bad) << "0\nLWPOLYLINE\n90\n268435455\n0\nEOF\n";
    const RunResult r = run({"--new", "empty", "--hours", "1", "--report", "none", "--import-rail", bad});
    EXPECT_EQ(r.status, kSimExitFailed);
    EXPECT_NE(lineOf(r.out, "import kind=rail").find("items=0"), std::string::npos);
    EXPECT_NE(r.err.find("refused"), std::string::npos);
    EXPECT_EQ(lineOf(r.out, "done"), ""); // the game never ran
    std::string e;
    EXPECT_FALSE(parseSimOptions({"--import-rail"}, &e));
    EXPECT_EQ(e, "--import-rail needs a value");
}
