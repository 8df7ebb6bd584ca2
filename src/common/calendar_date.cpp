#include "common/calendar_date.h"

#include <chrono>
#include <ctime>

#include "common/numbers.h"

namespace tovane {

namespace {

std::chrono::sys_days DaysOf(const CalendarDate& date) {
  return std::chrono::year_month_day{std::chrono::year{date.year},
                                     std::chrono::month{static_cast<unsigned>(date.month)},
                                     std::chrono::day{static_cast<unsigned>(date.day)}};
}

CalendarDate DateOf(std::chrono::sys_days days) {
  const std::chrono::year_month_day ymd{days};
  return CalendarDate{static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
                      static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

}  // namespace

std::string DateTextOf(const CalendarDate& date) {
  return IntToStrPadded(date.year, 4) + IntToStrPadded(date.month, 2) + IntToStrPadded(date.day, 2);
}

std::string IsoTextOf(const CalendarDate& date) {
  return IntToStrPadded(date.year, 4) + "-" + IntToStrPadded(date.month, 2) + "-" + IntToStrPadded(date.day, 2);
}

CalendarDate AddDays(const CalendarDate& date, int days) { return DateOf(DaysOf(date) + std::chrono::days{days}); }

int DaysInMonth(int year, int month) {
  const std::chrono::year_month_day_last last{std::chrono::year{year} / std::chrono::month{static_cast<unsigned>(month)} /
                                              std::chrono::last};
  return static_cast<int>(static_cast<unsigned>(last.day()));
}

CalendarDate MondayOf(const CalendarDate& date) {
  const std::chrono::sys_days days = DaysOf(date);
  const unsigned from_monday = std::chrono::weekday{days}.iso_encoding() - 1;  // Monday 0 .. Sunday 6
  return DateOf(days - std::chrono::days{from_monday});
}

IsoWeek IsoWeekOf(const CalendarDate& date) {
  // The week belongs to the year of its Thursday; its number counts the
  // Thursdays of that year up to it.
  const CalendarDate thursday = AddDays(MondayOf(date), 3);
  const std::chrono::sys_days first_of_year = DaysOf(CalendarDate{thursday.year, 1, 1});
  const int day_of_year = static_cast<int>((DaysOf(thursday) - first_of_year).count());
  return IsoWeek{thursday.year, day_of_year / 7 + 1};
}

LocalClock LocalClockOf(int64_t unix_seconds) {
  const std::time_t t = static_cast<std::time_t>(unix_seconds);
  std::tm local{};
#if defined(_WIN32)
  localtime_s(&local, &t);
#else
  localtime_r(&t, &local);
#endif
  char text[16];
  std::strftime(text, sizeof text, "%H:%M:%S", &local);
  return LocalClock{CalendarDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday}, text};
}

}  // namespace tovane
