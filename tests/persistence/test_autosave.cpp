// Autosaves: the interval, the rotation of the last three, a failed write
// that keeps them and the player's save, and the way back into each.
#include <gtest/gtest.h>

#include "game/MainCanvas.h"
#include "platform/MemoryPlatform.h"

#include <map>

namespace {

using Bytes = std::vector<uint8_t>;
constexpr int64_t kDayMs = 86400000LL;

// Each test gets its own game, played without a window on a platform that keeps its files in
// memory. SetUp takes it from start-up through the title and a new game to the running game
// screen, and the tests then move it on with tick.
class AutosaveTest : public ::testing::Test {
  public:
    // Must stay declared before mc: members are built in this order and torn down in reverse, so
    // the platform outlives the canvas that uses it.
    MemoryPlatform platform;
    MainCanvas mc{platform};

    void SetUp() override {
        mc._wm_size(432, 768);
        // The bound turns a start-up that hangs into a failed assertion below instead of an
        // endless loop.
        for (int i = 0; i < 10 && mc.m_iState < screen::title; ++i)
            tick();
        ASSERT_EQ(mc.m_iState, 2);
        mc.m_sba[sba::stage] = 0;
        mc.m_sba[sba::timeScale] = 6;
        mc.m_rnd.type = 3;
        ASSERT_TRUE(mc.prepareNewGame(100, 256, true));
        mc.m_bStartContinue = false;
        mc.m_iState = screen::preparing;
        for (int i = 0; i < 10 && mc.m_iState == screen::preparing; ++i)
            tick();
        ASSERT_EQ(mc.m_iState, 15);
    }
    void tick() {
        // Time has to move first, so that the timer handler sees 16 ms gone by; endPaint is due
        // only when beginPaint succeeded.
        platform.advance(16);
        mc.wm_timer();
        if (mc.m_bWaitingPaint || mc.m_bRepaint)
            if (mc.beginPaint()) mc.endPaint();
    }
    // Plays at the top speed through the game's own ticks, as the window
    // does, until the clock has passed the given game days.
    void playDays(int64_t days) {
        mc.m_sba[sba::speed] = 16;
        const int64_t end = mc.m_la[la::clock] + days * kDayMs;
        // Stops at the first tick on or past the end, so the clock may overshoot a little. The
        // assertion after it leaves this helper alone; a calling test carries on.
        for (int i = 0; i < 100000 && mc.m_la[la::clock] < end; ++i)
            tick();
        ASSERT_GE(mc.m_la[la::clock], end);
    }
    // Every file of the save folder that is not an autosave's.
    std::map<std::string, Bytes> playerFiles() {
        std::map<std::string, Bytes> out;
        // rfind with position 0 matches a prefix: "autosave/index" gives 0 and is left out, a name
        // without that prefix gives npos and is kept.
        for (const auto& [key, bytes] : platform.files)
            if (key.first == Platform::Area::Save && key.second.rfind("autosave/", 0) != 0)
                out[key.second] = bytes;
        return out;
    }
    Bytes slotImage(int32_t slot) {
        // The subscript adds an empty entry when the file is absent, so a missing slot reads as an
        // empty image and platform.files grows by one.
        return platform
            .files[{Platform::Area::Save, "autosave/" + std::to_string(slot) + "/savedata_256.bin"}];
    }
    std::vector<int32_t> slots() {
        std::vector<int32_t> out;
        for (const auto& e : mc.autosaves())
            out.push_back(e.slot);
        return out;
    }
    // Continues the player's save the way the title menu does.
    bool continueSaved() {
        mc.m_bStartContinue = true;
        mc.m_iState = screen::preparing;
        // Preparing ends in the game screen when the load works; any other screen, or ten ticks
        // without leaving, counts as failure.
        for (int i = 0; i < 10 && mc.m_iState == screen::preparing; ++i)
            tick();
        return mc.m_iState == screen::game;
    }
    // n is the place in the newest-first list, counted from 1, and not a slot number: after three
    // saves n = 1 is slot 3.
    bool continueAutosave(int32_t n) {
        if (!mc.startFromAutosave(n)) return false;
        for (int i = 0; i < 10 && mc.m_iState == screen::preparing; ++i)
            tick();
        return mc.m_iState == screen::game;
    }
};

TEST_F(AutosaveTest, EveryIntervalOnceAndOffAtZero) {
    mc.m_iAutosaveDays = 2;
    mc.scheduleAutosave();
    // Five days at an interval of two hold saves after days 2 and 4. The next would fall on day 6,
    // inside the three days played with the interval at 0.
    playDays(5);
    EXPECT_EQ(mc.m_autosaveResult.count, 2);
    EXPECT_TRUE(mc.m_autosaveResult.ok) << mc.m_autosaveResult.error;
    mc.m_iAutosaveDays = 0;
    playDays(3);
    EXPECT_EQ(mc.m_autosaveResult.count, 2);
}

TEST_F(AutosaveTest, TheFourthTakesTheOldestAndThePlayersSaveIsNeverWritten) {
    ASSERT_TRUE(mc.saveGame(false));
    // Taken after a save by the player, so the comparison at the end has real files to protect.
    const auto before = playerFiles();
    std::vector<int64_t> clocks;
    std::vector<Bytes> images;
    for (int i = 0; i < 4; ++i) {
        playDays(1);
        ASSERT_TRUE(mc.autosave()) << mc.m_autosaveResult.error;
        clocks.push_back(mc.m_la[la::clock]);
        // Read at once, because the fourth save overwrites slot 1 and images[0] then exists
        // nowhere else.
        images.push_back(slotImage(mc.m_autosaveResult.slot));
        EXPECT_EQ(mc.m_autosaveResult.bytes, static_cast<int32_t>(images.back().size()));
    }
    // Slots 1, 2, 3, then 1 again: newest first.
    EXPECT_EQ(slots(), (std::vector<int32_t>{1, 3, 2}));
    const auto list = mc.autosaves();
    EXPECT_EQ(list[0].clock, clocks[3]);
    EXPECT_EQ(list[1].clock, clocks[2]);
    EXPECT_EQ(list[2].clock, clocks[1]);
    EXPECT_EQ(slotImage(1), images[3]);
    EXPECT_EQ(slotImage(2), images[1]);
    EXPECT_EQ(slotImage(3), images[2]);
    EXPECT_EQ(playerFiles(), before);
    // Each folder is a save of its own, stat record included.
    const Bytes stat = platform.files[{Platform::Area::Save, "autosave/1/savedata_0.bin"}];
    ASSERT_FALSE(stat.empty());
    EXPECT_EQ(stat[0], 1);
}

TEST_F(AutosaveTest, AFailedAutosaveKeepsTheOthersTellsOnceAndTheGameGoesOn) {
    ASSERT_TRUE(mc.saveGame(false));
    for (int i = 0; i < 3; ++i) {
        playDays(1);
        ASSERT_TRUE(mc.autosave());
    }
    // A full copy, index and player's save included, so a failed write that touches any file shows
    // up.
    const auto files = platform.files;
    platform.failWrites = true;
    mc.clearMsg();
    EXPECT_FALSE(mc.autosave());
    EXPECT_FALSE(mc.m_autosaveResult.error.empty());
    EXPECT_EQ(mc.m_sMsg.toUtf8(), "自動保存できませんでした");
    // The message goes by itself: the game does not wait for the player.
    EXPECT_FALSE(mc.msgWaitingConfirm());
    EXPECT_EQ(platform.files, files);
    mc.clearMsg();
    EXPECT_FALSE(mc.autosave());
    EXPECT_TRUE(mc.m_sMsg.isEmpty()) << "told twice";

    const int64_t clock = mc.m_la[la::clock];
    mc.m_iAutosaveDays = 1;
    // Now the failures come from the game's own schedule, about one a day, and must not stop the
    // clock or change the screen.
    mc.scheduleAutosave();
    playDays(2);
    EXPECT_EQ(mc.m_iState, 15);
    EXPECT_GT(mc.m_la[la::clock], clock);
    EXPECT_EQ(platform.files, files);

    // Once one succeeds, the next failure is told again.
    platform.failWrites = false;
    ASSERT_TRUE(mc.autosave());
    platform.failWrites = true;
    mc.clearMsg();
    EXPECT_FALSE(mc.autosave());
    EXPECT_EQ(mc.m_sMsg.toUtf8(), "自動保存できませんでした");
}

TEST_F(AutosaveTest, ContinueOffersThePlayersSaveAndEachAutosaveIsReachable) {
    ASSERT_TRUE(mc.saveGame(false));
    const int64_t saved = mc.m_la[la::clock];
    std::vector<int64_t> clocks;
    for (int i = 0; i < 3; ++i) {
        playDays(1);
        ASSERT_TRUE(mc.autosave());
        // Inserted at the front to match the newest-first numbering, so clocks[n - 1] belongs to
        // autosave n.
        clocks.insert(clocks.begin(), mc.m_la[la::clock]);
    }
    for (int32_t n = 1; n <= 3; ++n) {
        ASSERT_TRUE(continueAutosave(n)) << n << ": " << mc.m_sSaveError;
        EXPECT_EQ(mc.m_la[la::clock], clocks[static_cast<size_t>(n - 1)]) << n;
        // The choice must be cleared after use: continueSaved below does not reset it and still
        // expects the player's save.
        EXPECT_EQ(mc.m_iStartAutosave, 0);
    }
    ASSERT_TRUE(continueSaved()) << mc.m_sSaveError;
    EXPECT_EQ(mc.m_la[la::clock], saved);
    EXPECT_FALSE(mc.startFromAutosave(4));
    EXPECT_FALSE(mc.startFromAutosave(0));
}

TEST_F(AutosaveTest, ADamagedAutosaveIsRefusedAndTheGameGoesBackToTheTitle) {
    playDays(1);
    ASSERT_TRUE(mc.autosave());
    // A reference into the stored files, so the resize cuts the saved image itself in half.
    Bytes& image = platform.files[{Platform::Area::Save, "autosave/1/savedata_256.bin"}];
    image.resize(image.size() / 2);
    EXPECT_FALSE(continueAutosave(1));
    EXPECT_EQ(mc.m_iState, 2);
    EXPECT_FALSE(mc.m_sSaveError.empty());
}

TEST_F(AutosaveTest, ADamagedIndexLosesOnlyItsOwnLines) {
    // Kept are "2 100", "3 50" and "1 1". The word has no numbers, 9 is no slot, and "2 7" and "1
    // 2" repeat a slot already read, where the first line counts.
    const std::string text = "2 100\nnonsense\n9 5\n2 7\n3 50\n1 1\n1 2\n";
    platform.files[{Platform::Area::Save, "autosave/index"}] = Bytes(text.begin(), text.end());
    const auto list = mc.autosaves();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].slot, 2);
    EXPECT_EQ(list[0].clock, 100);
    EXPECT_EQ(list[1].slot, 3);
    EXPECT_EQ(list[2].slot, 1);
    EXPECT_EQ(list[2].clock, 1);
}

} // namespace
