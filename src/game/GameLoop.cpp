// The tick, the simulation frame and the paint handshake.
//
// One thread runs ticks and paints one after another, so the flags below are
// never raced; they keep their meaning for pacing: a pending picture is shown
// before the simulation moves on, and the frame yields when painting starves.
#include "game/MainCanvas.h"

#include "game/Sub.h"
#include "platform/Platform.h"
#include "stations/Station.h"
#include "trains/Train.h"
#include "view2d/Graphics.h"

#include <algorithm>
#include <new>

namespace {
constexpr int64_t kHourMs = 3600000;
constexpr int32_t kBacklogCapMs = 1024;
constexpr int32_t kTickCapMs = 1000;
constexpr int32_t kPaintStarvationMs = 500;

// Signed distance between two readings of a wrapping millisecond clock.
int32_t msSince(uint32_t now, uint32_t mark) {
    return static_cast<int32_t>(now - mark);
}
} // namespace

void MainCanvas::repaint() {
    m_platform.requestRepaint();
}

void MainCanvas::wm_timer() {
    // 1. Text entry: the game waits while the entry window is open.
    if (m_b2IME == 1) {
        const int32_t mask = m_scanKey(1);
        (void)mask;
        if (m_sbaKey[kKeyConfirm] == 0) {
            m_b2IME = 2;
            m_platform.beginTextEntry(m_sIME.toUtf8());
        }
        return;
    }
    if (m_b2IME == 2) {
        std::string text;
        switch (m_platform.pollTextEntry(text)) {
        case Platform::EntryState::Open:
            return;
        case Platform::EntryState::Accepted:
            m_sIME = J_String::fromUtf8(text);
            m_b2IME = 3;
            break;
        case Platform::EntryState::Cancelled:
            m_b2IME = 0;
            break;
        }
        m_bForceNextFrame = 1;
        m_bRepaint = 1;
    }

    // 2. Boot.
    if (m_iState == screen::notStarted) {
        m_iState = screen::booting;
        boot();
        return;
    }
    if (m_iState == screen::booting) {
        if (m_bRepaint) {
            m_bRepaint = 0;
            repaint();
        }
        return;
    }

    // 3. The quit key.
    if (keyPressed(kKeyQuit)) {
        keyHandled(kKeyQuit);
        wm_destroy();
    }

    // 4. Show a pending picture before the simulation moves on; input skips
    // the wait.
    if (!m_bForceNextFrame) {
        if (m_bRenewPutArea && !renewPutArea()) return;
        if (m_bWaitingPaint) return;
        if (m_bRepaint) {
            prePaint();
            return;
        }
    }

    // 5. Viewer mode input.
    if (m_b3DView) viewerModeInput();

    // 6. Re-entry guard.
    if (m_bWM_TIMER) return;

    // 7. Elapsed time. A mark ahead of the clock (a forced tick accounts at
    // least 1 ms, a short tick a whole period) reads as 0, not as a wrap.
    const uint32_t now = m_platform.timeGetTime();
    int32_t e = std::max(0, msSince(now, m_dwCount));
    if (m_bForceNextFrame) {
        e = std::max(e, 1);
    } else {
        int32_t p = m_sba[sba::tickPeriod];
        if (p < 1) p = 16;
        if (e < p - 1) return;
        e = std::max((e / p) * p, p);
    }
    m_bForceNextFrame = 0;
    m_dwCount += static_cast<uint32_t>(e);
    m_bWM_TIMER = 1;
    m_iWaitPassenger -= e;
    e = std::min(e, kTickCapMs);

    try {
        // 8. Keys.
        m_scanKey(e);

        // 9. Message timer.
        if (m_iMsgWait > 0) {
            m_iMsgWait -= e;
            if (m_iMsgWait <= 0) {
                m_iMsgWait = 0;
                m_bRepaint = 1;
            }
        }

        // 10. Year-end panels: the status panel, then the account panel.
        if (m_iAccountWait > 0) {
            m_iAccountWait -= e;
            if (m_sba[sba::speed] >= 16) m_iAccountWait = 0;
            if (m_iAccountWait <= 0) {
                if (m_bAccount) {
                    m_bAccount = 0;
                    m_bCStatus = 0;
                    m_iAccountWait = 0;
                } else {
                    m_bAccount = 1;
                    m_iAccountWait = 20000;
                }
                m_bRepaint = 1;
            }
        }

        // 11. The current state.
        runState(e);

        // 12. Tail.
        mouseTail(e);
        if (m_bRepaint && !m_bPaint) prePaint();
    } catch (const std::bad_alloc&) {
        onOutOfMemory();
    }
    m_bWM_TIMER = 0;
}

