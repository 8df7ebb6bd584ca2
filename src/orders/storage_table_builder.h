#pragma once
// The one table builder behind StorageUpdate and StorageRebuildCache. It reads
// the print log and lists the storage root itself on every rebuild; what the
// table takes from each order folder comes from a source the caller gives:
// StorageUpdate reads every folder afresh, the cache reuses what it read from
// a folder whose listing has not changed. Both then go through the same
// assembly, so they give the same table byte for byte from the same facts.
//
// Reading in parallel. With ctx.ShareRequests above 1 the folders are read by
// that many threads at once (each folder listed and its files read by one
// task, right after another), while this thread reads nothing but the root
// listing; the print log is read alongside. The facts are then taken on this
// thread in the folders' order, exactly as a one-at-a-time build takes them,
// so the table, the total and the error (the first one in the table's order,
// the log's before any folder's) are the same. Folders after the one that
// failed may have been read for nothing; their facts are never used. With 1
// everything is read on this thread in the table's order and nothing after a
// failure is read.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/dir_listing.h"
#include "common/task_pool.h"
#include "orders/order_folder.h"
#include "orders/storage_update.h"

namespace tovane {

// What the table takes from one order folder.
struct OrderFolderFacts {
  std::optional<std::string> splitter;    // Break.txt's Main/Name; nullopt: no splitter
  uint16_t ord_value = 0;                 // the .ord's media code
  std::vector<TFormatAndCopies> formats;  // TOrder's FormatAndCountList
  // False when a file could not be opened while reading (locked, gone since
  // the listing): the facts hold for that moment only and must not be kept.
  bool complete = true;
  bool operator==(const OrderFolderFacts&) const = default;
};

// Reads the facts of the order folder `name` at `folder` (the stored path
// with its trailing separator) over `listing`, one listing of that folder.
// Throws FileError when the .ord is missing, cannot be opened or is short.
OrderFolderFacts ReadOrderFolderFacts(const std::string& folder, const std::string& name,
                                      const std::vector<DirEntry>& listing);

// Where the facts of the order folders of the day come from.
struct OrderFolderSource {
  // The facts of one folder: (folder path with its trailing separator, folder
  // name). Throws as ReadOrderFolderFacts does. Called at most once per
  // folder, never for a folder without a sort number nor after one; with
  // ShareRequests above 1 on several threads at once, in any order, and
  // perhaps for a folder whose facts end up unused.
  std::function<OrderFolderFacts(const std::string& folder, const std::string& name)> read;
  // Called on the building thread in the table's order for each folder whose
  // facts (or error) the build takes, just before it takes them; may be empty.
  std::function<void(const std::string& name)> used;
  // The listing of the folder the day's order folders are searched in (the
  // storage root, as TryListFolder gives it), when the caller holds one
  // already: the history lists the root once for a range of days rather than
  // once per day. Empty: the build lists it itself.
  std::function<FolderListing(const std::string& folder)> list_search_folder;
};

// StorageUpdate's contract and result, with the order folders' facts taken
// from `source`. `cancelled` is asked between folders and while waiting; when
// it says so the build stops reading, waits for the requests in flight and
// ends with kCancelled. When it returns no read of it runs or will run.
StorageUpdateResult BuildStorageUpdate(const OrdersContext& ctx, const OrdersTable& table, const OrderFolderSource& source,
                                       const CancelCheck& cancelled = {});

}  // namespace tovane
