/*
 * Derives the search folder from the context's text alone, then tests it on disk, existence before
 * file system identity. No state is kept between calls: the caller holds the earlier identity and
 * passes it in as the expected one.
 */
#include "orders/storage_root_check.h"

#include "common/file_access.h"
#include "common/paths.h"

namespace tovane {

std::string StorageSearchFolder(const OrdersContext& ctx) {
  const std::string search = ctx.StoragePath + ctx.StorageDirPrefix;
  // Must cut as DayFolderNames does, or the check would examine another folder than the search:
  // "D:\jobs\" plus "x\ab" gives "D:\jobs\x\".
  const size_t cut = search.find_last_of("\\/");
  return cut == std::string::npos ? "." : search.substr(0, cut + 1);
}

std::optional<FileSystemIdentity> StorageRootIdentity(const OrdersContext& ctx) {
  return FileSystemIdentityOf(ToSystemPath(StorageSearchFolder(ctx)));
}

std::optional<StorageRootFault> CheckStorageRoot(const OrdersContext& ctx,
                                                 const std::optional<FileSystemIdentity>& expected) {
  const std::string folder = StorageSearchFolder(ctx);
  if (ProbePath(folder).kind == PathKind::kMissing) {
    return StorageRootFault{StorageRootFault::Kind::kMissing, "the storage folder " + folder + " does not exist",
                            folder};
  }
  // With no earlier identity to compare against, existence alone decides.
  if (!expected) return std::nullopt;
  const std::optional<FileSystemIdentity> now = StorageRootIdentity(ctx);
  if (!now || *now == *expected) return std::nullopt;
  return StorageRootFault{StorageRootFault::Kind::kOtherFileSystem,
                          "the storage folder " + folder + " now lies on " + now->Describe() + ", not on " +
                              expected->Describe() +
                              " where it held the day's orders: the share mounted there is gone",
                          folder};
}

}  // namespace tovane
