/*
 * Turns a grouped history into text: CSV rows for each period, and one summary row for each format
 * over the whole range. Both read the same HistoryTable and leave it unchanged. Unknown ordered
 * copies stay unknown through every sum and come out as "-", so a missing figure can't be mistaken
 * for zero.
 */
#include "orders/history_rows.h"

#include <algorithm>

#include "common/numbers.h"

namespace tovane {

namespace {

// Unknown is absorbing: 5, then nullopt, then 3 gives nullopt, not 8. The sum must start at a
// known 0, or nothing could ever be added.
void AddKnown(std::optional<int64_t>& sum, const std::optional<int64_t>& value) {
  if (sum && value) {
    *sum = SaturatingAdd(*sum, *value);
  } else {
    sum = std::nullopt;
  }
}

// The three figures bypass CsvField, which would turn the "-" of an unknown figure into "'-".
void CsvRow(std::string& csv, const std::string& period, const std::string& format, const std::string& printed,
            const std::string& ordered, const std::string& reprinted, const std::string& source) {
  csv += CsvField(period) + ',' + CsvField(format) + ',' + printed + ',' + ordered + ',' + reprinted + ',' +
         CsvField(source) + "\r\n";
}

}  // namespace

// A leading apostrophe keeps a spreadsheet from running the field as a formula. It goes in before
// the quoting, so =A,"b" becomes "'=A,""b""".
std::string CsvField(std::string_view field) {
  std::string text;
  if (!field.empty() && std::string_view("=+-@\t\r").find(field.front()) != std::string_view::npos)
    text = "'";
  text += field;
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::string OrderedText(const std::optional<int64_t>& ordered) {
  return ordered ? std::to_string(*ordered) : "-";
}

std::string PeriodPrintedText(const PeriodFigures& period) {
  return period.Known() ? std::to_string(period.printed) : "-";
}

std::string PeriodOrderedText(const PeriodFigures& period) {
  return period.Known() ? OrderedText(period.ordered) : "-";
}

std::string PeriodReprintedText(const PeriodFigures& period) {
  return period.Known() ? std::to_string(period.reprinted) : "-";
}

std::string HistoryCsv(const HistoryTable& history) {
  std::string csv(kUtf8Bom);
  csv += "period,format,printed,ordered,reprinted,source\r\n";
  for (const PeriodFigures& period : history.periods) {
    // A wholly failed period gets no row at all. With 3 failed and 4 future days of 7 it still
    // gets its Total row, with dashes for figures.
    if (period.failed_days == period.days) continue;
    for (const FormatFigures& format : period.formats)
      CsvRow(csv, period.label, format.name, std::to_string(format.printed), OrderedText(format.ordered),
             std::to_string(format.reprinted), SourcesText(format.from));
    CsvRow(csv, period.label, "Total", PeriodPrintedText(period), PeriodOrderedText(period),
           PeriodReprintedText(period), PeriodSourceText(period));
  }
  return csv;
}

std::vector<FormatSummary> SummariseFormats(const HistoryTable& history) {
  std::vector<FormatSummary> rows;
  std::vector<unsigned> from(history.formats.size(), 0);
  for (const std::string& name : history.formats) rows.push_back(FormatSummary{name, 0, 0, 0, ""});
  FormatSummary total{"Total", 0, 0, 0, ""};
  unsigned total_from = 0;
  for (const PeriodFigures& period : history.periods) {
    for (const FormatFigures& format : period.formats) {
      // Exact comparison is enough because the first spelling names a format in every period.
      const auto row = std::find_if(rows.begin(), rows.end(), [&](const FormatSummary& r) { return r.name == format.name; });
      if (row == rows.end()) continue;
      row->printed = SaturatingAdd(row->printed, format.printed);
      row->reprinted = SaturatingAdd(row->reprinted, format.reprinted);
      AddKnown(row->ordered, format.ordered);
      from[static_cast<size_t>(row - rows.begin())] |= format.from;
    }
    // Totals add the periods' own sums, not the rows above, so a format without a row still counts
    // here.
    total.printed = SaturatingAdd(total.printed, period.printed);
    total.reprinted = SaturatingAdd(total.reprinted, period.reprinted);
    AddKnown(total.ordered, period.ordered);
    if (period.built_days > 0) total_from |= SourceBit(DaySource::kBuilt);
    if (period.report_days > 0) total_from |= SourceBit(DaySource::kReport);
    if (period.log_days > 0) total_from |= SourceBit(DaySource::kLog);
  }
  // from runs parallel to rows, so Total may only be appended after this loop.
  for (size_t i = 0; i < from.size(); ++i) rows[i].from = SourcesText(from[i]);
  total.from = SourcesText(total_from);
  rows.push_back(total);
  return rows;
}

}  // namespace tovane
