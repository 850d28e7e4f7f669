// The panels over the map: their texts, colours and places, painted into
// the memory surface from small games built with the player's acts.
#include "game/GameFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "land/Map.h"
#include "passengers/Destination.h"
#include "passengers/Transfer.h"
#include "passengers/Traveler.h"
#include "stations/FoBuild.h"
#include "stations/Form.h"
#include "stations/Station.h"
#include "trains/Train.h"
#include "view2d/Graphics.h"

namespace {

// Draws like the memory surface and remembers every text it is given.
class Recorder : public Graphics {
  public:
    // A text as it reached the surface: decoded to UTF-8 for comparison, with the colour current
    // at that moment. That colour is already in device order, so compare it through device().
    struct Text {
        std::string utf8;
        int32_t x, y, color;
    };
    std::vector<Text> texts;
    // Records first, then lets the real surface draw, so one paint can be checked both by its
    // texts and by its pixels. The byte run comes with a length, so the string is built from both
    // and does not count on a terminator.
    void drawString(const int8_t* b, int32_t n, int32_t x, int32_t y) override {
        texts.push_back(
            {J_String(std::string(reinterpret_cast<const char*>(b), static_cast<size_t>(n)).c_str()).toUtf8(),
             x, y, m_iColor});
        Graphics::drawString(b, n, x, y);
    }
};

// Turns 0xRRGGBB, as the panels state their colours, into the value the surface stores. The
// shifted parts need no masking because getColorOfRGB keeps just the low byte of each argument.
int32_t device(int32_t rgb) {
    return Graphics::getColorOfRGB(rgb >> 16, rgb >> 8, rgb);
}

class Panels : public GameFixture {
  protected:
    // Height comes before width here because _wm_size takes them in that order.
    static constexpr int32_t kH = 432, kW = 768;
    Recorder g;

    // The base set-up comes first since it prepares the game that the next lines alter. Clearing
    // the message and the declutter level leaves a screen on which a test sees the panels it
    // switches on itself.
    void SetUp() override {
        GameFixture::SetUp();
        mc.clearMsg();
        mc.m_iPutChar = 0;
    }
    // Paints one whole frame. The recorded texts are dropped first, so find() answers for this
    // frame alone, and every pointer that an earlier find() returned is invalid from here on.
    void paint() {
        g.texts.clear();
        g._wm_size(kH, kW);
        g.lock();
        mc.paintScreen(g);
        g.unlock(true);
    }
    int32_t f() { return mc.getFontSize(); }
    // Panel measures are twelfths of the font height. Multiplying before dividing keeps the
    // rounding to a single step: with a 28 pixel font u(1) is 2 but u(13) is 30, not 26.
    int32_t u(int32_t n) { return n * f() / 12; }
    // The last drawing of text s (the text itself follows its shadows).
    const Recorder::Text* find(const std::string& s) const {
        // Searches from the end because a shadow is the same string drawn earlier in another
        // colour; a forward search would return the shadow's colour and its shifted place. The
        // match is on the whole text, padding included.
        for (auto it = g.texts.rbegin(); it != g.texts.rend(); ++it)
            if (it->utf8 == s) return &*it;
        return nullptr;
    }
    // Reads what a panel item holds, whether or not it was drawn. Pair it with find() where a test
    // must also know that the text reached the screen.
    std::string text(int32_t iWnd, int32_t i) { return mc.panel(iWnd).text(i).toUtf8(); }

