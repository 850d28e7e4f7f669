// Elevation grids and polylines of the base map onto the corner lattice.
#include "ExchangeWorld.h"

#include "exchange/Gml.h"
#include "land/Building.h"
#include "runtime/J_String.h"

#include <cmath>

namespace {

// The grid and polyline readers take a vector of char, while the tests compose their files as
// strings.
std::vector<char> bytesOf(const std::string& s) {
    return std::vector<char>(s.begin(), s.end());
}

// A small grid file: rows north first, "kind,height" tuples.
std::string gridFile(double lat0, double lon0, double lat1, double lon1, int w, int h,
                     const std::vector<std::string>& tuples, const std::string& extra = "",
                     const std::string& encoding = "UTF-8") {
    // Only the header goes through this buffer; the tuples are appended afterwards, so their
    // number is not bound by its size. gml:high holds the last index and not the count, hence w -
    // 1 and h - 1, and a width of 0 writes -1. The encoding is only declared here: the caller has
    // to pass tuples already in those bytes.
    char buf[512];
    std::snprintf(
        buf, sizeof buf,
        "<?xml version=\"1.0\" encoding=\"%s\"?>\n<Dataset xmlns:gml=\"http://www.opengis.net/gml/3.2\">"
        "<gml:lowerCorner>%.9f %.9f</gml:lowerCorner><gml:upperCorner>%.9f %.9f</gml:upperCorner>"
        "<gml:low>0 0</gml:low><gml:high>%d %d</gml:high>%s<gml:tupleList>\n",
        encoding.c_str(), lat0, lon0, lat1, lon1, w - 1, h - 1, extra.c_str());
    std::string s = buf;
    for (const std::string& t : tuples)
        s += t + "\n";
    return s + "</gml:tupleList></Dataset>\n";
}

} // namespace

