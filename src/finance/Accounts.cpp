// Cash, the account counters, book values, the capital state and land
// purchase and sale.
#include <algorithm>
#include <limits>

#include "game/MainCanvas.h"
#include "land/LandActs.h"
#include "land/Map.h"

namespace {
int32_t saturate32(int64_t v) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}
// Sums are formed in 128 bits and cut back here, so an extreme balance sticks at the limit instead
// of wrapping.
int64_t saturate64(__int128 v) {
    constexpr __int128 lo = std::numeric_limits<int64_t>::min(), hi = std::numeric_limits<int64_t>::max();
    return static_cast<int64_t>(v < lo ? lo : (v > hi ? hi : v));
}

const char* const kCapitalMsg[5] = {
    "自己資本比率30%以上", "自己資本比率30%未満", "自己資本比率20%未満",
    "自己資本比率10%未満", "債務超過！！！",
};

// The row is the balance period (day, month, term); the columns match m_laFundWnd[2] to [5].
const char* const kBalanceName[3][4] = {
    {"前日利益           ", "本日利益           ", "本日収益           ", "本日費用           "},
    {"前月利益           ", "今月利益           ", "今月収益           ", "今月費用           "},
    {"前期利益           ", "今期利益           ", "今期収益           ", "今期費用           "},
};
} // namespace

// The twelve counters are four groups of day, month and term: income from 0, previous income from
// 3, expenses from 6, previous expenses from 9. Each has a wide value and a 32-bit twin. While the
// twin equals the saturated wide value, the wide one counts: 3000000000 beside 2147483647 returns
// 3000000000. A twin changed on its own, say to 500, wins.
int64_t MainCanvas::getAccount(int32_t i) const {
    if (i < 0 || i >= 12) return 0;
    return saturate32(m_laAccount[i]) == m_sdwa[i] ? m_laAccount[i] : m_sdwa[i];
}

void MainCanvas::setAccount(int32_t i, int64_t v) {
    if (i < 0 || i >= 12) return;
    m_laAccount[i] = v;
    m_sdwa[i] = saturate32(v);
}

// Makes the 32-bit twins the truth; a wide value beyond their range is lost.
void MainCanvas::resyncAccounts() {
    for (int32_t i = 0; i < 12; ++i)
        m_laAccount[i] = m_sdwa[i];
}

void MainCanvas::resetAccounts() {
    for (int32_t i = 0; i < 12; ++i)
        setAccount(i, 0);
    m_lAssetsT = 0;
    m_sba[kPendingBankruptcy] = 0;
    m_iCapitalState = 0;
}

// Books the amount in the day, month and term counters at once, then moves the cash: -500 adds 500
// to counters 6, 7 and 8 and takes 500 from funds. The totals termFares and termExpenses are not
// touched; callers add to them separately.
void MainCanvas::addFund(int64_t l) {
    const int32_t base = l < 0 ? 6 : 0;
    // Negated in 128 bits, since the lowest int64 has no positive counterpart.
    const int64_t a = l < 0 ? saturate64(-static_cast<__int128>(l)) : l;
    for (int32_t i = base; i < base + 3; ++i)
        setAccount(i, saturate64(static_cast<__int128>(getAccount(i)) + a));
    setFund(saturate64(static_cast<__int128>(m_la[la::funds]) + l));
}

void MainCanvas::setFund(int64_t l) {
    m_la[la::funds] = l;
    setFund();
}

// Refreshes the fund window from the cash and the counters, then looks for a cleared stage and a
// changed capital state.
void MainCanvas::setFund() {
    const int32_t u = std::clamp<int32_t>(m_sba[sba::balancePeriod], 0, 2);
    const int64_t cash = m_la[la::funds], assets = getAssets();
    m_laFundWnd[0] = cash;
    m_laFundWnd[1] = assets;
    m_laFundWnd[2] = getAccount(3 + u) - getAccount(9 + u);
    m_laFundWnd[3] = getAccount(0 + u) - getAccount(6 + u);
    m_laFundWnd[4] = getAccount(0 + u);
    m_laFundWnd[5] = getAccount(6 + u);
    m_bRepaint = 1;

    // Leaving the game state keeps this from firing again on the next call. The capital state is
    // not judged in a call that clears the stage.
    if (m_iState == screen::game && m_sba[sba::stage] > 0 &&
        static_cast<__int128>(cash) + assets >= 1000000) {
        J_String msg = J_String::fromUtf8("ステージ");
        msg += static_cast<int>(m_sba[sba::stage]);
        msg += J_String::fromUtf8("クリア！");
        putMsg(msg, -1);
        m_sba[sba::bestStageCleared] = std::max(m_sba[sba::bestStageCleared], m_sba[sba::stage]);
        m_iState = screen::stageCleared;
        return;
    }

    int32_t s = getCapitalState();
    // A bankruptcy decided at a term end stands whatever the figures say
    // now, until the game loop has carried it out (5 becomes 6).
    if (m_sba[kPendingBankruptcy] != 0) s = std::max(m_iCapitalState, 5);
    if (s == m_iCapitalState) return;
    m_iCapitalState = s;
    // States 5 and up have no entry in the message table.
    if (s <= 4) putMsg(kCapitalMsg[s], 3000);
}

