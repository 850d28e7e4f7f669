// The calendar that turns the game clock into dates: proleptic
// Gregorian, no time zone, no daylight saving. Total over int64: any
// millisecond count, also negative ones (before 1970), gives a valid date.
#pragma once

#include <cstdint>

class Calendar {
  public:
    static constexpr int32_t YEAR = 1;
    static constexpr int32_t MONTH = 2; // 0 = January .. 11
    static constexpr int32_t DATE = 3;  // day of the month, 1..31
    static constexpr int32_t HOUR_OF_DAY = 4;
    static constexpr int32_t MINUTE = 5;
    static constexpr int32_t SECOND = 6;
    static constexpr int32_t MILLISECOND = 7;

    static Calendar getInstance() { return Calendar(); }

    void setTimeInMillis(int64_t ms) { m_i64MS = ms; }
    int64_t getTimeInMillis() const { return m_i64MS; }
    // The field of the date and time ms milliseconds after 1970-01-01
    // 00:00:00; any other field number gives 0.
    int32_t get(int32_t field) const;

    // Days since 1970-01-01 of a civil date (month 1..12), and back.
    static int64_t daysFromCivil(int64_t y, int32_t m, int32_t d);
    static void civilFromDays(int64_t days, int64_t& y, int32_t& m, int32_t& d);

  private:
    int64_t m_i64MS = 0;
};