    // A straight line of ground track along row `row` from column c0 to c1,
    // and train number `num` bought with `cars` cars and, when `place`,
    // put on it.
    int32_t trainOnLine(int32_t num, int32_t cars, bool place, int32_t row = 20, int32_t c0 = 10,
                        int32_t c1 = 60) {
        // Track and cursor positions are in world units, so a row or column number is multiplied
        // by the mesh size.
        const int32_t ms = mc.m_swa[swa::meshSize], z = Map::kDefaultHeight;
        // Track is laid while there is no train yet, so a second call adds a train to the existing
        // line and ignores a different row or columns. EXPECT is used throughout because ASSERT
        // cannot stand in a function that returns a value.
        if (Train::count() == 0) {
            const auto r = mc.layTrack(MainCanvas::TrackTool::Ground, z, row * ms, c0 * ms, z, row * ms,
                                       c1 * ms, 0, 11, true);
            EXPECT_EQ(r.outcome, MainCanvas::TrackOutcome::Built);
        }
        EXPECT_TRUE(mc.buyTrain_main(3, cars, num));
        // The number a player sees and the index into the Train arrays are different things;
        // callers get the index.
        const int32_t ti = Train::toIndex(num);
        if (place) {
            // placeTrain takes its spot from the cursor. With the default columns that is (10 +
            // 60) / 2 = 35, the middle of the line, far from both ends.
            mc.m_sdwa[sdwa::cursorZ] = z;
            mc.m_sdwa[sdwa::cursorRY] = row * ms;
            mc.m_sdwa[sdwa::cursorRX] = (c0 + c1) / 2 * ms;
            EXPECT_TRUE(mc.placeTrain(ti, 0, 1));
        }
        return ti;
    }
};

TEST_F(Panels, FundPanelRowsLabelsAndRedNegatives) {
    // The period selects the wording, day, month or term, in both the profit and the expense
    // label. The trailing spaces are part of the expected text.
    const struct {
        int8_t period;
        int64_t cash;
        const char* label4;
        const char* label10;
    } cases[] = {
        {0, -1234567, "前日利益           ", "本日費用           "},
        {1, 1500, "前月利益           ", "今月費用           "},
        {2, -5, "前期利益           ", "今期費用           "},
    };
    mc.m_sba[sba::bottomPanel] = 3;
    for (const auto& c : cases) {
        SCOPED_TRACE(int{c.period});
        mc.m_sba[sba::balancePeriod] = c.period;
        mc.setFund(c.cash);
        paint();
        EXPECT_EQ(text(mc.m_iWndFund, 4), c.label4);
        EXPECT_EQ(text(mc.m_iWndFund, 10), c.label10);
        EXPECT_EQ(mc.panel(mc.m_iWndFund).text(1).byteLength(), 14);
        J_String want;
        // The expected amount comes from the same formatter the panel uses, so the checks below
        // are about place and colour, not about how digits are grouped.
        MainCanvas::LongToFundString(want, c.cash, 14);
        const Recorder::Text* t = find(want.toUtf8());
        ASSERT_NE(t, nullptr);
        const int32_t red = c.cash < 0 ? 0xFF3333 : 0xFFFFFF;
        EXPECT_EQ(t->color, device(red));
        // The panel's top is three steps up; cash is its first row, the
        // amount after the five-byte label column, underlined in its colour.
        const int32_t top = kH - (f() * 13 / 6) * 3;
        EXPECT_EQ(t->y, top + u(1));
        // A byte is half a font height wide, 6 units, so the five label bytes take 30 units and 2
        // more complete the 32.
        EXPECT_EQ(t->x, u(32));
        // Samples the underline near the foot of the text cell, one pixel in from its left end.
        EXPECT_EQ(g.getPixel(u(32) + 1, top + u(1) + f() - 2), device(red));
    }
}

TEST_F(Panels, FundPanelLevelDecidesItsRowsAndTop) {
    // Levels 1 to 3 show that many steps of two rows each; 4 still shows one step and 6 shows two.
    // Declutter level 2 hides the panel even at level 3.
    const struct {
        int8_t bits;
        int32_t putChar;
        int32_t rows; // 0: not drawn
    } cases[] = {{0, 0, 0}, {1, 0, 2}, {2, 0, 4}, {3, 0, 6}, {4, 0, 2}, {6, 0, 4}, {3, 2, 0}};
    // One label from the second row of each step. The wording for today relies on the balance
    // period still being 0, as this test does not set it.
    const char* const rowLabel[3] = {"資産", "本日利益           ", "本日費用           "};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << int{c.bits} << " declutter " << c.putChar);
        mc.m_sba[sba::bottomPanel] = c.bits;
        mc.m_iPutChar = c.putChar;
        paint();
        for (int32_t k = 0; k < 3; ++k) {
            // Step k fills rows 2k + 1 and 2k + 2. With 4 rows the labels for k = 0 and 1 must
            // appear and the one for k = 2 must not.
            const bool shown = c.rows >= 2 * (k + 1);
            const Recorder::Text* t = find(rowLabel[k]);
            EXPECT_EQ(t != nullptr, shown) << rowLabel[k];
            // The last row shown sits on the bottom edge of the window.
            if (shown && c.rows == 2 * (k + 1)) {
                // A row is 13 units high and its text starts 1 unit down, so going back 1 and
                // forward 13 from the text reaches the row's lower edge.
                EXPECT_EQ(t->y + u(13) - u(1), kH) << rowLabel[k];
            }
        }
    }
}

TEST_F(Panels, CostWindowTextsAndPlaceAboveTheFundPanel) {
    // The amount is right-aligned in 14 columns with a minus sign after it; -1 stands for a cost
    // that cannot be given and prints as stars.
    const struct {
        int64_t n;
        const char* text;
    } cases[] = {{-1, " *,***,***,***-"},
                 {1500, "         1,500-"},
                 {0, "             0-"},
                 {1234567890, " 1,234,567,890-"}};
    for (const auto& c : cases) {
        mc.setWndCost(c.n);
        EXPECT_EQ(text(mc.m_iWndCost, 1), c.text) << c.n;
    }
    mc.m_bCCost = true;
    mc.setWndCost(0);
    for (int8_t level : {0, 2}) {
        mc.m_sba[sba::bottomPanel] = level;
        paint();
        const Recorder::Text* t = find("             0-");
        ASSERT_NE(t, nullptr);
        // The window takes the step directly above the fund panel: at level 0 it starts one step
        // from the bottom, at level 2 three steps. The extra u(1) is the text's margin inside its
        // row.
        EXPECT_EQ(t->y, kH - (f() * 13 / 6) * (level + 1) + u(1)) << int{level};
    }
}

