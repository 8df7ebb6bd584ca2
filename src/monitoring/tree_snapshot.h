#pragma once
// Taking a snapshot of a folder tree for the polling watcher (POSIX only).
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
};

// Takes a snapshot of the tree at `root` (a folder; a symbolic link as the
// root is followed, links inside the tree are not) into `out`. A folder or
// entry below the root that cannot be read for any reason but "it is gone"
// keeps what `previous` held for it and below it, so a share that fails half
// way through a pass never looks like a mass deletion. An entry that vanishes
// between listing and examining it is left out: it was deleted. `scope`
// limits the folders entered: every entry of the root is in the snapshot, but
// of the folders directly under it only those the scope enters are listed.
TreeSnapshotResult TakeTreeSnapshot(const std::string& root, const Snapshot* previous, Snapshot* out,
                                    const WatchScope& scope = {});

}  // namespace tovane
