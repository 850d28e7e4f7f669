// Platforms removed under and ahead of trains, and track removed beside a
// platform, in a running game built with the player's own acts.
#include <gtest/gtest.h>

#include "game/GameFixture.h"
#include "land/Map.h"
#include "rail/Heisoku.h"
#include "rail/Rail.h"
#include "stations/FoBuild.h"
#include "stations/Form.h"
#include "stations/Station.h"
#include "trains/Train.h"

namespace {

class PlatformTrains : public GameFixture {
  protected:
    // A straight east-west line of 1 km, away from the track each test lays
    // for itself.
    static constexpr int32_t kY2 = 14800, kX0 = 5000, kX1 = 15000;
    int32_t z = 0;

    void SetUp() override {
        GameFixture::SetUp();
        mc.m_sba[sba::timeScale] = 1; // time scale 1/1: a train of 40 km/h runs 111 dm/s
        mc.initTimeScale();
        mc.setFund(1000000000);
        z = static_cast<int32_t>(Map::getZ_RYX(kY2, kX0));
        ASSERT_TRUE(lay(kY2, kX0, kY2, kX1));
    }
    bool lay(int32_t y0, int32_t x0, int32_t y1, int32_t x1) {
        return mc.layTrack(MainCanvas::TrackTool::Ground, z, y0, x0, z, y1, x1, 0, 11, true).outcome ==
               MainCanvas::TrackOutcome::Built;
    }
    int32_t piece(int32_t y0, int32_t x0, int32_t y1, int32_t x1) {
        const MainCanvas::ActOutcome r = mc.buildForm(false, z, y0, x0, y1, x1);
        EXPECT_TRUE(r.done) << x0 << ".." << x1 << ": cost " << r.cost << " " << r.msg.toUtf8();
        return r.done ? r.index : -1;
    }
    int32_t piece(int32_t y, int32_t x0, int32_t x1) {
        const MainCanvas::ActOutcome r = mc.buildForm(false, z, y, x0, y, x1);
        EXPECT_TRUE(r.done) << x0 << ".." << x1 << ": cost " << r.cost << " " << r.msg.toUtf8();
        return r.done ? r.index : -1;
    }
    // A line that comes in from the south-west, runs east from x = 9000 to
    // 11000 and leaves to the north-east: no segment is joined to the
    // straight one when a platform there goes.
    void layBentLine(int32_t y) {
        ASSERT_TRUE(lay(y - 200, 8200, y, 9000));
        ASSERT_TRUE(lay(y, 9000, y, 11000));
        ASSERT_TRUE(lay(y, 11000, y + 200, 11800));
    }
    // A one-car train of 40 km/h, placed with its head 99 dm beyond (y, x)
    // heading in direction (w, v).
    int32_t trainAt(int32_t y, int32_t x, int32_t w = 0, int32_t v = 1) {
        const int32_t num = Train::count();
        EXPECT_TRUE(mc.buyTrain_main(0, 1, num));
        const int32_t ti = Train::toIndex(num);
        mc.m_sdwa[sdwa::cursorZ] = z;
        mc.m_sdwa[sdwa::cursorRY] = y;
        mc.m_sdwa[sdwa::cursorRX] = x;
        EXPECT_TRUE(mc.placeTrain(ti, w, v));
        return ti;
    }
    // Runs the trains in steps of 100 game ms until done() holds; false
    // when it did not within ms.
    template <class F> bool runUntil(int64_t ms, F done) {
        for (int64_t t = 0; t < ms; t += 100) {
            if (done()) return true;
            mc.advanceTrain(100);
        }
        return done();
    }
    static bool holdsAnySection(int32_t ti) {
        for (int32_t h = 0; h < Heisoku::size(); ++h)
            if (Heisoku::m_ti[h] == ti) return true;
        return false;
    }
};

TEST_F(PlatformTrains, RemovingAPlatformTakesTheTrainStandingThereOffTheTrack) {
    constexpr int32_t y = 12800;
    layBentLine(y);
    const int32_t p = piece(y, 9000, 11000);
    ASSERT_GE(p, 0);
    const int32_t fo = FoBuild::m_fo[p];
    const int32_t ti = trainAt(y - 175, 8300, 1, 4);
    const int32_t other = trainAt(kY2, 6000); // on the other line: stays
    ASSERT_TRUE(runUntil(120000, [&] { return Train::m_SP[ti] < 0 && Train::m_NF[ti] == fo; }))
        << "the train should stand at the platform";
    ASSERT_TRUE(holdsAnySection(ti));

    ASSERT_TRUE(mc.demolishForm(z, y, 9000, y, 11000).done);
    EXPECT_FALSE(Form::isValid(fo));
    EXPECT_TRUE(Train::isNonPlacement(ti));
    EXPECT_FALSE(holdsAnySection(ti)) << "its sections must be free for other trains";
    EXPECT_TRUE(Train::isArrange(other));
    EXPECT_TRUE(holdsAnySection(other));
    // The freed track takes another train.
    EXPECT_TRUE(Train::isArrange(trainAt(y, 9500)));
}

// A train making for a platform of four pieces sees it from the first
// piece; removing the third (the middle of the platform) frees the platform
// without touching the rails the train is on. A platform built
// elsewhere then takes the freed record, and the train must not stop for it
// where the old one stood.
TEST_F(PlatformTrains, ATrainMakingForARemovedPlatformChoosesAgain) {
    constexpr int32_t y = 18000;
    layBentLine(y);
    for (int32_t x = 9000; x < 11000; x += 500)
        ASSERT_GE(piece(y, x, x + 500), 0);
    const int32_t fo = Form::searchIndex_ri(Rail::getAll_RZYX(z, y, 10750)[0]);
    ASSERT_GE(fo, 0);
    ASSERT_EQ(FoBuild::getFormTotalLength(fo), 2000);
    const int32_t ti = trainAt(y - 175, 8300, 1, 4);
    ASSERT_TRUE(runUntil(120000, [&] { return Train::m_NF[ti] == fo; }));
    ASSERT_GE(Train::m_SP[ti], 0);
    ASSERT_LT(Train::getRZYX(ti)[2], 9500) << "the head should still be on the first piece";

    ASSERT_TRUE(mc.demolishForm(z, y, 10000, y, 10500).done);
    ASSERT_FALSE(Form::isValid(fo));
    ASSERT_TRUE(Train::isArrange(ti)) << "the train is on no rail of the removed piece";
    EXPECT_NE(Train::m_NF[ti], fo);

    const int32_t p2 = piece(kY2, 9000, 11000);
    ASSERT_GE(p2, 0);
    ASSERT_EQ(FoBuild::m_fo[p2], fo) << "the new platform should reuse the freed record";
    const int16_t diaBefore = Train::m_DiaIdx[ti];
    EXPECT_FALSE(runUntil(60000, [&] { return Train::m_SP[ti] < 0; }))
        << "the train stopped at x=" << Train::getRZYX(ti)[2] << " for platform " << Train::m_NF[ti];
    EXPECT_EQ(Train::m_DiaIdx[ti], diaBefore) << "no stop may be recorded";
}

// Track removed beside a platform: a mesh the platform still crosses keeps
// the platform piece as its map index, so the station is still found there.
// The line climbs two meshes north for one east; the piece ends where it
// crosses the edge between meshes (206, 53) and (207, 53), so the removed
// segment's footprint reaches into a mesh the piece still crosses.
TEST_F(PlatformTrains, RemovingTrackBesideAPlatformKeepsTheMapIndexOfThePiece) {
    ASSERT_TRUE(lay(20000, 5000, 22000, 6000));
    const int32_t p = piece(20200, 5100, 20700, 5350);
    ASSERT_GE(p, 0);
    const int32_t st = Form::m_st[FoBuild::m_fo[p]];
    const int32_t my = 206, mx = 53;
    ASSERT_EQ(mc.getMapIdx(my, mx), p);
    ASSERT_GT(mc.removeTrackAt(21000, 5500, false).segments, 0);
    ASSERT_EQ(mc.getMapTyp(my, mx), Map::kRailway);
    EXPECT_EQ(mc.getMapIdx(my, mx), p);
    EXPECT_EQ(mc.getStIndex(my, mx), st);
}

} // namespace
