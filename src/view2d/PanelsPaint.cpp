// Drawing the panels: one panel, and the panels of the game screen in the
// order of the paint.
#include "game/MainCanvas.h"

#include <algorithm>

#include "stations/Form.h"
#include "stations/Station.h"
#include "passengers/Traveler.h"
#include "trains/Train.h"
#include "view2d/DJFont.h"
#include "view2d/KzGrph.h"

namespace {
// These flag bits sit above the 24-bit RGB value, so one int carries a colour and its decorations.
// The drawing code masks with 0xFFFFFF before it sets a colour.
constexpr int32_t kShadow = 0x1000000;
constexpr int32_t kUnderline = 0x2000000;
constexpr int32_t kBottomQuarter = 0x4000000;

// Panel geometry is kept in twelfths of the font height, so a panel grows with its font: 26 units
// are 26 pixels at height 12 and 39 at height 18. Multiplying before dividing keeps the fraction
// until the end.
int32_t units(int32_t n, int32_t f) {
    return n * f / 12;
}

// One text at (x, y) in font height h, with the decorations its colours
// ask for.
void putText(KzGrph& g, const MainCanvas::PanelItem& it, int32_t x, int32_t y, int32_t h) {
    const int32_t bytes = it.s.byteLength();
    if (bytes == 0) return;
    const int32_t p = h * bytes / 2, bc = it.bc, fc = it.fc;
    // A bc of -1 means no background. It has to be ruled out before the bit tests, because -1 has
    // all the flag bits set.
    if (bc != -1 && (bc & kUnderline)) {
        g.setColor(bc & 0xFFFFFF);
        g.drawLine(x + 1, y + h - 1, x + p, y + h - 1);
    }
    if (fc & kUnderline) {
        g.setColor(fc & 0xFFFFFF);
        g.drawLine(x, y + h - 2, x + p - 1, y + h - 2);
    }
    if (bc != -1) {
        g.setColor(bc & 0xFFFFFF);
        if (bc & kShadow) {
            // The shadow is three copies of the text moved right, down and both ways. The offset
            // grows with the font but stays at least one pixel: 1 at h = 12, 2 at h = 48.
            const int32_t d = std::max(1, h / 24);
            g.drawStringML(it.s, x + d, y + d, p, h);
            g.drawStringML(it.s, x, y + d, p, h);
            g.drawStringML(it.s, x + d, y, p, h);
        } else {
            g.fillRect(x, y, p, h);
        }
    }
    g.setColor(fc & 0xFFFFFF);
    g.drawStringML(it.s, x, y, p, h);
}
} // namespace

int32_t MainCanvas::panelHeight(int32_t iWnd) {
    PanelWnd& w = panel(iWnd);
    return units(w.vh, w.small ? getFontSizeSmall() : getFontSize());
}

int32_t MainCanvas::panelWidth(int32_t iWnd) {
    PanelWnd& w = panel(iWnd);
    int32_t vw = w.vw;
    // Six units a byte are the half font height that putText() uses, and 4 units are left as a
    // margin. A text of 10 bytes at x = 2 asks for 2 + 60 + 4 = 66 units.
    if (vw <= 0) // as wide as its widest text
        for (const PanelItem& it : w.items)
            vw = std::max(vw, it.x + 6 * it.s.byteLength() + 4);
    return units(vw, w.small ? getFontSizeSmall() : getFontSize());
}

// The two -1 arguments stand for all the items and the panel's full height. Note that y comes
// before x, here and in putPanelPart().
void MainCanvas::putPanel(int32_t iWnd, int32_t y, int32_t x) {
    putPanelPart(iWnd, y, x, -1, -1);
}