// Follows a term's close from the figures to the panels. Fares of 300,000 less expenses of 800,000
// leave -500,000, so nothing is due on income; property tax is 1.4% of the assets, 140,000.
TEST_F(Panels, TermEndPanelsShowTheFiguresOfTheClose) {
    // Assets of 10,000,000 and a loss: property tax only.
    mc.m_la[la::trainsBookMonthEnd] = 6000000;
    mc.m_la[la::stationsBookMonthEnd] = 4000000;
    mc.m_la[la::termFares] = 300000;
    mc.m_la[la::termExpenses] = 800000;
    // The running asset totals equal the month-end ones, so the tax base is still 10,000,000 when
    // putAccount() works on current figures further down.
    mc.m_lAssetsT = 6000000;
    mc.m_la[la::stationsBook] = 4000000;
    mc.rolloverMonth(3);
    ASSERT_EQ(mc.m_bCStatus, 1);
    EXPECT_EQ(mc.m_la[la::termFares], 0); // the close cleared the figures the panels show
    // The close opened the status panels; the account panel is switched on by hand so that one
    // paint draws both sets.
    mc.m_bAccount = 1;
    paint();
    const struct {
        int32_t wnd, item;
        const char* text;
        int32_t color;
    } cases[] = {
        {mc.m_iWndAssets, 1, "      6,000,000", 0xFFFFFF}, {mc.m_iWndAssets, 3, "  4,000,000", 0xFFFFFF},
        {mc.m_iWndAssets, 9, "     10,000,000", 0xFFFFFF}, {mc.m_iWndIncome, 1, "        300,000", 0xFFFFFF},
        {mc.m_iWndIncome, 5, "       -500,000", 0xFF3333}, {mc.m_iWndAccount, 1, "10,000,000", 0xFFFFFF},
        {mc.m_iWndAccount, 3, "   140,000", 0xFFFFFF},     {mc.m_iWndAccount, 5, "0", 0xFFFFFF},
        {mc.m_iWndAccount, 7, "         0", 0xFFFFFF},     {mc.m_iWndAccount, 9, "       140,000", 0xFFFFFF},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text(c.wnd, c.item), c.text) << c.wnd << ":" << c.item;
        // The padding tells equal amounts apart: item 5 of the account is a bare "0" while item 7
        // is a zero padded to ten columns.
        const Recorder::Text* t = find(c.text);
        ASSERT_NE(t, nullptr) << c.text;
        EXPECT_EQ(t->color, device(c.color)) << c.text;
    }
    EXPECT_EQ(mc.m_la[la::tax], 140000);
    // The amounts of the assets column end together, whatever their width.
    const Recorder::Text* fleet = find("      6,000,000");
    const Recorder::Text* stations = find("  4,000,000");
    // Right edge is start plus bytes times half a font height. The fleet amount has 15 bytes and
    // the stations amount 11, so the fleet text must start four half-heights further left.
    EXPECT_EQ(fleet->x + 15 * f() / 2, stations->x + 11 * f() / 2);
    // The tax panel's background and frame.
    const Recorder::Text* label = find("固定資産税");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(g.getPixel(label->x - 2, label->y), device(0x444444));
    // The text is inset by u(4) from the panel's left edge, so this pixel lies just inside the
    // frame, while the one tested above lies between frame and text.
    EXPECT_EQ(g.getPixel(label->x - u(4) + 1, label->y), device(0xFFFF99));

    // Opened from the menu the panels read the figures of now.
    mc.m_bCStatus = mc.m_bAccount = 0;
    mc.m_iAccountWait = 0;
    // The close zeroed the term's figures, so these fares alone make the new profit, 1,000.
    mc.m_la[la::termFares] = 1000;
    EXPECT_EQ(mc.putStatus(), 1000);
    // Property tax on the unchanged assets, 140,000, plus 40% of the 1,000 profit, 400.
    EXPECT_EQ(mc.putAccount(), 140000 + 400);
    EXPECT_EQ(text(mc.m_iWndIncome, 5), "          1,000");
    mc.openStatusPanel();
    paint();
    ASSERT_NE(find("          1,000"), nullptr);
    EXPECT_EQ(find("          1,000")->color, device(0xFFFFFF));
}

TEST_F(Panels, TrainBarDepartureLoadIncomeAndSpeed) {
    const int32_t ti = trainOnLine(7, 2, true);
    mc.m_iTrainIdx = ti;
    mc.m_la[la::clock] = (int64_t{10} * 3600 + 15 * 60 + 30) * 1000; // 10:15:30
    Train::m_SP[ti] = -90000;                                        // 90 s left to stand
    // The bar shows income in units of 300,000: -900,000 reads -3, and the 600,000 set further
    // down reads 2.
    Train::m_IncomeD[ti] = -3 * 300000;
    // The balance period also decides which income the bar reads: the day's at 0, the month's at
    // 1.
    mc.m_sba[sba::balancePeriod] = 0;
    paint();
    EXPECT_EQ(text(mc.m_iWndTrainState, 0), "007");
    // The departure is the clock plus the standing time left: 10:15:30 and 90 seconds give 10:17.
    EXPECT_EQ(text(mc.m_iWndTrainState, 1), "10:17発");
    EXPECT_EQ(text(mc.m_iWndTrainState, 2), "       -3");
    EXPECT_EQ(text(mc.m_iWndTrainState, 3), Train::getName(ti, 18).toUtf8());
    EXPECT_EQ(text(mc.m_iWndTrainStateB, 1), "  0");
    ASSERT_NE(find("       -3"), nullptr);
    // A negative income here is pure red, not the lighter 0xFF3333 of the fund panel.
    EXPECT_EQ(find("       -3")->color, device(0xFF0000));
    EXPECT_EQ(find(text(mc.m_iWndTrainState, 3))->color, device(0xCCFFFF));
    // The train's colour fills the bottom quarter of the bar only.
    const int32_t barH = u(18);
    // Three quarters plus an eighth of the height is the middle of the bottom quarter; the next
    // check samples a quarter of the way down, where the bar stays black.
    EXPECT_EQ(g.getPixel(u(200), 3 * barH / 4 + barH / 8), device(Train::m_Clr[ti]));
    EXPECT_EQ(g.getPixel(u(200), barH / 4), device(0x000000));

    // A positive m_SP is a speed and a negative one the time left to stand. Divided by m_timesc it
    // gives tenths of a km/h, which the box splits into whole part, point and last digit.
    Train::m_SP[ti] = 1234 * Train::m_timesc; // 123.4 km/h
    Train::m_IncomeM[ti] = 600000;
    mc.m_sba[sba::balancePeriod] = 1;
    paint();
    EXPECT_EQ(text(mc.m_iWndTrainStateB, 1), "123");
    EXPECT_EQ(text(mc.m_iWndTrainStateB, 2), ".");
    EXPECT_EQ(text(mc.m_iWndTrainStateB, 3), "4");
    EXPECT_EQ(text(mc.m_iWndTrainState, 1), "試運転"); // a new train runs on test
    EXPECT_EQ(text(mc.m_iWndTrainState, 2), "        2");
    // The speed box sits just above the bottom panel.
    mc.m_sba[sba::bottomPanel] = 2;
    paint();
    const Recorder::Text* v = find("123");
    ASSERT_NE(v, nullptr);
    // Two steps of the fund panel at 13/6 of the font height each, plus 6/6, one font height for
    // the box itself.
    EXPECT_EQ(v->y, kH - f() * (13 * 2 + 6) / 6);
    // Nothing of the train at declutter level 2.
    mc.m_iPutChar = 2;
    paint();
    EXPECT_EQ(find("123"), nullptr);
    EXPECT_EQ(find("007"), nullptr);
}

