// Track pieces through DXF: our own round trip, an independent reader and
// writer on the other side, and files the reader must refuse.
#include "ExchangeWorld.h"

#include "exchange/Dxf.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <unistd.h>

namespace {

// Fields stand in the order constructRail takes its arguments: type, speed, then z, y, x of the
// start and of the end. Expected rows can so be written like the calls.
struct Seg {
    int32_t typ, spd, fz, fy, fx, tz, ty, tx;
    bool operator==(const Seg&) const = default;
};

// Free slots are skipped and table order is kept, so a table with holes compares equal to a dense
// one holding the same pieces.
std::vector<Seg> railTable() {
    std::vector<Seg> v;
    for (int32_t i = 0; i < Rail::size(); ++i)
        if (Rail::isValid(i))
            v.push_back({Rail::m_typ[size_t(i)], Rail::m_spd[size_t(i)], Rail::m_iFZ[size_t(i)],
                         Rail::m_iFY[size_t(i)], Rail::m_iFX[size_t(i)], Rail::m_iTZ[size_t(i)],
                         Rail::m_iTY[size_t(i)], Rail::m_iTX[size_t(i)]});
    return v;
}

// A scratch file on disk for the program on the other side.
struct ScratchFile {
    std::string path;
    ScratchFile() {
        char name[] = "/tmp/zelvor-dxf-test-XXXXXX";
        // mkstemp creates the file and opens it. Only the name is needed, since the test and the
        // other program each open it by path, so the descriptor is closed at once.
        const int fd = mkstemp(name);
        if (fd >= 0) close(fd);
        path = name;
    }
    ~ScratchFile() { unlink(path.c_str()); }
};

bool havePeer() {
    // The exit status is 0 only when the interpreter starts and the import succeeds; otherwise the
    // tests that need it skip themselves.
    return std::system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") == 0;
}

std::string runPeer(const std::string& mode, const std::string& file) {
    const std::string cmd = "/usr/bin/python3 '" + std::string(ZELVOR_SOURCE_DIR) +
                            "/tests/exchange/dxf_peer.py' " + mode + " '" + file + "'";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[512];
        while (std::fgets(buf, sizeof buf, p))
            out += buf;
        // A failing exit adds a line of its own, so output that looked complete before the failure
        // still does not match what the test expects.
        if (pclose(p) != 0) out += "FAILED\n";
    }
    return out;
}

} // namespace

using DxfExchange = ExchangeWorld;

// Pieces of every construction type and their speed classes, exported from
// a table with a free slot, come back as the same pieces.
TEST_F(DxfExchange, ExportedTrackReadsBackDenselyWithLayerAndSpeed) {
    ASSERT_GE(mc.constructRail(0, 11, 80, 1000, 1000, 80, 1000, 3000), 0);
    const int32_t gone = mc.constructRail(0, 11, 80, 2000, 1000, 80, 2000, 3000);
    ASSERT_GE(mc.constructRail(1, 40, 120, 3000, 1000, 120, 3000, 3000), 0);
    ASSERT_GE(mc.constructRail(2, 3, 40, 4000, 1000, 40, 4000, 3000), 0);
    ASSERT_GE(mc.constructRail(3, 100, -200, 5000, 1000, -200, 5000, 3000), 0);
    ASSERT_GE(gone, 0);
    // The erased piece was the second of five, so the export meets a hole in the table and has to
    // write four items and not five.
    Rail::erase(gone);
    const std::vector<Seg> before = railTable();
    ASSERT_EQ(before.size(), 4u);

    const auto w = mc.saveRail("net.dxf");
    ASSERT_TRUE(w.ok) << w.reason;
    EXPECT_EQ(w.items, 4);
    // Without this the import would add to the old pieces, and the comparison could not tell which
    // of them came from the file.
    mc.clearRailTables();
    const auto r = mc.loadRailDxf("net.dxf");
    ASSERT_TRUE(r.ok) << r.reason;
    EXPECT_EQ(r.items, 4);
    EXPECT_EQ(r.refused, 0);
    EXPECT_EQ(railTable(), before);
}

