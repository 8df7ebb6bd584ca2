#pragma once
// A day's print log as paper used: per format, the copies of all its
// records, and the reprints, the copies beyond the first record of an order
// and format. The orders table counts only that first record (a job printed
// again is the same order's copies printed twice), so the log's copies are
// the table's printed copies plus the reprints.
#include <vector>

#include "orders/print_log.h"
#include "record/shop_record.h"

namespace tovane {

// Formats merge without regard to case under their first spelling, in order
// of first appearance; an order's first record is matched as the table
// matches it (the same sort and the same format name, exactly).
std::vector<PaperUse> PaperUseOfLog(const std::vector<TSortFormatCopies>& records);

}  // namespace tovane
