// The panels of the game screen: what they say (the put* functions write
// their texts and colours) and how they are drawn over the map.
//
// A panel is laid out in font units (12 to a font height, 6 to a byte of
// text), so it keeps its shape at every font size; where it sits follows
// the bottom panel level and the window size.
#include "game/MainCanvas.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "land/Building.h"
#include "land/Crossing.h"
#include "passengers/Car.h"
#include "passengers/Destination.h"
#include "passengers/Route.h"
#include "passengers/Transfer.h"
#include "passengers/Traveler.h"
#include "rail/Bunki.h"
#include "rail/Heisoku.h"
#include "rail/Rail.h"
#include "stations/Form.h"
#include "stations/Station.h"
#include "trains/Train.h"
#include "view2d/KzGrph.h"

namespace {

// Builds the fixed layout of the panels once, then keeps refilling their texts and colours from
// the game's state. createPanels returns a vector of PanelWnd, each with a list of items; panel()
// stores it in m_aPanel on first use and hands out a reference by panel number. The put and fill
// methods read tables such as Train, Station and Form and write items by index through set and
// setFC. The order in which createPanels pushes items is therefore a contract with those writers:
// an item inserted in the middle shifts the indexes after it.
constexpr int32_t kShadow = 0x1000000;
// These flags sit above the 24 colour bits and are joined to a colour with |, so a colour taken
// from elsewhere is masked with 0xFFFFFF before a flag is added.
constexpr int32_t kUnderline = 0x2000000;
constexpr int32_t kBottomQuarter = 0x4000000;
constexpr int32_t kWhite = 0xFFFFFF;
constexpr int32_t kRed = 0xFF3333;
constexpr int32_t kGrey = 0x666666;

const J_String& L(const char* utf8) {
    return J_String::lit(utf8);
}

J_String fund(int64_t n, int32_t w) {
    J_String s;
    return MainCanvas::LongToFundString(s, n, w);
}

J_String num(int64_t n, int32_t w, char c) {
    J_String s;
    return MainCanvas::IntToString(s, n, w, c);
}

J_String hex2(int32_t n) {
    J_String s;
    return MainCanvas::IntToHex(s, n & 0xFF, 2, '0');
}

// s cut or padded with blanks to exactly n bytes; a double-byte character
// that would be cut in half is left out.
J_String fitBytes(const J_String& s, int32_t n) {
    const J_String::Bytes& b = s.getBytes();
    const size_t keep = J_String::wholeCharBytes(b.data(), b.size(), static_cast<size_t>(std::max(0, n)));
    J_String out(b, 0, static_cast<int32_t>(keep));
    // Three double-byte characters cut to 5 bytes keep two of them, 4 bytes, and gain one blank
    // here.
    while (out.byteLength() < n)
        out += " ";
    return out;
}

// y comes before x, so the row is passed ahead of the column.
MainCanvas::PanelItem item(const J_String& s, int32_t y, int32_t x, int32_t fc = kWhite, int32_t bc = -1) {
    MainCanvas::PanelItem i;
    i.s = s;
    i.y = y;
    i.x = x;
    i.fc = fc;
    i.bc = bc;
    return i;
}

// Rows are 13 font units apart, the first 2 below the top.
constexpr int32_t row(int32_t r) {
    // row(n) + 2 serves as the height of a panel with n rows: four rows give 54 + 2 = 56.
    return 13 * r + 2;
}

std::vector<MainCanvas::PanelWnd> createPanels() {
    using W = MainCanvas::PanelWnd;
    // The vector gets its full size here and is not resized below, so the references taken to its
    // elements stay good.
    std::vector<W> p(MainCanvas::kPanelCount);
    const int32_t label = kWhite | kUnderline, shadow = kShadow;

    // Fund panel: six rows of a 19-byte label with the amount over its
    // last 14 bytes; no background, the shadows keep it legible.
    W& f = p[0];
    f.vh = 13 * 6 + 2;
    f.vw = 2 + 19 * 6 + 2;
    const char* const first[2] = {"現金", "資産"};
    // Row r owns items 2r and 2r + 1, label and amount. Rows 2 to 5 start with empty labels, which
    // putFund fills in.
    for (int32_t r = 0; r < 6; ++r) {
        f.items.push_back(item(r < 2 ? L(first[r]) : J_String(), 13 * r + 1, 2, label, shadow));
        f.items.push_back(item(J_String(), 13 * r + 1, 2 + 5 * 6, kWhite | kUnderline));
    }

    W& cost = p[1];
    cost.vh = 14;
    cost.vw = 2 + 20 * 6 + 2;
    cost.items.push_back(item(L("費用 "), 1, 2, kWhite, shadow));
    // Twenty bytes in all: a 5-byte label, a 14-byte amount and the closing "-" that setWndCost
    // appends.
    cost.items.push_back(item(J_String(), 1, 2 + 5 * 6, kWhite, shadow));

    W& msg = p[2];
    msg.c = 0x3300;
    msg.frame = 0x6600;
    msg.vh = 16;
    msg.items.push_back(item(J_String(), 2, 4, kWhite, shadow | 0x888888));

    // Train bar: number, departure or load, income, name.
    W& bar = p[3];
    bar.vh = 18;
    bar.vw = 2 + 38 * 6 + 4;
    // The fields start at bytes 0, 4, 12 and 22, which leaves 16 of the 38 bytes for the name.
    // putTrainState fills them in this order.
    const int32_t barX[4] = {2, 2 + 4 * 6, 2 + 12 * 6, 2 + 22 * 6};
    for (int32_t i = 0; i < 4; ++i)
        bar.items.push_back(item(J_String(), 3, barX[i], i == 3 ? 0xCCFFFF : kWhite, shadow));

    // Speed boxes: "123.4km/h".
    for (int32_t k : {4, 5}) {
        W& b = p[k];
        b.vh = 12;
        b.vw = 9 * 6 + 4;
        // The unit is pushed first, so the whole number is item 1 and the tenth is item 3; the
        // speed writers rely on that. On screen the bytes run digits 0 to 2, point 3, tenth 4,
        // unit from 5.
        b.items.push_back(item(L("km/h"), 0, 2 + 5 * 6, kWhite, shadow));
        b.items.push_back(item(J_String(), 0, 2, kWhite, shadow));
        b.items.push_back(item(J_String("."), 0, 2 + 3 * 6, kWhite, shadow));
        b.items.push_back(item(J_String(), 0, 2 + 4 * 6, kWhite, shadow));
    }

    W& pass = p[6];
    pass.small = true;
    pass.vh = 13;
    pass.items.push_back(item(J_String(), 0, 2, 0xFFFF00, shadow));

    for (int32_t k : {7, 8, 14}) { // station names and the train's name
        W& n = p[k];
        n.c = kWhite;
        n.frame = 0xCCCCCC;
        n.vh = 16;
        n.vw = 4 + 18 * 6 + 4;
        n.items.push_back(item(J_String(), 2, 4, 0x000000));
    }

    // Label and value pairs, a row each.
    auto pairs = [&](W& w, std::initializer_list<const char*> labels, int32_t valueBytes) {
        // Values land on the odd items 1, 3, 5 and so on, and start 9 bytes in, one past a label
        // of four double-byte characters. The panel's width follows valueBytes: 10 gives 4 + 19 *
        // 6 + 4 = 122.
        w.c = 0x222222;
        int32_t r = 0;
        for (const char* l : labels) {
            w.items.push_back(item(L(l), row(r), 4));
            w.items.push_back(item(J_String(), row(r), 4 + 9 * 6));
            ++r;
        }
        w.vh = row(r) + 2;
        w.vw = 4 + (9 + valueBytes) * 6 + 4;
    };
    pairs(p[9], {"先月乗降", "今月乗降", "取得年月", "資産価値"}, 10);

    W& wait = p[10];
    wait.c = 0x222222;
    // The eight rows match the loop in putStationState that fills or clears them.
    for (int32_t r = 0; r < 8; ++r)
        wait.items.push_back(item(J_String(), row(r), 4));
    wait.vh = row(8) + 2;
    wait.vw = 4 + 24 * 6 + 4;

    W& form = p[11];
    form.c = 0x222222;
    form.items.push_back(item(J_String(), row(0), 4));
    form.items.push_back(item(J_String(), row(1), 4));
    form.vh = row(2) + 2;
    form.vw = 4 + 9 * 6 + 4;

    pairs(p[12], {"取得年月", "資産価値"}, 10);
    pairs(p[13], {"取得年月", "資産価値"}, 11);

    for (int32_t k : {15, 16}) { // traveller and road-car windows
        W& t = p[k];
        t.c = 0x222222;
        // Panel 15 needs seven rows: putTravelerPrm writes the start in row 0 and up to six stops
        // below it.
        const int32_t n = k == 15 ? 7 : 4;
        for (int32_t r = 0; r < n; ++r)
            t.items.push_back(item(J_String(), row(r), 4));
        t.vh = row(n) + 2;
        t.vw = 4 + 18 * 6 + 4;
    }

    // Status panel: assets and income.
    W& as = p[17];
    as.c = 0x4422;
    const char* const asl[5] = {"車両", "駅舎･ﾎｰﾑ", "土地", "その他", "合計"};
    // Each row is 19 bytes: the amounts end together whatever their width.
    const int32_t asw[5] = {15, 11, 15, 15, 15};
    for (int32_t r = 0; r < 5; ++r) {
        as.items.push_back(
            item(L(asl[r]), row(r), 4, r == 3 ? kWhite | kUnderline : kWhite, r == 3 ? shadow : -1));
        as.items.push_back(item(J_String(), row(r), 4 + (19 - asw[r]) * 6));
    }
    as.vh = row(5) + 2;
    as.vw = 4 + 19 * 6 + 4;

    W& in = p[18];
    in.c = 0x442233;
    const char* const inl[3] = {"益金", "損金 ", "所得"};
    for (int32_t r = 0; r < 3; ++r) {
        in.items.push_back(
            item(L(inl[r]), row(r), 4, r == 1 ? kWhite | kUnderline : kWhite, r == 1 ? shadow : -1));
        in.items.push_back(item(J_String(), row(r), 4 + 4 * 6));
    }
    in.vh = row(3) + 2;
    in.vw = 4 + 19 * 6 + 4;

    // Tax panel: each tax under its label as base, rate and tax; then the
    // total under the taxes.
    W& ac = p[19];
    ac.c = 0x444444;
    ac.frame = 0xFFFF99;
    // The rate text is 8 bytes wide, so the tax column begins 8 bytes after it and has room for
    // 10.
    const int32_t rate = 4 + 15 * 6, tax = rate + 8 * 6;
    ac.items.push_back(item(L("固定資産税"), row(0), 4));
    ac.items.push_back(item(J_String(), row(1), 4));
    ac.items.push_back(item(L("×1.4%＝"), row(1), rate));
    ac.items.push_back(item(J_String(), row(1), tax));
    ac.items.push_back(item(L("法人税"), row(2), 4));
    ac.items.push_back(item(J_String(), row(3), 4));
    ac.items.push_back(item(L("× 40%＝"), row(3), rate));
    ac.items.push_back(item(J_String(), row(3), tax));
    ac.items.push_back(item(L("合計"), row(4), 4));
    // The total is 14 bytes wide against 10 for a tax, so it starts 4 bytes further left and ends
    // at the same right edge.
    ac.items.push_back(item(J_String(), row(4), tax + 10 * 6 - 14 * 6));
    ac.vh = row(5) + 2;
    ac.vw = tax + 10 * 6 + 4;

    // System panel: two columns of table counts, then the data size.
    W& sy = p[20];
    sy.c = 0x3366;
    const char* const syl[14] = {"編成", "車両", "ﾚｰﾙ",  "分岐", "閉塞", " 駅 ", "ﾎｰﾑ",
                                 "旅人", " 車 ", "目的", "乗換", "経路", "交差", "建物"};
    // Count i goes to item 2i + 1, seven rows to a column. The data size follows at item 29, after
    // its label at 28.
    for (int32_t i = 0; i < 14; ++i) {
        const int32_t x = i < 7 ? 4 : 4 + 12 * 6;
        sy.items.push_back(item(L(syl[i]), row(i % 7), x));
        sy.items.push_back(item(J_String(), row(i % 7), x + 5 * 6));
    }
    sy.items.push_back(item(L("ﾃﾞｰﾀｻｲｽﾞ"), row(7), 4));
    sy.items.push_back(item(J_String(), row(7), 4 + 9 * 6));
    sy.items.push_back(item(L("KB"), row(7), 4 + 16 * 6));
    sy.vh = row(8) + 2;
    sy.vw = 4 + 24 * 6 + 4;

    // Lists: white rows on black, sized when they are filled.
    for (int32_t k : {21, 22}) {
        p[k].c = 0x000000;
        p[k].frame = kWhite;
    }
    W& bl = p[22];
    // Panel 22 gets its rows here because putBuyTrainList writes to existing items without
    // resizing; the rows of panel 21 are made in putTrainList.
    for (int32_t r = 0; r < 6; ++r)
        bl.items.push_back(item(J_String(), 13 * r + 2, 2, kWhite, 0));
    bl.vh = 13 * 6 + 4;
    bl.vw = 19 * 6 + 4;

    // Purchase parameters.
    W& bp = p[23];
    bp.c = 0x000000;
    bp.frame = kWhite;
    const char* const bpl[6] = {"編成数", "色・赤", "色・緑", "色・青", " 決 定 ", " ｷｬﾝｾﾙ "};
    // Items 0 to 5 are the labels, with the last two side by side on row 4. Then come the cost
    // label at 6, the count at 7, the colour bytes at 8 to 10, the cost at 11, and the arrows from
    // 12 on, left then right for rows 0 to 3. putBuyTrainPrm depends on these numbers.
    for (int32_t i = 0; i < 6; ++i)
        bp.items.push_back(item(L(bpl[i]), row(i < 5 ? i : 4), i < 5 ? 4 : 4 + 10 * 6));
    bp.items.push_back(item(L("費用"), row(5), 4));
    bp.items.push_back(item(J_String(), row(0), 4 + 10 * 6));
    for (int32_t c = 0; c < 3; ++c)
        bp.items.push_back(item(J_String(), row(c + 1), 4 + 10 * 6));
    bp.items.push_back(item(J_String(), row(5), 4 + 5 * 6));
    for (int32_t r = 0; r < 4; ++r) {
        bp.items.push_back(item(L("←"), row(r), 4 + 7 * 6));
        bp.items.push_back(item(L("→"), row(r), 4 + 13 * 6));
    }
    bp.vh = row(6) + 2;
    bp.vw = 4 + 18 * 6 + 4;
    return p;
}

int32_t signedColor(int64_t v, int32_t negative) {
    return v < 0 ? negative : kWhite;
}

// "HH:MM" of a clock reading.
J_String hourMinute(int64_t ms) {
    // Seconds are dropped and the hour wraps at 24: 90000000 ms is 1500 minutes and reads 01:00.
    const int64_t m = ms / 60000;
    return num((m / 60) % 24, 2, '0') + ":" + num(m % 60, 2, '0');
}

} // namespace

