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
  // A write sets mtime and ctime to one instant; a ctime that moved to
  // another time than the new mtime was moved again after the write, by a
  // change of metadata in the same pass (the printer's software writes its
  // log and then marks it by setting its access time).
  return before.mtime_ns != after.mtime_ns && before.ctime_ns != after.ctime_ns &&
         after.ctime_ns != after.mtime_ns;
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
