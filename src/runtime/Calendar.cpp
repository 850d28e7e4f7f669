#include "runtime/Calendar.h"

namespace {

constexpr int64_t kMsPerDay = 86400000;

// Division rounding towards minus infinity, so that times before 1970 fall on
// the previous day and not on day 0.
int64_t floorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

} // namespace

// H. Hinnant's days_from_civil / civil_from_days: eras of 400 years
// (146097 days) starting on 1 March, so that the leap day ends a year.
int64_t Calendar::daysFromCivil(int64_t y, int32_t m, int32_t d) {
    y -= m <= 2;
    int64_t era = floorDiv(y, 400);
    int64_t yoe = y - era * 400;                         // 0..399
    int64_t mp = (m + 9) % 12;                           // March = 0
    int64_t doy = (153 * mp + 2) / 5 + d - 1;            // 0..365
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy; // 0..146096
    return era * 146097 + doe - 719468;
}

void Calendar::civilFromDays(int64_t days, int64_t& y, int32_t& m, int32_t& d) {
    int64_t z = days + 719468;
    int64_t era = floorDiv(z, 146097);
    int64_t doe = z - era * 146097;                                      // 0..146096
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365; // 0..399
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);               // 0..365
    int64_t mp = (5 * doy + 2) / 153;                                    // 0..11
    d = static_cast<int32_t>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int32_t>(mp < 10 ? mp + 3 : mp - 9);
    y = yoe + era * 400 + (m <= 2);
}

int32_t Calendar::get(int32_t field) const {
    int64_t days = floorDiv(m_i64MS, kMsPerDay);
    int64_t msOfDay = m_i64MS % kMsPerDay; // days * kMsPerDay may overflow
    if (msOfDay < 0) msOfDay += kMsPerDay; // 0..86399999
    switch (field) {
    case YEAR:
    case MONTH:
    case DATE: {
        int64_t y;
        int32_t m, d;
        civilFromDays(days, y, m, d);
        if (field == YEAR) return static_cast<int32_t>(y); // |y| < 3e8 for any int64 count
        if (field == MONTH) return m - 1;
        return d;
    }
    case HOUR_OF_DAY:
        return static_cast<int32_t>(msOfDay / 3600000);
    case MINUTE:
        return static_cast<int32_t>(msOfDay / 60000 % 60);
    case SECOND:
        return static_cast<int32_t>(msOfDay / 1000 % 60);
    case MILLISECOND:
        return static_cast<int32_t>(msOfDay % 1000);
    default:
        return 0;
    }
}
