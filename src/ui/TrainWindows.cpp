// The train list and the buy dialog: choosing a number, buying a train of a
// type with its cars and colour under that number, placing or selling a
// bought train, and opening the window of a placed one. The panels draw
// the lists; this keeps their rows and answers their keys and clicks.
#include "game/MainCanvas.h"

#include "trains/Train.h"
#include "ui/KzWnd.h"

#include <algorithm>

namespace {

constexpr int32_t F = KzWnd2::kFont;
constexpr int32_t kWhite = 0xFFFFFF;
constexpr int32_t kCodeBuyList = 3000, kCodeBuyPrm = 3001, kCodePlace = 3010;
constexpr int32_t kBuyRows = 6;

// A slot counts while it holds 1 or 2. Slots 0 and 1 step up and down; slots 2 and 3 page or
// change a value.
bool pressedOrRepeating(int slot) {
    return MainCanvas::m_sbaKey[slot] == 1 || MainCanvas::m_sbaKey[slot] == 2;
}

// One step of a scrolling list of `count` entries shown `rows` at a time:
// c the highlighted row, s the scroll offset.
void listStep(int32_t& c, int32_t& s, int32_t rows, int32_t count, int32_t dir) {
    // The highlight moves inside the visible rows first, and the list scrolls only once it sits at
    // an edge. With 6 rows and 8 entries, stepping down from c = 5, s = 0 gives s = 1, then s = 2,
    // and stops there because s + c is 7, the last entry.
    if (rows <= 0) return;
    if (dir < 0) {
        if (c > 0)
            --c;
        else if (s > 0)
            --s;
    } else {
        if (c < rows - 1 && s + c < count - 1)
            ++c;
        else if (s + c < count - 1)
            ++s;
    }
}

} // namespace

void MainCanvas::openTrainList() {
    createTrainList();
    m_bTrain = 1;
    m_bCursorR = 0;
    m_bCursorM = 0;
    m_bRepaint = 1;
}

// Also drops what the list may have opened: the popup and both buy dialogs. The command is reset
// only when it is one of the two buy codes, so any other command survives.
void MainCanvas::closeTrainList() {
    m_bTrain = 0;
    m_bTrainPut = 0;
    KzWnd2::erase(m_iWndTrainPut);
    m_iWndTrainPut = -1;
    m_bBuyTrainList = m_bBuyTrainPrm = 0;
    m_sba[sba::bottomPanel] = static_cast<int8_t>(m_sba[sba::bottomPanel] & ~4);
    if (m_iCmdNow == kCodeBuyList || m_iCmdNow == kCodeBuyPrm) m_iCmdNow = 0;
    m_bRepaint = 1;
}

void MainCanvas::trainListRect(int32_t& y, int32_t& x, int32_t& h, int32_t& w) {
    h = panelHeight(m_iWndTrainList);
    w = panelWidth(m_iWndTrainList);
    y = (m_iWndH - h) / 2;
    x = (m_iWndW - w) / 2;
}

// Centres the two panels as one block: in a window 800 wide with panels of 300 and 200, lx is 150
// and px is 450.
void MainCanvas::buyTrainRects(int32_t& y, int32_t& lx, int32_t& px) {
    const int32_t lw = panelWidth(m_iWndBuyTrainList), pw = panelWidth(m_iWndBuyTrainPrm);
    y = (m_iWndH - panelHeight(m_iWndBuyTrainList)) / 2;
    lx = (m_iWndW - lw - pw) / 2;
    px = lx + lw;
}

