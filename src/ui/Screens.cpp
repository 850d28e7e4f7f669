// The windows of the screens, created once at boot, and the title and
// set-up menus that lead from the title to a running game.
#include "game/MainCanvas.h"

#include "platform/Platform.h"
#include "ui/KzWnd.h"
#include "view2d/KzGrph.h"

#include <algorithm>
#include <array>

namespace {

constexpr int32_t F = KzWnd2::kFont, NEG = KzWnd2::kNeg, MID = KzWnd2::kCentre;
constexpr int32_t kWhite = 0xFFFFFF, kGrey = 0x666666;

// A framed menu of rows, centred horizontally. Short menus sit just below
// the middle of the client area, under the title; long ones are centred so
// that they fit a low window.
int32_t addMenu(std::initializer_list<const char*> rows) {
    int32_t widest = 0;
    for (const char* r : rows)
        widest = std::max(widest, J_String::lit(r).byteLength());
    const int32_t k = static_cast<int32_t>(rows.size());
    // The height offset grows with the row count and is negated to lift a long menu by about half
    // its height. Five rows give (13 * 5 + 16) / 2 = 40 and six give 47.
    const int32_t y = k <= 3 ? MID | 8 : MID | NEG | F | ((13 * k + 16) / 2);
    // The left edge moves back from the centre by 3 per byte of the widest row plus 2, so a widest
    // row of 14 bytes gives 44. Shorter rows are padded with spaces in their literals.
    const int32_t n = KzWnd2::add(y, MID | NEG | F | (3 * widest + 2), F | 16, F | 16, 0);
    KzWnd2::setFrame(n, kWhite);
    for (const char* r : rows)
        KzWnd2::addTextChoice(n, J_String::lit(r));
    return n;
}

// Indexed by the chosen row less one, so the order must match the rows of the mesh menu. The
// values are tenths of a metre: the row "40m" pairs with 400 and "2.5m" with 25.
constexpr std::array<int32_t, 5> kMeshSizes = {400, 200, 100, 50, 25};
constexpr std::array<int32_t, 6> kMapSizes = {256, 512, 1024, 2048, 4096, 8192};

} // namespace