// --- panel texts --------------------------------------------------------------

void MainCanvas::PanelWnd::set(int32_t i, const J_String& s) {
    // An index outside the list is ignored, so a panel without that item is left as it is.
    if (i >= 0 && i < static_cast<int32_t>(items.size())) items[static_cast<size_t>(i)].s = s;
}

void MainCanvas::PanelWnd::setFC(int32_t i, int32_t fc) {
    // The whole value is replaced, flags included, so a caller that wants the underline to stay
    // has to pass kUnderline again.
    if (i >= 0 && i < static_cast<int32_t>(items.size())) items[static_cast<size_t>(i)].fc = fc;
}

const J_String& MainCanvas::PanelWnd::text(int32_t i) const {
    // A static empty string backs the out-of-range case, because the result is a reference and
    // must outlive the call.
    static const J_String none;
    return i >= 0 && i < static_cast<int32_t>(items.size()) ? items[static_cast<size_t>(i)].s : none;
}

// A number outside the vector gives a spare panel, blanked on each such call, so writes to it have
// no effect on the real ones. The spare has no items: code that indexes items directly needs a
// valid panel number.
MainCanvas::PanelWnd& MainCanvas::panel(int32_t iWnd) {
    static thread_local PanelWnd spare;
    if (m_aPanel.empty()) m_aPanel = createPanels();
    if (iWnd < 0 || iWnd >= static_cast<int32_t>(m_aPanel.size())) {
        spare = PanelWnd{};
        return spare;
    }
    return m_aPanel[static_cast<size_t>(iWnd)];
}

