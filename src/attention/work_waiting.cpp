/*
 * Makes one pass over the table, adding what each order row still lacks to a total and to its
 * format's entry.
 */
#include "attention/work_waiting.h"

#include <algorithm>

#include "common/numbers.h"

namespace tovane {

WorkWaiting CopiesWaiting(const OrdersTable& table) {
  WorkWaiting waiting;
  for (int row = 1; row < table.RowCount(); ++row) {
    if (IsSplitterRow(table, row)) continue;
    const int64_t ordered = DecimalIntOr(table.Cell(kColOrdered, row), 0);
    const int64_t printed = DecimalIntOr(table.Cell(kColPrinted, row), 0);
    const int64_t n = std::max<int64_t>(0, ordered - printed);
    if (n == 0) continue;
    waiting.copies += n;
    const std::string& format = table.Cell(kColFormat, row);
    // Names are compared byte for byte, so spellings that differ only in case stay separate
    // entries. The linear search with appending keeps the entries in order of first row.
    auto it = std::find_if(waiting.by_format.begin(), waiting.by_format.end(),
                           [&](const auto& f) { return f.first == format; });
    if (it == waiting.by_format.end()) {
      waiting.by_format.emplace_back(format, n);
    } else {
      it->second += n;
    }
  }
  return waiting;
}

}  // namespace tovane
