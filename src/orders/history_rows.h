#pragma once
// The history's rows as the shop takes them away: the CSV file a spreadsheet
// opens (`tovane history --csv` and the window's "Save as CSV..." write the
// same bytes), and the per-format summary of a whole range (printed, ordered,
// and reprinted: the copies the print log records beyond the first record of
// an order and format, paper the table never counts).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "orders/history_periods.h"

namespace tovane {

// RFC 4180 for a spreadsheet: a UTF-8 byte order mark (without it a Windows
// spreadsheet reads accents in the ANSI code page), a header line
// "period,format,printed,ordered,reprinted,source", then per period one line
// per format and one "Total" line, as the TAB lines go; lines ended by CR LF,
// an unknown ordered count as "-", the source as PeriodSourceText and
// SourcesText name it. Text fields go through CsvField; the figures are our
// own numbers and are written as numbers. Periods whose days all failed are
// left out (nothing of them could be read); a period wholly after today has
// its Total line with "-" for its counts (nothing can be known yet).
std::string HistoryCsv(const HistoryTable& history);

// The UTF-8 byte order mark HistoryCsv begins with.
inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// One text field of such a file. A text a spreadsheet would evaluate (one
// that begins with '=', '+', '-', '@', a TAB or a CR: a format name is the
// printer software's, typed by whoever set the printer up) gets a single
// quote in front, which a spreadsheet shows as text and does not run; then a
// field with a comma, a quote or a line break is quoted (quotes doubled).
std::string CsvField(std::string_view field);

// The text of an ordered count: the number, or "-" when unknown.
std::string OrderedText(const std::optional<int64_t>& ordered);

// A period's printed and ordered total as written: "-" for both when no day
// of it is known yet (every day after today).
std::string PeriodPrintedText(const PeriodFigures& period);
std::string PeriodOrderedText(const PeriodFigures& period);
std::string PeriodReprintedText(const PeriodFigures& period);

// A format over the whole range.
struct FormatSummary {
  std::string name;
  int64_t printed = 0;
  std::optional<int64_t> ordered;  // nullopt: unknown for some day of the range
  int64_t reprinted = 0;           // the log's copies beyond the first record of an order
  std::string from;                // the sources of its figures (SourcesText)
  bool operator==(const FormatSummary&) const = default;
};

// The range's formats in its order, then a last row "Total" for all of them.
std::vector<FormatSummary> SummariseFormats(const HistoryTable& history);

}  // namespace tovane
