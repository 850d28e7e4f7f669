// Stations, their buildings, platforms and pieces through the CSV file.
#include "ExchangeWorld.h"

#include "exchange/StationCsv.h"
#include "stations/FoBuild.h"
#include "stations/Form.h"
#include "stations/StBuild.h"

namespace {

// Holds positions, names and slot digits instead of record numbers, so a world and its reloaded
// copy can be compared. The lists keep the order of the records, and a part is tied to its station
// only by its place in the list, so equality also demands that loading creates everything in the
// same order.
struct Snapshot {
    std::vector<std::string> stations; // "yard y x name"
    std::vector<std::string> parts;    // buildings, platforms, pieces by station
    bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot() {
    Snapshot s;
    for (int32_t n = 0; n < Station::size(); ++n) {
        // size() bounds the index range, not the number of live records, so each index is checked
        // before its fields are read.
        if (!Station::isValid(n)) continue;
        s.stations.push_back(std::to_string(Station::isYard(n)) + " " +
                             std::to_string(Station::m_y[size_t(n)]) + " " +
                             std::to_string(Station::m_x[size_t(n)]) + " " + Station::getName(n).toUtf8());
        for (int32_t b = 0; b < StBuild::size(); ++b)
            if (StBuild::isValid(b) && StBuild::m_st[size_t(b)] == n)
                s.parts.push_back("SB " + std::to_string(StBuild::m_my[size_t(b)]) + " " +
                                  std::to_string(StBuild::m_mx[size_t(b)]));
        for (int32_t f = 0; f < Form::size(); ++f) {
            if (!Form::isValid(f) || Form::m_st[size_t(f)] != n) continue;
            std::string dd;
            // A platform owns 144 consecutive entries of m_DD, starting at f * 144. One character
            // per slot is enough for values from 0 to 9; the round trip test stores 0 to 4.
            for (int32_t k = 0; k < Form::kSlots; ++k)
                dd += char('0' + Form::m_DD[size_t(f) * 144 + size_t(k)]);
            s.parts.push_back("PF " + dd);
            for (int32_t p = 0; p < FoBuild::size(); ++p)
                if (FoBuild::isValid(p) && FoBuild::m_fo[size_t(p)] == f)
                    s.parts.push_back("FB " + std::to_string(FoBuild::m_fy[size_t(p)]) + " " +
                                      std::to_string(FoBuild::m_fx[size_t(p)]) + " " +
                                      std::to_string(FoBuild::m_tx[size_t(p)]));
        }
    }
    return s;
}

constexpr int32_t kZ = 80;

} // namespace

class StationCsv : public ExchangeWorld {
  protected:
    static constexpr int32_t kY = 6200; // a line across the map, 40 m meshes
    // Starts an empty map of 32 x 32 meshes with two parallel ground tracks 2400 units apart.
    // Calling it again gives the same tracks without stations, which is what the reading half of
    // the round trip needs.
    void world() {
        makeWorld(32, 400);
        ASSERT_EQ(
            mc.layTrack(MainCanvas::TrackTool::Ground, kZ, kY, 1000, kZ, kY, 11000, 0, 11, true).outcome,
            MainCanvas::TrackOutcome::Built);
        ASSERT_EQ(
            mc.layTrack(MainCanvas::TrackTool::Ground, kZ, kY + 2400, 1000, kZ, kY + 2400, 11000, 0, 11, true)
                .outcome,
            MainCanvas::TrackOutcome::Built);
    }
};

// Written and read back on a map of 40 m meshes, every station, building,
// platform and piece is where it was.
TEST_F(StationCsv, WrittenAndReadBackOnFortyMetreMeshesEverythingIsOnItsMesh) {
    world();
    const auto a = mc.buildStation(16, 5);
    ASSERT_TRUE(a.done);
    ASSERT_TRUE(mc.buildStation(16, 6).done);
    ASSERT_TRUE(mc.buildStation(14, 20).done);
    const int32_t st = Station::searchIndex_myx(16, 5);
    ASSERT_GE(st, 0);
    // The comma and the quotes force the writer to quote the field and double the inner quotes,
    // and the Japanese text has to survive the file's encoding.
    ASSERT_TRUE(mc.renameStation(st, J_String::fromUtf8("東京,\"中央\"")).done);
    ASSERT_TRUE(mc.buildForm(false, kZ, kY, 1800, kY, 3000).done);
    ASSERT_TRUE(mc.buildForm(false, kZ, kY, 7800, kY, 9000).done);
    ASSERT_TRUE(mc.buildForm(true, kZ, kY + 2400, 4000, kY + 2400, 6000).done);
    // Slots 0, 7, 14, 21 and 28 get 0, 2, 4, 1 and 3, then the pattern repeats. Uneven digits
    // reveal a slot that is shifted or lost, which equal ones would hide.
    for (int32_t f = 0; f < Form::size(); ++f)
        if (Form::isValid(f))
            for (int32_t k = 0; k < 144; k += 7)
                Form::m_DD[size_t(f) * 144 + size_t(k)] = int8_t(k % 5);
    const Snapshot before = snapshot();
    // Keeps the final comparison from succeeding on an empty world.
    ASSERT_GE(before.stations.size(), 3u);

    const auto w = mc.saveStation("st.csv");
    ASSERT_TRUE(w.ok) << w.reason;
    const std::string text = getFile("st.csv");

    world();
    putFile("st.csv", text);
    const auto r = mc.loadStations("st.csv");
    ASSERT_TRUE(r.ok) << r.reason;
    EXPECT_EQ(r.refused, 0);
    // Both directions count the same things, so a lost line shows up here even before the
    // snapshots are compared.
    EXPECT_EQ(r.items, w.items);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(StationCsv, LinesWithoutAStationOrPlatformOrWithBadDigitsAreLeftOut) {
    world();
    const std::string digits(144, '1');
    // Fields run x before y, at mesh centres: 2200,6600 is mesh x 5 (5 * 400 + 200) and y 16 (16 *
    // 400 + 200). A piece gives x, y, z of its two ends. Parts belong to the last station or
    // platform accepted above them, and a refused station clears that place: the SB line after b
    // is not given to a.
    const std::string text = "title line,of,another,tool\r\n"
                             ",SB,2200,6600\r\n"                  // no station yet
                             ",,FB,1800,6200,80,3000,6200,80\r\n" // nor platform
                             "ST,a,2200,6600\r\n"
                             ",,FB,1800,6200,80,3000,6200,80\r\n" // still no platform
                             ",PF," +
                             std::string(143, '1') +
                             "\r\n" // one digit short
                             ",PF," +
                             std::string(143, '1') +
                             "7\r\n" // no slot code
                             ",PF," +
                             digits +
                             ",x,y,z,w,v,u,t,s\r\n" // extra fields ignored
                             ",,FB,1800,6200,80,3000,6200,80\r\n"
                             ",,FB,1800,6200,80,1800,6200,80\r\n" // a point
                             ",SB,-400,6600\r\n"                  // off the map
                             "ST,b,99999999,6600\r\n"             // off the map
                             ",SB,4200,6600\r\n"                  // belongs to no station
                             "ST,c,4200,6600\r\n,PF," +
                             digits + "\r\n,,FB,1800,1000,80,3000,1000,80\r\n"; // no track: c holds nothing
    putFile("x.csv", text);
    const auto r = mc.loadStations("x.csv");
    ASSERT_TRUE(r.ok) << r.reason;
    EXPECT_EQ(r.items, 3); // the station, its platform and one piece
    // Ten lines fail by themselves, the title line included. The other three are station c, its
    // platform and its piece: the piece finds no track, which leaves c empty, so all of c is
    // dropped.
    EXPECT_EQ(r.refused, 13);
    EXPECT_EQ(Station::count(), 1);
    EXPECT_EQ(Form::count(), 1);
    EXPECT_EQ(FoBuild::count(), 1);
    EXPECT_EQ(StBuild::count(), 0);
}

// The over-long third line also undoes the two good lines before it, so the file has to be read to
// its end before anything is built.
TEST_F(StationCsv, AFileWithAnOverLongLineIsRefusedWhole) {
    world();
    putFile("long.csv", "ST,a,2200,6600\r\n,SB,2200,6600\r\nST," + std::string(1 << 20, 'n') + ",1,1\r\n");
    const auto r = mc.loadStations("long.csv");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.reason.find("line 3"), std::string::npos);
    EXPECT_EQ(Station::count(), 0);
    EXPECT_EQ(StBuild::count(), 0);
}

TEST(StationCsvLines, FieldsAreBoundedAndQuotedOnlyWhenNeeded) {
    const std::string name(300, 'n');
    const std::string text = "ST,\"" + name + "\",1,2\nYD,\"a,\"\"b\",3,4\n";
    std::vector<char> b(text.begin(), text.end());
    std::vector<stationcsv::Line> lines;
    size_t other = 0;
    std::string why;
    ASSERT_TRUE(stationcsv::read(b, &lines, &other, &why)) << why;
    ASSERT_EQ(lines.size(), 2u);
    // A name that is too long is cut to the limit and its line still counts, unlike a line that is
    // too long.
    EXPECT_EQ(lines[0].name.size(), stationcsv::kMaxFieldBytes);
    EXPECT_EQ(lines[1].name, "a,\"b");
    EXPECT_EQ(lines[1].v[0], 3);
    // field() is the writing side of the same rule: it quotes only when the text needs it, and
    // read() turns the result back into the same name.
    EXPECT_EQ(stationcsv::field("a,\"b"), "\"a,\"\"b\"");
    EXPECT_EQ(stationcsv::field("abc"), "abc");
}
