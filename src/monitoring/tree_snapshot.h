#pragma once
// Taking a snapshot of a folder tree for the polling watcher (POSIX only).
#include <chrono>
#include <string>

#include "monitoring/snapshot_diff.h"
#include "monitoring/watch_backend.h"

namespace tovane {

struct TreeSnapshotResult {
  enum class Status {
    kOk,
    kRootGone,         // the root does not exist or is not a folder
    kRootUnreachable,  // the root could not be examined (EIO, EHOSTDOWN, ESTALE, EACCES, ...)
  };
  Status status = Status::kOk;
  int error = 0;                    // errno behind a root failure
  size_t folders_carried_over = 0;  // folders below the root that could not be read
  // How long the pass kept the file system busy: the time of each listing
  // added up, whichever thread made it. Read one at a time, the pass's own
  // length; read several at a time, the length one at a time would have had.
  std::chrono::nanoseconds busy{};
};

// Takes a snapshot of the tree at `root` (a folder; a symbolic link as the
// root is followed, links inside the tree are not) into `out`. A folder or
// entry below the root that cannot be read for any reason but "it is gone"
// keeps what `previous` held for it and below it, so a share that fails half
// way through a pass never looks like a mass deletion. An entry that vanishes
// between listing and examining it is left out: it was deleted. `scope`
// limits the folders entered: every entry of the root is in the snapshot, but
// of the folders directly under it only those the scope enters are listed.
//
// `requests`: how many folders directly under the root are listed at once,
// each with everything below it, by threads the call starts and joins before
// it returns (over a share each listing is a few round trips, and a share
// answers many at once). The root itself is listed first, on the calling
// thread; the snapshot is the same whatever the number.
TreeSnapshotResult TakeTreeSnapshot(const std::string& root, const Snapshot* previous, Snapshot* out,
                                    const WatchScope& scope = {}, int requests = 1);

}  // namespace tovane
