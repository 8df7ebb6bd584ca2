#pragma once
// The copies still to print in a day's orders table: per order row, what was
// ordered and not yet printed (a row printed beyond its order waits for
// nothing and takes nothing from the others), summed and by format.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "orders/orders_table.h"

namespace tovane {

struct WorkWaiting {
  int64_t copies = 0;
  std::vector<std::pair<std::string, int64_t>> by_format;  // in order of first row; only formats that wait
  bool operator==(const WorkWaiting&) const = default;
};

// Splitter rows (which hold their group's sums) and the header count nothing.
WorkWaiting CopiesWaiting(const OrdersTable& table);

}  // namespace tovane