TEST_F(Panels, TrainListRowsByNumber) {
    const int32_t placed = trainOnLine(0, 2, true);
    // Number 1 is left unused on purpose, so the list has a placed train, a gap and an unplaced
    // train in its first three rows.
    trainOnLine(2, 1, false);
    Train::setName(placed, J_String("Express"));
    mc.createTrainList();
    mc.m_bTrain = 1;
    mc.m_iTrainS = 0;
    mc.m_iTrainC = 1;
    paint();
    const int32_t cols = mc.m_iTrainListCols;
    // The expected rows cast cols - 16 to an unsigned size; a smaller value would wrap round to a
    // huge one.
    ASSERT_GT(cols, 16);
    const std::vector<int32_t> p = Train::getRZYX(placed);
    ASSERT_EQ(p.size(), 3u);
    const int32_t ms = mc.m_swa[swa::meshSize];
    char head[16];
    // The column is printed before the row, hence p[2] before p[1].
    std::snprintf(head, sizeof head, "(%4d,%4d)", p[2] / ms, p[1] / ms);
    // Each row starts with 16 bytes and gives the rest to the name. For a placed train that is 4
    // for the number and its space, 11 for the position and 1 space; the Japanese words of the
    // third row count two bytes a character.
    const std::string rows[3] = {
        std::string("000 ") + head + " " + Train::getName(placed, cols - 16).toUtf8(),
        "001  ---------  " + std::string(static_cast<size_t>(cols - 16), ' '),
        "002   未配置    " + Train::getName(Train::toIndex(2), cols - 16).toUtf8(),
    };
    for (int32_t r = 0; r < 3; ++r) {
        EXPECT_EQ(text(mc.m_iWndTrainList, r), rows[r]) << r;
        EXPECT_EQ(mc.panel(mc.m_iWndTrainList).text(r).byteLength(), cols) << r;
    }
    // The highlighted row is black on white.
    ASSERT_NE(find(rows[1]), nullptr);
    EXPECT_EQ(find(rows[1])->color, device(0x000000));
    EXPECT_EQ(find(rows[0])->color, device(0xFFFFFF));
    // Scrolled by ten the first row is number 10.
    mc.m_iTrainS = 10;
    paint();
    // The list runs over all numbers, not just owned trains, so row 10 exists with dashes. The
    // part compared is plain ASCII, so cutting UTF-8 by bytes splits no character.
    EXPECT_EQ(text(mc.m_iWndTrainList, 0).substr(0, 15), "010  --------- ");
}

