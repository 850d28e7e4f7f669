// Buying, placing, turning, taking off, renaming and selling trains.
#include <algorithm>

#include "game/MainCanvas.h"
#include "game/Sub.h"
#include "rail/Rail.h"
#include "stations/Station.h"
#include "trains/Train.h"
#include "trains/TrainActs.h"
#include "trains/TrainQueue.h"

// Only its address is used here: initTrains adds it to the rail observers and looks for it there
// by comparing addresses.
void trainsFollowRailChange(const Rail::Change& c);

namespace {
int64_t sumTrainValue(int32_t ym) {
    return Train::sumValue(ym);
}
void resetTrainIncome(int32_t period) {
    Train::resetIncome(period);
}
void renewTrainSections() {
    Train::renewHeisoku();
}
void takeOffTrainsOnRails(const std::vector<int32_t>& list) {
    Train::setNonPlacement_Rail(list);
}
} // namespace

// Links someone else has set (a test's stand-in, say) are left alone.
void MainCanvas::initTrains() {
    m_bTrainsLinked = true;
    if (!m_accountLinks.sumTrainValue) m_accountLinks.sumTrainValue = &sumTrainValue;
    if (!m_accountLinks.resetTrainIncome) m_accountLinks.resetTrainIncome = &resetTrainIncome;
    if (!Rail::links.renewHeisoku) Rail::links.renewHeisoku = &renewTrainSections;
    if (!Rail::links.setNonPlacementRail) Rail::links.setNonPlacementRail = &takeOffTrainsOnRails;
    if (!Station::links.formRemoved) Station::links.formRemoved = &Train::formRemoved;
    using Obs = void (*)(const Rail::Change&);
    // advanceTrain_main calls initTrains on every run, so the list is searched first; without
    // this, each run would append another copy and one rail change would be handled several times.
    for (const auto& o : Rail::observers)
        if (const Obs* f = o.target<Obs>(); f && *f == &trainsFollowRailChange) return;
    Rail::observers.push_back(&trainsFollowRailChange);
}

bool MainCanvas::buyTrain() {
    // m_iBuyTrainCom is passed one higher, so a field value of 0 asks for 1.
    return buyTrain_main(m_iBuyTrainS + m_iBuyTrainC, m_iBuyTrainCom + 1, m_iTrainC + m_iTrainS);
}

bool MainCanvas::buyTrain_main(int32_t typ, int32_t com, int32_t num) {
    return TrainActs::buyTrain(*this, ActMode::Execute, typ, com, num).done;
}

void MainCanvas::sellTrain(int32_t n) {
    // The result is dropped, so unlike buying and placing, the caller does not learn whether the
    // sale went through.
    TrainActs::sellTrain(*this, ActMode::Execute, n);
}

bool MainCanvas::placeTrain(int32_t ti, int32_t w, int32_t v) {
    return TrainActs::placeTrain(*this, ActMode::Execute, ti, w, v).done;
}

void MainCanvas::removeTrainFromTrack(int32_t ti) {
    TrainActs::removeTrainFromTrack(*this, ActMode::Execute, ti);
}

bool MainCanvas::turnTrain(int32_t ti) {
    // The order matters: reverse is reached only when isArrange holds for the train.
    return Train::isArrange(ti) && Train::reverse(ti, true);
}

void MainCanvas::renameTrain(int32_t ti, const J_String& text) {
    if (!Train::isValid(ti)) return;
    Train::setName(ti, text.trim());
}

void MainCanvas::createTrainList() {
    const int32_t f = m_iFontSize;
    // Guards the divisions by f; on return the previous layout stays in place.
    if (f <= 0 || m_iWndH <= 0 || m_iWndW <= 0) return;
    // Sizes are first scaled to a font size of 12. With f = 24 and a height of 480, that gives
    // 240, less 4 is 236, and 236 / 13 makes 18 rows.
    m_iTrainListRows = ((m_iWndH * 12 / f) - 4) / 13;
    m_iTrainListCols = std::min(34, ((m_iWndW * 12 / f) - 4) / 6);
    // Sample of the widest row: 16 fixed characters, then one digit per name column, so 26 columns
    // give 42 characters.
    std::string row = "999 (9999,9999) ";
    for (int32_t i = 0; i < m_iTrainListCols; ++i)
        row += static_cast<char>('0' + i % 10);
    m_sTrainListRow = J_String(row.c_str());
}

void MainCanvas::setTrainStateC(int32_t ti, int32_t fo) {
    // Callers may report any train; only the one at m_iTrainIdx changes the state.
    if (ti != m_iTrainIdx || fo == m_iTrainStateC) return;
    m_iTrainStateC = fo;
}

int32_t MainCanvas::reportTrains() {
    return Train::count();
}