void MainCanvas::onOutOfMemory() {
    // The frame or paint that ran short never reached its end: without this
    // the game would stay frozen behind their flags.
    m_bNextFrame = 0;
    m_bPaint = 0;
    m_platform.messageBox("メモリが足りませんよ～\n一度アプリを終了して下さいませ\nこのまま続行しないでね",
                          "", Platform::MsgButtons::Ok);
}

void MainCanvas::runState(int32_t e) {
    switch (m_iState) {
    case screen::preparing:
        startGame(false);
        break;
    case screen::game:
        runGameState(e);
        break;
    default:
        runMenuState(e);
        break;
    }
}

void MainCanvas::runGameState(int32_t e) {
    const bool confirm = keyPressed(kKeyConfirm);
    const bool cancel = keyPressed(kKeyCancel);
    const bool click = m_iMouseL == 1 || m_iMouseR == 1;

    // Layer 1: a text the player typed.
    if (m_b2IME == 3) {
        deliverText();
        m_b2IME = 0;
        return;
    }
    // Layer 2: the year-end panels; a confirm shortens the wait.
    if (m_iAccountWait > 0 && (m_bCStatus || m_bAccount)) {
        if (confirm || cancel || click) {
            m_iAccountWait = 1;
            if (confirm) keyHandled(kKeyConfirm);
            if (cancel) keyHandled(kKeyCancel);
        }
        return;
    }
    // Layer 3: a panel that closes on the next confirm or cancel.
    if (m_bAnyKey) {
        if (confirm || cancel || click) {
            m_bAnyKey = 0;
            // The information panels it showed close with it.
            m_bCSystem = 0;
            if (m_iAccountWait <= 0) m_bCStatus = 0;
            m_bRepaint = 1;
            if (confirm) keyHandled(kKeyConfirm);
            if (cancel) keyHandled(kKeyCancel);
        }
        return;
    }
    // Layer 4: F7 cycles the bottom panel level and does not hold.
    if (keyPressed(kKeyPanel)) {
        keyHandled(kKeyPanel);
        const int8_t level = static_cast<int8_t>(((m_sba[sba::bottomPanel] & 3) + 1) & 3);
        m_sba[sba::bottomPanel] = static_cast<int8_t>((m_sba[sba::bottomPanel] & ~3) | level);
        m_bRepaint = 1;
    }
    // Layers 5 to 13: confirmations, menus, windows, cursors and tools.
    if (runToolLayers(e)) return;
    simulationStep(e);
}

void MainCanvas::simulationStep(int32_t e) {
    callNextFrame(e);
    // Between frames, where a save would see the game too.
    autosaveIfDue();
    if (m_iCapitalState == 6 && m_iMsgWait == 0) {
        closeTools();
        startTitleMenu();
        m_iState = screen::title;
        wm_size();
        m_bRepaint = 1;
    }
}

void MainCanvas::callNextFrame(int32_t iMS) {
    if (m_sba[sba::pause] != 0) m_iNextCount = 0;
    if (iMS < 1) return;
    m_iNextCount += iMS;
    int32_t b = m_iNextCount;
    if (b > kBacklogCapMs) {
        b = kBacklogCapMs;
        m_iNextCount = 0;
    }
    const int32_t speed = std::clamp<int32_t>(m_sba[sba::speed], 1, 16);
    const int64_t f = int64_t{1} << (speed - 1);
    if (!m_bPaint) {
        m_iNextCount -= static_cast<int32_t>(nextFrame(b * f, false) / f);
        // After the cap the debt must not stall the next ticks.
        if (m_iNextCount < 0) m_iNextCount = 0;
    } else {
        m_bWaitNF = 1;
    }
    if (m_sba[sba::pause] != 0) m_iNextCount = 0;
}

