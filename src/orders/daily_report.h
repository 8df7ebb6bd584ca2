#pragma once
// The daily report: AppDir + YYYY-MM-DD + ".QRNLog", an INI file with section
// "Printed" holding the printed copies per format of the orders table and the
// day's total exactly as the total label shows it. Written key by key through
// IniFile, so keys of earlier writes that the table no longer has keep their
// values and other programs' additions stay.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/calendar_date.h"
#include "orders/log_prints.h"
#include "orders/orders_table.h"

namespace tovane {

// The report's file name: YYYY-MM-DD.QRNLog (year 4 digits, month and day 2),
// and its path in the working folder AppDir (which ends in a separator).
std::string ReportFileName(const CalendarDate& day);
std::string ReportFilePath(std::string_view AppDir, const CalendarDate& day);

// The format keys and values, in first-appearance order over rows 1 to
// RowCount - 2 (the header and the closing row are never read). Rows whose
// format is empty or a single blank are skipped; formats merge without regard
// to letter case under their first spelling. A format of one row keeps that
// row's printed text exactly (a blank stays a blank); one of several rows gets
// the decimal sum (non-numbers count 0).
std::vector<std::pair<std::string, std::string>> ReportEntries(const OrdersTable& table);

// Whether the table holds at least one order (a row whose sort is a number of
// at least 1), the open last row included.
bool TableHasOrders(const OrdersTable& table);

// Whether the report file at `path` records printed copies: its "Total" in
// section "Printed" is a decimal number other than 0. A missing or unreadable
// report records none.
bool ReportRecordsPrints(const std::string& path);

// The printed copies a report records, as the history reads them back for a
// day whose order folders are gone: each key of section "Printed" but
// "Total" in the file's order with its copies (a value that is no number
// counts 0), and the "Total". nullopt when the report records no prints
// (ReportRecordsPrints false: missing, no Total, or a Total of 0). Throws
// FileError when the report exists but cannot be read, or when its Total
// lies beyond kMostReportedCopies: a record that cannot be read is not a day
// without prints, and a figure no day can reach is no figure.
// The largest Total a report may hold to be read as a day's figure.
inline constexpr int64_t kMostReportedCopies = 1000000000000;
struct ReportedPrints {
  std::vector<std::pair<std::string, int64_t>> formats;
  int64_t total = 0;
};
std::optional<ReportedPrints> ReadReportedPrints(const std::string& path);

// Why writing `table` into the report at `path` would lose the day's record
// of printed copies (the message CreateReportFile throws), or nullopt when the
// write may go ahead. `log` is what the day's print log recorded when the
// table was built (StorageUpdateResult::log). Kept are:
//  - a table without orders while the day's print log records prints (the
//    order folders purged or not there): the log says the day was worked;
//  - a table without orders while the report records printed copies;
//  - a report that records printed copies while the day has no print log at
//    all (the log removed, its folder emptied): every order would read as
//    printing nothing.
std::optional<std::string> WhyReportIsKept(const OrdersTable& table, const std::string& path,
                                           const LogPrints& log);

// Thrown by CreateReportFile when it keeps the day's record instead of
// writing: what() says why, naming the copies the report keeps.
class ReportKeptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Writes ReportEntries, then key "Total" with `total_text` verbatim (blanks
// included), into section "Printed" of the report of the given day. Returns
// the path written. Throws FileError at the first key that cannot be written;
// the keys before it stay written. A report that is a symbolic link (or no
// regular file) is refused with FileError and left as it is.
// The report is the shop's record of the day: a table without a single order
// (a share that was not there, order folders purged since) is never written
// as the report of a day whose print log or report records printed copies,
// nor a table built without the day's log over a report that records prints
// (WhyReportIsKept). Such a write throws ReportKeptError and touches nothing.
std::string CreateReportFile(const OrdersTable& table, std::string_view total_text, const CalendarDate& day,
                             std::string_view AppDir, const LogPrints& log);

// Timer1's rule: the report is written whenever the total label's text has
// changed since the timer's last write (compared exactly, blanks and case
// included). LastTotalText is set before the write, so a failing write is not
// retried until the text changes again.
class ReportTimer {
 public:
  // True when the text had changed and the report was written; throws what
  // CreateReportFile throws.
  bool Timer1Timer(const OrdersTable& table, std::string_view total_text, const CalendarDate& day,
                   std::string_view AppDir, const LogPrints& log);
  const std::string& LastTotalText() const { return last_total_text_; }

 private:
  std::string last_total_text_;  // empty at start, so the first tick writes
};

}  // namespace tovane
