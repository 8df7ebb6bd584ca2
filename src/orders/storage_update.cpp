#include "orders/storage_update.h"

#include "common/dir_listing.h"
#include "orders/storage_table_builder.h"

namespace tovane {

// Every order folder listed and read afresh.
StorageUpdateResult StorageUpdate(const OrdersContext& ctx, const OrdersTable& table, const CancelCheck& cancelled) {
  OrderFolderSource source;
  source.read = [](const std::string& folder, const std::string& name) {
    return ReadOrderFolderFacts(folder, name, ListFolder(folder));
  };
  return BuildStorageUpdate(ctx, table, source, cancelled);
}

}  // namespace tovane
