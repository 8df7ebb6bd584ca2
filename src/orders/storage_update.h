#pragma once
// StorageUpdate: the orders table rebuilt from the day's print log and order
// storage folders, as data. The window applies the result to its grid and
// labels; the command-line tool prints it; tests compare it.
//
// Contract: StorageUpdate never throws. It ends in one of three ways:
//  - kSuccess: `table` is the new table, `total_text` the day's total;
//  - kBuildError (the print log unreadable or malformed, its folder missing or
//    unreadable, an .ord file missing,
//    unreadable or short, the storage folder or an order folder that exists
//    but cannot be listed, anything else failing while building): `table` is
//    the table passed in, `total_text` the printed copies summed before the
//    error (" 0 " when the log failed), `error_cause`/`error_file` say why;
//  - kBadFolder (a folder of the day whose last four characters are no sort
//    number of at least 1): nothing is to change, not even the label, the
//    current row or the view; `error_file` names the folder;
//  - kCancelled (the caller's cancel check said stop: its result is stale):
//    nothing is to change, as after kBadFolder.
// Where the grid's current row and scroll go after a rebuild is the
// controller's to decide (it reads the row current when the result arrives).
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

#include "common/dir_listing.h"
#include "common/task_pool.h"
#include "orders/log_prints.h"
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

  // kSuccess: what the day's print log records, summed from the read the
  // table was built from (reprints, the prints of orders whose folders are
  // gone); `found` false when the day has no log.
  LogPrints log;

  std::string error_cause;  // empty on kSuccess
  std::string error_file;   // the file or folder concerned, when known
};

// `table`: the grid's table now (its header row is kept).
StorageUpdateResult StorageUpdate(const OrdersContext& ctx, const OrdersTable& table,
                                  const CancelCheck& cancelled = {});

// The same over `search_folder`, a listing of the storage root (TryListFolder
// of StorageSearchFolder) the caller took for several days: the result
// StorageUpdate gives over a root listed at that moment.
StorageUpdateResult StorageUpdateOverListing(const OrdersContext& ctx, const OrdersTable& table,
                                             const FolderListing& search_folder, const CancelCheck& cancelled = {});

}  // namespace tovane