TEST_F(Panels, PurchaseWindowsArrowsAndCost) {
    const struct {
        int32_t com;    // cars - 1
        int32_t colour; // of the type
        // Four pairs, lower then raise, for the cars, red, green and blue. An arrow is grey when
        // its value is at that limit: 0x00FF80 with one car greys lower cars, lower red and raise
        // green, and neither arrow of blue.
        int32_t greyArrows[8];
        const char* cars;
    } cases[] = {
        {0, 0x00FF80, {1, 0, 1, 0, 0, 1, 0, 0}, " 1"},
        {98, 0xFF0001, {0, 1, 0, 1, 1, 0, 0, 0}, "99"},
    };
    mc.m_bBuyTrainList = mc.m_bBuyTrainPrm = 1;
    mc.m_iBuyTrainS = 0;
    mc.m_iBuyTrainC = 2;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.com);
        mc.m_iBuyTrainCom = c.com;
        // The colour belongs to train type 2, the one m_iBuyTrainC selects above; the arrows, the
        // hex digits and the cost's colour follow from it.
        Train::m_BuyColor[2] = c.colour;
        paint();
        const MainCanvas::PanelWnd& w = mc.panel(mc.m_iWndBuyTrainPrm);
        // Items 12 to 19 are the arrows. Their fc field holds plain RGB, so it is compared without
        // device().
        for (int32_t a = 0; a < 8; ++a)
            EXPECT_EQ(w.items[static_cast<size_t>(12 + a)].fc, c.greyArrows[a] ? 0x666666 : 0xFFFFFF) << a;
        EXPECT_EQ(text(mc.m_iWndBuyTrainPrm, 7), c.cars);
        J_String cost;
        // The price is per car and m_iBuyTrainCom is one less than the number of cars, hence the +
        // 1.
        MainCanvas::LongToFundString(cost, Train::getPrice(2) * (c.com + 1), 13);
        EXPECT_EQ(text(mc.m_iWndBuyTrainPrm, 11), cost.toUtf8());
        ASSERT_NE(find(cost.toUtf8()), nullptr);
        EXPECT_EQ(find(cost.toUtf8())->color, device(c.colour));
    }
    // The last case left 0xFF0001 in place, so red reads FF and blue 01.
    EXPECT_EQ(text(mc.m_iWndBuyTrainPrm, 8), "FF");
    EXPECT_EQ(text(mc.m_iWndBuyTrainPrm, 10), "01");
    // The list: name padded to 8 bytes, price in 11 columns; row 2 highlighted.
    J_String price;
    MainCanvas::LongToFundString(price, Train::getPrice(0), 11);
    const std::string first = text(mc.m_iWndBuyTrainList, 0);
    EXPECT_EQ(mc.panel(mc.m_iWndBuyTrainList).text(0).byteLength(), 19);
    // Taken from the end, since the name may use several UTF-8 bytes per character while the price
    // is ASCII and has a known length.
    EXPECT_EQ(first.substr(first.size() - 11), price.toUtf8());
    EXPECT_EQ(find(text(mc.m_iWndBuyTrainList, 2))->color, device(0x000000));
}

TEST_F(Panels, SystemPanelCountsAndDataSize) {
    trainOnLine(0, 3, true);
    // 6120 bytes: the panel shows whole kilobytes rounded down, so 5 and not 6.
    mc.m_iFileSize = 5 * 1024 + 1000;
    mc.openSystemPanel();
    paint();
    EXPECT_EQ(text(mc.m_iWndSystem, 1), "    1"); // trains
    EXPECT_EQ(text(mc.m_iWndSystem, 3), "    3"); // cars
    EXPECT_EQ(text(mc.m_iWndSystem, 0), "編成");
    EXPECT_EQ(text(mc.m_iWndSystem, 4), "ﾚｰﾙ");
    EXPECT_EQ(mc.panel(mc.m_iWndSystem).text(4).byteLength(), 3); // half-width kana: a byte each
    EXPECT_EQ(text(mc.m_iWndSystem, 29), "      5");
    ASSERT_NE(find("KB"), nullptr);
    ASSERT_NE(find("ﾃﾞｰﾀｻｲｽﾞ"), nullptr);
    // Left and right columns of one row share the row.
    EXPECT_EQ(find("編成")->y, find("旅人")->y);
    EXPECT_LT(find("編成")->x, find("旅人")->x);
}

TEST_F(Panels, WaitingLinesAndMessageLine) {
    const J_String name = J_String::lit("駅");
    // A space parts the number from the name up to four digits; a five-digit number uses that
    // column itself.
    EXPECT_EQ(MainCanvas::waitingLine(12345, name).toUtf8(), "12345駅");
    EXPECT_EQ(MainCanvas::waitingLine(9999, name).toUtf8(), "9999 駅");
    EXPECT_EQ(MainCanvas::waitingLine(7, name).toUtf8(), "7 駅");

    mc.putMsg("資金が足りません", -1);
    paint();
    const Recorder::Text* t = find("資金が足りません");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->color, device(0xFFFFFF));
    // Centred, on dark green.
    const int32_t width = f() * 16 / 2;
    // The eight full-width characters are 16 bytes of half a font height each. The tolerance of
    // one unit and a pixel absorbs the rounding in the centring.
    EXPECT_NEAR(t->x + width / 2, kW / 2, f() / 12 + 1);
    EXPECT_EQ(g.getPixel(t->x - 2, t->y + 1), device(0x3300));
}

