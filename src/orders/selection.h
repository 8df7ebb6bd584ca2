#pragma once
// The selection of the orders table and what follows from it: the selected
// sort and copies labels, the SPLIT and DEL buttons, and the group of the
// current row (its splitter's name and its copies per format).
//
// Cells are read as numbers with 0 for an empty cell or any text that is not a
// decimal integer; sums are 64-bit, so no table can wrap them.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "orders/orders_table.h"

namespace tovane {

// What UpdateSelectedCount gives the window.
struct SelectedCount {
  int sort = -1;                 // GetCurrentSortFromRow of the current row
  std::string sort_label;        // " s42 ", or " s " without a current sort
  bool split_enabled = false;    // a current sort exists
  bool delete_enabled = false;   // the current row is a splitter row
  int64_t printed = 0;           // column 3 over the selected rows
  int64_t ordered = 0;           // column 4 over the selected rows
  std::string count_label;       // " 12/15 ", printed first
};

// Rows selection.top..selection.bottom (both included, clipped to the table)
// are summed; the sort and buttons follow `current_row`.
SelectedCount UpdateSelectedCount(const OrdersTable& table, int current_row, const GridSelection& selection);

// One row of the totals grid: format, printed, ordered.
using TotalsRow = std::array<std::string, kTotalsColumns>;

struct SplitterTotals {
  std::string group_name;       // lbSelectedSplitter: the splitter's name without '*', or empty
  std::vector<TotalsRow> rows;  // below the header; one empty row when the group has no format
};

// The group holding `current_row`: from the nearest splitter row at or above
// it (or row 1 when there is none) down to the next splitter row or the
// table's last row, which is never read. Formats merge without regard to ASCII
// letter case under the first spelling; a format's first row is taken as its
// texts stand (a blank printed cell stays blank), later rows add as numbers.
SplitterTotals CalcTotalInSelectedSplitter(const OrdersTable& table, int current_row);

// What the totals grid shows of `totals`: its header row from the column
// designs, then the group's rows, one empty row at the least.
std::vector<TotalsRow> TotalsGridRows(const SplitterTotals& totals);

// Remembers the selection last acted on (LastSelection) and tells whether the
// grid's selection moved since. Called after every painted cell, so the test
// is two integer comparisons when nothing moved. Left and Right take no part:
// whole rows are always selected.
class SelectionTracker {
 public:
  // True when Top or Bottom differ from LastSelection; LastSelection then
  // takes all four values and the caller recomputes the labels and totals.
  bool TestAndSelected(const GridSelection& selection) {
    if (selection.top == last_.top && selection.bottom == last_.bottom) return false;
    last_ = selection;
    return true;
  }
  const GridSelection& LastSelection() const { return last_; }

 private:
  GridSelection last_{};  // all zeros, so the first drawing always counts as a move
};

}  // namespace tovane