int32_t MainCanvas::checkTrainListKey() {
    const int32_t rows = m_iTrainListRows, count = Train::m_max;
    // With no visible rows there is nothing to step or choose, but cancel must still work so the
    // list can be left.
    if (rows <= 0) return keyPressed(kKeyCancel) || m_iMouseR == 1 ? -1 : 0;
    // Packs scroll and row into one number so that a single comparison at the end detects a
    // change; s = 2, c = 3 gives 8195.
    const int32_t before = m_iTrainS * 4096 + m_iTrainC;
    if (pressedOrRepeating(0)) listStep(m_iTrainC, m_iTrainS, rows, count, -1);
    if (pressedOrRepeating(1)) listStep(m_iTrainC, m_iTrainS, rows, count, 1);
    // Paging moves the scroll offset and leaves the highlighted row in place. With 50 numbers and
    // 20 rows maxS is 30, so a page down from 20 stops at 30.
    const int32_t maxS = std::max(0, count - rows);
    if (pressedOrRepeating(2)) m_iTrainS = std::max(0, m_iTrainS - rows);
    if (pressedOrRepeating(3)) m_iTrainS = std::min(maxS, m_iTrainS + rows);
    const int32_t f = getFontSize();
    int32_t y, x, h, w;
    trainListRect(y, x, h, w);
    if (m_bMouseMove && f > 0) {
        m_bMouseMove = 0;
        // At f = 24 a row is 26 pixels high under a margin of 4, so a pointer 60 pixels below the
        // panel's top is on row 2.
        const int32_t lh = f * 13 / 12;
        if (m_iMouseX >= x && m_iMouseX < x + w && m_iMouseY >= y + f / 6) {
            const int32_t r = (m_iMouseY - y - f / 6) / lh;
            if (r < rows) m_iTrainC = r;
        }
    }
    // Bounded: a storm of notches scrolls at most to an end.
    if (m_iMouseWheel > 0) m_iTrainS = std::max(0, m_iTrainS - std::min(m_iMouseWheel, count));
    if (m_iMouseWheel < 0) m_iTrainS = std::min(maxS, m_iTrainS + std::min(-m_iMouseWheel, count));
    // The notches are used up here; left standing, they would scroll again on the next call.
    m_iMouseWheel = 0;
    if (before != m_iTrainS * 4096 + m_iTrainC) m_bRepaint = 1;
    if (takeConfirm()) {
        return 1;
    }
    if (takeCancel()) {
        return -1;
    }
    return 0;
}

int32_t MainCanvas::checkBuyTrainListKey() {
    const int32_t count = Train::kTypes;
    const int32_t before = m_iBuyTrainS * 4096 + m_iBuyTrainC;
    if (pressedOrRepeating(0)) listStep(m_iBuyTrainC, m_iBuyTrainS, kBuyRows, count, -1);
    if (pressedOrRepeating(1)) listStep(m_iBuyTrainC, m_iBuyTrainS, kBuyRows, count, 1);
    if (pressedOrRepeating(2) || pressedOrRepeating(3)) m_bRepaint = 1;
    const int32_t f = getFontSize();
    if (m_bMouseMove && f > 0) {
        m_bMouseMove = 0;
        int32_t y, lx, px;
        buyTrainRects(y, lx, px);
        const int32_t lh = f * 13 / 12;
        if (m_iMouseX >= lx && m_iMouseX < lx + f * 58 / 6 && m_iMouseY >= y + f / 6) {
            const int32_t r = (m_iMouseY - y - f / 6) / lh;
            if (r < kBuyRows && m_iBuyTrainS + r < count) m_iBuyTrainC = r;
        }
    }
    // Needs at least kBuyRows train types, since nothing else keeps maxS from going below 0.
    const int32_t maxS = count - kBuyRows;
    if (m_iMouseWheel > 0) m_iBuyTrainS = std::max(0, m_iBuyTrainS - std::min(m_iMouseWheel, count));
    if (m_iMouseWheel < 0) m_iBuyTrainS = std::min(maxS, m_iBuyTrainS + std::min(-m_iMouseWheel, count));
    m_iMouseWheel = 0;
    if (before != m_iBuyTrainS * 4096 + m_iBuyTrainC) m_bRepaint = 1;
    if (takeConfirm()) {
        return 1;
    }
    if (takeCancel()) {
        return -1;
    }
    return 0;
}

// Inverts the colours of the selected row and resets the others. Row 0 is the cars, rows 1 to 3
// the colour bytes, row 4 buys and row 5 cancels.
void MainCanvas::markBuyTrainPrmRow() {
    PanelWnd& w = panel(m_iWndBuyTrainPrm);
    for (int32_t i = 0; i < 6 && static_cast<size_t>(i) < w.items.size(); ++i) {
        const bool hi = i == m_iBuyTrainPrmRow;
        w.items[static_cast<size_t>(i)].fc = hi ? 0x000000 : kWhite;
        w.items[static_cast<size_t>(i)].bc = hi ? kWhite : -1;
    }
    m_bRepaint = 1;
}

