// The day and month rollovers of the accounts, run by the calendar update at
// 00:00 of each new day and month; the March month end closes the business
// term.
#include <algorithm>

#include "game/MainCanvas.h"

namespace {
// An unset link counts as 0, so the rollovers run without it.
int32_t count(int32_t (*f)()) {
    return f ? f() : 0;
}
int64_t sum(int64_t (*f)(int32_t), int32_t ym) {
    return f ? f(ym) : 0;
}
} // namespace

// Moves the day counters to the previous-day slots before charging upkeep, so the upkeep shows in
// the new day.
void MainCanvas::rolloverDay() {
    setAccount(3, getAccount(0));
    setAccount(0, 0);
    setAccount(9, getAccount(6));
    setAccount(6, 0);
    if (m_accountLinks.resetTrainIncome) m_accountLinks.resetTrainIncome(0);

    const int64_t upkeep[3] = {int64_t{20} * count(m_accountLinks.countNoYard),
                               int64_t{2} * count(m_accountLinks.countYard),
                               int64_t{30} * count(m_accountLinks.countStBuild)};
    for (const int64_t u : upkeep) {
        addFund(-u);
        m_la[la::termExpenses] += u;
    }
}

bool MainCanvas::rolloverMonth(int32_t endedMonth) {
    // Months count on from year to year: March of year 2 gives 2 * 12 + 3 - 1 = 26.
    const int32_t ym = m_iBeforeYear * 12 + endedMonth - 1;

    // Depreciation of the month that ended.
    const int64_t dT = sum(m_accountLinks.sumTrainValue, ym) - sum(m_accountLinks.sumTrainValue, ym + 1);
    // The fall in value from this month to the next comes off the book and counts as expense; no
    // cash moves.
    m_lAssetsT -= dT;
    m_la[la::termExpenses] += dT;
    const int64_t dS = sum(m_accountLinks.sumStationValue, ym) - sum(m_accountLinks.sumStationValue, ym + 1);
    m_la[la::stationsBook] -= dS;
    m_la[la::termExpenses] += dS;

    // Month-end book values.
    m_la[la::trainsBookMonthEnd] = m_lAssetsT;
    // These month-end figures must follow the depreciation and precede the addFund calls below,
    // whose setFund judges the capital state by them.
    m_la[la::stationsBookMonthEnd] = m_la[la::stationsBook];
    m_la[la::landBookMonthEnd] = m_la[la::landBook];
    m_la[la::trackBookMonthEnd] = m_la[la::trackBook];

    setAccount(4, getAccount(1));
    setAccount(1, 0);
    setAccount(10, getAccount(7));
    setAccount(7, 0);
    if (m_accountLinks.resetTrainIncome) m_accountLinks.resetTrainIncome(1);

    // Interest on debt: 1 % a month, truncated toward zero.
    if (m_la[la::funds] < 0) {
        // A debt of 12345 costs 123, one under 100 nothing. The month counters have already moved,
        // so interest shows in the new month but still falls in the closing term.
        const int64_t i = -(m_la[la::funds] / 100);
        addFund(-i);
        m_la[la::termExpenses] += i;
    }
    if (m_accountLinks.rollStationCounts) m_accountLinks.rollStationCounts();

    bool termClosed = false;
    if (endedMonth == 3) {
        setAccount(5, getAccount(2));
        setAccount(2, 0);
        setAccount(11, getAccount(8));
        setAccount(8, 0);
        if (m_accountLinks.resetTrainIncome) m_accountLinks.resetTrainIncome(2);

        // Needs the term totals before they are cleared below.
        const int64_t p = m_la[la::termFares] - m_la[la::termExpenses];
        const int64_t assets = getAssets();
        m_laStatusAssets[0] = m_la[la::trainsBookMonthEnd];
        m_laStatusAssets[1] = m_la[la::stationsBookMonthEnd];
        m_laStatusAssets[2] = m_la[la::landBookMonthEnd];
        m_laStatusAssets[3] = m_la[la::trackBookMonthEnd];
        m_laStatusAssets[4] = assets;
        m_laStatusIncome[0] = m_la[la::termFares];
        m_laStatusIncome[1] = m_la[la::termExpenses];
        m_laStatusIncome[2] = p;

        const int64_t income = std::max<int64_t>(p, 0);
        // Assets of 100000 and a profit of 50000 give 1400 + 20000 = 21400; a loss counts as zero
        // income.
        const int64_t propertyTax = static_cast<int64_t>(static_cast<__int128>(assets) * 14 / 1000);
        const int64_t corporateTax = static_cast<int64_t>(static_cast<__int128>(income) * 4 / 10);
        // Only fixed here; the cash leaves when May ends.
        m_la[la::tax] = propertyTax + corporateTax;
        m_laAccountTax[0] = assets;
        m_laAccountTax[1] = propertyTax;
        m_laAccountTax[2] = income;
        m_laAccountTax[3] = corporateTax;
        m_laAccountTax[4] = m_la[la::tax];

        m_la[la::termFares] = 0;
        m_la[la::termExpenses] = 0;
        // The status panel first; the loop follows it with the tax panel.
        m_bCStatus = 1;
        m_bAccount = 0;
        m_iAccountWait = 20000;
        m_bRepaint = 1;
        termClosed = true;

        // Debt above the assets together with a loss over the term decides the bankruptcy. The
        // flag keeps a later setFund from lowering the state again.
        if (m_iCapitalState == 4 && p < 0) {
            m_iCapitalState = 5;
            m_sba[kPendingBankruptcy] = 1;
        }
    }
    if (endedMonth == 5) {
        // The tax shows in the expense counters of the new month but is not added to termExpenses.
        addFund(-m_la[la::tax]);
        setFund();
    }
    return termClosed;
}