// Stores the number of each window it creates in a member for the other methods to use. The row
// order given here is a contract with runMenuState, which acts on the row number that checkWndKey
// returns; a row moved here must be moved there too.
void MainCanvas::setScreen() {
    KzWnd2::init();
    KzW_Text::m_tug = &m_tug;
    KzWnd2::setTextFont(std::max(1, getFontSize()));
    // The title and the credit line are drawn by the backdrop, in a font of
    // their own; the window marks the layer the title screens share.
    m_iWndTitleBG = KzWnd2::add(0, 0, 480, 480, -1);
    m_iWndTitleMenu = addMenu({"始めから", "続きから", "その他  "});
    m_iWndTitleHajime = addMenu({"シナリオモード", "フリーモード  ", "更地モード    "});
    m_iWndTitleChoMeshSize =
        addMenu({"ﾒｯｼｭｻｲｽﾞ 40m", "ﾒｯｼｭｻｲｽﾞ 20m", "ﾒｯｼｭｻｲｽﾞ 10m", "ﾒｯｼｭｻｲｽﾞ  5m", "ﾒｯｼｭｻｲｽﾞ2.5m"});
    m_iWndTitleChoMapSize = addMenu({"ﾏｯﾌﾟｻｲｽﾞ  256x 256", "ﾏｯﾌﾟｻｲｽﾞ  512x 512", "ﾏｯﾌﾟｻｲｽﾞ 1024x1024",
                                     "ﾏｯﾌﾟｻｲｽﾞ 2048x2048", "ﾏｯﾌﾟｻｲｽﾞ 4096x4096", "ﾏｯﾌﾟｻｲｽﾞ 8192x8192"});
    // The rows run from 1/32 to 1/1 while the stored scale runs down from 6 to 1, so a new or
    // moved row also changes the 7 - r conversion in runMenuState.
    m_iWndTitleChoTimeScale = addMenu({" ﾀｲﾑｽｹｰﾙ 1/32 ", " ﾀｲﾑｽｹｰﾙ 1/16 ", " ﾀｲﾑｽｹｰﾙ 1/ 8 ", " ﾀｲﾑｽｹｰﾙ 1/ 4 ",
                                       " ﾀｲﾑｽｹｰﾙ 1/ 2 ", " ﾀｲﾑｽｹｰﾙ 1/ 1 "});
    m_iWndTitleSonotaA = addMenu({"ログイン  ", "ID新規取得", "サイトへ  "});
    m_iWndTitleSonotaB = addMenu({"データ送信", "データ受信", "サイトへ  "});

    // Login: labels, separators and two fields of 15 characters; rows 4 and
    // 5 are the fields, which take part in the yes/no dialog's focus.
    m_iWndTitleLogin = KzWnd2::add(MID | 20, MID | NEG | F | 66, F | 60, F | 132, 0);
    KzWnd2::setFrame(m_iWndTitleLogin, kWhite);
    KzWnd2::addText(m_iWndTitleLogin, F | 6, F | 12, kWhite, -1, "ID  ");
    KzWnd2::addText(m_iWndTitleLogin, F | 21, F | 12, kWhite, -1, "PASS");
    KzWnd2::addText(m_iWndTitleLogin, F | 6, F | 40, kWhite, -1, ":");
    KzWnd2::addText(m_iWndTitleLogin, F | 21, F | 40, kWhite, -1, ":");
    // These blanks hold the place of the fields. renewLoginWnd overwrites them by row index, so
    // text added above them would shift the indices 4 and 5 that it and checkYesNoKey use.
    KzWnd2::addText(m_iWndTitleLogin, F | 6, F | 48, kWhite, 0, "               ");
    KzWnd2::addText(m_iWndTitleLogin, F | 21, F | 48, kWhite, 0, "               ");

    // Yes/no: the buttons sit at 3/5 of the client height.
    m_iWndYesNo = KzWnd2::add(F | 0, MID | NEG | F | 40, F | 16, F | 80, -1);
    KzWnd2::addText(m_iWndYesNo, F | 2, F | 8, kWhite, 0, J_String::lit(" はい "));
    KzWnd2::addText(m_iWndYesNo, F | 2, F | 44, kWhite, 0, J_String::lit("いいえ"));

    createCommandWindows();
    createRankWindows();
}

// Records the new client size and passes it to the map view. The font and the windows are laid out
// again in wm_size(), which reads the size stored here.
void MainCanvas::_wm_size(int32_t h, int32_t w) {
    m_iWndH = h;
    m_iWndW = w;
    mapWindowSized(h, w);
}

// Lays out everything that depends on the client size, using the height and width that _wm_size
// stored. A zero or negative size leaves the previous layout as it was.
void MainCanvas::wm_size() {
    if (m_iWndH <= 0 || m_iWndW <= 0) return;
    const int32_t fs = std::max(1, getFontSize());
    KzWnd2::setTextFont(fs);
    KzWnd2::_wm_size(m_iWndH, m_iWndW, fs);
    // A height of 480 puts the buttons at 288. The check covers a resize that comes before the
    // dialog has been created.
    if (KzWnd2::isUsed(m_iWndYesNo)) KzWnd2::setY(m_iWndYesNo, m_iWndH * 3 / 5);
    if (m_bTrain) {
        createTrainList();
        // A new size can change the number of list rows, so the cursor is pulled back into range.
        // The inner max keeps the upper bound at 0 for an empty list; std::clamp needs a bound
        // that is not below the lower one.
        m_iTrainC = std::clamp(m_iTrainC, 0, std::max(0, m_iTrainListRows - 1));
    }
    renewMapForSize();
}

