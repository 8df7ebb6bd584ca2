#pragma once
// A calendar day, and the day as the printer names its files. The window's
// date picker, the controller and the command-line tool all speak of days in
// this one type; a time of day as well is CalendarDateTime
// (storage_viewer/date_time.h).
#include <compare>
#include <cstdint>
#include <string>

namespace tovane {

// A calendar day in local time.
struct CalendarDate {
  int year = 0;
  int month = 0;  // 1..12
  int day = 0;    // 1..31
  bool operator==(const CalendarDate&) const = default;
  // Earlier days first (the fields in this order compare as the calendar does).
  auto operator<=>(const CalendarDate&) const = default;
};

// The day as the printer names its print log and order folders: YYYYMMDD,
// the year padded to four digits.
std::string DateTextOf(const CalendarDate& date);

// The day as people and ISO 8601 write it: YYYY-MM-DD.
std::string IsoTextOf(const CalendarDate& date);

// The day `days` later (earlier when negative), across months and years.
CalendarDate AddDays(const CalendarDate& date, int days);

// The number of days in the day's month (28 to 31).
int DaysInMonth(int year, int month);

// The ISO 8601 week of a day: weeks begin on Monday, and week 1 of a year is
// the week that holds its first Thursday, so the last days of December may
// lie in week 1 of the next year and the first days of January in week 52 or
// 53 of the one before.
struct IsoWeek {
  int year = 0;  // the week's own year, not always the day's
  int week = 0;  // 1..53
  bool operator==(const IsoWeek&) const = default;
};
IsoWeek IsoWeekOf(const CalendarDate& date);

// The Monday that begins the day's ISO week.
CalendarDate MondayOf(const CalendarDate& date);

// A moment (Unix seconds) as the shop's clock shows it: its local day and
// its time of day, "HH:MM:SS".
struct LocalClock {
  CalendarDate day;
  std::string time;
};
LocalClock LocalClockOf(int64_t unix_seconds);

}  // namespace tovane