int32_t MainCanvas::getPanelLevel() const {
    const int32_t b = m_sba[sba::bottomPanel];
    // The low two bits win when either is set; bit 4 alone counts as level 1. So 6 gives 2, 4
    // gives 1 and 0 gives 0.
    if (b & 3) return b & 3;
    return (b & 4) ? 1 : 0;
}

void MainCanvas::setWndCost(int64_t n) {
    // A negative n stands for a cost that cannot be given as a number and shows asterisks, in a
    // text of the same 15 bytes as a 14-byte amount with its "-".
    panel(m_iWndCost).set(1, n < 0 ? J_String(" *,***,***,***-") : fund(n, 14) + "-");
}

void MainCanvas::putFund() {
    PanelWnd& w = panel(m_iWndFund);
    // Items 4, 6, 8 and 10 are the labels of rows 2 to 5; the first two rows keep their fixed
    // labels.
    for (int32_t i = 0; i < 4; ++i)
        w.set(4 + 2 * i, m_saBalanceName[i]);
    for (int32_t r = 0; r < 6; ++r) {
        const int64_t v = m_laFundWnd[r];
        w.set(2 * r + 1, fund(v, 14));
        // Cash and the two profits turn red below zero; the asset total,
        // revenue and expense never do.
        const bool signedRow = r == 0 || r == 2 || r == 3;
        w.setFC(2 * r + 1, (signedRow ? signedColor(v, kRed) : kWhite) | kUnderline);
    }
}