// Paints the background, then the items, then the frame over both. A negative items or vh means no
// limit; otherwise only the first items are drawn on a panel vh units high, which is how the fund
// panel shows some of its rows.
void MainCanvas::putPanelPart(int32_t iWnd, int32_t y, int32_t x, int32_t items, int32_t vh) {
    PanelWnd& w = panel(iWnd);
    if (w.small)
        setFontSmall();
    else
        setFontStandard();
    // Read after the font switch above, so that the item positions scale with the font this panel
    // really uses.
    const int32_t f = m_tug.getFont().getHeight();
    const int32_t H = vh >= 0 ? units(vh, f) : panelHeight(iWnd), V = panelWidth(iWnd);
    if (w.c >= 0) {
        m_tug.setColor(w.c & 0xFFFFFF);
        // Only the lowest quarter is filled: with H = 40 the bar starts at y + 30 and is 10 high.
        if (w.c & kBottomQuarter)
            m_tug.fillRect(x, y + 3 * H / 4, V, H / 4);
        else
            m_tug.fillRect(x, y, V, H);
    }
    const size_t n = items >= 0 ? std::min(w.items.size(), static_cast<size_t>(items)) : w.items.size();
    for (size_t i = 0; i < n; ++i) {
        const PanelItem& it = w.items[i];
        putText(m_tug, it, x + units(it.x, f), y + units(it.y, f), f);
    }
    // The frame lies one pixel inside the panel and leaves out the four corner pixels. With V =
    // 100 the top line runs from x + 2 to x + 97, while the side lines stand at x + 1 and x + 98.
    if (w.frame >= 0) {
        m_tug.setColor(w.frame & 0xFFFFFF);
        m_tug.drawLine(x + 2, y + 1, x + V - 3, y + 1);
        m_tug.drawLine(x + 1, y + 2, x + 1, y + H - 3);
        m_tug.drawLine(x + V - 2, y + 2, x + V - 2, y + H - 3);
        m_tug.drawLine(x + 2, y + H - 2, x + V - 3, y + H - 2);
    }
    // The small font must not leak into what is drawn next.
    setFontStandard();
}

// Outlines the meshes that selectRegion() reports between the fixed corner and the cursor, and
// returns the cost it worked out. The list holds pairs, row first and column second.
int64_t MainCanvas::putSelectRegion2D(int32_t kind) {
    std::vector<int32_t> taken;
    const int64_t cost =
        selectRegion(m_iFY, m_iFX, m_swa[swa::cursorY], m_swa[swa::cursorX], kind == 101 ? -2 : -1, &taken);
    const int32_t b = zoom();
    m_tug.setColor(0x666666);
    for (size_t i = 0; i + 1 < taken.size(); i += 2) {
        // Map y grows upward and screen y downward, so the row is flipped, and b is taken off to
        // reach the box's top edge: with a window height of 480, a map position of 100 and b = 20,
        // sy is 359.
        const int32_t sx = getSXfromMX(taken[i + 1]) + 1, sy = m_iWndH - getSYfromMY(taken[i]) - 1 - b;
        // Boxes wholly outside the window are skipped; those cut by its edge are still drawn.
        if (sx >= m_iWndW || sy >= m_iWndH || sx + b <= 0 || sy + b <= 0) continue;
        m_tug.drawRect(sx, sy, b, b);
    }
    return cost;
}

