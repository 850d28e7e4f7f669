// The save image: its bytes, a round trip through a fresh start, the refusal
// of damaged images without touching the running game, the settings probe,
// a failed save, and the stat record with the remembered password.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <functional>
#include <iterator>
#include <type_traits>

#include "game/MainCanvas.h"
#include "game/Sub.h"
#include "land/Block.h"
#include "land/Building.h"
#include "land/Crossing.h"
#include "land/Map.h"
#include "land/RoadExtend.h"
#include "passengers/Car.h"
#include "passengers/Destination.h"
#include "passengers/Route.h"
#include "passengers/Transfer.h"
#include "passengers/Traveler.h"
#include "persistence/SaveImage.h"
#include "platform/HeadlessPlatform.h"
#include "platform/MemoryPlatform.h"
#include "rail/Bunki.h"
#include "rail/Heisoku.h"
#include "rail/Rail.h"
#include "stations/FoBuild.h"
#include "stations/Form.h"
#include "stations/StBuild.h"
#include "stations/Station.h"
#include "trains/Train.h"

namespace {

using Bytes = std::vector<uint8_t>;

// One record of an image, for building damaged copies.
struct Rec {
    // Name as listed in save::kRecords, kept without the zero byte that ends it in the image; join
    // adds that byte back.
    std::string name;
    // The record's contents alone. The length field is not kept, because join derives it from the
    // size of this vector.
    Bytes data;
};

// Cuts an image into records with the loader's own parser and copies each payload out, so edits to
// the result leave the image alone. Names are taken from save::kRecords by position, not read from
// the bytes. If parsing fails, the test is marked failed and an empty list comes back, so callers
// that index the result depend on a well-formed image.
std::vector<Rec> split(const Bytes& image) {
    std::string why;
    auto views = save::parseImage(image, save::kRecordCount, &why);
    EXPECT_TRUE(views) << why;
    std::vector<Rec> out;
    for (size_t i = 0; views && i < views->size(); ++i) {
        const auto& v = (*views)[i];
        // A view gives the offset of the payload and its byte count; the name and length in front
        // of it are already skipped.
        out.push_back(
            {save::kRecords[i].name, Bytes(image.begin() + v.offset, image.begin() + v.offset + v.bytes)});
    }
    return out;
}

// The reverse of split: name, zero byte, four length bytes, payload. The length is computed afresh
// from the data, so a record that a case has shortened or enlarged is still framed correctly. Such
// an image has to be refused for its content and not for a broken frame.
Bytes join(const std::vector<Rec>& recs) {
    Bytes out;
    for (const Rec& r : recs) {
        out.insert(out.end(), r.name.begin(), r.name.end());
        out.push_back(0);
        const uint32_t n = static_cast<uint32_t>(r.data.size());
        // High byte first: a payload of 24 bytes gives 00 00 00 18.
        for (int k = 3; k >= 0; --k)
            out.push_back(static_cast<uint8_t>(n >> (8 * k)));
        out.insert(out.end(), r.data.begin(), r.data.end());
    }
    return out;
}

// Overwrites element i, not byte i, with v in big-endian order. With width 2, i = 1 and v = 30000,
// the bytes d[2] and d[3] become 0x75 and 0x30. The cast to unsigned before shifting turns
// negative values into their two's complement bytes. The caller must make sure that d already
// holds (i + 1) * width bytes, since nothing is appended.
void putBE(Bytes& d, size_t i, int width, int64_t v) {
    for (int k = 0; k < width; ++k)
        d[i * width + k] = static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * (width - 1 - k)));
}

// Runs a whole game on a platform held in memory. Its members are public because roundTrip is a
// free function that drives the fixture through a pointer.
class SaveImageTest : public ::testing::Test {
  public:
    // Must stay declared before mc: members are built in order of declaration, and mc is
    // constructed with this platform.
    MemoryPlatform platform;
    MainCanvas mc{platform};

    // Brings the game from its boot screens to the title, where each test begins. The limit of ten
    // ticks turns a boot that gets stuck into a failed assertion instead of an endless loop.
    void SetUp() override {
        mc._wm_size(432, 768);
        for (int i = 0; i < 10 && mc.m_iState < screen::title; ++i)
            tick();
        ASSERT_EQ(mc.m_iState, 2);
    }
    // One round of the message loop: 16 units of clock time, one timer message, and a paint if the
    // game waits for one or asks for one. endPaint is called only when beginPaint has agreed, so
    // the two stay paired.
    void tick() {
        platform.advance(16);
        mc.wm_timer();
        if (mc.m_bWaitingPaint || mc.m_bRepaint)
            if (mc.beginPaint()) mc.endPaint();
    }
    // Starts a new game and ticks until the preparing screen is left. The stage and the seed are
    // set before prepareNewGame, so the same arguments build the same world again; the round trip
    // and damage tests depend on that.
    void start(int32_t stage, int32_t map, bool empty, int32_t seed) {
        mc.m_sba[sba::stage] = static_cast<int8_t>(stage);
        mc.m_sba[sba::timeScale] = 6;
        mc.m_rnd.type = seed;
        ASSERT_TRUE(mc.prepareNewGame(100, map, empty));
        // Selects a new game. The preparing screen is shared with continueSaved, which sets this
        // flag to true, so a value left over from an earlier call has to be overwritten here.
        mc.m_bStartContinue = false;
        mc.m_iState = screen::preparing;
        for (int i = 0; i < 10 && mc.m_iState == screen::preparing; ++i)
            tick();
        ASSERT_EQ(mc.m_iState, 15);
    }
    // Continues the saved game the way the title menu does.
    bool continueSaved() {
        // The flag makes the preparing screen load the save instead of using a new world. The
        // result is true only if the game screen is reached within ten ticks. After a refused load
        // it is false, and the reason can be read from m_sSaveError.
        mc.m_bStartContinue = true;
        mc.m_iState = screen::preparing;
        for (int i = 0; i < 10 && mc.m_iState == screen::preparing; ++i)
            tick();
        return mc.m_iState == screen::game;
    }
    // Whole game hours, in the same steps whatever came before.
    void runHours(int n) {
        // 3600000 milliseconds make one hour. Two runs can only be compared if they are cut into
        // equal steps, so n hours are n calls and not one long one.
        for (int i = 0; i < n; ++i)
            mc.nextFrame(3600000, true);
    }
    // Packs the running game into bytes without touching a file. The tests use it as a
    // fingerprint: equal images before and after an action mean that nothing a save holds has
    // changed.
    Bytes image() {
        Bytes out;
        std::string why;
        EXPECT_TRUE(mc.writeSaveImage(out, &why)) << why;
        return out;
    }
    // Returns a reference to the stored bytes, so a test can replace, cut or patch a file in
    // place. Copy the result where the contents must outlast the next save.
    Bytes& file(const char* name) { return platform.files[{Platform::Area::Save, name}]; }
};

