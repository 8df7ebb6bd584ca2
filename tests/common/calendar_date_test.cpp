// The day as the printer names its files: the window and the command-line
// tool name the same day the same way; and days as the history counts them:
// ISO weeks around the turn of the year, months of every length, stepping
// across months and years.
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

TEST(IsoWeekOf, WeeksBelongToTheYearOfTheirThursday) {
  struct Case {
    CalendarDate day;
    IsoWeek week;
    CalendarDate monday;
  };
  const Case cases[] = {
      {{2021, 1, 1}, {2020, 53}, {2020, 12, 28}},   // a Friday in the last week of a 53-week year
      {{2021, 1, 4}, {2021, 1}, {2021, 1, 4}},      // the first Monday of 2021
      {{2018, 12, 31}, {2019, 1}, {2018, 12, 31}},  // a Monday that opens next year's first week
      {{2024, 12, 29}, {2024, 52}, {2024, 12, 23}}, // a Sunday: the last day of its week
      {{2024, 12, 30}, {2025, 1}, {2024, 12, 30}},
      {{2016, 1, 3}, {2015, 53}, {2015, 12, 28}},
      {{2026, 12, 31}, {2026, 53}, {2026, 12, 28}},
      {{2024, 2, 29}, {2024, 9}, {2024, 2, 26}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(IsoTextOf(c.day));
    EXPECT_EQ(IsoWeekOf(c.day), c.week);
    EXPECT_EQ(MondayOf(c.day), c.monday);
  }
}

TEST(CalendarDate, StepsAcrossMonthsAndYears) {
  EXPECT_EQ(AddDays({2023, 12, 31}, 1), (CalendarDate{2024, 1, 1}));
  EXPECT_EQ(AddDays({2024, 3, 1}, -1), (CalendarDate{2024, 2, 29}));
  EXPECT_EQ(AddDays({2023, 3, 1}, -1), (CalendarDate{2023, 2, 28}));
  EXPECT_EQ(DaysInMonth(2024, 2), 29);
  EXPECT_EQ(DaysInMonth(1900, 2), 28);
  EXPECT_EQ(DaysInMonth(2000, 2), 29);
  EXPECT_EQ(DaysInMonth(2024, 4), 30);
  EXPECT_EQ(DaysInMonth(2024, 12), 31);
  EXPECT_LT((CalendarDate{2023, 12, 31}), (CalendarDate{2024, 1, 1}));
  EXPECT_LT((CalendarDate{2024, 1, 31}), (CalendarDate{2024, 2, 1}));
  EXPECT_EQ(IsoTextOf({987, 6, 5}), "0987-06-05");
}

}  // namespace
}  // namespace tovane
