// The game clock: calendar queries, speed and stop, time scale, and the
// hourly calendar update that drives the account rollovers.
#include "game/MainCanvas.h"

#include "game/Sub.h"
#include "runtime/Calendar.h"
#include "trains/Train.h"

#include <algorithm>
#include <cstdio>

namespace {
constexpr int64_t kSlotMs = 600000;      // ten minutes
constexpr int64_t kWeekMs = 604800000LL; // seven days

// For a positive m the result lies in 0..m-1, where % alone could be negative: -1 by 144 gives
// 143.
int64_t floorMod(int64_t a, int64_t m) {
    const int64_t r = a % m;
    return r < 0 ? r + m : r;
}

// Rounds down, not toward zero: -1 by 600000 gives -1.
int64_t floorDiv(int64_t a, int64_t m) {
    int64_t q = a / m;
    if ((a % m != 0) && ((a < 0) != (m < 0))) --q;
    return q;
}

std::string twoDigits(int32_t v) {
    char b[16];
    std::snprintf(b, sizeof b, "%02d", v);
    return b;
}

std::string rightAligned(int32_t v, int width) {
    char b[24];
    std::snprintf(b, sizeof b, "%*d", width, v);
    return b;
}
} // namespace

// A clock before the epoch still gives slots 0..143 and a time inside the
// week.
int32_t MainCanvas::getDiaTime() const {
    // 30600000 ms (8 h 30 min) is slot 51; -1 ms is slot -1, which wraps to 143.
    return static_cast<int32_t>(floorMod(floorDiv(m_la[la::clock], kSlotMs), 144));
}

int64_t MainCanvas::getDiaRecordTime() const {
    return floorMod(m_la[la::clock], kWeekMs);
}

J_String MainCanvas::createTimeString(int32_t h, int32_t m) {
    return J_String((twoDigits(h) + ":" + twoDigits(m)).c_str());
}

J_String MainCanvas::createTimeString(int32_t h, int32_t m, int32_t s) {
    return J_String((twoDigits(h) + ":" + twoDigits(m) + ":" + twoDigits(s)).c_str());
}

J_String MainCanvas::createTimeString(int32_t h, int32_t m, int32_t s, int32_t ms) {
    // Milliseconds are cut to tenths, not rounded: 999 shows as 9.
    return J_String(
        (twoDigits(h) + ":" + twoDigits(m) + ":" + twoDigits(s) + "." + std::to_string(ms / 100)).c_str());
}

int32_t MainCanvas::getTextWidth() const {
    // Besides guarding the division, a width of 0 makes getTimeString_main choose its shortest
    // form.
    if (m_iFontSize <= 0) return 0;
    // Counts columns of half a font size: 300 at size 24 gives 25, the least that shows tenths.
    return m_iWndW * 2 / m_iFontSize;
}

J_String MainCanvas::getTimeString(int64_t t) const {
    return getTimeString_main(t);
}

J_String MainCanvas::getTimeString_main(int64_t c) const {
    Calendar cal;
    cal.setTimeInMillis(c);
    const int32_t h = cal.get(Calendar::HOUR_OF_DAY), m = cal.get(Calendar::MINUTE);
    const int32_t w = getTextWidth();
    if (w >= 25) return createTimeString(h, m, cal.get(Calendar::SECOND), cal.get(Calendar::MILLISECOND));
    if (w >= 23) return createTimeString(h, m, cal.get(Calendar::SECOND));
    return createTimeString(h, m);
}

// Takes the month number that rolloverMonth builds: 26 reads as year 2, month 3. A month below 10
// gets a space so that the columns line up.
J_String MainCanvas::getStringYM(int32_t ym) {
    const int32_t month = ym % 12 + 1;
    std::string s = rightAligned(ym / 12, 3) + "年" + (month < 10 ? " " : "") + std::to_string(month) + "月";
    return J_String::fromUtf8(s);
}