TEST_F(Panels, LandRectangleOutlinesTakenMeshesAndPricesThem) {
    mc.m_sba[sba::viewMode] = 1;
    mc.m_bCursorM = 1;
    mc.m_iFT = 100;
    // The first corner is row 30, column 40 and the cursor is the opposite one at 31, 42, so the
    // rectangle covers two rows of three meshes.
    mc.m_iFY = 30;
    mc.m_iFX = 40;
    mc.m_swa[swa::cursorY] = 31;
    mc.m_swa[swa::cursorX] = 42;
    mc.m_sdwa[sdwa::centreRY] = 31 * mc.m_swa[swa::meshSize]; // the view centred on the rectangle
    mc.m_sdwa[sdwa::centreRX] = 41 * mc.m_swa[swa::meshSize];
    // The list is flat pairs of row and column, one pair for each of the six meshes.
    const int64_t price = mc.getCostBuyGround({30, 40, 30, 41, 30, 42, 31, 40, 31, 41, 31, 42});
    paint();
    J_String want;
    MainCanvas::LongToFundString(want, price, 14);
    EXPECT_EQ(text(mc.m_iWndCost, 1), want.toUtf8() + "-");
    // Every taken mesh is outlined in grey where the map draws it.
    const int32_t b = mc.m_iBlockSize;
    for (const auto& m : {std::pair{30, 40}, std::pair{31, 42}}) {
        // getSYfromMY counts up from the bottom while the surface counts down from the top, hence
        // the subtraction from kH. Taking off b as well moves from the mesh's lower edge to its
        // upper one.
        const int32_t sx = mc.getSXfromMX(m.second) + 1, sy = kH - mc.getSYfromMY(m.first) - 1 - b;
        // The mesh must lie wholly inside the surface before its corners can be sampled.
        ASSERT_TRUE(sx >= 0 && sy >= 0 && sx + b < kW && sy + b < kH);
        EXPECT_EQ(g.getPixel(sx, sy), device(0x666666)) << m.first << "," << m.second;
        EXPECT_EQ(g.getPixel(sx + b - 1, sy + b - 1), device(0x666666));
    }
    // The preview changed no land.
    EXPECT_NE(mc.getMapTyp(30, 41), Map::kCompanyLand);
}

// Two stations on the line of row 20: a building beside each end and a
// four-mesh platform there.
struct TwoStations {
    // Platform and station index for each end; -1 until built.
    int32_t fo[2] = {-1, -1};
    int32_t st[2] = {-1, -1};
};

// Needs the track of row 20 first, so call trainOnLine() before it, with its default row and
// columns.
TwoStations buildTwoStations(MainCanvas& mc) {
    TwoStations t;
    const int32_t ms = mc.m_swa[swa::meshSize], z = Map::kDefaultHeight;
    // First and last platform column at each end. The building goes on row 21, two columns in,
    // which is column 12 or 58, beside the middle of its platform.
    const int32_t cols[2][2] = {{10, 14}, {56, 60}};
    for (int32_t k = 0; k < 2; ++k) {
        EXPECT_TRUE(mc.buildStation(21, cols[k][0] + 2).done);
        const auto r = mc.buildForm(false, z, 20 * ms, cols[k][0] * ms, 20 * ms, cols[k][1] * ms);
        EXPECT_TRUE(r.done) << r.msg.toUtf8();
        // The result holds an FoBuild index, not a platform: the platform is looked up from it and
        // the station from the platform.
        t.fo[k] = FoBuild::getFo(r.index);
        t.st[k] = Form::getSt(t.fo[k]);
    }
    return t;
}

TEST_F(Panels, StationAndPlatformSideWindows) {
    trainOnLine(0, 1, false);
    const TwoStations t = buildTwoStations(mc);
    ASSERT_TRUE(Station::isValid(t.st[0]));
    // With one station for both platforms, the later check of the platform window's station name
    // could not tell right from wrong.
    ASSERT_NE(t.st[0], t.st[1]);
    const int32_t ms = mc.m_swa[swa::meshSize], si = t.st[0];
    Station::m_PLM[si] = 1234567;
    Station::m_PTM[si] = 12;
    mc.m_sdwa[sdwa::cursorRY] = 21 * ms + ms / 2; // the cursor on the first building
    mc.m_sdwa[sdwa::cursorRX] = 12 * ms + ms / 2;
    ASSERT_EQ(mc.searchStationIndex(), si);
    mc.m_bStation = 1;
    // The page is reached both ways, by this index and by the cursor, so both must point to the
    // same station.
    mc.m_iIdx = si;
    paint();
    J_String value;
    MainCanvas::LongToFundString(value, Station::getValue(si, mc.getYM()), 10);
    const struct {
        int32_t item;
        std::string text;
    } page[] = {{0, "先月乗降"},
                {1, "1,234,567"},
                {3, "       12"},
                {5, MainCanvas::getStringYM(Station::getGYM(si)).toUtf8()},
                {7, value.toUtf8()}};
    for (const auto& c : page) {
        EXPECT_EQ(text(mc.m_iWndStationState, c.item), c.text) << c.item;
        EXPECT_NE(find(c.text), nullptr) << c.text;
    }
    const Recorder::Text* name = find(Station::getName(si).toUtf8());
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->color, device(0x000000)); // black on white at the right edge
    EXPECT_EQ(g.getPixel(name->x - 2, name->y), device(0xFFFFFF));
    // The name starts u(4) inside its window, so stepping back by that and adding the window's
    // width must land on the right edge.
    EXPECT_EQ(name->x - u(4) + mc.panelWidth(mc.m_iWndStationName), kW);
    // The waiting page: nobody waits, eight blank lines.
    mc.m_iStationPage = 1;
    paint();
    for (int32_t r = 0; r < 8; ++r)
        EXPECT_EQ(text(mc.m_iWndStationWait, r), "") << r;
    EXPECT_EQ(find("先月乗降"), nullptr);

    // The platform window: its station's name, track number and length.
    mc.m_bStation = 0;
    mc.m_bFormCmd = 1;
    // The same index field now holds a platform, not a station, which is why the station window is
    // switched off first.
    mc.m_iIdx = t.fo[1];
    paint();
    EXPECT_EQ(text(mc.m_iWndStationNameS, 0), Station::getName(t.st[1]).toUtf8());
    EXPECT_EQ(text(mc.m_iWndFormState, 0), std::to_string(Form::m_no[t.fo[1]]) + "番線");
    const int32_t len = Form::getLength(t.fo[1]);
    char want[16];
    // Lengths are kept in tenths of a metre: 1234 would read " 123.4m".
    std::snprintf(want, sizeof want, "%4d.%dm", len / 10, len % 10);
    EXPECT_EQ(text(mc.m_iWndFormState, 1), want);
    // Its assets page reads the same platform.
    mc.m_bFormAssets = 1;
    // Column 58 is the middle of the second platform, which runs from 56 to 60 on row 20.
    mc.m_sdwa[sdwa::cursorRY] = 20 * ms;
    mc.m_sdwa[sdwa::cursorRX] = 58 * ms;
    ASSERT_EQ(mc.searchFormIndex(), t.fo[1]);
    paint();
    EXPECT_EQ(text(mc.m_iWndFormAssets, 1), MainCanvas::getStringYM(Form::getGYM(t.fo[1])).toUtf8());
    MainCanvas::LongToFundString(value, Form::getValue(t.fo[1], mc.getYM()), 10);
    EXPECT_EQ(text(mc.m_iWndFormAssets, 3), value.toUtf8());
}

