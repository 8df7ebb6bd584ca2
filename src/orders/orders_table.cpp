#include "orders/orders_table.h"

namespace tovane {

OrdersTable StartupOrdersTable() {
  OrdersTable t;
  t.rows.push_back(OrdersRow{"SRT", "SRV", "FORMAT", "cPRN", "cSRT"});
  t.rows.push_back(OrdersRow{});
  return t;
}

bool IsSplitterRow(const OrdersTable& table, int row) {
  if (row < 0 || row >= table.RowCount()) return false;
  const std::string& c0 = table.Cell(0, row);
  return !c0.empty() && c0[0] == '*';
}

void ClearGrid(OrdersTable& table) {
  if (table.rows.empty()) table.rows.push_back(OrdersRow{});
  table.rows.resize(2);
  table.rows[1] = OrdersRow{};
}

}  // namespace tovane