int32_t MainCanvas::nextFrame(int64_t ft, bool bNoPaint) {
    if (m_bWaitingPaint || ft <= 0 || m_sba[sba::pause] != 0) return 0;
    if (m_iCapitalState == 5) {
        m_iCapitalState = 6;
        putMsg("倒産しました", -1);
        m_bRepaint = 1;
        return 0;
    }
    if (m_iCapitalState == 6) return 0;
    if (m_bNextFrame) return 0;
    m_bNextFrame = 1;
    m_bWaitNF = 0;
    int64_t done = 0;

    while (done < ft && (bNoPaint || msSince(m_platform.timeGetTime(), m_dwPaintTime) < kPaintStarvationMs)) {
        int64_t step = std::min<int64_t>(ft - done, kHourMs);
        if (getHour(step) != getHour()) step = kHourMs - (m_la[la::clock] % kHourMs);
        const int64_t h = getHour();
        const int64_t before = m_la[la::clock];
        const int64_t adv = advanceTrain(step);
        done += adv;
        advanceCars(step);
        if (m_bDrive) moveDrivenCar(adv);
        const bool hourDone = getHour() != h;
        bool termClosed = false;
        if (hourDone) {
            renewPassenger(static_cast<int32_t>(h % 24));
            {
                // Journeys are planned while nothing moves.
                const Train::RouteBatch routes;
                const Station::ListBatch stations;
                renewDestination(false);
                depart();
            }
            develop();
            termClosed = putDT();
        }
        if (m_stepObserver) m_stepObserver(before, step, hourDone);
        if (termClosed) {
            // The year-end panels appear at once.
            m_bNextFrame = 0;
            m_bRepaint = 1;
            return static_cast<int32_t>(done);
        }
        if (adv < step) break;
    }

    putDT();
    m_bNextFrame = 0;
    if (done > 0 || msSince(m_platform.timeGetTime(), m_dwPaintTime) > kPaintStarvationMs) m_bRepaint = 1;
    return static_cast<int32_t>(done);
}

void MainCanvas::prePaint() {
    m_bRepaint = 0;
    if (m_iState != screen::game) {
        repaint();
        return;
    }
    renewTrainPositions();
    if (setPutArea()) m_bRenewPutArea = 1;
    checkPutObj();
    if (m_bRenewPutArea && !renewPutArea()) return;
    m_bWaitingPaint = 1;
    repaint();
}

bool MainCanvas::renewPutArea() {
    if (m_bPaint || m_bWaitingPaint) return false;
    renewRailPutList();
    m_bRenewPutArea = 0;
    return true;
}

bool MainCanvas::beginPaint() {
    if (m_iState < screen::title) return false;
    if (m_b2IME == 2) {
        m_bWaitingPaint = 0;
        return false;
    }
    if (m_bPaint || m_bNextFrame) {
        m_bRepaint = 1;
        return false;
    }
    m_bPaint = 1;
    m_bRepaint = 0;
    const uint32_t now = m_platform.timeGetTime();
    m_dwLastRefresh += static_cast<uint32_t>(std::clamp(msSince(now, m_dwLastRefresh), 0, 16));
    if (msSince(now, m_dwLastRefresh) > 32) m_dwLastRefresh = now;
    return true;
}

void MainCanvas::endPaint() {
    m_dwPaintTime = m_platform.timeGetTime();
    m_bPaint = 0;
    m_bWaitingPaint = 0;
}

void MainCanvas::paint(Graphics& g) {
    if (!beginPaint()) return;
    g.lock();
    paintScreen(g);
    g.unlock(true);
    endPaint();
}