TEST_F(Panels, TimetableLinesOfTheSelectedTrain) {
    const int32_t ti = trainOnLine(0, 1, true);
    const TwoStations t = buildTwoStations(mc);
    const std::string a = Station::getName(t.st[0]).toUtf8(), b = Station::getName(t.st[1]).toUtf8();
    // A closed record of two stops: A (leaves 30 s after arriving), B.
    const size_t e0 = static_cast<size_t>(ti) * Train::kDia;
    const int32_t h = 3600000, m = 60000;
    // Each row is platform, arrival and departure in milliseconds of the day. The third returns to
    // A at its first arrival time, which closes the round, and the last marks the end of the
    // record.
    const int32_t rec[4][3] = {{t.fo[0], 9 * h, 9 * h + 30000},
                               {t.fo[1], 9 * h + 30 * m, 9 * h + 40 * m},
                               {t.fo[0], 9 * h, -1},
                               {-1, -2, -1}};
    for (size_t e = 0; e < 4; ++e) {
        Train::m_aDiaFo[e0 + e] = static_cast<int16_t>(rec[e][0]);
        Train::m_aDiaAr[e0 + e] = rec[e][1];
        Train::m_aDiaLe[e0 + e] = rec[e][2];
    }
    // Entry 1 is the stop at B, which makes its arrival the current line.
    Train::m_DiaIdx[ti] = 1;
    Train::m_SP[ti] = -60000; // standing at B
    Train::m_NP[ti] = 0;
    Train::m_NF[ti] = static_cast<int16_t>(t.fo[1]);
    // The closed record takes the train out of its test run; otherwise the bar would show the test
    // label in place of a departure time.
    ASSERT_FALSE(Train::isTestRun(ti));
    mc.m_iTrainIdx = ti;
    mc.m_sba[sba::showTimetable] = 1;
    mc.m_la[la::clock] = int64_t{9} * h + 35 * m;
    paint();
    // From the stop before the current one; A's arrival lies within a
    // minute of its departure and is left out; the current line is yellow.
    const struct {
        std::string line;
        int32_t color;
    } lines[] = {{a + " 09:00発", 0xFFFFFF}, {b + " 09:30着", 0xFFFF00}, {b + " 09:40発", 0xFFFFFF}};
    // Lines are set in the small font, 13/12 of its height apart, below a gap of one and a half
    // standard heights plus one small one.
    const int32_t hs = mc.getFontSizeSmall(), y0 = 3 * f() / 2 + hs;
    for (size_t i = 0; i < 3; ++i) {
        const Recorder::Text* r = find(lines[i].line);
        ASSERT_NE(r, nullptr) << lines[i].line;
        EXPECT_EQ(r->color, device(lines[i].color)) << lines[i].line;
        EXPECT_EQ(r->y, y0 + static_cast<int32_t>(i) * (13 * hs / 12));
        EXPECT_EQ(r->x + hs * J_String::fromUtf8(lines[i].line).byteLength() / 2, kW); // right-aligned
    }
    EXPECT_EQ(find(a + " 09:00着"), nullptr);
    // The station indicator names the platform the train entered.
    mc.setTrainStateC(ti, t.fo[1]);
    paint();
    // The timetable lines hold a time after the name, so an exact match on the bare name can be
    // the indicator alone.
    const Recorder::Text* ind = find(b);
    ASSERT_NE(ind, nullptr);
    EXPECT_GT(ind->x, kW / 3);
    EXPECT_LT(ind->y, kH - f() * 6 / 6);
    // The bar uses the clock and the standing time left, 9:35 plus 60 seconds, and not the 9:40 of
    // the timetable.
    EXPECT_EQ(text(mc.m_iWndTrainState, 1), "09:36発");
}

