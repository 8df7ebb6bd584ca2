/*
 * Builds the grid's starting rows, recognises splitter rows and empties a table down to two rows.
 */
#include "orders/orders_table.h"

#include <utility>

namespace tovane {

OrdersTable StartupOrdersTable() {
  OrdersTable t;
  OrdersRow header;
  for (int col = 0; col < kOrdersColumns; ++col)
    header[static_cast<size_t>(col)] = kOrdersColumnDesigns[static_cast<size_t>(col)].header;
  t.rows.push_back(std::move(header));
  t.rows.push_back(OrdersRow{});
  return t;
}

bool IsSplitterRow(const OrdersTable& table, int row) {
  // Cell does no range check of its own.
  if (row < 0 || row >= table.RowCount()) return false;
  const std::string& c0 = table.Cell(kColSort, row);
  return !c0.empty() && c0[0] == '*';
}

void ClearGrid(OrdersTable& table) {
  if (table.rows.empty()) table.rows.push_back(OrdersRow{});
  table.rows.resize(2);
  // resize keeps an existing row 1, whose old texts must go.
  table.rows[1] = OrdersRow{};
}

}  // namespace tovane
