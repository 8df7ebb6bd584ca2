#pragma once
// The one table builder behind StorageUpdate and StorageRebuildCache. It reads
// the print log and lists the storage root itself on every rebuild; what the
// table takes from each order folder comes from a source the caller gives:
// StorageUpdate reads every folder afresh, the cache reuses what it read from
// a folder whose listing has not changed. Both then go through the same
// assembly, so they give the same table byte for byte from the same facts.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/dir_listing.h"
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

// Gives the facts of one order folder of the day: (folder path with its
// trailing separator, folder name). Throws as ReadOrderFolderFacts does.
using OrderFolderSource = std::function<OrderFolderFacts(const std::string& folder, const std::string& name)>;

// StorageUpdate's contract and result, with the order folders' facts taken
// from `source`, called once per folder of the day in the table's order
// (never for a folder without a sort number, and not after one that threw).
StorageUpdateResult BuildStorageUpdate(const OrdersContext& ctx, const OrdersTable& table,
                                       const OrderFolderSource& source);

}  // namespace tovane