// Writes the riders' stations down the left edge and the timetable down the right one, both
// starting at y0. A train with a negative timetable index gets neither list.
void MainCanvas::putTrainLines(int32_t ti) {
    if (Train::getDiaIdx(ti) < 0) return;
    setFontSmall();
    const int32_t f = getFontSize(), h = std::max(1, getFontSizeSmall());
    // The lists start below one and a half standard lines plus one small line: with f = 24 and h =
    // 12, y0 is 48 and lh is 13. The lower bound of 1 on lh also protects the division for
    // maxLines.
    const int32_t y0 = 3 * f / 2 + h, lh = std::max(1, 13 * h / 12);
    if (m_sba[sba::showRiderDetails] == 1) {
        // The sorted rider list is kept between paints and fetched again only when the train or
        // m_iTakeTrainNum differs from the values stored with it. A change that alters neither
        // does not show here.
        if (m_iTrainPassengerFor != ti || m_iTrainPassengerNum != m_iTakeTrainNum) {
            m_iaTrainPassenger = Traveler::getPassengerListSort(ti);
            m_iTrainPassengerFor = ti;
            m_iTrainPassengerNum = m_iTakeTrainNum;
        }
        int32_t y = y0;
        for (size_t i = 0; i + 1 < m_iaTrainPassenger.size() && y + h <= m_iWndH; i += 2, y += lh) {
            J_String n;
            IntToString(n, m_iaTrainPassenger[i + 1], 0, ' ');
            m_tug.drawStringEx(n, 0, y, 0, 0, 0xFFFFFF, kShadow);
            m_tug.drawStringEx(Station::getName(m_iaTrainPassenger[i]), 2 * h, y, 0, 0, 0xFFFFFF, kShadow);
        }
    }
    if (m_sba[sba::showTimetable] != 0) {
        const int32_t idx = Train::getDiaIdx(ti), size = Train::getDiaSize(ti), cur = Train::getDiaIdx2(ti);
        // The lines are limited so that three rows of the big font stay free in the window's
        // height.
        const int32_t maxLines = std::max(0, (m_iWndH - 3 * getFontSizeBig()) / lh);
        // A closed cycle wraps round; a record still being made (test run)
        // ends with the stop the train is at.
        const bool cycle = !Train::isTestRun(ti) && size > 0;
        const int32_t entries = cycle ? size : Train::kDia;
        // The list begins one stop before the current one. In a closed cycle of 8 stops index 0
        // steps back to 7; in an open record it stays at 0.
        int32_t e = idx - 1;
        if (e < 0) e = cycle ? size - 1 : 0;
        int32_t lines = 0, y = y0;
        for (int32_t k = 0; k < entries && lines < maxLines; ++k, e = cycle ? (e + 1) % size : e + 1) {
            if (e >= Train::kDia) break;
            const int32_t ar = Train::getDiaMin2(ti, 2 * e), le = Train::getDiaMin2(ti, 2 * e + 1);
            // A stop with neither an arrival nor a departure time ends the list.
            if (ar < 0 && le < 0) break;
            const J_String& name = Station::getName(Train::getDiaSt(ti, e));
            for (int32_t side = 0; side < 2 && lines < maxLines; ++side) {
                const int32_t m = side == 0 ? ar : le;
                if (m < 0) continue;
                // The arrival is left out when the departure follows within a minute. The modulo
                // carries this over midnight: arrival 1439 and departure 0 differ by 1, so only
                // the departure is written.
                if (side == 0 && le >= 0 && (le - ar + 1440) % 1440 <= 1) continue;
                J_String t = name + " ", hh, mm;
                IntToString(hh, m / 60, 2, '0');
                IntToString(mm, m % 60, 2, '0');
                t += hh + ":" + mm + J_String::lit(side == 0 ? "着" : "発");
                // Right-aligned by the same half height a byte as in putText().
                const int32_t x = m_iWndW - h * t.byteLength() / 2;
                // Times are numbered two to a stop, arrival even and departure odd, so the
                // departure of stop 3 is number 7. The one equal to cur is yellow.
                m_tug.drawStringEx(t, x, y, 0, 0, 2 * e + side == cur ? 0xFFFF00 : 0xFFFFFF, kShadow);
                y += lh;
                ++lines;
            }
        }
    }
    setFontStandard();
}