// Closes the windows below the title and opens its menu again. It does not touch m_iState, so the
// callers in runMenuState set the title state themselves before calling.
void MainCanvas::startTitleMenu() {
    for (int32_t n : {m_iWndTitleHajime, m_iWndTitleChoMeshSize, m_iWndTitleChoMapSize,
                      m_iWndTitleChoTimeScale, m_iWndTitleSonotaA, m_iWndTitleSonotaB, m_iWndYesNo})
        KzWnd2::endCmd(n);
    // Unlike the fixed menus, the choice window is made on demand, so it is erased rather than
    // ended. The number goes back to -1 so that no later call reaches a window that is gone.
    KzWnd2::erase(m_iWndChoice);
    m_iWndChoice = -1;
    m_bWndChoice = 0;
    m_bYesNo = 0;
    KzWnd2::startCmd(m_iWndTitleMenu);
    m_bRepaint = 1;
}

// Drops every open tool, list and dialog and clears the flags that go with them. The screen state
// is left to the caller.
void MainCanvas::closeTools() {
    closeMenus();
    closeTrainList();
    m_iCmdNow = 0;
    m_bRailTyp = false;
    m_bCCost = false;
    KzWnd2::erase(m_iWndChoice);
    m_iWndChoice = -1;
    m_bWndChoice = 0;
    m_iChoiceList = 0;
    m_bYesNo = 0;
    closeObjectWindows();
}

// Erases the previous choice window first, so m_iWndChoice refers to one window at a time. It
// comes back framed but without rows: the caller adds them, sets m_bWndChoice and starts it.
void MainCanvas::createChoiceWnd(int32_t y, int32_t x) {
    KzWnd2::erase(m_iWndChoice);
    m_iWndChoice = KzWnd2::add(y, x, F | 4, F | 4, 0);
    KzWnd2::setFrame(m_iWndChoice, kWhite);
}

// Reports a confirm by key or left click and consumes it in the same step, so one press does not
// answer two questions. Call it only where a true result will be acted on.
bool MainCanvas::takeConfirm() {
    if (!keyPressed(kKeyConfirm) && !isMouseClickL()) return false;
    keyHandled(kKeyConfirm);
    if (m_iMouseL == -1) m_bMouseClick = 1;
    return true;
}

// The right button counts while its state is 1. Moving it to 2 makes a second call during the same
// press return false.
bool MainCanvas::takeCancel() {
    if (!keyPressed(kKeyCancel) && m_iMouseR != 1) return false;
    keyHandled(kKeyCancel);
    // The right button's press is spent; its release is not a new cancel.
    if (m_iMouseR == 1) m_iMouseR = 2;
    return true;
}

// For messages, where confirm, cancel and both mouse buttons all mean "go on". Both keys are
// marked handled, whichever was pressed, so that the input that closes a message does not also act
// on the menu beneath it.
bool MainCanvas::anyConfirm() {
    const bool click = isMouseClickL() || m_iMouseR == 1;
    if (!keyPressed(kKeyConfirm) && !keyPressed(kKeyCancel) && !click) return false;
    keyHandled(kKeyConfirm);
    keyHandled(kKeyCancel);
    if (m_iMouseL == -1) m_bMouseClick = 1;
    if (m_iMouseR == 1) m_iMouseR = 2;
    return true;
}

// Opens menu `to` and moves the screen to state `state`.
#define GO(to, state)                                                                                        \
    do {                                                                                                     \
        KzWnd2::startCmd(to);                                                                                \
        m_iState = (state);                                                                                  \
        m_bRepaint = 1;                                                                                      \
    } while (0)

