#include "orders/daily_report.h"

#include <algorithm>
#include <cstdint>

#include "common/ini_file.h"
#include "common/numbers.h"
#include "orders/format_names.h"

namespace tovane {

std::string ReportFilePath(std::string_view AppDir, int year, int month, int day) {
  return std::string(AppDir) + IntToStrPadded(year, 4) + "-" + IntToStrPadded(month, 2) + "-" +
         IntToStrPadded(day, 2) + ".QRNLog";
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

std::string CreateReportFile(const OrdersTable& table, std::string_view total_text, int year, int month,
                             int day, std::string_view AppDir) {
  IniFile report(ReportFilePath(AppDir, year, month, day));
  for (const auto& [name, value] : ReportEntries(table)) report.WriteString("Printed", name, value);
  report.WriteString("Printed", "Total", total_text);
  return report.path();
}

bool ReportTimer::Timer1Timer(const OrdersTable& table, std::string_view total_text, int year, int month,
                              int day, std::string_view AppDir) {
  if (total_text == last_total_text_) return false;
  last_total_text_ = std::string(total_text);
  CreateReportFile(table, total_text, year, month, day, AppDir);
  return true;
}

}  // namespace tovane
