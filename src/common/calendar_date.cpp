#include "common/calendar_date.h"

#include "common/numbers.h"

namespace tovane {

std::string DateTextOf(const CalendarDate& date) {
  return IntToStrPadded(date.year, 4) + IntToStrPadded(date.month, 2) + IntToStrPadded(date.day, 2);
}

}  // namespace tovane