TEST_F(DxfExchange, AnIndependentReaderFindsOneLinePerPieceOnItsLayer) {
    if (!havePeer()) GTEST_SKIP() << "python3-ezdxf is not installed";
    ASSERT_GE(mc.constructRail(0, 11, 80, 1000, 1000, 80, 1000, 3000), 0);
    ASSERT_GE(mc.constructRail(1, 40, 120, 3000, 1000, 120, 3000, 3000), 0);
    ASSERT_GE(mc.constructRail(3, 60, -200, 5000, 1000, -200, 5000, 3000), 0);
    const auto w = mc.saveRail("net.dxf");
    ASSERT_TRUE(w.ok) << w.reason;
    ScratchFile f;
    {
        const std::string text = getFile("net.dxf");
        FILE* out = std::fopen(f.path.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fwrite(text.data(), 1, text.size(), out);
        std::fclose(out);
    }
    const std::string seen = runPeer("read", f.path);
    std::string expect;
    for (const Seg& s : railTable()) {
        char buf[256];
        // The drawing has x, y, z where the table has z, y, x, so the fields are turned round
        // here. Whole numbers with .000 appended match a reader that prints three decimals. As the
        // texts are compared whole, a missing, extra or reordered line fails too.
        std::snprintf(buf, sizeof buf, "%s %d %d.000 %d.000 %d.000 %d.000 %d.000 %d.000\n",
                      dxf::kLayers[s.typ], s.spd, s.fx, s.fy, s.fz, s.tx, s.ty, s.tz);
        expect += buf;
    }
    EXPECT_EQ(seen, expect);
}

TEST_F(DxfExchange, ADrawingOfAnotherProgramImportsAsTheTrackItDescribes) {
    if (!havePeer()) GTEST_SKIP() << "python3-ezdxf is not installed";
    ScratchFile f;
    // The writing side prints nothing when it succeeds, so any text, the FAILED line included,
    // stops the test before the file is read.
    ASSERT_EQ(runPeer("write", f.path), "");
    std::string text;
    ASSERT_TRUE(readDisk(f.path, &text));
    putFile("peer.dxf", text);
    const auto r = mc.loadRailDxf("peer.dxf");
    ASSERT_TRUE(r.ok) << r.reason;
    EXPECT_EQ(r.items, 4);
    // Colours that are speed classes carry over; "Kouka" is no layer of
    // ours, so ground; a line without a class gets the standard one; the
    // tunnel's ends are rounded to whole decimetres.
    const std::vector<Seg> expect = {
        {0, 12, 80, 2000, 1000, 80, 2000, 3000},
        {1, 40, 80, 2000, 3000, 120, 4000, 3000},
        {0, 11, 120, 4000, 3000, 120, 4000, 5000},
        {3, 7, 80, 5000, 1000, 80, 5000, 3000},
    };
    EXPECT_EQ(railTable(), expect);
}

TEST_F(DxfExchange, PiecesOffTheMapOrOutOfRangeAreLeftOutAndCounted) {
    // Values run z, y, x of the start, then of the end, then colour and layer. The map is 64
    // meshes of 100, so it ends at 6400 and an x of 6500 lies outside. The fifth piece rises from
    // 80 to 90 but starts and ends at the same place, which leaves it no length on the map.
    const std::vector<dxf::Piece> pieces = {
        {80, 1000, 1000, 80, 1000, 2000, 11, "secchi"},   // fine
        {80, -10, 1000, 80, 1000, 2000, 11, "secchi"},    // south of the map
        {80, 1000, 1000, 80, 1000, 6500, 11, "secchi"},   // east of it
        {40000, 1000, 1000, 80, 1000, 2000, 11, "kouka"}, // no height of track
        {80, 3000, 3000, 90, 3000, 3000, 11, "secchi"},   // a point, no piece
        {80, 2000, 1000, 80, 2000, 2000, 250, "tunnel"},  // colour 250: class 11
    };
    ScratchFile f;
    std::string why;
    // The writer takes the pieces as they are, without judging them, so the bad ones do reach the
    // loader.
    ASSERT_TRUE(dxf::write(pieces, f.path, &why)) << why;
    std::string text;
    ASSERT_TRUE(readDisk(f.path, &text));
    putFile("mixed.dxf", text);
    const auto r = mc.loadRailDxf("mixed.dxf");
    // Bad pieces do not fail the import: the two good ones are built and the other four are only
    // counted.
    ASSERT_TRUE(r.ok) << r.reason;
    EXPECT_EQ(r.items, 2);
    EXPECT_EQ(r.refused, 4);
    const std::vector<Seg> expect = {{0, 11, 80, 1000, 1000, 80, 1000, 2000},
                                     {3, 11, 80, 2000, 1000, 80, 2000, 2000}};
    EXPECT_EQ(railTable(), expect);
}

TEST_F(DxfExchange, CraftedFilesAreRefusedBeforeTheLibrarySeesThem) {
    // One piece is laid beforehand so that each refusal can be shown to leave the existing track
    // as it was.
    ASSERT_GE(mc.constructRail(0, 11, 80, 1000, 1000, 80, 1000, 3000), 0);
    const std::vector<Seg> before = railTable();
    // A proper start of a drawing with one complete line, but neither ENDSEC nor EOF follows,
    // which makes it the file cut short.
    const std::string line = "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nsecchi\n10\n0\n20\n0\n11\n5\n21\n5\n";
    struct Case {
        const char* what;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"a polyline promising 268 million vertices", "0\nLWPOLYLINE\n90\n268435455\n0\nEOF\n"},
        {"a spline promising a negative count", "0\nSPLINE\n73\n-5\n0\nEOF\n"},
        {"a layer name of 10 000 bytes",
         "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n" + std::string(10000, 'k') + "\n0\nEOF\n"},
        {"a layer name of 300 bytes",
         "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n" + std::string(300, 'k') + "\n0\nEOF\n"},
        {"no group code", "0\nSECTION\nxx\nENTITIES\n0\nEOF\n"},
        {"cut short", line},
        {"no DXF at all", "hello"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        putFile("bad.dxf", c.text);
        const auto r = mc.loadRailDxf("bad.dxf");
        EXPECT_FALSE(r.ok);
        // A refusal has to come with a reason as well.
        EXPECT_FALSE(r.reason.empty());
        EXPECT_EQ(railTable(), before);
    }
    // The capacity is what the file holds, not its size: a compact file of
    // more lines than the track can take is refused whole.
    std::vector<char> many;
    // DXF text alternates a group code and its value, each on its own line. Codes 10 and 20 give
    // the start of a line and 11 and 21 its end; layer and height are left out to keep the
    // entities short.
    std::string s = "0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; i < 5; ++i)
        s += "0\nLINE\n10\n1\n20\n1\n11\n2\n21\n2\n";
    s += "0\nENDSEC\n0\nEOF\n";
    many.assign(s.begin(), s.end());
    std::vector<dxf::Piece> out;
    size_t dropped = 0;
    std::string why;
    // Five lines against room for 4 are refused, while room for exactly 5 is enough, so the limit
    // is inclusive.
    EXPECT_FALSE(dxf::read(many, 4, &out, &dropped, &why));
    EXPECT_TRUE(dxf::read(many, 5, &out, &dropped, &why)) << why;
    // Both reads were given the same vector. A size of 5 shows that the refused read left nothing
    // behind for the second to add to.
    EXPECT_EQ(out.size(), 5u);
}