// a is in row order with the total last. The total is shown as passed, not added up from the other
// four.
void MainCanvas::fillStatusPanels(const int64_t a[5], int64_t gains, int64_t losses) {
    PanelWnd& as = panel(m_iWndAssets);
    const int32_t w[5] = {15, 11, 15, 15, 15};
    for (int32_t i = 0; i < 5; ++i)
        as.set(2 * i + 1, fund(a[i], w[i]));
    PanelWnd& in = panel(m_iWndIncome);
    const int64_t p = gains - losses;
    in.set(1, fund(gains, 15));
    in.set(3, fund(losses, 15));
    in.set(5, fund(p, 15));
    in.setFC(5, signedColor(p, kRed) | kUnderline);
}

void MainCanvas::fillAccountPanel(int64_t assets, int64_t ptax, int64_t income, int64_t ctax, int64_t total) {
    PanelWnd& ac = panel(m_iWndAccount);
    ac.set(1, fund(assets, 0));
    ac.set(3, fund(ptax, 10));
    ac.set(5, fund(income, 0));
    ac.set(7, fund(ctax, 10));
    ac.set(9, fund(total, 14));
    // The bases have no leading blanks; they end a byte before the rate.
    for (int32_t i : {1, 5}) {
        PanelItem& it = ac.items[static_cast<size_t>(i)];
        // The rate starts at 4 + 15 * 6 = 94, so a 12-byte base starts at 94 - 13 * 6 = 16. Bases
        // longer than 14 bytes would pass the left margin and are held at 4.
        it.x = std::max(4, ac.items[static_cast<size_t>(i + 1)].x - 6 * (it.s.byteLength() + 1));
    }
}