int32_t MainCanvas::checkBuyTrainPrmKey(int32_t e) {
    const int32_t row0 = m_iBuyTrainPrmRow;
    if (pressedOrRepeating(0)) m_iBuyTrainPrmRow = std::max(0, m_iBuyTrainPrmRow - 1);
    if (pressedOrRepeating(1)) m_iBuyTrainPrmRow = std::min(5, m_iBuyTrainPrmRow + 1);
    const int32_t f = getFontSize();
    int32_t y, lx, px;
    buyTrainRects(y, lx, px);
    const int32_t lh = f > 0 ? f * 13 / 12 : 1;
    const int32_t pointerRow = f > 0 && m_iMouseY >= y + f / 6 ? (m_iMouseY - y - f / 6) / lh : -1;
    if (m_bMouseMove && f > 0) {
        m_bMouseMove = 0;
        if (m_iMouseX >= px && m_iMouseX < px + f * 50 / 6 && pointerRow >= 0) {
            if (pointerRow <= 3) m_iBuyTrainPrmRow = pointerRow;
            // The last line holds both buttons, decide on the left.
            else if (pointerRow == 4)
                m_iBuyTrainPrmRow = m_iMouseX < px + f / 6 + 10 * f / 2 ? 4 : 5;
        }
    }
    if (row0 != m_iBuyTrainPrmRow) markBuyTrainPrmRow();
    // The arrows under the left button: a press acts at once, a hold repeats.
    int32_t dir = 0;
    // A fresh press skips the addition and clears the counter. While the button stays down, e adds
    // up and the arrows act on each call once the sum passes 200: with e = 50 the fifth call after
    // the press is the first to repeat.
    if (m_iMouseL == 1 || (m_iMouseL > 0 && (m_iBuyTrainHeld += e) > 200)) {
        if (m_iMouseL == 1) m_iBuyTrainHeld = 0;
        if (f > 0 && pointerRow >= 0 && pointerRow <= 3 && m_iMouseX >= px) {
            // Columns are half a font height wide, counted after the margin. At f = 24 a pointer
            // 88 pixels right of px gives (88 - 4) / 12 = 7, the decreasing arrow.
            const int32_t col = (m_iMouseX - px - f / 6) / std::max(1, f / 2);
            if (col == 7 || col == 8) dir = -1;
            if (col == 13 || col == 14) dir = 1;
            if (dir != 0) {
                m_iBuyTrainPrmRow = pointerRow;
                markBuyTrainPrmRow();
                m_bMouseClick = 1;
            }
        }
    }
    if (pressedOrRepeating(2)) dir = -1;
    if (pressedOrRepeating(3)) dir = 1;
    if (dir != 0) {
        const int32_t t = std::clamp<int32_t>(m_iBuyTrainS + m_iBuyTrainC, 0, Train::kTypes - 1);
        if (m_iBuyTrainPrmRow == 0) {
            // The value is an index from 0, so getMaxCompose() must be at least 1 for the clamp to
            // have a valid range.
            m_iBuyTrainCom = std::clamp(m_iBuyTrainCom + dir, 0, getMaxCompose() - 1);
        } else if (m_iBuyTrainPrmRow <= 3) {
            // Rows 1, 2 and 3 give shifts 16, 8 and 0: red, green, blue. Clamping the single byte
            // keeps a step at 255 from carrying into its neighbour. The colour is stored per type,
            // so each type keeps its own.
            const int32_t shift = 16 - 8 * (m_iBuyTrainPrmRow - 1);
            const int32_t c = Train::m_BuyColor[t];
            const int32_t v = std::clamp(((c >> shift) & 0xFF) + dir, 0, 255);
            Train::m_BuyColor[t] = (c & ~(0xFF << shift)) | (v << shift);
        }
        m_bRepaint = 1;
    }
    // The key buys from any row except the cancel button, while a click below acts only on the two
    // buttons.
    if (keyPressed(kKeyConfirm)) {
        keyHandled(kKeyConfirm);
        return m_iBuyTrainPrmRow == 5 ? -1 : 1;
    }
    if (isMouseClickL()) {
        m_bMouseClick = 1;
        if (m_iBuyTrainPrmRow == 4) return 1;
        if (m_iBuyTrainPrmRow == 5) return -1;
    }
    if (takeCancel()) {
        return -1;
    }
    return 0;
}