TEST(GmlGrid, ReadsTheRealTiles) {
    SKIP_WITHOUT_GSI();
    struct Case {
        const char* file;
        int32_t mx, my;
        int64_t firstCell;
        bool fullList;
    };
    // firstCell is the row-major index of the first listed cell, counted from the north-west
    // corner: row 639, column 743 of a grid 1125 wide gives 639 * 1125 + 743 = 719618.
    const Case cases[] = {
        {"FG-GML-5238-74-00-DEM5A-20161001.xml", 225, 150, 0, true},
        {"FG-GML-3926-76-DEM10B-20161001.xml", 1125, 750, 639 * 1125 + 743, false},
        {"FG-GML-3624-30-98-DEM5B-20170202.xml", 225, 150, 94 * 225 + 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string text;
        ASSERT_TRUE(readDisk(gsiDir() + "/" + c.file, &text));
        std::vector<char> b = bytesOf(text);
        gml::Grid g;
        std::string why;
        ASSERT_TRUE(gml::readGrid(b, &g, &why)) << why;
        EXPECT_EQ(g.info.mx, c.mx);
        EXPECT_EQ(g.info.my, c.my);
        EXPECT_EQ(g.firstCell, c.firstCell);
        EXPECT_GT(g.info.he, 0);
        EXPECT_GT(g.info.wi, 0);
        const int64_t cells = int64_t{c.mx} * c.my;
        // A list may stop before the grid is full, but it must not run past the last cell.
        // Comparing with cells + 1 lets it end exactly there.
        if (c.fullList)
            EXPECT_EQ(static_cast<int64_t>(g.z.size()), cells);
        else
            EXPECT_LT(g.firstCell + static_cast<int64_t>(g.z.size()), cells + 1);
    }
    // The single tuple of the DEM5B tile, behind a byte-order mark.
    std::string text;
    ASSERT_TRUE(readDisk(gsiDir() + "/FG-GML-3624-30-98-DEM5B-20170202.xml", &text));
    std::vector<char> b = bytesOf(text);
    gml::Grid g;
    std::string why;
    ASSERT_TRUE(gml::readGrid(b, &g, &why));
    ASSERT_EQ(g.z.size(), 1u);
    EXPECT_EQ(g.z[0], 0);
    // A height of 0 is real data here; has, not z, tells whether a cell carries a height.
    EXPECT_EQ(g.has[0], 1);
    // Corners are kept as integers in units of 1e-7 degree, so 243250000 is 24.325 degrees north
    // and 1241000000 is 124.1 degrees east.
    EXPECT_EQ(g.info.ly, 243250000);
    EXPECT_EQ(g.info.lx, 1241000000);
}

TEST(GmlGrid, NoDataAndWaterKinds) {
    const std::string f =
        gridFile(35, 139, 35.001, 139.001, 3, 1, {"地表面,12.34", "内水面,-9999.", "海水面,-1.5"});
    std::vector<char> b = bytesOf(f);
    gml::Grid g;
    std::string why;
    ASSERT_TRUE(gml::readGrid(b, &g, &why)) << why;
    ASSERT_EQ(g.z.size(), 3u);
    // Heights are kept in tenths of a metre, so 12.34 becomes 123 and -1.5 becomes -15.
    EXPECT_EQ(g.z[0], 123);
    EXPECT_EQ(g.typ[0], -1);
    // The value -9999. means no height, yet the cell keeps its water kind. Code that skips cells
    // without a height must still look at typ: 1 for inland water, 0 for sea and -1 for ground.
    EXPECT_EQ(g.has[1], 0);
    EXPECT_EQ(g.typ[1], 1);
    EXPECT_EQ(g.z[2], -15);
    EXPECT_EQ(g.typ[2], 0);

    // An older file in Shift_JIS: its type words are Shift_JIS bytes.
    const J_String sj = J_String::fromUtf8("海水面,3.0");
    const std::string sjText(reinterpret_cast<const char*>(sj.getBytes().data()), sj.getBytes().size());
    std::vector<char> b2 = bytesOf(gridFile(35, 139, 35.001, 139.001, 1, 1, {sjText}, "", "Shift_JIS"));
    ASSERT_TRUE(gml::readGrid(b2, &g, &why)) << why;
    // The grid object still held three cells from the first file; reading again replaces them
    // instead of adding to them.
    ASSERT_EQ(g.z.size(), 1u);
    EXPECT_EQ(g.typ[0], 0);
    EXPECT_EQ(g.z[0], 30);
}

TEST(GmlGrid, RefusesWhatNoGridCanBeBuiltFrom) {
    std::string dem5a;
    // The made-up cases need no sample files, so a missing tile only leaves out the truncated case
    // and does not skip the test.
    const bool haveReal = readDisk(gsiDir() + "/FG-GML-5238-74-00-DEM5A-20161001.xml", &dem5a);
    struct Case {
        const char* what;
        std::string text;
    };
    // Most cases break one rule of an otherwise plausible file. The first claims 100000 x 10000
    // cells but lists a single tuple, so the claimed size alone has to be enough to refuse it. "No
    // area" has equal south and north latitudes. In the 2 x 2 grid the columns are 0 and 1, so a
    // start at column 2 is just outside.
    std::vector<Case> cases = {
        {"10^9 cells", gridFile(35, 139, 35.1, 139.1, 100000, 10000, {"地表面,1.0"})},
        {"a side of zero", gridFile(35, 139, 35.1, 139.1, 0, 5, {})},
        {"more tuples than cells", gridFile(35, 139, 35.1, 139.1, 1, 1, {"地表面,1.0", "地表面,2.0"})},
        {"no area", gridFile(35, 139, 35, 139.1, 2, 2, {"地表面,1.0"})},
        {"start outside",
         gridFile(35, 139, 35.1, 139.1, 2, 2, {"地表面,1.0"}, "<gml:startPoint>2 0</gml:startPoint>")},
        {"a height that is no number", gridFile(35, 139, 35.1, 139.1, 2, 2, {"地表面,abc"})},
        {"no upper corner", "<?xml version=\"1.0\"?><a xmlns:gml=\"x\"><gml:high>1 1</gml:high>"
                            "<gml:lowerCorner>35 139</gml:lowerCorner></a>"},
        {"another encoding", gridFile(35, 139, 35.1, 139.1, 1, 1, {"x,1.0"}, "", "EUC-JP")},
    };
    if (haveReal) cases.push_back({"truncated", dem5a.substr(0, dem5a.size() / 2)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<char> b = bytesOf(c.text);
        gml::Grid g;
        std::string why;
        EXPECT_FALSE(gml::readGrid(b, &g, &why));
        EXPECT_FALSE(why.empty());
    }
}

TEST(GmlPolylines, FreeWhitespaceAnyPairsAndDimension) {
    const std::string f =
        "<?xml version=\"1.0\"?><D xmlns:gml=\"g\">"
        "<gml:posList>35.1 139.1 35.2 139.2   35.3\t139.3</gml:posList>"
        "<gml:LineString srsDimension=\"3\"><gml:posList>1 2 9 3 4 9 5</gml:posList></gml:LineString>"
        "<gml:posList>\n 36.5 140.25\n 36.75 140.5\n</gml:posList></D>";
    std::vector<char> b = bytesOf(f);
    std::vector<std::vector<gml::LatLon>> lines;
    std::string why;
    ASSERT_TRUE(gml::readPolylines(b, &lines, &why)) << why;
    // Every posList counts, inside a LineString or not, in document order. The dimension of 3
    // holds only for its own LineString: "1 2 9 3 4 9 5" gives the points (1, 2) and (3, 4), and
    // the list after it is read in pairs again.
    ASSERT_EQ(lines.size(), 3u);
    ASSERT_EQ(lines[0].size(), 3u);
    EXPECT_DOUBLE_EQ(lines[0][2].lat, 35.3);
    EXPECT_DOUBLE_EQ(lines[0][2].lon, 139.3);
    ASSERT_EQ(lines[1].size(), 2u); // the incomplete trailing point is dropped
    EXPECT_DOUBLE_EQ(lines[1][1].lat, 3);
    EXPECT_DOUBLE_EQ(lines[1][1].lon, 4);
    ASSERT_EQ(lines[2].size(), 2u);

    std::vector<char> none = bytesOf("<?xml version=\"1.0\"?><D/>");
    // A well-formed file without any posList is a failure, not a success with no lines.
    EXPECT_FALSE(gml::readPolylines(none, &lines, &why));
}

TEST(GmlPolylines, ReadsTheRealVectorFile) {
    SKIP_WITHOUT_GSI();
    std::string text;
    ASSERT_TRUE(readDisk(gsiDir() + "/RdCompt.xml", &text));
    std::vector<char> b = bytesOf(text);
    std::vector<std::vector<gml::LatLon>> lines;
    std::string why;
    ASSERT_TRUE(gml::readPolylines(b, &lines, &why)) << why;
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_GT(lines[0].size(), 40u);
    EXPECT_DOUBLE_EQ(lines[0][0].lat, 35.757646556);
    EXPECT_DOUBLE_EQ(lines[0][0].lon, 139.625460806);
}

using TerrainImport = ExchangeWorld;

// The corners a grid aligned with the lattice reaches are its cells, at
// every mesh size; what the map wrote out it reads back.
TEST_F(TerrainImport, ExportedTerrainReadsBackOntoTheSameLattice) {
    for (int32_t ms : {100, 400, 25}) {
        SCOPED_TRACE(ms);
        makeWorld(32, ms);
        // A fresh world has its origin at 0, so the checks after loading can only hold if the
        // origin travelled through the file.
        mc.m_sdwa[sdwa::originLatitude] = 351234567;
        mc.m_sdwa[sdwa::originLongitude] = 1391234567;
        // The lattice has one more corner than meshes each way, hence <=. The formula steps by 37
        // northwards and 11 eastwards and stays within -100 to 799, so a grid that is shifted or
        // transposed, or that loses the sign of a height, does not compare equal.
        for (int32_t gy = 0; gy <= Map::m_my; ++gy)
            for (int32_t gx = 0; gx <= Map::m_mx; ++gx)
                Map::setSLv(gy, gx, (gy * 37 + gx * 11) % 900 - 100);
        mc.setMapTyp(5, 6, Map::kRiver);
        const std::vector<int16_t> before = heights();
        const auto saved = mc.saveTopogr("t.xml", true);
        ASSERT_TRUE(saved.ok) << saved.reason;

        makeWorld(32, ms);
        const auto r = mc.loadTopogr(std::vector<std::string>{"t.xml"}, true);
        ASSERT_TRUE(r.ok) << r.reason;
        EXPECT_EQ(mc.m_sdwa[sdwa::originLatitude], 351234567);
        EXPECT_EQ(mc.m_sdwa[sdwa::originLongitude], 1391234567);
        EXPECT_EQ(heights(), before);
        EXPECT_EQ(mc.getMapTyp(5, 6), Map::kRiver);
        // The mirrored mesh must still be rice field; this catches x and y being swapped.
        EXPECT_EQ(mc.getMapTyp(6, 5), Map::kRiceField);
    }
}

// A cell 1111 units tall starting at lattice row 0.6 gives row 0 weight 0.4
// and row 1 weight 0.83; the running mean follows the weights.
TEST_F(TerrainImport, CellsSpreadOverRowsByTheirOverlap) {
    makeWorld(8, 100);
    mc.m_sdwa[sdwa::originLatitude] = 350000000;
    mc.m_sdwa[sdwa::originLongitude] = 1390000000;
    // Two rows of cells: the south one covers rows 0..0.6, the north one
    // 0.6..1.834; columns exactly one lattice step wide.
    const double c = std::cos(35.0 * 3.14159265358979323846 / 180.0);
    // A lattice step is 900 units of 1e-7 degree of latitude. In longitude the same ground
    // distance takes 900 / cos(latitude) units, so dividing by c makes each of the eight columns
    // exactly one step wide.
    const double lon1 = 139.0 + 8 * 900 / c / 1e7;
    // In lattice rows the border between the two grids lies at 540 / 900 = 0.6 and the north edge
    // at 1651 / 900 = 1.834.
    const double lat1 = 35.0 + (540 + 1111) / 1e7;
    // Unequal rows do not exist in one grid; two grids in one call instead.
    const std::string south =
        gridFile(35.0, 139.0, 35.0 + 540 / 1e7, lon1, 8, 1, std::vector<std::string>(8, "地表面,10.0"));
    const std::string north =
        gridFile(35.0 + 540 / 1e7, 139.0, lat1, lon1, 8, 1, std::vector<std::string>(8, "地表面,20.0"));
    putFile("s.xml", south);
    putFile("n.xml", north);
    auto r = mc.loadTopogr(std::vector<std::string>{"s.xml"}, false);
    ASSERT_TRUE(r.ok) << r.reason;
    // The south grid covers only 0.6 of row 0, but a mean over a single cell is that cell's
    // height, so partial cover does not mix in the old 80.
    EXPECT_EQ(Map::getZ(0, 3), 100);
    EXPECT_EQ(Map::getZ(1, 3), 80); // untouched
    r = mc.loadTopogr(std::vector<std::string>{"n.xml"}, false);
    ASSERT_TRUE(r.ok) << r.reason;
    // A new file starts its own weights: row 0 takes 200 outright.
    EXPECT_EQ(Map::getZ(0, 3), 200);
    EXPECT_EQ(Map::getZ(1, 3), 200);
    EXPECT_EQ(Map::getZ(2, 3), 80);

    // Both files in one grid: weights 0.6 (100) and 0.4 (200) on row 0.
    makeWorld(8, 100);
    mc.m_sdwa[sdwa::originLatitude] = 350000000;
    mc.m_sdwa[sdwa::originLongitude] = 1390000000;
    // Tuples run from the north, so the first eight make the north row.
    std::vector<std::string> rows;
    for (int i = 0; i < 8; ++i)
        rows.push_back("地表面,20.0");
    for (int i = 0; i < 8; ++i)
        rows.push_back("地表面,10.0");
    putFile("b.xml", gridFile(35.0, 139.0, 35.0 + 2 * 600 / 1e7, lon1, 8, 2, rows));
    r = mc.loadTopogr(std::vector<std::string>{"b.xml"}, false);
    ASSERT_TRUE(r.ok) << r.reason;
    // sy = 600/900: row 0 gets the south cell (0.667) and the north cell
    // (0.333): (100*0.667 + 200*0.333) = 133; row 1 the north cell alone.
    EXPECT_NEAR(Map::getZ(0, 3), 133, 1);
    EXPECT_EQ(Map::getZ(1, 3), 200);

    // Cells four lattice rows tall (a coarse grid on small meshes): every
    // row keeps its own weights.
    makeWorld(16, 100);
    mc.m_sdwa[sdwa::originLatitude] = 350000000;
    mc.m_sdwa[sdwa::originLongitude] = 1390000000;
    rows.assign(8, "地表面,20.0");
    rows.insert(rows.end(), 8, "地表面,10.0");
    // Each cell is 3600 / 900 = 4 rows tall: the south cells fill rows 0 to 3 and the north cells
    // rows 4 to 7. Row 8 is the first one they do not reach and keeps 80.
    putFile("c.xml", gridFile(35.0, 139.0, 35.0 + 2 * 3600 / 1e7, lon1, 8, 2, rows));
    r = mc.loadTopogr(std::vector<std::string>{"c.xml"}, false);
    ASSERT_TRUE(r.ok) << r.reason;
    for (int32_t gy = 0; gy <= 8; ++gy)
        EXPECT_EQ(Map::getZ(gy, 3), gy < 4 ? 100 : gy < 8 ? 200 : 80) << gy;
}

TEST_F(TerrainImport, RealTileSetsTheOriginAndTheCornersItCovers) {
    SKIP_WITHOUT_GSI();
    makeWorld(256, 100);
    const std::string name = "FG-GML-5238-74-00-DEM5A-20161001.xml";
    ASSERT_TRUE(putSample(name));
    std::string text = getFile(name);
    std::vector<char> b(text.begin(), text.end());
    gml::Grid g;
    std::string why;
    ASSERT_TRUE(gml::readGrid(b, &g, &why));

    const auto r = mc.loadTopogr(std::vector<std::string>{name}, false);
    ASSERT_TRUE(r.ok) << r.reason;
    EXPECT_EQ(mc.m_sdwa[sdwa::originLatitude], g.info.ly);
    EXPECT_EQ(mc.m_sdwa[sdwa::originLongitude], g.info.lx);

    // Corner (0, 0) is the weighted mean of the 2 x 2 south-west cells.
    const double sy = double(g.info.he) / g.info.my / 900.0;
    const double sx =
        double(g.info.wi) / g.info.mx / 900.0 * std::cos(g.info.ly / 1e7 * 3.14159265358979 / 180.0);
    // The weights below rely on this. The first cell covers sy of the corner's row and the second
    // the remaining 1 - sy, which would be negative for a cell taller than one step. Two cells
    // fill the step as long as each is at least half a step.
    ASSERT_LT(sy, 1.0);
    ASSERT_LT(sx, 1.0);
    double sum = 0, wsum = 0;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            const double wy = i == 0 ? sy : 1.0 - sy, wx = j == 0 ? sx : 1.0 - sx;
            // The file lists rows from the north, so the southernmost row is my - 1, and i counts
            // up from there.
            const size_t cell = size_t(g.info.my - 1 - i) * size_t(g.info.mx) + size_t(j);
            // A cell without a height is left out of both sums; counting only its weight would
            // pull the mean towards 0.
            if (!g.has[cell]) continue;
            sum += g.z[cell] * wy * wx;
            wsum += wy * wx;
        }
    ASSERT_GT(wsum, 0);
    EXPECT_NEAR(Map::getZ(0, 0), sum / wsum, 1.5);

    // The tile is about 1.1 km wide and 0.9 km tall: corners beyond it keep
    // their 8.0 m.
    const int32_t rows = static_cast<int32_t>(g.info.my * sy);
    const int32_t cols = static_cast<int32_t>(g.info.mx * sx);
    EXPECT_EQ(Map::getZ(rows + 2, 10), 80);
    EXPECT_EQ(Map::getZ(10, cols + 2), 80);
    EXPECT_EQ(Map::getZ(255, 255), 80);
}

TEST_F(TerrainImport, CellsBeforeTheStartPointAndAfterTheListKeepTheirHeights) {
    SKIP_WITHOUT_GSI();
    makeWorld(256, 100);
    const std::string name = "FG-GML-3926-76-DEM10B-20161001.xml";
    ASSERT_TRUE(putSample(name));
    std::string text = getFile(name);
    std::vector<char> b(text.begin(), text.end());
    gml::Grid g;
    std::string why;
    ASSERT_TRUE(gml::readGrid(b, &g, &why));
    // The list covers file rows 639 (from column 743) to 672; its few
    // heights lie in columns 690..744. The map's west edge at column 600.
    const int64_t last = g.firstCell + static_cast<int64_t>(g.z.size()) - 1;
    ASSERT_EQ(last / g.info.mx, 672);
    mc.m_sdwa[sdwa::originLatitude] = static_cast<int32_t>(g.info.ly);
    // Moves the origin 600 of the tile's columns east of its west edge, which brings the few
    // listed heights onto the map.
    mc.m_sdwa[sdwa::originLongitude] =
        static_cast<int32_t>(g.info.lx + std::llround(600 * g.info.wi / g.info.mx));
    const auto r = mc.loadTopogr(std::vector<std::string>{name}, false);
    ASSERT_TRUE(r.ok) << r.reason;
    const double sy = g.info.he / g.info.my / 900.0;
    // File rows count from the north and map rows from the south, so the list's end becomes the
    // lower bound and its start the upper one. With 750 rows, 77 lie south of row 672, and the top
    // edge of row 639 is 111 rows up. The extra steps allow for cells that overlap a lattice row
    // in part.
    const int32_t south = static_cast<int32_t>((g.info.my - 1 - 672) * sy) - 1; // after the list
    const int32_t north = static_cast<int32_t>((g.info.my - 639) * sy) + 2;     // before the start
    // Leaves map rows north of the list; without them that half of the check would test nothing.
    ASSERT_LT(north, 250);
    int changed = 0;
    for (int32_t gy = 0; gy <= 256; ++gy)
        for (int32_t gx = 0; gx <= 256; ++gx) {
            const bool differs = Map::getZ(gy, gx) != 80;
            if (gy < south || gy > north) {
                ASSERT_FALSE(differs) << gy << "," << gx;
            }
            changed += differs;
        }
    // Without this the test would also succeed if no height had been loaded at all.
    EXPECT_GT(changed, 50);
}

TEST_F(TerrainImport, TheFirstFileSetsTheOriginAndARefusedOneChangesNothing) {
    SKIP_WITHOUT_GSI();
    makeWorld(64, 100);
    ASSERT_TRUE(putSample("FG-GML-5238-74-00-DEM5A-20161001.xml"));
    ASSERT_TRUE(putSample("FG-GML-3624-30-98-DEM5B-20170202.xml"));
    putFile("broken.xml", "<?xml version=\"1.0\"?><Dataset><gml:high>");
    const std::vector<int16_t> before = heights();
    // The good file comes first on purpose: its heights and origin must not reach the map when a
    // later file of the same call is refused, so the files have to be read before anything is
    // applied.
    const auto bad =
        mc.loadTopogr(std::vector<std::string>{"FG-GML-5238-74-00-DEM5A-20161001.xml", "broken.xml"}, false);
    EXPECT_FALSE(bad.ok);
    EXPECT_NE(bad.reason.find("broken.xml"), std::string::npos);
    EXPECT_EQ(heights(), before);
    EXPECT_EQ(mc.m_sdwa[sdwa::originLatitude], 0);

    const auto ok = mc.loadTopogr(std::vector<std::string>{"FG-GML-5238-74-00-DEM5A-20161001.xml",
                                                           "FG-GML-3624-30-98-DEM5B-20170202.xml"},
                                  false);
    ASSERT_TRUE(ok.ok) << ok.reason;
    std::string first = getFile("FG-GML-5238-74-00-DEM5A-20161001.xml");
    std::vector<char> fb(first.begin(), first.end());
    gml::Grid g;
    std::string why;
    ASSERT_TRUE(gml::readGrid(fb, &g, &why));
    // The second file must not replace the origin that the first one set.
    EXPECT_EQ(mc.m_sdwa[sdwa::originLatitude], g.info.ly);
    EXPECT_EQ(mc.m_sdwa[sdwa::originLongitude], g.info.lx);
    EXPECT_NE(heights(), before);
}

// Water surfaces from a grid turn natural land into river; the company's
// track, roads and stations stay, and a house gives up its record first.
TEST_F(TerrainImport, GridWaterOnlyChangesNaturalLand) {
    makeWorld(8, 100);
    mc.m_sdwa[sdwa::originLatitude] = 350000000;
    mc.m_sdwa[sdwa::originLongitude] = 1390000000;
    // Row 0 gets one mesh of each kind under the four water cells: untouched land, a house,
    // railway and road.
    ASSERT_GE(mc.constructBuilding(0, 1, Map::kHouse1 + 2, -1), 0);
    mc.setMapTyp(0, 2, Map::kRailway);
    mc.setMapTyp(0, 3, Map::kRoad);
    const int32_t houses = Building::count();
    const double c = std::cos(35.0 * 3.14159265358979323846 / 180.0);
    putFile("w.xml", gridFile(35.0, 139.0, 35.0 + 900 / 1e7, 139.0 + 4 * 900 / c / 1e7, 4, 1,
                              std::vector<std::string>(4, "内水面,5.0")));
    const auto r = mc.loadTopogr(std::vector<std::string>{"w.xml"}, true);
    ASSERT_TRUE(r.ok) << r.reason;
    EXPECT_EQ(mc.getMapTyp(0, 0), Map::kRiver);
    EXPECT_EQ(mc.getMapTyp(0, 1), Map::kRiver);
    // The house's record goes as well; changing only the mesh type would leave a building without
    // a mesh.
    EXPECT_EQ(Building::count(), houses - 1);
    EXPECT_EQ(mc.getMapTyp(0, 2), Map::kRailway);
    EXPECT_EQ(mc.getMapTyp(0, 3), Map::kRoad);
}

TEST_F(TerrainImport, WaterLinesFromThePosListBecomeRiver) {
    SKIP_WITHOUT_GSI();
    makeWorld(64, 100);
    ASSERT_TRUE(putSample("RdCompt.xml"));
    // Without a grid the lines have no place on the map.
    auto r = mc.loadWater({"RdCompt.xml"});
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.reason.empty());

    // The origin 300 m south and 100 m west of the first point.
    mc.m_sdwa[sdwa::originLatitude] = static_cast<int32_t>(357576466 - 27000);
    mc.m_sdwa[sdwa::originLongitude] = static_cast<int32_t>(1396254608 - 11000);
    mc.setMapTyp(10, 10, Map::kStation);
    r = mc.loadWater({"RdCompt.xml"});
    ASSERT_TRUE(r.ok) << r.reason;
    // The file holds two lines, so items counts their smaller pieces.
    EXPECT_GT(r.items, 40);
    // getRY and getRX turn degrees into map units; dividing by the mesh size of 100 gives the
    // mesh.
    const int32_t y = static_cast<int32_t>(mc.getRY(35.757646556)),
                  x = static_cast<int32_t>(mc.getRX(139.625460806));
    EXPECT_EQ(mc.getMapTyp(y / 100, x / 100), Map::kRiver);
    int rivers = 0;
    for (int32_t my = 0; my < 64; ++my)
        for (int32_t mx = 0; mx < 64; ++mx)
            rivers += mc.getMapTyp(my, mx) == Map::kRiver;
    EXPECT_GT(rivers, 20);
    EXPECT_EQ(mc.getMapTyp(10, 10), Map::kStation);

    // The same lines as a sketch: appended, and kept by a discard.
    ASSERT_TRUE(mc.loadSketchRail({"RdCompt.xml"}).ok);
    const size_t n = mc.m_iaSketchR.size();
    EXPECT_GT(n, 0u);
    mc.discardSketch();
    // The discard clears the flag but not the points, so the second load appends to the first and
    // the size becomes 2 * n.
    EXPECT_FALSE(mc.m_bPutSketch);
    ASSERT_TRUE(mc.loadSketchRail({"RdCompt.xml"}).ok);
    EXPECT_EQ(mc.m_iaSketchR.size(), 2 * n);
}