J_String MainCanvas::getDateTime() {
    // Brings the m_iBefore fields up to the clock before they are printed; a rollover that is due
    // runs here too.
    putDT();
    char b[32];
    std::snprintf(b, sizeof b, "%04d%02d%02d%02d%02d%02d", m_iBeforeYear, m_iBeforeMonth, m_iBeforeDay,
                  m_iBeforeHour, m_iBeforeMinute, m_iBeforeSecond);
    return J_String(b);
}

void MainCanvas::upSpeed() {
    // Speed rises to 16 at most; at the limit there is neither message nor repaint.
    if (m_sba[sba::speed] >= 16) return;
    ++m_sba[sba::speed];
    putMsg(J_String::fromUtf8("ゲームスピード:" + std::to_string(m_sba[sba::speed])), 500);
    m_bRepaint = 1;
}

void MainCanvas::downSpeed() {
    if (m_sba[sba::speed] <= 1) return;
    --m_sba[sba::speed];
    putMsg(J_String::fromUtf8("ゲームスピード:" + std::to_string(m_sba[sba::speed])), 500);
    m_bRepaint = 1;
}

// Switches between 0 and 1; another pause value is left as it is.
void MainCanvas::changeStop() {
    if (m_sba[sba::pause] == 0) {
        m_sba[sba::pause] = 1;
        putMsg("停止", 500);
    } else if (m_sba[sba::pause] == 1) {
        m_sba[sba::pause] = 0;
        putMsg("再開", 500);
    }
}

void MainCanvas::initTimeScale() {
    // A saved value outside 1..6 would make the factor 0 or shift too far.
    const int32_t s = std::clamp<int32_t>(m_sba[sba::timeScale], 1, 6);
    // Each step halves the factor: 1 gives 32000, 6 gives 1000.
    m_iTimeSc = 1000 * (1 << (6 - s));
    distributeTimeScale(m_iTimeSc);
}

// Zero stands for no earlier date, so the next putDT takes over the clock's date without booking a
// rollover.
void MainCanvas::clearCalendarMarkers() {
    m_iBeforeMonth = 0;
    m_iBeforeDay = 0;
}

// Compares the clock's date with that of the previous call, runs the rollovers on a change and
// stores the new date. One call runs at most one day and one month rollover. The result tells
// whether a business term was closed.
bool MainCanvas::putDT() {
    Calendar cal;
    cal.setTimeInMillis(m_la[la::clock]);
    // Game years count from 1970 as year 1.
    const int32_t year = cal.get(Calendar::YEAR) - 1969;
    const int32_t month = cal.get(Calendar::MONTH) + 1;
    const int32_t day = cal.get(Calendar::DATE);
    const int32_t hour = cal.get(Calendar::HOUR_OF_DAY);

    m_sWndTime = getTimeString_main(m_la[la::clock]);
    m_sWndDate = J_String::fromUtf8(rightAligned(year, 2) + "年" + rightAligned(month, 2) + "月" +
                                    rightAligned(day, 2) + "日");
    if (hour != m_iBeforeHour) m_bRepaint = 1;

    bool termClosed = false;
    // The day goes before the month, so that on the first of a month the upkeep still enters the
    // counters of the month that ended.
    if (m_iBeforeDay != 0 && m_iBeforeDay != day) rolloverDay();
    if (m_iBeforeMonth != 0 && m_iBeforeMonth != month) termClosed = rolloverMonth(m_iBeforeMonth);

    // Stored only after the rollovers, because rolloverMonth works out its month number from the
    // old m_iBeforeYear.
    m_iBeforeSecond = cal.get(Calendar::SECOND);
    m_iBeforeMinute = cal.get(Calendar::MINUTE);
    m_iBeforeHour = hour;
    m_iBeforeDay = day;
    m_iBeforeMonth = month;
    m_iBeforeYear = year;
    return termClosed;
}

// Walking times, road speeds and train motion all scale with this factor.
void MainCanvas::distributeTimeScale(int32_t timesc) {
    // Passengers and trains hold the factor separately; setting just one would let their paces
    // drift apart.
    setPassengerTimeScale(timesc);
    Train::m_timesc = timesc;
}
