// tovane table, group, split, unsplit and report: the orders table built as
// the window's rebuild builds it, then what the window does with it.
#include <algorithm>
#include <ostream>
#include <string>
#include <string_view>

#include "cli_run.h"
#include "common/file_access.h"
#include "common/paths.h"
#include "diagnosis/diagnosis.h"
#include "orders/daily_report.h"
#include "orders/print_log_folder_check.h"
#include "orders/selection.h"
#include "orders/splitters.h"
#include "orders/storage_root_check.h"
#include "orders/storage_update.h"

namespace tovane::cli {

namespace {

// The grid's current row when the window starts: the first row below the
// fixed header.
constexpr int kStartupCurrentRow = 1;

// The day's table as the window's rebuild makes it from its start-up table,
// or nullopt after one line on `err` naming the cause and the file.
std::optional<StorageUpdateResult> BuildTable(const CliWorld& world, std::ostream& err) {
  StorageUpdateResult result = StorageUpdate(OrdersContextOf(world), StartupOrdersTable());
  if (result.outcome == StorageUpdateOutcome::kSuccess) return result;

  err << "tovane: " << BuildErrorText(result) << '\n';
  return std::nullopt;
}

// Rows count as the grid counts them; the header (row 0) is never current.
int CheckedRow(const OrdersTable& table, int row, const char* option) {
  if (row < 1 || row >= table.RowCount()) {
    throw UsageError(std::string(option) + " " + std::to_string(row) + " is outside the table (rows 1 to " +
                     std::to_string(table.RowCount() - 1) + ")");
  }
  return row;
}

}  // namespace

// A cell as one field of a TAB-separated line: text from the printer's files
// (a format name from a .ppc file, a splitter name) may hold any byte, and a
// line break or TAB in it would forge rows or columns. Backslash escapes, as
// in C: \t, \n, \r and \\ for the backslash itself, \xHH for any other
// control character (below 0x20, and 0x7F), \u00HH for the C1 controls
// U+0080..U+009F (which some programs take for line breaks). Everything else
// passes unchanged, so ordinary cells print exactly as stored.
std::string EscapeCell(std::string_view cell) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(cell.size());
  for (size_t i = 0; i < cell.size(); ++i) {
    const auto c = static_cast<unsigned char>(cell[i]);
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c < 0x20 || c == 0x7F) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else if (c == 0xC2 && i + 1 < cell.size() && static_cast<unsigned char>(cell[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(cell[i + 1]) <= 0x9F) {
      const auto c1 = static_cast<unsigned char>(cell[++i]);
      out += "\\u00";
      out += kHex[c1 >> 4];
      out += kHex[c1 & 0xF];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

OrdersContext OrdersContextOf(const CliWorld& world) {
  OrdersContext ctx;
  ctx.StoragePath = world.settings.storage_path;
  ctx.OrderPath = world.settings.order_path;
  ctx.DateText = world.date_text;
  ctx.ShareRequests = world.settings.share_requests;
  return ctx;
}

int RunTable(const CliWorld& world, std::ostream& out, std::ostream& err) {
  const std::optional<StorageUpdateResult> built = BuildTable(world, err);
  if (!built) return kExitFailed;
  for (int row = 1; row < built->table.RowCount(); ++row) {
    for (int col = 0; col < kOrdersColumns; ++col) {
      if (col > 0) out << '\t';
      out << EscapeCell(built->table.Cell(col, row));
    }
    out << '\n';
  }
  out << "TOTAL\t" << built->total_text.value_or("") << '\n';
  return kExitOk;
}

int RunGroup(const CliWorld& world, const CliOptions& options, std::ostream& out, std::ostream& err) {
  const std::optional<StorageUpdateResult> built = BuildTable(world, err);
  if (!built) return kExitFailed;
  const OrdersTable& table = built->table;
  const int row = CheckedRow(table, *options.row, "--row");
  const int to = options.to ? CheckedRow(table, *options.to, "--to") : row;

  GridSelection selection;
  selection.top = std::min(row, to);
  selection.bottom = std::max(row, to);
  const SelectedCount count = UpdateSelectedCount(table, row, selection);
  const SplitterTotals totals = CalcTotalInSelectedSplitter(table, row);

  out << "sort\t" << count.sort_label << '\n'
      << "count\t" << count.count_label << '\n'
      << "split\t" << (count.split_enabled ? "enabled" : "disabled") << '\n'
      << "del\t" << (count.delete_enabled ? "enabled" : "disabled") << '\n'
      << "group\t" << totals.group_name << '\n';
  for (const TotalsRow& t : totals.rows) out << "totals\t" << t[0] << '\t' << t[1] << '\t' << t[2] << '\n';
  return kExitOk;
}

int RunSplit(const CliWorld& world, const CliOptions& options, bool unsplit, std::ostream& out,
             std::ostream& err) {
  const std::optional<StorageUpdateResult> built = BuildTable(world, err);
  if (!built) return kExitFailed;
  const int row = CheckedRow(built->table, *options.row, "--row");
  const OrdersContext ctx = OrdersContextOf(world);

  BreakResult result;
  try {
    result = unsplit ? DeleteBreak(ctx, built->table, row)
                     : CreateBreak(ctx, built->table, row, options.name.value_or("Untitled"));
  } catch (const FileError& e) {
    err << "tovane: cannot write the splitter file: " << e.what() << '\n';
    return kExitFailed;
  }
  if (result.action == BreakResult::Action::kDeleted && !result.error.empty()) {
    err << "tovane: cannot delete the splitter file " << ToSystemPath(result.path) << ": " << result.error
        << '\n';
    return kExitFailed;
  }
  const bool did_something = result.action == BreakResult::Action::kWritten ||
                             (result.action == BreakResult::Action::kDeleted && result.deleted);
  if (did_something) out << ToSystemPath(result.path) << '\n';
  return kExitOk;
}

int RunReport(const CliWorld& world, std::ostream& out, std::ostream& err) {
  // A report is the shop's record of the day: one rewritten from a table
  // that saw no order folders at all (the share not mounted when a cron job
  // runs) would turn the day's total into 0. An unreadable folder fails the
  // build below; a missing one is refused here, as the window refuses it.
  const OrdersContext ctx = OrdersContextOf(world);
  if (const std::optional<StorageRootFault> fault = CheckStorageRoot(ctx, std::nullopt)) {
    err << "tovane: " << StorageRootFaultText(*fault) << "; no report written (the day's report keeps what it holds)\n";
    return kExitFailed;
  }
  // Nor one built without the print log's folder: every order would read
  // as printing nothing.
  if (const std::optional<PrintLogFolderFault> fault = CheckPrintLogFolder(ctx, std::nullopt)) {
    err << "tovane: " << fault->cause << "; no report written (the day's report keeps what it holds)\n";
    return kExitFailed;
  }
  const std::optional<StorageUpdateResult> built = BuildTable(world, err);
  if (!built) return kExitFailed;
  try {
    const std::string path = CreateReportFile(built->table, built->total_text.value_or(""), world.day, world.app_dir,
                                              built->log);
    out << ToSystemPath(path) << '\n';
  } catch (const ReportKeptError& e) {
    err << "tovane: " << e.what() << "; no report written\n";
    return kExitFailed;
  } catch (const FileError& e) {
    err << "tovane: cannot write the report: " << e.what() << '\n';
    return kExitFailed;
  }
  return kExitOk;
}

}  // namespace tovane::cli