// The returned profit is not clamped, so a term with more expenses than fares gives a negative
// result.
int64_t MainCanvas::putStatus() {
    const int64_t a[5] = {m_la[la::trainsBookMonthEnd], m_la[la::stationsBookMonthEnd],
                          m_la[la::landBookMonthEnd], m_la[la::trackBookMonthEnd], getAssets()};
    fillStatusPanels(a, m_la[la::termFares], m_la[la::termExpenses]);
    return m_la[la::termFares] - m_la[la::termExpenses];
}

int64_t MainCanvas::putAccount() {
    const int64_t assets = getAssets();
    // The product is formed in 128 bits so that a large asset value cannot overflow before the
    // division. The fraction is cut off: 1000000 gives 14000 and 1050 gives 14.
    const int64_t ptax = static_cast<int64_t>(static_cast<__int128>(assets) * 14 / 1000);
    // A loss counts as zero income, which makes the second tax zero as well.
    const int64_t income = std::max<int64_t>(0, m_la[la::termFares] - m_la[la::termExpenses]);
    const int64_t ctax = static_cast<int64_t>(static_cast<__int128>(income) * 4 / 10);
    fillAccountPanel(assets, ptax, income, ctax, ptax + ctax);
    return ptax + ctax;
}

void MainCanvas::putSystem() {
    // The counts follow the order of the label table in createPanels; only their position ties a
    // number to its label.
    const int32_t counts[14] = {Train::count(),    Train_rs::count(),    Rail::count(),     Bunki::count(),
                                Heisoku::count(),  Station::count(),     Form::count(),     Traveler::count(),
                                Car::count(),      Destination::count(), Transfer::count(), Route::count(),
                                Crossing::count(), Building::count()};
    PanelWnd& w = panel(m_iWndSystem);
    for (int32_t i = 0; i < 14; ++i)
        w.set(2 * i + 1, num(counts[i], 5, ' '));
    w.set(29, fund(m_iFileSize / 1024, 7));
}