// Runs one step of the current screen and returns; a change of screen is a new m_iState that the
// next call picks up. Slow work uses this: one call puts up a message and enters a work state, and
// the following call does the work, which leaves room for a repaint in between.
void MainCanvas::runMenuState(int32_t) {
    // The test relies on the four ranking states having consecutive values, with stageCleared
    // first and rankingResult last.
    if (m_iState >= screen::stageCleared && m_iState <= screen::rankingResult) {
        runRankState();
        return;
    }
    // A message waiting for its confirm holds every menu below it; the
    // login dialog and the service's work states handle their own.
    const bool working = m_iState == screen::loginDialog || m_iState == screen::loggingIn ||
                         m_iState == screen::sending || m_iState == screen::receiving;
    // The work states must be let through, because they are entered with a message already up;
    // held here, they would wait for a confirm before starting. Elsewhere the input that clears
    // the message ends the call, so the menu does not see it.
    if (msgWaitingConfirm() && !working) {
        if (anyConfirm()) {
            clearMsg();
            m_bRepaint = 1;
        }
        return;
    }
    switch (m_iState) {
    case screen::title: {
        const int32_t r = checkWndKey(m_iWndTitleMenu);
        // A cancel is negative and is dropped along with "no input", as there is no screen above
        // the title.
        if (r <= 0) return;
        KzWnd2::endCmd(m_iWndTitleMenu);
        if (r == 1) {
            // Starting value for a new game, the same as the 1/32 row gives (7 - 1 = 6). The free
            // modes replace it in the time scale menu.
            m_sba[sba::timeScale] = 6;
            GO(m_iWndTitleHajime, 3);
        } else if (r == 2) {
            // Tells the preparing step to resume a game rather than build one. The new game menu
            // sets it back to false, since it may still be true from an earlier choice.
            m_bStartContinue = true;
            m_iState = screen::preparing;
            m_bRepaint = 1;
        } else if (m_bLogin) {
            GO(m_iWndTitleSonotaB, 7);
        } else {
            GO(m_iWndTitleSonotaA, 4);
        }
        return;
    }
    case screen::newGameMenu: {
        const int32_t r = checkWndKey(m_iWndTitleHajime);
        if (r == 0) return;
        if (r < 0) {
            KzWnd2::endCmd(m_iWndTitleHajime);
            m_iState = screen::title;
            startTitleMenu();
            return;
        }
        m_bStartContinue = false;
        // Written for each choice, so picking the scenario or free mode also clears a true value
        // left by an earlier pick of the third row.
        m_bEmptyLand = r == 3;
        if (r == 1) {
            // With no stage cleared there is just stage 1 to play, so the list is skipped.
            if (m_sba[sba::bestStageCleared] <= 0) {
                startScenario(1);
                return;
            }
            createChoiceWnd(MID | 40, MID | NEG | F | 22);
            // Offers the cleared stages and the one after them: a best of 3 lists STAGE 1 to STAGE
            // 4. Row k is stage k, so the answer goes to startScenario without conversion.
            for (int32_t k = 1; k <= m_sba[sba::bestStageCleared] + 1; ++k)
                KzWnd2::addTextChoice(m_iWndChoice, J_String("STAGE ") + k);
            m_bWndChoice = 1;
            GO(m_iWndChoice, 10);
            return;
        }
        // Stage 0 stands for a game outside the scenario; leaving the ranking entry by its cancel
        // row sets the same value.
        m_sba[sba::stage] = 0;
        // Index 2 preselects the third row, the 10m mesh.
        KzWnd2::setPos(m_iWndTitleChoMeshSize, 2);
        GO(m_iWndTitleChoMeshSize, 11);
        return;
    }
    case screen::stageChoice: {
        const int32_t r = checkWndKey(m_iWndChoice);
        if (r == 0) return;
        KzWnd2::erase(m_iWndChoice);
        m_iWndChoice = -1;
        m_bWndChoice = 0;
        if (r < 0) {
            // The new game menu was not ended when the list opened, so going back needs just the
            // state.
            m_iState = screen::newGameMenu;
            m_bRepaint = 1;
            return;
        }
        startScenario(r);
        return;
    }
    case screen::meshSizeMenu:
    case screen::mapSizeMenu:
    case screen::timeScaleMenu: {
        const int32_t wnd = m_iState == screen::meshSizeMenu  ? m_iWndTitleChoMeshSize
                            : m_iState == screen::mapSizeMenu ? m_iWndTitleChoMapSize
                                                              : m_iWndTitleChoTimeScale;
        const int32_t r = checkWndKey(wnd);
        if (r == 0) return;
        // The menu is ended before the answer is looked at, so a path that stays on this screen
        // has to start it again.
        KzWnd2::endCmd(wnd);
        // Cancel in any of the three set-up menus returns to the new game menu, not to the
        // previous step. A mesh or map size already applied stays until it is chosen again.
        if (r < 0) {
            m_iState = screen::newGameMenu;
            m_bRepaint = 1;
            return;
        }
        if (m_iState == screen::meshSizeMenu) {
            // r is at least 1 here and min caps it at the last row, so the index stays within the
            // table. Row 3 gives index 2 and a mesh size of 100.
            setMeshSize(kMeshSizes[static_cast<size_t>(std::min(r, 5) - 1)]);
            GO(m_iWndTitleChoMapSize, 12);
        } else if (m_iState == screen::mapSizeMenu) {
            const int32_t n = kMapSizes[static_cast<size_t>(std::min(r, 6) - 1)];
            if (!setMapSize(n, n)) {
                // The map could not be allocated: stay and let a smaller one
                // be chosen.
                KzWnd2::startCmd(wnd);
                putMsg("メモリが足りません", 3000);
                m_bRepaint = 1;
                return;
            }
            GO(m_iWndTitleChoTimeScale, 13);
        } else {
            // Row 1 (1/32) stores 6 and row 6 (1/1) stores 1.
            m_sba[sba::timeScale] = static_cast<int8_t>(7 - std::min(r, 6));
            m_iState = screen::preparing;
            m_bRepaint = 1;
        }
        return;
    }
    case screen::otherMenu: {
        const int32_t r = checkWndKey(m_iWndTitleSonotaA);
        if (r == 0) return;
        if (r < 0) {
            KzWnd2::endCmd(m_iWndTitleSonotaA);
            m_iState = screen::title;
            startTitleMenu();
        } else if (r == 1) {
            loadStat();
            renewLoginWnd();
            // Puts the focus on the buttons. It is set here because startWndYesNo resets the
            // selected button but not the focus.
            m_iYesNoY = 0;
            startWndYesNo();
            m_iState = screen::loginDialog;
            m_bRepaint = 1;
        } else {
            // Row 2, the new ID, opens page 0 and row 3, the site, opens page 1. An empty address
            // is caught before openUrl is tried, and both failures show the same message.
            const std::string url = onlinePageUrl(r == 2 ? 0 : 1);
            if (url.empty() || !m_platform.openUrl(url))
                putMsg("オンラインサービスが設定されていません", 3000);
            m_bRepaint = 1;
        }
        return;
    }
    case screen::loginDialog: {
        if (msgWaitingConfirm()) {
            if (anyConfirm()) {
                clearMsg();
                // The message confirmed here is the login result. On success the dialog gives way
                // to the online menu; after a failure it stays open, with the fields kept, for
                // another try.
                if (m_bLogin) {
                    m_bYesNo = 0;
                    KzWnd2::endCmd(m_iWndTitleSonotaA);
                    GO(m_iWndTitleSonotaB, 7);
                }
                m_bRepaint = 1;
            }
            return;
        }
        // m_b2IME is the handshake with text entry: 1 asks for it, 3 means the text is ready in
        // m_sIME, and 0 is idle. With any other value the dialog takes no input. The ranking
        // comment uses the same protocol.
        if (m_b2IME == 3) {
            storeLoginField(m_iLoginEntry, m_sIME);
            m_b2IME = 0;
            renewLoginWnd();
            m_bRepaint = 1;
            return;
        }
        if (m_b2IME != 0) return;
        const int32_t r = checkYesNoKey(m_iWndTitleLogin, true);
        if (r == 3 || r == 4) {
            m_iLoginEntry = r == 3 ? -2 : -1;
            // Entry starts blank instead of with the old text, so a field is retyped as a whole.
            m_sIME = J_String();
            m_b2IME = 1;
        } else if (r == 1) {
            putMsg("ログイン中……", -1);
            m_iState = screen::loggingIn;
        } else if (r != 0) {
            m_bYesNo = 0;
            m_iState = screen::otherMenu;
        }
        m_bRepaint = 1;
        return;
    }
    case screen::loggingIn:
        putMsg(auth() ? "ログインしました" : "ID又はPASSが違います", -1);
        saveStat();
        // checkYesNoKey closed the dialog when "yes" was confirmed, so it is opened again to be
        // there once the result message is cleared.
        startWndYesNo();
        m_iState = screen::loginDialog;
        m_bRepaint = 1;
        return;
    case screen::onlineMenu: {
        const int32_t r = checkWndKey(m_iWndTitleSonotaB);
        if (r == 0) return;
        if (r < 0) {
            KzWnd2::endCmd(m_iWndTitleSonotaB);
            m_iState = screen::title;
            startTitleMenu();
        } else if (r == 1) {
            putMsg("データ送信中……", -1);
            m_iState = screen::sending;
        } else if (r == 2) {
            putMsg("データ受信中……", -1);
            m_iState = screen::receiving;
        } else {
            const std::string url = onlinePageUrl(1);
            if (url.empty() || !m_platform.openUrl(url))
                putMsg("オンラインサービスが設定されていません", 3000);
        }
        m_bRepaint = 1;
        return;
    }
    case screen::sending:
        // A failed upload leaves its message for the player to confirm.
        if (sendSaveOnline()) clearMsg();
        m_iState = screen::onlineMenu;
        m_bRepaint = 1;
        return;
    case screen::receiving:
        if (receiveSaveOnline())
            clearMsg();
        else
            putMsg("受信できませんでした", -1);
        m_iState = screen::onlineMenu;
        m_bRepaint = 1;
        return;
    default:
        return;
    }
}

