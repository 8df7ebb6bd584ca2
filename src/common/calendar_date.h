#pragma once
// A calendar day, and the day as the printer names its files. The window's
// date picker, the controller and the command-line tool all speak of days in
// this one type; a time of day as well is CalendarDateTime
// (storage_viewer/date_time.h).
#include <string>

namespace tovane {

// A calendar day in local time.
struct CalendarDate {
  int year = 0;
  int month = 0;  // 1..12
  int day = 0;    // 1..31
  bool operator==(const CalendarDate&) const = default;
};

// The day as the printer names its print log and order folders: YYYYMMDD,
// the year padded to four digits.
std::string DateTextOf(const CalendarDate& date);

}  // namespace tovane
