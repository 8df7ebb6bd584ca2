#pragma once
// The shop's history as periods: the days' figures (day_figures.h) added up
// by day, by ISO week or by month, with one list of formats for the range.
//
// Formats: in order of first appearance over the range (day by day, each day
// in its own order), merged without regard to case as the daily report merges
// them; the first spelling met names the format everywhere.
// Ordered copies: unknown (nullopt) for a format in a period where any day
// that has the format takes its figures from a report, and for a period's
// total where any of its days does; never a partial sum that looks whole.
// Failed days add nothing; each period counts them, so that no one reads a
// period with a failed day as complete. Days after today (kFuture) add
// nothing either, and are counted apart. Sums hold at the ends of 64 bits
// rather than wrap (SaturatingAdd): a hand-edited report must not turn a
// month negative.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/calendar_date.h"
#include "orders/day_figures.h"

namespace tovane {

enum class HistoryGrouping { kDay, kWeek, kMonth };

struct PeriodFigures {
  std::string label;   // YYYY-MM-DD, YYYY-Www (ISO week) or YYYY-MM
  CalendarDate first;  // the first and last day of the range that lie in it
  CalendarDate last;
  std::vector<FormatFigures> formats;  // the formats with figures in it, in the range's order
  int64_t printed = 0;
  std::optional<int64_t> ordered = 0;
  int64_t reprinted = 0;  // the log's copies beyond the first record of an order
  int days = 0;           // days of the range in it
  int recorded_days = 0;  // of them, purged days whose figures come from the shop's record
  int report_days = 0;    // of them, days whose figures come from a report
  int log_days = 0;       // of them, days whose printed copies come from the print log
  int failed_days = 0;    // of them, days that could not be read (they add nothing)
  int built_days = 0;     // of them, days whose figures come from the orders table
  int future_days = 0;    // of them, days after today (nothing known yet; they add nothing)
  // Whether any day of it was read: a period of failed and future days only
  // has no figures (not zeros).
  bool Known() const { return failed_days + future_days < days; }
  bool operator==(const PeriodFigures&) const = default;
};

struct HistoryTable {
  std::vector<std::string> formats;  // the range's formats, in order, first spellings
  std::vector<PeriodFigures> periods;
};

// `days` in calendar order, one per day of the range, as HistoryReader gives
// them.
HistoryTable GroupHistory(const std::vector<DayFigures>& days, HistoryGrouping grouping);

// The sources of the period's figures, as the CSV and TAB lines name them:
// "table", "record", "report" and "log" joined by "+" for the sources its days took
// figures from, "none" when it has only days without any, "failed" when
// every day failed.
std::string PeriodSourceText(const PeriodFigures& period);

// The same for one format of a period, or of a range (FormatFigures::from).
std::string SourcesText(unsigned from);
inline unsigned SourceBit(DaySource source) { return 1u << static_cast<unsigned>(source); }

// The period's label of a day: "2024-01-05", "2024-W01", "2024-01".
std::string PeriodLabel(const CalendarDate& day, HistoryGrouping grouping);

}  // namespace tovane