#undef GO

void MainCanvas::renewLoginWnd() {
    const size_t idLen = J_String::wholeCharBytes(LoginID, sizeof LoginID, sizeof LoginID);
    J_String id(reinterpret_cast<const int8_t*>(LoginID), sizeof LoginID, 0, static_cast<int32_t>(idLen));
    const size_t passLen = J_String::wholeCharBytes(LoginPass, sizeof LoginPass, sizeof LoginPass);
    J_String pass;
    // The password is shown as one asterisk per stored byte, then blanks up to 15. Four bytes give
    // four asterisks and eleven spaces, so a two-byte character shows as two asterisks.
    for (size_t i = 0; i < 15; ++i)
        pass += i < passLen ? "*" : " ";
    while (id.byteLength() < 15)
        id += " ";
    KzWnd::setString(m_iWndTitleLogin, 4, id);
    KzWnd::setString(m_iWndTitleLogin, 5, pass);
}

// Field -2 is the ID and any other value the password, matching the focus values of checkYesNoKey.
// Both arrays need room for the 15 bytes written.
void MainCanvas::storeLoginField(int32_t field, const J_String& text) {
    int8_t* dst = field == -2 ? LoginID : LoginPass;
    // 15 bytes of whole characters, the rest zero: a lead byte never loses
    // its trail byte to the cut.
    int8_t buf[16] = {};
    text.copyToField(buf, sizeof buf);
    // All 15 bytes are copied, zeros included, so a short entry leaves no tail of a longer one
    // before it.
    std::copy(buf, buf + 15, dst);
}

