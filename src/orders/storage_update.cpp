#include "orders/storage_update.h"

#include "common/dir_listing.h"
#include "orders/storage_table_builder.h"

namespace tovane {

// Every order folder listed and read afresh.
StorageUpdateResult StorageUpdate(const OrdersContext& ctx, const OrdersTable& table) {
  return BuildStorageUpdate(ctx, table, [](const std::string& folder, const std::string& name) {
    return ReadOrderFolderFacts(folder, name, ListFolder(folder));
  });
}

}  // namespace tovane