void MainCanvas::putBalanceName() {
    const int32_t u = std::clamp<int32_t>(m_sba[sba::balancePeriod], 0, 2);
    for (int i = 0; i < 4; ++i)
        m_saBalanceName[i] = J_String::fromUtf8(kBalanceName[u][i]);
}

// Built on the month-end figures: land bought during a month takes its price from cash at once but
// raises the assets only at the next rolloverMonth.
int64_t MainCanvas::getAssets() const {
    return saturate64(static_cast<__int128>(m_la[la::trainsBookMonthEnd]) + m_la[la::stationsBookMonthEnd] +
                      m_la[la::landBookMonthEnd] + m_la[la::trackBookMonthEnd]);
}

int32_t MainCanvas::getEquityRatio() const {
    const int64_t cash = m_la[la::funds];
    // Without debt the ratio is full, whatever the assets are.
    if (cash >= 0) return 100;
    const int64_t assets = getAssets();
    if (assets == 0) return 0;
    const __int128 r = (static_cast<__int128>(assets) + cash) * 100 / assets;
    return static_cast<int32_t>(std::clamp<__int128>(r, std::numeric_limits<int32_t>::min(), 100));
}

int32_t MainCanvas::getCapitalState() const {
    // A ratio of 30 and up gives 0, 20 to 29 gives 1, 10 to 19 gives 2 and 0 to 9 gives 3. Cash of
    // -850 against assets of 1000 is a ratio of 15, so state 2. Debt above the assets is then set
    // to 4 whatever the ratio gave.
    int32_t s = std::max(0, 3 - getEquityRatio() / 10);
    if (static_cast<__int128>(getAssets()) < -static_cast<__int128>(m_la[la::funds])) s = 4;
    return s;
}

// Assets count as cover, so a purchase may push cash below zero: cash 100 and assets 900 allow a
// cost of 1000.
bool MainCanvas::canAfford(int64_t co) const {
    return static_cast<__int128>(m_la[la::funds]) + getAssets() >= co;
}

bool MainCanvas::checkCost(int64_t co) {
    if (canAfford(co)) return true;
    putMsg("資金が足りません", 2000);
    return false;
}

void MainCanvas::buyAssetsL(int64_t l) {
    // Land swaps cash for an asset, so it goes to the land book and not to termExpenses, though
    // addFund still shows it in the expense counters.
    m_la[la::landBook] += l;
    addFund(-l);
}

// Level 3 gives 4 * 4 * 500 = 8000. The -1 for other types tells getPrice that there is no
// building to add.
int64_t MainCanvas::getConstructionCost(int32_t t) {
    int32_t level;
    if (isHouse(t))
        level = t - 24;
    else if (isOffice(t))
        level = t - 36;
    else
        return -1;
    return (int64_t{1} << (level - 1)) * (level + 1) * 500;
}

int64_t MainCanvas::getPrice(int32_t my, int32_t mx) const {
    const int32_t t = getMapTyp(my, mx);
    // Land already held is priced at 0, which buyTochi takes as nothing to pay.
    if (t == Map::kCompanyLand || t == Map::kRailway) return 0;
    const int64_t land = getLandValue_myx(my, mx);
    if (t == Map::kForest) return land + 100;
    const int64_t c = getConstructionCost(t);
    return c >= 0 ? land + c : land;
}

// am is a flat list of y, x pairs; an odd last entry is ignored.
int64_t MainCanvas::getCostBuyGround(const std::vector<int32_t>& am) const {
    int64_t sum = 0;
    for (size_t i = 0; i + 1 < am.size(); i += 2)
        sum += getPrice(am[i], am[i + 1]);
    return sum;
}

bool MainCanvas::isBuyLand(int32_t y, int32_t x) const {
    // Only open land and buildings can be bought as company land: water and
    // roads would lose their function (and the roads their crossings), land
    // over a cutting and the company's own land are already held.
    const int32_t t = getMapTyp(y, x);
    return t == Map::kVacantLot || t == Map::kRiceField || t == Map::kForest || isHouse(t) || isOffice(t);
}

