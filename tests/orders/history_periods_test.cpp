// Days added up into periods: weeks across a year's end, months, formats
// merged under their first spelling, and what a report day or a failed day
// does to a period.
#include "orders/history_periods.h"

#include <gtest/gtest.h>

#include <cstdint>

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

// Printed copies from the print log (the order folders gone), with reprints.
DayFigures FromLog(CalendarDate day, std::vector<FormatFigures> formats) {
  DayFigures figures = FromReport(day, std::move(formats));
  figures.source = DaySource::kLog;
  for (const FormatFigures& f : figures.formats) figures.reprinted += f.reprinted;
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

// A period's formats without their sources, which the tables below leave out.
std::vector<FormatFigures> WithoutSources(std::vector<FormatFigures> formats) {
  for (FormatFigures& f : formats) f.from = 0;
  return formats;
}

void ExpectPeriods(const HistoryTable& table, const std::vector<Row>& rows) {
  ASSERT_EQ(table.periods.size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    const PeriodFigures& p = table.periods[i];
    SCOPED_TRACE(p.label);
    EXPECT_EQ(p.label, rows[i].label);
    EXPECT_EQ(WithoutSources(p.formats), rows[i].formats);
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
  EXPECT_EQ(WithoutSources(days.periods[2].formats),
            (std::vector<FormatFigures>{{"10x15", 2, 2}, {"A4", 1, 1}}));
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

// The window's table per format: the reprints the log records beside the
// printed and ordered copies (a remake the table shows as printed beyond
// ordered is no reprint), and where each row's figures come from.
TEST(SummariseFormats, ReprintsAndSourcesPerFormat) {
  std::vector<DayFigures> days = YearEnd();
  days[3].reprinted = 2;
  days[3].formats = {{"10x15", 0, 0, 2}};  // a day whose only prints were reprints
  days[3].source = DaySource::kBuilt;
  days.push_back(Built({2021, 1, 6}, {{"13x18", 5, 2}}));  // a remake: printed beyond ordered, no reprint
  days.push_back(FromLog({2021, 1, 7}, {{"13X18", 9, 0, 4}, {"Poster", 1, 0, 0}}));
  const std::vector<FormatSummary> all = SummariseFormats(GroupHistory(days, HistoryGrouping::kMonth));
  EXPECT_EQ(all, (std::vector<FormatSummary>{{"10x15", 7, 9, 2, "table"},
                                             {"A4", 4, std::nullopt, 0, "table+report"},
                                             {"13x18", 20, std::nullopt, 4, "table+log"},
                                             {"Poster", 1, std::nullopt, 0, "log"},
                                             {"Total", 32, std::nullopt, 6, "table+report+log"}}));
}

// Figures a hand could write into reports (ten days of 10^18 - 1) saturate
// instead of wrapping into a negative month.
TEST(GroupHistory, SumsHoldAtTheEndsOf64Bits) {
  std::vector<DayFigures> days;
  for (CalendarDate d{2021, 1, 1}; d <= CalendarDate{2021, 1, 10}; d = AddDays(d, 1))
    days.push_back(FromReport(d, {{"A4", 999999999999999999, 0}}));
  const HistoryTable history = GroupHistory(days, HistoryGrouping::kMonth);
  ASSERT_EQ(history.periods.size(), 1u);
  EXPECT_EQ(history.periods[0].formats[0].printed, INT64_MAX);
  EXPECT_EQ(history.periods[0].printed, INT64_MAX);
  EXPECT_EQ(SummariseFormats(GroupHistory(days, HistoryGrouping::kDay)).back().printed, INT64_MAX);
  // And at the low end.
  std::vector<DayFigures> low = {Built({2021, 1, 1}, {}), Built({2021, 1, 2}, {})};
  for (DayFigures& day : low) {
    day.source = DaySource::kBuilt;
    day.printed = INT64_MIN + 5;
    day.reprinted = INT64_MIN + 5;
  }
  EXPECT_EQ(GroupHistory(low, HistoryGrouping::kMonth).periods[0].printed, INT64_MIN);
  EXPECT_EQ(GroupHistory(low, HistoryGrouping::kMonth).periods[0].reprinted, INT64_MIN);
}

// The CSV as a spreadsheet opens it: a byte order mark for the accents, text
// that a spreadsheet would evaluate made plain text, our own figures (a
// negative count included) left as numbers, and the reprints and sources.
TEST(HistoryCsv, QuotesNeutralisesAndLeavesOutPeriodsThatFailedWhole) {
  DayFigures log_day = FromLog({2021, 1, 7}, {{"@SUM(A1)", -2, 0, 3}});
  const std::vector<DayFigures> days = {
      Built({2021, 1, 4}, {{"Book \"A4\", matt", 2, 3}, {"line\nbreak", 1, 1}, {"=HYPERLINK(\"x\")", 1, 1}}),
      Failed({2021, 1, 5}), FromReport({2021, 1, 6}, {{"caf\xC3\xA9", 3, 0}, {"+1+2", 1, 0}, {"-3", 1, 0}}),
      log_day, Built({2021, 1, 8}, {{"\tA4", 1, 1}, {"\rB5", 1, 1}, {"=cmd|' /C calc'!A0", 1, 1}})};
  EXPECT_EQ(HistoryCsv(GroupHistory(days, HistoryGrouping::kDay)),
            "\xEF\xBB\xBF"
            "period,format,printed,ordered,reprinted,source\r\n"
            "2021-01-04,\"Book \"\"A4\"\", matt\",2,3,0,table\r\n"
            "2021-01-04,\"line\nbreak\",1,1,0,table\r\n"
            "2021-01-04,\"'=HYPERLINK(\"\"x\"\")\",1,1,0,table\r\n"
            "2021-01-04,Total,4,5,0,table\r\n"
            "2021-01-06,caf\xC3\xA9,3,-,0,report\r\n"
            "2021-01-06,'+1+2,1,-,0,report\r\n"
            "2021-01-06,'-3,1,-,0,report\r\n"
            "2021-01-06,Total,5,-,0,report\r\n"
            "2021-01-07,'@SUM(A1),-2,-,3,log\r\n"
            "2021-01-07,Total,-2,-,3,log\r\n"
            "2021-01-08,'\tA4,1,1,0,table\r\n"
            "2021-01-08,\"'\rB5\",1,1,0,table\r\n"
            "2021-01-08,'=cmd|' /C calc'!A0,1,1,0,table\r\n"
            "2021-01-08,Total,3,3,0,table\r\n");
}

TEST(CsvField, OnlyTextThatWouldBeEvaluatedGetsTheQuote) {
  struct Case {
    const char* field;
    const char* want;
  } cases[] = {{"10x15", "10x15"},  {"", ""},       {"a=b", "a=b"},     {"=1", "'=1"},
               {"+1", "'+1"},       {"-1", "'-1"},  {"@x", "'@x"},      {"\tx", "'\tx"},
               {"\rx", "\"'\rx\""}, {" =1", " =1"}, {"a,b", "\"a,b\""}, {"'x", "'x"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    EXPECT_EQ(CsvField(c.field), c.want);
  }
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
            "\xEF\xBB\xBFperiod,format,printed,ordered,reprinted,source\r\n"
            "2021-01-04,A4,2,3,0,table\r\n"
            "2021-01-04,Total,2,3,0,table\r\n"
            "2021-01-05,Total,-,-,-,future\r\n"
            "2021-01-11,Total,-,-,-,future\r\n");
  EXPECT_EQ(HistoryCsv(GroupHistory(days, HistoryGrouping::kWeek)),
            "\xEF\xBB\xBFperiod,format,printed,ordered,reprinted,source\r\n"
            "2021-W01,A4,2,3,0,table\r\n"
            "2021-W01,Total,2,3,0,table\r\n"
            "2021-W02,Total,-,-,-,future\r\n");
}

TEST(PeriodLabel, NamesDaysWeeksAndMonths) {
  EXPECT_EQ(PeriodLabel({2021, 1, 3}, HistoryGrouping::kDay), "2021-01-03");
  EXPECT_EQ(PeriodLabel({2021, 1, 3}, HistoryGrouping::kWeek), "2020-W53");
  EXPECT_EQ(PeriodLabel({2021, 3, 9}, HistoryGrouping::kWeek), "2021-W10");
  EXPECT_EQ(PeriodLabel({2021, 1, 3}, HistoryGrouping::kMonth), "2021-01");
}

}  // namespace
}  // namespace tovane
