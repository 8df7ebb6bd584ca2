#include "orders/storage_update.h"

#include "common/dir_listing.h"
#include "orders/storage_root_check.h"
#include "orders/storage_table_builder.h"

namespace tovane {

// Every order folder listed and read afresh.
namespace {

OrderFolderSource FreshFolders() {
  OrderFolderSource source;
  source.read = [](const std::string& folder, const std::string& name) {
    return ReadOrderFolderFacts(folder, name, ListFolder(folder));
  };
  return source;
}

}  // namespace

StorageUpdateResult StorageUpdate(const OrdersContext& ctx, const OrdersTable& table, const CancelCheck& cancelled) {
  return BuildStorageUpdate(ctx, table, FreshFolders(), cancelled);
}

StorageUpdateResult StorageUpdateOverListing(const OrdersContext& ctx, const OrdersTable& table,
                                             const FolderListing& search_folder, const CancelCheck& cancelled) {
  OrderFolderSource source = FreshFolders();
  // The listing stands for the folder it was taken of; any other (none, as
  // the build searches exactly that folder) is listed as ever.
  source.list_search_folder = [&search_folder, listed = StorageSearchFolder(ctx)](const std::string& folder) {
    return folder == listed ? search_folder : TryListFolder(folder);
  };
  return BuildStorageUpdate(ctx, table, source, cancelled);
}

}  // namespace tovane
