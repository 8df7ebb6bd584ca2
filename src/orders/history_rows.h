#pragma once
// The history's rows as the shop takes them away: the CSV file a spreadsheet
// opens (`tovane history --csv` and the window's "Save as CSV..." write the
// same bytes), and the per-format summary of a whole range (printed, ordered,
// printed beyond what was ordered: remakes and reprints).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "orders/history_periods.h"

namespace tovane {

// RFC 4180: a header line "period,format,printed,ordered", then per period
// one line per format and one "Total" line, as the TAB lines go; fields with
// a comma, a quote or a line break quoted (quotes doubled), lines ended by
// CR LF, an unknown ordered count as "-". Periods whose days all failed are
// left out (nothing of them could be read); a period wholly after today has
// its Total line with "-" for both counts (nothing can be known yet).
std::string HistoryCsv(const HistoryTable& history);

// One field of such a file.
std::string CsvField(std::string_view field);

// The text of an ordered count: the number, or "-" when unknown.
std::string OrderedText(const std::optional<int64_t>& ordered);

// A period's printed and ordered total as written: "-" for both when no day
// of it is known yet (every day after today).
std::string PeriodPrintedText(const PeriodFigures& period);
std::string PeriodOrderedText(const PeriodFigures& period);

// A format over the whole range.
struct FormatSummary {
  std::string name;
  int64_t printed = 0;
  std::optional<int64_t> ordered;  // nullopt: unknown for some day of the range
  // Printed beyond ordered (never below 0); nullopt when ordered is unknown.
  std::optional<int64_t> beyond;
  bool operator==(const FormatSummary&) const = default;
};

// The range's formats in its order, then a last row "Total" for all of them.
std::vector<FormatSummary> SummariseFormats(const HistoryTable& history);

}  // namespace tovane