TEST_F(Panels, TravellerWindowNamesStationsOfTrainJourneysOnly) {
    trainOnLine(0, 1, false);
    const TwoStations t = buildTwoStations(mc);
    const int32_t leg = Transfer::kStationLeg;
    const int32_t walk = Transfer::add(Transfer::kWalkStation, 25, 11, 21, 12, std::vector<int32_t>{});
    // A train leg names its stations by index plus kStationLeg. Coordinates are given row first,
    // while the window prints the column first, so 25, 11 appears as (11,25).
    const int32_t ride = Transfer::add(Transfer::kTrain, 21, 12, 21, 58, t.st[0] + leg, t.st[1] + leg);
    // A road leg's route numbers run far beyond the station numbers.
    const int32_t road = Transfer::add(Transfer::kRoad, 25, 11, 30, 70, std::vector<int32_t>{20000, 20001});
    ASSERT_GE(walk, 0);
    ASSERT_GE(ride, 0);
    ASSERT_GE(road, 0);
    const struct {
        std::vector<int32_t> transfers;
        std::vector<std::string> lines;
    } cases[] = {
        {{walk, ride, walk},
         {"(11,25)", Station::getName(t.st[0]).toUtf8(), Station::getName(t.st[1]).toUtf8(), "(70,30)", "",
          "", ""}},
        {{walk, road, walk}, {"(11,25)", "(70,30)", "", "", "", "", ""}},
    };
    mc.m_bTravelerCmd = 1;
    for (const auto& c : cases) {
        const int32_t j = Destination::add(25, 11, 30, 70, c.transfers);
        ASSERT_GE(j, 0);
        mc.m_iIdx = Traveler::add(j, 0, 3);
        ASSERT_TRUE(Traveler::isValid(mc.m_iIdx));
        paint();
        // All seven lines are compared, so the second journey also proves that no station name of
        // the first is left behind.
        for (int32_t k = 0; k < 7; ++k)
            EXPECT_EQ(text(mc.m_iWndTravelerPrm, k), c.lines[static_cast<size_t>(k)]) << k;
        ASSERT_NE(find(c.lines[1]), nullptr);
        // The traveller is removed before the journey it was made from, leaving nothing that
        // refers to a removed destination.
        Traveler::remove(mc.m_iIdx);
        Destination::remove(j);
    }
}

TEST_F(Panels, DriveSpeedBoxByTimeScale) {
    // The scale is not a plain divisor: at 6 the speed reads 3.8, which fits 12340 / 32 = 385 with
    // the last digit dropped, where 12340 / 6 would read 20.5.
    const struct {
        int32_t speed;
        int8_t scale;
        const char *whole, *tenths;
    } cases[] = {{12340, 1, "123", "4"}, {12340, 6, "  3", "8"}, {0, 3, "  0", "0"}};
    mc.m_bDrive = 1;
    for (const auto& c : cases) {
        mc.m_iDriveSpeed = c.speed;
        mc.m_sba[sba::timeScale] = c.scale;
        paint();
        EXPECT_EQ(text(mc.m_iWndDriveStateA, 1), c.whole) << c.speed << "/" << int{c.scale};
        EXPECT_EQ(text(mc.m_iWndDriveStateA, 3), c.tenths);
        ASSERT_NE(find(c.whole), nullptr);
        // One font height from the bottom: the same place as the train's speed box, with no fund
        // panel below it.
        EXPECT_EQ(find(c.whole)->y, kH - f() * 6 / 6);
    }
}

TEST_F(Panels, EveryPanelPaintsInATinyWindow) {
    const int32_t ti = trainOnLine(0, 2, true);
    mc.m_iTrainIdx = ti;
    mc.m_sba[sba::bottomPanel] = 3;
    mc.m_sba[sba::showTimetable] = 1;
    mc.m_bCCost = true;
    mc.m_bStation = mc.m_bTrainCmd = mc.m_bTrain = mc.m_bBuyTrainList = mc.m_bBuyTrainPrm = 1;
    mc.m_bCStatus = mc.m_bAccount = mc.m_bCSystem = mc.m_bDrive = 1;
    mc.putMsg("x", -1);
    // Height comes first again, so 12 by 16 and then a single pixel. paint() cannot serve here
    // because it sizes the surface to kH by kW.
    for (const auto& size : {std::pair{12, 16}, std::pair{1, 1}}) {
        mc._wm_size(size.first, size.second);
        mc.initFont();
        // Run after each change of size and font, so that the list is made anew for the window
        // about to be painted.
        mc.createTrainList();
        EXPECT_GE(mc.getFontSize(), 8); // the font keeps its floor
        g.texts.clear();
        g._wm_size(size.first, size.second);
        g.lock();
        mc.paintScreen(g);
        g.unlock(true);
        // No layout is checked at these sizes; it is enough that painting comes through with every
        // switch on and still draws text.
        EXPECT_FALSE(g.texts.empty());
    }
}

TEST_F(Panels, InformationPanelsCloseWithTheNextKey) {
    for (bool system : {true, false}) {
        SCOPED_TRACE(system);
        if (system)
            mc.openSystemPanel();
        else
            mc.openStatusPanel();
        paint();
        // A text that belongs to the panel under test, used as the sign that it is open.
        const char* mark = system ? "ﾃﾞｰﾀｻｲｽﾞ" : "益金";
        ASSERT_NE(find(mark), nullptr);
        mc.runGameState(16); // no key: it stays
        paint();
        ASSERT_NE(find(mark), nullptr);
        MainCanvas::m_sbaKey[MainCanvas::kKeyConfirm] = 1;
        mc.runGameState(16);
        // The key table is static and outlives the step. A key left down would close the second
        // panel in its run that expects no key.
        MainCanvas::m_sbaKey[MainCanvas::kKeyConfirm] = 0;
        EXPECT_EQ(mc.m_bAnyKey, 0);
        paint();
        EXPECT_EQ(find(mark), nullptr);
    }
}

} // namespace
