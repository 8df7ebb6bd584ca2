/*
 * Derives from the orders table what the window shows for a selection: labels, button states,
 * sums, and the totals per format of one group. The functions only read the table and build fresh
 * results, so they share no state. The group follows the current row alone, not the selected
 * range, and TotalsGridRows then puts the header above the rows that CalcTotalInSelectedSplitter
 * returned.
 */
#include "orders/selection.h"

#include <algorithm>
#include <utility>

#include "common/numbers.h"
#include "orders/format_names.h"
#include "orders/splitters.h"

namespace tovane {

namespace {

int64_t CellNumber(const std::string& text) { return DecimalIntOr(text, 0); }

}  // namespace

SelectedCount UpdateSelectedCount(const OrdersTable& table, int current_row, const GridSelection& selection) {
  SelectedCount result;
  result.sort = GetCurrentSortFromRow(table, current_row);
  if (result.sort > 0) {
    result.sort_label = " s" + std::to_string(result.sort) + " ";
    result.split_enabled = true;
  } else {
    result.sort_label = " s ";
  }
  result.delete_enabled = IsSplitterRow(table, current_row);
  // Rows -1..50 of a 10-row table become 0..9; a range that ends before it starts runs no loop and
  // leaves " 0/0 ".
  const int first = std::max(selection.top, 0);
  const int last = std::min(selection.bottom, table.RowCount() - 1);
  for (int row = first; row <= last; ++row) {
    result.printed += CellNumber(table.Cell(kColPrinted, row));
    result.ordered += CellNumber(table.Cell(kColOrdered, row));
  }
  result.count_label = " " + std::to_string(result.printed) + "/" + std::to_string(result.ordered) + " ";
  return result;
}

SplitterTotals CalcTotalInSelectedSplitter(const OrdersTable& table, int current_row) {
  SplitterTotals result;
  int group_start = 1;
  for (int row = std::min(current_row, table.RowCount() - 1); row >= 1; --row) {
    if (IsSplitterRow(table, row)) {
      result.group_name = table.Cell(kColSort, row).substr(1);
      // Starting below the splitter matters: the summing loop stops at a splitter row and would
      // otherwise end at once.
      group_start = row + 1;
      break;
    }
  }

  // Sums kept as numbers beside the texts: a format seen once shows its
  // printed and ordered texts as they stand, one seen again shows the sums.
  struct Entry {
    TotalsRow texts;
    int64_t printed = 0;
    int64_t ordered = 0;
  };
  std::vector<Entry> entries;
  const int end = table.RowCount() - 1;  // the closing empty row is never read
  for (int row = group_start; row < end; ++row) {
    if (IsSplitterRow(table, row)) break;
    const std::string& format = table.Cell(kColFormat, row);
    if (format.empty()) continue;  // a single blank is a format name here
    // The linear search keeps the formats in the order they first appear in the group.
    auto found = std::find_if(entries.begin(), entries.end(),
                              [&](const Entry& e) { return FormatNamesEqual(e.texts[kTotFormat], format); });
    if (found == entries.end()) {
      Entry entry;
      entry.texts[kTotFormat] = format;
      entry.texts[kTotPrinted] = table.Cell(kColPrinted, row);
      entry.texts[kTotOrdered] = table.Cell(kColOrdered, row);
      entry.printed = CellNumber(table.Cell(kColPrinted, row));
      entry.ordered = CellNumber(table.Cell(kColOrdered, row));
      entries.push_back(std::move(entry));
    } else {
      found->printed += CellNumber(table.Cell(kColPrinted, row));
      found->ordered += CellNumber(table.Cell(kColOrdered, row));
      // Printed "" and then "2" for one format shows "" after the first row and "2" after the
      // second, as the blank counts as 0.
      found->texts[kTotPrinted] = std::to_string(found->printed);
      found->texts[kTotOrdered] = std::to_string(found->ordered);
    }
  }
  for (Entry& entry : entries) result.rows.push_back(std::move(entry.texts));
  if (result.rows.empty()) result.rows.push_back(TotalsRow{});
  return result;
}

std::vector<TotalsRow> TotalsGridRows(const SplitterTotals& totals) {
  std::vector<TotalsRow> rows;
  TotalsRow& header = rows.emplace_back();
  const auto texts = HeaderTexts(kTotalsColumnDesigns);
  std::copy(texts.begin(), texts.end(), header.begin());
  // The insert may reallocate `rows`, so `header` has to be filled before it and not touched
  // after.
  rows.insert(rows.end(), totals.rows.begin(), totals.rows.end());
  // Covers totals that hold no rows, such as a default SplitterTotals.
  if (rows.size() < 2) rows.emplace_back();
  return rows;
}

}  // namespace tovane