TEST_F(SaveImageTest, RecordsAreNamedBigEndianArrays) {
    start(0, 256, true, 1);
    // Index 19 is the last of the 20 elements. With -1 all eight of its bytes are 0xFF, which
    // shows that the full 64-bit width is written and not just a low half.
    mc.m_la[19] = -1;
    const Bytes img = image();
    // Spelled out as plain bytes instead of being built from save::kRecords, so a change to the
    // table or the writer cannot change the expectation along with it.
    const uint8_t head[] = {0x6D, 0x5F, 0x73, 0x62, 0x61, 0x2E, 0x62,
                            0x69, 0x6E, 0x00, 0x00, 0x00, 0x00, 0x18};
    // Checked first, so that memcmp stays inside the buffer.
    ASSERT_GT(img.size(), sizeof head + 24);
    EXPECT_EQ(0, std::memcmp(img.data(), head, sizeof head));
    const auto recs = split(img);
    ASSERT_EQ(recs.size(), 121u);
    // 20 elements of 8 bytes.
    ASSERT_EQ(recs[3].data.size(), 160u);
    // Element 19 starts at byte 19 * 8 = 152 and ends with byte 159, the last of the record.
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(recs[3].data[19 * 8 + k], 0xFF);
    // A rice-field map packs to the value twice and its repeat counts.
    EXPECT_LT(recs[4].data.size(), 1200u);
}

// Saves after some hours, runs on, then continues the save in between other
// worlds: the arrays are the saved ones. With runOn, it runs on from there
// with both generators in the same state and must reach the same state. A
// continued game starts its day, month and term counters afresh (that is
// what every start does), so those are left out after the run.
void roundTrip(SaveImageTest* t, int32_t stage, int32_t seed, bool runOn);

TEST_F(SaveImageTest, ALoadedGameIsTheSavedOne) {
    roundTrip(this, 1, 4242, false);
}

TEST_F(SaveImageTest, ALoadedGameRunsOnAlike) {
    roundTrip(this, 1, 4242, true);
}

