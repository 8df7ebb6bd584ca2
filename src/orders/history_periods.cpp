/*
 * Folds a run of day figures into periods of a day, ISO week or month, and names the sources
 * behind each sum. GroupHistory labels each day, opens a period when the label differs from the
 * last one's, and adds the day's figures per format. One format list serves the whole range, and
 * its indexes address every period's sums. Days must arrive with those of one period adjacent,
 * since only the last period is compared.
 */
#include "orders/history_periods.h"

#include <algorithm>

#include "common/numbers.h"
#include "orders/format_names.h"

namespace tovane {

namespace {

// The index of `name` in the range's formats, added when new.
size_t FormatIndex(std::vector<std::string>& formats, const std::string& name) {
  const auto found = std::find_if(formats.begin(), formats.end(),
                                  [&](const std::string& known) { return FormatNamesEqual(known, name); });
  if (found != formats.end()) return static_cast<size_t>(found - formats.begin());
  formats.push_back(name);
  return formats.size() - 1;
}

// A known count plus another that may be unknown: unknown stays unknown.
void AddOrdered(std::optional<int64_t>& sum, const std::optional<int64_t>& copies) {
  if (sum && copies) {
    *sum = SaturatingAdd(*sum, *copies);
  } else {
    sum = std::nullopt;
  }
}

}  // namespace

std::string PeriodLabel(const CalendarDate& day, HistoryGrouping grouping) {
  switch (grouping) {
    case HistoryGrouping::kDay:
      return IsoTextOf(day);
    case HistoryGrouping::kWeek: {
      const IsoWeek week = IsoWeekOf(day);
      // The week's own year is used, as it can differ from the day's: 2024-12-30 gives 2025-W01.
      return IntToStrPadded(week.year, 4) + "-W" + IntToStrPadded(week.week, 2);
    }
    case HistoryGrouping::kMonth:
      return IntToStrPadded(day.year, 4) + "-" + IntToStrPadded(day.month, 2);
  }
  return {};
}

std::string SourcesText(unsigned from) {
  std::string text;
  // This order, not that of the days, fixes the text: report and table days together read
  // "table+report".
  for (const DaySource source :
       {DaySource::kBuilt, DaySource::kRecorded, DaySource::kReport, DaySource::kLog}) {
    if ((from & SourceBit(source)) == 0) continue;
    if (!text.empty()) text += '+';
    text += DaySourceName(source);
  }
  return text.empty() ? "none" : text;
}

std::string PeriodSourceText(const PeriodFigures& period) {
  // Only a period that failed throughout reads "failed"; with 2 of 7 days failed and 5 built it
  // reads "table".
  if (period.failed_days == period.days) return "failed";
  if (period.future_days == period.days) return DaySourceName(DaySource::kFuture);
  return SourcesText((period.built_days > 0 ? SourceBit(DaySource::kBuilt) : 0u) |
                     (period.recorded_days > 0 ? SourceBit(DaySource::kRecorded) : 0u) |
                     (period.report_days > 0 ? SourceBit(DaySource::kReport) : 0u) |
                     (period.log_days > 0 ? SourceBit(DaySource::kLog) : 0u));
}

HistoryTable GroupHistory(const std::vector<DayFigures>& days, HistoryGrouping grouping) {
  HistoryTable history;
  // Per period, per index into history.formats: the sums, or nothing yet.
  std::vector<std::vector<std::optional<FormatFigures>>> sums;
  for (const DayFigures& day : days) {
    const std::string label = PeriodLabel(day.day, grouping);
    if (history.periods.empty() || history.periods.back().label != label) {
      PeriodFigures period;
      period.label = label;
      period.first = day.day;
      history.periods.push_back(period);
      sums.emplace_back();
    }
    // Taken after the push_back calls above, which may move the elements and leave earlier
    // references dangling.
    PeriodFigures& period = history.periods.back();
    std::vector<std::optional<FormatFigures>>& period_sums = sums.back();
    period.last = day.day;
    ++period.days;
    // A failed day counts in the period's days but adds no figures, so the sums cover the
    // remaining days only.
    if (day.source == DaySource::kFailed) {
      ++period.failed_days;
      continue;
    }
    if (day.source == DaySource::kFuture) {
      ++period.future_days;
      continue;
    }
    if (day.source == DaySource::kRecorded) ++period.recorded_days;
    if (day.source == DaySource::kReport) ++period.report_days;
    if (day.source == DaySource::kLog) ++period.log_days;
    if (day.source == DaySource::kBuilt) ++period.built_days;
    period.printed = SaturatingAdd(period.printed, day.printed);
    period.reprinted = SaturatingAdd(period.reprinted, day.reprinted);
    AddOrdered(period.ordered, day.ordered);
    for (const FormatFigures& format : day.formats) {
      const size_t index = FormatIndex(history.formats, format.name);
      if (period_sums.size() <= index) period_sums.resize(index + 1);
      std::optional<FormatFigures>& sum = period_sums[index];
      // Ordered starts at a known 0, so it stays known until a day with an unknown count is added.
      if (!sum) sum = FormatFigures{history.formats[index], 0, 0, 0};
      sum->printed = SaturatingAdd(sum->printed, format.printed);
      sum->reprinted = SaturatingAdd(sum->reprinted, format.reprinted);
      sum->from |= SourceBit(day.source);
      AddOrdered(sum->ordered, format.ordered);
    }
  }
  // Empty slots are formats the period never had: with range formats 10x15 and 13x18, a period of
  // only 13x18 skips slot 0. Formats thus keep the range's order in every period.
  for (size_t p = 0; p < history.periods.size(); ++p) {
    for (const std::optional<FormatFigures>& sum : sums[p]) {
      if (sum) history.periods[p].formats.push_back(*sum);
    }
  }
  return history;
}

}  // namespace tovane
