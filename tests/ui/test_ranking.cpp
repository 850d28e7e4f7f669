// A cleared scenario stage: the clear message, the ranking entry with a
// typed comment, the submission and its result, and the next stage; and
// the free game that cancel leaves.
#include "game/GameFixture.h"

#include "ui/KzWnd.h"

#include <string>

namespace {

constexpr int kDown = 336, kEnter = 28, kCancel = 82;

class Ranking : public GameFixture {
  protected:
    void key(int k) {
        mc.inputKey(k, true);
        tickAndPaint(16);
        mc.inputKey(k, false);
        tickAndPaint(16);
    }
    void choose(int32_t i) {
        for (int guard = 0; KzWnd2::getPos(mc.m_iWndRankCmd) != i && guard < 5; ++guard)
            key(kDown);
        key(kEnter);
    }
    std::string line(int32_t i) {
        return J_String(KzW_Text::m_sa[KzWnd::getText(mc.m_iWndRankInfo, i)]).toUtf8();
    }
    void clearStage() {
        mc.m_sba[sba::stage] = 1;
        mc.setFund(1000000);
        ASSERT_EQ(mc.m_iState, 16);
        EXPECT_EQ(mc.m_sMsg.toUtf8(), "ステージ1クリア！");
        tickAndPaint(16);
        EXPECT_EQ(mc.m_iState, 16) << "the message waits for its confirm";
        key(kEnter);
        ASSERT_EQ(mc.m_iState, 17);
        EXPECT_EQ(line(1), "NO-NAME         ");
    }
};

TEST_F(Ranking, CommentSendResultAndNextStage) {
    clearStage();
    // A comment longer than the line: cut at a whole character.
    std::string typed = "a";
    for (int i = 0; i < 127; ++i)
        typed += "駅";
    choose(0);
    ASSERT_NE(mc.m_b2IME, 0);
    tickAndPaint(16);
    ASSERT_TRUE(platform.entryOpen);
    platform.entryText = typed;
    tickAndPaint(16);
    tickAndPaint(16);
    EXPECT_EQ(mc.m_b2IME, 0);
    const std::string comment = line(2);
    EXPECT_EQ(comment.size(), 1u + 31 * 3) << "one byte and 31 double-byte characters of 64";
    EXPECT_EQ(comment.rfind("a駅駅", 0), 0u);

    // Escape leaves the comment as it was.
    choose(0);
    tickAndPaint(16);
    ASSERT_TRUE(platform.entryOpen);
    platform.entryCancelled = true;
    tickAndPaint(16);
    tickAndPaint(16);
    EXPECT_EQ(mc.m_b2IME, 0);
    EXPECT_EQ(line(2), comment);
    EXPECT_EQ(mc.m_iState, 17);

    // "決定": the sending message is painted, then the next tick sends.
    mc.inputKey(kDown, true);
    tickAndPaint(16);
    mc.inputKey(kDown, false);
    tickAndPaint(16);
    mc.inputKey(kEnter, true);
    tick(16);
    ASSERT_EQ(mc.m_iState, 18);
    EXPECT_EQ(mc.m_sMsg.toUtf8(), "送信中……");
    mc.inputKey(kEnter, false);
    tickAndPaint(16);
    ASSERT_EQ(mc.m_iState, 19);
    EXPECT_EQ(J_String(KzW_Text::m_sa[KzWnd::getText(mc.m_iWndRankResult, 0)]).toUtf8(),
              "通信に失敗しました");
    EXPECT_EQ(mc.m_la[la::bestRanking], mc.m_la[la::funds] + mc.m_la[la::trackBook]);
    key(kEnter);
    EXPECT_EQ(mc.m_iState, 15);
    EXPECT_EQ(mc.m_sba[sba::stage], 2) << "the next stage";
    EXPECT_EQ(mc.m_sba[sba::bestStageCleared], 1);
}

TEST_F(Ranking, CancelGoesOnAsAFreeGame) {
    clearStage();
    const int64_t cash = mc.m_la[la::funds];
    key(kCancel);
    EXPECT_EQ(mc.m_iState, 15);
    EXPECT_EQ(mc.m_sba[sba::stage], 0);
    EXPECT_EQ(mc.m_la[la::funds], cash);
    // Free play never clears a stage again.
    mc.setFund(2000000);
    EXPECT_EQ(mc.m_iState, 15);
}

} // namespace