void MainCanvas::putTrainState() {
    const int32_t ti = m_iTrainIdx;
    if (!Train::isValid(ti)) return;
    PanelWnd& bar = panel(m_iWndTrainState);
    bar.c = (Train::m_Clr[ti] & 0xFFFFFF) | kBottomQuarter;
    bar.set(0, num(Train::m_n[ti], 3, '0'));
    const int32_t sp = Train::m_SP[ti];
    // A negative m_SP is the time left until departure in milliseconds, and zero or more is a
    // speed. At 08:00 a value of -600000 shows 08:10. It is widened to 64 bits before the minus,
    // since the lowest 32-bit value has no positive counterpart.
    if (sp < 0)
        bar.set(1, hourMinute(m_la[la::clock] + (-static_cast<int64_t>(sp))) + L("発"));
    else if (Train::isTestRun(ti))
        bar.set(1, L("試運転"));
    else
        bar.set(1, num(m_iTakeTrainNum, 4, ' ') + L("名"));
    const int64_t inc[3] = {Train::m_IncomeD[ti], Train::m_IncomeM[ti], Train::m_IncomeY[ti]};
    // The period is clamped to the three entries of inc. The division rounds toward zero, so a
    // loss smaller than 300000 shows as 0 in white.
    const int64_t v = inc[std::clamp<int32_t>(m_sba[sba::balancePeriod], 0, 2)] / 300000;
    bar.set(2, fund(v, 9));
    bar.setFC(2, v < 0 ? 0xFF0000 : kWhite);
    bar.set(3, Train::getName(ti, Train::kNameBytes));

    PanelWnd& box = panel(m_iWndTrainStateB);
    box.c = bar.c;
    // A time scale of zero or less is taken as 1, which keeps the division below defined.
    const int32_t tsc = Train::m_timesc > 0 ? Train::m_timesc : 1;
    // The result is in tenths of km/h: 1234 is split into 123 for item 1 and 4 for item 3. A train
    // waiting to depart shows zero.
    const int32_t kmh = sp < 0 ? 0 : sp / tsc;
    box.set(1, num(kmh / 10, 3, ' '));
    box.set(3, num(kmh % 10, 1, '0'));
}

void MainCanvas::putTrainPrm() {
    const int32_t ti = m_iTrainIdx;
    // With no valid train the panels keep their previous texts.
    if (!Train::isValid(ti)) return;
    PanelWnd& w = panel(m_iWndTrainPrm);
    w.set(1, getStringYM(Train::getGYM(ti)));
    w.set(3, fund(Train::getValue(ti, getYM()), 11));
    panel(m_iWndTrainNameA).set(0, Train::getName(ti, Train::kNameBytes));
}

void MainCanvas::putDriveState() {
    // The clamp keeps the shift below between 0 and 29, within what a 32-bit int can hold.
    const int32_t s = std::clamp<int32_t>(m_sba[sba::timeScale], 1, 30);
    // Each step of the time scale halves the shown speed: 12340 is 123.4 at scale 1 and 61.7 at
    // scale 2.
    const int32_t u = m_iDriveSpeed / 10 / (1 << (s - 1));
    PanelWnd& w = panel(m_iWndDriveStateA);
    w.set(1, num(u / 10, 3, ' '));
    // The remainder of a negative speed is negative too; abs keeps a second minus sign out of the
    // tenths digit.
    w.set(3, num(std::abs(u % 10), 1, '0'));
}

