#include "orders/daily_report.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "common/file_access.h"
#include "common/ini_file.h"
#include "common/name_case.h"
#include "common/numbers.h"
#include "orders/format_names.h"

namespace tovane {

std::string ReportFileName(const CalendarDate& day) { return IsoTextOf(day) + ".QRNLog"; }

std::string ReportFilePath(std::string_view AppDir, const CalendarDate& day) {
  return std::string(AppDir) + ReportFileName(day);
}

std::vector<std::pair<std::string, std::string>> ReportEntries(const OrdersTable& table) {
  // The sum is kept as a number beside the text, so it never goes through a
  // 32-bit re-parse of its own decimal text.
  struct Entry {
    std::string name;
    std::string value;
    int64_t sum = 0;
  };
  std::vector<Entry> entries;
  for (int row = 1; row <= table.RowCount() - 2; ++row) {
    const std::string& format = table.Cell(kColFormat, row);
    if (format.empty() || format == " ") continue;
    const std::string& printed = table.Cell(kColPrinted, row);
    auto found = std::find_if(entries.begin(), entries.end(),
                              [&](const Entry& e) { return FormatNamesEqual(e.name, format); });
    if (found == entries.end()) {
      entries.push_back(Entry{format, printed, DecimalIntOr(printed, 0)});
    } else {
      found->sum += DecimalIntOr(printed, 0);
      found->value = std::to_string(found->sum);
    }
  }
  std::vector<std::pair<std::string, std::string>> result;
  result.reserve(entries.size());
  for (Entry& entry : entries) result.emplace_back(std::move(entry.name), std::move(entry.value));
  return result;
}

bool TableHasOrders(const OrdersTable& table) {
  for (int row = 1; row < table.RowCount(); ++row) {
    if (DecimalIntOr(table.Cell(0, row), -1) >= 1) return true;
  }
  return false;
}

namespace {

// A report's "Total" value when it is a decimal number other than 0 (blanks
// around it allowed): its digits; else empty.
std::string RecordedDigits(const std::string& total) {
  const size_t first = total.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  const std::string digits = total.substr(first, total.find_last_not_of(' ') - first + 1);
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return "";
  if (digits.find_first_not_of('0') == std::string::npos) return "";
  return digits;
}

// The report's "Total" when it records prints, else empty.
std::string RecordedTotal(const std::string& path) {
  return RecordedDigits(IniFile(path).ReadString("Printed", "Total", ""));
}

}  // namespace

bool ReportRecordsPrints(const std::string& path) { return !RecordedTotal(path).empty(); }

std::optional<ReportedPrints> ReadReportedPrints(const std::string& path) {
  const std::vector<std::pair<std::string, std::string>> keys = IniFile(path).ReadSection("Printed");
  const auto total = std::find_if(keys.begin(), keys.end(),
                                  [](const auto& key) { return NamesEqualIgnoringCase(key.first, "Total"); });
  if (total == keys.end()) return std::nullopt;
  const std::string digits = RecordedDigits(total->second);
  if (digits.empty()) return std::nullopt;
  // A day's total is a sum of the log's 32-bit copies; a minilab prints some
  // thousands a day. A Total beyond a million million was written by hand or
  // by a fault and is no figure to add to others: the day cannot be read.
  const std::string significant = digits.substr(digits.find_first_not_of('0'));
  if (significant.size() > std::to_string(kMostReportedCopies).size() ||
      std::stoll(significant) > kMostReportedCopies) {
    throw FileError(path, "the report's Total " + significant + " is beyond any day's prints (at most " +
                              std::to_string(kMostReportedCopies) + "): not a real figure");
  }
  ReportedPrints prints;
  prints.total = std::stoll(significant);
  for (const auto& [key, value] : keys) {
    if (!NamesEqualIgnoringCase(key, "Total")) prints.formats.emplace_back(key, DecimalIntOr(value, 0));
  }
  return prints;
}

std::optional<std::string> WhyReportIsKept(const OrdersTable& table, const std::string& path,
                                           const LogPrints& log) {
  if (TableHasOrders(table)) {
    if (log.found) return std::nullopt;
    const std::string kept = RecordedTotal(path);
    if (kept.empty()) return std::nullopt;
    return "the day has no print log while its report " + path + " records " + kept +
           " printed copies; the report keeps them (the log removed, or its folder emptied?)";
  }
  const std::string kept = RecordedTotal(path);
  if (!kept.empty()) {
    return "the table holds no orders while the day's report " + path + " records " + kept +
           " printed copies; the report keeps them (order folders missing: a share not mounted, or the day's "
           "folders removed?)";
  }
  if (!log.RecordsPrints()) return std::nullopt;
  return "the table holds no orders while the day's print log records " + std::to_string(log.printed) +
         " printed copies, which a report of it would lose (order folders missing: a share not mounted, "
         "or the day's folders removed?)";
}

std::string CreateReportFile(const OrdersTable& table, std::string_view total_text, const CalendarDate& day,
                             std::string_view AppDir, const LogPrints& log) {
  // The report is a plain file in the working folder: a link in its place is
  // refused, so a report never rewrites the file a link leads to, nor lands
  // outside the working folder.
  IniFile report(ReportFilePath(AppDir, day), WriteTarget::kPlainFile);
  CheckPlainFileTarget(report.path());
  if (const std::optional<std::string> why = WhyReportIsKept(table, report.path(), log)) throw ReportKeptError(*why);
  for (const auto& [name, value] : ReportEntries(table)) report.WriteString("Printed", name, value);
  report.WriteString("Printed", "Total", total_text);
  return report.path();
}

bool ReportTimer::Timer1Timer(const OrdersTable& table, std::string_view total_text, const CalendarDate& day,
                              std::string_view AppDir, const LogPrints& log) {
  if (total_text == last_total_text_) return false;
  last_total_text_ = std::string(total_text);
  CreateReportFile(table, total_text, day, AppDir, log);
  return true;
}

}  // namespace tovane
