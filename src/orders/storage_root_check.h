#pragma once
// Whether the day's order folders can be searched for at all. A day without
// order folders and a storage folder that is not there (a share not mounted,
// the folder renamed away) look alike to the search; the second must never
// pass for the first, since the day's report would then record the day as
// empty. The window's rebuild and the command-line tool ask the same
// question here and say the same thing.
#include <optional>
#include <string>

#include "common/file_system_identity.h"
#include "orders/orders_context.h"

namespace tovane {

// The folder the day's order folders are searched in (a stored path ending
// in its separator): StoragePath + StorageDirPrefix up to its last separator.
std::string StorageSearchFolder(const OrdersContext& ctx);

struct StorageRootFault {
  enum class Kind { kMissing, kOtherFileSystem };
  Kind kind = Kind::kMissing;
  std::string cause;   // one sentence, naming the folder as stored
  std::string folder;  // the search folder, as stored
};

// Nothing when the search folder can be searched; a fault when it does not
// exist, or when `expected` is given and the folder now lies on another file
// system than that (the share it was the mount point of is gone and the
// folder underneath shows through). A folder whose file system cannot be
// examined is left to the search, which fails with the system's reason.
std::optional<StorageRootFault> CheckStorageRoot(const OrdersContext& ctx,
                                                 const std::optional<FileSystemIdentity>& expected);

// The identity of the search folder's file system now, or nullopt.
std::optional<FileSystemIdentity> StorageRootIdentity(const OrdersContext& ctx);

}  // namespace tovane
