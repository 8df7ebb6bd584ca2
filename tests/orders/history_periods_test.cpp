// Days added up into periods: weeks across a year's end, months, formats
// merged under their first spelling, and what a report day or a failed day
// does to a period.
#include <gtest/gtest.h>

#include "orders/history_periods.h"
#include "orders/history_rows.h"

namespace tovane {
namespace {

DayFigures Built(CalendarDate day, std::vector<FormatFigures> formats) {
  DayFigures figures;
  figures.day = day;
  figures.source = formats.empty() ? DaySource::kNone : DaySource::kBuilt;
  int64_t ordered = 0;
  for (const FormatFigures& f : formats) {
    figures.printed += f.printed;
    ordered += *f.ordered;
  }
  figures.ordered = ordered;
  figures.formats = std::move(formats);
  return figures;
}

DayFigures FromReport(CalendarDate day, std::vector<FormatFigures> formats) {
  DayFigures figures = Built(day, {});
  figures.source = DaySource::kReport;
  figures.ordered = std::nullopt;
  for (FormatFigures& f : formats) {
    figures.printed += f.printed;
    f.ordered = std::nullopt;
  }
  figures.formats = std::move(formats);
  return figures;
}

DayFigures Failed(CalendarDate day) {
  DayFigures figures;
  figures.day = day;
  figures.source = DaySource::kFailed;
  figures.error_cause = "the print log cannot be read";
  return figures;
}

// A period as (label, [format printed ordered]..., total printed, total ordered).
struct Row {
  std::string label;
  std::vector<FormatFigures> formats;
  int64_t printed;
  std::optional<int64_t> ordered;
  int days;
  int report_days;
  int failed_days;
};

void ExpectPeriods(const HistoryTable& table, const std::vector<Row>& rows) {
  ASSERT_EQ(table.periods.size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    const PeriodFigures& p = table.periods[i];
    SCOPED_TRACE(p.label);
    EXPECT_EQ(p.label, rows[i].label);
    EXPECT_EQ(p.formats, rows[i].formats);
    EXPECT_EQ(p.printed, rows[i].printed);
    EXPECT_EQ(p.ordered, rows[i].ordered);
    EXPECT_EQ(p.days, rows[i].days);
    EXPECT_EQ(p.report_days, rows[i].report_days);
    EXPECT_EQ(p.failed_days, rows[i].failed_days);
  }
}

// Saturday 26 December 2020 to Tuesday 5 January 2021: 2020 has 53 weeks, so
// 1 to 3 January belong to 2020-W53 and the week after opens 2021.
std::vector<DayFigures> YearEnd() {
  std::vector<DayFigures> days;
  for (CalendarDate d{2020, 12, 26}; d <= CalendarDate{2021, 1, 5}; d = AddDays(d, 1)) days.push_back(Built(d, {}));
  days[0] = Built({2020, 12, 26}, {{"10x15", 4, 5}});
  days[2] = Built({2020, 12, 28}, {{"A4", 1, 1}, {"10X15", 2, 2}});
  days[6] = FromReport({2021, 1, 1}, {{"a4", 3, 0}});
  days[7] = Failed({2021, 1, 2});
  days[9] = Built({2021, 1, 4}, {{"13x18", 6, 6}, {"10x15", 1, 2}});
  return days;
}

TEST(GroupHistory, WeeksRunMondayToSundayAcrossTheYearsEnd) {
  const HistoryTable table = GroupHistory(YearEnd(), HistoryGrouping::kWeek);
  EXPECT_EQ(table.formats, (std::vector<std::string>{"10x15", "A4", "13x18"}));
  ExpectPeriods(table, {
                           {"2020-W52", {{"10x15", 4, 5}}, 4, 5, 2, 0, 0},
                           {"2020-W53", {{"10x15", 2, 2}, {"A4", 4, std::nullopt}}, 6, std::nullopt, 7, 1, 1},
                           {"2021-W01", {{"10x15", 1, 2}, {"13x18", 6, 6}}, 7, 8, 2, 0, 0},
                       });
}

TEST(GroupHistory, MonthsAndDaysKeepTheRangesFormatOrder) {
  const HistoryTable months = GroupHistory(YearEnd(), HistoryGrouping::kMonth);
  ExpectPeriods(months, {
                            {"2020-12", {{"10x15", 6, 7}, {"A4", 1, 1}}, 7, 8, 6, 0, 0},
                            {"2021-01", {{"10x15", 1, 2}, {"A4", 3, std::nullopt}, {"13x18", 6, 6}}, 10,
                             std::nullopt, 5, 1, 1},
                        });
  const HistoryTable days = GroupHistory(YearEnd(), HistoryGrouping::kDay);
  ASSERT_EQ(days.periods.size(), 11u);
  EXPECT_EQ(days.periods[2].label, "2020-12-28");
  // The second spelling of 10x15 is shown under the first.
  EXPECT_EQ(days.periods[2].formats, (std::vector<FormatFigures>{{"10x15", 2, 2}, {"A4", 1, 1}}));
  EXPECT_EQ(days.periods[1].printed, 0);
  EXPECT_EQ(days.periods[1].ordered, 0);
  EXPECT_EQ(days.periods[7].failed_days, 1);
  EXPECT_TRUE(days.periods[7].formats.empty());
}

TEST(GroupHistory, AnEmptyRangeHasNoPeriods) {
  const HistoryTable table = GroupHistory({}, HistoryGrouping::kMonth);
  EXPECT_TRUE(table.periods.empty());
  EXPECT_TRUE(table.formats.empty());
}

// The window's table per format: printed beyond ordered only where ordered
// is known over the whole range.
TEST(SummariseFormats, PrintedBeyondOrderedWhereOrderedIsKnown) {
  const std::vector<DayFigures> year_end = YearEnd();
  const std::vector<FormatSummary> december = SummariseFormats(
      GroupHistory(std::vector<DayFigures>(year_end.begin(), year_end.begin() + 6), HistoryGrouping::kDay));
  EXPECT_EQ(december, (std::vector<FormatSummary>{{"10x15", 6, 7, 0}, {"A4", 1, 1, 0}, {"Total", 7, 8, 0}}));
  std::vector<DayFigures> days = YearEnd();
  days.push_back(Built({2021, 1, 6}, {{"13x18", 5, 2}}));  // a remake of three
  const std::vector<FormatSummary> all = SummariseFormats(GroupHistory(days, HistoryGrouping::kMonth));
  EXPECT_EQ(all, (std::vector<FormatSummary>{{"10x15", 7, 9, 0},
                                            {"A4", 4, std::nullopt, std::nullopt},
                                            {"13x18", 11, 8, 3},
                                            {"Total", 22, std::nullopt, std::nullopt}}));
}

TEST(HistoryCsv, QuotesWhatNeedsQuotingAndLeavesOutPeriodsThatFailedWhole) {
  const std::vector<DayFigures> days = {Built({2021, 1, 4}, {{"Book \"A4\", matt", 2, 3}, {"line\nbreak", 1, 1}}),
                                        Failed({2021, 1, 5}), FromReport({2021, 1, 6}, {{"A4", 3, 0}})};
  EXPECT_EQ(HistoryCsv(GroupHistory(days, HistoryGrouping::kDay)),
            "period,format,printed,ordered\r\n"
            "2021-01-04,\"Book \"\"A4\"\", matt\",2,3\r\n"
            "2021-01-04,\"line\nbreak\",1,1\r\n"
            "2021-01-04,Total,3,4\r\n"
            "2021-01-06,A4,3,-\r\n"
            "2021-01-06,Total,3,-\r\n");
}

// Days after today can hold nothing yet: their periods are unknown ("-"),
// not 0, by day and by week, and add nothing to a week that has read days.
TEST(HistoryCsv, DaysAfterTodayAreUnknownNotZero) {
  DayFigures tomorrow;
  tomorrow.day = {2021, 1, 5};
  tomorrow.source = DaySource::kFuture;
  tomorrow.ordered = std::nullopt;
  DayFigures later = tomorrow;
  later.day = {2021, 1, 11};
  const std::vector<DayFigures> days = {Built({2021, 1, 4}, {{"A4", 2, 3}}), tomorrow, later};
  const HistoryTable by_day = GroupHistory(days, HistoryGrouping::kDay);
  ASSERT_EQ(by_day.periods.size(), 3u);
  EXPECT_TRUE(by_day.periods[0].Known());
  EXPECT_FALSE(by_day.periods[1].Known());
  EXPECT_EQ(by_day.periods[1].future_days, 1);
  EXPECT_EQ(HistoryCsv(by_day),
            "period,format,printed,ordered\r\n"
            "2021-01-04,A4,2,3\r\n"
            "2021-01-04,Total,2,3\r\n"
            "2021-01-05,Total,-,-\r\n"
            "2021-01-11,Total,-,-\r\n");
  EXPECT_EQ(HistoryCsv(GroupHistory(days, HistoryGrouping::kWeek)),
            "period,format,printed,ordered\r\n"
            "2021-W01,A4,2,3\r\n"
            "2021-W01,Total,2,3\r\n"
            "2021-W02,Total,-,-\r\n");
}

TEST(PeriodLabel, NamesDaysWeeksAndMonths) {
  EXPECT_EQ(PeriodLabel({2021, 1, 3}, HistoryGrouping::kDay), "2021-01-03");
  EXPECT_EQ(PeriodLabel({2021, 1, 3}, HistoryGrouping::kWeek), "2020-W53");
  EXPECT_EQ(PeriodLabel({2021, 3, 9}, HistoryGrouping::kWeek), "2021-W10");
  EXPECT_EQ(PeriodLabel({2021, 1, 3}, HistoryGrouping::kMonth), "2021-01");
}

}  // namespace
}  // namespace tovane