// Each case damages a copy of one good image in a single respect and hands it to applySaveImage,
// which must refuse it, give a reason and leave the running game as it was. Comparing the complete
// image after each attempt also catches a load that gives up half way.
TEST_F(SaveImageTest, DamagedImagesAreRefusedAndChangeNothing) {
    start(1, 256, false, 99);
    runHours(5);
    mc.m_sba[sba::savedGame] = 2; // as a save marks it, so each case fails for its own damage
    const Bytes good = image();
    const auto recs = split(good);
    // Looks records up by name, so the cases survive a look at the wrong position. Records 0, 1
    // and 4 are addressed by number below; in the table of the last test they are m_sba, m_swa and
    // Map-m_aTyC.
    auto idx = [](const char* n) { return static_cast<size_t>(save::recordIndex(n)); };

    struct Case {
        const char* what;
        // Builds the damaged image when the loop below reaches the case, not when the list is
        // filled. Whatever a lambda captures by reference, such as good and recs, must therefore
        // stay alive and unchanged until that loop has ended.
        std::function<Bytes()> make;
        const char* says = ""; // part of the reason given
    };
    const std::vector<Case> cases = {
        {"empty", [] { return Bytes{}; }},
        {"cut in a name", [&] { return Bytes(good.begin(), good.begin() + 5); }},
        {"cut in the last record", [&] { return Bytes(good.begin(), good.end() - 1); }},
        {"cut after record 60",
         [&] {
             // The first 60 records, each complete: the cut falls between two records, so only
             // their number is wrong.
             return join({recs.begin(), recs.begin() + 60});
         }},
        {"a byte too many",
         [&] {
             // The last record is followed by one more byte, so the image has to be used up
             // exactly and not merely far enough.
             Bytes b = good;
             b.push_back(0);
             return b;
         }},
        {"records swapped",
         [&] {
             // Both are two-byte columns of the same table. Their widths still fit after the swap,
             // so the names standing in the wrong order are what gives it away.
             auto r = recs;
             std::swap(r[11], r[14]);
             return join(r);
         }},
        {"length not whole elements",
         [&] {
             // An element here has 4 bytes, so one byte more leaves a remainder of 1.
             auto r = recs;
             r[idx("Rail-m_iFY.bin")].data.push_back(0);
             return join(r);
         }},
        {"negative length",
         [&] {
             // Byte 10 is the highest byte of the first length, after nine letters of name and the
             // zero byte. 0x80 sets the sign bit of the 32-bit length.
             Bytes b = good;
             b[10] = 0x80;
             return b;
         }},
        {"settings too short",
         [&] {
             // Elements are one byte wide, so 23 bytes are still whole elements. The number of
             // elements has to be checked against the 24 expected.
             auto r = recs;
             r[0].data.pop_back();
             return join(r);
         }},
        {"no game marked",
         [&] {
             auto r = recs;
             r[0].data[0] = 0;
             return join(r);
         }},
        {"map size not offered",
         [&] {
             auto r = recs;
             putBE(r[1].data, 0, 2, 300);
             return join(r);
         }},
        {"huge map",
         [&] {
             auto r = recs;
             putBE(r[1].data, 1, 2, 30000);
             return join(r);
         }},
        {"mesh size 0",
         [&] {
             auto r = recs;
             // Element 6 with width 2 means bytes 12 and 13 of the record.
             putBE(r[1].data, 6, 2, 0);
             return join(r);
         }},
        {"map grid of another size",
         [&] {
             auto r = recs;
             // Any length is a whole number of one-byte elements, and join writes a matching
             // length. The shortage can therefore only show when the grid is unpacked and its
             // cells are counted.
             r[4].data.resize(r[4].data.size() - 1);
             return join(r);
         }},
        {"map type 99",
         [&] {
             auto r = recs;
             r[4].data[0] = 99;
             return join(r);
         }},
        {"rail columns disagree",
         [&] {
             auto r = recs;
             // Takes away exactly one two-byte element. The record is sound by itself but has one
             // row fewer than the other columns of the same table.
             auto& d = r[idx("Rail-m_iHS.bin")].data;
             d.resize(d.size() - 2);
             return join(r);
         }},
        {"rail table over its cap",
         [&] {
             auto r = recs;
             // The rail columns stand next to each other in the record list, from m_typ to m_iSE.
             // All of them get the same 16385 elements, so they agree with one another and the
             // size of the table is what remains to be refused.
             for (size_t i = idx("Rail-m_typ.bin"); i <= idx("Rail-m_iSE.bin"); ++i)
                 r[i].data.resize(16385 * save::kRecords[i].width, 0);
             return join(r);
         }},
        {"building off the map",
         [&] {
             auto r = recs;
             // A map coordinate of 5000 in a world started with size 256.
             putBE(r[idx("Building-m_my.bin")].data, 0, 2, 5000);
             return join(r);
         }},
        {"property of no building",
         [&] {
             auto r = recs;
             // Replaces the column by a single property, whose two bytes name building 4096.
             r[idx("Property-m_bi.bin")].data = {0x10, 0x00};
             return join(r);
         }},
        {"car chain in a ring",
         [&] {
             auto r = recs;
             putBE(r[idx("Train_rs-m_ac.bin")].data, 1, 2,
                   Train::m_rs[0]); // the last car leads back to the first
             return join(r);
         }},
        {"segment names a missing section",
         [&] {
             auto r = recs;
             // The column keeps its length, and the value fits 16 bits; it is wrong only as a
             // reference into another table.
             putBE(r[idx("Rail-m_iHS.bin")].data, 0, 2, 30000);
             return join(r);
         }},
        {"journey of a traveller missing",
         [&] {
             auto r = recs;
             // All five traveller columns are cut down to one element each, of 2, 1, 1, 4 and 2
             // bytes, so that they agree. What is left to find is the journey number 0x1234, that
             // is 4660, which has no entry.
             r[idx("Traveler-m_swDI.bin")].data = {0x12, 0x34};
             for (const char* n : {"Traveler-m_sbDTI.bin", "Traveler-m_sbTRI.bin"})
                 r[idx(n)].data = {0};
             r[idx("Traveler-m_sdwFT.bin")].data = {0, 0, 0, 0};
             r[idx("Traveler-m_swNP.bin")].data = {0, 1};
             return join(r);
         }},
    };
    // A copy that can grow: the cases added from here on need facts about the generated world,
    // such as which traveller or car is in use.
    std::vector<Case> more = cases;
    // A transfer whose first leg names a route far beyond the table: the
    // packed legs start with that leg as a literal.
    ASSERT_FALSE(Transfer::m_typ.empty()) << "the world should have planned journeys";
    ASSERT_GE(Transfer::m_typ[0], 0);
    more.push_back({"transfer leg leads nowhere", [&] {
                        auto r = recs;
                        auto& d = r[idx("Transfer-m_swaC.bin")].data;
                        // The value depends on the kind of the first transfer, since a train leg
                        // and a leg of another kind are different numbers. Both choices are
                        // positive in 16 bits, so neither can pass for a negative marker.
                        putBE(d, 0, 2, Transfer::m_typ[0] == Transfer::kTrain ? 0x7FFF : 30000);
                        return join(r);
                    }});
    more.push_back({"transfer of no kind", [&] {
                        auto r = recs;
                        r[idx("Transfer-m_typ.bin")].data[0] = 9;
                        return join(r);
                    }});
    // A unit on its way through a train transfer, made to ride a train far
    // beyond the table.
    int32_t onTrain = -1;
    // Finds the first traveller whose present transfer goes by train. The test for a negative
    // m_swDI comes first, because such a slot has no journey and must not be used as an index in
    // the lookups after it. If nobody is found, onTrain stays -1 and the assertion below stops the
    // test.
    for (int32_t n = 0; n < static_cast<int32_t>(Traveler::m_swDI.size()) && onTrain < 0; ++n)
        if (Traveler::m_swDI[n] >= 0 && Transfer::kindFast(Destination::getTIFast(
                                            Traveler::m_swDI[n], Traveler::m_sbDTI[n])) == Transfer::kTrain)
            onTrain = n;
    ASSERT_GE(onTrain, 0) << "the world should have people using its trains";
    more.push_back({"traveller rides a train beyond the table",
                    [&] {
                        auto r = recs;
                        // Records hold their rows in the order of the arrays in memory, so the
                        // index found there also picks the traveller in the image.
                        putBE(r[idx("Traveler-m_sdwFT.bin")].data, static_cast<size_t>(onTrain), 4,
                              -2147456000);
                        return join(r);
                    },
                    "rides a train that does not exist"});
    ASSERT_FALSE(FoBuild::m_fo.empty());
    more.push_back({"platform pieces far off the map",
                    [&] {
                        auto r = recs;
                        // The ends of each piece get the largest and the smallest 32-bit value.
                        // Their distance, 4294967295, does not fit in 32 bits, so the bounds have
                        // to be checked before anything is subtracted. All pieces are changed, yet
                        // the reason must name piece 0, the first one met.
                        for (size_t i = 0; i < FoBuild::m_fo.size(); ++i) {
                            putBE(r[idx("FoBuild-m_fy.bin")].data, i, 4, 2147483647);
                            putBE(r[idx("FoBuild-m_ty.bin")].data, i, 4, -2147483648LL);
                        }
                        return join(r);
                    },
                    "platform piece 0 lies off the map"});
    more.push_back({"track segment off the map",
                    [&] {
                        auto r = recs;
                        // The map is 256 cells wide at 100 units a cell, so it ends at 25600. The
                        // value 25601 is the smallest step beyond that.
                        putBE(r[idx("Rail-m_iTX.bin")].data, 0, 4, 256 * 100 + 1);
                        return join(r);
                    },
                    "track segment 0 lies off the map"});
    // Finds the first car in use; slots with a negative m_swDI are passed over. The lambdas below
    // read this variable by reference when they run, so it must not be changed after this search.
    int32_t car = 0;
    while (car < static_cast<int32_t>(Car::m_swDI.size()) && Car::m_swDI[car] < 0)
        ++car;
    ASSERT_LT(car, static_cast<int32_t>(Car::m_swDI.size())) << "the world should have road cars";
    more.push_back({"road car far off the map",
                    [&] {
                        auto r = recs;
                        putBE(r[idx("Car-m_ty.bin")].data, static_cast<size_t>(car), 4, -2147483647);
                        return join(r);
                    },
                    "lies off the map"});
    // Figures at the limit of their integers, which the game's next step
    // would carry over it.
    ASSERT_FALSE(Train::m_n.empty());
    ASSERT_FALSE(Station::m_y.empty());
    // One number pushed to the limit of its integer. The index counts elements, v is wide enough
    // for the 4-byte and the 8-byte records alike, and says serves both as the case's label and as
    // the text looked for in the reason.
    struct Figure {
        const char* record;
        size_t i;
        int64_t v;
        const char* says;
    };
    for (const Figure& f :
         {Figure{"m_la.bin", 12, INT64_MAX, "the accounts"}, Figure{"m_la.bin", 1, INT64_MIN, "the accounts"},
          Figure{"m_la.bin", 2, INT64_MAX, "running cost"},
          Figure{"Train-m_IncomeY.bin", 0, INT64_MIN, "income"},
          Figure{"Train-m_lLastMS.bin", 0, INT64_MIN, "last arrived"},
          Figure{"Station-m_PTM.bin", 0, INT32_MAX, "counts more people"},
          Figure{"Car-m_RP.bin", static_cast<size_t>(car), INT64_MIN, "off its way"}})
        more.push_back({f.says,
                        [&, f] {
                            // f is captured by value because the list it comes from ends with this
                            // loop, while the lambda is not called until the loop over all cases.
                            auto r = recs;
                            const size_t k = idx(f.record);
                            // The width comes from the record table, so INT32_MAX is written as 4
                            // bytes and INT64_MIN as 8.
                            putBE(r[k].data, f.i, save::kRecords[k].width, f.v);
                            return join(r);
                        },
                        f.says});
    // The clock: a scenario stage is saved at the earliest at its start,
    // 32 days before year 1, April 1, 09:00, any other game at that moment;
    // the calendar ends with the year 30827.
    more.push_back({"clock before a free game starts",
                    [&] {
                        auto r = recs;
                        // Stage 0 makes it a free game. April 1, 09:00 lies 90 days and 9 hours
                        // after the clock's zero: 7776000000 + 32400000 = 7808400000 milliseconds.
                        // The clock written next is one millisecond short of it.
                        r[0].data[6] = 0;
                        putBE(r[idx("m_la.bin")].data, 0, 8, 7808399999);
                        return join(r);
                    },
                    "clock"});
    // These go with the stage 1 of the saved world. Its start is 32 days, or 2764800000 ms, before
    // 7808400000, which gives 5043600000, and 5043599999 is just too early. At the other end
    // 910670515200000 is exactly 10540168 days, the first moment after the calendar's last day.
    for (const int64_t clock : {int64_t{-1}, int64_t{-46800001}, int64_t{-9000000000000000000},
                                int64_t{5043599999}, int64_t{910670515200000}, INT64_MAX})
        more.push_back({"clock out of reach",
                        [&, clock] {
                            // The clock is captured by value, because the loop variable is gone by
                            // the time the image is built.
                            auto r = recs;
                            putBE(r[idx("m_la.bin")].data, 0, 8, clock);
                            return join(r);
                        },
                        "clock"});
    // The first three checks only record a failure, so one wrong answer does not hide the
    // remaining cases. The last one stops the test: once the running game has changed, each later
    // comparison with good would fail as well.
    for (const Case& c : more) {
        std::string why;
        EXPECT_FALSE(mc.applySaveImage(c.make(), &why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
        EXPECT_NE(why.find(c.says), std::string::npos) << c.what << ": " << why;
        ASSERT_EQ(image(), good) << c.what << ": the running game changed";
    }

    // The earliest and latest clocks a game is saved with are taken.
    for (const auto& [stage, clock] : {std::pair{1, int64_t{5043600000}}, std::pair{0, int64_t{7808400000}},
                                       std::pair{1, int64_t{910670515199999}}}) {
        // Stage and clock belong together: 5043600000 is early enough only for a scenario stage,
        // while a free game needs 7808400000. These images are accepted and replace the running
        // game, which is why they come after the comparisons with good.
        auto r = recs;
        r[0].data[6] = static_cast<uint8_t>(stage);
        putBE(r[idx("m_la.bin")].data, 0, 8, clock);
        std::string why;
        EXPECT_TRUE(mc.applySaveImage(join(r), &why)) << clock << ": " << why;
    }

    // Through the files: the player is told, the file is left as it is.
    file("savedata_0.bin") = Bytes(63, 0);
    // With this the stat record has the form that a save gives it, a 1 and 62 other bytes, so
    // loading gets past it and fails at the image that is cut by three bytes.
    file("savedata_0.bin")[0] = 1;
    file("savedata_256.bin") = Bytes(good.begin(), good.end() - 3);
    // A copy, not a reference, since it has to show later whether the refused load has written to
    // the file.
    const Bytes before = file("savedata_256.bin");
    mc.m_sba[sba::savedGame] = 2;
    EXPECT_FALSE(continueSaved());
    EXPECT_EQ(file("savedata_256.bin"), before);
    EXPECT_NE(mc.m_sSaveError.find("ends inside"), std::string::npos) << mc.m_sSaveError;
}

// Whatever state the game makes itself must load again. A train bought
// before any track exists has its cars on no rail; a placed train's cars
// must still stand on track that exists.
TEST_F(SaveImageTest, ATrainBoughtBeforeAnyTrackLoads) {
    start(0, 256, true, 8);
    // Makes sure that the world really has no track, or the purchase below would not be the case
    // this test is about.
    ASSERT_EQ(Rail::size(), 0);
    ASSERT_TRUE(mc.buyTrain_main(0, 3, 0));
    ASSERT_TRUE(Train::isNonPlacement(Train::toIndex(0)));
    mc.m_sba[sba::savedGame] = 2; // as a save marks it
    const Bytes img = image();
    std::string why;
    EXPECT_TRUE(mc.applySaveImage(img, &why)) << why;
    // The image written after loading must equal the one loaded, byte for byte: the train without
    // a place is kept as it is and not repaired or dropped.
    EXPECT_EQ(image(), img);

    // The player's way: save, then continue from the title.
    ASSERT_TRUE(mc.saveGame(false)) << mc.m_sSaveError;
    const Bytes saved = file("savedata_256.bin");
    // Goes back to the title first, so that continuing starts from the screen where a player would
    // choose it.
    mc.m_iState = screen::title;
    ASSERT_TRUE(continueSaved()) << mc.m_sSaveError;
    EXPECT_EQ(Train::count(), 1);
    EXPECT_TRUE(Train::isNonPlacement(Train::toIndex(0)));
    EXPECT_EQ(image(), saved);
}

// The counterpart of the test before: a train that is placed may not refer to a rail outside the
// table.
TEST_F(SaveImageTest, APlacedTrainOnMissingTrackIsRefused) {
    start(1, 256, false, 99);
    runHours(2);
    mc.m_sba[sba::savedGame] = 2;
    // Stays -1 when no train is placed, which the assertion after the search reports before the
    // value is used as an index.
    int32_t placed = -1;
    for (int32_t t = 0; t < Train::size() && placed < 0; ++t)
        if (Train::isArrange(t)) placed = t;
    ASSERT_GE(placed, 0) << "the stage should run trains";
    const Bytes good = image();
    auto recs = split(good);
    // The column holds two elements per car, and this picks the second one of car m_re[placed]:
    // for car 5 it is element 11, bytes 22 and 23. Rail::size() is the first index past the end,
    // so a bound that is off by one would let it through.
    putBE(recs[save::recordIndex("Train_rs-m_ari.bin")].data,
          static_cast<size_t>(Train::m_re[placed]) * 2 + 1, 2, Rail::size());
    std::string why;
    EXPECT_FALSE(mc.applySaveImage(join(recs), &why));
    EXPECT_NE(why.find("track that does not exist"), std::string::npos) << why;
    EXPECT_EQ(image(), good);
}

// A read error must reach the player with its own cause and must not be taken for a missing save.
// It also has to leave the running game and both files untouched.
TEST_F(SaveImageTest, AFileThatCannotBeReadIsNotCalledNoSavedGame) {
    start(0, 256, true, 8);
    ASSERT_TRUE(mc.saveGame(false));
    const Bytes good = image();
    const Bytes stat = file("savedata_0.bin"), saved = file("savedata_256.bin");
    // One injected read error and the two places where it must appear: says is looked for in
    // m_sSaveError, shows in the text of the message box.
    struct Case {
        const char* file;
        int err;
        const char* says;
        const char* shows; // in the message box
    };
    for (const Case& c :
         {Case{"savedata_0.bin", EACCES, "savedata_0.bin cannot be read: Permission denied", "ErrNo=13"},
          Case{"savedata_256.bin", EISDIR, "savedata_256.bin cannot be read: Is a directory", "ErrNo=21"},
          Case{"savedata_256.bin", ENOMEM, "not enough memory", "メモリが足りません"}}) {
        SCOPED_TRACE(c.says);
        // The assignment replaces the error of the previous case, so one file fails at a time. The
        // boxes are emptied for the same reason: the last box looked at below must come from this
        // load.
        platform.readErrors = {{c.file, c.err}};
        platform.boxes.clear();
        EXPECT_FALSE(mc.loadGame(true, false));
        EXPECT_NE(mc.m_sSaveError.find(c.says), std::string::npos) << mc.m_sSaveError;
        ASSERT_FALSE(platform.boxes.empty());
        EXPECT_NE(platform.boxes.back().text.find(c.shows), std::string::npos) << platform.boxes.back().text;
        EXPECT_EQ(image(), good) << "the running game changed";
        EXPECT_EQ(file("savedata_0.bin"), stat);
        EXPECT_EQ(file("savedata_256.bin"), saved);
    }
    // Continuing after the probe at boot could not read the image: the
    // player is told that, not "no data".
    platform.readErrors = {{"savedata_256.bin", EISDIR}};
    // Clears the mark that the earlier save left, so the probe has to establish it again from a
    // file it cannot read.
    mc.m_sba[sba::savedGame] = 0;
    EXPECT_FALSE(mc.loadGame(false, false));
    // Drops whatever the probe has shown, so the box examined next was opened by continuing the
    // game.
    platform.boxes.clear();
    EXPECT_FALSE(continueSaved());
    ASSERT_FALSE(platform.boxes.empty());
    EXPECT_NE(platform.boxes.back().text.find("ErrNo=21"), std::string::npos) << platform.boxes.back().text;
    EXPECT_NE(mc.m_sSaveError.find("Is a directory"), std::string::npos) << mc.m_sSaveError;

    // With the errors lifted, the same files load. This shows that the refusals came from the
    // injected errors and did no lasting harm.
    platform.readErrors.clear();
    EXPECT_TRUE(mc.loadGame(true, false)) << mc.m_sSaveError;
}

// The same through real files: a file given as the save folder, and a
// folder where the image should be.
TEST(SaveFolder, WhatStandsInPlaceOfTheFilesIsNamed) {
    // An array and not a pointer to a literal, because mkdtemp writes the name it has chosen over
    // the six X characters.
    char tmpl[] = "/tmp/zelvor-savefolder-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string root = tmpl;
    HeadlessPlatform platform;
    platform.setQuiet(true);
    MainCanvas mc{platform};

    const std::string notDir = root + "/a-file";
    { std::ofstream(notDir) << "not a folder"; }
    // The save folder is now a plain file, so opening anything beneath it fails with the system's
    // "Not a directory". The first file tried is the stat record, and it is the one named.
    platform.setSaveDir(notDir);
    EXPECT_FALSE(mc.loadGame(true, false));
    EXPECT_NE(mc.m_sSaveError.find("savedata_0.bin cannot be read: Not a directory"), std::string::npos)
        << mc.m_sSaveError;
    // Reads the file back to show that the failed load has neither replaced nor emptied it.
    std::ifstream in(notDir);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "not a folder");

    const std::string dir = root + "/save";
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    {
        // The enclosing braces close the stream, which writes out its buffer before the game reads
        // the file. The record is a 1 followed by 62 zero bytes, enough for loading to go on to
        // the image.
        std::ofstream stat(dir + "/savedata_0.bin", std::ios::binary);
        stat.put(1);
        for (int i = 1; i < 63; ++i)
            stat.put(0);
    }
    // A folder under the name of the image. On Linux a folder can be opened for reading and fails
    // only when it is read, so the cause has to be taken from the read as well as from the open.
    ASSERT_EQ(mkdir((dir + "/savedata_256.bin").c_str(), 0700), 0);
    platform.setSaveDir(dir);
    EXPECT_FALSE(mc.loadGame(true, false));
    EXPECT_NE(mc.m_sSaveError.find("savedata_256.bin cannot be read: Is a directory"), std::string::npos)
        << mc.m_sSaveError;
    std::filesystem::remove_all(root);
}

// With false as its first argument loadGame is the probe: it returns false even when a save
// exists, and its findings are left in m_sba. The checks therefore look at the settings and not at
// a successful return.
TEST_F(SaveImageTest, TheProbeReadsOnlyTheSettings) {
    start(0, 256, true, 3);
    mc.m_sba[sba::bestStageCleared] = 4;
    mc.m_sba[sba::speed] = 99; // out of range in the file: brought back to 1..16
    ASSERT_TRUE(mc.saveGame(false));
    // A damaged rest does not matter to the probe.
    file("savedata_256.bin").resize(200);
    // Wiped, so that the values checked below can only have come from the file. The settings
    // record takes up the first 38 bytes, 14 of header and 24 of data, and so survives the cut to
    // 200.
    std::memset(mc.m_sba, 0, sizeof mc.m_sba);
    EXPECT_FALSE(mc.loadGame(false, false));
    EXPECT_EQ(mc.m_sba[sba::savedGame], 2);
    EXPECT_EQ(mc.m_sba[sba::bestStageCleared], 4);
    // The 99 stored above is above the range and becomes its upper end, 16.
    EXPECT_EQ(mc.m_sba[sba::speed], 16);

    // Without files the probe must report that no game is saved, not keep an older mark.
    platform.files.clear();
    std::memset(mc.m_sba, 0, sizeof mc.m_sba);
    EXPECT_FALSE(mc.loadGame(false, false));
    EXPECT_EQ(mc.m_sba[sba::savedGame], 0);
}

TEST_F(SaveImageTest, AFailedSaveKeepsTheLastGoodOne) {
    start(0, 256, false, 5);
    ASSERT_TRUE(mc.saveGame(false));
    // A copy, because the next save works on the same entry.
    const Bytes good = file("savedata_256.bin");
    // Lets the world move on, so that the second image differs from the first. Otherwise a file
    // overwritten in spite of the failure would look unchanged.
    runHours(3);
    platform.failWrites = true;
    EXPECT_FALSE(mc.saveGame(false));
    EXPECT_EQ(file("savedata_256.bin"), good);
    EXPECT_FALSE(mc.m_sSaveError.empty());
    // The player must be told: a message is left waiting for confirmation.
    EXPECT_TRUE(mc.msgWaitingConfirm());
}

// Goes through saving, logging in, saving again and loading, once with a credential store and once
// without. In neither case may the password end up in the stat record.
TEST_F(SaveImageTest, ThePasswordIsRememberedOnlyInTheCredentialStore) {
    start(0, 256, true, 6);
    const char id[] = "player7", pw[] = "s3cret";
    for (bool store : {true, false}) {
        SCOPED_TRACE(store ? "with a credential store" : "without one");
        platform.secretStoreAvailable = store;
        platform.secrets.clear();
        // Zeroing the whole field supplies the end of the string, since the copies below leave out
        // the terminator.
        std::memset(mc.LoginID, 0, 15);
        std::memset(mc.LoginPass, 0, 15);
        std::memcpy(mc.LoginID, id, sizeof id - 1);
        std::memcpy(mc.LoginPass, pw, sizeof pw - 1);
        // Not logged in: a password the service has not taken is not kept.
        ASSERT_TRUE(mc.saveGame(false));
        // The login has not been confirmed yet, so this save must hand nothing to the store.
        EXPECT_TRUE(platform.secrets.empty());
        std::string why;
        ASSERT_TRUE(mc.setOnlineService("https://service.example", &why)) << why;
        const std::string ok = "0\tnick\t";
        // The reply is queued before auth is called, because the platform in memory answers the
        // request from this list.
        platform.replies.push_back({true, 200, Bytes(ok.begin(), ok.end()), ""});
        ASSERT_TRUE(mc.auth());
        ASSERT_TRUE(mc.saveGame(false));
        const Bytes& stat = file("savedata_0.bin");
        ASSERT_EQ(stat.size(), 63u);
        EXPECT_EQ(stat[0], 1);
        EXPECT_EQ(0, std::memcmp(stat.data() + 1, id, sizeof id - 1));
        // Byte 0 is the mark and bytes 1 to 15 hold the login name. The 47 bytes from 16 to the
        // end must stay zero in both rounds, so a missing store is no reason to fall back on the
        // file.
        for (size_t i = 16; i < 63; ++i)
            ASSERT_EQ(stat[i], 0) << "byte " << i;

        // Emptied so that loadStat has to bring both fields back from what was kept.
        std::memset(mc.LoginID, 0, 15);
        std::memset(mc.LoginPass, 0, 15);
        ASSERT_TRUE(mc.loadStat());
        EXPECT_EQ(0, std::memcmp(mc.LoginID, id, sizeof id - 1));
        // strnlen stops at 15, because a password that fills the field has no zero byte behind it.
        // Without a store the field has to come back empty.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(mc.LoginPass),
                              strnlen(reinterpret_cast<const char*>(mc.LoginPass), 15)),
                  store ? pw : "");
    }
    // A record written with the password in it is still read.
    Bytes& stat = file("savedata_0.bin");
    // Puts a password at byte 16, right behind the login name. The second round has emptied the
    // store, so what is found there afterwards was moved by loadStat.
    std::memcpy(stat.data() + 16, "old", 3);
    platform.secretStoreAvailable = true;
    ASSERT_TRUE(mc.loadStat());
    // Compares four bytes, the terminator included, so a remainder of a longer password would be
    // noticed.
    EXPECT_EQ(0, std::memcmp(mc.LoginPass, "old", 4));
    // ... and moves from the file to the credential store.
    EXPECT_EQ(platform.secrets[id], "old");
    // The file is fetched anew: loading the record must also have rewritten it without the
    // password.
    for (size_t i = 16; i < 63; ++i)
        ASSERT_EQ(file("savedata_0.bin")[i], 0) << "byte " << i;
}