// Steps through the purchase by m_iCmdNow, from the type list to the settings and back on cancel.
// Returns true while either buy command was active on entry, even if this call ended it.
bool MainCanvas::runBuyTrain(int32_t e) {
    if (m_iCmdNow == kCodeBuyList) {
        const int32_t r = checkBuyTrainListKey();
        if (r > 0) {
            m_iCmdNow = kCodeBuyPrm;
            m_bBuyTrainPrm = 1;
            m_iBuyTrainPrmRow = 0;
            markBuyTrainPrmRow();
        } else if (r < 0) {
            m_iCmdNow = 0;
            m_bBuyTrainList = 0;
            m_sba[sba::bottomPanel] = static_cast<int8_t>(m_sba[sba::bottomPanel] & ~4);
            m_bRepaint = 1;
        }
        return true;
    }
    if (m_iCmdNow == kCodeBuyPrm) {
        const int32_t r = checkBuyTrainPrmKey(e);
        if (r > 0) {
            // A failed purchase changes neither the command nor the flags, so the dialog stays
            // open with the same choices.
            if (!buyTrain()) {
                putMsg("資金不足です", 2000);
                return true;
            }
            m_iCmdNow = 0;
            m_bBuyTrainList = m_bBuyTrainPrm = 0;
            m_sba[sba::bottomPanel] = static_cast<int8_t>(m_sba[sba::bottomPanel] & ~4);
            m_bRepaint = 1;
        } else if (r < 0) {
            m_iCmdNow = kCodeBuyList;
            m_bBuyTrainPrm = 0;
            m_bRepaint = 1;
        }
        return true;
    }
    return false;
}

// Handles the popup before the list, so the highlighted row cannot move under it and ti still
// names the train it was opened for. Every path returns false.
bool MainCanvas::runTrainList() {
    if (!m_bTrain) return false;
    const int32_t n = m_iTrainS + m_iTrainC;
    const int32_t ti = Train::toIndex(n);
    if (m_bTrainPut) {
        const int32_t r = checkWndKey(m_iWndTrainPut);
        if (r == 0) return false;
        m_bTrainPut = 0;
        KzWnd2::erase(m_iWndTrainPut);
        m_iWndTrainPut = -1;
        m_bRepaint = 1;
        // Answer 1 places the train only if it is still unplaced; any other answer besides 2 just
        // closes the popup and returns to the list.
        if (r == 1 && Train::isNonPlacement(ti)) {
            // The placing itself is the rail cursor's tool.
            m_bTrain = 0;
            m_iTrainIdx = ti;
            m_iCmdNow = kCodePlace;
            m_bCursorR = 1;
        } else if (r == 2) {
            sellTrain(ti);
        }
        return false;
    }
    const int32_t r = checkTrainListKey();
    if (r < 0) {
        closeTrainList();
        m_bCursorR = 1;
        return false;
    }
    if (r == 0) return false;
    if (n >= Train::m_max) return false;
    if (ti < 0) {
        // A free number: the buy dialog, the fund panel forced open.
        m_iCmdNow = kCodeBuyList;
        m_bBuyTrainList = 1;
        m_bBuyTrainPrm = 0;
        // Sets only this bit and keeps the rest; runBuyTrain clears it when the purchase ends or
        // the type list is cancelled.
        m_sba[sba::bottomPanel] = static_cast<int8_t>(m_sba[sba::bottomPanel] | 4);
    } else if (Train::isNonPlacement(ti)) {
        int32_t y, x, h, w;
        trainListRect(y, x, h, w);
        const int32_t f = std::max(1, getFontSize());
        // Beside the highlighted row (screen units from its pixel row).
        const int32_t py = y + f / 6 + m_iTrainC * (f * 13 / 12);
        KzWnd2::erase(m_iWndTrainPut);
        // The pixel row is scaled to a height of 480: py = 182 in a window 720 high becomes 121.
        // The test on m_iWndH avoids a division by zero.
        m_iWndTrainPut = KzWnd2::add(m_iWndH > 0 ? py * 480 / m_iWndH : 0, F | (4 + 16 * 6), F | 4, F | 4, 0);
        KzWnd2::setFrame(m_iWndTrainPut, kWhite);
        KzWnd2::addTextChoice(m_iWndTrainPut, J_String::lit("配置"));
        KzWnd2::addTextChoice(m_iWndTrainPut, J_String::lit("売却"));
        KzWnd2::startCmd(m_iWndTrainPut);
        m_bTrainPut = 1;
    } else {
        closeTrainList();
        openObjectWindow(kObjTrain, ti);
    }
    m_bRepaint = 1;
    return false;
}

void MainCanvas::paintTrainWindows() {
    if (m_bTrainPut) KzWnd2::put(m_iWndTrainPut);
}