// Paints one layer per call and returns early for the first two, so the caller can draw other
// things between them. Within a layer the later panels cover the earlier ones. The cursor layer
// hands its cost to setWndCost(), so it belongs before the last layer, which draws the cost panel.
void MainCanvas::putPanels(int32_t layer) {
    const int32_t H = m_iWndH, W = m_iWndW, f = getFontSize();
    if (H <= 0 || W <= 0 || f <= 0) return;
    // One level of the bottom panel is 13/6 of the font height, the same as the 26 units passed to
    // putPanelPart() below: 26 pixels at f = 12.
    const int32_t step = f * 13 / 6;
    const bool fundShown = m_sba[sba::bottomPanel] != 0 && m_iPutChar < 2;
    const int32_t level = fundShown ? getPanelLevel() : 0;

    if (layer == kPanelsUnderCursor) {
        if (fundShown) {
            putBalanceName();
            putFund();
            // Two rows a level, the panel's top a step higher each level.
            putPanelPart(m_iWndFund, H - step * level, 0, 4 * level, 26 * level);
        }
        if (m_bTrain) {
            putTrainList();
            putPanel(m_iWndTrainList, (H - panelHeight(m_iWndTrainList)) / 2,
                     (W - panelWidth(m_iWndTrainList)) / 2);
        }
        return;
    }
    if (layer == kPanelsCursor) {
        if (m_bCursorM && (m_iFT == 100 || m_iFT == 101) && m_iFY >= 0 && m_sba[sba::viewMode] <= 1)
            setWndCost(putSelectRegion2D(m_iFT));
        return;
    }

    // One step above the fund panel, or on the bottom row when that is hidden and level is 0.
    if (m_bCCost) putPanel(m_iWndCost, H - step * (level + 1), 0);

    // Side windows down the right edge.
    int32_t sideY = 3 * f;
    // Each call puts a window against the right edge and moves sideY below it with a gap of a
    // quarter font. The order of the calls is therefore the order down the screen, and a closed
    // window leaves no hole.
    auto side = [&](int32_t iWnd) {
        putPanel(iWnd, sideY, W - panelWidth(iWnd));
        sideY += panelHeight(iWnd) + f / 4;
    };
    if (m_bStation) {
        // m_iIdx is shared: it is read as a station, platform or traveler index depending on which
        // window flag is set, hence the validity test in each branch.
        const int32_t si = m_iIdx;
        if (Station::isValid(si)) {
            putStationState(m_iWndStationName, si);
            side(m_iWndStationName);
            side(m_iStationPage == 0 ? m_iWndStationState : m_iWndStationWait);
        }
    }
    if (m_bFormCmd && Form::isValid(m_iIdx)) {
        panel(m_iWndStationNameS).set(0, Station::getName(Form::getSt(m_iIdx)));
        side(m_iWndStationNameS);
        putFormState();
        side(m_bFormAssets ? m_iWndFormAssets : m_iWndFormState);
    }

    // The selected train.
    const int32_t ti = m_iTrainIdx;
    // Leaves room for the bottom panel's levels plus one font height: with one level and f = 12
    // the top is at H - 38, which is 26 + 12.
    const int32_t boxY = H - f * (13 * (m_sba[sba::bottomPanel] & 3) + 6) / 6;
    if (m_iPutChar < 2 && Train::isArrange(ti)) {
        putTrainState();
        putPanel(m_iWndTrainState, 0, 0);
        putPanel(m_iWndTrainStateB, boxY, 0);
        putTrainLines(ti);
        // The station the train is entering, at the bottom right above the
        // coordinate window (the platform window, when open, has its own).
        if (!m_bFormCmd && Form::isValid(m_iTrainStateC)) {
            panel(m_iWndStationNameS).set(0, Station::getName(Form::getSt(m_iTrainStateC)));
            putPanel(m_iWndStationNameS, boxY - panelHeight(m_iWndStationNameS),
                     W - panelWidth(m_iWndStationNameS));
        }
    }
    if (m_iWaitPassenger > 0 && !m_sPassenger.isEmpty()) {
        panel(m_iWndTrainPassenger).set(0, m_sPassenger);
        putPanel(m_iWndTrainPassenger, 3 * f / 2, 0);
    }
    if (m_bDrive) {
        putDriveState();
        putPanel(m_iWndDriveStateA, boxY, 0);
    }

    // Object windows.
    if (m_bTrainCmd && Train::isValid(ti)) {
        putTrainPrm();
        side(m_iWndTrainNameA);
        side(m_iWndTrainPrm);
    }
    if (m_bTravelerCmd && Traveler::isValid(m_iIdx)) {
        putTravelerPrm();
        side(m_iWndTravelerPrm);
    }
    if (m_bCarCmd) {
        putCarPrm();
        side(m_iWndCarPrm);
    }
    if (m_bBuyTrainList || m_bBuyTrainPrm) {
        const int32_t lw = panelWidth(m_iWndBuyTrainList), pw = panelWidth(m_iWndBuyTrainPrm);
        // Both widths are counted even when one window is closed, so neither moves when the other
        // opens. With W = 800, lw = 300 and pw = 200 they start at 150 and 450.
        const int32_t x0 = (W - lw - pw) / 2, y0 = (H - panelHeight(m_iWndBuyTrainList)) / 2;
        if (m_bBuyTrainList) {
            putBuyTrainList();
            putPanel(m_iWndBuyTrainList, y0, x0);
        }
        if (m_bBuyTrainPrm) {
            putBuyTrainPrm();
            putPanel(m_iWndBuyTrainPrm, y0, x0 + lw);
        }
    }
    // Painted before the centre panels, which may therefore cover it.
    paintMessageLine();

    // Term-end and information panels, in the middle of the screen. At a
    // term end they show the figures the close took; opened from the menu,
    // what putStatus() and putSystem() wrote then.
    if (m_bCStatus) {
        if (m_iAccountWait > 0) fillStatusPanels(m_laStatusAssets, m_laStatusIncome[0], m_laStatusIncome[1]);
        // Side by side where the window is wide enough, else one above
        // the other.
        const int32_t aw = panelWidth(m_iWndAssets), iw = panelWidth(m_iWndIncome);
        const int32_t ah = panelHeight(m_iWndAssets), ih = panelHeight(m_iWndIncome);
        if (aw + iw <= W) {
            // The lower edge rests on the middle of the screen when the assets panel fits there,
            // leaving the lower half to the account panel.
            const int32_t y = std::max(0, H / 2 - ah);
            putPanel(m_iWndAssets, y, (W - aw - iw) / 2);
            putPanel(m_iWndIncome, y, (W - aw - iw) / 2 + aw);
        } else {
            const int32_t y = std::max(0, (H - ah - ih) / 2);
            putPanel(m_iWndAssets, y, (W - aw) / 2);
            putPanel(m_iWndIncome, y + ah, (W - iw) / 2);
        }
    }
    if (m_bCSystem)
        putPanel(m_iWndSystem, (H - panelHeight(m_iWndSystem)) / 2, (W - panelWidth(m_iWndSystem)) / 2);
    if (m_bAccount) {
        if (m_iAccountWait > 0) {
            const int64_t* t = m_laAccountTax;
            fillAccountPanel(t[0], t[1], t[2], t[3], t[4]);
        }
        // Below the status panels when there is room, else over them.
        const int32_t h = panelHeight(m_iWndAccount);
        // With H = 600 a panel 250 high starts at 300; one 350 high would run off the bottom, so
        // it moves up to 250.
        const int32_t y = H / 2 + h <= H ? H / 2 : std::max(0, H - h);
        putPanel(m_iWndAccount, y, std::max(0, (W - panelWidth(m_iWndAccount)) / 2));
    }
}

// The texts are written before the flag goes up, because putPanels() draws this panel as it finds
// it unless a term end is being shown.
void MainCanvas::openStatusPanel() {
    putStatus();
    m_bCStatus = 1;
    m_bAnyKey = 1;
    m_bRepaint = 1;
}

void MainCanvas::openSystemPanel() {
    putSystem();
    m_bCSystem = 1;
    m_bAnyKey = 1;
    m_bRepaint = 1;
}

void MainCanvas::putMsgWnd() {
    if (m_iMsgWait == 0 || m_sMsg.isEmpty()) return;
    PanelWnd& w = panel(m_iWndMsg);
    w.set(0, m_sMsg);
    // The width has to be set before panelWidth() is asked for it. 20 bytes give 120 + 8 = 128
    // units.
    w.vw = 6 * m_sMsg.byteLength() + 8;
    const int32_t V = panelWidth(m_iWndMsg), H = panelHeight(m_iWndMsg);
    // The panel's centre sits at two fifths of the window height, somewhat above the middle.
    putPanel(m_iWndMsg, m_iWndH * 2 / 5 - H / 2, (m_iWndW - V) / 2);
}