void MainCanvas::putTravelerPrm() {
    const int32_t n = m_iIdx;
    if (!Traveler::isValid(n)) return;
    PanelWnd& w = panel(m_iWndTravelerPrm);
    const int32_t j = Traveler::m_swDI[n];
    J_String start;
    Destination::getSXY(start, j);
    w.set(0, start);
    bool ended = false;
    for (int32_t k = 1; k <= 6; ++k) {
        // Rows after the journey's end are blanked, or they would still show the stops of the
        // traveller displayed before.
        if (ended) {
            w.set(k, J_String());
            continue;
        }
        // Only a train journey's legs name stations; a road journey's route
        // numbers are no station numbers.
        const int32_t st = Destination::isTrain(j) ? Destination::getStationIndex(j, 1, k - 1) : -1;
        // The first leg without a valid station closes the list with the destination, so a road
        // journey shows just its start and its end.
        if (Station::isValid(st)) {
            w.set(k, Station::getName(st));
        } else {
            J_String end;
            Destination::getEXY(end, j);
            w.set(k, end);
            ended = true;
        }
    }
}

void MainCanvas::putStationState(int32_t iWnd, int32_t si) {
    // The name is written before the index is checked, so the name panel changes even for an
    // invalid si while the state panels keep their texts.
    panel(iWnd).set(0, Station::getName(si));
    if (!Station::isValid(si)) return;
    if (m_iStationPage == 0) {
        PanelWnd& w = panel(m_iWndStationState);
        w.set(1, fund(Station::m_PLM[si], 9));
        w.set(3, fund(Station::m_PTM[si], 9));
        w.set(5, getStringYM(Station::getGYM(si)));
        w.set(7, fund(Station::getValue(si, getYM()), 10));
        return;
    }
    PanelWnd& w = panel(m_iWndStationWait);
    const std::vector<int32_t> list = Traveler::getStationWaitingList(si);
    for (int32_t r = 0; r < 8; ++r) {
        // The list holds pairs, a station followed by its count. Row 3 reads entries 6 and 7, and
        // a row whose pair is incomplete is cleared.
        const size_t at = static_cast<size_t>(r) * 2;
        if (at + 1 >= list.size()) {
            w.set(r, J_String());
            continue;
        }
        w.set(r, waitingLine(list[at + 1], Station::getName(list[at])));
    }
}

J_String MainCanvas::waitingLine(int32_t count, const J_String& name) {
    // Five-digit counts run into the name: the line keeps its width.
    J_String line = num(count, 0, ' ');
    // 9999 with its blank and 10000 without one both take 5 bytes before the name.
    if (count < 10000) line += " ";
    return line + name;
}

void MainCanvas::putFormState() {
    // m_iIdx is the Form index in both cases; the flag decides which of the two panels is
    // refreshed, and the other is not touched.
    if (m_bFormAssets) {
        const int32_t fo = m_iIdx;
        if (!Form::isValid(fo)) return;
        PanelWnd& w = panel(m_iWndFormAssets);
        w.set(1, getStringYM(Form::getGYM(fo)));
        w.set(3, fund(Form::getValue(fo, getYM()), 10));
        return;
    }
    const int32_t fo = m_iIdx;
    if (!Form::isValid(fo)) return;
    PanelWnd& w = panel(m_iWndFormState);
    w.set(0, num(Form::m_no[fo], 0, ' ') + L("番線"));
    const int32_t len = Form::getLength(fo);
    // The length is in tenths of a metre: 2005 reads 200.5m.
    w.set(1, num(len / 10, 4, ' ') + "." + num(len % 10, 1, '0') + "m");
}

