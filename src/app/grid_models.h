#pragma once
// The models of the main window's two grids: the orders table as the core
// builds it, and the group totals as the core's selection gives them, each
// with its header row first. The loader gives each grid its model.
#include <vector>

#include "app/string_grid_model.h"
#include "common/grid_columns.h"
#include "orders/orders_table.h"
#include "orders/selection.h"

namespace tovane::app {

// The totals grid as the core's group totals give it, header row first.
struct TotalsTable {
  std::vector<TotalsRow> rows;
};

using OrdersModel = StringGridModel<OrdersTable, kOrdersColumns>;
using TotalsModel = StringGridModel<TotalsTable, kTotalsColumns>;

}  // namespace tovane::app
