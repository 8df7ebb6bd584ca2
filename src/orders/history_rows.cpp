#include "orders/history_rows.h"

#include <algorithm>

namespace tovane {

namespace {

void AddKnown(std::optional<int64_t>& sum, const std::optional<int64_t>& value) {
  if (sum && value) {
    *sum += *value;
  } else {
    sum = std::nullopt;
  }
}

void CsvRow(std::string& csv, const std::string& period, const std::string& format, const std::string& printed,
            const std::string& ordered) {
  csv += CsvField(period) + ',' + CsvField(format) + ',' + printed + ',' + ordered + "\r\n";
}

}  // namespace

std::string CsvField(std::string_view field) {
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(field);
  std::string quoted = "\"";
  for (const char c : field) {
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

std::string HistoryCsv(const HistoryTable& history) {
  std::string csv = "period,format,printed,ordered\r\n";
  for (const PeriodFigures& period : history.periods) {
    if (period.failed_days == period.days) continue;
    for (const FormatFigures& format : period.formats)
      CsvRow(csv, period.label, format.name, std::to_string(format.printed), OrderedText(format.ordered));
    CsvRow(csv, period.label, "Total", PeriodPrintedText(period), PeriodOrderedText(period));
  }
  return csv;
}

std::vector<FormatSummary> SummariseFormats(const HistoryTable& history) {
  std::vector<FormatSummary> rows;
  for (const std::string& name : history.formats) rows.push_back(FormatSummary{name, 0, 0, std::nullopt});
  FormatSummary total{"Total", 0, 0, std::nullopt};
  for (const PeriodFigures& period : history.periods) {
    for (const FormatFigures& format : period.formats) {
      const auto row = std::find_if(rows.begin(), rows.end(), [&](const FormatSummary& r) { return r.name == format.name; });
      if (row == rows.end()) continue;
      row->printed += format.printed;
      AddKnown(row->ordered, format.ordered);
    }
    total.printed += period.printed;
    AddKnown(total.ordered, period.ordered);
  }
  rows.push_back(total);
  for (FormatSummary& row : rows) {
    if (row.ordered) row.beyond = std::max<int64_t>(0, row.printed - *row.ordered);
  }
  return rows;
}

}  // namespace tovane
