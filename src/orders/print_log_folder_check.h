#pragma once
// Whether the folder of the daily print logs (OrderPath) is there to be read.
// A day without prints has no log, and that is no fault; a log folder that is
// gone (renamed away, a share not mounted) or cannot be searched looks the
// same to a lookup of the day's log, and must never pass for it: every order
// would read as printing nothing, and the day's report would record 0. The
// same holds for a log folder that was the mount point of a share that is
// gone: the empty folder underneath shows through, on another file system
// than the one a log was last found on. The window's rebuild, the history
// and the command-line tool ask the same question here.
//
// LoadPrintLog itself fails for a log folder that does not exist or cannot be
// searched (print_log.h); the file system's change needs a memory of where
// the logs were, which only the caller has.
#include <optional>
#include <string>

#include "common/file_system_identity.h"
#include "orders/orders_context.h"

namespace tovane {

// The folder the day's log is looked up in (a stored path, ending in its
// separator, or "" for the working folder): OrderPath up to its last
// separator, as the lookup cuts it.
std::string PrintLogFolder(const OrdersContext& ctx);

// The path to examine the log folder by: `folder` without its closing
// separator (a root keeps it), "." for the working folder.
std::string PrintLogFolderProbePath(const std::string& folder);

struct PrintLogFolderFault {
  enum class Kind { kMissing, kUnreadable, kOtherFileSystem };
  Kind kind = Kind::kMissing;
  std::string cause;   // one sentence, naming the folder as stored
  std::string folder;  // the log folder, as stored
};

// Nothing when the log folder can be searched for the day's log; a fault when
// it does not exist, is no folder, cannot be examined, or, when `expected`
// is given, lies on another file system than that.
std::optional<PrintLogFolderFault> CheckPrintLogFolder(const OrdersContext& ctx,
                                                       const std::optional<FileSystemIdentity>& expected);

// The identity of the log folder's file system now, or nullopt.
std::optional<FileSystemIdentity> PrintLogFolderIdentity(const OrdersContext& ctx);

}  // namespace tovane
