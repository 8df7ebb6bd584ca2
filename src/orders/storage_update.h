#pragma once
// StorageUpdate: the orders table rebuilt from the day's print log and order
// storage folders, as data. The window applies the result to its grid and
// labels; the command-line tool prints it; tests compare it.
//
// Contract: StorageUpdate never throws. It ends in one of three ways:
//  - kSuccess: `table` is the new table, `total_text` the day's total;
//  - kBuildError (the print log unreadable or malformed, an .ord file missing,
//    unreadable or short, the storage folder or an order folder that exists
//    but cannot be listed, anything else failing while building): `table` is
//    the table passed in, `total_text` the printed copies summed before the
//    error (" 0 " when the log failed), `error_cause`/`error_file` say why;
//  - kBadFolder (a folder of the day whose last four characters are no sort
//    number of at least 1): nothing is to change, not even the label, the
//    current row or the view; `error_file` names the folder;
//  - kCancelled (the caller's cancel check said stop: its result is stale):
//    nothing is to change, as after kBadFolder.
// After kSuccess and kBuildError the view makes `current_row` current, scrolls
// to `top_row` and refreshes the selection labels and group totals.
//
// One rebuild lists the storage root once and each order folder once, reads
// the log once and each order file once, only the bytes the formats need.
// The day's folders are read ctx.ShareRequests at a time (see
// storage_table_builder.h); the result does not depend on how many.
// Nothing is kept from one rebuild to the next; StorageRebuildCache
// (storage_rebuild_cache.h) gives the same result reusing what it read before.
#include <cstdint>
#include <optional>
#include <string>

#include "common/task_pool.h"
#include "orders/orders_context.h"
#include "orders/orders_table.h"

namespace tovane {

enum class StorageUpdateOutcome { kSuccess, kBuildError, kBadFolder, kCancelled };

struct StorageUpdateResult {
  StorageUpdateOutcome outcome = StorageUpdateOutcome::kSuccess;
  OrdersTable table;  // the new table, or the one passed in when not kSuccess

  // The caption for lbTotalCount: " " + total + " ". nullopt: leave it.
  std::optional<std::string> total_text;
  // The printed copies added up (the whole day's on success). 64 bits: the
  // log's copies are signed 32-bit each and a day may hold many of them.
  int64_t total = 0;

  std::string error_cause;  // empty on kSuccess
  std::string error_file;   // the file or folder concerned, when known

  // Applied by the view on kSuccess and kBuildError; nullopt on kBadFolder.
  std::optional<int> current_row;  // the saved row, clamped into the table
  std::optional<int> top_row;      // the view's first scrolled row
  bool refresh_selection = false;  // run UpdateSelectedCount and CalcTotalInSelectedSplitter
};

// `table`: the grid's table now (its header row is kept); `current_row`: the
// grid's current row; `visible_rows`: how many of its rows below the header
// are fully visible.
StorageUpdateResult StorageUpdate(const OrdersContext& ctx, const OrdersTable& table, int current_row,
                                  int visible_rows, const CancelCheck& cancelled = {});

}  // namespace tovane