// Railway lines of a posList become ground track of the standard class,
// each end at the ground's height; a piece with an end off the map is not
// laid.
TEST_F(TerrainImport, RailwayLinesBecomeGroundTrack) {
    makeWorld(16, 100);
    mc.m_sdwa[sdwa::originLatitude] = 350000000;
    mc.m_sdwa[sdwa::originLongitude] = 1390000000;
    // Raises one corner from 80 to 120, so the ground where the track starts differs from the
    // default height.
    Map::setSLv(2, 2, 120);
    const double c = std::cos(35.0 * 3.14159265358979323846 / 180.0);
    // lat and lon turn map units into degrees: 200 units north is 200 * 9e-7 = 0.00018 degree. lon
    // also divides by the cosine, so that a unit has the same length both ways.
    auto lat = [](int32_t ry) { return 35.0 + ry * 9 / 1e7; };
    auto lon = [&](int32_t rx) { return 139.0 + rx * 9 / c / 1e7; };
    char buf[512];
    std::snprintf(buf, sizeof buf,
                  "<?xml version=\"1.0\"?><D xmlns:gml=\"g\"><gml:posList>%.9f %.9f %.9f %.9f %.9f %.9f "
                  "%.9f %.9f</gml:posList></D>",
                  lat(200), lon(200), lat(200), lon(200), lat(200), lon(1000), lat(200), lon(99999));
    // The four points make three pieces. The first has no length and counts neither as laid nor as
    // refused, the second runs from x 200 to 1000 and is laid, and the third ends at x 99999 on a
    // map 1600 units wide and is refused.
    putFile("rail.xml", buf);
    const auto r = mc.loadRailXML({"rail.xml"});
    ASSERT_TRUE(r.ok) << r.reason;
    EXPECT_EQ(r.items, 1);
    EXPECT_EQ(r.refused, 1);
    ASSERT_EQ(Rail::count(), 1);
    EXPECT_EQ(Rail::m_typ[0], 0);
    EXPECT_EQ(Rail::m_spd[0], 11);
    EXPECT_EQ(Rail::m_iFZ[0], static_cast<int32_t>(Map::getZ_RYX(Rail::m_iFY[0], Rail::m_iFX[0])));
    // Shows that the height came from the raised ground, as flat land would give 80.
    EXPECT_GT(Rail::m_iFZ[0], 80);
    // The coordinates passed through nine decimals and back, so the end may be off by a unit.
    EXPECT_NEAR(Rail::m_iTX[0], 1000, 1);
}
