#include "storage_viewer/date_time.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace tovane {
namespace {

constexpr int64_t kMsPerDay = 86'400'000;

bool IsLeapYear(int y) { return y % 4 == 0 && (y % 100 != 0 || y % 400 == 0); }

int DaysInMonth(int y, int m) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeapYear(y) ? 29 : kDays[m - 1];
}

// Days from 1970-01-01 in the proleptic Gregorian calendar, and back
// (the civil-date algorithms of H. Hinnant's date library).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

// Day 0 of date-times, 1899-12-30, counted from 1970-01-01.
const int64_t kDay0 = DaysFromCivil(1899, 12, 30);
const int64_t kFirstDay = DaysFromCivil(1, 1, 1) - kDay0;
const int64_t kLastDay = DaysFromCivil(9999, 12, 31) - kDay0;

}  // namespace

double CalendarToDateTime(const CalendarDateTime& c) {
  if (c.year < 1 || c.year > 9999 || c.month < 1 || c.month > 12 || c.day < 1 ||
      c.day > DaysInMonth(c.year, c.month) || c.hour < 0 || c.hour > 23 || c.minute < 0 || c.minute > 59 ||
      c.second < 0 || c.second > 59 || c.millisecond < 0 || c.millisecond > 999)
    throw std::out_of_range("calendar date-time out of range");
  const int64_t days = DaysFromCivil(c.year, c.month, c.day) - kDay0;
  const double time =
      static_cast<double>(((c.hour * 60 + c.minute) * 60 + c.second) * 1000 + c.millisecond) / kMsPerDay;
  // Before day 0 the fraction counts forward from the start of the day too,
  // so it is subtracted from the negative day number.
  return days >= 0 ? static_cast<double>(days) + time : static_cast<double>(days) - time;
}

CalendarDateTime DateTimeToCalendar(double date_time) {
  if (!std::isfinite(date_time) || date_time <= static_cast<double>(kFirstDay - 1) ||
      date_time >= static_cast<double>(kLastDay + 1))
    throw std::out_of_range("date-time out of range");
  // Round once, to the millisecond, so that 0.99999999 is the next day's
  // midnight and not 23:59:59.999...; the day is the whole part towards
  // zero, the time of day the magnitude of what is left.
  const int64_t total_ms = std::llround(date_time * static_cast<double>(kMsPerDay));
  const int64_t days = total_ms / kMsPerDay;
  int64_t ms = std::llabs(total_ms % kMsPerDay);
  CalendarDateTime c;
  CivilFromDays(days + kDay0, c.year, c.month, c.day);
  c.millisecond = static_cast<int>(ms % 1000);
  ms /= 1000;
  c.second = static_cast<int>(ms % 60);
  ms /= 60;
  c.minute = static_cast<int>(ms % 60);
  c.hour = static_cast<int>(ms / 60);
  return c;
}

}  // namespace tovane
