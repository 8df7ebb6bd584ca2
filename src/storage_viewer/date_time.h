#pragma once
// Date-times as the window and the command-line tool show them: a double
// counting days since 30 December 1899 00:00, the time of day as the fraction
// (0.5 is noon). For values before day 0 the whole part counts the days back
// and the fraction's magnitude is the time of day, so -1 is 29 December 1899,
// 00:00, and -1.25 is that day at 06:00.
#include <cstdint>

namespace tovane {

struct CalendarDateTime {
  int year = 1899;
  int month = 12;  // 1..12
  int day = 30;    // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;

  // The time of day is 00:00:00.000; the window then shows the date alone.
  bool IsMidnight() const { return hour == 0 && minute == 0 && second == 0 && millisecond == 0; }
  friend bool operator==(const CalendarDateTime&, const CalendarDateTime&) = default;
};

// Years 1 to 9999. Throws std::out_of_range for fields outside their ranges
// (a day past its month's end included).
double CalendarToDateTime(const CalendarDateTime& calendar);

// Calendar fields of a date-time, rounded to the millisecond. Throws
// std::out_of_range for a value outside years 1 to 9999, or not finite.
CalendarDateTime DateTimeToCalendar(double date_time);

}  // namespace tovane
