#pragma once
// The orders table: the content of the window's orders grid as a plain value.
// Row 0 is the header (the columns' header texts); below it, per order of the
// day, an optional splitter row ("*" + name in the sort column), the
// order row and one continuation row per further format; always one empty
// last row. After a successful build every cell below the header that has no
// content holds a single space " "; right after the grid was emptied (a change
// of day) the cells of row 1 hold the empty text.
#include <array>
#include <string>
#include <vector>

#include "common/grid_columns.h"

namespace tovane {

using OrdersRow = std::array<std::string, kOrdersColumns>;

struct OrdersTable {
  std::vector<OrdersRow> rows;  // rows[0] is the header

  int RowCount() const { return static_cast<int>(rows.size()); }
  const std::string& Cell(int col, int row) const {
    return rows[static_cast<size_t>(row)][static_cast<size_t>(col)];
  }
};

// The grid's start-up content: the header and one empty row.
OrdersTable StartupOrdersTable();

// A row is a splitter row when its sort column begins with '*'.
bool IsSplitterRow(const OrdersTable& table, int row);

// ClearGrid on the orders table: every row below the header emptied, then
// two rows (the header and one empty row).
void ClearGrid(OrdersTable& table);

// The grid's selection: whole rows top..bottom (the grid selects rows, never
// columns; the current row is asked for on its own).
struct GridSelection {
  int top = 0;
  int bottom = 0;
};

}  // namespace tovane