void MainCanvas::putTrainList() {
    PanelWnd& w = panel(m_iWndTrainList);
    // Sixteen bytes are used before the name: a 3-digit number, a blank, an 11-byte position and a
    // blank. The lower limit on cols keeps the name width passed to getName from going negative.
    const int32_t rows = std::max(0, m_iTrainListRows), cols = std::max(16, m_iTrainListCols);
    // Rows added or dropped here need no other care, since the loop below rewrites text, place and
    // colours of each one.
    w.items.resize(static_cast<size_t>(rows));
    w.vw = cols * 6 + 4;
    w.vh = 13 * rows + 4;
    const int32_t ms = meshSize();
    for (int32_t r = 0; r < rows; ++r) {
        const int32_t n = r + m_iTrainS;
        const int32_t ti = Train::toIndex(n);
        J_String s = num(n, 3, '0') + " ";
        // The two placeholder texts are 11 bytes, the same as "(xxxx,yyyy)", so the names stay in
        // one column.
        if (Train::isNonPurchase(ti)) {
            s += " --------- ";
        } else if (Train::isNonPlacement(ti)) {
            s += L("  未配置   ");
        } else {
            const std::vector<int32_t> p = Train::getRZYX(ti);
            // The position falls back to 0,0 when the vector has fewer than three entries. The
            // division by the mesh size turns it into mesh coordinates.
            const int32_t y = p.size() >= 3 ? p[1] : 0, x = p.size() >= 3 ? p[2] : 0;
            s += "(" + num(x / ms, 4, ' ') + "," + num(y / ms, 4, ' ') + ")";
        }
        s += " ";
        s += Train::getName(ti, cols - 16);
        PanelItem& it = w.items[static_cast<size_t>(r)];
        it.s = s;
        it.y = 13 * r + 2;
        it.x = 2;
        // The highlighted row shows black on white.
        const bool hi = r == m_iTrainC;
        it.fc = hi ? 0x000000 : kWhite;
        it.bc = hi ? kWhite : 0x000000;
    }
}

void MainCanvas::putBuyTrainList() {
    PanelWnd& w = panel(m_iWndBuyTrainList);
    for (int32_t r = 0; r < 6; ++r) {
        const int32_t k = r + m_iBuyTrainS;
        PanelItem& it = w.items[static_cast<size_t>(r)];
        // Eight bytes of name and eleven of price fill the panel's 19. Rows past the last type are
        // empty, though the highlight can still fall on one.
        it.s = k >= 0 && k < Train::kTypes
                   ? fitBytes(J_String::fromUtf8(Train::m_sSpecName[k]), 8) + fund(Train::getPrice(k), 11)
                   : J_String();
        const bool hi = r == m_iBuyTrainC;
        it.fc = hi ? 0x000000 : kWhite;
        it.bc = hi ? kWhite : 0x000000;
    }
}

void MainCanvas::putBuyTrainPrm() {
    // The selection is scroll offset plus cursor row, clamped because the list can show rows
    // beyond the last type.
    const int32_t t = std::clamp<int32_t>(m_iBuyTrainS + m_iBuyTrainC, 0, Train::kTypes - 1);
    const int32_t c = Train::m_BuyColor[t] & 0xFFFFFF;
    // m_iBuyTrainCom counts from zero, so 0 means one car.
    const int32_t cars = m_iBuyTrainCom + 1;
    PanelWnd& w = panel(m_iWndBuyTrainPrm);
    auto arrow = [](bool can) { return can ? kWhite : kGrey; };
    // An arrow turns grey when its value cannot move further that way; here the limits are 1 and
    // getMaxCompose().
    w.setFC(12, arrow(cars > 1));
    w.setFC(13, arrow(cars < getMaxCompose()));
    w.set(7, num(cars, 2, ' '));
    for (int32_t k = 0; k < 3; ++k) {
        // k = 0, 1, 2 takes red, green and blue. For 0xFF8000 the texts are FF, 80 and 00; the
        // right arrow of red and the left arrow of blue are grey.
        const int32_t v = (c >> (16 - 8 * k)) & 0xFF;
        w.setFC(14 + 2 * k, arrow(v > 0));
        w.setFC(15 + 2 * k, arrow(v < 255));
        w.set(8 + k, hex2(v));
    }
    // The cost label and the amount are drawn in the chosen colour, so they serve as its preview.
    w.setFC(6, c | kUnderline);
    w.set(11, fund(Train::getPrice(t) * cars, 13));
    w.setFC(11, c | kUnderline);
}