// Opens the dialog afresh with "yes" selected. The colour of the second button is reset because an
// earlier field focus may have left it grey.
void MainCanvas::startWndYesNo() {
    m_bYesNo = 1;
    KzWnd2::endCmd(m_iWndYesNo);
    KzWnd2::setPos(m_iWndYesNo, 0);
    KzWnd2::startCmd(m_iWndYesNo);
    KzWnd2::setTextFC(m_iWndYesNo, 1, kWhite);
    m_bRepaint = 1;
}

// Returns 0 while nothing is decided, 1 for yes, 2 for no, and -1 or -2 for a cancel with that
// button selected. With bSub, a confirm on a field gives 3 for the ID or 4 for the password.
// m_iYesNoY holds the focus: 0 for the buttons, -1 for the password, -2 for the ID.
int32_t MainCanvas::checkYesNoKey(int32_t iWnd, bool bSub) {
    const int32_t yn = m_iWndYesNo;
    if (!KzWnd2::isUsed(yn)) return 0;
    const bool login = KzWnd2::isUsed(iWnd);
    auto focus = [&](int32_t f) {
        // Each swap must be undone by a second one, so an unchanged focus returns early. Going
        // from -2 to -1 swaps row 4 back and then row 5; going from -1 to 0 just swaps row 5 back.
        if (f == m_iYesNoY) return;
        if (m_iYesNoY < 0) KzWnd2::swapTextColor(iWnd, m_iYesNoY == -2 ? 4 : 5);
        m_iYesNoY = f;
        if (m_iYesNoY < 0) KzWnd2::swapTextColor(iWnd, m_iYesNoY == -2 ? 4 : 5);
        // The button without the focus is greyed while a field has it.
        const int32_t other = 1 - KzWnd2::getPos(yn);
        KzWnd2::setTextFC(yn, other, m_iYesNoY < 0 ? kGrey : kWhite);
        m_bRepaint = 1;
    };
    auto select = [&](int32_t i) {
        if (i == KzWnd2::getPos(yn)) return;
        KzWnd2::setPos(yn, i);
        KzWnd2::setTextFC(yn, 1 - i, m_iYesNoY < 0 ? kGrey : kWhite);
        m_bRepaint = 1;
    };
    if (login) {
        // Up leads from the buttons to the password and then the ID, and stops there; down goes
        // the other way and stops at the buttons.
        if (keyPressed(0)) focus(std::max(-2, m_iYesNoY - 1));
        if (keyPressed(1)) focus(std::min(0, m_iYesNoY + 1));
    }
    // With two buttons, left and right both mean "the other one".
    if (m_iYesNoY == 0 && (keyPressed(2) || keyPressed(3))) select(1 - KzWnd2::getPos(yn));
    if (m_bMouseMove) {
        m_bMouseMove = 0;
        const int32_t b = KzWnd2::searchTextIndex(yn, m_iMouseY, m_iMouseX);
        const int32_t f = login ? KzWnd2::searchTextIndex(iWnd, m_iMouseY, m_iMouseX) : -1;
        if (b >= 0) {
            if (login) focus(0);
            select(b);
        } else if (f == 4 || f == 5) {
            focus(f == 4 ? -2 : -1);
        }
    }
    const bool click = isMouseClickL();
    if (keyPressed(kKeyConfirm) || click) {
        keyHandled(kKeyConfirm);
        if (click) m_bMouseClick = 1;
        // Returns before the dialog is closed, so it stays open while the field is edited.
        if (bSub && m_iYesNoY < 0) return m_iYesNoY == -2 ? 3 : 4;
        const int32_t pos = KzWnd2::getPos(yn);
        KzWnd2::endCmd(yn);
        m_bYesNo = 0;
        m_bRepaint = 1;
        return pos + 1;
    }
    if (takeCancel()) {
        const int32_t pos = KzWnd2::getPos(yn);
        KzWnd2::endCmd(yn);
        m_bYesNo = 0;
        m_bRepaint = 1;
        return -(pos + 1);
    }
    return 0;
}

