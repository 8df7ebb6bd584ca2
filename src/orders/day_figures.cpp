#include "orders/day_figures.h"

#include <algorithm>

#include "common/file_access.h"
#include "common/numbers.h"
#include "orders/daily_report.h"
#include "orders/format_names.h"
#include "orders/storage_update.h"

namespace tovane {

namespace {

// The entry of `name` in `formats`, added at the end when new.
FormatFigures& FormatEntry(std::vector<FormatFigures>& formats, const std::string& name) {
  const auto found = std::find_if(formats.begin(), formats.end(),
                                  [&](const FormatFigures& f) { return FormatNamesEqual(f.name, name); });
  if (found != formats.end()) return *found;
  formats.push_back(FormatFigures{name, 0, 0});
  return formats.back();
}

DayFigures Failed(const CalendarDate& day, std::string cause, std::string file) {
  DayFigures figures;
  figures.day = day;
  figures.source = DaySource::kFailed;
  figures.error_cause = std::move(cause);
  figures.error_file = std::move(file);
  return figures;
}

}  // namespace

const char* DaySourceName(DaySource source) {
  switch (source) {
    case DaySource::kBuilt:
      return "table";
    case DaySource::kReport:
      return "report";
    case DaySource::kLog:
      return "log";
    case DaySource::kNone:
      return "none";
    case DaySource::kFailed:
      return "failed";
    case DaySource::kFuture:
      return "future";
    case DaySource::kRecorded:
      return "record";
  }
  return "";
}

void AddReprints(DayFigures& figures, const LogPrints& log) {
  for (const LogFormatPrints& format : log.formats) {
    if (format.reprinted == 0) continue;
    const bool known =
        std::find_if(figures.formats.begin(), figures.formats.end(), [&](const FormatFigures& f) {
          return FormatNamesEqual(f.name, format.name);
        }) != figures.formats.end();
    FormatFigures& entry = FormatEntry(figures.formats, format.name);
    // A format only reprinted: nothing of it ordered where the day's ordered
    // copies are known, unknown where they are not.
    if (!known && !figures.ordered) entry.ordered = std::nullopt;
    entry.reprinted = SaturatingAdd(entry.reprinted, format.reprinted);
  }
  figures.reprinted = SaturatingAdd(figures.reprinted, log.reprinted);
}

DayFigures FiguresOfTable(const CalendarDate& day, const OrdersTable& table, int64_t total) {
  DayFigures figures;
  figures.day = day;
  figures.source = DaySource::kBuilt;
  figures.printed = total;
  int64_t ordered = 0;
  for (int row = 1; row <= table.RowCount() - 2; ++row) {
    const std::string& format = table.Cell(kColFormat, row);
    if (format.empty() || format == " ") continue;
    FormatFigures& entry = FormatEntry(figures.formats, format);
    entry.printed += DecimalIntOr(table.Cell(kColPrinted, row), 0);
    const int64_t copies = DecimalIntOr(table.Cell(kColOrdered, row), 0);
    *entry.ordered += copies;
    ordered += copies;
  }
  figures.ordered = ordered;
  return figures;
}

DayFigures ReadDayFigures(const HistoryPlace& place, const CalendarDate& day, const CancelCheck& cancelled,
                          const FolderListing* search_folder) {
  OrdersContext ctx = place.orders;
  ctx.DateText = DateTextOf(day);
  const StorageUpdateResult built =
      search_folder ? StorageUpdateOverListing(ctx, StartupOrdersTable(), *search_folder, cancelled)
                    : StorageUpdate(ctx, StartupOrdersTable(), cancelled);
  switch (built.outcome) {
    case StorageUpdateOutcome::kSuccess:
      break;
    case StorageUpdateOutcome::kCancelled:
      return Failed(day, "cancelled", "");
    case StorageUpdateOutcome::kBuildError:
    case StorageUpdateOutcome::kBadFolder:
      return Failed(day, built.error_cause, built.error_file);
  }
  const LogPrints& log = built.log;
  const bool orders = TableHasOrders(built.table);
  if (orders && log.found) {
    DayFigures figures = FiguresOfTable(day, built.table, built.total);
    AddReprints(figures, log);
    return figures;
  }

  // No orders, or orders without any log: the day's report is its record,
  // when it records prints (the report itself is kept in that case rather
  // than rewritten as empty); else the log's prints; else the table's.
  const std::string report = ReportFilePath(place.app_dir, day.year, day.month, day.day);
  std::optional<ReportedPrints> prints;
  try {
    prints = ReadReportedPrints(report);
  } catch (const FileError& e) {
    return Failed(day, e.what(), e.path());
  }
  DayFigures figures;
  figures.day = day;
  if (!prints && !orders && log.RecordsPrints()) {
    // The orders are gone, not the prints: the log's, by the table's rule.
    figures.source = DaySource::kLog;
    figures.printed = log.printed;
    figures.ordered = std::nullopt;
    for (const LogFormatPrints& format : log.formats)
      figures.formats.push_back(FormatFigures{format.name, format.printed, std::nullopt, 0});
    AddReprints(figures, log);
    return figures;
  }
  if (!prints) {
    // The table's own figures (with no orders: no formats either, and the
    // total the label shows, 0).
    figures = FiguresOfTable(day, built.table, built.total);
    if (!orders) figures.source = DaySource::kNone;
    AddReprints(figures, log);
    return figures;
  }
  figures.source = DaySource::kReport;
  figures.printed = prints->total;
  figures.ordered = std::nullopt;
  for (const auto& [name, copies] : prints->formats) {
    FormatFigures& entry = FormatEntry(figures.formats, name);
    entry.printed = SaturatingAdd(entry.printed, copies);
    entry.ordered = std::nullopt;
  }
  AddReprints(figures, log);
  return figures;
}

}  // namespace tovane