std::vector<int32_t> MainCanvas::buyTochi(const std::vector<int32_t>& am, bool hori) {
    for (size_t i = 0; i + 1 < am.size(); i += 2) {
        const int32_t my = am[i], mx = am[i + 1];
        const int32_t t = getMapTyp(my, mx);
        if (t < 0 || isRoad(t)) continue;
        // Read before the type changes, because the price depends on the type and railway is
        // priced at 0.
        const int64_t price = getPrice(my, mx);
        if (isHouse(t) || isOffice(t)) removeBuildingAt(my, mx);
        setMapTyp(my, mx, hori ? Map::kCutting : Map::kRailway, -1);
        if (price != 0) {
            const int64_t v = getLandValue_myx(my, mx);
            // The land value enters the land book and the rest, such as building cost or the 100
            // for forest, becomes expense. The two parts add up to the price paid.
            m_la[la::landBook] += v;
            m_la[la::termExpenses] += price - v;
            addFund(-price);
        }
    }
    return am;
}

void MainCanvas::clearSelectRegion() {
    // Resets just the tiles noted by selectRegion instead of sweeping the whole map.
    for (size_t i = 0; i + 1 < m_iaSelectMarked.size(); i += 2) {
        const int32_t my = m_iaSelectMarked[i], mx = m_iaSelectMarked[i + 1];
        if (Map::isInside(my, mx) && Map::meshIndex(my, mx) < m_sbaSelectRegion.size())
            m_sbaSelectRegion[Map::meshIndex(my, mx)] = 0;
    }
    m_iaSelectMarked.clear();
}

// Walks the rectangle between two opposite corners, given in either order and clipped to the map.
// s picks the act: -1 totals a purchase and 2 carries it out, -2 totals a sale and -3 carries it
// out, -10 counts 20 per railway tile, -20 only collects tiles. Chosen tiles are appended to taken
// as y, x pairs, without clearing it first. It books no cash itself.
int64_t MainCanvas::selectRegion(int32_t y, int32_t x, int32_t w, int32_t v, int32_t s,
                                 std::vector<int32_t>* taken) {
    const bool mark3D = m_sba[sba::viewMode] >= 2;
    if (mark3D) clearSelectRegion();
    const int32_t y0 = std::max(0, std::min(y, w)), y1 = std::min(Map::m_my - 1, std::max(y, w));
    const int32_t x0 = std::max(0, std::min(x, v)), x1 = std::min(Map::m_mx - 1, std::max(x, v));
    int64_t cost = 0, landValue = 0;
    for (int32_t my = y0; my <= y1; ++my)
        for (int32_t mx = x0; mx <= x1; ++mx) {
            const int32_t t = getMapTyp(my, mx);
            bool take = false;
            switch (s) {
            case -1:
            case 2:
                if ((take = isBuyLand(my, mx))) {
                    // Summed before the type changes, as company land is priced at 0.
                    cost += getPrice(my, mx);
                    landValue += getLandValue_myx(my, mx);
                    if (s == 2) {
                        if (isHouse(t) || isOffice(t)) removeBuildingAt(my, mx);
                        setMapTyp(my, mx, Map::kCompanyLand);
                    }
                }
                break;
            case -2:
            case -3:
                if ((take = t == Map::kCompanyLand)) {
                    cost += getLandValue_myx(my, mx);
                    if (s == -3) setMapTyp(my, mx, Map::kVacantLot);
                }
                break;
            case -10:
                if ((take = t == Map::kRailway)) cost += 20;
                break;
            case -20:
                take = t == Map::kRiver || t == Map::kVacantLot || t == Map::kRiceField || t == Map::kForest;
                break;
            default:
                break;
            }
            if (!take) continue;
            if (taken) taken->insert(taken->end(), {my, mx});
            if (mark3D && Map::meshIndex(my, mx) < m_sbaSelectRegion.size()) {
                m_sbaSelectRegion[Map::meshIndex(my, mx)] = 1;
                m_iaSelectMarked.insert(m_iaSelectMarked.end(), {my, mx});
            }
        }
    // A carried-out purchase returns the land value without building costs. The full price has to
    // be asked with -1 beforehand.
    return s == 2 ? landValue : cost;
}

int64_t MainCanvas::buyTochi(int32_t y, int32_t x, int32_t w, int32_t v) {
    const int64_t cost = LandActs::takeLand(*this, y, x, w, v);
    addFund(-cost);
    return cost;
}

int64_t MainCanvas::sellTochi(int32_t y, int32_t x, int32_t w, int32_t v) {
    const int64_t proceeds = LandActs::giveUpLand(*this, y, x, w, v);
    addFund(proceeds);
    return proceeds;
}

void MainCanvas::payRunningCost() {
    // Whole units of 300000 are paid and the rest carries over: 750000 pays 2 and leaves 150000.
    const int64_t n = m_la[la::runningCost] / 300000;
    addFund(-n);
    m_la[la::termExpenses] += n;
    m_la[la::runningCost] -= n * 300000;
}