// Returns 0 for no decision, the row number from 1 for a confirm, and the negated row number for a
// cancel. Counting from 1 keeps the first row apart from "nothing". The window stays open, so the
// caller ends or erases it. With dia set, mouse movement is left unconsumed.
int32_t MainCanvas::checkWndKey(int32_t iWnd, bool dia) {
    // A window that does not exist (yet) or has no items takes no input.
    if (KzWnd2::getTextCount(iWnd) == 0) return 0;
    if (keyPressed(1)) {
        KzWnd2::cmdDown(iWnd);
        m_bRepaint = 1;
    }
    if (keyPressed(0)) {
        KzWnd2::cmdUp(iWnd);
        m_bRepaint = 1;
    }
    if (m_bMouseMove && !dia) {
        m_bMouseMove = 0;
        if (KzWnd2::cmdSet(iWnd, m_iMouseY, m_iMouseX)) m_bRepaint = 1;
    }
    // Bounded: a storm of notches moves the highlight at most once round.
    const int32_t count = KzWnd2::getTextCount(iWnd);
    if (m_iMouseWheel > 0) {
        // Thirty notches on a five-row menu move five steps; the rest are dropped when the counter
        // is cleared.
        for (int32_t i = std::min(m_iMouseWheel, count); i > 0; --i)
            KzWnd2::cmdUp(iWnd);
        m_iMouseWheel = 0;
        m_bRepaint = 1;
    } else if (m_iMouseWheel < 0) {
        for (int32_t i = std::min(-m_iMouseWheel, count); i > 0; --i)
            KzWnd2::cmdDown(iWnd);
        m_iMouseWheel = 0;
        m_bRepaint = 1;
    }
    const bool click = isMouseClickL();
    if (keyPressed(kKeyConfirm) || click) {
        keyHandled(kKeyConfirm);
        if (click) {
            m_bMouseClick = 1;
            const int32_t i = KzWnd2::searchTextIndex(iWnd, m_iMouseY, m_iMouseX);
            // A click on a row without the highlight just moves the highlight there, and the next
            // click confirms it. A click on the highlighted row, or on no row at all, confirms the
            // current one.
            if (i >= 0 && i != KzWnd2::getPos(iWnd)) {
                KzWnd2::setPos(iWnd, i);
                m_bRepaint = 1;
                return 0;
            }
        }
        m_bRepaint = 1;
        return KzWnd2::getPos(iWnd) + 1;
    }
    if (takeCancel()) {
        m_bRepaint = 1;
        return -(KzWnd2::getPos(iWnd) + 1);
    }
    return 0;
}

