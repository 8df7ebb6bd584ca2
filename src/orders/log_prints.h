#pragma once
// What the day's print log records, summed by the table's own rule: the
// first record of an order and format gives that order's printed copies of
// the format (the table's cPRN), and every later record of the same order and
// format is a reprint, copies the table never counts but paper the printer
// used. Only records of an order the table can have count (sort 1 to 9999:
// a folder's last four digits); a record of sort 0 or of no number belongs
// to no order.
//
// The orders table builder sums the records it read (StorageUpdateResult::
// log), so that the history, the report's guard and the window take the
// log's figures from the same read as the table, never from a second one.
#include <cstdint>
#include <string>
#include <vector>

#include "orders/print_log.h"

namespace tovane {

struct LogFormatPrints {
  std::string name;  // the first spelling met; formats merge without regard to case
  int64_t printed = 0;
  int64_t reprinted = 0;
  bool operator==(const LogFormatPrints&) const = default;
};

struct LogPrints {
  bool found = false;                    // a log file of the day was read (it may hold no records)
  std::vector<LogFormatPrints> formats;  // in order of first record
  int64_t printed = 0;                   // the first records of each order and format
  int64_t reprinted = 0;                 // the records after them
  size_t records = 0;                    // the records of an order (sort 1 to 9999)
  // Whether the log records any print of an order: a day with such a log was
  // worked, whatever its order folders say now.
  bool RecordsPrints() const { return records > 0; }
  bool operator==(const LogPrints&) const = default;
};

// The sums of `records` (in the log's order) read from a log that exists.
LogPrints SumLogPrints(const std::vector<TSortFormatCopies>& records);

}  // namespace tovane
