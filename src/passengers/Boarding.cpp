// Boarding at departures, fares and alighting at arrivals.
#include <algorithm>
#include <cmath>

#include "game/MainCanvas.h"
#include "passengers/Traveler.h"
#include "stations/Station.h"

namespace {
const TrainLinks& links() {
    return Traveler::trains;
}
} // namespace

float MainCanvas::distance(int32_t y0, int32_t x0, int32_t y1, int32_t x1) {
    const float dy = static_cast<float>(y1 - y0), dx = static_cast<float>(x1 - x0);
    return std::sqrt(dy * dy + dx * dx);
}

// With s at 1 the power of two is 1, so d = 100 covered in 360000 ms gives 100, and each further
// step of s doubles the result. The cap comes before the cast because converting a double beyond
// the int32 range is undefined.
int32_t MainCanvas::getScheduledSpeed(float d, int64_t t, int32_t s) {
    if (t <= 0) return 0;
    const double v = static_cast<double>(d) * static_cast<double>(int64_t{1} << std::clamp(s - 1, 0, 30)) *
                     360000.0 / static_cast<double>(t);
    return v >= 2147483647.0 ? 2147483647 : static_cast<int32_t>(v);
}

// The fraction is cut off: v = 400, d = 100 and 10 people give 400000 / 40000 = 10, while a
// product below 40000 gives 0.
int64_t MainCanvas::getFare(int32_t v, float d, int32_t people) {
    const double f = static_cast<double>(v) * static_cast<double>(d) * static_cast<double>(people) / 40000.0;
    // Far beyond any fund a game reaches, and inside int64.
    constexpr double kMax = 1e15;
    return f >= kMax ? static_cast<int64_t>(kMax) : (f <= 0 ? 0 : static_cast<int64_t>(f));
}

void MainCanvas::takeTrain(int32_t n) {
    if (!links().isTestRun || links().isTestRun(n)) return;
    const int32_t st = links().platformStation ? links().platformStation(n) : -1;
    if (!Station::isValid(st)) return;
    const std::array<int32_t, 3> c = Traveler::takeTrain(n, st);
    Station::m_PTM[st] += c[0];
    Station::m_PDH[st] += c[1];
    Station::m_PDO[st] += c[2];
    // A rate above 128 replaces the waiting figure with a negative one, so 200 stores -72. At 128
    // or below, both counters are raised to at least 0, which also clears such a negative left by
    // an earlier departure.
    const int32_t rate = links().getTakeRate ? links().getTakeRate(n) : 0;
    if (rate > 128) {
        Station::m_PDH[st] = 128 - rate;
    } else {
        Station::m_PDH[st] = std::max(0, Station::m_PDH[st]);
        Station::m_PDO[st] = std::max(0, Station::m_PDO[st]);
    }
    if (m_iTrainIdx == n) setTakeTrainInf();
}

void MainCanvas::trainGetOff(int32_t n, int32_t st) {
    // The elapsed time has to be read before the next line overwrites the stored clock. That stamp
    // is made ahead of the test run check, so a test run renews it too.
    const int64_t t = links().getLastMS ? m_la[la::clock] - links().getLastMS(n) : 0;
    if (links().setLastMS) links().setLastMS(n, m_la[la::clock]);
    if (!links().isTestRun || links().isTestRun(n)) return;
    // Without a valid start or arrival station the distance stays 0, which makes the speed and the
    // fare 0 as well.
    const int32_t from = links().getStartStation ? links().getStartStation(n) : -1;
    const float d = Station::isValid(from) && Station::isValid(st)
                        ? distance(Station::m_y[from], Station::m_x[from], Station::m_y[st], Station::m_x[st])
                        : 0.0f;
    // The head count is taken before Traveler::trainGetOff lets anybody off below.
    const int32_t people = links().getTakeP ? links().getTakeP(n) : 0;
    // Two arrivals within one game millisecond earn nothing rather than an
    // unbounded speed; no leg is reckoned faster than the train can run.
    int32_t v = getScheduledSpeed(d, t, m_sba[sba::timeScale]);
    if (links().getMaxSP_km) v = std::min(v, links().getMaxSP_km(n));
    const int64_t f = t > 0 ? getFare(v, d, people) : 0;
    if (f != 0) {
        addFund(f);
        m_la[la::termFares] += f;
        m_lFaresTaken += f;
        if (links().addIncome) links().addIncome(n, f * 300000);
    }
    if (m_iTrainIdx == n) {
        // k is split into a whole part and three padded decimals: d = 200 gives k = 50 and the
        // text "0.050", d = 4100 gives "1.025".
        const int32_t k = static_cast<int32_t>(d / 4);
        m_sPassenger = J_String();
        m_sPassenger.appendInt(k / 1000).op_AdditionAssignment(".");
        const int32_t r = k % 1000;
        if (r < 100) m_sPassenger.op_AdditionAssignment("0");
        if (r < 10) m_sPassenger.op_AdditionAssignment("0");
        m_sPassenger.appendInt(r).op_AdditionAssignment("x").appendInt(v / 10).op_AdditionAssignment("x");
        m_sPassenger.appendInt(people).op_AdditionAssignment("=").appendInt(f);
        m_iWaitPassenger = 2000;
    }
    // Travellers are let off even when st is not a valid station; only the station counters, which
    // st indexes, are skipped then.
    const std::array<int32_t, 3> c = Traveler::trainGetOff(n, st);
    if (Station::isValid(st)) {
        Station::m_PTM[st] += c[0];
        Station::m_PDH[st] += c[1];
        Station::m_PDO[st] += c[2];
    }
    if (m_iTrainIdx == n) setTakeTrainInf();
}

void MainCanvas::advanceTraveler(int64_t ms) {
    Traveler::advance(ms);
}

// Rebuilds the list and the total from scratch. An entry is a unit that may hold several people,
// so m_swNP is summed instead of counting entries. A negative train index leaves an empty list and
// a total of 0.
void MainCanvas::setTakeTrainInf() {
    const int32_t ti = m_iTrainIdx;
    m_iaTakeTrain = ti >= 0 ? Traveler::getTakeTrainList(ti) : std::vector<int32_t>{};
    m_iTakeTrainNum = 0;
    for (int32_t n : m_iaTakeTrain)
        m_iTakeTrainNum += Traveler::m_swNP[n];
}