// Draws the windows that belong to the current state, backdrop first so that the menu lies over
// it. States without a case draw nothing here, so a new screen needs its own case to be seen.
void MainCanvas::paintWindows() {
    KzW_Text::m_tug = &m_tug;
    switch (m_iState) {
    case screen::title:
        KzWnd2::put(m_iWndTitleBG);
        KzWnd2::put(m_iWndTitleMenu);
        break;
    case screen::newGameMenu:
        KzWnd2::put(m_iWndTitleBG);
        KzWnd2::put(m_iWndTitleHajime);
        break;
    case screen::otherMenu:
        KzWnd2::put(m_iWndTitleBG);
        KzWnd2::put(m_iWndTitleSonotaA);
        break;
    case screen::loginDialog:
    case screen::loggingIn:
        KzWnd2::put(m_iWndTitleBG);
        KzWnd2::put(m_iWndTitleLogin);
        // The buttons are left out while the login runs, when they take no input.
        if (m_iState == screen::loginDialog && m_bYesNo) KzWnd2::put(m_iWndYesNo);
        break;
    case screen::onlineMenu:
        KzWnd2::put(m_iWndTitleBG);
        KzWnd2::put(m_iWndTitleSonotaB);
        break;
    case screen::stageChoice:
        KzWnd2::put(m_iWndTitleBG);
        KzWnd2::put(m_iWndChoice);
        break;
    case screen::meshSizeMenu:
        KzWnd2::put(m_iWndTitleBG);
        KzWnd2::put(m_iWndTitleChoMeshSize);
        break;
    case screen::mapSizeMenu:
        KzWnd2::put(m_iWndTitleBG);
        KzWnd2::put(m_iWndTitleChoMapSize);
        break;
    case screen::timeScaleMenu:
        KzWnd2::put(m_iWndTitleBG);
        KzWnd2::put(m_iWndTitleChoTimeScale);
        break;
    case screen::rankingEntry:
    // The entry windows stay up during the submission, behind its message.
    case screen::sendingRank:
        KzWnd2::put(m_iWndRankInfo);
        KzWnd2::put(m_iWndRankCmd);
        break;
    case screen::rankingResult:
        KzWnd2::put(m_iWndRankResult);
        break;
    default:
        break;
    }
}