// Gets its proof from two runs out of one saved moment: one goes straight on, the other is loaded
// after a different world has been played. Equal records at the end mean that the image holds all
// the state on which the result depends, apart from the generators and the counters left out.
void roundTrip(SaveImageTest* t, int32_t stage, int32_t seed, bool runOn) {
    MainCanvas& mc = t->mc;
    t->start(stage, 256, false, seed);
    t->runHours(30);
    // Both generators are copied at the moment of saving and put back by hand before the second
    // run, so that it draws the same numbers as the first.
    const RandomGen rng = mc.m_rnd, perm = Sub::s_rnd;
    ASSERT_TRUE(mc.saveGame(false)) << mc.m_sSaveError;
    const Bytes saved = t->file("savedata_256.bin");
    // The file holds exactly what writing the running game gives straight afterwards, so saving
    // has not itself changed the state.
    EXPECT_EQ(t->image(), saved);
    // The reference run: 40 hours from the saved moment, with nothing loaded in between.
    t->runHours(40);
    const Bytes later = t->image();

    // Another world of another map size comes in between, so anything that loading fails to
    // replace shows up as a difference.
    t->start(0, 512, false, 7);
    ASSERT_TRUE(t->continueSaved()) << mc.m_sSaveError;
    // Compared record by record and not as one block, so that a failure names the array concerned.
    const auto a = split(saved), b = split(t->image());
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_TRUE(a[i].data == b[i].data) << a[i].name;
    if (!runOn) return;

    // Set after loading and directly before the run, so that numbers drawn while the game was
    // being prepared have no influence.
    mc.m_rnd = rng;
    Sub::s_rnd = perm;
    t->runHours(40);
    const auto c = split(later), d = split(t->image());
    for (size_t i = 0; i < c.size(); ++i)
        if (c[i].name != "m_sdwa.bin") {
            EXPECT_TRUE(c[i].data == d[i].data) << c[i].name << " differs after running on";
        }
}

