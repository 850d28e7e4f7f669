// After a cleared scenario stage: the clear message, the ranking entry with
// the nickname and a comment, the submission and its result, then the next
// stage.
#include "game/MainCanvas.h"

#include "ui/KzWnd.h"

namespace {

constexpr int32_t F = KzWnd2::kFont, NEG = KzWnd2::kNeg, MID = KzWnd2::kCentre;
constexpr int32_t kWhite = 0xFFFFFF;
// The comment line holds what fits one line of the entry window.
constexpr int32_t kCommentBytes = 64;

} // namespace

void MainCanvas::createRankWindows() {
    m_iWndRankInfo = KzWnd2::add(MID | NEG | F | 40, MID | NEG | F | 210, F | 36, F | 420, 0);
    KzWnd2::setFrame(m_iWndRankInfo, kWhite);
    KzWnd2::addText(m_iWndRankInfo, F | 4, F | 6, kWhite, -1, J_String::lit("ニックネーム"));
    KzWnd2::addText(m_iWndRankInfo, F | 4, F | 90, kWhite, 0, J_String("NO-NAME         "));
    KzWnd2::addText(m_iWndRankInfo, F | 20, F | 6, kWhite, 0, J_String());
    m_iWndRankCmd = KzWnd2::add(MID | F | 4, MID | NEG | F | 30, F | 4, F | 4, 0);
    for (const char* s : {"コメント", "決定", "ｷｬﾝｾﾙ"})
        KzWnd2::addTextChoice(m_iWndRankCmd, J_String::lit(s));
    KzWnd2::setFrame(m_iWndRankCmd, kWhite);
    m_iWndRankResult = KzWnd2::add(MID | NEG | F | 12, MID | NEG | F | 100, F | 24, F | 200, 0);
    KzWnd2::setFrame(m_iWndRankResult, kWhite);
    KzWnd2::addText(m_iWndRankResult, F | 6, F | 6, kWhite, -1, J_String());
}

void MainCanvas::renewRankWnd() {
    const J_String name = m_sNickname.isEmpty() ? J_String("NO-NAME         ") : m_sNickname;
    KzWnd::setString(m_iWndRankInfo, 1, name);
    KzWnd::setString(m_iWndRankInfo, 2, m_sRankComment);
    KzWnd2::_wm_size_main(m_iWndRankInfo);
}

void MainCanvas::runRankState() {
    switch (m_iState) {
    case screen::stageCleared:
        // The clear message waits for its confirm.
        if (!anyConfirm()) return;
        clearMsg();
        // The nickname the service knows (a stored ID logs in first); this
        // also lets the new clear be submitted.
        m_sNickname = rankingName();
        m_sRankComment = J_String();
        renewRankWnd();
        KzWnd2::setPos(m_iWndRankCmd, 0);
        KzWnd2::startCmd(m_iWndRankCmd);
        m_iState = screen::rankingEntry;
        m_bRepaint = 1;
        return;
    case screen::rankingEntry: {
        if (m_b2IME == 3) {
            // Whole characters only: a lead byte never loses its trail byte.
            int8_t buf[kCommentBytes + 1] = {};
            const size_t n = m_sIME.copyToField(buf, sizeof buf);
            m_sRankComment = J_String(buf, sizeof buf, 0, static_cast<int32_t>(n));
            m_b2IME = 0;
            renewRankWnd();
            m_bRepaint = 1;
            return;
        }
        if (m_b2IME != 0) return;
        const int32_t r = checkWndKey(m_iWndRankCmd);
        if (r == 1) {
            m_sIME = m_sRankComment;
            m_b2IME = 1;
        } else if (r == 2) {
            KzWnd2::endCmd(m_iWndRankCmd);
            putMsg("送信中……", -1);
            m_iState = screen::sendingRank;
        } else if (r == 3 || r < 0) {
            // Play goes on in this game, as a free game.
            KzWnd2::endCmd(m_iWndRankCmd);
            m_sba[sba::stage] = 0;
            m_iState = screen::game;
        }
        m_bRepaint = 1;
        return;
    }
    case screen::sendingRank: {
        // The result line, the best result sent, the save and state 19.
        sendRank();
        m_iState = screen::rankingResult;
        clearMsg();
        KzWnd::setString(m_iWndRankResult, 0, m_sRankResult);
        KzWnd2::_wm_size_main(m_iWndRankResult);
        m_bRepaint = 1;
        return;
    }
    case screen::rankingResult:
        if (!anyConfirm()) return;
        if (!startNextStage()) putMsg("ゲームを開始できませんでした", -1);
        m_iState = screen::game;
        m_bRenewPutArea = 1;
        m_bRepaint = 1;
        return;
    default:
        return;
    }
}
