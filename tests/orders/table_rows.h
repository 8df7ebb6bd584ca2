#pragma once
// Orders tables written out row by row for the tests that read tables.
#include <utility>
#include <vector>

#include "orders/orders_table.h"

namespace tovane {

inline const OrdersRow kHeader{"SRT", "SRV", "FORMAT", "cPRN", "cSRT"};
// The empty closing row of a built table: every cell a single space.
inline const OrdersRow kBlank{" ", " ", " ", " ", " "};

// The header followed by `rows`.
inline OrdersTable Table(std::vector<OrdersRow> rows) {
  OrdersTable t;
  t.rows.push_back(kHeader);
  for (auto& r : rows) t.rows.push_back(std::move(r));
  return t;
}

}  // namespace tovane
