#include "monitoring/snapshot_diff.h"

namespace tovane {

bool IsReplacement(const SnapshotEntry& before, const SnapshotEntry& after) {
  return before.device != after.device || before.id != after.id;
}

bool IsReportedChange(const SnapshotEntry& before, const SnapshotEntry& after) {
  if (before.kind != after.kind) return true;
  if (IsReplacement(before, after)) return true;
  if (before.mode != after.mode) return true;
  bool content_written = before.mtime_ns != after.mtime_ns || before.size != after.size;
  if (!content_written) return before.ctime_ns != after.ctime_ns;
  // A write sets mtime and ctime to one instant. An access time set to "now"
  // explicitly lands on the very instant of its ctime, apart from the new
  // mtime: a write followed by an explicit access time in the same pass (the
  // printer's software writes its log and then marks it so). A read moves
  // the access time alone, never onto the ctime of a later change.
  return before.mtime_ns != after.mtime_ns && before.ctime_ns != after.ctime_ns &&
         after.ctime_ns != after.mtime_ns && after.atime_ns == after.ctime_ns;
}

SnapshotDiff DiffSnapshots(const Snapshot& before, const Snapshot& after) {
  SnapshotDiff diff;
  auto b = before.begin();
  auto a = after.begin();
  while (b != before.end() || a != after.end()) {
    if (a == after.end() || (b != before.end() && b->first < a->first)) {
      ++diff.removed;
      ++b;
    } else if (b == before.end() || a->first < b->first) {
      ++diff.added;
      ++a;
    } else {
      if (IsReplacement(b->second, a->second)) {
        ++diff.replaced;
        ++diff.removed;
        ++diff.added;
      } else if (IsReportedChange(b->second, a->second)) {
        ++diff.changed;
      }
      ++b;
      ++a;
    }
  }
  return diff;
}

}  // namespace tovane
