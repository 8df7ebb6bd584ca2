#pragma once
// Orders tables written out row by row for the tests that read tables.
#include <utility>
#include <vector>

#include "orders/orders_table.h"

namespace tovane {

// The header row, as the design names the columns (a column added there
// changes it here too).
inline const OrdersRow kHeader = StartupOrdersTable().rows.front();
// The empty closing row of a built table: every cell a single space.
inline const OrdersRow kBlank = [] {
  OrdersRow row;
  row.fill(" ");
  return row;
}();

// The header followed by `rows`.
inline OrdersTable Table(std::vector<OrdersRow> rows) {
  OrdersTable t;
  t.rows.push_back(kHeader);
  for (auto& r : rows) t.rows.push_back(std::move(r));
  return t;
}

}  // namespace tovane
