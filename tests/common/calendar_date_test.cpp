// The day as the printer names its files: the window and the command-line
// tool name the same day the same way.
#include "common/calendar_date.h"

#include <gtest/gtest.h>

namespace tovane {
namespace {

TEST(CalendarDate, DateTextIsFourTwoAndTwoDigits) {
  struct Case {
    CalendarDate date;
    const char* text;
  } cases[] = {
      {{2024, 1, 15}, "20240115"},
      {{2026, 12, 31}, "20261231"},
      {{999, 3, 4}, "09990304"},  // a short year is padded, as the printer's names are
      {{1, 1, 1}, "00010101"},
      {{9999, 12, 31}, "99991231"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(DateTextOf(c.date), c.text);
  }
}

}  // namespace
}  // namespace tovane