// The record list is the file format: another order or width still saves and
// loads within one build, so only a table written down independently of the
// code notices. Each record is checked three ways: the declared list, the
// element type of the array behind it, and the bytes a save writes.
TEST_F(SaveImageTest, TheRecordsAreThoseOfTheFileFormat) {
    // The same stage, seed and first 30 hours as in the round trip tests, which fills nearly all
    // the tables.
    start(1, 256, false, 4242);
    runHours(30);
    // Free slots of the two tables this world leaves empty, so that their
    // widths show in the bytes as well.
    ASSERT_TRUE(Bunki::resize(2));
    ASSERT_TRUE(Property::resize(3));
    // One row of the format as written down here by hand. width is the size of an element in the
    // file and may be smaller than elemSize, its size in memory.
    struct Expect {
        const char* name;
        int width;
        size_t elemSize; // of the array in memory
        size_t count;    // elements in memory; packed arrays are not compared
        bool packed;
    };
// decltype(a[0]) is a reference type for arrays and vectors, hence remove_cvref_t before sizeof.
// std::size accepts built-in arrays and containers but not bare pointers.
#define REC(n, w, a)                                                                                         \
    { n, w, sizeof(std::remove_cvref_t<decltype(a[0])>), std::size(a), false }
// The count is left at 0, because the length of a packed record depends on its contents and not on
// the number of cells.
#define PACKED(n, w, a)                                                                                      \
    { n, w, sizeof(std::remove_cvref_t<decltype(a[0])>), 0, true }
    // The order of the rows is the order in the file. Some records do not carry the name of their
    // array: Station-m_my is filled from Station::m_y, and the Road records from RoadExtend. The
    // file names must stay even if the arrays are renamed.
    const std::vector<Expect> table = {
        REC("m_sba.bin", 1, mc.m_sba),
        REC("m_swa.bin", 2, mc.m_swa),
        REC("m_sdwa.bin", 4, mc.m_sdwa),
        REC("m_la.bin", 8, mc.m_la),
        PACKED("Map-m_aTyC.bin", 1, Map::m_aTyp),
        PACKED("Map-m_aSLC.bin", 2, Map::m_aSLv),
        PACKED("Block-m_sbC.bin", 1, Block::m_sb),
        PACKED("Block-m_swC.bin", 2, Block::m_sw),
        PACKED("Block-m_swLVC.bin", 2, Block::m_swLV),
        REC("BuyTrainClr.bin", 4, mc.BuyTrainClr),
        REC("Bunki-m_sbaDia.bin", 1, Bunki::m_sbaDia),
        REC("Bunki-m_z.bin", 2, Bunki::m_z),
        REC("Bunki-m_y.bin", 4, Bunki::m_y),
        REC("Bunki-m_x.bin", 4, Bunki::m_x),
        REC("Bunki-m_my.bin", 2, Bunki::m_my),
        REC("Bunki-m_mx.bin", 2, Bunki::m_mx),
        REC("Station-m_my.bin", 2, Station::m_y),
        REC("Station-m_mx.bin", 2, Station::m_x),
        REC("Station-m_PDH.bin", 4, Station::m_PDH),
        REC("Station-m_PDO.bin", 4, Station::m_PDO),
        REC("Station-m_PLM.bin", 4, Station::m_PLM),
        REC("Station-m_PTM.bin", 4, Station::m_PTM),
        REC("Station-m_sName.bin", 1, Station::m_sName),
        REC("Train-m_n.bin", 2, Train::m_n),
        REC("Train-m_rc.bin", 1, Train::m_rc),
        REC("Train-m_rs.bin", 2, Train::m_rs),
        REC("Train-m_re.bin", 2, Train::m_re),
        REC("Train-m_NF.bin", 2, Train::m_NF),
        REC("Train-m_NP.bin", 8, Train::m_NP),
        REC("Train-m_di.bin", 1, Train::m_di),
        REC("Train-m_SP.bin", 4, Train::m_SP),
        REC("Train-m_ac.bin", 1, Train::m_ac),
        REC("Train-m_lLastMS.bin", 8, Train::m_lLastMS),
        REC("Train-m_Typ.bin", 1, Train::m_Typ),
        REC("Train-m_Clr.bin", 4, Train::m_Clr),
        REC("Train-m_IncomeD.bin", 8, Train::m_IncomeD),
        REC("Train-m_IncomeM.bin", 8, Train::m_IncomeM),
        REC("Train-m_IncomeY.bin", 8, Train::m_IncomeY),
        REC("Train-m_DiaIdx.bin", 2, Train::m_DiaIdx),
        REC("Train-m_aDiaFo.bin", 2, Train::m_aDiaFo),
        REC("Train-m_aDiaAr.bin", 4, Train::m_aDiaAr),
        REC("Train-m_aDiaLe.bin", 4, Train::m_aDiaLe),
        REC("Train-m_sName.bin", 1, Train::m_sName),
        REC("Train_rs-m_ac.bin", 2, Train_rs::m_ac),
        REC("Train_rs-m_ari.bin", 2, Train_rs::m_ari),
        REC("Train_rs-m_arp.bin", 8, Train_rs::m_arp),
        REC("Train_rs-m_gym.bin", 2, Train_rs::m_gym),
        REC("Train_rs-m_az.bin", 4, Train_rs::m_az),
        REC("Train_rs-m_ay.bin", 4, Train_rs::m_ay),
        REC("Train_rs-m_ax.bin", 4, Train_rs::m_ax),
        REC("Rail-m_typ.bin", 1, Rail::m_typ),
        REC("Rail-m_spd.bin", 1, Rail::m_spd),
        REC("Rail-m_iFZ.bin", 2, Rail::m_iFZ),
        REC("Rail-m_iFY.bin", 4, Rail::m_iFY),
        REC("Rail-m_iFX.bin", 4, Rail::m_iFX),
        REC("Rail-m_iTZ.bin", 2, Rail::m_iTZ),
        REC("Rail-m_iTY.bin", 4, Rail::m_iTY),
        REC("Rail-m_iTX.bin", 4, Rail::m_iTX),
        REC("Rail-m_iHS.bin", 2, Rail::m_iHS),
        REC("Rail-m_iSS.bin", 2, Rail::m_iSS),
        REC("Rail-m_iSE.bin", 2, Rail::m_iSE),
        REC("Form-m_st.bin", 2, Form::m_st),
        REC("Form-m_no.bin", 1, Form::m_no),
        REC("Form-m_DD.bin", 1, Form::m_DD),
        REC("FoBuild-m_typ.bin", 1, FoBuild::m_typ),
        REC("FoBuild-m_fo.bin", 2, FoBuild::m_fo),
        REC("FoBuild-m_ri.bin", 2, FoBuild::m_ri),
        REC("FoBuild-m_fz.bin", 2, FoBuild::m_fz),
        REC("FoBuild-m_fy.bin", 4, FoBuild::m_fy),
        REC("FoBuild-m_fx.bin", 4, FoBuild::m_fx),
        REC("FoBuild-m_tz.bin", 2, FoBuild::m_tz),
        REC("FoBuild-m_ty.bin", 4, FoBuild::m_ty),
        REC("FoBuild-m_tx.bin", 4, FoBuild::m_tx),
        REC("FoBuild-m_gym.bin", 2, FoBuild::m_gym),
        REC("StBuild-m_st.bin", 2, StBuild::m_st),
        REC("StBuild-m_my.bin", 2, StBuild::m_my),
        REC("StBuild-m_mx.bin", 2, StBuild::m_mx),
        REC("StBuild-m_gym.bin", 2, StBuild::m_gym),
        REC("Property-m_bi.bin", 2, Property::m_bi),
        REC("Building-m_type.bin", 1, Building::m_type),
        REC("Building-m_my.bin", 2, Building::m_my),
        REC("Building-m_mx.bin", 2, Building::m_mx),
        REC("Building-m_id.bin", 4, Building::m_id),
        REC("Heisoku-m_ti.bin", 2, Heisoku::m_ti),
        REC("Heisoku-m_si0.bin", 2, Heisoku::m_si0),
        REC("Heisoku-m_si1.bin", 2, Heisoku::m_si1),
        REC("Antenna-m_t.bin", 1, Antenna::m_t),
        REC("Antenna-m_z.bin", 2, Antenna::m_z),
        REC("Antenna-m_y.bin", 4, Antenna::m_y),
        REC("Antenna-m_x.bin", 4, Antenna::m_x),
        REC("Signal-m_st.bin", 1, Signal::m_st),
        REC("Road-m_sb.bin", 2, RoadExtend::m_sb),
        REC("Road-m_my.bin", 2, RoadExtend::m_my),
        REC("Road-m_mx.bin", 2, RoadExtend::m_mx),
        REC("Road-m_vy.bin", 1, RoadExtend::m_vy),
        REC("Road-m_vx.bin", 1, RoadExtend::m_vx),
        REC("Traveler-m_swDI.bin", 2, Traveler::m_swDI),
        REC("Traveler-m_sbDTI.bin", 1, Traveler::m_sbDTI),
        REC("Traveler-m_sbTRI.bin", 1, Traveler::m_sbTRI),
        REC("Traveler-m_sdwFT.bin", 4, Traveler::m_sdwFT),
        REC("Traveler-m_swNP.bin", 2, Traveler::m_swNP),
        REC("Destination-m_swaP.bin", 2, Destination::m_swaP),
        PACKED("Destination-m_swaC.bin", 2, Destination::m_swaT),
        REC("Transfer-m_typ.bin", 1, Transfer::m_typ),
        REC("Transfer-m_swaP.bin", 2, Transfer::m_swaP),
        PACKED("Transfer-m_swaC.bin", 2, Transfer::m_swaR),
        REC("Route-m_sw.bin", 2, Route::m_sw),
        REC("Crossing-m_my.bin", 2, Crossing::m_my),
        REC("Crossing-m_mx.bin", 2, Crossing::m_mx),
        REC("Crossing-m_aNI.bin", 2, Crossing::m_aNI),
        REC("Crossing-m_aNT.bin", 2, Crossing::m_aNT),
        REC("Car-m_swDI.bin", 2, Car::m_swDI),
        REC("Car-m_sbDTI.bin", 1, Car::m_sbDTI),
        REC("Car-m_sbTRI.bin", 1, Car::m_sbTRI),
        REC("Car-m_swNP.bin", 2, Car::m_swNP),
        REC("Car-m_fy.bin", 4, Car::m_fy),
        REC("Car-m_fx.bin", 4, Car::m_fx),
        REC("Car-m_ty.bin", 4, Car::m_ty),
        REC("Car-m_tx.bin", 4, Car::m_tx),
        REC("Car-m_SP.bin", 4, Car::m_SP),
        REC("Car-m_RP.bin", 8, Car::m_RP),
    };
#undef REC
#undef PACKED
    // A row lost from both lists alike would pass the comparison below, so the number itself is
    // fixed as well.
    ASSERT_EQ(table.size(), 121u);
    ASSERT_EQ(save::kRecords.size(), 121u);
    const Bytes img = image();
    // Walked here byte by byte, not with the loader's own parser.
    size_t at = 0, empty = 0;
    // at is the start of the current record and is moved on by each round; empty counts the
    // records without data.
    for (size_t i = 0; i < table.size(); ++i) {
        const Expect& e = table[i];
        SCOPED_TRACE(std::to_string(i) + " " + e.name);
        EXPECT_STREQ(save::kRecords[i].name, e.name);
        EXPECT_EQ(save::kRecords[i].width, e.width);
        // A column may be wider in memory (car indexes outgrow int16 in a
        // full fleet); the save then checks every element fits the record.
        EXPECT_GE(e.elemSize, static_cast<size_t>(e.width));
        // Without a zero byte find returns the end, so nameEnd becomes img.size() and the next
        // assertion stops the test before the length is read.
        const size_t nameEnd = std::find(img.begin() + at, img.end(), uint8_t{0}) - img.begin();
        ASSERT_LT(nameEnd + 4, img.size());
        EXPECT_EQ(std::string(img.begin() + at, img.begin() + nameEnd), e.name);
        size_t len = 0;
        // Builds the number from its high byte down: 00 00 00 18 gives 24.
        for (size_t k = 1; k <= 4; ++k)
            len = (len << 8) | img[nameEnd + k];
        EXPECT_EQ(len % static_cast<size_t>(e.width), 0u);
        if (!e.packed) {
            // For example m_la has 20 elements of 8 bytes, so its length must be 160.
            EXPECT_EQ(len, e.count * static_cast<size_t>(e.width));
        }
        if (len == 0) ++empty;
        // Skips the zero byte, the four length bytes and the payload. For the first record this is
        // 9 + 5 + 24 = 38, where the second name begins.
        at = nameEnd + 5 + len;
        ASSERT_LE(at, img.size());
    }
    // The walk must end exactly at the last byte, so nothing may follow the final record.
    EXPECT_EQ(at, img.size());
    EXPECT_EQ(empty, 0u); // every width shows in the bytes
}

} // namespace
